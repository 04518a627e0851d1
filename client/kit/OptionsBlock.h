#pragma once
// One block of the player's options: the music and effects volumes, the
// fullscreen toggle and the language button. The account dialog and the
// in-match options each hold one; the screen host keeps every block in step
// with the settings (`sync`) whenever a dialog opens or an option changes.

#include <functional>

#include "client/services/ClientContext.h"
#include "platform/Button.h"
#include "platform/Label.h"
#include "platform/Signal.h"
#include "platform/Slider.h"
#include "platform/VBoxContainer.h"

namespace vh::client {

class OptionsBlock : public ui::VBoxContainer {
 public:
  static constexpr double VOLUME_STEP = 0.05;

  explicit OptionsBlock(ClientContext& ctx);

  /// Every control takes the stored settings without running its handler
  /// (no sound, nothing stored).
  void sync();

  ui::Slider* music_slider() const { return music_; }
  ui::Slider* sfx_slider() const { return sfx_; }
  ui::Button* fullscreen_toggle() const { return fullscreen_; }
  ui::Button* language_button() const { return language_; }

  /// Fired after this block stored a new fullscreen flag (the screen host
  /// switches the window and brings every block in line).
  ui::Signal<bool> fullscreen_changed;
  /// Fired after this block switched the language.
  ui::Signal<> language_changed;

 private:
  ui::Slider* volume_row(const char* text, const char* bus);
  void label_fullscreen();

  ClientContext& ctx_;
  ui::Slider* music_ = nullptr;
  ui::Slider* sfx_ = nullptr;
  ui::Button* fullscreen_ = nullptr;
  ui::Button* language_ = nullptr;
};

}  // namespace vh::client
