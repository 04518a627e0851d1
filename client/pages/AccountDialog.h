#pragma once
// The account dialog of the home page: who is signed in, the credentials
// form (save a guest's progress or sign in with an e-mail and a password;
// in a browser, two buttons that open the page's sign-in overlay instead),
// "Déconnexion", and the options block. The form collects the fields and
// emits them as one action; the root controller talks to the backend and
// reports back through `set_state` and `set_status`.

#include <string>

#include "client/kit/OptionsBlock.h"
#include "client/services/ClientContext.h"
#include "client/services/WebAuth.h"
#include "platform/Button.h"
#include "platform/CheckButton.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "platform/LineEdit.h"
#include "platform/VBoxContainer.h"

namespace vh::client {

class AccountDialog : public ui::Control {
 public:
  static constexpr float PANEL_W = 544.0f;

  /// `web`: the browser's sign-in overlay when it installed, else null (the
  /// native form is built). Decided once, here.
  explicit AccountDialog(ClientContext& ctx, WebAuth* web = nullptr);

  void open();
  void close();
  bool is_open() const { return visible(); }
  /// "anon", "guest" or "secured", with the pseudo.
  void set_state(const std::string& state, const std::string& pseudo);
  void set_status(const std::string& text);
  /// "save" or "login": the mode is stored and the status cleared.
  void set_mode(const std::string& mode);
  const std::string& mode() const { return mode_; }
  OptionsBlock* options() const { return options_; }

  // The parts, for the checks and the screenshot tool.
  ui::Label* who_line() const { return who_; }
  ui::Control* credentials() const { return credentials_; }
  ui::Button* logout_button() const { return logout_; }
  ui::LineEdit* email_field() const { return email_; }
  ui::LineEdit* pseudo_field() const { return pseudo_; }
  ui::LineEdit* password_field() const { return password_; }
  ui::CheckButton* show_password() const { return show_password_; }
  ui::Label* email_hint() const { return email_hint_; }
  ui::Label* pseudo_hint() const { return pseudo_hint_; }
  ui::Label* password_hint() const { return password_hint_; }
  ui::Button* primary_button() const { return primary_; }
  ui::Button* forgot_button() const { return forgot_; }
  ui::Button* mode_toggle() const { return mode_toggle_; }
  ui::Label* status_line() const { return status_; }
  ui::Label* form_title() const { return form_title_; }

 protected:
  void notice(ui::Notice n) override;

 private:
  void label_who();
  void build_form(ui::VBoxContainer* column);
  void build_web_buttons(ui::VBoxContainer* column);
  ui::LineEdit* add_field(ui::VBoxContainer* box, const char* placeholder);
  ui::Label* add_hint(ui::VBoxContainer* box);
  void submit();

  UiTheme& theme_;
  const I18n& i18n_;
  WebAuth* web_ = nullptr;
  std::string mode_ = "save";
  std::string state_ = "anon";
  std::string pseudo_name_;
  ui::Label* who_ = nullptr;
  ui::Control* credentials_ = nullptr;
  ui::Button* logout_ = nullptr;
  OptionsBlock* options_ = nullptr;
  ui::Label* form_title_ = nullptr;
  ui::Label* sub_text_ = nullptr;
  ui::LineEdit* email_ = nullptr;
  ui::LineEdit* pseudo_ = nullptr;
  ui::LineEdit* password_ = nullptr;
  ui::CheckButton* show_password_ = nullptr;
  ui::Label* email_hint_ = nullptr;
  ui::Label* pseudo_hint_ = nullptr;
  ui::Label* password_hint_ = nullptr;
  ui::Button* primary_ = nullptr;
  ui::Button* forgot_ = nullptr;
  ui::Button* mode_toggle_ = nullptr;
  ui::Label* status_ = nullptr;
};

}  // namespace vh::client
