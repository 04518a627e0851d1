/*
 * Draws the bar from two theme pictures looked up by family and shade at each draw; the setters
 * only store values and ask for a redraw.
 */
#include "client/kit/LifeBar.h"

#include <algorithm>

#include "client/kit/UiTheme.h"
#include "platform/DrawList.h"

namespace vh::client {

using namespace vh::ui;

LifeBar::LifeBar(UiTheme& theme, std::string family, std::string shade)
    : Control("LifeBar"), theme_(theme), family_(std::move(family)), shade_(std::move(shade)) {
  set_mouse_filter(MouseFilter::Ignore);
}

void LifeBar::set_ratio(double r) {
  ratio_ = std::clamp(r, 0.0, 1.0);
  queue_redraw();
}

void LifeBar::set_shade(const std::string& shade) {
  if (shade == shade_) return;
  shade_ = shade;
  queue_redraw();
}

void LifeBar::draw(DrawList& d) {
  const auto empty = theme_.tex("ig_bar_" + family_ + "_empty");
  const auto fill = theme_.tex("ig_bar_" + family_ + "_" + shade_);
  // Nothing is drawn when a picture is missing, and the size check keeps the divisions below from
  // dividing by zero.
  if (!empty || !fill || empty->width() <= 0 || empty->height() <= 0) return;
  const Vec2 box = size();
  d.draw_texture_rect(empty, {{0, 0}, box});
  if (ratio_ <= 0) return;
  // The factor that maps the empty picture onto the control, on each axis.
  const float kx = box.x / empty->width(), ky = box.y / empty->height();
  // An empty picture of 200x20 on a 100x10 control gives factors of 0.5, so a 180x12 fill becomes
  // 90x6, placed at (5, 2).
  const float fw = fill->width() * kx, fh = fill->height() * ky;
  const Vec2 at{(box.x - fw) / 2, (box.y - fh) / 2};
  const float shown = static_cast<float>(ratio_);
  // Target and source widths are cut by the same ratio: at 0.5 that fill shows its left 90 pixels
  // over 45 units, unsqueezed.
  d.draw_texture_rect(fill, {at, {fw * shown, fh}}, kWhite, false, false,
                      {{0, 0}, {fill->width() * shown, static_cast<float>(fill->height())}});
}

}  // namespace vh::client
