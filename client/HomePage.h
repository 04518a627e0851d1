#pragma once
// The home page, the page host's page "home": the background, the player's
// name and level (a press opens the profile), the wallet, and the two ways
// into a match from here, a ranked 1v1 queue and a training match. Every
// press is one action on the page's `action`, which the screen host relays
// unchanged. The full home frame (player card, play tabs, banners, news)
// replaces this layout; the operations keep their names.

#include <string>

#include "platform/Button.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "core/Value.h"

namespace vh::client {

class HomePage : public ui::Control {
 public:
  HomePage();

  /// The account shown: the pseudo (or "Joueur") and the level.
  void set_account(const Value& user);
  void clear_account();
  /// Whole numbers of "gold", "gems" and "trophy", 0 when missing.
  void set_wallet(const Value& balances);
  /// Lays the page out for the current window.
  void layout_changed() {}

  std::string shown_name() const { return name_->text(); }
  std::string shown_wallet() const { return wallet_->text(); }
  ui::Button* play_button() const { return play_; }
  ui::Button* training_button() const { return training_; }

 private:
  ui::Button* name_ = nullptr;
  ui::Label* level_ = nullptr;
  ui::Label* wallet_ = nullptr;
  ui::Button* play_ = nullptr;
  ui::Button* training_ = nullptr;
};

}  // namespace vh::client
