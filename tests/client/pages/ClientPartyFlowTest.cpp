// The private-lobby handlers and polls of the client root against a scripted
// loopback backend: what each room action calls and shows, the guard on a
// second create or join, a room of bots whose opponent cannot be set, the
// opening poll that brings the player's hero into the room, a started match
// entered once with the room cleared, the chat fetched only while open, and
// the pace of the home screen's polls, also after a failure.
#include <gtest/gtest.h>

#include <map>

#include "client/flows/HomePolls.h"
#include "client/flows/PartyFlow.h"
#include "client/pages/HomePage.h"
#include "client/pages/PrivateLobbyWindow.h"
#include "client/pages/RoomChat.h"
#include "tests/ClientShellSupport.h"

namespace vh {
namespace {

using namespace client;
using namespace testing_support;

/// A loopback backend that answers each request from a table keyed by
/// "METHOD /path" (404 for anything else) and keeps every request it saw
/// as "METHOD /path body".
class ScriptedBackend {
 public:
  // One scripted answer: the HTTP status and the raw JSON body sent back as they stand.
  struct Reply {
    int status;
    std::string body;
  };
  // Looked up when a request is answered, not when it is sent, so a test may set or replace a
  // reply after triggering the call, as long as serve() has not run in between.
  std::map<std::string, Reply> replies;
  // In order of completion. The body part is empty for a GET, so such an entry ends with the space
  // after its path.
  std::vector<std::string> seen;

  ScriptedBackend() {
    // Fills port_ as well as returning the socket. url() is only usable after this, which is why
    // the fixture builds the harness after the backend.
    fd_ = listen_on_loopback(port_);
  }
  ~ScriptedBackend() {
    for (auto& c : conns_) ::close(c.fd);
    ::close(fd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api"; }

  /// Takes new connections and answers every whole request received.
  void serve() {
    // Client and backend share one thread, taking turns, so nothing here may block: a wait for a
    // connection or for bytes would stop the client that has to send them. Each poll therefore has
    // a timeout of 0 and the loop ends as soon as nothing is pending.
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0) break;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) break;
      conns_.push_back({c, ""});
    }
    // A request may arrive in pieces over several calls of serve(). Its bytes stay in Conn::in
    // until answer() finds it whole; then the socket is closed and the entry erased, the iterator
    // moving on through the result of erase().
    for (auto it = conns_.begin(); it != conns_.end();) {
      pollfd p{it->fd, POLLIN, 0};
      while (::poll(&p, 1, 0) > 0) {
        char buf[4096];
        const ssize_t n = ::read(it->fd, buf, sizeof buf);
        // A closed peer keeps the socket readable with 0 bytes, so without this break the loop
        // would spin forever.
        if (n <= 0) break;
        it->in.append(buf, static_cast<size_t>(n));
      }
      if (!answer(*it)) {
        ++it;
        continue;
      }
      ::close(it->fd);
      it = conns_.erase(it);
    }
  }
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    // Cuts at the second space, which drops the body: "POST /api/private {...}" becomes "POST
    // /api/private". A GET, whose body is empty, loses just its trailing space.
    for (const std::string& s : seen) out.push_back(s.substr(0, s.find(' ', s.find(' ') + 1)));
    return out;
  }

