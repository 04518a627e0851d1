/*
 * Drives a sign-in form living in the host page: commands go out as script calls and clicks come
 * back as JSON events. install must succeed first, since call drops everything while available_ is
 * false. Events are passed on through the two std::function members, which the owner sets.
 */
#include "client/services/WebAuth.h"

#include "client/services/I18n.h"
#include "client/services/Validators.h"
#include "core/TextFormat.h"

namespace vh::client {

const std::string& auth_overlay_script_text();  // generated from client/services/web/auth_overlay.js

std::string WebAuth::overlay_script() { return auth_overlay_script_text(); }

// The keys are fixed names for the page script; only the values change with the language. The
// three "bad" texts use the same French keys as the hints in Validators, so one catalogue entry
// serves both.
Value WebAuth::texts(const I18n& i18n) {
  return Value{{"email", i18n.t("E-mail")},
               {"pseudo", i18n.t("Pseudo (optionnel)")},
               {"password", i18n.t("Mot de passe")},
               {"showPassword", i18n.t("Afficher le mot de passe")},
               {"forgot", i18n.t("Mot de passe oublié ?")},
               {"titleSave", i18n.t("SAUVEGARDE TA PROGRESSION")},
               {"titleLogin", i18n.t("SE CONNECTER")},
               {"subSave", i18n.t("Ajoute un e-mail et un mot de passe pour ne jamais perdre ton compte et jouer partout.")},
               {"subLogin", i18n.t("Retrouve ton compte sur cet appareil.")},
               {"toggleSave", i18n.t("J'ai déjà un compte ?")},
               {"toggleLogin", i18n.t("Créer / sauvegarder mon compte")},
               {"primarySave", i18n.t("SAUVEGARDER")},
               {"primaryLogin", i18n.t("SE CONNECTER")},
               {"badEmail", i18n.t("E-mail invalide")},
               {"badPseudo", i18n.t("3 à 24 lettres, chiffres, - ou _")},
               {"badPassword", format_text(i18n.t("%d caractères minimum"), {int64_t{Validators::PASSWORD_MIN}})}};
}

WebAuth::WebAuth(WebHost& host, const I18n& i18n) : host_(host), i18n_(i18n) {}

void WebAuth::install() {
  if (!host_.is_browser()) return;
  // The callback is in place before the script runs, so the form has somewhere to send its events;
  // if it cannot be installed, the script is not run. The lambda holds this, so the object must
  // stay alive and in place while the page can call back.
  if (!host_.set_callback("vhAuthEvent", [this](const std::string& text) { receive_event(text); })) return;
  const Value answer = parse_json(host_.eval_script(overlay_script()));
  // Only the whole number 1 as the script's answer makes the overlay available; any other answer
  // leaves the commands without effect.
  available_ = is_whole_number(answer) && whole_of(answer, 0) == 1;
  if (available_) apply_language();
}

void WebAuth::call(const std::string& js_call) {
  if (!available_) return;
  // The call text is pasted into the script as it stands, so arguments must already be JavaScript
  // literals. The condition makes the call do nothing if the page has no __vhAuth object.
  host_.eval_script("if (window.__vhAuth) { window.__vhAuth." + js_call + "; }");
}

// Every value goes into the page as a JSON literal, never as markup.
void WebAuth::apply_language() { call("setTexts(" + texts(i18n_).dump() + ")"); }
// dump adds the quotes and escapes: the mode save becomes show("save").
void WebAuth::show(const std::string& mode) { call("show(" + Value(mode).dump() + ")"); }
void WebAuth::hide() { call("hide()"); }
void WebAuth::set_status(const std::string& text) { call("setStatus(" + Value(text).dump() + ")"); }

void WebAuth::receive_event(const std::string& text) {
  const Value ev = parse_json(text);
  // Text that is not a JSON object is dropped before any field is read.
  if (!ev.is_object()) return;
  const std::string action = read_text(ev, "action");
  const std::string email = read_text(ev, "email");
  const std::string pseudo = read_text(ev, "pseudo");
  const std::string password = read_text(ev, "password");
  if (action == "save") {
    // An empty std::function throws when called, so each handler is tested and may be left unset.
    if (on_web_action) on_web_action("save", Value{{"email", email}, {"pseudo", pseudo}, {"password", password}});
  } else if (action == "login") {
    if (on_web_action) on_web_action("login", Value{{"email", email}, {"password", password}});
  } else if (action == "forgot") {
    // The page's "forgot" is renamed "forgot_password" for the handler, and only the e-mail goes
    // with it.
    if (on_web_action) on_web_action("forgot_password", Value{{"email", email}});
  } else if (action == "dismiss") {
    if (on_dismissed) on_dismissed();
  }
}

}  // namespace vh::client
