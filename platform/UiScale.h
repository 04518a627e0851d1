#pragma once
#include <array>
#include <memory>

#include "platform/Control.h"
#include "platform/Window.h"

namespace vh::ui {

/// Chooses the canvas from the window's shape (the wide design canvas for
/// landscape windows, a square compact canvas, drawn larger, for narrow and
/// portrait ones), tells pages whether the screen is compact, and offers
/// three layout tools: fitting a modal panel into the screen, placing a
/// control by one of two layouts, and wrapping a card in a zoomed holder.
/// Static functions, no state.
class UiScale {
 public:
  static constexpr Vec2 DESIGN{1920, 1080};
  static constexpr Vec2 COMPACT{1080, 1080};
  static constexpr float COMPACT_ASPECT = 1.2f;
  static constexpr float COMPACT_BELOW = 1500.0f;
  static constexpr int MIN_REAL_WINDOW = 200;
  /// The named value under which a fitted panel keeps its design size.
  static constexpr const char* DESIGN_SIZE_KEY = "vh_design_size";

  /// The canvas for a window of that size in pixels.
  static Vec2 canvas_for(Vec2 window_px);
  /// The stretch mode for a window of that size in pixels.
  static StretchAspect aspect_for(Vec2 window_px);
  /// Sets the window's canvas and stretch mode; true when either changed.
  static bool apply(Window* window);
  /// The visible viewport in canvas units; `DESIGN` without a window.
  static Vec2 viewport(const Window* window);
  static bool compact(const Window* window);
  /// Fits a panel anchored at its parent's centre into the viewport of its
  /// window, `margin` in from every edge, never above its design size.
  static void fit_modal(Control* panel, float margin = 16.0f);
  /// Narrow: the control at the parent's top-left with the box's position
  /// and size. Wide: the anchor preset with the offsets (left, top, right,
  /// bottom).
  static void place(Control* c, bool narrow, const Rect2& box, Preset preset, std::array<float, 4> offsets);
  /// A holder that ignores the mouse, as large as the card's minimum size
  /// (its size without one) times `factor`, holding the card scaled by
  /// `factor`. The holder takes the card's place in a container.
  static std::unique_ptr<Control> zoom(std::unique_ptr<Control> card, float factor);
  /// The same for a card that already has a parent: the holder takes its
  /// place there (same position among the children) and is returned.
  static Control* zoom(Control* card, float factor);
};

}  // namespace vh::ui
