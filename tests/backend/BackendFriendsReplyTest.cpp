// The friends lists the service keeps written between their changes,
// against the real service in this process on a scratch database: after
// each write (by the routes, by the store, undone, by another connection)
// and each change of presence, every list it answers is, byte for byte,
// what a service and store that kept nothing answer from the same file.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/BackendService.h"
#include "backend/Crypto.h"
#include "backend/MatchLauncher.h"
#include "backend/SqliteStore.h"
#include "core/Value.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using namespace testing_support;
using backend::Account;
using backend::SqliteStore;

/// The service on a database file, with a clock the test moves.
struct Service {
  std::unique_ptr<SqliteStore> store;
  backend::MatchLauncher launcher{"/nonexistent"};
  std::unique_ptr<backend::BackendService> service;

  Service(const std::string& file, const double& now) {
    std::string error;
    store = SqliteStore::open(file, error);
    if (!store) throw std::runtime_error(error);
    backend::BackendConfig cfg;
    cfg.data_dir = VH_SOURCE_DATA_DIR;
    cfg.outbox_dir = file + ".outbox";
    cfg.run_dir = file + ".run";
    cfg.hash_threads = 1;
    service = std::make_unique<backend::BackendService>(*store, launcher, cfg, [&now] { return now; });
    error = service->load_data();
    if (!error.empty()) throw std::runtime_error(error);
  }
  ~Service() { service->shutdown(); }

  /// A request with the session of `token`, answered at once.
  backend::HttpResponse call(const std::string& token, const std::string& method, const std::string& path,
                             const Value& body = Value()) {
    backend::HttpRequest req;
    req.method = method;
    req.path = "/api" + path;
    req.headers["authorization"] = "Bearer " + token;
    if (!body.is_null()) req.body = body.dump();
    req.remote_address = "127.0.0.1";
    backend::HttpResponse got;
    got.status = 0;
    service->handle(req, [&got](backend::HttpResponse r) { got = std::move(r); });
    return got;
  }
};

constexpr double START = 1.8e9;

/// The accounts of a case, each with its session, and the links between
/// them: Olga is friends with Bob and Fred, Carol asked her, she asked
/// Dave; Bob sent her two messages she has not read.
struct World {
  struct Player {
    int64_t id = 0;
    std::string pseudo, token;
  };
  Player olga, bob, carol, dave, eve, fred;
  int64_t with_bob = 0, from_carol = 0, to_dave = 0, with_fred = 0;

  /// Everyone who reads his list in each case (Fred only calls when a
  /// case says so, to show his presence).
  std::vector<Player*> readers() { return {&olga, &bob, &carol, &dave, &eve}; }
  std::vector<Player*> everyone() { return {&olga, &bob, &carol, &dave, &eve, &fred}; }

  explicit World(SqliteStore& store) {
    for (auto [p, name] : {std::pair{&olga, "Olga"}, std::pair{&bob, "bob"}, std::pair{&carol, "Carol"},
                           std::pair{&dave, "Dave"}, std::pair{&eve, "Eve"}, std::pair{&fred, "Fred"}}) {
      Account a;
      a.pseudo = name;
      a.express = true;
      a.created_at = static_cast<int64_t>(START);
      a.pseudo_skeleton = name;
      p->id = store.create_account(a);
      p->pseudo = name;
      p->token = std::string("session-") + name;
      store.add_session(backend::sha256_hex(p->token), p->id, static_cast<int64_t>(START));
    }
    with_bob = store.add_link(olga.id, bob.id, 10);
    store.accept_link(with_bob);
    with_fred = store.add_link(fred.id, olga.id, 10);
    store.accept_link(with_fred);
    from_carol = store.add_link(carol.id, olga.id, 11);
    to_dave = store.add_link(olga.id, dave.id, 12);
    store.add_message(bob.id, olga.id, "un", 20);
    store.add_message(bob.id, olga.id, "deux", 21);
  }
};

/// The service that keeps its lists, the clock, and when each account
/// last called it, so that a fresh service can be shown the same presence.
struct KeptRun {
  double now = START;
  Service kept;
  World w;
  std::map<std::string, double> last_call;  // token -> time

  explicit KeptRun(const std::string& file) : kept(file, now), w(*kept.store) {}

