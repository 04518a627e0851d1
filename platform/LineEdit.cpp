/*
 * Edits one line of text held as code points, so that caret, anchor and length are plain indices
 * and UTF-8 appears only on the way in and out. The selection is the span between anchor_ and
 * caret_, in either order; equal values mean there is none. gui_input() turns events into caret
 * moves or edits, and the edits finish in changed(), which emits the signal. draw() also updates
 * the scroll offset that index_at() uses to map the next click.
 */
#include "platform/LineEdit.h"

#include <algorithm>
#include <cmath>

#include "platform/SceneTree.h"
#include "platform/Theme.h"
#include "core/Utf8.h"

namespace vh::ui {

LineEdit::LineEdit(std::string name) : Control(std::move(name)) {
  set_focus_mode(FocusMode::All);
  style_ = StyleBox::flat({0.1f, 0.1f, 0.12f, 1}, 4);
  style_.set_content_margin_all(6);
  focus_style_ = style_;
  focus_style_.set_border_all(2);
  focus_style_.border_color = {0.5f, 0.7f, 1, 1};
}

std::string LineEdit::text() const { return utf8::encode(text_); }

void LineEdit::set_text(const std::string& t) {
  text_ = utf8::decode(t);
  if (max_len_ > 0 && int(text_.size()) > max_len_) text_.resize(size_t(max_len_));
  // The caret keeps its index if the new text is long enough and otherwise drops to the end; the
  // anchor joins it, so no selection survives.
  caret_ = std::min(caret_, length());
  anchor_ = caret_;
  queue_redraw();
}

void LineEdit::notice(Notice n) {
  if (n == Notice::LanguageChanged) queue_redraw();
}

void LineEdit::set_max_length(int n) {
  max_len_ = std::max(0, n);
  // Going through set_text() cuts the text and also pulls caret and anchor back into range,
  // without emitting text_changed.
  if (max_len_ > 0 && length() > max_len_) set_text(text());
}

void LineEdit::set_caret(int pos) {
  caret_ = anchor_ = std::clamp(pos, 0, length());
  queue_redraw();
}

// The first argument becomes the fixed end and the second the moving one: select(5, 2) on a text
// of eight characters selects indices 2 to 4 with the caret in front of them.
void LineEdit::select(int from, int to) {
  anchor_ = std::clamp(from, 0, length());
  caret_ = std::clamp(to, 0, length());
  queue_redraw();
}

std::string LineEdit::selected_text() const {
  int a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
  return utf8::encode(std::u32string_view(text_).substr(size_t(a), size_t(b - a)));
}

void LineEdit::changed() {
  queue_redraw();
  text_changed.emit(text());
}

// Needs 0 <= from <= to <= length(). It emits nothing, so a caller that erases and then inserts
// reports a single change through changed().
void LineEdit::erase(int from, int to) {
  text_.erase(size_t(from), size_t(to - from));
  caret_ = anchor_ = from;
}

void LineEdit::delete_selection() {
  if (!has_selection()) return;
  erase(std::min(anchor_, caret_), std::max(anchor_, caret_));
  changed();
}

void LineEdit::insert_text(const std::string& t) {
  std::u32string add = utf8::decode(t);
  std::erase_if(add, [](char32_t c) { return c == U'\n' || c == U'\r'; });
  bool had_selection = has_selection();
  if (had_selection) erase(std::min(anchor_, caret_), std::max(anchor_, caret_));
  // Room is counted after the selection is gone: with a limit of 10, a full text and 4 characters
  // selected, a paste of 6 keeps its first 4.
  if (max_len_ > 0) add.resize(std::min(add.size(), size_t(std::max(0, max_len_ - length()))));
  // Replacing a selection with nothing still counts as a change, because the characters were
  // already erased above.
  if (add.empty() && !had_selection) return;
  text_.insert(size_t(caret_), add);
  caret_ += int(add.size());
  anchor_ = caret_;
  changed();
}

std::string LineEdit::shown_text() const {
  if (!secret_) return text();
  return utf8::encode(std::u32string(text_.size(), SECRET_CHAR));
}

std::shared_ptr<Font> LineEdit::font() const { return font_ ? font_ : Theme::default_font(); }
int LineEdit::font_size() const { return size_ > 0 ? size_ : Theme::default_font_size(); }

Vec2 LineEdit::content_minimum_size() const {
  auto f = font();
  float h = f ? std::ceil(f->line_height(font_size())) : 0;
  return Vec2{40, h} + style_.minimum_size();
}

// Measures the whole prefix as it is displayed, dots included, so that caret, selection and clicks
// agree with the drawn text. The result excludes the style margin and the scroll offset.
float LineEdit::x_of(int index) const {
  auto f = font();
  if (!f) return 0;
  std::u32string shown = secret_ ? std::u32string(text_.size(), SECRET_CHAR) : text_;
  return f->width(utf8::encode(std::u32string_view(shown).substr(0, size_t(index))), font_size());
}

// Tries each caret position, including the one after the last character. With positions at 0, 10
// and 20 and an inner x of 14, the distances are 14, 4 and 6, so the index is 1; a tie keeps the
// left position.
int LineEdit::index_at(float x) const {
  float inner_x = x - style_.margin(kLeft) + scroll_x_;
  int best = 0;
  float best_d = 1e30f;
  for (int i = 0; i <= length(); ++i) {
    float d = std::fabs(x_of(i) - inner_x);
    if (d < best_d) best_d = d, best = i;
  }
  return best;
}

bool LineEdit::gui_input(const InputEvent& ev) {
  if (Control::gui_input(ev)) return true;
  switch (ev.type) {
    case InputType::MouseButton:
      if (ev.button != kButtonLeft) return false;
      if (ev.pressed) {
        grab_focus();
        int at = index_at(ev.local.x);
        if (ev.double_click) select_all();
        else if (ev.mods & kModShift) select(anchor_, at);
        else set_caret(at);
        selecting_ = true;
      } else {
        selecting_ = false;
      }
      return true;
    case InputType::MouseMotion:
      if (selecting_ && (ev.button_mask & mask_of(kButtonLeft))) {
        select(anchor_, index_at(ev.local.x));
        return true;
      }
      return false;
    case InputType::Text:
      if (!editable_) return true;
      insert_text(ev.text);
      return true;
    case InputType::Key: {
      if (!ev.pressed) return false;
      bool shift = ev.mods & kModShift, ctrl = ev.mods & kModCtrl;
      // Shift moves the caret alone, which extends the selection. Without Shift or Ctrl, Left and
      // Right collapse a selection to that side instead of stepping: with 2 to 5 selected, Left
      // lands on 2 and Right on 5.
      auto move = [&](int to) {
        to = std::clamp(to, 0, length());
        if (shift) caret_ = to;
        else if (has_selection() && !ctrl && (ev.key == kKeyLeft || ev.key == kKeyRight))
          caret_ = anchor_ = ev.key == kKeyLeft ? std::min(anchor_, caret_) : std::max(anchor_, caret_);
        else caret_ = anchor_ = to;
        queue_redraw();
      };
      switch (ev.key) {
        case kKeyLeft: move(caret_ - 1); return true;
        case kKeyRight: move(caret_ + 1); return true;
        case kKeyHome: move(0); return true;
        case kKeyEnd: move(length()); return true;
        case kKeyBackspace:
          if (!editable_) return true;
          if (has_selection()) delete_selection();
          else if (caret_ > 0) {
            erase(caret_ - 1, caret_);
            changed();
          }
          return true;
        case kKeyDelete:
          if (!editable_) return true;
          if (has_selection()) delete_selection();
          else if (caret_ < length()) {
            erase(caret_, caret_ + 1);
            changed();
          }
          return true;
        case kKeyEnter:
          text_submitted.emit(text());
          return true;
        default:
          break;
      }
      if (ctrl && ev.key == 'a') {
        select_all();
        return true;
      }
      if (ctrl && (ev.key == 'c' || ev.key == 'x')) {
        if (!secret_ && has_selection() && tree()) tree()->clipboard().set_text(selected_text());
        // In a read-only field Ctrl+X acts as a plain copy; the key is consumed either way.
        if (ev.key == 'x' && editable_ && !secret_) delete_selection();
        return true;
      }
      if (ctrl && ev.key == 'v') {
        if (editable_ && tree()) insert_text(tree()->clipboard().text());
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

void LineEdit::draw(DrawList& d) {
  Rect2 r{{0, 0}, size()};
  d.draw_style_box(has_focus() && editable_ ? focus_style_ : style_, r);
  auto f = font();
  if (!f) return;
  int sz = font_size();
  Rect2 inner = style_.content_rect(r);
  // Keep the caret in view.
  float cx = x_of(caret_);
  // Scrolls only as far as needed: in a width of 100, a caret at 130 sets the offset to 30, which
  // then stays until the caret passes either edge.
  if (cx - scroll_x_ > inner.size.x) scroll_x_ = cx - inner.size.x;
  if (cx < scroll_x_) scroll_x_ = cx;
  float lh = f->line_height(sz);
  float base = inner.pos.y + std::floor((inner.size.y - lh) / 2) + f->ascent(sz);
  float x0 = inner.pos.x - scroll_x_;
  if (text_.empty()) {
    if (!placeholder_.empty()) d.draw_text(f, sz, {inner.pos.x, base}, Theme::translate(placeholder_), placeholder_color_);
  } else {
    if (has_selection()) {
      float a = x_of(std::min(anchor_, caret_)), b = x_of(std::max(anchor_, caret_));
      d.draw_rect({{x0 + a, base - f->ascent(sz)}, {b - a, lh}}, {0.3f, 0.5f, 0.9f, 0.6f});
    }
    d.draw_text(f, sz, {x0, base}, shown_text(), color_);
  }
  if (has_focus() && editable_) d.draw_rect({{x0 + cx, base - f->ascent(sz)}, {2, lh}}, color_);
}

}  // namespace vh::ui
