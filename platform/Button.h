#pragma once
#include <array>
#include <memory>
#include <string>

#include "platform/BaseButton.h"
#include "platform/Font.h"
#include "platform/Label.h"
#include "platform/StyleBox.h"

namespace vh::ui {

/// Looks of a text button, chosen by its state.
enum class ButtonLook { Normal, Hover, Pressed, Disabled, Focus };

/// A text button: a style box per look (normal, hover, pressed, disabled,
/// and a focus box drawn over the others), a font colour per look, an
/// outline, and the text centred inside the box's content margins. A flat
/// button draws no box.
class Button : public BaseButton {
 public:
  explicit Button(std::string name = {}, std::string text = {});

  const std::string& text() const { return text_; }
  void set_text(std::string t) {
    text_ = std::move(t);
    queue_redraw();
  }
  void set_font(std::shared_ptr<Font> f) {
    font_ = std::move(f);
    queue_redraw();
  }
  void set_font_size(int s) {
    size_ = s;
    queue_redraw();
  }
  void set_style(ButtonLook look, const StyleBox& s) {
    styles_[size_t(look)] = s;
    queue_redraw();
  }
  /// The same box for every look but focus.
  void set_style_all(const StyleBox& s);
  /// A flat box of colour `bg` with a darker bottom edge, lighter when
  /// hovered, darker when pressed and grey when disabled (focus untouched).
  void set_flat_color_styles(Color bg);
  const StyleBox& style(ButtonLook look) const { return styles_[size_t(look)]; }
  void set_font_color(ButtonLook look, Color c) {
    colors_[size_t(look)] = c;
    queue_redraw();
  }
  void set_outline(float size, Color c) {
    outline_ = size, outline_color_ = c;
    queue_redraw();
  }
  void set_flat(bool f) {
    flat_ = f;
    queue_redraw();
  }
  void set_text_align(HAlign a) {
    align_ = a;
    queue_redraw();
  }
  void set_auto_translate(bool on) { auto_translate_ = on; }
  std::string shown_text() const;
  /// The look for the current state.
  ButtonLook look() const;

  Vec2 content_minimum_size() const override;

 protected:
  void draw(DrawList& d) override;
  /// A language change redraws the translated caption.
  void notice(Notice n) override;

 private:
  std::shared_ptr<Font> font() const;
  int font_size() const;
  std::string text_;
  std::shared_ptr<Font> font_;
  int size_ = 0;
  std::array<StyleBox, 5> styles_;
  std::array<Color, 5> colors_{kWhite, kWhite, kWhite, Color{1, 1, 1, 0.5f}, kWhite};
  float outline_ = 0;
  Color outline_color_ = kBlack;
  bool flat_ = false;
  HAlign align_ = HAlign::Center;
  bool auto_translate_ = true;
};

}  // namespace vh::ui
