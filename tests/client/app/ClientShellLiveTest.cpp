// The client shell against the real backend service and real match servers,
// run as child processes: a guest starts a training match, is dropped and
// dials back in, loses to the training bot while idle and comes home; a queue
// cancelled while its join is out leaves nobody queued; and the resume of a
// stored session in each state of the backend.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "tests/ClientShellSupport.h"
#include "tests/LiveBackend.h"

namespace vh {
namespace {

using namespace client;
using namespace testing_support;
using S = NetClient::Status;
using SteadyClock = std::chrono::steady_clock;

// Reads the token from session.json on disk, so a test can compare what a restarted client would
// find with what the running one holds in memory.
std::string stored_token(const std::string& user_dir) {
  const Value v = parse_json(read_text_file(user_dir + "/session.json"));
  return read_text(v, "token");
}

TEST(ClientLive, AGuestTrainsIsDroppedDialsBackLosesToTheBotAndComesHome) {
  LiveBackend backend(25300);
  ASSERT_NE(backend.port(), 0) << backend.describe();
  // The clock is the real one here, since the backend and the match run as separate processes in
  // real time.
  ShellHarness h(backend.url(), /*manual_clock=*/false, /*auto_guest=*/true);
  ClientMain* c = h.start();
  ASSERT_TRUE(run_until(h, 60, [&] { return c->api().logged_in(); })) << backend.describe();
  EXPECT_TRUE(c->api().express);
  EXPECT_EQ(h.ui().account_state(), "guest");
  const std::string token = c->api().token;

  // The list opens with the current screen and watch appends a name only when it differs from the
  // last, so fifty frames on "wait" leave one entry. A step that may change the screen must be
  // followed by watch, or a short-lived screen goes unrecorded.
  std::vector<std::string> screens{h.ui().screen()};
  auto watch = [&] {
    if (screens.back() != h.ui().screen()) screens.push_back(h.ui().screen());
  };
  h.ui().menus()->play_page()->_pick_side("red", "ia");
  h.ui().menus()->play_page()->ready_button()->pressed.emit();
  ASSERT_TRUE(run_until(h, 60, [&] {
    watch();
    return c->connector().status == S::PLAYING;
  })) << backend.describe();
  h.tree.frame();
  watch();
  EXPECT_TRUE(c->match().training());
  EXPECT_TRUE(c->match().match_joined());
  // Kept to show below that the return used the same seat (equal token) through a new dial (higher
  // count).
  const std::string join_token = c->connector().join_token;
  const int64_t dials = c->connector().dial_count;

  // The connection drops; the client dials back in with its token.
  c->connector().close();
  h.tree.frame();
  watch();
  EXPECT_TRUE(c->match().reconnecting());
  EXPECT_EQ(h.ui().screen(), "wait");
  // rfind with position 0 is a starts-with test; the seconds that follow depend on the real clock
  // and are left out.
  EXPECT_EQ(h.ui().wait_screen()->status().rfind("Reconnexion à ta partie…", 0), 0u);
  // The match may already be decided by the time the client is back, so OVER is accepted as well
  // as PLAYING.
  ASSERT_TRUE(run_until(h, 60, [&] {
    watch();
    return c->connector().status == S::PLAYING || c->connector().status == S::OVER;
  })) << backend.describe();
  EXPECT_GT(c->connector().dial_count, dials);
  EXPECT_EQ(c->connector().join_token, join_token);
  EXPECT_GT(c->match().reconnect_left(), 100.0);

  // Idle: the training bot wins; the end page shows and stays after the
  // server has closed the connection.
  ASSERT_TRUE(run_until(h, 240, [&] {
    watch();
    return h.ui().podium()->visible();
  })) << backend.describe();
  EXPECT_EQ(h.ui().podium()->title(), "DÉFAITE…");
  // Reconnecting needs a match URL, so with the URL emptied the closing of the connection, awaited
  // next, is not taken for a drop and the end page stays up.
  EXPECT_TRUE(c->match().match_url().empty()) << "a finished match is never dialled again";
  ASSERT_TRUE(run_until(h, 30, [&] {
    watch();
    return c->connector().status == S::DISCONNECTED;
  }));
  // A late change of screen would be caught twice: by the checks after the loop and by an extra
  // name in the recorded list.
  for (int i = 0; i < 30; ++i) {
    h.tree.frame();
    watch();
    sleep_ms(2);
  }
  EXPECT_EQ(h.ui().screen(), "game");
  EXPECT_TRUE(h.ui().podium()->visible());

  // Home, and the account shows the match: the loss's experience and gold.
  h.ui().podium()->home_button()->pressed.emit();
  h.tree.frame();
  watch();
  EXPECT_EQ(h.ui().screen(), "home");
  EXPECT_FALSE(h.ui().podium()->visible());
  // In order: home at the start, wait until the match is entered, game, wait after the forced
  // close, game again, and home after the podium's button.
  const std::vector<std::string> expected{"home", "wait", "game", "wait", "game", "home"};
  EXPECT_EQ(screens, expected);
  int64_t xp = 0;
  // The account is asked for again only while the experience is 0 and no request is out, so
  // refreshes do not pile up before the report has landed.
  ASSERT_TRUE(run_until(h, 30, [&] {
    xp = read_whole(c->api().user_data, "xp", 0);
    if (xp > 0 || c->api().in_flight() > 0) return xp > 0;
    c->api().me();  // the result report may land after the first refresh
    return false;
  })) << c->api().user_data.dump();
  EXPECT_EQ(xp, 40);
  EXPECT_EQ(read_whole(object_at(c->api().user_data, "balances"), "gold", 0), 205);
  // Asked of the backend directly with the guest's token, so the check does not rest on what the
  // client believes.
  const HttpReply matches = backend.call("GET", "/matches", token);
  const Value reply = parse_json(matches.body);
  const Value& list = member(reply, "matches");
  ASSERT_TRUE(list.is_array() && !list.empty()) << matches.body;
  EXPECT_EQ(read_text(list[0], "result"), "loss");
  EXPECT_EQ(read_text(parse_json(backend.call("GET", "/queue", token).body), "status"), "idle");
}

TEST(ClientLive, CancellingAQueueLeavesNobodyQueued) {
  LiveBackend backend(25500);
  ASSERT_NE(backend.port(), 0) << backend.describe();
  struct Case {
    const char* what;
    // The other value used, -1, makes the test wait first until the queue line starts with
    // "Recherche", the wording that comes with a poll's "waiting" reply.
    int frames_before_cancel;  ///< 0: in the frame of the press, while the join is out
  };
  const Case cases[] = {{"while the join is out", 0}, {"while waiting for a seat", -1}};
  ShellHarness h(backend.url(), false, true);
  ClientMain* c = h.start();
  ASSERT_TRUE(run_until(h, 60, [&] { return c->api().logged_in(); })) << backend.describe();
  const std::string token = c->api().token;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    h.ui().menus()->play_page()->ready_button()->pressed.emit();
    // The queue flag stands as soon as the button is pressed, before a frame has run; the cancel
    // below clears it just as promptly.
    EXPECT_TRUE(c->match().in_queue());
    if (k.frames_before_cancel < 0) {
      ASSERT_TRUE(run_until(h, 20, [&] { return c->match().queue_status().rfind("Recherche", 0) == 0; }));
      EXPECT_EQ(read_text(parse_json(backend.call("GET", "/queue", token).body), "status"), "waiting");
    }
    h.tree.frame();
    EXPECT_EQ(h.ui().screen(), "wait");
    h.ui().wait_screen()->cancel_button()->pressed.emit();
    EXPECT_FALSE(c->match().in_queue());
    // in_flight can pass through zero between one request and the next, so twenty more frames run
    // and zero is awaited again before the backend is asked.
    ASSERT_TRUE(run_until(h, 20, [&] { return c->api().in_flight() == 0; }));
    for (int i = 0; i < 20; ++i) h.tree.frame();
    ASSERT_TRUE(run_until(h, 5, [&] { return c->api().in_flight() == 0; }));
    EXPECT_EQ(read_text(parse_json(backend.call("GET", "/queue", token).body), "status"), "idle");
    EXPECT_EQ(h.ui().screen(), "home");
  }
}

TEST(ClientLive, TheStoredSessionIsResumedOrKeptAsTheBackendAnswers) {
  LiveBackend backend(25700);
  ASSERT_NE(backend.port(), 0) << backend.describe();
  ScratchDir shared;
  // The blocks up to the 503 one share this directory and run in order, each new shell acting as a
  // restart of the client; the later ones rely on the token the first one stored.
  const std::string dir = shared.file("user");
  std::string guest_pseudo, guest_token;
  {
    SCOPED_TRACE("no stored token: a guest is made");
    ShellHarness h(backend.url(), true, true, dir);
    ClientMain* c = h.start();
    ASSERT_TRUE(run_until(h, 60, [&] { return c->api().logged_in(); }, true)) << backend.describe();
    EXPECT_TRUE(c->api().express);
    guest_pseudo = c->api().pseudo;
    guest_token = stored_token(dir);
    EXPECT_EQ(guest_token, c->api().token);
  }
  {
    SCOPED_TRACE("a stored token the backend knows: resumed");
    ShellHarness h(backend.url(), true, true, dir);
    ClientMain* c = h.start();
    // The token is taken at once; the session stands once the backend answered.
    ASSERT_TRUE(run_until(h, 30, [&] { return !c->api().pseudo.empty(); }, true));
    EXPECT_TRUE(c->api().logged_in());
    EXPECT_EQ(c->api().pseudo, guest_pseudo);
    EXPECT_EQ(stored_token(dir), guest_token);
  }
  {
    SCOPED_TRACE("a match in progress after a restart: rejoined");
    // Started over HTTP while no shell is running, so the client can learn of this match only from
    // the backend once it starts.
    const HttpReply t = http_call(backend.port(), "POST", "/api/training", R"({"hero": "melee", "mode": "1v1"})",
                                  {{"Authorization", "Bearer " + guest_token}});
    ASSERT_EQ(t.status, 200) << t.body;
    ShellHarness h(backend.url(), false, true, dir);
    ClientMain* c = h.start();
    ASSERT_TRUE(run_until(h, 60, [&] { return c->connector().status == S::PLAYING; })) << backend.describe();
    EXPECT_EQ(c->connector().join_token, read_text(object_at(parse_json(t.body), "match"), "join_token"));
    EXPECT_TRUE(c->match().training());
    EXPECT_EQ(h.ui().screen(), "game");
    c->_on_ui_action("home", Value());
    EXPECT_EQ(c->connector().status, S::DISCONNECTED);
  }
  {
    SCOPED_TRACE("the backend cannot be reached: logged out, token kept, tried again later");
    ShellHarness h("http://127.0.0.1:9/api", true, true, dir);
    ClientMain* c = h.start();
    ASSERT_TRUE(run_until(h, 30, [&] { return c->session().resume_pending(); }, true));
    EXPECT_FALSE(c->api().logged_in());
    EXPECT_EQ(h.ui().account_state(), "anon");
    EXPECT_EQ(stored_token(dir), guest_token) << "a guest never loses the key to his account";
    for (int i = 0; i < 30; ++i) h.frame();
    EXPECT_FALSE(c->api().logged_in());
    // The running client is pointed at the live backend, and a single frame longer than
    // NOTIFY_POLL_S makes the next try due on the manual clock.
    c->api().base_url = backend.url();
    h.frame(ClientMain::NOTIFY_POLL_S + 0.5);
    ASSERT_TRUE(run_until(h, 30, [&] { return !c->api().pseudo.empty(); }, true));
    EXPECT_TRUE(c->api().logged_in());
    EXPECT_EQ(c->api().pseudo, guest_pseudo);
  }
  {
    SCOPED_TRACE("the backend fails (503): logged out, token kept, no guest");
    HeldServer server;
    ShellHarness h(server.url(), true, true, dir);
    ClientMain* c = h.start();
    ASSERT_TRUE(run_until(h, 10, [&] {
      server.requests_seen();
      return server.received_text().find("GET /api/me") != std::string::npos;
    }, true));
    server.answer_all(503, R"({"error": "maintenance"})");
    ASSERT_TRUE(run_until(h, 10, [&] { return c->session().resume_pending(); }, true));
    for (int i = 0; i < 30; ++i) {
      h.frame();
      server.requests_seen();
    }
    // A new guest's token would replace the stored one, so neither the guest request nor the
    // challenge may have been sent.
    EXPECT_EQ(server.received_text().find("/api/guest"), std::string::npos);
    EXPECT_EQ(server.received_text().find("/api/pow"), std::string::npos);
    EXPECT_FALSE(c->api().logged_in());
    EXPECT_EQ(stored_token(dir), guest_token);
    server.shut();
  }
  {
    SCOPED_TRACE("a stored token the backend refuses: deleted, and a new guest is made");
    ScratchDir other;
    ShellHarness h(backend.url(), true, true, other.file("user"));
    ClientMain* c = h.start(true, "not-a-real-token");
    // logged_in would end the wait too early: it is already true once the stored token is taken,
    // before the backend has refused it.
    ASSERT_TRUE(run_until(h, 60, [&] { return c->api().express; }, true)) << backend.describe();
    EXPECT_TRUE(c->api().logged_in());
    EXPECT_NE(c->api().pseudo, guest_pseudo);
    EXPECT_EQ(stored_token(other.file("user")), c->api().token);
  }
}

}  // namespace
}  // namespace vh