 private:
  struct Conn {
    int fd;
    std::string in;
  };
  // Returns false, leaving the connection untouched, while the request is incomplete. Once it is
  // whole, records it, writes the scripted reply and returns true so that serve() closes the
  // socket.
  bool answer(Conn& c) {
    const size_t head_end = c.in.find("\r\n\r\n");
    if (head_end == std::string::npos) return false;
    const std::string head = c.in.substr(0, head_end);
    size_t length = 0;
    // Header names may come in either case; both spellings are 16 characters long, which is the
    // offset used to reach the number. Without the header the length stays 0 and the request is
    // whole at its blank line.
    for (const char* name : {"Content-Length: ", "content-length: "})
      if (const size_t at = head.find(name); at != std::string::npos) length = std::stoul(head.substr(at + 16));
    // The 4 is the blank line "\r\n\r\n" between head and body. With a head of 100 bytes and a
    // length of 20, the request is whole from 124 bytes on.
    if (c.in.size() < head_end + 4 + length) return false;
    const std::string line = head.substr(0, head.find("\r\n"));
    // Drops the protocol version: "GET /api/private HTTP/1.1" gives the key "GET /api/private".
    // The match in the table is exact, so "/api/private" does not answer for "/api/private/join".
    const std::string key = line.substr(0, line.rfind(' '));
    seen.push_back(key + " " + c.in.substr(head_end + 4, length));
    const auto found = replies.find(key);
    const Reply r = found == replies.end() ? Reply{404, R"({"error": "inconnu"})"} : found->second;
    // One reply per connection: "Connection: close" announces the close that serve() does next,
    // and Content-Length counts the body in bytes, so accented text is measured correctly.
    const std::string reply = "HTTP/1.1 " + std::to_string(r.status) +
                              " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                              std::to_string(r.body.size()) + "\r\n\r\n" + r.body;
    (void)!::write(c.fd, reply.data(), reply.size());
    return true;
  }
  int fd_ = -1;
  int port_ = 0;
  std::vector<Conn> conns_;
};

const char* IDLE = R"({"status": "idle", "invites": []})";

// A room as the backend would describe it, with Ana, the player under test, as its sole member.
// The mode is 1v1 and the code AB12CD whatever the action asked for, so tests must look at the
// request bodies to check what was sent.
std::string room_json(bool host, const std::string& my_hero = "melee", const std::string& opponent = "friend") {
  return Value{{"status", "lobby"},
               {"invites", Value::array()},
               {"lobby",
                {{"code", "AB12CD"},
                 {"mode", "1v1"},
                 {"is_host", host},
                 {"opponent", opponent},
                 {"members", Value::array({Value{{"pseudo", "Ana"}, {"me", true}, {"host", host}, {"team", 0},
                                                 {"hero", my_hero}}})}}}}
      .dump();
}

/// A started client root with the real handlers, signed in with a token
/// the scripted backend takes, on the home screen.
class PartyFlowTest : public ::testing::Test {
 protected:
  PartyFlowTest() : h(backend.url()) {}
  void SetUp() override {
    // With recording off, the actions reach the real handlers and so the backend.
    // PeriodsByWhatShows starts its root the default way and reads the harness's call log instead.
    root = h.start(false);
    // Set directly, so no login request shows up among the recorded calls.
    root->api().token = "scripted-token";
    // Queued, the home screen polls nothing: the calls seen are the
    // actions' own (the cases on the polls clear it).
    probe(root).in_queue = true;
    h.frame();
    // Standing answers for requests that do not belong to the room. Without them those calls would
    // get the 404 of an unknown key; room_calls() leaves them out of the comparisons anyway.
    backend.replies["GET /api/notifications"] = {200, R"({"total": 0})"};
    backend.replies["GET /api/queue"] = {200, R"({"status": "idle"})"};
    backend.replies["GET /api/me"] = {200, R"({"user": {"pseudo": "Ana"}})"};
  }
  // Lets outstanding requests finish while the root and the backend both still exist.
  void TearDown() override { settle(); }
  /// Frames until nothing is out (the backend answering between them).
  void settle(int frames = 400) {
    // The backend answers first, then both counters must be zero, then the client gets a frame to
    // take the reply in. The 400 frames of 0.001 s move the scene by at most 0.4 s, well under the
    // 3 s between room polls. Running out of frames is not reported here; the expectations that
    // follow would show it.
    for (int i = 0; i < frames; ++i) {
      backend.serve();
      if (root->frames().waiting() == 0 && root->api().in_flight() == 0) return;
      h.frame(0.001);
    }
  }
  // An unchecked downcast: it holds because SetUp() starts the root with the real handlers, whose
  // social part is a PartyFlow.
  PartyFlow& flow() { return static_cast<PartyFlow&>(social()); }
  SocialHandlers& social() { return *social_of(root); }
  MenuScreens& menus() { return *h.ui().menus(); }
  std::string toast() { return h.ui().toast_label()->text(); }
  // Success and failure toasts differ by colour, so the colour tells which kind was shown.
  bool toast_ok() { return h.ui().toast_label()->color() == GameUi::TOAST_OK; }
  /// The requests of the room (the other polls left out).
  std::vector<std::string> room_calls() {
    // Keeps the order of arrival, so a comparison with the expected list also checks the sequence,
    // for example a create before the change of opponent.
    std::vector<std::string> out;
    for (const std::string& p : backend.paths())
      if (p.find("/private") != std::string::npos) out.push_back(p);
    return out;
  }
  static SocialHandlers* social_of(ClientMain* c);

