// The backend service run as a child process on a free loopback port with a
// fresh database: accounts with a real proof of work, sessions, heroes, bad
// input on every kind of route, the queue making a match between two test
// clients, a training match played by the match server's bot, the result
// reports and what they change (ratings, history, progression, the ladder).
// The credential rules and the hashing, in this process, are in
// BackendRulesTest.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>

#include "core/Bits.h"
#include "core/Credentials.h"
#include "core/KingModel.h"
#include "core/StandardModel.h"
#include "backend/Crypto.h"
#include "net/NetClient.h"
#include "core/Value.h"
#include "tests/BackendTestSupport.h"
#include "tests/ChildProcess.h"
#include "tests/HttpTestClient.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using namespace testing_support;
using namespace vh::backend;
using Status = NetClient::Status;
namespace fs = std::filesystem;

// Drives a running backend from outside: HTTP calls through the Backend helper, match connections
// through NetClient, and reads of /proc for the match servers it starts. Tests that suit the
// default options use this fixture; the others build a Backend with their own. A match test makes
// guests, gets a seat from the queue or from training, joins with the seat's token, and lets the
// match end by a forfeit, a defeat or a killed server. The result then travels from the match
// server to the backend as a report, so it is waited for in the history before ratings, gold and
// xp are compared.
class BackendTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp() makes gtest skip the test body, so no call is made to port 0. The
  // child's own description becomes the failure message.
  void SetUp() override { ASSERT_NE(backend.port(), 0) << backend.child().describe(); }
  // gtest builds a new fixture object for each test, so each gets its own child process and no
  // account carries over from one test to the next.
  Backend backend;
};

// --- accounts -----------------------------------------------------------------------------------

TEST_F(BackendTest, GuestCostsOneRealProofOfWorkThatCannotBeReplayed) {
  const HttpReply ch = backend.call("GET", "/pow/challenge");
  ASSERT_EQ(ch.status, 200) << ch.body;
  const std::string challenge = read_text(ch.json, "challenge");
  EXPECT_EQ(challenge.size(), 32u);
  // solve() and miss() below are called with a fixed 8, so the difficulty the service announces
  // must be the same for their nonces to mean anything.
  EXPECT_TRUE(same_value(member(ch.json, "bits"), int64_t{8}));
  // The solution is worked out first but sent second. The same challenge thus meets a wrong nonce,
  // which must not use it up, and then the right one.
  const Value pow{{"token", read_text(ch.json, "token")}, {"nonce", solve(challenge, 8)}};

  // A wrong nonce is refused and leaves the challenge usable.
  const HttpReply wrong = backend.call(
      "POST", "/guest", Value{{"pow", Value{{"token", read_text(ch.json, "token")}, {"nonce", miss(challenge, 8)}}}});
  EXPECT_EQ(wrong.status, 400);
  EXPECT_EQ(wrong.error(), "preuve de travail invalide");

  const HttpReply ok = backend.call("POST", "/guest", Value{{"pow", pow}});
  ASSERT_EQ(ok.status, 200) << ok.body;
  const std::string token = read_text(ok.json, "token");
  EXPECT_EQ(token.size(), 64u);
  const Value& user = object_at(ok.json, "user");
  EXPECT_TRUE(read_bool(user, "express", false));
  EXPECT_TRUE(std::regex_match(read_text(user, "pseudo"), std::regex("Joueur\\d+")));
  EXPECT_EQ(read_text(user, "hero"), "melee");
  EXPECT_TRUE(same_value(member(user, "balances"), Value{{"gold", 200}, {"gems", 0}, {"trophy", 0}}));
  // A new account has a rating for each mode before it has played any: 1000, with five placement
  // games to go, the number that /ladder also gives as placement_games.
  for (const char* mode : {"1v1", "2v2", "3v3"})
    EXPECT_TRUE(same_value(member(object_at(user, "ratings"), mode),
                           Value{{"rating", 1000}, {"games_played", 0}, {"wins", 0}, {"losses", 0}, {"placement_left", 5}}))
        << mode;
  const Value& prog = object_at(user, "progression");
  EXPECT_TRUE(same_value(member(prog, "level"), 1));
  EXPECT_TRUE(same_value(member(prog, "xp_for_level"), 1000));
  EXPECT_TRUE(member(prog, "grade").is_null());
  EXPECT_TRUE(member(user, "season_recap").is_null());

  // The same token and the same correct nonce go out again. The first success used the challenge
  // up, so the error is now "unknown or already used" and no longer "invalid proof of work".
  const HttpReply replay = backend.call("POST", "/guest", Value{{"pow", pow}});
  EXPECT_EQ(replay.status, 400);
  EXPECT_EQ(replay.error(), "défi anti-bot inconnu ou déjà utilisé");

  // The token from /guest is a session at once, with no login between. Comparing the pseudo shows
  // that it opens the account just made and not some other.
  const HttpReply me = backend.call("GET", "/me", Value(), token);
  ASSERT_EQ(me.status, 200) << me.body;
  EXPECT_EQ(read_text(object_at(me.json, "user"), "pseudo"), read_text(user, "pseudo"));
}

TEST_F(BackendTest, RegisterLoginAndClaim) {
  const Value reg{{"email", " Alice@Example.org "}, {"pseudo", "Alice"}, {"password", "correct horse"}};
  Value body = reg;
  body["pow"] = backend.pow();
  const HttpReply r = backend.call("POST", "/register", body);
  ASSERT_EQ(r.status, 200) << r.body;
  // The default given to read_bool() is the opposite of the expected value, here and in the checks
  // like it, so a missing field fails the test just as a wrong one does.
  EXPECT_FALSE(read_bool(object_at(r.json, "user"), "express", true));
  EXPECT_TRUE(read_bool(object_at(r.json, "user"), "verified", false)) << "--auto-verify 1";

  // A proof of work serves once, so the body needs a new one. With the old proof the second
  // registration would be refused for the proof, and the check on the address would never be
  // reached.
  body["pow"] = backend.pow();
  EXPECT_EQ(backend.call("POST", "/register", body).error(), "e-mail déjà utilisé");

  const HttpReply login = backend.call("POST", "/login", Value{{"email", "alice@example.org"}, {"password", "correct horse"}});
  ASSERT_EQ(login.status, 200) << login.body;
  EXPECT_EQ(read_text(object_at(login.json, "user"), "pseudo"), "Alice");
  const HttpReply bad = backend.call("POST", "/login", Value{{"email", "alice@example.org"}, {"password", "wrong horse"}});
  EXPECT_EQ(bad.status, 401);
  EXPECT_EQ(bad.error(), "e-mail ou mot de passe incorrect");
  // An unknown address gets the same 401 as a wrong password, so the status does not tell a caller
  // which addresses have an account.
  EXPECT_EQ(backend.call("POST", "/login", Value{{"email", "nobody@example.org"}, {"password", "x"}}).status, 401);

  // A guest secures its account: the guest token ends, the new one works.
  auto [guest_token, guest_user] = backend.guest();
  const HttpReply claim = backend.call(
      "POST", "/claim", Value{{"email", "bob@example.org"}, {"password", "hunter2hunter2"}, {"pseudo", "  Bob  "}},
      guest_token);
  ASSERT_EQ(claim.status, 200) << claim.body;
  const std::string new_token = read_text(claim.json, "token");
  // The pseudo was sent as "  Bob  " and comes back without its outer spaces.
  EXPECT_EQ(read_text(object_at(claim.json, "user"), "pseudo"), "Bob");
  EXPECT_FALSE(read_bool(object_at(claim.json, "user"), "express", true));
  EXPECT_EQ(backend.call("GET", "/me", Value(), guest_token).status, 401);
  EXPECT_EQ(backend.call("GET", "/me", Value(), new_token).status, 200);
  // The address is new and the password is one that was accepted above, so the only ground left
  // for a refusal is that this account is no longer a guest's.
  EXPECT_EQ(backend.call("POST", "/claim", Value{{"email", "c@example.org"}, {"password", "hunter2hunter2"}}, new_token)
                .error(),
            "compte déjà sécurisé");
  EXPECT_EQ(backend.call("POST", "/login", Value{{"email", "bob@example.org"}, {"password", "hunter2hunter2"}}).status, 200);
}

