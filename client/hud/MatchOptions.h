#pragma once
// The options during a match: a gear at the top right of the HUD and the
// overlay it toggles, with the same options block as the account dialog,
// "REVOIR LE TUTORIEL" (training seats only), "QUITTER LA PARTIE" and
// "FERMER". The overlay lies above every other in-match panel.

#include "client/kit/OptionsBlock.h"
#include "client/services/ClientContext.h"
#include "platform/Button.h"
#include "platform/Control.h"
#include "platform/Signal.h"
#include "platform/TextureButton.h"

namespace vh::client {

class MatchOptions : public ui::Control {
 public:
  explicit MatchOptions(ClientContext& ctx);
  /// Shows (after bringing the options in line) or hides the overlay.
  void toggle(bool on);
  bool is_open() const { return overlay_->visible(); }
  void set_replayable(bool on) { replay_->set_visible(on); }
  bool replayable() const { return replay_->visible(); }

  OptionsBlock* options() const { return options_; }
  ui::TextureButton* gear() const { return gear_; }
  ui::Button* replay_button() const { return replay_; }
  ui::Button* quit_button() const { return quit_; }
  ui::Button* close_button() const { return close_; }
  ui::Control* overlay() const { return overlay_; }
  /// The gear was pressed (the screen host opens or closes the overlay,
  /// making way for it first; without a listener the gear toggles it).
  ui::Signal<> gear_pressed;

 private:
  ui::TextureButton* gear_ = nullptr;
  ui::Control* overlay_ = nullptr;
  OptionsBlock* options_ = nullptr;
  ui::Button* replay_ = nullptr;
  ui::Button* quit_ = nullptr;
  ui::Button* close_ = nullptr;
};

}  // namespace vh::client
