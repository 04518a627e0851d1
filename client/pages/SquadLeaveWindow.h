#pragma once
// The window over the social page that asks before a squad is left or
// deleted: the question, "ANNULER", and "QUITTER" and "SUPPRIMER" (red) as
// the case offers them. The page fills it; a press of either red button
// hides it and is reported.

#include <string>

#include "client/pages/ModalFrame.h"
#include "platform/Button.h"
#include "platform/Label.h"
#include "platform/Signal.h"

namespace vh::client {

class SquadLeaveWindow : public ModalFrame {
 public:
  static constexpr ui::Vec2 DESIGN{640, 290};

  explicit SquadLeaveWindow(const ClientContext& ctx);

  /// Shows the window with `text` (already filled) and the buttons offered.
  void ask(const std::string& text, bool quit, bool remove);

  ui::Label* text() const { return text_; }
  ui::Button* cancel_button() const { return cancel_; }
  ui::Button* quit_button() const { return quit_; }
  ui::Button* remove_button() const { return remove_; }

  ui::Signal<> quit_pressed;
  ui::Signal<> remove_pressed;

 private:
  ui::Label* text_ = nullptr;
  ui::Button* cancel_ = nullptr;
  ui::Button* quit_ = nullptr;
  ui::Button* remove_ = nullptr;
};

}  // namespace vh::client
