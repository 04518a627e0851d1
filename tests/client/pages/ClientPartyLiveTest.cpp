// Private rooms played by two clients in this process against the real
// backend service and its match servers, run as child processes: a room
// made from the play page and joined with its code, both seats, heroes and
// ready marks seen on both sides, the room chat with its unread count, the
// host's start, both players in the same match on opposite teams until one
// side gives up, and no stale room afterwards; an invitation from a friend
// into a room against bots, joined from the window, both on one team, and
// its match started with two bot seats and given up to them.
#include <gtest/gtest.h>

#include <functional>

#include "client/flows/MatchViewController.h"
#include "client/pages/PrivateLobbyWindow.h"
#include "client/pages/RoomChat.h"
#include "tests/LiveBackend.h"

namespace vh {
namespace {

using namespace client;
using namespace testing_support;
using S = NetClient::Status;

/// Two players, each a client root in its own scene tree.
class TwoPlayers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(backend.port(), 0) << backend.describe();
    a = ha.start(/*recording=*/false);
    b = hb.start(/*recording=*/false);
    ASSERT_TRUE(frames(60, [&] { return a->api().logged_in() && b->api().logged_in(); })) << backend.describe();
    ASSERT_TRUE(frames(20, [&] { return !a->api().pseudo.empty() && !b->api().pseudo.empty(); }));
  }
  void TearDown() override {
    for (ClientMain* c : {a, b})
      if (c) c->match().leave_match();
  }
  /// Frames of both clients on the real clock until `done` holds.
  bool frames(double seconds, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      ha.tree.frame();
      hb.tree.frame();
      sleep_ms(2);
    }
    return done();
  }
  static MenuScreens& menus(ShellHarness& h) { return *h.ui().menus(); }
  static LobbyPage& play(ShellHarness& h) { return *menus(h).lobby_page; }
  /// The pseudo on a seat of a client's play page.
  static std::string seat_name(ShellHarness& h, const std::string& side, int i) {
    return play(h).seat(side, i).name->text();
  }
  /// Makes the two accounts friends (each asks the other).
  void befriend() {
    for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
      const HttpReply r = http_call(backend.port(), "POST", "/api/friends/request",
                                    Value{{"pseudo", to->api().pseudo}}.dump(),
                                    {{"Authorization", "Bearer " + from->api().token},
                                     {"Content-Type", "application/json"}});
      ASSERT_EQ(r.status / 100, 2) << r.body;
    }
  }

  LiveBackend backend{25760, "40", {"--match-ports", "10", "--match-abandon-timeout", "2"}};
  ShellHarness ha{backend.url(), /*manual_clock=*/false, /*auto_guest=*/true};
  ShellHarness hb{backend.url(), /*manual_clock=*/false, /*auto_guest=*/true};
  ClientMain* a = nullptr;
  ClientMain* b = nullptr;
};

