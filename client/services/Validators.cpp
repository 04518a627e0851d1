/*
 * Passes the credential checks to the core rules and turns a failed check into a translated hint,
 * leaving an untouched field without one.
 */
#include "client/services/Validators.h"

#include "client/services/I18n.h"
#include "core/Credentials.h"
#include "core/TextFormat.h"

namespace vh::client {

namespace {
// Nothing is trimmed here, so a field holding only spaces is not blank and goes on to the check.
bool blank(const std::string& text) { return text.empty(); }
}  // namespace

bool Validators::email_ok(const std::string& email) { return valid_email(email); }
bool Validators::password_ok(const std::string& password) { return valid_password(password); }
bool Validators::pseudo_ok(const std::string& pseudo) { return valid_pseudo(pseudo); }

std::string Validators::email_hint(const I18n& i18n, const std::string& email) {
  return blank(email) || email_ok(email) ? "" : i18n.t("E-mail invalide");
}

// The minimum is filled in after translation, so the catalogue key is the text with its "%d".
std::string Validators::password_hint(const I18n& i18n, const std::string& password) {
  return blank(password) || password_ok(password) ? ""
                                                   : format_text(i18n.t("%d caractères minimum"), {int64_t{PASSWORD_MIN}});
}

std::string Validators::pseudo_hint(const I18n& i18n, const std::string& pseudo) {
  return blank(pseudo) || pseudo_ok(pseudo) ? "" : i18n.t("3 à 24 lettres, chiffres, - ou _");
}

}  // namespace vh::client
