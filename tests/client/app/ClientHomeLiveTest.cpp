// The account dialog's requests against the real backend service as a child
// process: blank fields call nothing, while fields that break the credential
// rules still reach the backend, whose refusal shows (the hints only advise,
// and an account whose password predates a rule must still sign in); saving
// a logged-out player (a guest made first, then secured),
// signing out and in, refusals shown with the backend's text, the password
// reset, the pseudo and the description, and a guest's save; no password
// reaches the client's or the backend's output.
#include <gtest/gtest.h>

#include "tests/ClientShellSupport.h"
#include "tests/LiveBackend.h"

namespace vh {
namespace {

using namespace client;
using namespace testing_support;

struct Step {
  const char* what;
  const char* kind;
  Value arg;
  /// The account state once the reply is shown ("" when it does not change).
  const char* state;
  /// What the status line or the toast then reads (a prefix).
  const char* status;
  const char* toast;
};

/// Plays the steps on one client and checks each one's outcome.
void play(ShellHarness& h, ClientMain* c, const std::vector<Step>& steps) {
  GameUi& ui = h.ui();
  AccountDialog& d = *ui.account_dialog();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    d.set_status("");
    ui.toast_label()->set_text("");
    ui.open_account();
    c->_on_ui_action(s.kind, s.arg);
    auto settled = [&] {
      if (*s.state && ui.account_state() != s.state) return false;
      if (*s.status && d.status_line()->text().rfind(s.status, 0) != 0) return false;
      if (*s.toast && ui.toast_label()->text().rfind(s.toast, 0) != 0) return false;
      return true;
    };
    EXPECT_TRUE(run_until(h, 20, settled)) << "state " << ui.account_state() << ", status \""
                                          << d.status_line()->text() << "\", toast \"" << ui.toast_label()->text()
                                          << "\"";
    if (std::string(s.state) == "secured" && std::string(s.kind) != "logout") {
      EXPECT_FALSE(ui.account_open()) << "a successful sign-in or save closes the dialog";
    }
  }
}

TEST(ClientLiveAccount, TheDialogsRequestsAndTheirAnswers) {
  LiveBackend backend(25400);
  ASSERT_NE(backend.port(), 0) << backend.describe();
  const std::string password = "Secret-Ana-2026";
  const std::string wrong = "Wrong-Ana-2026";
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  {
    ShellHarness h(backend.url(), false);
    ClientMain* c = h.start(false);
    ASSERT_TRUE(run_until(h, 10, [&] { return h.ui().account_state() == "anon"; }));
    const Value save{{"email", "  ana@exemple.fr "}, {"pseudo", " Ana_1 "}, {"password", password}};
    play(h, c,
         {
             {"blank fields call nothing", "login", Value{{"email", "  "}, {"password", password}}, "anon",
              "E-mail et mot de passe requis", ""},
             {"an empty password calls nothing", "save",
              Value{{"email", "ana@exemple.fr"}, {"pseudo", ""}, {"password", ""}}, "anon",
              "E-mail et mot de passe requis", ""},
             {"a short password reaches the backend", "login",
              Value{{"email", " ana@exemple.fr "}, {"password", "court"}}, "anon",
              "Échec : e-mail ou mot de passe incorrect", ""},
             {"a bad e-mail reaches the backend", "login", Value{{"email", "ana"}, {"password", password}}, "anon",
              "Échec : e-mail ou mot de passe incorrect", ""},
             {"a save with a bad e-mail shows the backend's refusal", "save",
              Value{{"email", "ana@exemple"}, {"pseudo", ""}, {"password", password}}, "anon",
              "Échec : e-mail invalide", ""},
             {"a save with a short password shows the backend's refusal", "save",
              Value{{"email", "ana@exemple.fr"}, {"pseudo", ""}, {"password", "court"}}, "anon",
              "Échec : mot de passe trop court (8 caractères minimum)", ""},
             {"a save with a bad pseudo shows the backend's refusal", "save",
              Value{{"email", "ana@exemple.fr"}, {"pseudo", "a b"}, {"password", password}}, "anon",
              "Échec : pseudo invalide (3 à 24 lettres, chiffres, - ou _)", ""},
         });
    EXPECT_EQ(h.ui().account_state(), "anon") << "the guest made for the refused saves is shown only once secured";
    play(h, c,
         {
             {"a logged-out save secures the guest made for it", "save", save, "secured", "",
              "Compte sauvegardé : connecte-toi avec ton e-mail où tu veux"},
             {"sign out", "logout", Value(), "anon", "", ""},
             {"a wrong password shows the backend's text", "login",
              Value{{"email", "ana@exemple.fr"}, {"password", wrong}}, "anon", "Échec : e-mail ou mot de passe incorrect",
              ""},
             {"sign in", "login", Value{{"email", "ana@exemple.fr"}, {"password", password}}, "secured", "",
              "Bienvenue, Ana_1"},
             {"a reset without an e-mail calls nothing", "forgot_password", Value{{"email", " "}}, "",
              "Entre ton e-mail, puis « Mot de passe oublié ? »", ""},
             {"a reset says the same for any address", "forgot_password", Value{{"email", "nobody@exemple.fr"}}, "",
              "Si un compte existe, un e-mail de réinitialisation a été envoyé.", ""},
             {"a new pseudo", "save_pseudo", Value("Ana_2"), "", "", "Pseudo changé."},
             {"a refused pseudo", "save_pseudo", Value("a"), "", "", "Pseudo refusé : pseudo invalide"},
             {"a description", "save_bio", Value("Bonjour !"), "", "", ""},
         });
    EXPECT_EQ(h.ui().home()->card()->pseudo_text(), "Ana_2");
    EXPECT_EQ(h.ui().account_dialog()->who_line()->text(), "Connecté : Ana_2");
    EXPECT_TRUE(run_until(h, 20, [&] { return read_text(c->api().user_data, "bio") == "Bonjour !"; }));
  }
  {
    // A guest saves to an address that is taken, then to a free one: the
    // same account is secured.
    ShellHarness h(backend.url(), false, true);
    ClientMain* c = h.start(false);
    ASSERT_TRUE(run_until(h, 20, [&] { return h.ui().account_state() == "guest"; })) << backend.describe();
    const std::string guest = c->api().pseudo;
    EXPECT_EQ(h.ui().account_dialog()->who_line()->text(), "Invité : " + guest);
    play(h, c,
         {
             {"a taken address", "save", Value{{"email", "ana@exemple.fr"}, {"pseudo", ""}, {"password", password}},
              "guest", "Échec : e-mail déjà utilisé", ""},
             {"a free address keeps the guest's pseudo", "save",
              Value{{"email", "bob@exemple.fr"}, {"pseudo", ""}, {"password", password}}, "secured", "",
              "Compte sauvegardé"},
         });
    EXPECT_EQ(c->api().pseudo, guest);
    EXPECT_EQ(h.ui().account_dialog()->who_line()->text(), "Connecté : " + guest);
  }
  const std::string out = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  // The failures above were written into the capture: show them.
  if (::testing::Test::HasFailure()) std::cout << out;
  for (const std::string& secret : {password, wrong}) {
    EXPECT_EQ(out.find(secret), std::string::npos) << "the client's output holds a password";
    EXPECT_EQ(backend.describe().find(secret), std::string::npos) << "the backend's output holds a password";
  }
}

}  // namespace
}  // namespace vh