  backend::HttpResponse call(const World::Player& p, const std::string& method, const std::string& path,
                             const Value& body = Value()) {
    last_call[p.token] = now;
    return kept.call(p.token, method, path, body);
  }
  std::string friends(const World::Player& p) {
    const backend::HttpResponse r = call(p, "GET", "/friends");
    EXPECT_EQ(r.status, 200) << r.body;
    return r.body;
  }
};

void change_account(SqliteStore& s, int64_t id, const std::function<void(Account&)>& change) {
  Account a = *s.account_by_id(id);
  change(a);
  s.update_account(a);
}

TEST(BackendFriendsReply, AKeptListIsNeverOlderThanWhatItShows) {
  // Each case reads every reader's list (so it is kept), writes or lets
  // time pass, then has every reader call and read his list again: each
  // must be what a fresh service on a fresh store reads from the same
  // file, shown the same calls at the same times.
  ScratchDir dir;
  struct Case {
    const char* what;
    std::function<void(KeptRun&, const std::string&)> change;
  };
  auto post = [](KeptRun& r, const World::Player& p, const std::string& path, const Value& body) {
    const backend::HttpResponse got = r.call(p, "POST", path, body);
    EXPECT_EQ(got.status, 200) << path << ": " << got.body;
    return Value::parse(got.body);
  };
  auto remove = [](KeptRun& r, const World::Player& p, const std::string& path) {
    const backend::HttpResponse got = r.call(p, "DELETE", path);
    EXPECT_EQ(got.status, 200) << path << ": " << got.body;
  };
  const Case cases[] = {
      {"nothing written", [](KeptRun&, auto&) {}},
      {"a request to a stranger",
       [&](KeptRun& r, auto&) { post(r, r.w.olga, "/friends/request", Value{{"pseudo", "Eve"}}); }},
      {"a request from a stranger",
       [&](KeptRun& r, auto&) { post(r, r.w.eve, "/friends/request", Value{{"pseudo", "Olga"}}); }},
      {"a sent request accepted",
       [&](KeptRun& r, auto&) { post(r, r.w.dave, "/friends/accept", Value{{"id", r.w.to_dave}}); }},
      {"a received request accepted",
       [&](KeptRun& r, auto&) { post(r, r.w.olga, "/friends/accept", Value{{"id", r.w.from_carol}}); }},
      {"a friendship removed", [&](KeptRun& r, auto&) { remove(r, r.w.olga, "/friends/" + std::to_string(r.w.with_bob)); }},
      {"a request withdrawn", [&](KeptRun& r, auto&) { remove(r, r.w.olga, "/friends/" + std::to_string(r.w.to_dave)); }},
      {"a friend blocked", [&](KeptRun& r, auto&) { post(r, r.w.olga, "/friends/block", Value{{"pseudo", "bob"}}); }},
      {"a block lifted",
       [&](KeptRun& r, auto&) {
         const Value block = post(r, r.w.olga, "/friends/block", Value{{"pseudo", "Eve"}});
         r.friends(r.w.olga);
         remove(r, r.w.olga, "/friends/block/" + std::to_string(read_whole(block, "id", 0)));
       }},
      {"a favourite set by the owner",
       [&](KeptRun& r, auto&) { post(r, r.w.olga, "/friends/favourite", Value{{"pseudo", "bob"}, {"favourite", true}}); }},
      {"a favourite set by the friend",
       [&](KeptRun& r, auto&) { post(r, r.w.bob, "/friends/favourite", Value{{"pseudo", "Olga"}, {"favourite", true}}); }},
      {"a message from a friend",
       [&](KeptRun& r, auto&) { post(r, r.w.bob, "/messages", Value{{"pseudo", "Olga"}, {"body", "salut"}}); }},
      {"the thread read",
       [&](KeptRun& r, auto&) { EXPECT_EQ(r.call(r.w.olga, "GET", "/messages/bob").status, 200); }},
      {"a friend renamed (the order changes)",
       [](KeptRun& r, auto&) { change_account(*r.kept.store, r.w.bob.id, [](Account& a) { a.pseudo = "Zoltan"; }); }},
      {"a friend's experience",
       [](KeptRun& r, auto&) { change_account(*r.kept.store, r.w.bob.id, [](Account& a) { a.xp += 5000; }); }},
      {"a friend's king", [](KeptRun& r, auto&) { change_account(*r.kept.store, r.w.bob.id, [](Account& a) { a.king = "k1"; }); }},
      {"a friend's gold (not shown)",
       [](KeptRun& r, auto&) { change_account(*r.kept.store, r.w.bob.id, [](Account& a) { a.gold += 10; }); }},
      {"a request read inside a transaction that is undone",
       [](KeptRun& r, auto&) {
         SqliteStore& s = *r.kept.store;
         s.transaction([&] {
           s.add_link(r.w.olga.id, r.w.eve.id, 50);
           EXPECT_EQ(s.links_of(r.w.olga.id).size(), 5u);
           EXPECT_NE(r.friends(r.w.olga).find(R"("pseudo":"Eve")"), std::string::npos);
           return false;
         });
       }},
      {"another connection writes",
       [&](KeptRun& r, const std::string& file) {
         std::string error;
         auto other = SqliteStore::open(file, error);
         ASSERT_TRUE(other) << error;
         change_account(*other, r.w.bob.id, [](Account& a) { a.xp = 7777; });
         other->accept_link(r.w.from_carol);
         other->add_message(r.w.fred.id, r.w.olga.id, "x", 70);
       }},
      {"a friend goes offline", [](KeptRun& r, auto&) { r.now += 61; }},
      {"a friend comes online",
       [](KeptRun& r, auto&) {
         r.now += 61;
         r.friends(r.w.olga);  // Fred offline in what is kept
         r.now += 1;
         EXPECT_EQ(r.call(r.w.fred, "GET", "/me").status, 200);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir.file("friends_" + std::to_string(n++) + ".sqlite");
    KeptRun r(file);
    EXPECT_EQ(r.call(r.w.fred, "GET", "/me").status, 200);
    for (World::Player* p : r.w.readers()) r.friends(*p);
    c.change(r, file);
    r.now += 1;
    // Everyone who reads calls first, so that each list sees the others'
    // calls whatever the order of the reads.
    for (World::Player* p : r.w.readers()) EXPECT_EQ(r.call(*p, "GET", "/me").status, 200);
    std::map<std::string, std::string> got;
    for (World::Player* p : r.w.readers()) {
      got[p->token] = r.friends(*p);
      EXPECT_EQ(r.friends(*p), got[p->token]) << "read again, from what is kept";
      // The presence put in where the rows mark it makes compact JSON, as
      // the library would write it.
      EXPECT_EQ(Value::parse(got[p->token]).dump(), got[p->token]);
    }
    // A fresh service, shown each account's last call at its time.
    const double then = r.now;
    double fresh_now = START;
    Service fresh(file, fresh_now);
    for (World::Player* p : r.w.everyone())
      if (const auto it = r.last_call.find(p->token); it != r.last_call.end()) {
        fresh_now = it->second;
        EXPECT_EQ(fresh.call(p->token, "GET", "/me").status, 200);
      }
    fresh_now = then;
    for (World::Player* p : r.w.readers()) {
      SCOPED_TRACE("the list of " + p->pseudo);
      const backend::HttpResponse truth = fresh.call(p->token, "GET", "/friends");
      ASSERT_EQ(truth.status, 200) << truth.body;
      EXPECT_EQ(got[p->token], truth.body);
    }
  }
}

TEST(BackendFriendsReply, AFriendInTheQueueShowsInTheNextRead) {
  ScratchDir dir;
  KeptRun r(dir.file("queue.sqlite"));
  r.kept.store->add_item(r.w.fred.id, "hero", "melee");
  auto fred_in = [&](const std::string& list) {
    const Value reply = Value::parse(list);
    for (const Value& row : member(reply, "friends"))
      if (read_text(row, "pseudo") == "Fred") return read_text(row, "status") + (read_bool(row, "online", false) ? "+" : "-");
    return std::string("absent");
  };
  EXPECT_EQ(r.call(r.w.fred, "GET", "/me").status, 200);
  EXPECT_EQ(fred_in(r.friends(r.w.olga)), "online+");
  const backend::HttpResponse joined = r.call(r.w.fred, "POST", "/queue", Value{{"mode", "1v1"}, {"hero", "melee"}});
  ASSERT_EQ(joined.status, 200) << joined.body;
  EXPECT_EQ(fred_in(r.friends(r.w.olga)), "queued+");
  ASSERT_EQ(r.call(r.w.fred, "DELETE", "/queue").status, 200);
  EXPECT_EQ(fred_in(r.friends(r.w.olga)), "online+");
  r.now += 61;
  EXPECT_EQ(fred_in(r.friends(r.w.olga)), "offline-");
}

}  // namespace
}  // namespace vh
