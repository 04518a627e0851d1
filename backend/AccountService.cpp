// Accounts and sessions: proof of work, guest accounts, registration and
// log-in (passwords hashed off the loop), securing a guest account, mail
// links, and the account record the client reads.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "backend/AccountService.h"
#include "backend/Crypto.h"
#include "backend/Identity.h"
#include "backend/LadderService.h"
#include "backend/Router.h"
#include "backend/ServiceSupport.h"
#include "backend/ShopService.h"
#include "core/ApiRoutes.h"
#include "core/Bits.h"
#include "core/Credentials.h"

namespace vh::backend {

namespace fs = std::filesystem;

namespace {

/// A proof-of-work nonce as the client writes it: decimal digits, no sign,
/// no leading zero.
bool is_nonce_text(const std::string& n) {
  // Twenty digits is the length of the largest unsigned 64-bit number. With leading zeros refused,
  // a number has one spelling: "0" and "70" pass, while "", "070" and "+7" do not.
  if (n.empty() || n.size() > 20) return false;
  if (n.size() > 1 && n[0] == '0') return false;
  return std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// The base class is built first, so cfg_ can already be read in these initialisers. Each throttle
// takes a ceiling and a window in seconds: with the default settings a pair of address and e-mail
// gets 5 tries per 300 s, an account 50 and an address 100.
AccountService::AccountService(ServiceContext& ctx)
    : DomainService(ctx),
      login_by_pair_(cfg_.login_tries_per_pair, cfg_.login_window_s),
      login_by_account_(cfg_.login_tries_per_account, cfg_.login_window_s),
      login_by_address_(cfg_.login_tries_per_address, cfg_.login_window_s),
      mail_by_account_(cfg_.mails_per_account, cfg_.mail_window_s),
      mail_by_address_(cfg_.mails_per_address, cfg_.mail_window_s),
      claim_taken_by_account_(cfg_.claims_taken_per_account, cfg_.claim_window_s),
      claim_taken_by_address_(cfg_.claims_taken_per_address, cfg_.claim_window_s) {
  // A log-in for an address nobody has is checked against this hash, made
  // with the same limits as every stored one: both answers take as long.
  dummy_hash_ = hash_password(random_hex(16));
}

// The time passed in must come from the same clock as clock_(), since the sign-in times compared
// below were stored from it.
void AccountService::purge(double now) {
  for (Throttle* t : {&login_by_pair_, &login_by_account_, &login_by_address_, &mail_by_account_, &mail_by_address_,
                      &claim_taken_by_account_, &claim_taken_by_address_})
    t->purge(now);
  // Erasing gives the next iterator, so the loop steps forward by hand only when the entry stays.
  // E-mails left without a remembered address are dropped, which keeps the map from growing with
  // old sign-ins.
  for (auto it = signed_in_from_.begin(); it != signed_in_from_.end();) {
    // An entry exactly login_trust_s old is kept, the same boundary that signed_in_from() accepts
    // with its <= test.
    std::erase_if(it->second, [&](const auto& seen) { return now - seen.second > cfg_.login_trust_s; });
    it = it->second.empty() ? signed_in_from_.erase(it) : std::next(it);
  }
}

void AccountService::bind(Router& router) {
  // The names are keys of the shared route table. send_mail() builds its addresses from
  // "verify_email" and "reset_password" through api::path_of(), so a renamed route must be changed
  // there too.
  router.bind("pow_challenge", this, &AccountService::route_pow_challenge);
  router.bind("guest", this, &AccountService::route_guest);
  router.bind("register", this, &AccountService::route_register);
  router.bind("claim", this, &AccountService::route_claim);
  router.bind("login", this, &AccountService::route_login);
  router.bind("me", this, &AccountService::route_me);
  router.bind("forgot_password", this, &AccountService::route_forgot_password);
  router.bind("resend_verification", this, &AccountService::route_resend_verification);
  router.bind("verify_email", this, &AccountService::route_verify_email);
  router.bind("reset_password", this, &AccountService::route_reset_password);
}

// Works in batches of 500, each in its own transaction, until the store finds no account left to
// fill. The loop ends because an account that is handled leaves with a non-empty skeleton; account
// 42 with an unreadable pseudo gets "#42".
void AccountService::fill_pseudo_skeletons() {
  int64_t filled = 0;
  for (;;) {
    const std::vector<int64_t> ids = store_.accounts_without_skeleton(500);
    if (ids.empty()) break;
    store_.transaction([&] {
      for (int64_t id : ids)
        if (auto a = store_.account_by_id(id)) {
          a->pseudo_skeleton = pseudo_skeleton(a->pseudo);
          // A pseudo that gives no skeleton (not valid UTF-8) keeps one of
          // its own, so that it is not taken up again.
          if (a->pseudo_skeleton.empty()) a->pseudo_skeleton = "#" + std::to_string(id);
          store_.update_account(*a);
          ++filled;
        }
      return true;
    });
  }
  if (filled > 0) std::cout << "[backend] pseudo skeletons filled in for " << filled << " accounts\n";
}

// Gathers what the store, the ladder and the shop know of one account into a single object.
// session_reply() and route_me() both send it, so a key changed here changes the guest,
// registration, claim, log-in and /me answers together.
Value AccountService::user_record(const Account& a) {
  // Read at every /me: the account's items in one query, the record built
  // in place (no copies of its nested values).
  Value heroes = Value::array();
  std::vector<std::string> king_items, standard_items;
  // One pass sorts the items by kind, moving each out of the query's result. Kinds other than
  // hero, king piece and standard piece are left out of the record.
  for (auto& [kind, item] : store_.all_items_of(a.id)) {
    if (kind == "hero") heroes.push_back(std::move(item));
    else if (kind == ShopService::KING_LOOK.piece_kind) king_items.push_back(std::move(item));
    else if (kind == ShopService::STANDARD_LOOK.piece_kind) standard_items.push_back(std::move(item));
  }
  const auto played = store_.heroes_played(a.id);
  const std::vector<Rating> ratings = store_.ratings_of_account(a.id);
  // No recap and a recap whose text does not parse both reach the client as null, so a damaged
  // recap does not make the whole record fail.
  Value recap = a.season_recap.empty() ? Value(nullptr) : parse_json(a.season_recap);
  if (recap.is_discarded()) recap = nullptr;
  Value out = Value::object();
  out.emplace("id", a.id);
  out.emplace("pseudo", a.pseudo);
  out.emplace("email", a.email);
  out.emplace("verified", a.verified);
  out.emplace("express", a.express);
  out.emplace("hero", a.hero);
  out.emplace("heroes", std::move(heroes));
  out.emplace("balances", balances_of(a));
  out.emplace("gold", a.gold);
  out.emplace("xp", a.xp);
  // The ratings were read once above and are handed to both ladder calls, which saves a second
  // query.
  out.emplace("ratings", ladder().ratings_value(a.id, ratings));
  out.emplace("progression", ladder().progression_value(a, ratings));
  out.emplace("season_recap", std::move(recap));
  out.emplace("bio", a.bio);
  out.emplace("best_season", nullptr);
  // The first entry of the played heroes gives the name; an account that has played none falls
  // back on its chosen hero.
  out.emplace("favourite_hero", played.empty() ? a.hero : played.front().first);
  out.emplace("friend_code", a.friend_code);
  out.emplace("king", shop().look_config(a, ShopService::KING_LOOK));
  out.emplace("equipped_skin", shop().worn_skin(a));
  out.emplace("king_pieces", shop().pieces_value(king_items, ShopService::KING_LOOK));
  out.emplace("standard", shop().look_config(a, ShopService::STANDARD_LOOK));
  out.emplace("standard_pieces", shop().pieces_value(standard_items, ShopService::STANDARD_LOOK));
  return out;
}

Value AccountService::session_reply(const Account& a) {
  // The plain token leaves in the reply and just its SHA-256 is stored, so the store's contents
  // cannot be used to rebuild a session token. The account must already have its id, which is why
  // callers store it first.
  const std::string token = random_hex(32);
  store_.add_session(sha256_hex(token), a.id, static_cast<int64_t>(clock_()));
  return Value{{"token", token}, {"user", user_record(a)}};
}

// Takes the challenge out of the store, then tests its expiry, the form of the nonce and last the
// hash. It changes the store, so callers run it inside a transaction.
void AccountService::check_pow(const Value& body) {
  const Value& pow = field(body, "pow");
  if (!pow.is_object()) throw ApiError{400, "champ invalide : pow"};
  const std::string token = text_field(pow, "token");
  const std::string nonce = text_field(pow, "nonce");
  const auto ch = store_.take_challenge(token);
  if (!ch) throw ApiError{400, "défi anti-bot inconnu ou déjà utilisé"};
  // The expiry was cut to whole seconds when the challenge was made: one made at 1000.7 with a
  // life of 120 s is stored as 1120 and refused as soon as the clock passes 1120.0.
  if (ch->expires_at < clock_()) throw ApiError{400, "défi anti-bot expiré"};
  if (!is_nonce_text(nonce)) throw ApiError{400, "preuve de travail invalide"};
  // The client must find a nonce for which the SHA-256 of "challenge:nonce" starts with enough
  // zero bits. At 18 bits that takes about 262,144 tries on average, against one hash here. The
  // difficulty is read from the stored row, so a challenge is judged by the bits it was handed out
  // with; 0 skips the test.
  if (ch->bits > 0 && leading_zero_bits(sha256_raw(ch->challenge + ":" + nonce)) < ch->bits)
    throw ApiError{400, "preuve de travail invalide"};
}

// Draws random numbers until one gives a pseudo that is free both as written and by its skeleton,
// the two tests a chosen pseudo also has to pass. After fifty tries it settles for a hex suffix.
std::string AccountService::fresh_guest_pseudo() {
  for (int attempt = 0; attempt < 50; ++attempt) {
    const std::string digits = random_hex(4);
    // The first 20 tries keep names short, with numbers below 100,000; the next 30 widen the range
    // to 100,000,000. Hex digits worth 123456 give "Joueur23456" early on and "Joueur123456" from
    // the 21st try.
    uint64_t n = std::stoull(digits, nullptr, 16) % (attempt < 20 ? 100000 : 100000000);
    const std::string pseudo = "Joueur" + std::to_string(n);
    if (!store_.account_by_pseudo(pseudo) && !store_.account_by_skeleton(pseudo_skeleton(pseudo), 0)) return pseudo;
  }
  return "Joueur" + random_hex(6);
}

// An own_id of 0 means the caller has no account yet, as in registration. A claim passes its own
// id, so that a guest may keep its pseudo or change just its case.
void AccountService::check_pseudo_free(const std::string& pseudo, int64_t own_id) {
  const auto same = store_.account_by_pseudo(pseudo);
  if (same && same->id != own_id) throw ApiError{409, "pseudo déjà pris"};
  // Case, width and look-alike letters of other scripts all meet in the
  // skeleton.
  if (const auto other = store_.account_by_skeleton(pseudo_skeleton(pseudo), own_id)) {
    // Both cases are refused with 409. Equal folded forms are reported as the same name, while a
    // match by skeleton alone is reported as too close to an existing one.
    if (fold_identity(other->pseudo) == fold_identity(pseudo)) throw ApiError{409, "pseudo déjà pris"};
    throw ApiError{409, "pseudo trop proche d'un pseudo existant"};
  }
}

// The error codes are there to keep the filesystem calls from throwing; the final tests decide the
// answer. Creating a file in a folder needs both the write and the search right on it.
bool AccountService::outbox_writable() {
  std::error_code ec;
  fs::create_directories(cfg_.outbox_dir, ec);
  return fs::is_directory(cfg_.outbox_dir, ec) && ::access(cfg_.outbox_dir.c_str(), W_OK | X_OK) == 0;
}

// Stores a one-time token and writes the mail that carries it. The mail is counted against the
// account here but the limit is not tested, so routes that can be called again check
// mail_by_account_ first. Callers wrap it in a transaction, so that a failed write also undoes the
// token.
void AccountService::send_mail(const Account& a, const std::string& kind) {
  if (a.email.empty()) return;
  const std::string token = random_hex(24);
  const int64_t now = static_cast<int64_t>(clock_());
  mail_by_account_.hit(std::to_string(a.id), clock_());
  // A verification link lasts 7 days (604,800 s) and a reset code 3,600 s. The reset mail's text
  // states that hour, so the two must change together.
  store_.add_mail_token(sha256_hex(token), a.id, kind, now + (kind == "verify" ? 7 * 86400 : 3600));
  std::string subject, body;
  if (kind == "verify") {
    subject = "Confirme ton adresse e-mail";
    body = "Bonjour " + a.pseudo + ",\n\nConfirme ton adresse en ouvrant ce lien :\n" + cfg_.report_base +
           api::path_of("verify_email", {token}) + "\n";
  } else {
    // A reset is sent as a code and not as a link to open, because route_reset_password() reads
    // the token from the request body together with the new password.
    subject = "Réinitialisation de ton mot de passe";
    body = "Bonjour " + a.pseudo + ",\n\nPour choisir un nouveau mot de passe, envoie ce code avec le nouveau mot de "
           "passe à " + cfg_.report_base + api::path_of("reset_password") + " :\n" + token + "\n\nCe code vaut une heure.\n";
  }
  std::error_code ec;
  fs::create_directories(cfg_.outbox_dir, ec);
  // The serial number keeps two mails of the same kind written in the same second apart, as in
  // "1700000000-3-reset.eml". It restarts at zero with the program, and the leading time tells the
  // runs apart.
  const std::string name = std::to_string(now) + "-" + std::to_string(++mail_serial_) + "-" + kind + ".eml";
  const std::string path = cfg_.outbox_dir + "/" + name;
  // The link is a secret: the log names the mail, never its content.
  if (!write_private_file(path, "To: " + a.email + "\nSubject: " + subject + "\n\n" + body)) {
    std::cerr << "[backend] cannot write mail to " << path << "\n";
    throw ApiError{503, "envoi du mail impossible, réessaie plus tard"};
  }
  std::cout << "[backend] mail \"" << subject << "\" for account " << a.id << " written to " << path << "\n";
}

// Fills in what guests and registered players share. The caller still sets the pseudo, the express
// flag and, for a registration, the e-mail and hash, then calls insert_account().
Account AccountService::fresh_account() {
  Account a;
  a.gold = cfg_.starting_gold;
  // The roster must hold at least one hero, as front() on an empty list is undefined.
  // insert_account() gives the same entry as an item, so the chosen hero is also owned.
  a.hero = data_.roster.front();
  a.friend_code = random_hex(4);
  a.equipped_skin = data_.default_skin;
  a.created_at = static_cast<int64_t>(clock_());
  return a;
}

void AccountService::insert_account(Account& a) {
  // The skeleton is set before the row is created, so that later pseudo checks can find this
  // account. The new id is written back into the caller's record, which session_reply() and
  // send_mail() need.
  a.pseudo_skeleton = pseudo_skeleton(a.pseudo);
  a.id = store_.create_account(a);
  store_.add_item(a.id, "hero", data_.roster.front());  // the default hero is everyone's
}

Value AccountService::route_pow_challenge(Ctx&) {
  // The difficulty and expiry are stored with the challenge, so check_pow() relies on the server's
  // own copy and not on values sent back by the client.
  PowChallengeRow ch{random_hex(16), random_hex(16), cfg_.pow_bits,
                     static_cast<int64_t>(clock_() + cfg_.pow_ttl_s)};
  store_.add_challenge(ch);
  return Value{{"challenge", ch.challenge},
               {"token", ch.token},
               {"bits", ch.bits},
               {"expires_in", static_cast<int64_t>(cfg_.pow_ttl_s)}};
}

Value AccountService::route_guest(Ctx& c) {
  Value reply;
  // The proof, the free pseudo, the account, its hero and its session share one transaction, so a
  // refusal partway leaves no half-made guest behind.
  store_.transaction([&] {
    check_pow(c.body);
    Account a = fresh_account();
    a.pseudo = fresh_guest_pseudo();
    a.express = true;
    insert_account(a);
    reply = session_reply(a);
    return true;
  });
  std::cout << "[backend] guest account " << read_text(object_at(reply, "user"), "pseudo") << " created\n";
  return reply;
}

namespace {
/// An address as stored, refused when it breaks the shared rules or holds
/// control characters or an empty domain label.
std::string checked_email(const std::string& typed) {
  // Checked as typed too: case folding drops invisible characters that
  // have no business in an address.
  const std::string email = identity_email(typed);
  if (!email_is_clean(trim_spaces(typed)) || !valid_email(email) || !email_is_clean(email))
    throw ApiError{400, "e-mail invalide"};
  // The folded form is what gets stored and looked up. Log-in and password reset pass their input
  // through identity_email() as well, so an address typed with other case finds the same account.
  return email;
}
}  // namespace

// Runs in two halves: the checks and the proof of work come first, then the password is hashed off
// the loop and the account is created in the callback.
Value AccountService::route_register(Ctx& c) {
  const std::string typed_email = text_field(c.body, "email");
  const std::string pseudo = nfkc(trim_spaces(text_field(c.body, "pseudo")));
  const std::string password = text_field(c.body, "password");
  field(c.body, "pow");
  const std::string email = checked_email(typed_email);
  if (!valid_pseudo(pseudo)) throw ApiError{400, PSEUDO_RULES};
  if (!valid_password(password)) throw ApiError{400, "mot de passe trop court (8 caractères minimum)"};
  // The proof of work is checked, and used up, before anything says whether
  // the address or the pseudo is taken, and before the password is hashed.
  store_.transaction([&] {
    check_pow(c.body);
    return true;
  });
  // These early checks spare the hashing for a name or address already taken. They do not reserve
  // anything, so the callback repeats them.
  if (store_.account_by_email(email)) throw ApiError{409, "e-mail déjà utilisé"};
  check_pseudo_free(pseudo, 0);
  const std::string address = c.req.remote_address;
  // Everything the two functions need is captured by copy, since this route returns before the
  // callback has finished its work. An empty hash means the password was not hashed, and is
  // answered with 503.
  off_loop(c, [password] { return hash_password(password); }, [this, email, pseudo, address](const std::string& hash) {
    if (hash.empty()) throw ApiError{503, BUSY, 2};
    Value reply;
    Account a;
    store_.transaction([&] {
      // Another request may have taken the e-mail or pseudo during the hashing. Checking again in
      // the transaction that inserts the account closes that gap.
      if (store_.account_by_email(email)) throw ApiError{409, "e-mail déjà utilisé"};
      check_pseudo_free(pseudo, 0);
      a = fresh_account();
      a.pseudo = pseudo;
      a.email = email;
      a.password_hash = hash;
      a.express = false;
      a.verified = cfg_.auto_verify;
      insert_account(a);
      // A mail that cannot be written throws, which undoes the new account too; the player can
      // then register again with the same address.
      if (!a.verified) send_mail(a, "verify");
      reply = session_reply(a);
      return true;
    });
    // Reached only once the transaction has gone through, so a failed registration earns no trust
    // for the client's address.
    remember_sign_in(email, address);
    std::cout << "[backend] account " << a.id << " registered\n";
    return reply;
  });
  // An empty placeholder: the answer the client gets is the one the callback returns.
  return Value();
}

// Ends in a throw each time, after counting the refusal for the account and for the client
// address. route_claim() calls it from both its early check and its callback, so neither path
// tells that an address is in use without being counted.
void AccountService::refuse_taken_email(int64_t account_id, const std::string& address) {
  const double now = clock_();
  claim_taken_by_account_.hit(std::to_string(account_id), now);
  claim_taken_by_address_.hit(address, now);
  throw ApiError{409, "e-mail déjà utilisé"};
}

// Turns a guest into a secured account while keeping its id, and with it everything stored under
// that id. Like registration, it checks first and changes the account after the hashing.
Value AccountService::route_claim(Ctx& c) {
  const Account me = *c.me;
  if (!me.express) throw ApiError{409, "compte déjà sécurisé"};
  const std::string typed_email = text_field(c.body, "email");
  const std::string password = text_field(c.body, "password");
  // An empty pseudo means the guest keeps the present one. A pseudo sent as spaces alone is
  // trimmed to empty and has the same effect.
  std::string pseudo;
  if (c.body.contains("pseudo")) pseudo = nfkc(trim_spaces(text_field(c.body, "pseudo")));
  const std::string email = checked_email(typed_email);
  if (!valid_password(password)) throw ApiError{400, "mot de passe trop court (8 caractères minimum)"};
  if (!pseudo.empty() && !valid_pseudo(pseudo)) throw ApiError{400, PSEUDO_RULES};
  // The pseudo is checked before the e-mail, so a taken pseudo gets the
  // same answer whatever the address; and the answers that say an address
  // is in use are counted, so addresses cannot be tried one after another.
  if (!pseudo.empty()) check_pseudo_free(pseudo, me.id);
  const std::string address = c.req.remote_address;
  // These calls test the counts without adding to them; the hits are made in refuse_taken_email(),
  // so a claim that succeeds uses up none of the share.
  check_throttle(claim_taken_by_account_, std::to_string(me.id), "claim account",
                 "claims of account " + std::to_string(me.id));
  check_throttle(claim_taken_by_address_, address, "claim address", "claims from " + address);
  if (store_.account_by_email(email)) refuse_taken_email(me.id, address);
  off_loop(c, [password] { return hash_password(password); }, [this, me, email, pseudo, address](const std::string& hash) {
    if (hash.empty()) throw ApiError{503, BUSY, 2};
    Value reply;
    // Read again because the account may have changed during the hashing. update_account() writes
    // nearly every field, so saving the earlier copy would put back old values such as the gold.
    Account a = store_.account_by_id(me.id).value_or(me);
    store_.transaction([&] {
      // Of two claims sent at once, the second to finish finds the account already secured and
      // stops here, instead of replacing the first one's e-mail and password.
      if (!a.express) throw ApiError{409, "compte déjà sécurisé"};
      if (!pseudo.empty()) check_pseudo_free(pseudo, a.id);
      if (store_.account_by_email(email)) refuse_taken_email(a.id, address);
      if (!pseudo.empty()) {
        a.pseudo = pseudo;
        a.pseudo_skeleton = pseudo_skeleton(pseudo);
      }
      a.email = email;
      a.password_hash = hash;
      a.express = false;
      a.verified = cfg_.auto_verify;
      store_.update_account(a);
      // The guest's token ends here; the reply carries the new session.
      store_.delete_sessions_of(a.id);
      if (!a.verified) send_mail(a, "verify");
      // Must stay after delete_sessions_of(), which would otherwise delete the session just made
      // for this reply.
      reply = session_reply(a);
      return true;
    });
    remember_sign_in(email, address);
    std::cout << "[backend] guest account " << a.id << " secured\n";
    return reply;
  });
  return Value();
}

// Keeps one entry per client address. A repeated address is removed and added again at the end, so
// the list runs from oldest to latest and the front is the one to drop: a ninth address pushes out
// the one unused the longest.
void AccountService::remember_sign_in(const std::string& email, const std::string& address) {
  constexpr size_t KEPT = 8;  // addresses remembered per account
  auto& seen = signed_in_from_[email];
  const double now = clock_();
  std::erase_if(seen, [&](const auto& s) { return s.first == address; });
  if (seen.size() >= KEPT) seen.erase(seen.begin());
  seen.emplace_back(address, now);
}

bool AccountService::signed_in_from(const std::string& email, const std::string& address) const {
  // Looked up with find() because operator[] would add an empty entry for each e-mail tried. The
  // age is tested below too, so the answer does not depend on when purge() last ran.
  const auto it = signed_in_from_.find(email);
  if (it == signed_in_from_.end()) return false;
  const double now = clock_();
  return std::any_of(it->second.begin(), it->second.end(), [&](const auto& s) {
    return s.first == address && now - s.second <= cfg_.login_trust_s;
  });
}

Value AccountService::route_login(Ctx& c) {
  const std::string email = identity_email(text_field(c.body, "email"));
  const std::string password = text_field(c.body, "password");
  const std::string address = c.req.remote_address;
  const std::string pair = address + " " + email;
  // A throttled attempt is refused before any hashing, whether or not the
  // address has an account. An address that signed in to this account
  // before answers only to its own count.
  const bool known = signed_in_from(email, address);
  check_throttle(login_by_pair_, pair, "login pair", "log-in from " + address + " to one account");
  if (!known) {
    check_throttle(login_by_address_, address, "login address", "log-in from " + address);
    check_throttle(login_by_account_, email, "login account", "log-in to one account");
  }
  // Counted now, before the hashing: attempts in flight count too, so many
  // sent at once cannot all be checked. A right password takes its count
  // back.
  const double started = clock_();
  // The value of known is captured once, so the count is taken back from exactly the throttles
  // that received it, even though remember_sign_in() changes the trust in between.
  auto count = [this, pair, email, address, known](bool add, double now) {
    std::vector<std::pair<Throttle*, const std::string*>> keys{{&login_by_pair_, &pair}};
    if (!known) keys.insert(keys.end(), {{&login_by_address_, &address}, {&login_by_account_, &email}});
    for (auto [throttle, key] : keys) add ? throttle->hit(*key, now) : throttle->unhit(*key, now);
  };
  count(true, started);
  const auto a = store_.account_by_email(email);
  // An unknown e-mail, or an account without a password, is checked against the dummy hash, so the
  // costly step runs either way. An id of 0 marks that no account was found.
  const std::string hash = a && !a->password_hash.empty() ? a->password_hash : dummy_hash_;
  const int64_t id = a ? a->id : 0;
  try {
    // The worker hands its result back as a string, so a match becomes "1" and a miss becomes
    // empty.
    off_loop(c, [password, hash] { return std::string(password_matches(password, hash) ? "1" : ""); },
             [this, email, address, pair, id, count, started](const std::string& matched) {
               std::optional<Account> a;
               // The account is read again, as it may have changed or gone during the hashing. A
               // missing account and a wrong password share one 401 message.
               if (matched == "1" && id > 0) a = store_.account_by_id(id);
               if (!a) throw ApiError{401, "e-mail ou mot de passe incorrect"};
               count(false, started);
               // A success also wipes the pair's earlier misses. After 4 wrong tries and a right
               // one the pair starts again from nothing, while the counts per address and per
               // account keep those 4 misses if they were counted there.
               login_by_pair_.clear(pair);
               remember_sign_in(email, address);
               Value reply;
               store_.transaction([&] {
                 reply = session_reply(*a);
                 return true;
               });
               return reply;
             });
  } catch (const ApiError&) {
    count(false, started);  // never checked (the hashing is saturated)
    throw;
  }
  return Value();
}

Value AccountService::route_me(Ctx& c) {
  Value out = Value::object();
  out.emplace("user", user_record(*c.me));
  return out;
}

Value AccountService::route_forgot_password(Ctx& c) {
  const std::string email = identity_email(text_field(c.body, "email"));
  const std::string address = c.req.remote_address;
  // The same answers whether or not an account has that address: the
  // address throttle and an unwritable outbox refuse before the lookup, and
  // an account that had its mails for the hour gets none more, silently.
  check_throttle(mail_by_address_, address, "mail address", "mail from " + address);
  // Each request that passes the throttle is counted here, before the lookup, so the count grows
  // the same way for unknown addresses.
  mail_by_address_.hit(address, clock_());
  if (!outbox_writable()) {
    std::cerr << "[backend] the outbox " << cfg_.outbox_dir << " cannot be written\n";
    throw ApiError{503, "envoi du mail impossible, réessaie plus tard"};
  }
  if (valid_email(email))
    if (auto a = store_.account_by_email(email)) {
      // A positive wait means the account has used up its mails. It is logged but not reported,
      // since an error here would tell the caller that the account exists.
      if (mail_by_account_.wait(std::to_string(a->id), clock_()) > 0) {
        if (log_allowed("mail account"))
          std::cerr << "[backend] reset mail for account " << a->id << " throttled\n";
      } else {
        store_.transaction([&] {
          send_mail(*a, "reset");
          return true;
        });
      }
    }
  return Value::object();
}

Value AccountService::route_resend_verification(Ctx& c) {
  // A verified account, or a guest without an e-mail, gets the same empty answer and no mail. The
  // caller is signed in to the account concerned, so unlike in a reset request the limit per
  // account may be reported openly.
  if (!c.me->verified && !c.me->email.empty()) {
    check_throttle(mail_by_account_, std::to_string(c.me->id), "mail account",
                   "verification mail for account " + std::to_string(c.me->id));
    check_throttle(mail_by_address_, c.req.remote_address, "mail address", "mail from " + c.req.remote_address);
    // Just the address is counted here; send_mail() adds the account's own count, and a second hit
    // would use up the limit twice as fast.
    mail_by_address_.hit(c.req.remote_address, clock_());
    store_.transaction([&] {
      send_mail(*c.me, "verify");
      return true;
    });
  }
  return Value::object();
}

Value AccountService::route_verify_email(Ctx& c) {
  const std::string token = query_param(c.req.query, "token");
  bool done = false;
  store_.transaction([&] {
    // Asking for the "verify" kind keeps a reset code from confirming an address. The token is
    // looked up by its hash, the form in which send_mail() stored it.
    const auto id = store_.take_mail_token(sha256_hex(token), "verify", static_cast<int64_t>(clock_()));
    if (!id) return false;
    auto a = store_.account_by_id(*id);
    if (!a) return false;
    a->verified = true;
    store_.update_account(*a);
    // Set last, once the account is updated, so an unknown link and a vanished account both leave
    // it false and get the same refusal.
    done = true;
    return true;
  });
  // A person following the link from the mail gets a page; a caller that
  // asks for JSON gets JSON.
  if (wants_html(c.req)) {
    c.page = done ? html_page(200, "Adresse vérifiée",
                              "Ton adresse e-mail est vérifiée : tu peux fermer cette page et jouer.")
                  : html_page(400, "Lien invalide ou expiré",
                              "Ce lien de vérification ne marche plus : il a déjà servi ou il a expiré.");
    return Value::object();
  }
  if (!done) throw ApiError{400, "lien invalide ou expiré"};
  return Value{{"verified", true}};
}

Value AccountService::route_reset_password(Ctx& c) {
  const std::string token = text_field(c.body, "token");
  const std::string password = text_field(c.body, "password");
  // Tested before the code is taken: codes work once, and a password that is too short should not
  // cost the player the mail.
  if (!valid_password(password)) throw ApiError{400, "mot de passe trop court (8 caractères minimum)"};
  // The link is looked up before the password is hashed (the costly step).
  std::optional<int64_t> id;
  store_.transaction([&] {
    id = store_.take_mail_token(sha256_hex(token), "reset", static_cast<int64_t>(clock_()));
    return true;
  });
  if (!id) throw ApiError{400, "lien invalide ou expiré"};
  const int64_t account_id = *id;
  off_loop(c, [password] { return hash_password(password); }, [this, account_id](const std::string& hash) {
    if (hash.empty()) throw ApiError{503, BUSY, 2};
    bool done = false;
    store_.transaction([&] {
      // The id was settled before the hashing, so the account is fetched anew here; if it has
      // gone, the flag stays false and the request is refused.
      auto a = store_.account_by_id(account_id);
      if (!a) return false;
      a->password_hash = hash;
      store_.update_account(*a);
      // Ends every session of the account, including those opened with the old password. The reply
      // carries no new token, so the player has to log in again.
      store_.delete_sessions_of(a->id);
      done = true;
      return true;
    });
    if (!done) throw ApiError{400, "lien invalide ou expiré"};
    return Value::object();
  });
  return Value();
}

}  // namespace vh::backend
