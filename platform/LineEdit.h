#pragma once
#include <memory>
#include <string>

#include "platform/Control.h"
#include "platform/Font.h"
#include "platform/StyleBox.h"

namespace vh::ui {

/// A one-line text input: UTF-8 text edited by characters (code points),
/// a caret and a selection, a placeholder shown while empty, a maximum
/// length, a secret mode that shows dots, a read-only mode. Typing and
/// editing keys emit `text_changed`; Enter emits `text_submitted`. Ctrl+A
/// selects all; Ctrl+C, Ctrl+X and Ctrl+V use the tree's clipboard (no
/// copying out of a secret field). Setting the text from code emits nothing.
class LineEdit : public Control {
 public:
  explicit LineEdit(std::string name = {});

  std::string text() const;
  /// Replaces the text (cut to the maximum length), caret clamped, no signal.
  void set_text(const std::string& t);
  const std::string& placeholder() const { return placeholder_; }
  void set_placeholder(std::string p) {
    placeholder_ = std::move(p);
    queue_redraw();
  }
  /// Maximum number of characters; 0 for no limit.
  void set_max_length(int n);
  int max_length() const { return max_len_; }
  void set_secret(bool on) {
    secret_ = on;
    queue_redraw();
  }
  bool secret() const { return secret_; }
  void set_editable(bool on) {
    editable_ = on;
    queue_redraw();
  }
  bool editable() const { return editable_; }

  /// Caret position, in characters from the start.
  int caret() const { return caret_; }
  void set_caret(int pos);
  void caret_to_end() { set_caret(length()); }
  int length() const { return int(text_.size()); }
  void select(int from, int to);
  void select_all() { select(0, length()); }
  void deselect() { anchor_ = caret_; }
  bool has_selection() const { return anchor_ != caret_; }
  std::string selected_text() const;
  /// Inserts at the caret, replacing the selection, within the maximum
  /// length; emits `text_changed` when the text changed.
  void insert_text(const std::string& t);
  /// Removes the selection (or nothing); emits `text_changed` when it did.
  void delete_selection();

  void set_font(std::shared_ptr<Font> f) {
    font_ = std::move(f);
    queue_redraw();
  }
  void set_font_size(int s) {
    size_ = s;
    queue_redraw();
  }
  void set_colors(Color text, Color placeholder) {
    color_ = text, placeholder_color_ = placeholder;
    queue_redraw();
  }
  void set_style(const StyleBox& normal, const StyleBox& focus) {
    style_ = normal, focus_style_ = focus;
    queue_redraw();
  }
  /// The text as drawn: dots in secret mode.
  std::string shown_text() const;

  Vec2 content_minimum_size() const override;
  bool gui_input(const InputEvent& ev) override;

  Signal<const std::string&> text_changed;
  Signal<const std::string&> text_submitted;

  static constexpr char32_t SECRET_CHAR = U'\u2022';

 protected:
  void draw(DrawList& d) override;
  /// A language change redraws the translated placeholder.
  void notice(Notice n) override;
  void on_focus_changed() override { queue_redraw(); }

 private:
  std::shared_ptr<Font> font() const;
  int font_size() const;
  /// Character index nearest to a local x position.
  int index_at(float x) const;
  float x_of(int index) const;
  void erase(int from, int to);
  void changed();

  std::u32string text_;
  std::string placeholder_;
  int max_len_ = 0;
  bool secret_ = false;
  bool editable_ = true;
  int caret_ = 0;
  int anchor_ = 0;
  bool selecting_ = false;
  float scroll_x_ = 0;
  std::shared_ptr<Font> font_;
  int size_ = 0;
  Color color_ = kWhite;
  Color placeholder_color_{1, 1, 1, 0.45f};
  StyleBox style_;
  StyleBox focus_style_;
};

}  // namespace vh::ui
