#pragma once
// The browser build's sign-in overlay: a form made of ordinary page
// elements that the game installs in the page, shows in "save" or "login"
// mode, feeds translated texts and status lines, and whose clicks come back
// as events. Outside a browser the overlay is never available and every
// operation does nothing; the account dialog then uses its own form.

#include <functional>
#include <string>

#include "client/services/WebHost.h"
#include "core/Value.h"

namespace vh::client {

class I18n;

/// The overlay's game side.
class WebAuth {
 public:
  /// The overlay's page script (client/services/web/auth_overlay.js, compiled in).
  static std::string overlay_script();
  /// The sixteen texts handed to the overlay, each translated.
  static Value texts(const I18n& i18n);

  /// The overlay on that page, its texts in that language (both outlive it).
  WebAuth(WebHost& host, const I18n& i18n);

  /// Installs the overlay when the client runs in a browser.
  void install();
  bool available() const { return available_; }
  void apply_language();
  void show(const std::string& mode = "save");
  void hide();
  void set_status(const std::string& text);

  /// A page event (a `WebAuthEvent` JSON text): "save", "login" and
  /// "forgot" become `on_web_action`, "dismiss" becomes `on_dismissed`;
  /// anything else is ignored.
  void receive_event(const std::string& text);

  /// (kind, arg): "save" {"email", "pseudo", "password"}, "login" {"email",
  /// "password"}, "forgot_password" {"email"}.
  std::function<void(const std::string&, const Value&)> on_web_action;
  std::function<void()> on_dismissed;

 private:
  void call(const std::string& js_call);
  WebHost& host_;
  const I18n& i18n_;
  bool available_ = false;
};

}  // namespace vh::client