  // Declared before the harness on purpose: members are built in this order, and the harness takes
  // the backend's address in the constructor. Destruction runs the other way round, so the harness
  // goes first.
  ScriptedBackend backend;
  ShellHarness h;
  ClientMain* root = nullptr;
};

TEST_F(PartyFlowTest, EachRoomActionCallsTheBackendAndShowsItsAnswer) {
  struct Case {
    const char* what;
    const char* kind;
    Value arg;
    std::map<std::string, ScriptedBackend::Reply> replies;
    std::vector<std::string> calls;
    std::string toast;  ///< "" when the action shows none
    // Checked only when a toast is expected; for the row without text it has no effect.
    bool ok;
    bool in_room;       ///< the play page shows a room afterwards
  };
  const std::string host_room = room_json(true);
  // After a refused create, join or setting, the client reads the room again and shows what the
  // backend says. That is why the bots row with a refused opponent ends with an error toast and
  // yet in a room: the create succeeded, and the GET returns that room. A refused create reads
  // IDLE and ends outside. A refused invitation makes no such extra call, and a successful one
  // gets "{}", which carries no room, so the page stays as it was.
  const std::vector<Case> cases{
      {"a room with friends", "party_create", Value{{"mode", "2v2"}, {"opponent", "friend"}},
       {{"POST /api/private", {200, host_room}}}, {"POST /api/private"}, "Salon créé : partage le code", true, true},
      {"a room of bots", "party_create", Value{{"mode", "1v1"}, {"opponent", "ia"}},
       {{"POST /api/private", {200, host_room}}, {"POST /api/private/opponent", {200, room_json(true, "melee", "ia")}}},
       {"POST /api/private", "POST /api/private/opponent"}, "Salon créé : partage le code", true, true},
      {"a room of bots whose opponent is refused", "party_create", Value{{"mode", "1v1"}, {"opponent", "ia"}},
       {{"POST /api/private", {200, host_room}},
        {"POST /api/private/opponent", {500, R"({"error": "panne"})"}},
        {"GET /api/private", {200, host_room}}},
       {"POST /api/private", "POST /api/private/opponent", "GET /api/private"}, "Salon : panne", false, true},
      {"a refused room", "party_create", Value("3v3"), {{"POST /api/private", {429, R"({"error": "trop vite"})"}},
                                                        {"GET /api/private", {200, IDLE}}},
       {"POST /api/private", "GET /api/private"}, "Salon : trop vite", false, false},
      {"a code between blanks", "party_join", Value("  ab12cd "), {{"POST /api/private/join", {200, room_json(false)}}},
       {"POST /api/private/join"}, "Salon rejoint", true, true},
      {"a wrong code", "party_join", Value("ZZZ"), {{"POST /api/private/join", {404, R"({"error": "salon introuvable"})"}},
                                                   {"GET /api/private", {200, IDLE}}},
       {"POST /api/private/join", "GET /api/private"}, "Salon : salon introuvable", false, false},
      {"a blank code", "party_join", Value("   "), {}, {}, "Entre le code du salon", false, false},
      {"an invitation sent", "party_invite", Value("Bea"), {{"POST /api/private/invite", {200, "{}"}}},
       {"POST /api/private/invite"}, "Invitation envoyée à Bea", true, false},
      {"an invitation refused", "party_invite", Value("Zed"),
       {{"POST /api/private/invite", {403, R"({"error": "pas ton ami"})"}}}, {"POST /api/private/invite"},
       "Invitation impossible : pas ton ami", false, false},
      {"the host starts", "party_start", Value(), {{"POST /api/private/start", {200, host_room}}},
       {"POST /api/private/start"}, "La partie se lance…", true, true},
      {"leaving", "party_leave", Value(), {{"DELETE /api/private", {200, IDLE}}}, {"DELETE /api/private"},
       "Salon quitté", true, false},
      {"a new mode", "party_mode", Value("2v2"), {{"POST /api/private/mode", {200, host_room}}},
       {"POST /api/private/mode"}, "Mode changé", true, true},
      {"a kick", "party_kick", Value("Bea"), {{"POST /api/private/kick", {200, host_room}}},
       {"POST /api/private/kick"}, "Bea a été exclu", true, true},
      {"teams", "party_team", Value{{"pseudo", "Bea"}, {"team", 1}}, {{"POST /api/private/team", {200, host_room}}},
       {"POST /api/private/team"}, "Équipes mises à jour", true, true},
      {"ready, no text", "party_ready", Value(true), {{"POST /api/private/ready", {200, room_json(false)}}},
       {"POST /api/private/ready"}, "", true, true},
      {"a refused setting polls again", "party_opponent", Value("ia"),
       {{"POST /api/private/opponent", {403, R"({"error": "hôte seulement"})"}}, {"GET /api/private", {200, IDLE}}},
       {"POST /api/private/opponent", "GET /api/private"}, "Salon : hôte seulement", false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case starts outside a room, on the home page and without a toast, so a room, a page
    // change or a text seen afterwards comes from its own action.
    menus().show_party(Value{{"status", "idle"}, {"invites", Value::array({Value{{"code", "X"}}})}});
    menus().show_page("home");
    h.ui().toast("", true);
    backend.seen.clear();
    // Added before the action, over the standing replies, and erased at the end of the case. A
    // later case that makes an unplanned call then gets a 404 instead of a leftover success.
    for (const auto& [key, reply] : k.replies) backend.replies[key] = reply;
    root->_on_ui_action(k.kind, k.arg);
    settle();
    EXPECT_EQ(room_calls(), k.calls);
    EXPECT_EQ(toast(), k.toast);
    if (!k.toast.empty()) {
      EXPECT_EQ(toast_ok(), k.ok);
    }
    EXPECT_EQ(menus().lobby_page->in_room(), k.in_room);
    // Entering or changing a room brings up the play page from the home page set above. Readying
    // is left out of this check; only its room state is compared.
    if (k.in_room && std::string(k.kind) != "party_ready") {
      EXPECT_EQ(menus().current_page, "lobby");
    }
    for (const auto& [key, reply] : k.replies) backend.replies.erase(key);
  }
  // What went into the bodies: the valid mode, the hero, the trimmed code.
  root->_on_ui_action("party_create", Value{{"mode", "9v9"}});
  // Needed between the two actions: a join is ignored while the create is still out. Both now get
  // a 404, the scripted replies being erased, but only the bodies sent matter here.
  settle();
  root->_on_ui_action("party_join", Value(" Ab12 "));
  settle();
  ASSERT_GE(backend.seen.size(), 1u);
  bool create_seen = false, join_seen = false;
  for (const std::string& s : backend.seen) {
    // The space and brace after the path keep out the longer room paths such as /private/opponent.
    // The unknown mode "9v9" must have gone out as "1v1", together with the current hero.
    if (s.rfind("POST /api/private {", 0) == 0) create_seen = s.find(R"("mode":"1v1","hero":"melee")") != std::string::npos;
    // Only the blanks around the code are removed: " Ab12 " goes out as "Ab12", its case
    // untouched.
    if (s.rfind("POST /api/private/join", 0) == 0) join_seen = s.find(R"("code":"Ab12")") != std::string::npos;
  }
  EXPECT_TRUE(create_seen);
  EXPECT_TRUE(join_seen);
}

TEST_F(PartyFlowTest, ASecondCreateOrJoinWhileOneIsOutDoesNothing) {
  backend.replies["POST /api/private"] = {200, room_json(true)};
  backend.replies["POST /api/private/join"] = {200, room_json(false)};
  root->_on_ui_action("party_create", Value{{"mode", "1v1"}});
  // Busy holds from the action itself, before any frame, and lasts until the answer is handled.
  // The backend only answers inside settle(), so the next two actions surely fall in that stretch.
  EXPECT_TRUE(flow().busy());
  root->_on_ui_action("party_create", Value{{"mode", "1v1"}});
  root->_on_ui_action("party_join", Value("AB12CD"));
  settle();
  // The second create and the join are dropped, not queued: neither is sent once the first answer
  // has freed the flow.
  EXPECT_EQ(room_calls(), std::vector<std::string>{"POST /api/private"});
  EXPECT_FALSE(flow().busy());
}

TEST_F(PartyFlowTest, TheOpeningPollBringsMyHeroIntoTheRoom) {
  struct Case {
    const char* what;
    // The hero the backend has for the player in the room, and the one chosen on this client. They
    // are compared only on an opening poll, and an empty room hero counts as nothing to correct.
    std::string room_hero, my_choice;
    bool opening;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases{
      {"another hero in the room", "melee", "tank", true, {"GET /api/private", "POST /api/private/hero"}},
      {"the same hero", "tank", "tank", true, {"GET /api/private"}},
      {"no hero in the room", "", "tank", true, {"GET /api/private"}},
      {"a timed poll leaves it", "melee", "tank", false, {"GET /api/private"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    backend.seen.clear();
    backend.replies["GET /api/private"] = {200, room_json(true, k.room_hero)};
    backend.replies["POST /api/private/hero"] = {200, room_json(true, k.my_choice)};
    // In the first case the room says "melee" and the choice is "tank", so the opening GET is
    // followed by a POST of "tank". The last case has the same pair but a timed poll, which leaves
    // the room's hero alone.
    root->session().set_hero_choice(k.my_choice);
    if (k.opening) {
      menus().open_party();
    } else {
      flow().run_poll(false);
    }
    settle();
    EXPECT_EQ(room_calls(), k.calls);
    if (k.calls.size() == 2) {
      // The hero request comes last, after the GET whose answer caused it.
      EXPECT_NE(backend.seen.back().find(R"("hero":"tank")"), std::string::npos);
    }
  }
}

TEST_F(PartyFlowTest, SignedOutThePollDrawsTheIdleWindowWithoutACall) {
  root->api().token.clear();
  // A room is on show beforehand, so that finding none afterwards proves the poll cleared it. The
  // code field checked at the end belongs to the window's view outside a room.
  menus().show_party(parse_json(room_json(true)));
  menus().open_party();
  settle();
  EXPECT_TRUE(room_calls().empty());
  EXPECT_FALSE(menus().lobby_page->in_room());
  EXPECT_TRUE(menus().party_open());
  EXPECT_NE(menus().lobby_page->party_window()->code_field(), nullptr);
}

TEST_F(PartyFlowTest, AStartedMatchIsEnteredOnceAndTheRoomForgotten) {
  const std::string matched =
      R"({"status": "matched", "invites": [], "match": {"ws_url": "ws://127.0.0.1:9/m", "join_token": "t1"}})";
  // The fixture queues the player to quiet the polls, but a queued client does not enter a room's
  // match, as the end of this test checks.
  probe(root).in_queue = false;
  menus().show_party(parse_json(room_json(true)));
  menus().open_party();
  // In time although the window is already open: the reply is looked up when settle() first serves
  // the request.
  backend.replies["GET /api/private"] = {200, matched};
  settle();
  EXPECT_FALSE(menus().party_open());
  EXPECT_FALSE(menus().lobby_page->in_room()) << "no stale room after the match";
  EXPECT_FALSE(menus().party_active());
  EXPECT_EQ(root->match().match_url(), "ws://127.0.0.1:9/m");
  EXPECT_EQ(root->connector().join_token, "t1");
  // Already on the way into that match: a second "matched" changes nothing.
  const int64_t dials = root->connector().dial_count;
  // Hands the state over directly, as a late poll would. The address is the one already being
  // joined, so no new dial may be counted.
  flow().apply_state(parse_json(matched));
  EXPECT_EQ(root->connector().dial_count, dials);
  // Clears the match address, so that an empty one at the end means the queued client really
  // stayed out.
  root->match().leave_match();
  // Queued: the match is not entered.
  probe(root).in_queue = true;
  flow().apply_state(parse_json(matched));
  EXPECT_TRUE(root->match().match_url().empty());
}

TEST_F(PartyFlowTest, EachRoomStateCountsItsInvitationsInTheBadge) {
  // Counters from the last notification poll: 5 messages, 1 request.
  root->polls().set_counts(parse_json(R"({"messages": 5, "requests": 1, "invites": 0, "total": 6})"));
  // The cases share one root and run in order, so each starts from the counts of the one before.
  // The total is 5 messages plus 1 request plus the invitations: 8 with two of them, then back to
  // 6 when none is left, which shows the old invitations are taken out and not added up.
  struct Case {
    const char* what;
    std::string state;
    int64_t invites, total;
  };
  const std::string invited = R"({"status": "idle", "invites": [{"code": "AB12CD", "from": "Bea"}]})";
  const std::string two = R"({"status": "idle", "invites": [{"code": "A", "from": "Bea"}, {"code": "B", "from": "Cid"}]})";
  const std::vector<Case> cases{
      {"one invitation", invited, 1, 7},
      {"two invitations", two, 2, 8},
      {"none left", IDLE, 0, 6},
      {"a state without a list", R"({"status": "idle"})", 0, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    flow().apply_state(parse_json(k.state));
    // The default of -1 sets a missing counter apart from a real 0.
    EXPECT_EQ(read_whole(root->polls().counts(), "invites", -1), k.invites);
    EXPECT_EQ(read_whole(root->polls().counts(), "total", -1), k.total);
    EXPECT_EQ(h.ui().home()->badge_text(), std::to_string(k.total));
    EXPECT_EQ(root->polls().counts()["messages"], 5) << "the other counters are kept";
  }
}

TEST_F(PartyFlowTest, TheChatIsFetchedOnlyWhileOpenAndAfterEachMessage) {
  const std::string thread = R"({"messages": [{"from": "Bea", "body": "salut"}]})";
  backend.replies["GET /api/private/messages"] = {200, thread};
  backend.replies["POST /api/private/messages"] = {200, "{}"};
  menus().show_party(parse_json(room_json(true)));
  // Asks for a chat refresh with the panel closed, which must send nothing; opening the panel
  // below does the fetch itself.
  root->_on_ui_action("lobby_chat", Value());
  settle();
  EXPECT_TRUE(room_calls().empty()) << "the panel is closed";
  menus().lobby_page->toggle_chat(true);
  settle();
  EXPECT_EQ(room_calls(), std::vector<std::string>{"GET /api/private/messages"});
  EXPECT_EQ(menus().lobby_page->room_chat()->rendered(), 1);
  backend.seen.clear();
  // The blank message is dropped before any request, so the calls recorded come from the second
  // one: its POST, then a GET that brings the thread up to date.
  root->_on_ui_action("send_lobby_message", Value("  "));
  root->_on_ui_action("send_lobby_message", Value("on y va"));
  settle();
  EXPECT_EQ(room_calls(), (std::vector<std::string>{"POST /api/private/messages", "GET /api/private/messages"}));
  backend.seen.clear();
  // A refused message shows the error and does not fetch the thread again, which leaves a single
  // POST.
  backend.replies["POST /api/private/messages"] = {400, R"({"error": "trop long"})"};
  root->_on_ui_action("send_lobby_message", Value("x"));
  settle();
  EXPECT_EQ(room_calls(), std::vector<std::string>{"POST /api/private/messages"});
  EXPECT_EQ(toast(), "Message impossible : trop long");
}

/// The home screen's polls: how many room, chat, social and notification
/// polls run in a stretch of time, by what the page host shows.
TEST(PartyPolls, PeriodsByWhatShows) {
  struct Case {
    const char* what;
    bool room, window, chat, social;
    // With 3 s between polls, 7 s holds three of them, at 0, 3 and 6 s. The next falls at 9 s, so
    // one frame more or less from adding up 0.1 does not change the count.
    double seconds;
    int party, chat_polls, social_polls, notify;
  };
  const std::vector<Case> cases{
      {"a room", true, false, false, false, 7.0, 3, 3, 0, 0},
      {"the window outside a room", false, true, false, false, 7.0, 3, 3, 0, 0},
      {"the social page", false, false, false, true, 7.0, 0, 0, 3, 0},
      {"a room on the social page: the room first", true, false, false, true, 7.0, 3, 3, 0, 0},
      {"nothing open", false, false, false, false, 21.0, 0, 0, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A new client for each case, so no poll timer carries over from the last one. Its default
    // start records handler calls, and the counts come from that log, not from a backend.
    ShellHarness h;
    ClientMain* c = h.start();
    c->api().token = "t";
    h.frame();
    MenuScreens* m = h.ui().menus();
    if (k.social) m->show_page("social");
    if (k.room) m->show_party(parse_json(room_json(true)));
    if (k.window) m->lobby_page->party_window()->open();
    // Drops what opening the page, room or window called by itself; only the calls made during the
    // timed frames are counted.
    h.log.calls.clear();
    for (double t = 0; t < k.seconds; t += 0.1) h.frame(0.1);
    auto count = [&](const std::string& call) {
      return static_cast<int>(std::count(h.log.calls.begin(), h.log.calls.end(), call));
    };
    EXPECT_EQ(count("poll_party()"), k.party);
    EXPECT_EQ(count("poll_party_chat()"), k.chat_polls);
    EXPECT_EQ(count("poll_social()"), k.social_polls);
    // The table's number serves as yes or no here: the notification poll must run or not, but its
    // exact count is left open.
    EXPECT_EQ(count("poll_notifications()") > 0, k.notify > 0);
  }
}

TEST_F(PartyFlowTest, AFailedRoomPollWaitsAWholePeriod) {
  // Queued, the home screen would not poll the room at all.
  probe(root).in_queue = false;
  menus().show_party(parse_json(room_json(true)));
  backend.replies["GET /api/private"] = {500, R"({"error": "panne"})"};
  backend.seen.clear();
  // The backend answers after every frame, so each failure is back long before the next poll is
  // due. The 6.5 s, with at most 0.4 s more from settle(), end before a fourth poll at 9 s.
  for (double t = 0; t < 6.5; t += 0.05) {
    h.frame(0.05);
    backend.serve();
  }
  settle();
  int polls = 0;
  // An exact comparison, since room_calls() also lets through the other paths under /private, such
  // as the chat's.
  for (const std::string& p : room_calls()) polls += p == "GET /api/private";
  EXPECT_EQ(polls, 3) << "at 0 s, 3 s and 6 s, never back to back";
  EXPECT_TRUE(menus().lobby_page->in_room()) << "a failed poll changes nothing";
}

SocialHandlers* PartyFlowTest::social_of(ClientMain* c) { return &c->social(); }

}  // namespace
}  // namespace vh