TEST_F(TwoPlayers, ARoomMadeJoinedChattedStartedAndPlayedOut) {
  // A: VS AMI, then the ready button makes a 1v1 room.
  menus(ha).show_page("lobby");
  play(ha)._pick_side("red", "friend");
  play(ha).ready_button()->pressed.emit();
  ASSERT_TRUE(frames(30, [&] { return play(ha).in_room(); })) << backend.describe();
  EXPECT_EQ(menus(ha).current_page, "lobby");
  const std::string code = read_text(play(ha).room(), "code");
  ASSERT_FALSE(code.empty());
  EXPECT_EQ(play(ha).code_text()->text(), "CODE  " + code);

  // B: the window, the code typed, REJOINDRE.
  menus(hb).open_party();
  ASSERT_TRUE(frames(20, [&] { return play(hb).party_window()->code_field() != nullptr; }));
  play(hb).party_window()->code_field()->set_text(" " + code + " ");
  play(hb).party_window()->join_typed();
  ASSERT_TRUE(frames(30, [&] { return play(hb).in_room(); })) << backend.describe();
  EXPECT_FALSE(menus(hb).party_open()) << "entering the room closes the window";

  // Each sees the other's seat, hero and ready mark (A through its poll).
  ASSERT_TRUE(frames(20, [&] { return seat_name(ha, "red", 0) == b->api().pseudo; }));
  EXPECT_EQ(seat_name(hb, "red", 0), a->api().pseudo);
  EXPECT_EQ(seat_name(hb, "blue", 0), b->api().pseudo);
  EXPECT_EQ(play(ha).seat("red", 0).sub->text(), "Héros : Chevalier");
  EXPECT_EQ(play(hb).seat("red", 0).sub->text(), "Héros : Chevalier") << "B sees A's hero";
  EXPECT_TRUE(play(hb).seat("red", 0).crown->visible()) << "the host's crown";
  EXPECT_TRUE(play(hb).seat("red", 0).check->visible()) << "the host is ready";
  EXPECT_TRUE(play(ha).seat("red", 0).waiting->visible());
  play(hb).ready_button()->pressed.emit();
  ASSERT_TRUE(frames(20, [&] { return play(ha).seat("red", 0).check->visible(); }));
  EXPECT_EQ(play(hb).ready_button()->text(), "PRÊT !");

  // B writes; A, its chat closed, sees the count, and it clears once read.
  play(hb).toggle_chat(true);
  play(hb).room_chat()->message_field()->set_text("salut !");
  play(hb).room_chat()->send_typed();
  ASSERT_TRUE(frames(20, [&] { return play(hb).room_chat()->rendered() == 1; }));
  ASSERT_TRUE(frames(20, [&] { return play(ha).room_chat()->badge()->visible(); }));
  EXPECT_EQ(play(ha).room_chat()->badge_text()->text(), "1");
  play(ha).toggle_chat(true);
  ASSERT_TRUE(frames(20, [&] { return play(ha).room_chat()->rendered() == 1; }));
  play(ha).toggle_chat(false);
  ASSERT_TRUE(frames(20, [&] { return read_whole(play(ha).room(), "unread", -1) == 0; }));
  EXPECT_FALSE(play(ha).room_chat()->badge()->visible());

  // A starts: both in the same match, on opposite teams.
  ASSERT_TRUE(frames(10, [&] { return read_bool(play(ha).room(), "ready", false); }));
  play(ha).ready_button()->pressed.emit();
  ASSERT_TRUE(frames(90, [&] { return a->connector().status == S::PLAYING && b->connector().status == S::PLAYING; }))
      << backend.describe();
  EXPECT_EQ(a->match().match_url(), b->match().match_url());
  EXPECT_NE(a->connector().team, b->connector().team);
  EXPECT_FALSE(play(ha).in_room()) << "entering the match forgets the room";
  EXPECT_FALSE(play(hb).in_room());

  // A raises troops; B sends its king off towards A's castle, then gives
  // the match up: it leaves, and forfeits once the abandon time is over.
  ASSERT_TRUE(frames(30, [&] { return a->snapshot_records().player(a->connector().player_id) != nullptr; }));
  const SnapshotPlayer* pa = a->snapshot_records().player(a->connector().player_id);
  ASSERT_NE(pa, nullptr);
  const std::string a_castle = pa->castle;
  a->_on_ui_action("create", Value("fighter"));
  b->_on_ui_action("king", Value());
  auto& view = dynamic_cast<MatchViewController&>(b->view_control());
  view.map_click(view.view()->display_pos(a_castle));
  frames(1.0, [] { return false; });  // the orders reach the server
  b->_on_ui_action("home", Value());
  ASSERT_TRUE(frames(120, [&] { return ha.ui().podium()->visible(); })) << backend.describe();
  EXPECT_EQ(ha.ui().podium()->title(), "VICTOIRE !");
  // The end page takes presses once it has shown a moment.
  ASSERT_TRUE(frames(10, [&] { return ha.ui().podium()->takes_presses(); }));
  ha.ui().podium()->home_button()->pressed.emit();
  ASSERT_TRUE(frames(30, [&] { return ha.ui().screen() == "home" && hb.ui().screen() == "home"; }))
      << ha.ui().screen() << " / " << hb.ui().screen();

  // The play page shows no stale room and nothing dials the finished match
  // again (the backend keeps the room for another round: it no longer
  // says "matched").
  const int64_t dials_a = a->connector().dial_count, dials_b = b->connector().dial_count;
  frames(8, [] { return false; });
  for (ClientMain* c : {a, b}) {
    const Value state = backend.get("/private", c->api().token);
    EXPECT_NE(read_text(state, "status"), "matched") << state.dump();
  }
  EXPECT_EQ(a->connector().dial_count, dials_a);
  EXPECT_EQ(b->connector().dial_count, dials_b);
  EXPECT_FALSE(play(ha).in_room());
  EXPECT_FALSE(play(hb).in_room());
  EXPECT_FALSE(menus(ha).party_active());
  EXPECT_FALSE(play(ha).code_row()->visible());
}

