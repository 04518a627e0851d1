#pragma once
// The account handlers of the root controller: signing in, saving a guest's
// progress to an e-mail and a password (making the guest first when logged
// out), signing out, the password reset, opening the account dialog, the
// ladder, my profile and another player's, and the profile's description and
// pseudo. Each calls the backend and reports through the screen host. The
// shop, skin and hero operations are handed to `rest`.
//
// Every routine holds a weak handle to the root and looks the screen host up
// again after each wait, so a reply never lands in a freed node. Nothing
// here logs an argument or a request body (they carry passwords).

#include <memory>
#include <string>

#include "client/flows/ShellHandlers.h"
#include "client/services/Task.h"
#include "platform/NodeRef.h"

namespace vh::client {

class ClientRoot;
class I18n;
struct ApiResult;

class AccountFlow final : public ForwardingAccountHandlers {
 public:
  /// `rest`: the handlers of the shop, skins and heroes.
  AccountFlow(ClientRoot& root, std::unique_ptr<AccountHandlers> rest);

  void login(const std::string& email, const std::string& password) override { run_login(email, password); }
  void save_account(const std::string& email, const std::string& pseudo, const std::string& password) override {
    run_save(email, pseudo, password);
  }
  void forgot_password(const std::string& email) override { run_forgot(email); }
  void open_account() override { run_open_account(); }
  void open_ladder(const std::string& mode) override { run_ladder(mode); }
  void open_profile() override { run_profile(); }
  void save_bio(const std::string& text) override { run_bio(text); }
  void save_pseudo(const std::string& text) override { run_pseudo(text); }
  void open_player(const std::string& pseudo) override { run_player(pseudo); }

  /// The error text of an account call: the reply's error, or "code %d".
  static std::string account_error(const I18n& i18n, const ApiResult& r);

  // The routines, each ending when its replies are shown (open to the checks).
  Task<bool> run_login(std::string email, std::string password);
  Task<bool> run_save(std::string email, std::string pseudo, std::string password);
  Task<bool> run_forgot(std::string email);
  Task<bool> run_open_account();
  Task<bool> run_ladder(std::string mode);
  Task<bool> run_profile();
  Task<bool> run_bio(std::string text);
  Task<bool> run_pseudo(std::string text);
  Task<bool> run_player(std::string pseudo);

 private:
  void status(const std::string& text);
  void toast(const std::string& text, bool ok = false);

  ClientRoot& root_;
};

}  // namespace vh::client
