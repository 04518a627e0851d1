#pragma once
// The play page ("lobby") until its own page lands: the chosen mode is a
// ranked or normal 1v1, and two buttons start the queue ("lobby_ready") or a
// training match ("play_training"). It offers the operations the page host
// forwards to the play page; the private-lobby ones answer "nothing open".

#include <string>

#include "platform/Button.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "core/Value.h"

namespace vh::client {

class PlayPagePlaceholder : public ui::Control {
 public:
  PlayPagePlaceholder();
  void set_ranked(bool ranked);
  bool ranked() const { return ranked_; }
  std::string mode() const { return "1v1"; }
  void set_hero_choice(const std::string& hero_id) { hero_ = hero_id; }
  const std::string& hero_choice() const { return hero_; }

  ui::Button* ready_button() const { return ready_; }
  ui::Button* training_button() const { return training_; }

 private:
  bool ranked_ = true;
  std::string hero_;
  ui::Label* queue_ = nullptr;
  ui::Button* ready_ = nullptr;
  ui::Button* training_ = nullptr;
};

}  // namespace vh::client