TEST(BackendMail, UnverifiedAccountsGetALinkThatVerifiesThemOnce) {
  // The fixture's backend verifies accounts as they register, so this test starts its own with
  // that turned off. Only then is there a mail to look for.
  Backend backend({"--auto-verify", "0"});
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  Value body{{"email", "carol@example.org"}, {"pseudo", "Carol"}, {"password", "12345678"}, {"pow", backend.pow()}};
  const HttpReply r = backend.call("POST", "/register", body);
  ASSERT_EQ(r.status, 200) << r.body;
  const std::string token = read_text(r.json, "token");
  EXPECT_FALSE(read_bool(object_at(r.json, "user"), "verified", true));

  // Not verified: the queue refuses with 403.
  const HttpReply q = backend.call("POST", "/queue", Value{{"mode", "1v1"}, {"hero", "melee"}, {"ranked", true}}, token);
  EXPECT_EQ(q.status, 403);

  std::string mail;
  // Only one account has registered with this new backend, so the outbox holds one message and the
  // order of the directory does not matter. Nothing waits here: the mail must be on disk by the
  // time /register has answered.
  for (const auto& e : fs::directory_iterator(backend.dir().file("outbox"))) mail = read_text_file(e.path().string());
  std::smatch m;
  // The group starts after "/api" because backend.call() adds that prefix itself. The match
  // results point into mail, which must stay unchanged for as long as m is used.
  ASSERT_TRUE(std::regex_search(mail, m, std::regex(R"(/api(/verify-email\?token=[0-9a-f]+))"))) << mail;
  // "/verify-email?token=" is 20 characters long, so substr(20) leaves the bare token. The output
  // is searched for that alone, whatever text might surround it.
  EXPECT_EQ(backend.child().out().find(m[1].str().substr(20)), std::string::npos) << "the link must not be logged";
  EXPECT_EQ(backend.call("GET", m[1]).status, 200);
  EXPECT_EQ(backend.call("GET", m[1]).status, 400) << "a link works once";
  // The session dates from before the verification and still works: /me shows the new state
  // without a new login.
  EXPECT_TRUE(read_bool(object_at(backend.call("GET", "/me", Value(), token).json, "user"), "verified", false));
}

TEST(BackendMail, TheLinkGivesABrowserAPageAndACallerJson) {
  Backend backend({"--auto-verify", "0"});
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  const std::string browser = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
  // One account verified from a browser, one by a caller that asks for JSON.
  const struct {
    const char* pseudo;
    const char* email;
    std::string accept;
    // type is the expected content type; first and again are texts sought in the bodies of the
    // first and second visits. The page and the JSON error differ by a capital, "Lien" against
    // "lien", so each row also tells which of the two forms came back.
    std::string type, first, again;
  } cases[] = {
      {"Dora", "dora@example.org", browser, "text/html; charset=utf-8", "Adresse vérifiée", "Lien invalide ou expiré"},
      {"Emil", "emil@example.org", "application/json", "application/json", R"({"verified":true})", "lien invalide ou expiré"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pseudo);
    const std::string email = c.email;
    const HttpReply r = backend.call(
        "POST", "/register", Value{{"email", email}, {"pseudo", c.pseudo}, {"password", "12345678"}, {"pow", backend.pow()}});
    ASSERT_EQ(r.status, 200) << r.body;
    std::string link;
    for (const auto& e : fs::directory_iterator(backend.dir().file("outbox"))) {
      const std::string mail = read_text_file(e.path().string());
      std::smatch m;
      // On the second pass the outbox holds Dora's mail as well as Emil's, so only a message that
      // contains this account's address may supply the link. The match is copied into link at
      // once, since m points into mail, which ends with the loop's pass.
      if (mail.find(email) != std::string::npos &&
          std::regex_search(mail, m, std::regex(R"(/api/verify-email\?token=[0-9a-f]+)")))
        link = m[0];
    }
    ASSERT_FALSE(link.empty());
    // http_call() takes the whole path, "/api" included, and lets the test choose the Accept
    // header, on which the form of the answer depends.
    const HttpReply first = http_call(backend.port(), "GET", link, "", {{"Accept", c.accept}});
    EXPECT_EQ(first.status, 200);
    // count() comes first because at() would throw on a reply without a content type; an empty
    // text fails the comparison instead and shows what was expected.
    EXPECT_EQ(first.headers.count("content-type") ? first.headers.at("content-type") : "", c.type);
    EXPECT_NE(first.body.find(c.first), std::string::npos) << first.body;
    const HttpReply again = http_call(backend.port(), "GET", link, "", {{"Accept", c.accept}});
    EXPECT_EQ(again.status, 400);
    EXPECT_NE(again.body.find(c.again), std::string::npos) << again.body;
    // The refused second visit must not undo what the first one did.
    EXPECT_TRUE(read_bool(object_at(backend.call("GET", "/me", Value(), read_text(r.json, "token")).json, "user"),
                          "verified", false));
  }
}

// --- bad input ------------------------------------------------------------------------------------

struct BadCase {
  // Becomes the end of the generated test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  const char* method;
  // Without the "/api" that the test body puts in front.
  const char* path;
  std::string body;  // raw text
  // When false, the request carries no Authorization header at all; the guest account is created
  // all the same.
  bool with_token;
  int status;
  // The whole error text, not a part of it: a change of wording in the service has to be made here
  // too.
  std::string error;
};

