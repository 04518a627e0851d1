#pragma once
// Frames compared byte for byte: two captures, and a display's last frame
// against the same frame drawn again without any of the renderer's kept
// pictures.

#include <algorithm>

#include "platform/Display.h"
#include "platform/Image.h"
#include "platform/Renderer.h"

namespace vh::testing_support {

inline bool same_pixels(const ui::Image& a, const ui::Image& b) {
  return a.width() == b.width() && a.height() == b.height() &&
         std::equal(a.pixels().begin(), a.pixels().end(), b.pixels().begin(),
                    [](ui::Rgba p, ui::Rgba q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; });
}

/// Whether the frame `display` drew last is the one it draws afresh with
/// its kept pictures switched off (they are switched on again after; the
/// renderer is asked for each time, since a resize gives the display a new
/// one).
inline bool same_as_drawn_afresh(ui::Display& display) {
  const ui::Image kept = display.capture();
  display.renderer().set_backdrop_cache(false);
  display.render();
  const ui::Image drawn = display.capture();
  display.renderer().set_backdrop_cache(true);
  return same_pixels(kept, drawn);
}

}  // namespace vh::testing_support
