// The SQLite store: opening files and memory databases with their
// migrations, accounts and their unique pseudos and e-mails, sessions,
// single-use mail links and challenges, owned items, ratings and the ladder,
// matches with their seats, friend links, messages and squads, and
// transactions with nested savepoints.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "backend/Migrations.h"
#include "backend/SqliteStore.h"
#include "tests/TestSupport.h"

using namespace vh::backend;
using vh::testing_support::ScratchDir;
using vh::testing_support::write_text_file;

namespace {

// Returns null on failure instead of stopping the test: gtest's ASSERT macros need a function
// returning void, so this one can just record the failure with EXPECT. Callers must therefore
// check the pointer before they use it.
std::unique_ptr<SqliteStore> open_or_fail(const std::string& path) {
  std::string error;
  auto store = SqliteStore::open(path, error);
  EXPECT_TRUE(store) << error;
  return store;
}

// Raw access to a database file, to look under the store.
class RawDb {
 public:
  // Opens a second connection of its own, independent of any store on the same file, so it sees
  // what the store has committed. A failed open is recorded but does not throw; the handle is
  // still closed by the destructor.
  explicit RawDb(const std::string& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK); }
  ~RawDb() { sqlite3_close(db_); }
  // Result rows are dropped, since no callback is given. A refused statement fails the test and
  // lets it go on.
  void exec(const std::string& sql) { EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK); }
  // The first column of the first row as text; "NULL" for a null.
  std::string scalar(const std::string& sql) {
    // Starts null so that a failed prepare leaves a null statement: SQLite then answers the step
    // with an error, not a row, and finalizing null does nothing. The caller gets "no row" along
    // with the recorded failure.
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    std::string out = "no row";
    if (sqlite3_step(st) == SQLITE_ROW) {
      // The text belongs to the statement and dies with it, so it is copied into the string before
      // finalize. A null pointer here means an SQL NULL, which stays distinct from both "no row"
      // and an empty text.
      const auto* text = sqlite3_column_text(st, 0);
      out = text ? reinterpret_cast<const char*>(text) : "NULL";
    }
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Express follows from the e-mail: an account given none is an express one, an account with an
// e-mail is not. The fixed creation time keeps the rows comparable from run to run.
Account make_account(const std::string& pseudo, const std::string& email = "") {
  Account a;
  a.pseudo = pseudo;
  a.email = email;
  a.express = email.empty();
  a.created_at = 1000;
  return a;
}

// A tuple of references, so that two rows compare in one EXPECT_EQ. Nothing is copied: a row
// passed as a temporary, such as the content of a returned optional, must be used within the same
// full expression. A field that is not listed here is not compared.
auto fields(const Account& a) {
  return std::tie(a.id, a.pseudo, a.email, a.password_hash, a.verified, a.express, a.gold, a.gems, a.trophy, a.xp,
                  a.hero, a.bio, a.friend_code, a.season_recap, a.created_at, a.pseudo_skeleton);
}
// Works as for accounts: references to the columns of a match, for comparison inside one
// expression.
auto fields(const MatchRow& m) {
  return std::tie(m.id, m.mode, m.map, m.ranked, m.training, m.status, m.port, m.secret_hash, m.created_at,
                  m.ended_at, m.winner_team, m.duration_s, m.reason, m.pid);
}
// The match and the slot come first because together they identify a seat; the rest are the values
// that a round trip has to preserve.
auto fields(const MatchSeatRow& s) {
  return std::tie(s.match_id, s.slot, s.team, s.account_id, s.bot, s.pseudo, s.hero, s.join_token, s.result,
                  s.rating_before, s.rating_after, s.xp_gained, s.gold_gained);
}
// The same order as the brace initializers of Rating in the tests below, account and mode first.
auto fields(const Rating& r) {
  return std::tie(r.account_id, r.mode, r.rating, r.games_played, r.wins, r.losses, r.placement_left);
}

// ---------------------------------------------------------------------------
// Opening

TEST(SqliteStoreOpen, FileKeepsItsDataAndSchemaAcrossReopening) {
  ScratchDir dir;
  const std::string path = dir.file("state/db/vh.sqlite");  // folders made on open
  // Declared outside the two blocks because the ids must outlive the first store.
  int64_t with_recap = 0, without_recap = 0;
  {
    // The block ends the store's life, which closes the file. The next block thus reads what
    // reached the disk, not what a live connection still holds.
    auto store = open_or_fail(path);
    ASSERT_TRUE(store);
    Account a = make_account("Alice", "alice@example.org");
    // One account gets a recap and the other none, so that both the stored text and the missing
    // value are followed through the reopening.
    a.season_recap = R"({"season":3})";
    with_recap = store->create_account(a);
    without_recap = store->create_account(make_account("Bob"));
  }
  {
    auto store = open_or_fail(path);  // migrations are not run a second time
    ASSERT_TRUE(store);
    auto a = store->account_by_id(with_recap);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->pseudo, "Alice");
    EXPECT_EQ(a->season_recap, R"({"season":3})");
    // A recap that was left out reads back as an empty text here, while the raw query at the end
    // of the test finds NULL in the column. The store translates between the two.
    EXPECT_EQ(store->account_by_id(without_recap)->season_recap, "");
  }
  // Opened after both stores are gone, so these queries look at the file as the store left it.
  RawDb raw(path);
  // The schema level lives in SQLite's user_version and must equal the level of the last
  // migration. This counts on the migrations being listed with the highest level at the end.
  EXPECT_EQ(raw.scalar("PRAGMA user_version"), std::to_string(migrations().back().level));
  // Write-ahead logging is recorded in the file itself, which is why a connection that did not ask
  // for it still reports it.
  EXPECT_EQ(raw.scalar("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(raw.scalar("SELECT season_recap FROM accounts WHERE id = " + std::to_string(without_recap)), "NULL");
}

// SQLite gives each ":memory:" connection a database of its own. The fixture below relies on this:
// what one test writes cannot reach the next.
TEST(SqliteStoreOpen, MemoryDatabasesAreFreshAndSeparate) {
  auto first = open_or_fail(":memory:");
  auto second = open_or_fail(":memory:");
  ASSERT_TRUE(first && second);
  first->create_account(make_account("Alice"));
  EXPECT_TRUE(first->account_by_pseudo("Alice"));
  EXPECT_FALSE(second->account_by_pseudo("Alice"));
}

TEST(SqliteStoreOpen, RefusesADatabaseOfANewerVersion) {
  ScratchDir dir;
  const std::string path = dir.file("vh.sqlite");
  // The temporary store creates and migrates the file, then closes at the end of the statement.
  ASSERT_TRUE(open_or_fail(path));
  // One above the last known level, the smallest value that must be refused.
  const int newer = migrations().back().level + 1;
  // The temporary connection is closed at the semicolon, so the new version is in the file before
  // the store tries it.
  RawDb(path).exec("PRAGMA user_version = " + std::to_string(newer));
  std::string error;
  EXPECT_FALSE(SqliteStore::open(path, error));
  // The message has to say both that the file is newer and which version it has, so that whoever
  // reads it can tell what is needed.
  EXPECT_NE(error.find("newer"), std::string::npos) << error;
  EXPECT_NE(error.find(std::to_string(newer)), std::string::npos) << error;
}

TEST(SqliteStoreOpen, ReportsPathsItCannotUse) {
  ScratchDir dir;
  // A plain file standing where the second case needs a folder, so the folder cannot be created.
  write_text_file(dir.file("plain_file"), "x");
  // 4096 bytes that do not start with SQLite's file header, so the content is rejected although
  // the path can be opened.
  write_text_file(dir.file("garbage.sqlite"), std::string(4096, 'g'));
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"empty path", ""},
      {"parent folder is a file", dir.file("plain_file/vh.sqlite")},
      {"not a database", dir.file("garbage.sqlite")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(SqliteStore::open(c.path, error));
    // A refusal must come with a reason, whatever the cause. The wording is left free here.
    EXPECT_FALSE(error.empty());
  }
}

// ---------------------------------------------------------------------------
// A fresh store in memory for each test.

class StoreTest : public ::testing::Test {
 protected:
  // Runs before each test and before each row of a parameterized one. If the assertion fails,
  // gtest skips the test body, so the tests can use the store without checking it.
  void SetUp() override {
    store = open_or_fail(":memory:");
    ASSERT_TRUE(store);
  }
  // Lets a StoreError from create_account pass through. Tests rely on that when they expect a
  // taken pseudo or e-mail to be refused.
  int64_t add_account(const std::string& pseudo, const std::string& email = "") {
    return store->create_account(make_account(pseudo, email));
  }
  std::unique_ptr<SqliteStore> store;
};

TEST_F(StoreTest, AccountsKeepEveryFieldAndUpdateAllButIdAndCreation) {
  Account a = make_account("Alice", "alice@example.org");
  a.password_hash = "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA";
  a.verified = true;
  a.express = false;
  a.gold = 120;
  a.gems = 7;
  a.trophy = 33;
  a.xp = 4500;
  a.hero = "knight";
  a.bio = "Bonjour à tous";
  a.friend_code = "ABCD-1234";
  a.season_recap = R"({"rank":2})";
  a.created_at = 1700000000;
  a.pseudo_skeleton = "alice";
  // The id comes from the database. It is put back into the expected row because the comparison
  // includes it.
  a.id = store->create_account(a);
  EXPECT_GT(a.id, 0);
  // Three ways to look up the same account, each of which must return the complete row and not
  // just the columns it searched by.
  for (const auto& found : {store->account_by_id(a.id), store->account_by_email("alice@example.org"),
                            store->account_by_pseudo("Alice")}) {
    ASSERT_TRUE(found);
    EXPECT_EQ(fields(*found), fields(a));
  }

  // From here each field in the comparison except the id gets a value different from the first
  // one. A column forgotten in the update would keep its old value and show up below.
  Account b = a;
  b.pseudo = "Alicia";
  b.email = "alicia@example.org";
  b.password_hash = "";
  b.verified = false;
  b.express = true;
  b.gold = 0;
  b.gems = 1;
  b.trophy = 2;
  b.xp = 3;
  b.hero = "archer";
  b.bio = "";
  b.friend_code = "WXYZ-9876";
  b.season_recap = "";
  b.pseudo_skeleton = "alicia";
  b.created_at = 5;  // not written
  store->update_account(b);
  // The expected row goes back to the first creation time, 1700000000: the 5 handed to
  // update_account must have been ignored.
  b.created_at = a.created_at;
  EXPECT_EQ(fields(*store->account_by_id(a.id)), fields(b));
  // The old pseudo and e-mail must be free again after the update, not merely joined by the new
  // ones.
  EXPECT_FALSE(store->account_by_pseudo("Alice"));
  EXPECT_FALSE(store->account_by_email("alice@example.org"));
  EXPECT_FALSE(store->account_by_id(a.id + 1));
}

TEST_F(StoreTest, PseudosAreFoundWithoutRegardToCase) {
  const int64_t id = add_account("Alice");
  for (const char* asked : {"Alice", "alice", "ALICE", "aLiCe"}) {
    auto found = store->account_by_pseudo(asked);
    ASSERT_TRUE(found) << asked;
    EXPECT_EQ(found->id, id);
    EXPECT_EQ(found->pseudo, "Alice");  // as written
  }
  // Near misses. The percent sign and the underscore are wildcards in a LIKE pattern, so "%" or
  // "_lice" would find Alice if the search ignored case that way. The prefix and the trailing
  // space must not match either.
  for (const char* asked : {"Alic", "Alice ", "%", "_lice", ""}) EXPECT_FALSE(store->account_by_pseudo(asked)) << asked;
}

// One attempt to create an account beside the two already there. The description also becomes the
// name of the test.
struct NewAccountCase {
  const char* what;
  const char* pseudo;
  const char* email;
  bool refused;
};

// Joins the fixture with the parameter, so each row of the table starts from an empty store and
// the rows cannot disturb each other.
class StoreNewAccount : public StoreTest, public ::testing::WithParamInterface<NewAccountCase> {};

TEST_P(StoreNewAccount, TakenPseudosAndEmailsAreRefused) {
  add_account("Alice", "alice@example.org");
  // A guest without an e-mail is present from the start, so that a second one shows whether
  // missing e-mails clash with each other.
  add_account("Guest1234");
  const NewAccountCase& c = GetParam();
  if (c.refused) {
    EXPECT_THROW(add_account(c.pseudo, c.email), StoreError);
    // Both outcomes occur. "aLICE" finds Alice, who must be unchanged, while "Bob" with Alice's
    // e-mail finds nobody, since the refused row must leave no trace.
    auto found = store->account_by_pseudo(c.pseudo);  // nobody, or Alice as she was
    EXPECT_TRUE(!found || (found->pseudo == "Alice" && found->email == "alice@example.org"));
  } else {
    const int64_t id = add_account(c.pseudo, c.email);
    EXPECT_EQ(store->account_by_pseudo(c.pseudo)->id, id);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoreNewAccount,
    ::testing::Values(NewAccountCase{"same pseudo", "Alice", "", true},
                      NewAccountCase{"pseudo in other case", "aLICE", "other@example.org", true},
                      NewAccountCase{"e-mail taken", "Bob", "alice@example.org", true},
                      NewAccountCase{"second guest without e-mail", "Guest5678", "", false},
                      NewAccountCase{"new pseudo and e-mail", "Bob", "bob@example.org", false},
                      NewAccountCase{"pseudo differs by a space", "Alice ", "", false}),
    [](const auto& info) {
      // gtest accepts only letters, digits and underscores in a test name, so "e-mail taken"
      // becomes "e_mail_taken". Descriptions must stay different from each other after this
      // replacement.
      std::string name = info.param.what;
      // The cast to unsigned char matters because isalnum is undefined for negative values, which
      // a plain char can hold.
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(StoreTest, RenamingToATakenPseudoIsRefusedAndChangesNothing) {
  add_account("Alice");
  const int64_t bob = add_account("Bob");
  Account b = *store->account_by_id(bob);
  // Differs from the existing pseudo by case alone, so the update has to apply the same caseless
  // rule as the creation.
  b.pseudo = "ALICE";
  b.gold = 50;
  EXPECT_THROW(store->update_account(b), StoreError);
  EXPECT_EQ(store->account_by_id(bob)->pseudo, "Bob");
  // The gold in the same update was valid by itself. It must still be 0, because an update is
  // refused as a whole.
  EXPECT_EQ(store->account_by_id(bob)->gold, 0);
  // A change of case of one's own pseudo is no clash.
  b.pseudo = "BOB";
  // Bob's own row matches "BOB" without regard to case, and a uniqueness check that did not leave
  // out the row being updated would refuse this.
  store->update_account(b);
  EXPECT_EQ(store->account_by_id(bob)->pseudo, "BOB");
}

TEST_F(StoreTest, TheEmptyEmailOfGuestsFindsNobody) {
  add_account("Guest1");
  add_account("Guest2");
  // Both guests share the same missing e-mail, so a plain comparison would return one of them. The
  // lookup has to treat it as no address at all.
  EXPECT_FALSE(store->account_by_email(""));
}

TEST_F(StoreTest, TextsWithQuotesAndSqlAreStoredLiterally) {
  // Pasted into a statement, this text would end the string and drop the table. Passed as a bound
  // value it is just an odd pseudo.
  const std::string pseudo = "Robert'); DROP TABLE accounts; --";
  Account a = make_account(pseudo, "o'brien@example.org");
  a.bio = "\"quoted\" 'single' \\ back; SELECT * FROM sessions; %_ é";
  a.id = store->create_account(a);
  auto found = store->account_by_pseudo(pseudo);
  ASSERT_TRUE(found);
  EXPECT_EQ(fields(*found), fields(a));
  EXPECT_EQ(store->account_by_email("o'brien@example.org")->id, a.id);
  // If the text became part of the query, its condition would be true for every row and an account
  // would be found. No account has this pseudo, so nothing may come back.
  EXPECT_FALSE(store->account_by_pseudo("x' OR '1'='1"));
  EXPECT_FALSE(store->account_by_email("' OR email <> '' OR '"));
  EXPECT_GT(add_account("Next"), a.id);  // the table is still there
}

// ---------------------------------------------------------------------------
// Sessions, mail links, challenges

TEST_F(StoreTest, SessionsFindTheirAccountAndAreDeletedPerAccount) {
  const int64_t alice = add_account("Alice");
  const int64_t bob = add_account("Bob");
  // The last argument is a time, the one that the limits of use_session and delete_idle_sessions
  // are compared with in the next test.
  store->add_session("h-alice-1", alice, 100);
  store->add_session("h-alice-2", alice, 200);
  store->add_session("h-bob", bob, 300);
  EXPECT_EQ(store->session_account("h-alice-1"), alice);
  EXPECT_EQ(store->session_account("h-alice-2"), alice);
  EXPECT_EQ(store->session_account("h-bob"), bob);
  EXPECT_FALSE(store->session_account("h-unknown"));
  EXPECT_THROW(store->add_session("h-alice-1", bob, 400), StoreError);  // the hash is the key
  // Two accounts exist, so an id 100 above the last one belongs to nobody. The reference to the
  // accounts table must be enforced.
  EXPECT_THROW(store->add_session("h-ghost", bob + 100, 400), StoreError);  // no such account

  // Both of Alice's sessions go in one call, and Bob's must survive, which shows that the deletion
  // is limited to one account.
  store->delete_sessions_of(alice);
  EXPECT_FALSE(store->session_account("h-alice-1"));
  EXPECT_FALSE(store->session_account("h-alice-2"));
  EXPECT_EQ(store->session_account("h-bob"), bob);
}

TEST_F(StoreTest, SessionsUnusedSinceTheLimitEndAndUsedOnesAreKeptAlive) {
  const int64_t alice = add_account("Alice");
  store->add_session("h-old", alice, 100);
  store->add_session("h-new", alice, 100);
  // Used at 150, with sessions unused since before 90 ended: kept, touched.
  EXPECT_EQ(store->use_session("h-new", 90, 150), alice);
  // At 205, sessions unused since before 140 end: the untouched one goes.
  EXPECT_FALSE(store->use_session("h-old", 140, 205));
  // session_account takes no time and applies no limit, so finding nothing means that the row
  // itself is gone.
  EXPECT_FALSE(store->session_account("h-old")) << "deleted when refused";
  // This session was last used at 150, which is not before 140, so it holds and moves on to 205.
  // Without the earlier touch it would still stand at 100 and end like the other one.
  EXPECT_EQ(store->use_session("h-new", 140, 205), alice);
  store->add_session("h-idle", alice, 100);
  // The limit is 200: the idle session, at 100, goes, and the one touched at 205 stays. The call
  // returns how many it deleted.
  EXPECT_EQ(store->delete_idle_sessions(200), 1);
  EXPECT_FALSE(store->session_account("h-idle"));
  EXPECT_EQ(store->session_account("h-new"), alice);
}

TEST_F(StoreTest, ExpiredMailLinksArePurged) {
  const int64_t alice = add_account("Alice", "alice@example.org");
  store->add_mail_token("h-1", alice, "reset", 1000);
  store->add_mail_token("h-2", alice, "verify", 2000);
  // A link whose expiry equals the given time already counts as expired: 1000 goes, 2000 stays,
  // hence one deletion.
  EXPECT_EQ(store->delete_expired_mail_tokens(1000), 1);
  // The time 10 lies well before this link's expiry of 1000, so the refusal can only come from the
  // purge.
  EXPECT_FALSE(store->take_mail_token("h-1", "reset", 10));
  EXPECT_EQ(store->take_mail_token("h-2", "verify", 1500), alice);
}

TEST_F(StoreTest, PseudoSkeletonsFindOtherAccountsAndTheOnesLeftToFill) {
  Account a = make_account("Admin");
  a.pseudo_skeleton = "admin";
  a.id = store->create_account(a);
  // make_account sets no skeleton, so this row stands for those that still need one.
  const int64_t old = add_account("Legacy");  // written before skeletons existed
  // The second argument is an account to leave out of the search. Ids start above 0, so 0 leaves
  // out nobody.
  ASSERT_TRUE(store->account_by_skeleton("admin", 0));
  EXPECT_EQ(store->account_by_skeleton("admin", 0)->id, a.id);
  EXPECT_FALSE(store->account_by_skeleton("admin", a.id)) << "the account itself does not count";
  // Legacy does have an empty skeleton, so a plain comparison would return it. Otherwise accounts
  // still to be filled would look like each other's doubles.
  EXPECT_FALSE(store->account_by_skeleton("", 0)) << "an empty skeleton matches nobody";
  EXPECT_EQ(store->accounts_without_skeleton(10), std::vector<int64_t>{old});
}

// Two takes of one link that expires at 1000: the first with the kind and time of the row, the
// second always as "verify" at 999, when the link would still be valid.
struct MailTokenCase {
  const char* what;
  const char* kind;
  int64_t now;
  bool first_gives_account;
  bool second_gives_account;  // a valid "verify" take right after
};

class StoreMailToken : public StoreTest, public ::testing::WithParamInterface<MailTokenCase> {};

TEST_P(StoreMailToken, IsTakenOnceBeforeItsExpiryAndOnlyForItsKind) {
  const MailTokenCase& c = GetParam();
  const int64_t alice = add_account("Alice", "alice@example.org");
  store->add_mail_token("h-link", alice, "verify", 1000);
  // Names the optional type explicitly, so that both branches agree and "nothing" compares as an
  // empty optional.
  auto as_expected = [&](bool gives) { return gives ? std::optional<int64_t>(alice) : std::nullopt; };
  EXPECT_EQ(store->take_mail_token("h-link", c.kind, c.now), as_expected(c.first_gives_account));
  // This second take shows what the first one left behind. After a success the link is used up.
  // After a try at 1000 or later it is gone too, although 999 would be in time, so an expired link
  // is removed when refused. A try with the wrong kind leaves it usable.
  EXPECT_EQ(store->take_mail_token("h-link", "verify", 999), as_expected(c.second_gives_account));
}

INSTANTIATE_TEST_SUITE_P(Table, StoreMailToken,
                         ::testing::Values(MailTokenCase{"before expiry", "verify", 999, true, false},
                                           MailTokenCase{"at expiry", "verify", 1000, false, false},
                                           MailTokenCase{"after expiry", "verify", 5000, false, false},
                                           MailTokenCase{"other kind", "reset", 999, false, true}),
                         [](const auto& info) {
                           // The descriptions here contain only letters and spaces, so replacing
                           // the spaces is enough for a valid test name.
                           std::string name = info.param.what;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

TEST_F(StoreTest, UnknownMailLinksGiveNothing) {
  EXPECT_FALSE(store->take_mail_token("h-none", "verify", 0));
}

TEST_F(StoreTest, ChallengesAreTakenOnceAndExpiredOnesDeleted) {
  const PowChallengeRow rows[] = {
      {"t1", "c1", 18, 100}, {"t2", "c2", 20, 200}, {"t3", "c3", 22, 300}, {"t4", "c4", 16, 50}};
  for (const auto& r : rows) store->add_challenge(r);
  // The token is the key, and adding it twice is an error, not a replacement.
  EXPECT_THROW(store->add_challenge(rows[0]), StoreError);

  // No time is passed: a challenge is handed out whatever its expiry, and the row carries
  // expires_at so that the caller can judge it.
  auto taken = store->take_challenge("t1");
  ASSERT_TRUE(taken);
  EXPECT_EQ(std::tie(taken->token, taken->challenge, taken->bits, taken->expires_at),
            std::make_tuple(std::string("t1"), std::string("c1"), int64_t{18}, int64_t{100}));
  EXPECT_FALSE(store->take_challenge("t1"));
  EXPECT_FALSE(store->take_challenge("unknown"));

  // With now at 200, t4 (50) and t2 (200) go and t3 (300) stays. t1 was already removed by being
  // taken.
  store->delete_expired_challenges(200);  // expired: expiry at or before now
  EXPECT_FALSE(store->take_challenge("t2"));
  EXPECT_FALSE(store->take_challenge("t4"));
  EXPECT_TRUE(store->take_challenge("t3"));
}

// ---------------------------------------------------------------------------
// Items and ratings

TEST_F(StoreTest, ItemsAreOwnedOnceInTheOrderBought) {
  const int64_t alice = add_account("Alice");
  const int64_t bob = add_account("Bob");
  store->add_item(alice, "hero", "mage");
  store->add_item(alice, "hero", "archer");
  // The same name under another kind is a separate item: ownership is per account, kind and name.
  store->add_item(alice, "skin", "mage");
  store->add_item(alice, "hero", "mage");  // already owned: nothing changes
  store->add_item(alice, "hero", "knight");
  store->add_item(bob, "hero", "archer");
  // The second purchase of "mage" neither adds an entry nor moves it: it keeps the first place it
  // had. The order is that of buying, not the alphabet, which would put "archer" first.
  EXPECT_EQ(store->items_of(alice, "hero"), (std::vector<std::string>{"mage", "archer", "knight"}));
  EXPECT_EQ(store->items_of(alice, "skin"), (std::vector<std::string>{"mage"}));
  EXPECT_EQ(store->items_of(bob, "hero"), (std::vector<std::string>{"archer"}));
  EXPECT_TRUE(store->items_of(bob, "skin").empty());
  // Ignoring an item already owned must not hide other errors: an unknown account is still
  // refused.
  EXPECT_THROW(store->add_item(bob + 100, "hero", "mage"), StoreError);
}

TEST_F(StoreTest, RatingsArePutPerModeAndReplaced) {
  const int64_t alice = add_account("Alice");
  EXPECT_FALSE(store->rating_of(alice, "1v1"));
  // In order: rating, games played, wins, losses and placement games left.
  Rating r{alice, "1v1", 1200, 3, 2, 1, 7};
  store->put_rating(r);
  EXPECT_EQ(fields(*store->rating_of(alice, "1v1")), fields(r));
  EXPECT_FALSE(store->rating_of(alice, "2v2"));
  r = {alice, "1v1", 1234, 4, 3, 1, 6};
  // The same call inserts the first time and replaces the second time, with account and mode as
  // the key. The caller passes the complete row, as no value is added to the old one.
  store->put_rating(r);
  EXPECT_EQ(fields(*store->rating_of(alice, "1v1")), fields(r));
}

// One query on a ladder and the pseudos it must return, best first.
struct LadderCase {
  const char* mode;
  int64_t limit;
  std::vector<std::string> pseudos;
};

class StoreLadder : public StoreTest, public ::testing::WithParamInterface<LadderCase> {};

TEST_P(StoreLadder, ListsPlacedPlayersBestFirst) {
  // Only the columns that decide the place or the presence on the ladder; wins and losses are put
  // as 0.
  struct Entry {
    const char* pseudo;
    const char* mode;
    int64_t rating, games, placement_left;
  };
  // Built to separate the sorting rules. Dave leads by rating; erin beats the others at 1500 by
  // having played 20 games against 10; carol, Bob and alice tie on both and are inserted against
  // the expected order. Frank has the best rating but two placement games left, so he must not
  // appear, and neither must hugo.
  const Entry entries[] = {
      {"carol", "1v1", 1500, 10, 0}, {"Bob", "1v1", 1500, 10, 0},   {"alice", "1v1", 1500, 10, 0},
      {"dave", "1v1", 1600, 5, 0},   {"erin", "1v1", 1500, 20, 0},  {"frank", "1v1", 2000, 30, 2},
      {"gina", "2v2", 1700, 12, 0},  {"hugo", "2v2", 900, 12, 1},
  };
  for (const Entry& e : entries)
    store->put_rating({add_account(e.pseudo), e.mode, e.rating, e.games, 0, 0, e.placement_left});
  const LadderCase& c = GetParam();
  std::vector<std::string> pseudos;
  for (const LadderRow& row : store->ladder(c.mode, c.limit)) pseudos.push_back(row.pseudo);
  EXPECT_EQ(pseudos, c.pseudos);
}

// Alice, Bob, carol is the order without regard to case; by bytes, the capital B would come first.
// The limit cuts after sorting, so 3 keeps dave, erin and alice. A limit of 0 and a mode without
// ratings both give an empty list, not an error.
INSTANTIATE_TEST_SUITE_P(Table, StoreLadder,
                         ::testing::Values(LadderCase{"1v1", 10, {"dave", "erin", "alice", "Bob", "carol"}},
                                           LadderCase{"1v1", 3, {"dave", "erin", "alice"}},
                                           LadderCase{"1v1", 0, {}},
                                           LadderCase{"2v2", 10, {"gina"}},
                                           LadderCase{"3v3", 10, {}}));

TEST_F(StoreTest, LadderRowsCarryRatingAndGames) {
  // With no placement games left, the account is listed at once.
  store->put_rating({add_account("Alice"), "1v1", 1510, 14, 9, 5, 0});
  auto rows = store->ladder("1v1", 5);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::tie(rows[0].pseudo, rows[0].rating, rows[0].games_played),
            std::make_tuple(std::string("Alice"), int64_t{1510}, int64_t{14}));
}

// ---------------------------------------------------------------------------
// Matches and seats

MatchRow make_match(const std::string& status, int64_t created_at) {
  // Sets what the tests need for a valid match and leaves the rest at the defaults of MatchRow.
  // The id is filled in by the caller from create_match.
  MatchRow m;
  m.mode = "1v1";
  m.map = "map_1v1";
  m.status = status;
  m.created_at = created_at;
  return m;
}

// Even slots go to team 0 and odd ones to team 1. An account id of 0 means that nobody with an
// account sits there, and the store accepts it, unlike an id that does not exist.
MatchSeatRow make_seat(int64_t match_id, int64_t slot, int64_t account_id, const std::string& hero) {
  MatchSeatRow s;
  s.match_id = match_id;
  s.slot = slot;
  s.team = slot % 2;
  s.account_id = account_id;
  s.hero = hero;
  return s;
}

TEST_F(StoreTest, MatchesKeepEveryFieldAndAreFoundByStatus) {
  MatchRow m = make_match("starting", 100);
  m.mode = "2v2";
  m.ranked = true;
  m.training = false;
  m.port = 41234;
  m.secret_hash = "9f8f60264a92a01d2fe69c38d4d41e0760795e47a187fcc9762d21e1f6ef75f2";
  m.pid = 4242;
  m.id = store->create_match(m);
  EXPECT_EQ(fields(*store->match_by_id(m.id)), fields(m));
  EXPECT_FALSE(store->match_by_id(m.id + 1));

  // A second match, also starting, shows that the update below touches one row, and gives the
  // status search something to keep and something to leave out.
  MatchRow other = make_match("starting", 150);
  other.training = true;
  other.id = store->create_match(other);

  m.status = "finished";
  m.ended_at = 700;
  m.winner_team = 1;
  // 612.25 has an exact binary form, so the value read back can be compared for equality.
  m.duration_s = 612.25;
  m.reason = "castle";
  m.pid = 4343;
  // The row is found by its id. The whole row is compared afterwards, so the fields from the
  // creation must survive next to the ones filled in at the end.
  store->update_match(m);
  EXPECT_EQ(fields(*store->match_by_id(m.id)), fields(m));

  // The first match has moved to "finished", so it must leave this list and appear in the other
  // one.
  auto starting = store->matches_with_status("starting");
  ASSERT_EQ(starting.size(), 1u);
  EXPECT_EQ(fields(starting[0]), fields(other));
  ASSERT_EQ(store->matches_with_status("finished").size(), 1u);
  EXPECT_TRUE(store->matches_with_status("running").empty());
}

TEST_F(StoreTest, SeatsRoundTripBySlotWithBotsWithoutAccount) {
  const int64_t alice = add_account("Alice");
  const int64_t match = store->create_match(make_match("starting", 100));
  MatchSeatRow player = make_seat(match, 0, alice, "knight");
  player.pseudo = "Alice";
  player.join_token = "join-abc";
  player.rating_before = 1200;
  // Account 0 goes in and must come back as 0, since the comparison of the seats includes it.
  MatchSeatRow bot = make_seat(match, 1, 0, "archer");
  bot.bot = "attacker";
  bot.pseudo = "Bot Rouge";
  store->add_seat(bot);  // slots added out of order come back by slot
  store->add_seat(player);
  auto seats = store->seats_of(match);
  ASSERT_EQ(seats.size(), 2u);
  EXPECT_EQ(fields(seats[0]), fields(player));
  EXPECT_EQ(fields(seats[1]), fields(bot));
  EXPECT_TRUE(store->seats_of(match + 1).empty());

  player.result = "win";
  player.rating_after = 1216;
  player.xp_gained = 40;
  player.gold_gained = 25;
  // The seat is found by match and slot. The bot in slot 1 of the same match is checked
  // afterwards, so an update by match alone would be caught.
  store->update_seat(player);
  EXPECT_EQ(fields(store->seats_of(match)[0]), fields(player));
  EXPECT_EQ(fields(store->seats_of(match)[1]), fields(bot));

  EXPECT_THROW(store->add_seat(make_seat(match, 0, alice, "mage")), StoreError);       // slot taken
  EXPECT_THROW(store->add_seat(make_seat(match + 1, 0, alice, "mage")), StoreError);   // no such match
  EXPECT_THROW(store->add_seat(make_seat(match, 2, alice + 100, "mage")), StoreError); // no such account
}

TEST_F(StoreTest, FinishedMatchesOfAnAccountAreNewestFirst) {
  const int64_t alice = add_account("Alice");
  const int64_t bob = add_account("Bob");
  // The position in the list is the slot, and 0 puts a bot there. Alice can thus be placed in slot
  // 0 or 1, and the history must find her in either.
  auto add = [&](int64_t created_at, std::vector<int64_t> players, const char* status = "finished") {
    const int64_t id = store->create_match(make_match(status, created_at));
    for (size_t i = 0; i < players.size(); ++i) store->add_seat(make_seat(id, int64_t(i), players[i], "knight"));
    return id;
  };
  const int64_t m1 = add(100, {alice, 0});
  const int64_t m2 = add(300, {bob, alice});
  const int64_t m3 = add(300, {alice, bob});  // same time as m2, created later
  // The newest finished match, but Alice has no seat in it, so it must stay out of her list.
  add(400, {bob, 0});
  const int64_t m5 = add(200, {0, alice});
  // Not history yet, or never played: newer, but not listed.
  for (const char* status : {"starting", "running", "abandoned"}) add(500, {alice, bob}, status);

  auto ids = [&](int64_t limit) {
    std::vector<int64_t> out;
    for (const MatchRow& m : store->matches_of(alice, limit)) out.push_back(m.id);
    return out;
  };
  // By creation time: 300, 300, 200, 100. Of the two at 300, the match created later comes first,
  // which keeps the order stable when times are equal.
  EXPECT_EQ(ids(10), (std::vector<int64_t>{m3, m2, m5, m1}));
  // The limit applies after sorting and filtering. The newer matches that do not count must not
  // use up places.
  EXPECT_EQ(ids(2), (std::vector<int64_t>{m3, m2}));
  EXPECT_TRUE(ids(0).empty());
  EXPECT_TRUE(store->matches_of(bob + 100, 10).empty());
}

TEST_F(StoreTest, HeroesPlayedCountOnlyFinishedMatchesMostFirst) {
  const int64_t alice = add_account("Alice");
  const int64_t bob = add_account("Bob");
  // Alice's hero varies with the status: her druid appears in a running match alone, and two of
  // her three mages are in matches that did not finish.
  const struct {
    const char* status;
    const char* alice_hero;
  } played[] = {
      {"finished", "knight"}, {"finished", "mage"},    {"finished", "knight"}, {"finished", "archer"},
      {"finished", "archer"}, {"running", "druid"},    {"abandoned", "mage"},  {"starting", "mage"},
      {"finished", "archer"}, {"finished", "sorcerer"},
  };
  for (const auto& p : played) {
    const int64_t id = store->create_match(make_match(p.status, 100));
    store->add_seat(make_seat(id, 0, alice, p.alice_hero));
    store->add_seat(make_seat(id, 1, bob, "druid"));
  }
  using Counts = std::vector<std::pair<std::string, int64_t>>;
  // Seven of the ten matches finished: three with archer, two with knight, one each with mage and
  // sorcerer. The druid is absent, not listed with 0.
  EXPECT_EQ(store->heroes_played(alice), (Counts{{"archer", 3}, {"knight", 2}, {"mage", 1}, {"sorcerer", 1}}));
  // Bob plays the druid in all ten matches, and the seven finished ones count.
  EXPECT_EQ(store->heroes_played(bob), (Counts{{"druid", 7}}));
  EXPECT_TRUE(store->heroes_played(bob + 100).empty());
}

// ---------------------------------------------------------------------------
// Transactions

enum class Outcome { kNone, kCommit, kRollback, kThrow };

// The endings of the two levels, and which of the two accounts must exist afterwards.
struct TransactionCase {
  const char* what;
  Outcome outer;
  Outcome inner;  // kNone: no inner transaction; kThrow: the outer body catches
  bool outer_kept, inner_kept;
};

class StoreTransaction : public StoreTest, public ::testing::WithParamInterface<TransactionCase> {};

TEST_P(StoreTransaction, KeepsOrUndoesEachLevel) {
  const TransactionCase& c = GetParam();
  // Turns the wanted ending into what the body does. The returned boolean is the body's decision:
  // true keeps the work, false undoes it.
  auto finish = [](Outcome o) {
    if (o == Outcome::kThrow) throw std::runtime_error("body failed");
    return o == Outcome::kCommit;
  };
  auto run = [&] {
    // transaction returns the decision of its body, so run gives true after a commit and false
    // after a rollback.
    return store->transaction([&] {
      add_account("Outer");
      if (c.inner != Outcome::kNone) {
        // The try stands inside the outer body, so an inner failure stops here and the outer level
        // still decides for itself.
        try {
          const bool kept = store->transaction([&] {
            add_account("Inner");
            return finish(c.inner);
          });
          EXPECT_EQ(kept, c.inner == Outcome::kCommit);
        } catch (const std::runtime_error& e) {
          // Reached only by an exception that crossed the inner transaction, which must undo its
          // work and pass the same exception on.
          EXPECT_EQ(c.inner, Outcome::kThrow);
          EXPECT_STREQ(e.what(), "body failed");
        }
      }
      return finish(c.outer);
    });
  };
  if (c.outer == Outcome::kThrow) {
    EXPECT_THROW(run(), std::runtime_error);
  } else {
    EXPECT_EQ(run(), c.outer == Outcome::kCommit);
  }
  // Looked up after both levels have ended, so this is the final state and not what was visible
  // inside.
  EXPECT_EQ(store->account_by_pseudo("Outer").has_value(), c.outer_kept);
  EXPECT_EQ(store->account_by_pseudo("Inner").has_value(), c.inner_kept);

  // No transaction is left open: a new one starts and commits.
  EXPECT_TRUE(store->transaction([&] {
    add_account("After");
    return true;
  }));
  EXPECT_TRUE(store->account_by_pseudo("After"));
}

// The inner level can lose its work alone, with the outer account kept. The reverse does not hold:
// an inner commit lasts only if the outer level commits as well, which is what the last two rows
// check.
INSTANTIATE_TEST_SUITE_P(
    Table, StoreTransaction,
    ::testing::Values(TransactionCase{"Commit", Outcome::kCommit, Outcome::kNone, true, false},
                      TransactionCase{"RollbackOnFalse", Outcome::kRollback, Outcome::kNone, false, false},
                      TransactionCase{"RollbackOnThrow", Outcome::kThrow, Outcome::kNone, false, false},
                      TransactionCase{"BothCommit", Outcome::kCommit, Outcome::kCommit, true, true},
                      TransactionCase{"InnerRolledBack", Outcome::kCommit, Outcome::kRollback, true, false},
                      TransactionCase{"InnerThrew", Outcome::kCommit, Outcome::kThrow, true, false},
                      TransactionCase{"OuterUndoesCommittedInner", Outcome::kRollback, Outcome::kCommit, false, false},
                      TransactionCase{"OuterThrowsAfterInner", Outcome::kThrow, Outcome::kCommit, false, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(StoreTest, AStoreErrorInsideATransactionRollsItBack) {
  add_account("Alice");
  auto body = [&] {
    add_account("Bob");
    add_account("ALICE");  // taken
    return true;
  };
  // The body never reaches its return, so the exception alone triggers the rollback. It comes out
  // with its own type, and Bob, added without trouble before it, is undone.
  EXPECT_THROW(store->transaction(body), StoreError);
  EXPECT_FALSE(store->account_by_pseudo("Bob"));
  EXPECT_TRUE(store->account_by_pseudo("Alice"));
}

TEST_F(StoreTest, ABatchKeepsWhatItsStatementsDidAloneEvenWhenItsBodyFails) {
  // As if each statement ran alone: what ran before the failure stays, a
  // transaction inside that failed is undone alone, one that committed
  // stays, and the body's exception comes out after the commit.
  auto body = [&] {
    add_account("Before");
    // Inside the batch a transaction still decides about its own statements: this one is kept and
    // the next, returning false, is undone, without touching "Before".
    EXPECT_TRUE(store->transaction([&] {
      add_account("Committed");
      return true;
    }));
    EXPECT_FALSE(store->transaction([&] {
      add_account("Undone");
      return false;
    }));
    store->batch([&] { add_account("Nested"); });  // inside a batch, simply runs
    // Where a transaction would drop everything at this point, the batch commits what has run and
    // then lets the exception out.
    throw std::runtime_error("body failed");
  };
  EXPECT_THROW(store->batch(body), std::runtime_error);
  for (const char* kept : {"Before", "Committed", "Nested"}) EXPECT_TRUE(store->account_by_pseudo(kept)) << kept;
  EXPECT_FALSE(store->account_by_pseudo("Undone"));
  // A failed statement inside a batch fails alone.
  EXPECT_THROW(store->batch([&] {
    add_account("Second");
    add_account("BEFORE");  // taken
  }),
               StoreError);
  EXPECT_TRUE(store->account_by_pseudo("Second"));
  // Nothing is left open.
  EXPECT_TRUE(store->transaction([&] {
    add_account("After");
    return true;
  }));
  EXPECT_TRUE(store->account_by_pseudo("After"));
}

// ---------------------------------------------------------------------------
// Friends, messages and squads

TEST_F(StoreTest, APairHasOneLinkWhicheverWayItWasAsked) {
  const int64_t a = add_account("Alice"), b = add_account("Bob"), c = add_account("Carol");
  // The first account asks, the second is asked, and the last argument is the time.
  const int64_t link = store->add_link(a, b, 10);
  EXPECT_THROW(store->add_link(b, a, 11), StoreError) << "the pair is taken the other way round";
  EXPECT_THROW(store->add_link(a, a, 11), StoreError) << "nobody links with himself";
  // Asked in the opposite order to the creation: the lookup must not depend on who made the
  // request.
  ASSERT_TRUE(store->link_between(b, a));
  EXPECT_EQ(store->link_between(b, a)->id, link);
  EXPECT_FALSE(store->link_between(a, c));
  // Bob was asked and Alice asked him, so the one open link counts as incoming for him and
  // outgoing for her.
  EXPECT_EQ(store->incoming_requests(b), 1);
  EXPECT_EQ(store->outgoing_requests(a), 1);
  EXPECT_EQ(store->outgoing_requests(b), 0);
  EXPECT_EQ(store->friend_count(a), 0) << "a request is no friendship";
  // One change to the link moves it, for both sides at once, from the requests to the friendships.
  store->accept_link(link);
  EXPECT_EQ(store->friend_count(a), 1);
  EXPECT_EQ(store->friend_count(b), 1);
  EXPECT_EQ(store->incoming_requests(b), 0);
  EXPECT_EQ(store->outgoing_requests(a), 0);
  // The account tells which side of the link sets its mark, since one link serves both.
  store->set_favourite(link, b, true);
  const FriendLink l = *store->link_by_id(link);
  EXPECT_TRUE(l.favourite_of(b));
  EXPECT_FALSE(l.favourite_of(a)) << "each side its own star";
}

TEST_F(StoreTest, UnreadCountsFollowTheFriendshipAndTheReading) {
  const int64_t a = add_account("Alice"), b = add_account("Bob"), c = add_account("Carol");
  const int64_t link = store->add_link(a, b, 10);
  // Sent while the link is still a request, so the message exists before the friendship does.
  store->add_message(a, b, "un", 20);
  store->add_message(c, b, "deux", 21);  // not a friend: not counted
  EXPECT_EQ(store->unread_from_friends(b), 0) << "a request is no friendship";
  store->accept_link(link);
  store->add_message(a, b, "trois", 22);
  store->add_message(b, a, "quatre", 23);
  // "un" and "trois" count: accepting the link also brings in what was sent before it. Carol's
  // message stays out for lack of a link, and "quatre" is Bob's own.
  EXPECT_EQ(store->unread_from_friends(b), 2);
  const std::vector<FriendRow> rows = store->links_of(b);
  ASSERT_EQ(rows.size(), 1u);
  // The other side depends on who reads: in Bob's list it is Alice, even though she made the
  // request.
  EXPECT_EQ(rows[0].other.pseudo, "Alice");
  EXPECT_EQ(rows[0].unread, 2);
  const std::vector<MessageRow> thread = store->thread(b, a, 50);
  // Both directions between the two are included, so "un", "trois" and "quatre", and Carol's
  // message is not.
  ASSERT_EQ(thread.size(), 3u);
  EXPECT_EQ(thread[0].body, "un");
  EXPECT_EQ(thread[2].from_pseudo, "Bob");
  EXPECT_FALSE(thread[1].seen);
  // A short read gives the latest messages, still oldest first.
  const std::vector<MessageRow> tail = store->thread(b, a, 2);
  ASSERT_EQ(tail.size(), 2u);
  EXPECT_EQ(tail[0].body, "trois");
  EXPECT_EQ(tail[1].body, "quatre");
  // The reader comes first, then the author: this marks Alice's messages to Bob. His "quatre" to
  // her stays unread, as the last check shows.
  store->mark_seen(b, a);
  EXPECT_EQ(store->unread_from_friends(b), 0);
  EXPECT_EQ(store->unread_from_friends(a), 1) << "only the reader's side is read";
}

/// A friends list as text: every field of every row, in order.
std::string list_text(const std::vector<FriendRow>& rows) {
  std::string out;
  for (const FriendRow& r : rows) {
    const FriendLink& l = r.link;
    // The text makes a whole list comparable with one equality, order included. A field added to
    // the list must be added here too, or a stale value in it would go unnoticed.
    out += std::to_string(l.id) + " " + std::to_string(l.requester_id) + ">" + std::to_string(l.addressee_id) +
           (l.accepted ? " friends" : " asked") + (l.requester_favourite ? " *r" : "") +
           (l.addressee_favourite ? " *a" : "") + " at " + std::to_string(l.created_at) + " | " +
           std::to_string(r.other.id) + " " + r.other.pseudo + " xp " + std::to_string(r.other.xp) + " king '" +
           r.other.king + "' unread " + std::to_string(r.unread) + "\n";
  }
  return out;
}

TEST(StoreFriendLists, AKeptListIsNeverOlderThanTheDatabase) {
  // Each case reads the lists of the owner and of everyone linked with
  // him (so they are kept), writes, then reads them again: each must be
  // what a store that kept nothing reads from the same file.
  ScratchDir dir;
  struct World {
    // Five accounts, with the owner linked to three: a friendship with Bob, a request received
    // from Carol and one sent to Dave. Eve starts without links. The second line holds the ids of
    // those links.
    int64_t owner, bob, carol, dave, eve;
    int64_t with_bob, from_carol, to_dave;
  };
  // The store, its world and its file.
  using Write = std::function<void(SqliteStore&, const World&, const std::string&)>;
  // Reads the current account, lets the caller change any field and writes the whole row back, so
  // the other fields keep their stored values.
  auto rename = [](SqliteStore& s, int64_t id, const std::function<void(Account&)>& change) {
    Account a = *s.account_by_id(id);
    change(a);
    s.update_account(a);
  };
  struct Case {
    const char* what;
    Write write;
  };
  const Case cases[] = {
      {"nothing written", [](auto&, auto&, auto&) {}},
      {"a request to a stranger", [](auto& s, auto& w, auto&) { s.add_link(w.owner, w.eve, 50); }},
      {"a request from a stranger", [](auto& s, auto& w, auto&) { s.add_link(w.eve, w.owner, 50); }},
      {"a sent request accepted", [](auto& s, auto& w, auto&) { s.accept_link(w.to_dave); }},
      {"a received request accepted", [](auto& s, auto& w, auto&) { s.accept_link(w.from_carol); }},
      {"a friendship removed", [](auto& s, auto& w, auto&) { s.delete_link(w.with_bob); }},
      {"a request withdrawn", [](auto& s, auto& w, auto&) { s.delete_link(w.to_dave); }},
      {"a favourite set by the owner", [](auto& s, auto& w, auto&) { s.set_favourite(w.with_bob, w.owner, true); }},
      {"a favourite set by the friend", [](auto& s, auto& w, auto&) { s.set_favourite(w.with_bob, w.bob, true); }},
      {"a message from a friend", [](auto& s, auto& w, auto&) { s.add_message(w.bob, w.owner, "salut", 60); }},
      {"a message to a friend", [](auto& s, auto& w, auto&) { s.add_message(w.owner, w.bob, "salut", 60); }},
      {"the thread read", [](auto& s, auto& w, auto&) { s.mark_seen(w.owner, w.bob); }},
      {"a friend renamed (the order changes)",
       [rename](auto& s, auto& w, auto&) { rename(s, w.bob, [](Account& a) { a.pseudo = "Zoltan"; }); }},
      {"a friend's experience",
       [rename](auto& s, auto& w, auto&) { rename(s, w.bob, [](Account& a) { a.xp += 5000; }); }},
      {"a friend's king", [rename](auto& s, auto& w, auto&) { rename(s, w.bob, [](Account& a) { a.king = "k1"; }); }},
      {"a friend's gold (not in the list)",
       [rename](auto& s, auto& w, auto&) { rename(s, w.bob, [](Account& a) { a.gold += 10; }); }},
      {"the owner renamed (the lists that show him)",
       [rename](auto& s, auto& w, auto&) { rename(s, w.owner, [](Account& a) { a.pseudo = "Aaron"; }); }},
      {"a request read inside a transaction that is undone",
       [](auto& s, auto& w, auto&) {
         s.transaction([&] {
           s.add_link(w.owner, w.eve, 50);
           // The three links of the world plus the new one. The read happens on purpose before the
           // rollback: a list kept from here would go on showing a request that no longer exists.
           EXPECT_EQ(s.links_of(w.owner).size(), 4u);
           return false;
         });
       }},
      {"a removal read inside a nested transaction that fails",
       [](auto& s, auto& w, auto&) {
         s.transaction([&] {
           // The return type is spelled out because the body ends by throwing, so the compiler
           // could not deduce the boolean that a transaction expects.
           EXPECT_THROW(s.transaction([&]() -> bool {
             s.delete_link(w.with_bob);
             // Bob's one link is gone inside the transaction, and his empty list is read there.
             // The failure brings the link back while the outer level commits, so the empty list
             // must not survive.
             EXPECT_EQ(s.links_of(w.bob).size(), 0u);
             throw std::runtime_error("refused");
           }),
                        std::runtime_error);
           return true;
         });
       }},
      {"a message read inside a transaction that commits",
       [](auto& s, auto& w, auto&) {
         s.transaction([&] {
           s.add_message(w.bob, w.owner, "salut", 60);
           // A message changes the unread count but adds no row, so the owner still has three.
           EXPECT_EQ(s.links_of(w.owner).size(), 3u);
           return true;
         });
       }},
      {"another connection writes",
       [](auto&, auto& w, const std::string& file) {
         // These writes go around the store, so none of its methods can note that the lists are
         // out of date. It has to find that out from the database itself.
         RawDb raw(file);
         raw.exec("UPDATE accounts SET pseudo = 'Berthe', xp = 777 WHERE id = " + std::to_string(w.bob));
         raw.exec("UPDATE friend_links SET accepted = 1 WHERE id = " + std::to_string(w.from_carol));
         raw.exec("INSERT INTO direct_messages (from_id, to_id, body, sent_at) VALUES (" + std::to_string(w.bob) +
                  ", " + std::to_string(w.owner) + ", 'x', 70)");
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own file, so the writes do not add up. A memory database would not do,
    // because a second store must open the same data.
    const std::string file = dir.file("friends_" + std::to_string(n++) + ".sqlite");
    auto store = open_or_fail(file);
    ASSERT_TRUE(store);
    World w{};
    w.owner = store->create_account(make_account("Olga"));
    w.bob = store->create_account(make_account("bob"));
    w.carol = store->create_account(make_account("Carol"));
    w.dave = store->create_account(make_account("Dave"));
    w.eve = store->create_account(make_account("Eve"));
    // The common start: one accepted link, one request each way, and two unread messages from Bob
    // to the owner.
    w.with_bob = store->add_link(w.owner, w.bob, 10);
    store->accept_link(w.with_bob);
    w.from_carol = store->add_link(w.carol, w.owner, 11);
    w.to_dave = store->add_link(w.owner, w.dave, 12);
    store->add_message(w.bob, w.owner, "un", 20);
    store->add_message(w.bob, w.owner, "deux", 21);
    // Eve is read as well, though her list starts empty: two cases give her a link, and an empty
    // list can be out of date like any other.
    const std::vector<int64_t> readers{w.owner, w.bob, w.carol, w.dave, w.eve};
    // What each list showed, and its stamp.
    std::map<int64_t, std::pair<std::string, uint64_t>> before;
    for (int64_t r : readers) {
      // The list is read before its stamp is asked for, since the reading is what makes the store
      // keep it. A stamp of 0 means that nothing is kept.
      before[r].first = list_text(store->links_of(r));
      before[r].second = store->links_stamp(r);
      EXPECT_NE(before[r].second, 0u) << "a list just read is kept";
    }
    // One kept list for each reader, Eve's empty one included.
    EXPECT_EQ(store->friend_lists_kept(), readers.size());
    c.write(*store, w, file);
    // Opened after the write and without any reads behind it, so its answers come from the file
    // and serve as the reference.
    auto fresh = open_or_fail(file);
    ASSERT_TRUE(fresh);
    for (int64_t r : readers) {
      SCOPED_TRACE("the list of account " + std::to_string(r));
      const std::string truth = list_text(fresh->links_of(r));
      // What was made from the rows under the old stamp is used again
      // only when the rows are the same.
      const uint64_t stamp = store->links_stamp(r);
      if (truth != before[r].first) {
        EXPECT_NE(stamp, before[r].second) << "the rows changed, not the stamp";
      }
      EXPECT_EQ(list_text(store->links_of(r)), truth);
      // Taken after the new read. A further read without a write in between must return the same
      // rows and leave this stamp alone.
      const uint64_t kept = store->links_stamp(r);
      EXPECT_EQ(list_text(store->links_of(r)), truth) << "read again, from what is kept";
      EXPECT_EQ(store->links_stamp(r), kept) << "read again, the same stamp";
      // Made into a string because comparing two character pointers would compare addresses. This
      // is the one case where keeping the stamp is required; elsewhere a new stamp for equal rows
      // costs just a rebuild.
      if (c.what == std::string("nothing written")) {
        EXPECT_EQ(kept, before[r].second) << "nothing changed";
      }
    }
  }
}

TEST_F(StoreTest, ASquadKeepsItsMembersInOrderAndTakesThemAndItsThreadWhenDeleted) {
  const int64_t a = add_account("Alice"), b = add_account("Bob"), c = add_account("Carol");
  SquadRow s;
  s.size = 3;
  s.name = "Les Rois";
  s.leader_id = a;
  s.created_at = 5;
  const int64_t id = store->create_squad(s);
  // Creating the squad does not seat its leader: he is added like the others, and a second
  // addition would be refused. The last argument is the time of joining.
  store->add_squad_member(id, a, 5);
  // Written at 6, before Carol joins at 7, so it lies outside what she has to read.
  store->add_squad_message(id, a, "avant", 6);
  store->add_squad_member(id, c, 7);
  store->add_squad_member(id, b, 8);
  EXPECT_EQ(store->squad_unread(id, c), 0) << "what was written before he came is not his to read";
  store->add_squad_message(id, b, "salut", 9);
  EXPECT_EQ(store->squad_unread(id, c), 1);
  // A limit of 1 gives the latest message, while the longer read below starts with the oldest, as
  // in the threads between friends.
  const std::vector<MessageRow> tail = store->squad_thread(id, 1);
  ASSERT_EQ(tail.size(), 1u);
  EXPECT_EQ(tail[0].body, "salut");
  EXPECT_EQ(store->squad_thread(id, 50).front().body, "avant");
  EXPECT_EQ(store->squad_unread(id, b), 0) << "one's own messages are not unread";
  store->mark_squad_read(id, c);
  EXPECT_EQ(store->squad_unread(id, c), 0);
  std::vector<std::string> order;
  for (const SquadMemberRow& m : store->squad_members(id)) order.push_back(m.account.pseudo);
  // The order of joining, at 5, 7 and 8. By account id, Bob would come before Carol.
  EXPECT_EQ(order, (std::vector<std::string>{"Alice", "Carol", "Bob"}));
  EXPECT_THROW(store->add_squad_member(id, b, 9), StoreError) << "a member once";
  // The row was filled before the squad had an id, and the update needs it to find the squad.
  s.id = id;
  s.leader_id = c;
  s.wins = 2;
  store->update_squad(s);
  EXPECT_EQ(store->squad_by_id(id)->leader_id, c);
  EXPECT_EQ(store->squads_of(b).size(), 1u);
  // The squad's members and messages must go with it, so the checks look in each place: the squad
  // itself, Bob's squads, the members and the thread.
  store->delete_squad(id);
  EXPECT_FALSE(store->squad_by_id(id));
  EXPECT_TRUE(store->squads_of(b).empty());
  EXPECT_TRUE(store->squad_members(id).empty());
  EXPECT_TRUE(store->squad_thread(id, 50).empty());
}

}  // namespace
