#pragma once
// The three slides that introduce the game on a first start (how a match is
// won, how a player progresses, playing with friends), also opened by the
// how-to-play button. While they show nothing else can be pressed. Closing
// them is remembered in the settings; the last slide's button starts a
// training match.

#include <string>
#include <vector>

#include "client/services/ClientContext.h"
#include "platform/Button.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "platform/TextureRect.h"

namespace vh::client {

class ClientSettings;

class OnboardingSlides : public ui::Control {
 public:
  struct Slide {
    const char* art;
    const char* title;
    const char* text;
  };
  static const std::vector<Slide>& SLIDES();
  static constexpr const char* KEY = "onboarding_done";

  /// The key is stored in the context's settings.
  explicit OnboardingSlides(const ClientContext& ctx);
  /// From the first slide.
  void open();
  /// Hides the slides and stores the key.
  void close();
  bool is_open() const { return visible(); }
  /// The next button: the next slide, or on the last one `close` and
  /// ("play_training", null).
  void advance();
  int index() const { return index_; }

  ui::Label* title_label() const { return title_; }
  ui::Label* text_label() const { return text_; }
  ui::Button* next_button() const { return next_; }
  ui::Button* later_button() const { return later_; }
  ui::TextureRect* dot(int i) const { return dots_.at(static_cast<size_t>(i)); }

 private:
  void refresh();

  UiTheme& theme_;
  ClientSettings& settings_;
  int index_ = 0;
  ui::TextureRect* art_ = nullptr;
  ui::Label* title_ = nullptr;
  ui::Label* text_ = nullptr;
  std::vector<ui::TextureRect*> dots_;
  ui::Button* later_ = nullptr;
  ui::Button* next_ = nullptr;
};

}  // namespace vh::client
