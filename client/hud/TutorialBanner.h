#pragma once
// The tutorial's panel at the top of the match screen: the current step's
// title, instruction and progress, "CONTINUER" for a step that only talks
// and "PASSER" to skip the tutorial. It shows what it is handed and reports
// the two presses; the tutorial itself lives in the root controller.

#include "client/services/ClientContext.h"
#include "platform/Button.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "core/Value.h"

namespace vh::client {

class TutorialBanner : public ui::Control {
 public:
  static constexpr ui::Vec2 SIZE{880, 150};
  static constexpr float FROM_TOP = 88.0f;

  explicit TutorialBanner(const ClientContext& ctx);
  /// {"title", "text", "progress", "clickable"}; {} hides the banner.
  void show_step(const Value& step);

  ui::Label* title_label() const { return title_; }
  ui::Label* text_label() const { return text_; }
  ui::Label* progress_label() const { return progress_; }
  ui::Button* next_button() const { return next_; }
  ui::Button* skip_button() const { return skip_; }

 private:
  ui::Label* title_ = nullptr;
  ui::Label* text_ = nullptr;
  ui::Label* progress_ = nullptr;
  ui::Button* next_ = nullptr;
  ui::Button* skip_ = nullptr;
};

}  // namespace vh::client