TEST_F(TwoPlayers, AnInvitationIntoARoomOfBotsJoinedFromTheWindow) {
  befriend();
  // A: a 2v2 room against bots from AMIS and VS IA.
  menus(ha).show_page("lobby");
  play(ha)._cycle_mode();
  play(ha)._pick_side("blue", "friend");
  play(ha)._pick_side("red", "ia");
  play(ha).ready_button()->pressed.emit();
  ASSERT_TRUE(frames(30, [&] { return play(ha).in_room(); })) << backend.describe();
  EXPECT_EQ(read_text(play(ha).room(), "opponent"), "ia");
  EXPECT_EQ(play(ha).seat("red", 0).sub->text(), "BOT");

  // A invites B by pseudo from its window; B's window lists it.
  menus(ha).open_party();
  ASSERT_TRUE(frames(20, [&] { return play(ha).party_window()->pseudo_field() != nullptr; }));
  play(ha).party_window()->pseudo_field()->set_text(b->api().pseudo);
  play(ha).party_window()->invite_typed();
  ASSERT_TRUE(frames(20, [&] { return ha.ui().toast_label()->text() == "Invitation envoyée à " + b->api().pseudo; }));
  menus(hb).open_party();
  ui::Button* join = nullptr;
  ASSERT_TRUE(frames(20, [&] {
    ui::VBoxContainer* body = play(hb).party_window()->body();
    if (!body) return false;
    for (size_t i = 0; i < body->child_count(); ++i)
      if (body->child(i)->name() == "Invitation")
        for (size_t j = 0; j < body->child(i)->child_count(); ++j)
          if (auto* btn = dynamic_cast<ui::Button*>(body->child(i)->child(j))) join = btn;
    return join != nullptr;
  }));
  join->pressed.emit();
  ASSERT_TRUE(frames(30, [&] { return play(hb).in_room(); })) << backend.describe();
  EXPECT_EQ(read_text(play(hb).room(), "code"), read_text(play(ha).room(), "code"));
  // Both on one team: B sees A beside it.
  EXPECT_EQ(seat_name(hb, "blue", 0), a->api().pseudo);
  EXPECT_EQ(seat_name(hb, "blue", 1), b->api().pseudo);
  // The other side shows the bot seats.
  EXPECT_EQ(seat_name(hb, "red", 0), "IA");
  EXPECT_EQ(play(hb).seat("red", 1).sub->text(), "BOT");

  // B readies; once A's page shows B ready (alone against bots A's room was
  // ready already, so its own flag says nothing), A's LANCER starts the
  // match: both on one team, the other team's two seats played by bots.
  play(hb).ready_button()->pressed.emit();
  ASSERT_TRUE(frames(20, [&] {
    const auto& seat = play(ha).seat("blue", 1);
    return seat.name->text() == b->api().pseudo && seat.check->visible();
  })) << play(ha).room().dump();
  EXPECT_TRUE(read_bool(play(ha).room(), "ready", false));
  play(ha).ready_button()->pressed.emit();
  ASSERT_TRUE(frames(90, [&] { return a->connector().status == S::PLAYING && b->connector().status == S::PLAYING; }))
      << ha.ui().toast_label()->text() << "\n" << backend.get("/private", a->api().token).dump() << "\n" << backend.describe();
  EXPECT_EQ(a->match().match_url(), b->match().match_url());
  EXPECT_EQ(a->connector().team, b->connector().team);
  EXPECT_FALSE(play(ha).in_room()) << "entering the match forgets the room";
  EXPECT_FALSE(play(hb).in_room());
  ASSERT_TRUE(frames(30, [&] { return a->snapshot_records().players.size() == 4; }))
      << a->snapshot_records().players.size();
  int64_t foes = 0;
  for (const SnapshotPlayer& p : a->snapshot_records().players) foes += p.team != a->connector().team;
  EXPECT_EQ(foes, 2) << "two bot seats on the other team";

  // Both give the match up: the bots win it, and neither is in a room after.
  a->_on_ui_action("home", Value());
  b->_on_ui_action("home", Value());
  ASSERT_TRUE(frames(60, [&] {
    const Value sa = backend.get("/private", a->api().token), sb = backend.get("/private", b->api().token);
    return read_text(sa, "status") != "matched" && read_text(sb, "status") != "matched";
  })) << backend.describe();
  ASSERT_TRUE(frames(30, [&] { return ha.ui().screen() == "home" && hb.ui().screen() == "home"; }))
      << ha.ui().screen() << " / " << hb.ui().screen();
  const int64_t dials_a = a->connector().dial_count;
  frames(4, [] { return false; });
  EXPECT_EQ(a->connector().dial_count, dials_a) << "the finished match is not dialled again";
  EXPECT_FALSE(play(ha).in_room());
  EXPECT_FALSE(play(hb).in_room());
}

}  // namespace
}  // namespace vh
