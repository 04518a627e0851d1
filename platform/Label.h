#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/Control.h"
#include "platform/Font.h"

namespace vh::ui {

/// Horizontal placement of text in its box.
enum class HAlign { Left, Center, Right };
/// Vertical placement of text in its box.
enum class VAlign { Top, Center, Bottom };
/// What a label does with text wider than its box.
enum class Overrun { None, Clip, Ellipsis };

/// A text in one font, size and colour with an optional outline (width
/// and colour with its alpha) under the fill; aligned in its box, word-
/// wrapped (its minimum height follows the wrapped lines) or cut with an
/// ellipsis. Texts go through the theme's translation unless that is off.
/// Lets presses through by default.
class Label : public Control {
 public:
  explicit Label(std::string name = {}, std::string text = {});

  const std::string& text() const { return text_; }
  void set_text(std::string t);
  /// The text as drawn (translated when auto-translation is on).
  std::string shown_text() const;
  void set_auto_translate(bool on) {
    auto_translate_ = on;
    queue_redraw();
  }
  std::shared_ptr<Font> font() const;
  void set_font(std::shared_ptr<Font> f) {
    font_ = std::move(f);
    queue_redraw();
  }
  int font_size() const { return size_; }
  void set_font_size(int s) {
    size_ = s;
    queue_redraw();
  }
  Color color() const { return color_; }
  void set_color(Color c) {
    color_ = c;
    queue_redraw();
  }
  float outline_size() const { return outline_; }
  void set_outline_size(float w) {
    outline_ = w;
    queue_redraw();
  }
  Color outline_color() const { return outline_color_; }
  void set_outline_color(Color c) {
    outline_color_ = c;
    queue_redraw();
  }
  void set_align(HAlign h, VAlign v) {
    h_align_ = h, v_align_ = v;
    queue_redraw();
  }
  HAlign h_align() const { return h_align_; }
  void set_autowrap(bool on) {
    wrap_ = on;
    queue_redraw();
  }
  void set_overrun(Overrun o) {
    overrun_ = o;
    set_clip_contents(o != Overrun::None);
    queue_redraw();
  }
  /// The lines drawn at the current width.
  std::vector<std::string> lines() const;

  Vec2 content_minimum_size() const override;
  bool minimum_follows_width() const override { return wrap_; }
  void notice(Notice n) override;

 protected:
  void draw(DrawList& d) override;

 private:
  std::string text_;
  std::shared_ptr<Font> font_;
  int size_ = 0;  // 0: the theme's size
  Color color_ = kWhite;
  float outline_ = 0;
  Color outline_color_ = kBlack;
  HAlign h_align_ = HAlign::Left;
  VAlign v_align_ = VAlign::Top;
  bool wrap_ = false;
  Overrun overrun_ = Overrun::None;
  bool auto_translate_ = true;
  /// The last minimum size measured and what it was measured from: layout
  /// asks for it several times a frame, and it rarely changes.
  struct Measured {
    std::string text;
    std::shared_ptr<Font> font;
    int size = 0;
    bool wrap = false;
    bool cut = false;
    float width = 0;
    Vec2 minimum;
    bool valid = false;
  };
  mutable Measured measured_;
};

}  // namespace vh::ui
