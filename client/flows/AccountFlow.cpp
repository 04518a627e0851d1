/*
 * Runs the account operations as coroutines: check the input, wait for the backend, then show the
 * outcome on whatever screen host exists at that moment. Signing in, saving and password reset
 * report on the credential status line, while the ladder, profile, description and pseudo routines
 * report failures as toasts. A successful login or save applies the session before it closes the
 * account dialog. Changes to the description or pseudo end by running the profile routine, so the
 * page is drawn from freshly requested data.
 */
#include "client/flows/AccountFlow.h"

#include "client/flows/ClientRoot.h"
#include "client/flows/SessionFlow.h"
#include "client/screens/GameUi.h"
#include "client/services/ApiClient.h"
#include "platform/Node.h"
#include "client/services/I18n.h"
#include "core/TextFormat.h"
#include "core/Utf8.h"

namespace vh::client {

namespace {

// Strips spaces, tabs and line ends from both ends only. For two spaces, "a b" and a newline, the
// first kept index is 2 and the last is 4, so three characters from index 2 remain. Blank input
// gives an empty string, which the callers' empty checks then catch.
std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

}  // namespace

AccountFlow::AccountFlow(ClientRoot& root, std::unique_ptr<AccountHandlers> rest)
    : ForwardingAccountHandlers(std::move(rest)), root_(root) {}

std::string AccountFlow::account_error(const I18n& i18n, const ApiResult& r) {
  // A reply without an error text still says something: status 503 gives "code 503", in the
  // player's language.
  return r.error.empty() ? format_text(i18n.t("code %d"), {r.status}) : r.error;
}

void AccountFlow::status(const std::string& text) {
  // The message is dropped when there is no screen host.
  if (GameUi* u = root_.ui()) u->set_cred_status(text);
}

void AccountFlow::toast(const std::string& text, bool ok) {
  if (GameUi* u = root_.ui()) u->toast(text, ok);
}

// The strings are taken by value because the coroutine outlives the call that started it;
// references to the caller's strings could dangle after the first wait. The handle is taken before
// that wait and must be tested after it, before root_ is touched again.
Task<bool> AccountFlow::run_login(std::string email, std::string password) {
  auto self = root_.node().ref();
  email = trim(email);
  // The password is tested and sent untrimmed, since spaces may be part of it.
  if (email.empty() || password.empty()) {
    status(root_.context().i18n->t("E-mail et mot de passe requis"));
    co_return false;
  }
  // The credential rules' hints only advise: what was typed goes to the
  // backend, so an account whose password predates a rule still signs in,
  // and a refusal comes back with the backend's own text.
  status(root_.context().i18n->t("Connexion…"));
  ApiResult r = co_await root_.api().login(email, password);
  if (!self) co_return false;
  if (!r.ok) {
    status(root_.context().i18n->t("Échec : ") + account_error(*root_.context().i18n, r));
    co_return false;
  }
  status("");
  root_.session().apply_session(true);
  toast(format_text(root_.context().i18n->t("Bienvenue, %s"), {root_.api().pseudo}), true);
  if (GameUi* u = root_.ui()) u->close_account();
  co_return true;
}

Task<bool> AccountFlow::run_save(std::string email, std::string pseudo, std::string password) {
  auto self = root_.node().ref();
  email = trim(email);
  pseudo = trim(pseudo);
  if (email.empty() || password.empty()) {
    status(root_.context().i18n->t("E-mail et mot de passe requis"));
    co_return false;
  }
  status(root_.context().i18n->t("Sauvegarde…"));
  // A claim needs a session to attach the e-mail to, so a logged-out player gets a guest first. A
  // failure there ends the save before the claim is sent.
  if (!root_.api().logged_in()) {
    // The new guest is shown only with the claim's success.
    ApiResult g = co_await root_.api().guest();
    if (!self) co_return false;
    if (!g.ok) {
      status(root_.context().i18n->t("Échec : ") + account_error(*root_.context().i18n, g));
      co_return false;
    }
  }
  ApiResult r = co_await root_.api().claim(email, pseudo, password);
  if (!self) co_return false;
  if (!r.ok) {
    status(root_.context().i18n->t("Échec : ") + account_error(*root_.context().i18n, r));
    co_return false;
  }
  status("");
  root_.session().apply_session(true);
  toast(root_.context().i18n->t("Compte sauvegardé : connecte-toi avec ton e-mail où tu veux"), true);
  if (GameUi* u = root_.ui()) u->close_account();
  co_return true;
}

Task<bool> AccountFlow::run_forgot(std::string email) {
  auto self = root_.node().ref();
  email = trim(email);
  if (email.empty()) {
    status(root_.context().i18n->t("Entre ton e-mail, puis « Mot de passe oublié ? »"));
    co_return false;
  }
  co_await root_.api().forgot_password(email);
  if (!self) co_return false;
  // The same answer whatever the backend says: no hint of which e-mails exist.
  status(root_.context().i18n->t("Si un compte existe, un e-mail de réinitialisation a été envoyé."));
  co_return true;
}

Task<bool> AccountFlow::run_open_account() {
  auto self = root_.node().ref();
  if (root_.api().logged_in()) {
    // The reply is not examined: the dialog opens even when this refresh fails, with the session
    // data already held.
    co_await root_.api().me();
    if (!self) co_return false;
  }
  root_.session().apply_session(false);
  if (GameUi* u = root_.ui()) u->open_account();
  co_return true;
}

Task<bool> AccountFlow::run_ladder(std::string mode) {
  auto self = root_.node().ref();
  ApiResult r = co_await root_.api().ladder(mode);
  if (!self) co_return false;
  // A failed or malformed reply becomes an empty object, so the reads below fall back to their
  // defaults and the ladder still opens, with no rows, after the toast.
  const Value body = r.ok && r.json.is_object() ? r.json : Value::object();
  if (!r.ok) toast(root_.context().i18n->t("Classement indisponible : ") + r.error);
  const Value& rows = member(body, "ladder");
  const Value& rating = object_at(object_at(root_.api().user_data, "ratings"), mode);
  int64_t left = 0;
  // The player's own count for this mode wins over the ladder's general number. With
  // placement_left 3 and placement_games 10 the screen gets 3; without the first key it gets 10.
  // Testing for the key rather than the value keeps a stored 0 as 0, meaning no placement games
  // left.
  if (has_key(rating, "placement_left")) {
    left = read_whole(rating, "placement_left", 0);
  } else {
    left = read_whole(body, "placement_games", 0);
  }
  if (GameUi* u = root_.ui())
    u->show_ladder(mode, rows.is_array() ? rows : Value::array(), root_.api().pseudo, object_at(body, "season"), left);
  co_return r.ok;
}

Task<bool> AccountFlow::run_profile() {
  auto self = root_.node().ref();
  if (!root_.api().logged_in()) {
    // Logged out, the page still opens, on an empty profile, and no request is made.
    if (GameUi* u = root_.ui()) u->show_profile(Value::object());
    co_return false;
  }
  ApiResult me = co_await root_.api().me();
  if (!self) co_return false;
  // A failed refresh does not stop the routine: the profile is then shown from the account data
  // already held.
  if (me.ok)
    if (GameUi* u = root_.ui()) u->set_account(root_.api().user_data);
  ApiResult m = co_await root_.api().matches();
  if (!self) co_return false;
  Value user = root_.api().user_data;
  const Value& matches = member(m.json, "matches");
  // The page is handed an array whatever came back, so a failed match request shows a profile
  // without matches. The routine returns true in that case too.
  user["matches"] = m.ok && matches.is_array() ? matches : Value::array();
  if (GameUi* u = root_.ui()) u->show_profile(user);
  co_return true;
}

Task<bool> AccountFlow::run_bio(std::string text) {
  auto self = root_.node().ref();
  if (!root_.api().logged_in()) {
    toast(root_.context().i18n->t("Connecte-toi pour écrire ta description."));
    co_return false;
  }
  ApiResult r = co_await root_.api().save_bio(text);
  if (!self) co_return false;
  if (!r.ok) {
    toast(root_.context().i18n->t("Description refusée : ") + r.error);
    co_return false;
  }
  if (GameUi* u = root_.ui()) u->set_account(root_.api().user_data);
  // The result is ignored because the description is already saved, so this returns true even if
  // the profile could not be shown. Nothing of root_ is used after this wait, hence no further
  // test of the handle.
  co_await run_profile();
  co_return true;
}

Task<bool> AccountFlow::run_pseudo(std::string text) {
  auto self = root_.node().ref();
  if (!root_.api().logged_in()) {
    toast(root_.context().i18n->t("Connecte-toi pour changer de pseudo."));
    co_return false;
  }
  ApiResult r = co_await root_.api().save_pseudo(text);
  if (!self) co_return false;
  if (!r.ok) {
    toast(root_.context().i18n->t("Pseudo refusé : ") + r.error);
    // Showing the profile again after a refusal puts the account's current pseudo back on the page
    // in place of the refused one.
    co_await run_profile();
    co_return false;
  }
  if (GameUi* u = root_.ui()) {
    u->set_account(root_.api().user_data);
    // The account dialog's who line names the new pseudo too.
    u->set_account_state(u->account_state(), root_.api().pseudo);
    u->toast(root_.context().i18n->t("Pseudo changé."), true);
  }
  co_await run_profile();
  co_return true;
}

Task<bool> AccountFlow::run_player(std::string pseudo) {
  auto self = root_.node().ref();
  if (pseudo.empty()) co_return false;
  // Only an exact match with the signed-in pseudo leads to the player's own profile, which adds
  // the match list. Logged out, the same name is looked up like any other player's.
  if (root_.api().logged_in() && pseudo == root_.api().pseudo) co_return co_await run_profile();
  ApiResult r = co_await root_.api().player_profile(pseudo);
  if (!self) co_return false;
  if (!r.ok) {
    toast(root_.context().i18n->t("Profil indisponible : ") + r.error);
    co_return false;
  }
  if (GameUi* u = root_.ui()) u->show_profile(object_at(r.json, "player"));
  co_return true;
}

}  // namespace vh::client
