#pragma once
// The wait screen: shown while queued, dialling, seated before the start or
// regaining a dropped match. The home background, dimmed, and a dark panel
// in the middle with the status line and "Annuler", which emits
// ("cancel_wait", null) on the screen's `action`.

#include "client/services/ClientContext.h"
#include "platform/Button.h"
#include "platform/Control.h"
#include "platform/Label.h"

namespace vh::client {

class WaitScreen : public ui::Control {
 public:
  static constexpr float PANEL_MIN_WIDTH = 560.0f;
  static constexpr const char* FIRST_STATUS = "Connexion…";

  explicit WaitScreen(const ClientContext& ctx);
  void set_status(const std::string& text);
  std::string status() const { return status_->text(); }
  ui::Label* status_label() const { return status_; }
  ui::Button* cancel_button() const { return cancel_; }

 private:
  ui::Label* status_ = nullptr;
  ui::Button* cancel_ = nullptr;
};

}  // namespace vh::client
