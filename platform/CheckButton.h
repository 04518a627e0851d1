#pragma once
#include <memory>
#include <string>

#include "platform/BaseButton.h"
#include "platform/Font.h"

namespace vh::ui {

/// A toggle with a box that shows a tick when on, and a text beside it.
class CheckButton : public BaseButton {
 public:
  explicit CheckButton(std::string name = {}, std::string text = {});
  void set_text(std::string t) {
    text_ = std::move(t);
    queue_redraw();
  }
  const std::string& text() const { return text_; }
  void set_font(std::shared_ptr<Font> f) { font_ = std::move(f); }
  void set_font_size(int s) { size_ = s; }
  void set_colors(Color box, Color tick, Color text) {
    box_ = box, tick_ = tick, text_color_ = text;
    queue_redraw();
  }
  Vec2 content_minimum_size() const override;

 protected:
  void draw(DrawList& d) override;
  /// A language change redraws the translated text.
  void notice(Notice n) override;

 private:
  float box_side() const;
  std::string text_;
  std::shared_ptr<Font> font_;
  int size_ = 0;
  Color box_{0.15f, 0.15f, 0.2f, 1}, tick_{0.45f, 0.85f, 0.3f, 1}, text_color_ = kWhite;
};

}  // namespace vh::ui
