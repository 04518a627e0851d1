#pragma once
// The match screen's interface layer above the map view: for now the status
// line ("En jeu · joueur 1, équipe 0") and the tutorial banner. The unit
// cards, castle block, hero, king and dragon controls and the in-match
// options come with the HUD itself and keep this class's operations.

#include <string>

#include "platform/Control.h"
#include "platform/Label.h"
#include "core/Value.h"

namespace vh::client {

class MatchHud : public ui::Control {
 public:
  MatchHud();
  void set_status(const std::string& text);
  std::string status() const { return status_->text(); }
  /// {"title", "text", "progress", "clickable"}; an empty dictionary hides it.
  void show_tutorial(const Value& banner);
  bool tutorial_visible() const { return banner_->visible(); }
  std::string tutorial_title() const { return banner_title_->text(); }

 private:
  ui::Label* status_ = nullptr;
  ui::Control* banner_ = nullptr;
  ui::Label* banner_title_ = nullptr;
  ui::Label* banner_text_ = nullptr;
};

}  // namespace vh::client
