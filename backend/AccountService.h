#pragma once
// Accounts and sessions: proof of work, guest accounts, registration and
// log-in (passwords hashed off the loop), securing a guest account, mail
// links, and the account record the client reads.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backend/ServiceContext.h"

namespace vh::backend {

class AccountService : public DomainService {
 public:
  explicit AccountService(ServiceContext& ctx);
  void bind(Router& router) override;

  /// Fills in the pseudo skeletons of accounts stored before they existed.
  void fill_pseudo_skeletons();
  /// The record of an account the client reads (/me and every change).
  Value user_record(const Account& a);
  /// Refuses a pseudo that another account has, or one that looks like it.
  void check_pseudo_free(const std::string& pseudo, int64_t own_id);
  /// Forgets the counts and sign-ins past their windows.
  void purge(double now);

 private:
  Value route_pow_challenge(Ctx& c);
  Value route_guest(Ctx& c);
  Value route_register(Ctx& c);
  Value route_claim(Ctx& c);
  Value route_login(Ctx& c);
  Value route_me(Ctx& c);
  Value route_forgot_password(Ctx& c);
  Value route_resend_verification(Ctx& c);
  Value route_verify_email(Ctx& c);
  Value route_reset_password(Ctx& c);

  Value session_reply(const Account& a);
  void check_pow(const Value& body);
  /// The address signed in to the account of that e-mail just now.
  void remember_sign_in(const std::string& email, const std::string& address);
  /// Whether it did within the trust period.
  bool signed_in_from(const std::string& email, const std::string& address) const;
  /// Refuses a claim for an e-mail already in use, counted per account and
  /// address (past their share, 429 before the e-mail is looked up).
  void refuse_taken_email(int64_t account_id, const std::string& address);
  std::string fresh_guest_pseudo();
  /// A new account's starting record (gold, default hero, friend code).
  Account fresh_account();
  /// Stores a new account and gives it the default hero; sets its id.
  void insert_account(Account& a);
  /// Writes a mail with a fresh link to the outbox; refuses with 503 when
  /// it cannot be written (inside a transaction, that undoes the change).
  void send_mail(const Account& a, const std::string& kind);
  bool outbox_writable();

  int64_t mail_serial_ = 0;
  std::string dummy_hash_;  ///< checked against for an unknown e-mail, so that it costs the same
  Throttle login_by_pair_, login_by_account_, login_by_address_, mail_by_account_, mail_by_address_;
  Throttle claim_taken_by_account_, claim_taken_by_address_;
  /// E-mail -> the client addresses that signed in to that account, with
  /// when they last did (a few per account, the latest kept).
  std::unordered_map<std::string, std::vector<std::pair<std::string, double>>> signed_in_from_;
};

}  // namespace vh::backend