// Takes the running backend from BackendTest and the row of the table from WithParamInterface.
// Each row is a test of its own, with its own child process, so a row that upset the service could
// not spoil the next.
class BackendBadInput : public BackendTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BackendBadInput, IsRefusedWithAClearErrorAndChangesNothing) {
  const BadCase& c = GetParam();
  // Rows that send no token still get a guest, because the end of the test needs an account to
  // compare before and after the refused request.
  auto [token, user] = backend.guest();
  std::vector<std::pair<std::string, std::string>> headers;
  if (c.with_token) headers.emplace_back("Authorization", "Bearer " + token);
  // http_call() rather than backend.call(), because the body must go out exactly as written: text
  // such as "{bio:" is not JSON and cannot be held in a Value.
  const HttpReply r = http_call(backend.port(), c.method, std::string("/api") + c.path, c.body, headers);
  EXPECT_EQ(r.status, c.status) << r.body;
  EXPECT_EQ(r.error(), c.error) << r.body;
  // The account is as it was, and the service still answers.
  const HttpReply me = backend.call("GET", "/me", Value(), token);
  ASSERT_EQ(me.status, 200);
  EXPECT_TRUE(same_value(member(object_at(me.json, "user"), "balances"), member(user, "balances")));
  EXPECT_EQ(read_text(object_at(me.json, "user"), "pseudo"), read_text(user, "pseudo"));
  EXPECT_EQ(read_text(object_at(me.json, "user"), "hero"), read_text(user, "hero"));
}

