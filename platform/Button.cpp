/*
 * Draws a box and caption picked by the button's state, with font, size and translation looked up
 * at each use instead of stored. Measuring and text placement both take their margins from the
 * Normal style, so a state change moves neither the layout nor the caption. Focus is not a state
 * here but an extra box laid over the current one.
 */
#include "platform/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/Theme.h"

namespace vh::ui {

// One box is recoloured and copied for each look, so all four share margins and shape; the Focus
// entry stays default-constructed.
Button::Button(std::string name, std::string text) : BaseButton(std::move(name)), text_(std::move(text)) {
  StyleBox base = StyleBox::flat({0.2f, 0.22f, 0.28f, 1}, 4);
  base.set_content_margin_all(8);
  styles_[size_t(ButtonLook::Normal)] = base;
  base.bg = {0.28f, 0.3f, 0.38f, 1};
  styles_[size_t(ButtonLook::Hover)] = base;
  base.bg = {0.14f, 0.15f, 0.2f, 1};
  styles_[size_t(ButtonLook::Pressed)] = base;
  base.bg = {0.2f, 0.2f, 0.2f, 0.6f};
  styles_[size_t(ButtonLook::Disabled)] = base;
}

void Button::set_style_all(const StyleBox& s) {
  for (auto look : {ButtonLook::Normal, ButtonLook::Hover, ButtonLook::Pressed, ButtonLook::Disabled})
    styles_[size_t(look)] = s;
  queue_redraw();
}

void Button::set_flat_color_styles(Color bg) {
  StyleBox s = StyleBox::flat(bg, 10);
  s.border = {0, 0, 0, 4};
  s.border_color = bg.darkened(0.35f);
  s.set_content_margin_all(8);
  styles_[size_t(ButtonLook::Normal)] = s;
  // Each variant starts from a fresh copy of `s`, so the colour changes don't add up.
  StyleBox& h = styles_[size_t(ButtonLook::Hover)] = s;
  h.bg = bg.lightened(0.12f);
  StyleBox& p = styles_[size_t(ButtonLook::Pressed)] = s;
  p.bg = bg.darkened(0.15f);
  StyleBox& d = styles_[size_t(ButtonLook::Disabled)] = s;
  d.bg = {0.35f, 0.35f, 0.38f, 1};
  queue_redraw();
}

std::shared_ptr<Font> Button::font() const { return font_ ? font_ : Theme::default_font(); }
int Button::font_size() const { return size_ > 0 ? size_ : Theme::default_font_size(); }
void Button::notice(Notice n) {
  // The recorded drawing still holds the old translation until it is recorded again.
  if (n == Notice::LanguageChanged && auto_translate_) queue_redraw();
}

std::string Button::shown_text() const { return auto_translate_ ? Theme::translate(text_) : text_; }

ButtonLook Button::look() const {
  switch (state()) {
    case ButtonState::Disabled: return ButtonLook::Disabled;
    case ButtonState::Pressed: return ButtonLook::Pressed;
    case ButtonState::Hover: return ButtonLook::Hover;
    default: return ButtonLook::Normal;
  }
}

Vec2 Button::content_minimum_size() const {
  Vec2 m = styles_[size_t(ButtonLook::Normal)].minimum_size();
  if (auto f = font(); f && !text_.empty()) {
    // Rounded up so that a fractional text width still fits; an empty caption adds no line height
    // either.
    m.x += std::ceil(f->width(shown_text(), font_size()));
    m.y += std::ceil(f->line_height(font_size()));
  }
  return m;
}

void Button::draw(DrawList& d) {
  ButtonLook l = look();
  const StyleBox& box = styles_[size_t(l)];
  Rect2 r{{0, 0}, size()};
  if (!flat_) d.draw_style_box(box, r);
  if (has_focus() && !flat_) d.draw_style_box(styles_[size_t(ButtonLook::Focus)], r);
  auto f = font();
  if (!f || text_.empty()) return;
  Rect2 inner = styles_[size_t(ButtonLook::Normal)].content_rect(r);
  std::string t = shown_text();
  int sz = font_size();
  float w = f->width(t, sz);
  float x = inner.pos.x;
  // An inner width of 100 and a text width of 41 give an offset of 29; text wider than the box
  // overhangs both sides.
  if (align_ == HAlign::Center) x = inner.pos.x + std::floor((inner.size.x - w) / 2);
  if (align_ == HAlign::Right) x = inner.end().x - w;
  float lh = f->line_height(sz);
  // The ascent moves from the top of the centred line to its baseline.
  float y = inner.pos.y + std::floor((inner.size.y - lh) / 2) + f->ascent(sz);
  d.draw_text(f, sz, {x, y}, t, colors_[size_t(l)], outline_, outline_color_);
}

}  // namespace vh::ui
