/*
 * Turns a label's text into lines, and uses those same lines both to measure and to draw. lines()
 * resolves the font and size, then wraps, splits or elides the translated text;
 * content_minimum_size() reports the extent of the result and draw() places it by the alignment.
 * The measurement is cached with the inputs it came from, so a changed input is noticed by
 * comparison and needs no explicit reset.
 */
#include "platform/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/Theme.h"

namespace vh::ui {

Label::Label(std::string name, std::string text) : Control(std::move(name)), text_(std::move(text)) {
  set_mouse_filter(MouseFilter::Ignore);
}

void Label::set_text(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  queue_redraw();
}

std::string Label::shown_text() const { return auto_translate_ ? Theme::translate(text_) : text_; }

std::shared_ptr<Font> Label::font() const { return font_ ? font_ : Theme::default_font(); }

std::vector<std::string> Label::lines() const {
  auto f = font();
  int sz = size_ > 0 ? size_ : Theme::default_font_size();
  std::string t = shown_text();
  if (!f) return {t};
  // Wrapping wins over the ellipsis, and both need a positive width; until layout gives one, the
  // text is split at newlines only.
  if (wrap_ && size().x > 0) return f->wrap(t, sz, size().x);
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    // An empty text still gives one empty line, and a trailing newline adds another, so both take
    // up height.
    size_t nl = t.find('\n', start);
    out.push_back(t.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  if (overrun_ == Overrun::Ellipsis && size().x > 0)
    for (auto& l : out) l = f->elide(l, sz, size().x);
  return out;
}

Vec2 Label::content_minimum_size() const {
  auto f = font();
  if (!f) return {0, 0};
  int sz = size_ > 0 ? size_ : Theme::default_font_size();
  // The size depends on the width only through wrapping (cut and elided
  // labels report no width).
  const bool cut = overrun_ != Overrun::None;
  const float width = wrap_ ? size().x : 0;
  std::string shown = shown_text();
  Measured& m = measured_;
  if (m.valid && m.font == f && m.size == sz && m.wrap == wrap_ && m.cut == cut && m.width == width && m.text == shown)
    return m.minimum;
  auto ls = lines();
  float w = 0;
  for (const auto& l : ls) w = std::max(w, f->width(l, sz));
  float h = float(ls.size()) * f->line_height(sz);
  // Wrapped, clipped and elided labels can shrink to nothing sideways.
  if (wrap_ || cut) w = 0;
  // Holding the font here keeps it alive, so a later font cannot reuse its address and match by
  // mistake.
  m = {std::move(shown), std::move(f), sz, wrap_, cut, width, {std::ceil(w), std::ceil(h)}, true};
  return m.minimum;
}

void Label::notice(Notice n) {
  if (n == Notice::LanguageChanged && auto_translate_) queue_redraw();
}

void Label::draw(DrawList& d) {
  auto f = font();
  if (!f) return;
  int sz = size_ > 0 ? size_ : Theme::default_font_size();
  auto ls = lines();
  float lh = f->line_height(sz);
  float total = lh * float(ls.size());
  float y = 0;
  // Two lines of 15 in a box 20 high start at -5, so the overflow is shared by top and bottom.
  if (v_align_ == VAlign::Center) y = std::floor((size().y - total) / 2);
  if (v_align_ == VAlign::Bottom) y = size().y - total;
  for (const auto& l : ls) {
    float w = f->width(l, sz);
    float x = 0;
    if (h_align_ == HAlign::Center) x = std::floor((size().x - w) / 2);
    if (h_align_ == HAlign::Right) x = size().x - w;
    d.draw_text(f, sz, {x, y + f->ascent(sz)}, l, color_, outline_, outline_color_);
    y += lh;
  }
}

}  // namespace vh::ui
