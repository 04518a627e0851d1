/*
 * Draws a square box, a tick while the button is on, and a translated label beside it, and reports
 * the minimum size that holds them. Measuring and drawing share box_side() and the same fallback
 * to the theme's font and size, so a change to one has to be matched in the other.
 */
#include "platform/CheckButton.h"

#include <algorithm>
#include <cmath>

#include "platform/Theme.h"

namespace vh::ui {

CheckButton::CheckButton(std::string name, std::string text) : BaseButton(std::move(name)), text_(std::move(text)) {
  set_toggle_mode(true);
}

void CheckButton::notice(Notice n) {
  if (n == Notice::LanguageChanged) queue_redraw();
}

float CheckButton::box_side() const {
  int sz = size_ > 0 ? size_ : Theme::default_font_size();
  // The box grows with the font: size 16 gives 20, and size 18 gives 22.5, rounded to 23.
  return std::round(float(sz) * 1.25f);
}

Vec2 CheckButton::content_minimum_size() const {
  auto f = font_ ? font_ : Theme::default_font();
  int sz = size_ > 0 ? size_ : Theme::default_font_size();
  float side = box_side();
  float w = side, h = side;
  if (f && !text_.empty()) {
    // The 8 is the gap between box and text; draw() starts the text at the same side + 8.
    w += 8 + std::ceil(f->width(Theme::translate(text_), sz));
    h = std::max(h, std::ceil(f->line_height(sz)));
  }
  return {w, h};
}

void CheckButton::draw(DrawList& d) {
  float side = box_side();
  float y0 = std::floor((size().y - side) / 2);
  StyleBox box = StyleBox::flat(box_, 4);
  box.set_border_all(2);
  box.border_color = state() == ButtonState::Hover ? Color{1, 1, 1, 0.9f} : Color{1, 1, 1, 0.5f};
  d.draw_style_box(box, {{0, y0}, {side, side}});
  if (is_on())
    d.draw_polyline({{side * 0.22f, y0 + side * 0.52f}, {side * 0.42f, y0 + side * 0.72f}, {side * 0.78f, y0 + side * 0.3f}},
                    tick_, std::max(2.f, side * 0.14f));
  auto f = font_ ? font_ : Theme::default_font();
  if (!f || text_.empty()) return;
  int sz = size_ > 0 ? size_ : Theme::default_font_size();
  float lh = f->line_height(sz);
  Color c = disabled() ? text_color_.with_alpha(text_color_.a * 0.5f) : text_color_;
  d.draw_text(f, sz, {side + 8, std::floor((size().y - lh) / 2) + f->ascent(sz)}, Theme::translate(text_), c);
}

}  // namespace vh::ui