// The rows count on a new guest: one with 200 gold who owns only "melee". Hence the 402 for the
// tank, whose price must stay above 200, and the 403 for selecting "ranged". A row for a signed-in
// route needs with_token set, or the missing session would be the first thing wrong. The oversized
// body is 70000 spaces, which are no JSON either; 413 shows that the size is judged before the
// content.
INSTANTIATE_TEST_SUITE_P(
    Table, BackendBadInput,
    ::testing::Values(
        BadCase{"not_json", "POST", "/profile", "{bio:", true, 400, "corps JSON invalide"},
        BadCase{"json_but_not_an_object", "POST", "/profile", "[1]", true, 400, "corps JSON invalide"},
        BadCase{"missing_field", "POST", "/heroes/buy", "{}", true, 400, "champ manquant : hero"},
        BadCase{"wrong_kind", "POST", "/heroes/buy", R"({"hero": 3})", true, 400, "champ invalide : hero"},
        BadCase{"unknown_hero", "POST", "/heroes/buy", R"({"hero": "../etc"})", true, 400, "héros inconnu"},
        BadCase{"not_enough_gold", "POST", "/heroes/buy", R"({"hero": "tank"})", true, 402, "pas assez d'or"},
        BadCase{"hero_not_owned", "POST", "/heroes/select", R"({"hero": "ranged"})", true, 403, "héros non possédé"},
        BadCase{"no_token", "GET", "/me", "", false, 401, "session invalide ou expirée"},
        BadCase{"bad_pseudo", "POST", "/profile", R"({"pseudo": "a b"})", true, 400,
                "pseudo invalide (3 à 24 lettres, chiffres, - ou _)"},
        BadCase{"unknown_player", "GET", "/players/Personne%20ici", "", true, 404, "joueur introuvable"},
        BadCase{"bad_escape", "GET", "/players/%zz", "", true, 400, "adresse mal encodée"},
        BadCase{"unknown_route", "GET", "/treasury", "", true, 404, "introuvable"},
        BadCase{"wrong_method", "PUT", "/queue", "", true, 405, "méthode non permise"},
        BadCase{"bad_mode", "POST", "/queue", R"({"mode": "9v9", "hero": "melee", "ranked": true})", true, 400,
                "mode inconnu"},
        BadCase{"ranked_not_boolean", "POST", "/queue", R"({"mode": "1v1", "hero": "melee", "ranked": "yes"})", true,
                400, "champ invalide : ranked"},
        BadCase{"training_bad_mode", "POST", "/training", R"({"mode": "1v1; rm -rf /", "hero": "melee"})", true, 400,
                "mode inconnu"},
        BadCase{"pow_missing", "POST", "/guest", "{}", false, 400, "champ manquant : pow"},
        BadCase{"pow_unknown_token", "POST", "/guest", R"({"pow": {"token": "x", "nonce": "0"}})", false, 400,
                "défi anti-bot inconnu ou déjà utilisé"},
        BadCase{"ladder_without_mode", "GET", "/ladder", "", false, 400, "mode inconnu"},
        BadCase{"oversized_body", "POST", "/profile", std::string(70000, ' '), true, 413, "corps de requête trop grand"},
        BadCase{"result_of_unknown_match", "POST", "/matches/999/result", "{}", false, 404, "partie inconnue"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BackendHeroes, PricedByTheDataCanBeBoughtWithEnoughGoldAndThenChosen) {
  // The prices are the packaged data's "price_gold"; the default hero is free.
  const Value heroes = object_at(parse_json(read_text_file(std::string(VH_SOURCE_DATA_DIR) + "/heroes.json")), "heroes");
  // The -1 stands for a hero without a usable price. For the two heroes used in the sums below,
  // the ASSERT_GT lines stop the test before a -1 could enter them.
  auto price_in_data = [&](const std::string& id) { return read_whole(object_at(heroes, id), "price_gold", -1); };
  const int64_t tank = price_in_data("tank"), ranged = price_in_data("ranged");
  ASSERT_GT(tank, 0);
  ASSERT_GT(ranged, 0);
  // Enough for the tank, one gold short of the archer after it.
  const int64_t left = ranged - 1;
  // With prices of 600 and 800, for example, left is 799 and the account starts with 1399. The
  // tank takes 600 and leaves 799, one short of 800. The test thus follows the data file when
  // prices change.
  Backend rich({"--starting-gold", std::to_string(tank + left)});
  ASSERT_NE(rich.port(), 0);
  auto [token, user] = rich.guest();
  const HttpReply list = rich.call("GET", "/heroes", Value(), token);
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(read_text(list.json, "selected"), "melee");
  ASSERT_TRUE(member(list.json, "heroes").is_array());
  EXPECT_EQ(member(list.json, "heroes").size(), heroes.size());
  for (const Value& h : member(list.json, "heroes")) {
    const std::string id = read_text(h, "id");
    EXPECT_EQ(read_bool(h, "owned", false), id == "melee") << h.dump();
    // The default hero must be listed at 0 whatever the data says of it; the others must carry the
    // price of the data file.
    EXPECT_TRUE(same_value(member(h, "price"), id == "melee" ? 0 : price_in_data(id))) << h.dump();
  }

  const HttpReply buy = rich.call("POST", "/heroes/buy", Value{{"hero", "tank"}}, token);
  ASSERT_EQ(buy.status, 200) << buy.body;
  EXPECT_EQ(read_text(buy.json, "hero"), "tank");
  EXPECT_TRUE(same_value(member(object_at(buy.json, "balances"), "gold"), left));
  // Buying it again costs nothing.
  const HttpReply again = rich.call("POST", "/heroes/buy", Value{{"hero", "tank"}}, token);
  EXPECT_TRUE(read_bool(again.json, "already_owned", false));
  EXPECT_TRUE(same_value(member(object_at(again.json, "balances"), "gold"), left));
  EXPECT_EQ(rich.call("POST", "/heroes/select", Value{{"hero", "melee"}}, token).status, 200);
  EXPECT_EQ(read_text(rich.call("GET", "/heroes", Value(), token).json, "selected"), "melee");
  // Not enough left for the third; nothing is taken.
  EXPECT_EQ(rich.call("POST", "/heroes/buy", Value{{"hero", "ranged"}}, token).status, 402);
  const Value after = object_at(rich.call("GET", "/me", Value(), token).json, "user");
  EXPECT_TRUE(same_value(member(after, "gold"), left));
  // The list is compared whole and in order, so a refused purchase that still added "ranged" would
  // show here, just as lost gold would in the line above.
  EXPECT_TRUE(same_value(member(after, "heroes"), Value{"melee", "tank"}));
}

TEST_F(BackendTest, ProfileLadderAndSeason) {
  auto [token, user] = backend.guest();
  const HttpReply p = backend.call("POST", "/profile", Value{{"bio", "Salut !"}, {"pseudo", "Zoé_ü"}}, token);
  ASSERT_EQ(p.status, 200) << p.body;
  EXPECT_EQ(read_text(object_at(p.json, "user"), "pseudo"), "Zoé_ü");
  auto [other, other_user] = backend.guest();
  EXPECT_EQ(backend.call("POST", "/profile", Value{{"pseudo", "zoé_ü"}}, other).status, 409)
      << "pseudos are unique without regard to case";

  // %C3%A9 and %C3%BC are the UTF-8 bytes of é and ü. The service has to decode the path before it
  // looks the pseudo up.
  const HttpReply prof = backend.call("GET", "/players/Zo%C3%A9_%C3%BC", Value(), other);
  ASSERT_EQ(prof.status, 200) << prof.body;
  EXPECT_EQ(read_text(object_at(prof.json, "player"), "bio"), "Salut !");
  // The profile is read by another account, so the key itself must be absent; an empty e-mail
  // would fail as well.
  EXPECT_FALSE(has_key(object_at(prof.json, "player"), "email"));

  const HttpReply ladder = backend.call("GET", "/ladder?mode=2v2");
  ASSERT_EQ(ladder.status, 200) << ladder.body;
  // Two accounts exist by now, each with its starting rating, yet the ladder is empty because
  // neither has played.
  EXPECT_TRUE(same_value(member(ladder.json, "ladder"), Value::array()));
  EXPECT_EQ(read_text(object_at(ladder.json, "season"), "name"), "Saison 1");
  EXPECT_GT(read_whole(object_at(ladder.json, "season"), "days_left", 0), 0);
  EXPECT_TRUE(same_value(member(ladder.json, "placement_games"), 5));

  EXPECT_TRUE(same_value(backend.call("GET", "/notifications", Value(), token).json,
                         Value{{"messages", 0}, {"requests", 0}, {"invites", 0}, {"total", 0}}));
  // Accepted although a new account has no season recap waiting, so a client need not check before
  // it sends this.
  EXPECT_EQ(backend.call("POST", "/season/ack", Value(), token).status, 200);
  EXPECT_TRUE(same_value(backend.call("GET", "/matches", Value(), token).json, Value{{"matches", Value::array()}}));
}

TEST(BackendRestart, SessionsAndAccountsSurviveARestart) {
  ScratchDir dir;
  // The database lies in the test's own directory and not in one that belongs to the first
  // Backend. dir is declared before both Backends, so it is destroyed after them.
  const std::string db = dir.file("keep.sqlite3");
  std::string token, pseudo;
  {
    Backend first({}, db);
    ASSERT_NE(first.port(), 0) << first.child().describe();
    auto [t, user] = first.guest();
    token = t;
    pseudo = read_text(user, "pseudo");
    ::kill(first.child().pid(), SIGTERM);
    // An exit status of 0 shows that the child answered SIGTERM by stopping in order. Waiting for
    // it also ensures that the first process is gone before the second opens the same database.
    EXPECT_EQ(first.child().wait(), 0) << first.child().describe();
  }
  Backend second({}, db);
  ASSERT_NE(second.port(), 0) << second.child().describe();
  const HttpReply me = second.call("GET", "/me", Value(), token);
  EXPECT_EQ(me.status, 200) << me.body;
  EXPECT_EQ(read_text(object_at(me.json, "user"), "pseudo"), pseudo);
}

// --- matches ---------------------------------------------------------------------------------------

/// The NUL-separated fields of a /proc file of a process.
std::vector<std::string> proc_fields(int pid, const char* file) {
  std::vector<std::string> out;
  std::string text = read_text_file("/proc/" + std::to_string(pid) + "/" + file);
  size_t start = 0;
  // The loop goes one step past the end so that a last field without a closing NUL is kept too.
  // Empty fields are dropped: "a", NUL, NUL, "b", NUL gives just a and b. An empty text gives no
  // field at all.
  for (size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || text[i] == '\0') {
      if (i > start) out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

/// The processes whose parent is `parent`.
std::vector<int> children_of(int parent) {
  std::vector<int> out;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    // Entries of /proc named with digits only are processes; this passes over the others, such as
    // "self" or "meminfo".
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read_text_file(e.path().string() + "/stat");
    // The command name stands in parentheses and may itself contain spaces or a ")", so the fields
    // are counted from the last one. In "12 (a) b) S 7 ..." the text from close + 2 is "S 7 ...",
    // which gives state S and parent 7.
    const size_t close = stat.rfind(')');
    // A process can end between the listing and this read. Text without a ")" is no usable entry
    // and is skipped.
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    std::string state;
    int ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) out.push_back(std::stoi(name));
  }
  return out;
}

/// Polls the connectors (and the backend's output) until `done`.
bool poll_until(const std::vector<NetClient*>& clients, const std::function<bool()>& done, double seconds) {
  // The step handed to wait_until() polls each connector and then sleeps 5 ms, so incoming
  // messages are still read during the wait. With an empty list it is a plain retry with a pause,
  // which is how the queue is watched before anybody has joined.
  return wait_until(done, [&] {
    for (NetClient* c : clients) c->poll();
    sleep_ms(5);
  }, seconds);
}

// Opens a match connection from a seat as the queue or training route returned it. connect_to()
// gives an error text, empty on success. The check is an EXPECT because ASSERT needs a function
// returning void; the connector is therefore returned even after a failure, and the caller's wait
// for a status is what then stops the test.
std::unique_ptr<NetClient> join(const Value& seat, const std::string& name) {
  auto c = std::make_unique<NetClient>();
  c->name = name;
  c->join_token = read_text(seat, "join_token");
  EXPECT_EQ(c->connect_to(read_text(seat, "ws_url")), "");
  return c;
}

/// The first entry of the account's history once its result is in; the
/// connectors still in the match keep reading meanwhile.
Value recorded_match(Backend& b, const std::string& token, double seconds,
                     const std::vector<NetClient*>& playing = {}) {
  // Holds the newest row seen so far. If time runs out it is returned unfinished, or empty when
  // there was no row, so the caller must check the status itself and can print the row when that
  // check fails.
  Value last;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
  while (std::chrono::steady_clock::now() < deadline) {
    const HttpReply r = b.call("GET", "/matches", Value(), token);
    const Value& list = member(r.json, "matches");
    if (list.is_array() && !list.empty() && read_text(list[0], "status") == "finished") return list[0];
    if (list.is_array() && !list.empty()) last = list[0];
    // Ten rounds of 5 ms put about 50 ms between two requests. The connectors are polled in each
    // round, because a player who stops reading could be dropped by the match server and change
    // the very result being waited for.
    for (int i = 0; i < 10; ++i) {
      for (NetClient* c : playing) c->poll();
      sleep_ms(5);
    }
  }
  return last;
}

TEST(BackendMatches, TheQueueSeatsTwoPlayersAndAForfeitMovesRatingsAndTheLadder) {
  // With a single placement game, one match is enough to put both players on the ladder, which the
  // end of the test relies on.
  Backend backend({"--placement-games", "1", "--match-abandon-timeout", "20"});
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  auto [ta, ua] = backend.guest();
  auto [tb, ub] = backend.guest();
  const Value join_body{{"mode", "1v1"}, {"hero", "melee"}, {"ranked", true}};
  const HttpReply qa = backend.call("POST", "/queue", join_body, ta);
  ASSERT_EQ(qa.status, 200) << qa.body;
  EXPECT_EQ(read_text(qa.json, "status"), "waiting");
  // A 1v1 needs two players, and the first in line stands at position 1, not 0.
  EXPECT_TRUE(same_value(member(qa.json, "needed"), 2));
  EXPECT_TRUE(same_value(member(qa.json, "position"), 1));
  ASSERT_EQ(backend.call("POST", "/queue", join_body, tb).status, 200);

  Value seat_a, seat_b;
  // The seat comes from a later GET and is not expected in the reply to the POST. Each try
  // overwrites seat_a, so after a time-out the message shows the last state of the queue.
  ASSERT_TRUE(poll_until({}, [&] {
    seat_a = backend.call("GET", "/queue", Value(), ta).json;
    return read_text(seat_a, "status") == "matched";
  }, 20)) << seat_a.dump() << backend.child().describe();
  // One look is enough for b: the pair is seated together, so once a has its seat b must have one
  // too.
  seat_b = backend.call("GET", "/queue", Value(), tb).json;
  ASSERT_EQ(read_text(seat_b, "status"), "matched") << seat_b.dump();
  const Value& ma = object_at(seat_a, "match");
  const Value& mb = object_at(seat_b, "match");
  EXPECT_EQ(read_text(ma, "ws_url"), read_text(mb, "ws_url"));
  // Both players go to the same server, but each has a token of his own, by which the server can
  // tell the seats apart.
  EXPECT_NE(read_text(ma, "join_token"), read_text(mb, "join_token"));
  EXPECT_FALSE(read_bool(ma, "training", true));
  // Already in a match: no second queue.
  EXPECT_EQ(backend.call("POST", "/queue", join_body, ta).status, 409);
  // A report with a wrong secret is refused and changes nothing.
  const int64_t match_id = read_whole(ma, "match_id", 0);
  // The match number is real, so the answer is 403 and not the 404 of an unknown match: the secret
  // alone is wrong. The body is a complete report, which leaves no other ground for refusing it.
  const HttpReply forged = http_call(backend.port(), "POST", "/api/matches/" + std::to_string(match_id) + "/result",
                                     Value{{"match_id", match_id}, {"winner_team", 0}, {"duration_s", 1.0},
                                           {"reason", "victory"}, {"teams", Value{0, 1}}}.dump(),
                                     {{"X-Report-Secret", "guess"}});
  EXPECT_EQ(forged.status, 403) << forged.body;

  // The match server got its secret in its environment only, and always
  // both time-outs; its seats file is gone once it listens.
  const std::vector<int> kids = children_of(backend.child().pid());
  // The match server is a direct child of the backend. One match is running, so there must be
  // exactly one child, and kids[0] is certain to be it.
  ASSERT_EQ(kids.size(), 1u);
  const std::vector<std::string> argv = proc_fields(kids[0], "cmdline");
  std::string secret;
  for (const std::string& e : proc_fields(kids[0], "environ"))
    if (e.rfind("MATCH_REPORT_SECRET=", 0) == 0) secret = e.substr(20);
  // The length also protects the loop below: an empty secret would be found at position 0 of each
  // argument and give misleading failures.
  EXPECT_EQ(secret.size(), 64u);
  // On Linux the command line of a process can usually be read by other users, its environment
  // only by the owner. That is why the secret must not appear among the arguments.
  for (const std::string& arg : argv) EXPECT_EQ(arg.find(secret), std::string::npos) << arg;
  EXPECT_NE(std::find(argv.begin(), argv.end(), "--wait-timeout"), argv.end());
  EXPECT_NE(std::find(argv.begin(), argv.end(), "--abandon-timeout"), argv.end());
  const auto seats_arg = std::find(argv.begin(), argv.end(), "--seats-file");
  ASSERT_NE(seats_arg, argv.end());
  EXPECT_FALSE(fs::exists(*(seats_arg + 1))) << "read and deleted by the match server";
  // Read, write and enter for the owner, nothing for anyone else (0700). The mask keeps the nine
  // permission bits and leaves out special ones such as set-group-ID.
  EXPECT_EQ(fs::status(backend.dir().file("run")).permissions() & fs::perms::all, fs::perms::owner_all);

  auto a = join(ma, "a");
  auto b = join(mb, "b");
  // Both must be playing before b leaves. Otherwise the match would end over a player who never
  // came, which has a time-out of its own, and not over one who abandoned it.
  ASSERT_TRUE(poll_until({a.get(), b.get()}, [&] { return a->status == Status::PLAYING && b->status == Status::PLAYING; },
                         20));
  // b leaves; its team forfeits after the abandon time-out and a wins.
  b->close();
  // a is still in the match, so it is polled during the wait. If it stopped reading and were
  // dropped, b would no longer be the only one to have left.
  const Value rec = recorded_match(backend, ta, 60, {a.get()});
  a->poll();
  ASSERT_EQ(read_text(rec, "status"), "finished") << rec.dump() << backend.child().describe();
  EXPECT_EQ(read_text(rec, "reason"), "abandoned");
  EXPECT_EQ(read_text(rec, "result"), "win");
  EXPECT_TRUE(read_bool(rec, "ranked", false));
  // Only the sign is checked here and for b below, so the size of the rating change can be tuned
  // without touching this test.
  EXPECT_GT(read_whole(rec, "rating_delta", 0), 0);
  // A short limit is enough, as the one report that finished a's row settles b's as well.
  const Value rec_b = recorded_match(backend, tb, 5);
  EXPECT_EQ(read_text(rec_b, "result"), "loss");
  EXPECT_LT(read_whole(rec_b, "rating_delta", 0), 0);
  EXPECT_EQ(member(rec, "opponents"), Value::array({read_text(object_at(backend.call("GET", "/me", Value(), tb).json,
                                                                        "user"), "pseudo")}));
  EXPECT_EQ(member(rec, "allies"), Value::array());

  // A ranked win pays trophies too; a loss none.
  EXPECT_TRUE(same_value(member(rec, "trophy"), 10));
  EXPECT_TRUE(same_value(member(rec_b, "trophy"), 0));
  EXPECT_TRUE(same_value(member(object_at(object_at(backend.call("GET", "/me", Value(), ta).json, "user"), "balances"),
                                "trophy"),
                         10));
  const Value ratings_a = object_at(object_at(backend.call("GET", "/me", Value(), ta).json, "user"), "ratings");
  EXPECT_TRUE(same_value(member(object_at(ratings_a, "1v1"), "wins"), 1));
  EXPECT_TRUE(same_value(member(object_at(ratings_a, "1v1"), "placement_left"), 0));
  const HttpReply ladder = backend.call("GET", "/ladder?mode=1v1");
  ASSERT_EQ(member(ladder.json, "ladder").size(), 2u) << ladder.body;
  // The winner comes first and ranks count from 1. Both players are listed because each has used
  // up the only placement game.
  EXPECT_EQ(read_text(member(ladder.json, "ladder")[0], "pseudo"), read_text(ua, "pseudo"));
  EXPECT_TRUE(same_value(member(member(ladder.json, "ladder")[0], "rank"), 1));
  EXPECT_EQ(read_text(member(ladder.json, "ladder")[1], "pseudo"), read_text(ub, "pseudo"));
  // A second report, even with the right secret, is refused.
  const HttpReply again = http_call(backend.port(), "POST", "/api/matches/" + std::to_string(match_id) + "/result",
                                    Value{{"match_id", match_id}, {"winner_team", 1}, {"duration_s", 1.0},
                                          {"reason", "victory"}, {"teams", Value{0, 1}}}.dump(),
                                    {{"X-Report-Secret", secret}});
  // 409 says that the result is already in, unlike the 403 for a wrong secret. This report names
  // team 1 as the winner, and it is refused whether or not that agrees with the recorded result.
  EXPECT_EQ(again.status, 409) << again.body;
  // Once the result is in, the queue forgets the seat.
  EXPECT_EQ(read_text(backend.call("GET", "/queue", Value(), ta).json, "status"), "idle");
}

TEST(BackendMatches, ATrainingMatchIsPlayedByTheServersBotAndTheLossIsRecorded) {
  // Slow enough for a sanitizer build of this test's connector to read
  // every snapshot (a peer that falls far behind is dropped).
  Backend backend({"--match-time-scale", "12", "--match-linger", "2"});
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  auto [token, user] = backend.guest();
  // A friend whose list is read before the match: the match shows in it.
  auto [friend_token, friend_user] = backend.guest();
  const HttpReply asked = backend.call("POST", "/friends/request", Value{{"pseudo", read_text(user, "pseudo")}}, friend_token);
  ASSERT_EQ(asked.status, 200) << asked.body;
  ASSERT_EQ(backend.call("POST", "/friends/accept", Value{{"id", read_whole(asked.json, "id", 0)}}, token).status, 200);
  // Joins the friend's status with "+" when online and "-" when not, as in "training+". A list
  // without exactly one friend gives an empty text, so that case fails the comparisons too.
  auto status_in_friends_list = [&] {
    const Value rows = member(backend.call("GET", "/friends", Value(), friend_token).json, "friends");
    return rows.size() == 1 ? read_text(rows[0], "status") + (read_bool(rows[0], "online", false) ? "+" : "-") : "";
  };
  EXPECT_EQ(status_in_friends_list(), "online+");
  // The player's king and banner reach the match, packed.
  const KingModel kings(std::string(VH_SOURCE_DATA_DIR) + "/king_pieces.json");
  const StandardModel standards(std::string(VH_SOURCE_DATA_DIR) + "/standard.json");
  // Each look serves twice: it is sent to the backend here, and later packed by the models above
  // to give the text that the match snapshot must hold.
  const Value king{{"skin", "brun"}, {"mouth", "mouth_2"}}, standard{{"cloth", "rouge"}};
  ASSERT_EQ(backend.call("POST", "/king", Value{{"king", king}}, token).status, 200);
  ASSERT_EQ(backend.call("POST", "/standard", Value{{"standard", standard}}, token).status, 200);
  const HttpReply t = backend.call("POST", "/training", Value{{"hero", "melee"}, {"mode", "1v1"}}, token);
  ASSERT_EQ(t.status, 200) << t.body << backend.child().describe();
  const Value& seat = object_at(t.json, "match");
  EXPECT_TRUE(read_bool(seat, "training", false));
  EXPECT_TRUE(std::regex_match(read_text(seat, "ws_url"), std::regex(R"(ws://127\.0\.0\.1:\d+/)")));
  // The seat stands while the match runs, so a restarted client can rejoin.
  const HttpReply q = backend.call("GET", "/queue", Value(), token);
  EXPECT_EQ(read_text(q.json, "status"), "matched");
  EXPECT_EQ(read_text(object_at(q.json, "match"), "join_token"), read_text(seat, "join_token"));
  // The seat that stands bars a second training match, just as a seat from the queue bars queueing
  // again.
  EXPECT_EQ(backend.call("POST", "/training", Value{{"hero", "melee"}, {"mode", "1v1"}}, token).status, 409);
  EXPECT_EQ(status_in_friends_list(), "training+");
  // A match still being played is no history row yet.
  EXPECT_TRUE(same_value(backend.call("GET", "/matches", Value(), token).json, Value{{"matches", Value::array()}}));

  // The player idles; the bot attacks and wins.
  auto me = join(seat, "idler");
  // The end shows as OVER; on a loaded machine the last snapshot and the
  // server's close can arrive in one poll, which leaves the connector
  // disconnected with that snapshot kept.
  ASSERT_TRUE(poll_until({me.get()}, [&] {
    return me->status == Status::OVER || read_bool(me->snapshot, "match_over", false) ||
           me->status == Status::DISCONNECTED;
  }, 150)) << "status " << static_cast<int>(me->status) << "\n" << backend.child().describe();
  // Without this flag an empty player list would pass, as the loop would check nothing. The row is
  // sought by the account's pseudo although the connector called itself "idler": the name shown in
  // the match comes from the seat.
  bool seen = false;
  for (const Value& p : member(me->snapshot, "players"))
    if (read_text(p, "pseudo") == read_text(user, "pseudo")) {
      seen = true;
      EXPECT_EQ(read_text(p, "king"), kings.pack(king));
      EXPECT_EQ(read_text(p, "standard"), standards.pack(standard));
    }
  EXPECT_TRUE(seen) << me->snapshot.dump();
  const Value rec = recorded_match(backend, token, 150);
  EXPECT_EQ(read_text(rec, "status"), "finished") << rec.dump();
  EXPECT_EQ(read_text(rec, "reason"), "victory");
  EXPECT_EQ(read_text(rec, "result"), "loss");
  EXPECT_TRUE(read_bool(rec, "training", false));
  EXPECT_TRUE(member(rec, "rating_delta").is_null()) << "training is not rated";
  const Value& players = member(rec, "players");
  // The player comes first and the bot second, so index 1 below is the bot's. The size is asserted
  // before that row is read.
  ASSERT_EQ(players.size(), 2u);
  EXPECT_TRUE(read_bool(players[1], "bot", false));
  const Value after = object_at(backend.call("GET", "/me", Value(), token).json, "user");
  // A lost training match still pays: 40 xp, and 5 gold on top of the starting 200.
  EXPECT_TRUE(same_value(member(after, "xp"), 40));
  EXPECT_TRUE(same_value(member(object_at(after, "balances"), "gold"), 205));
  EXPECT_EQ(read_text(backend.call("GET", "/queue", Value(), token).json, "status"), "idle");
}

/// A loopback port free at the moment.
int free_loopback_port() {
  // Port 0 makes the system pick a free port. The acceptor closes on return, which releases the
  // port for the backend that is started next.
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::acceptor a(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return a.local_endpoint().port();
}

/// The child of `parent` serving the match, 0 when none.
int match_server_of(int parent, int64_t match_id) {
  // The match number is the argument after "--match-id" and is compared whole, so match 1 is not
  // taken for match 12. This tells the servers apart when the backend runs several. The second
  // test on the iterator covers a command line that ends with the flag.
  for (int pid : children_of(parent)) {
    const std::vector<std::string> argv = proc_fields(pid, "cmdline");
    const auto at = std::find(argv.begin(), argv.end(), "--match-id");
    if (at != argv.end() && at + 1 != argv.end() && *(at + 1) == std::to_string(match_id)) return pid;
  }
  return 0;
}

TEST(BackendRestart, AMatchWhoseServerOutlivesAKilledBackendHasItsRealResultRecorded) {
  ScratchDir dir;
  const std::string db = dir.file("db.sqlite3");
  // The test picks the port and gives the same options to both backends. The match servers have
  // the report address in their command line, so a server that outlives the first backend can
  // reach the second only if it listens on the same port.
  const int report_port = free_loopback_port();
  const std::vector<std::string> options{"--report-port", std::to_string(report_port), "--match-time-scale", "16",
                                         "--match-abandon-timeout", "16", "--match-linger", "1"};
  Backend first(options, db);
  ASSERT_NE(first.port(), 0) << first.child().describe();
  auto [ta, ua] = first.guest();
  auto [tb, ub] = first.guest();
  const Value training{{"hero", "melee"}, {"mode", "1v1"}};
  const HttpReply ra = first.call("POST", "/training", training, ta);
  const HttpReply rb = first.call("POST", "/training", training, tb);
  ASSERT_EQ(ra.status, 200) << ra.body << first.child().describe();
  ASSERT_EQ(rb.status, 200) << rb.body;
  const Value seat = object_at(ra.json, "match");
  const int64_t match_a = read_whole(seat, "match_id", 0);
  const int64_t match_b = read_whole(object_at(rb.json, "match"), "match_id", 0);
  // The servers post to the report listener, whose port a restart keeps.
  const int server_a = match_server_of(first.child().pid(), match_a);
  // Both servers are looked up while the first backend lives. Once it dies they get another
  // parent, and a search among its children would find nothing.
  const int server_b = match_server_of(first.child().pid(), match_b);
  ASSERT_GT(server_a, 0);
  ASSERT_GT(server_b, 0);
  const std::vector<std::string> argv = proc_fields(server_a, "cmdline");
  EXPECT_NE(std::find(argv.begin(), argv.end(), "http://127.0.0.1:" + std::to_string(report_port) + "/api/matches/" +
                                                    std::to_string(match_a) + "/result"),
            argv.end());
  auto me = join(seat, "player");
  // The player has to be in the match before the backend is killed, so that his leaving later
  // counts as a forfeit.
  ASSERT_TRUE(poll_until({me.get()}, [&] { return me->status == Status::PLAYING; }, 30));

  // The backend dies without a word; match B's server dies too, match A's
  // plays on.
  ::kill(first.child().pid(), SIGKILL);
  // Waits until the killed process is really gone, since the second backend takes over its
  // database file and its report port.
  first.child().wait();
  ::kill(server_b, SIGKILL);
  // This connection goes to the match server and not to the backend, so it outlasts the kill.
  me->poll();
  Backend second(options, db);
  ASSERT_NE(second.port(), 0) << second.child().describe();
  // Read as soon as the port is known and with no further wait, so the backend has to sort out the
  // matches of the earlier run before it can be reached.
  const std::string log = second.child().out();
  EXPECT_NE(log.find("[backend] match " + std::to_string(match_a) + " was left running by an earlier run"),
            std::string::npos)
      << log;
  // The player's seat still stands.
  const HttpReply q = second.call("GET", "/queue", Value(), ta);
  EXPECT_EQ(read_text(q.json, "status"), "matched") << q.body;
  // The token is the one handed out before the kill. The process that issued it is dead, so the
  // seat must have come back from the database.
  EXPECT_EQ(read_text(object_at(q.json, "match"), "join_token"), read_text(seat, "join_token"));

  // The player leaves; his team forfeits, and the server's report reaches
  // the new backend: the match is finished, not closed.
  me->close();
  const Value rec = recorded_match(second, ta, 60);
  EXPECT_EQ(read_text(rec, "status"), "finished") << rec.dump() << second.child().describe();
  EXPECT_EQ(read_text(rec, "reason"), "abandoned") << rec.dump();
  // The player was alone on team 0, so his leaving gives the match to the bot's team, 1.
  EXPECT_TRUE(same_value(member(rec, "winner_team"), 1)) << rec.dump();
  EXPECT_EQ(read_text(rec, "result"), "loss");
  const Value list_b = member(second.call("GET", "/matches", Value(), tb).json, "matches");
  // Its server was gone: the match was closed as abandoned, which the
  // history leaves out, and the player is free again.
  EXPECT_EQ(list_b.size(), 0u) << list_b.dump();
  EXPECT_EQ(read_text(second.call("GET", "/queue", Value(), tb).json, "status"), "idle");
}

/// Whether the process runs (neither gone nor a zombie).
bool process_running(int pid) {
  // A child that has ended but has not been waited for keeps its /proc entry, so the entry alone
  // proves nothing. The state letter stands two characters after the last ")": Z is a zombie, X a
  // dead process. Text without a ")" counts as not running.
  const std::string stat = read_text_file("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

TEST(BackendRestart, AMatchThatEndsWhileTheBackendIsDownHasItsResultRecordedWhenItIsBack) {
  ScratchDir dir;
  const std::string db = dir.file("db.sqlite3");
  const int report_port = free_loopback_port();
  // As above, the fixed report port lets the surviving server reach the second backend. The retry
  // option matters here because the first attempts to deliver the report find nobody listening.
  const std::vector<std::string> options{"--report-port", std::to_string(report_port), "--match-time-scale", "16",
                                         "--match-abandon-timeout", "16", "--match-linger", "0.5",
                                         "--match-report-retry", "60"};
  auto first = std::make_unique<Backend>(options, db);
  ASSERT_NE(first->port(), 0) << first->child().describe();
  auto [token, user] = first->guest();
  const HttpReply t = first->call("POST", "/training", Value{{"hero", "melee"}, {"mode", "1v1"}}, token);
  ASSERT_EQ(t.status, 200) << t.body << first->child().describe();
  const Value seat = object_at(t.json, "match");
  const int server = match_server_of(first->child().pid(), read_whole(seat, "match_id", 0));
  ASSERT_GT(server, 0);
  auto me = join(seat, "player");
  ASSERT_TRUE(poll_until({me.get()}, [&] { return me->status == Status::PLAYING; }, 30));

  // The backend dies; the player leaves, his team forfeits and the server
  // finds nobody to take its report.
  ::kill(first->child().pid(), SIGKILL);
  first->child().wait();
  me->close();
  // 100 rounds of 40 ms make the four seconds without a backend. Polling goes on so that the
  // connector can finish closing, which is what starts the forfeit.
  for (int i = 0; i < 100; ++i) {
    me->poll();
    sleep_ms(40);
  }
  // The rest depends on this: were the server gone, its report would be lost with it and the wait
  // below could only time out.
  ASSERT_TRUE(process_running(server)) << "the server keeps its report";
  // Back four seconds later, the backend takes the report it missed.
  Backend second(options, db);
  ASSERT_NE(second.port(), 0) << second.child().describe();
  const Value rec = recorded_match(second, token, 60);
  EXPECT_EQ(read_text(rec, "status"), "finished") << rec.dump() << second.child().describe();
  EXPECT_EQ(read_text(rec, "reason"), "abandoned") << rec.dump();
  EXPECT_EQ(read_text(rec, "result"), "loss");
  // 40 xp is what a training loss pays when the backend is there throughout, so a report delivered
  // late is worth the same and is counted once.
  EXPECT_TRUE(same_value(member(object_at(second.call("GET", "/me", Value(), token).json, "user"), "xp"), 40));
}

TEST(BackendMatches, ALateReportOfAMatchClosedAsAbandonedIsRecordedOnce) {
  // The other training tests speed their matches up; at scale 1 this one is still running when its
  // server is killed.
  Backend backend({"--match-time-scale", "1"});
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  std::vector<std::string> lines;
  // No report port is asked for here, so the one in use is read from the line the backend prints
  // at its start.
  const std::smatch m = find_line(backend.child().out(), R"(\[backend\] reports from match servers on http://127\.0\.0\.1:(\d+)/api)", &lines);
  ASSERT_FALSE(m.empty()) << backend.child().out();
  const int reports = std::stoi(m[1]);
  auto [token, user] = backend.guest();
  const HttpReply t = backend.call("POST", "/training", Value{{"hero", "melee"}, {"mode", "1v1"}}, token);
  ASSERT_EQ(t.status, 200) << t.body << backend.child().describe();
  const int64_t match_id = read_whole(object_at(t.json, "match"), "match_id", 0);
  // The report below names the player's own team as the winner, so the recorded win can only come
  // from that report.
  const int64_t team = read_whole(object_at(t.json, "match"), "team", -1);
  const int server = match_server_of(backend.child().pid(), match_id);
  ASSERT_GT(server, 0);
  std::string secret;
  for (const std::string& e : proc_fields(server, "environ"))
    if (e.rfind("MATCH_REPORT_SECRET=", 0) == 0) secret = e.substr(20);
  // The secret has to be read while the server lives, as its environment disappears with it. The
  // test then sends the report in the server's place.
  ASSERT_FALSE(secret.empty());

  // Its server vanishes without a word: the match is closed as abandoned,
  // crediting nobody.
  ::kill(server, SIGKILL);
  // The backend has to notice by itself that its child has ended. Its log line is the sign that
  // the match is closed, so the checks that follow do not run ahead of it.
  ASSERT_TRUE(wait_until([&] { return backend.child().out().find("ended without a result") != std::string::npos; },
                         [] { sleep_ms(20); }, 20))
      << backend.child().describe();
  EXPECT_EQ(read_text(backend.call("GET", "/queue", Value(), token).json, "status"), "idle");
  const Value before = object_at(backend.call("GET", "/me", Value(), token).json, "user");
  EXPECT_TRUE(same_value(member(before, "xp"), 0));

  // The server's report comes after all: the real result stands, paid once.
  const std::string path = "/api/matches/" + std::to_string(match_id) + "/result";
  // Built once and sent twice, so the refusal of the second cannot come from a difference in
  // content.
  const std::string report = Value{{"match_id", match_id}, {"winner_team", team}, {"duration_s", 42.0},
                                   {"reason", "victory"}, {"teams", Value{0, 1}}}.dump();
  const HttpReply late = http_call(reports, "POST", path, report, {{"X-Report-Secret", secret}});
  EXPECT_EQ(late.status, 200) << late.body;
  const Value rec = recorded_match(backend, token, 5);
  EXPECT_EQ(read_text(rec, "status"), "finished") << rec.dump();
  EXPECT_EQ(read_text(rec, "reason"), "victory");
  EXPECT_EQ(read_text(rec, "result"), "win");
  const Value after = object_at(backend.call("GET", "/me", Value(), token).json, "user");
  // A training win pays 100 xp and 15 gold, against 40 and 5 for a loss. Gold is compared with the
  // amount before the report: from the usual 200 it becomes 215.
  EXPECT_TRUE(same_value(member(after, "xp"), 100)) << after.dump();
  EXPECT_TRUE(same_value(member(object_at(after, "balances"), "gold"), read_whole(before, "gold", 0) + 15));
  // Sent again, it is refused and pays nothing more.
  EXPECT_EQ(http_call(reports, "POST", path, report, {{"X-Report-Secret", secret}}).status, 409);
  EXPECT_TRUE(same_value(member(object_at(backend.call("GET", "/me", Value(), token).json, "user"), "xp"), 100));
  EXPECT_NE(backend.child().out().find("(a late report: the match had been closed as abandoned)"), std::string::npos);
}

TEST(BackendMatches, AMatchServerThatCannotStartLosesNobodysPlace) {
  // The path names no program, so each attempt to open a match fails at the launch of its server.
  Backend backend({"--match-server", "/nonexistent/match_server"});
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  auto [ta, ua] = backend.guest();
  auto [tb, ub] = backend.guest();
  const HttpReply t = backend.call("POST", "/training", Value{{"hero", "melee"}, {"mode", "1v1"}}, ta);
  EXPECT_EQ(t.status, 503);
  EXPECT_EQ(t.error(), "serveur de partie indisponible");
  // The failed launch must leave no seat behind; otherwise the player would be refused with 409
  // when he queues below.
  EXPECT_EQ(read_text(backend.call("GET", "/queue", Value(), ta).json, "status"), "idle");

  const Value join_body{{"mode", "1v1"}, {"hero", "melee"}, {"ranked", false}};
  ASSERT_EQ(backend.call("POST", "/queue", join_body, ta).status, 200);
  // This second entry completes the pair, so a launch is tried and fails. The request itself still
  // succeeds, because joining the queue does not depend on the match being opened.
  ASSERT_EQ(backend.call("POST", "/queue", join_body, tb).status, 200);
  // Both keep waiting, in their order, and no match is left open.
  const HttpReply qa = backend.call("GET", "/queue", Value(), ta);
  const HttpReply qb = backend.call("GET", "/queue", Value(), tb);
  EXPECT_EQ(read_text(qa.json, "status"), "waiting") << qa.body;
  EXPECT_TRUE(same_value(member(qa.json, "position"), 1)) << qa.body;
  // a asked first and b second. Putting them back in another order after the failed launch would
  // cost a his turn.
  EXPECT_TRUE(same_value(member(qb.json, "position"), 2)) << qb.body;
  // The matches that could not start are closed, and no history of theirs.
  for (const auto& [token, user] : {std::pair{ta, ua}, std::pair{tb, ub}})
    EXPECT_TRUE(same_value(backend.call("GET", "/matches", Value(), token).json, Value{{"matches", Value::array()}}));
}

}  // namespace
}  // namespace vh
