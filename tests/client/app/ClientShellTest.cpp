// The client shell without a backend: the status text and screen table on a
// manual clock, map loading, the screen host's screens, toasts and menu
// relay, the router's argument rules, a second press while a request is out,
// and a page freed while a reply is on its way.
#include <gtest/gtest.h>

#include "client/audio/GameAudio.h"
#include "tests/ClientShellSupport.h"

namespace vh {
namespace {

using namespace client;
using namespace testing_support;
using S = NetClient::Status;

// Counts overlapping matches, because the search resumes one character after the last hit: "aa"
// occurs twice in "aaa". An empty part matches at each position including the end, so it gives the
// text's length plus one.
int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// --- the root: status text and screen -----------------------------------------------------

TEST(ClientRoot, StartsOnTheHomeScreenOfflineWithTheFirstMap) {
  ShellHarness h;
  ClientMain* c = h.start();
  ASSERT_TRUE(c->start_errors().empty());
  ASSERT_TRUE(c->started());
  EXPECT_EQ(c->map().id, "map_1v1");
  for (int i = 0; i < 5; ++i) h.frame();
  EXPECT_EQ(h.ui().screen(), "home");
  EXPECT_EQ(c->match().status_text(), "Hors ligne");
  EXPECT_FALSE(c->api().logged_in()) << "no guest with the flag set";
  EXPECT_EQ(h.ui().account_state(), "anon");
  // The first call in the view's log is the fit, so the starting map was framed before anything
  // else was asked of the view.
  EXPECT_EQ(h.log.calls.front(), "fit_view()");
}

TEST(ClientRoot, StatusTextAndScreenFollowTheConnection) {
  // One row is a forced connection state with the text and screen it must give. An empty url means
  // that the client has no match to return to, which is what separates "Hors ligne" from a first
  // dial being retried.
  struct Case {
    const char* what;
    bool queued;
    S status;
    bool joined;
    const char* url;
    const char* error;
    const char* text;
    const char* screen;
  };
  const Case cases[] = {
      {"queued", true, S::DISCONNECTED, false, "", "", "Recherche…\n7 s d'attente", "wait"},
      {"queued wins over a connection", true, S::PLAYING, true, "ws://x/", "", "Recherche…\n7 s d'attente", "wait"},
      {"dropped", false, S::DISCONNECTED, true, "ws://x/", "", "Reconnexion à ta partie…\nencore 118 s", "wait"},
      {"redialling after a drop", false, S::CONNECTING, true, "ws://x/", "", "Reconnexion à ta partie…\nencore 118 s",
       "wait"},
      {"first dial tried again", false, S::DISCONNECTED, false, "ws://x/", "", "Connexion…", "wait"},
      {"offline", false, S::DISCONNECTED, false, "", "", "Hors ligne", "home"},
      {"offline with a reason", false, S::DISCONNECTED, false, "", "refused", "Hors ligne (refused)", "home"},
      {"dialling", false, S::CONNECTING, false, "ws://x/", "", "Connexion…", "wait"},
      {"seated", false, S::WAITING, false, "ws://x/", "", "En attente d'un adversaire… (joueur 1)", "wait"},
      {"playing", false, S::PLAYING, true, "ws://x/", "", "En jeu · joueur 1, équipe 0", "game"},
      {"over", false, S::OVER, true, "", "", "Partie terminée", "game"},
  };
  ShellHarness h;
  ClientMain* c = h.start();
  h.frame();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    probe(c).in_queue = k.queued;
    probe(c).queue_status = "Recherche…";
    // The start of the wait is set afresh for each row. The clock then moves 7.9 s, and the
    // expected line says 7 s because waiting time is rounded down.
    probe(c).queue_since_ms = static_cast<int64_t>(h.clock.now() * 1000);
    // Only the clock advances; no frame runs inside the loop. A frame would let the client act on
    // the forced state, for example by dialling, and change it before it is read.
    h.clock.advance(7.9);
    c->connector().status = k.status;
    c->connector().player_id = 1;
    c->connector().team = 0;
    c->connector().error_message = k.error;
    probe(c).match_joined = k.joined;
    probe(c).match_url = k.url;
    // Time left is rounded up, the opposite of time waited: 117.2 gives "encore 118 s", so the
    // line does not show 0 while a fraction of a second remains.
    probe(c).reconnect_left = 117.2;
    EXPECT_EQ(c->match().status_text(), k.text);
    EXPECT_EQ(c->match().screen_for_status(), k.screen);
    // Reconnecting takes three things together: the match was joined, its URL is still held, and
    // the connection is down or being dialled. The "first dial tried again" row fails the first,
    // and the "over" row has neither a URL nor a broken connection.
    EXPECT_EQ(c->match().reconnecting(), k.joined && *k.url && (k.status == S::DISCONNECTED || k.status == S::CONNECTING));
  }
  // The last row leaves the connector in OVER; the forced state is taken back so that the shell
  // closes down from an ordinary offline one.
  probe(c).in_queue = false;
  probe(c).match_url.clear();
  c->connector().status = S::DISCONNECTED;
  c->connector().error_message.clear();
}

TEST(ClientRoot, TheQueueLineCountsWholeSecondsOnTheClock) {
  ShellHarness h;
  ClientMain* c = h.start();
  h.frame();
  probe(c).in_queue = true;
  probe(c).queue_status = "Mise en file (Solo)…";
  probe(c).queue_since_ms = static_cast<int64_t>(h.clock.now() * 1000);
  // 0.999 s still reads as 0 s; the 0.002 s added below makes 1.001 s and turns the line to 1 s.
  // The two frames sit on either side of the change.
  h.frame(0.999);
  EXPECT_EQ(h.ui().wait_screen()->status(), "Mise en file (Solo)…\n0 s d'attente");
  EXPECT_EQ(h.ui().screen(), "wait");
  h.frame(0.002);
  EXPECT_EQ(h.ui().wait_screen()->status(), "Mise en file (Solo)…\n1 s d'attente");
  probe(c).in_queue = false;
  h.frame();
  EXPECT_EQ(h.ui().screen(), "home");
}

TEST(ClientRoot, LoadMapKeepsTheCurrentMapForAnUnknownOrUnsafeId) {
  struct Case {
    const char* id;
    bool ok;
  };
  // The first row moves off the map loaded at the start, so the refused ids are tried with map_2v2
  // current, and a fallback to the default map would show. The id with "../" ends in the name of a
  // real map and is refused all the same.
  const Case cases[] = {{"map_2v2", true}, {"map_nowhere", false}, {"../maps/map_1v1", false}, {"", false},
                        {"map_1v1", true}};
  ShellHarness h;
  ClientMain* c = h.start();
  h.frame();
  std::string current = c->map().id;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    EXPECT_EQ(c->load_map(k.id), k.ok);
    if (k.ok) {
      current = k.id;
      // The log grows from row to row, so the order is read from its end: the old view is cleared,
      // then the new map is fitted.
      EXPECT_EQ(h.log.calls[h.log.calls.size() - 2], "clear_view()");
      EXPECT_EQ(h.log.last(), "fit_view()");
    } else {
      // The refused id is quoted as it came, so the empty id leaves nothing after the colon.
      EXPECT_EQ(h.ui().toast_label()->text(), std::string("Carte inconnue : ") + k.id);
    }
    EXPECT_EQ(c->map().id, current);
  }
}

TEST(ClientRoot, AMatchNamingAnUnknownMapIsLeftWithOneToast) {
  ShellHarness h;
  ClientMain* c = h.start();
  h.frame();
  probe(c).match_url = "ws://127.0.0.1:9/";
  probe(c).reconnect_left = ClientMain::RECONNECT_WINDOW_S;
  // A redial far in the future keeps the connection out of this case; the map name set on the
  // connector is the only thing the frame can react to.
  probe(c).reconnect_in = 100.0;
  c->connector().map_id = "map_gone";
  h.frame();
  EXPECT_EQ(h.ui().toast_label()->text(), "Carte inconnue : map_gone");
  EXPECT_TRUE(c->match().match_url().empty()) << "the match is left";
  // The label is blanked so that a repeated toast would write its text again and be seen in the
  // ten frames that follow.
  h.ui().toast_label()->set_text("");
  for (int i = 0; i < 10; ++i) h.frame();
  EXPECT_EQ(h.ui().toast_label()->text(), "") << "no toast every frame";
  EXPECT_EQ(c->map().id, "map_1v1");
  // The next match is not refused for the map the left one named.
  c->match().enter_match(Value{{"ws_url", "ws://127.0.0.1:9/"}, {"join_token", "t"}});
  for (int i = 0; i < 3; ++i) h.frame();
  // The URL surviving three frames shows that the earlier map name no longer counts. Had it been
  // kept on the connector, the first frame would have left this match too.
  EXPECT_FALSE(c->match().match_url().empty());
  EXPECT_NE(h.ui().toast_label()->text(), "Carte inconnue : map_gone");
  c->match().leave_match();
}

TEST(ClientRoot, WindowResizesReachTheRootOnlyWhileItIsInTheTree) {
  ShellHarness h;
  ClientMain* c = h.start();
  h.frame();
  h.log.calls.clear();
  // The harness window gets a square shape, which changes the canvas and is logged as "canvas".
  // The next size, 1100 by 1000, keeps the same canvas and is logged as "same": the root is told
  // of both kinds of resize.
  h.tree.window().set_pixel_size(1000, 1000);
  EXPECT_EQ(h.log.last(), "resized(canvas)");
  EXPECT_EQ(h.tree.window().canvas_size().x, 1080.0f) << "a square window takes the compact canvas";
  h.tree.window().set_pixel_size(1100, 1000);
  EXPECT_EQ(h.log.last(), "resized(same)") << "still the compact canvas";
  // Out of the tree (and then freed), the root hears no more resizes.
  std::unique_ptr<ui::Node> out = c->detach();
  // detach hands ownership to out, so the harness's plain pointer is cleared before the node is
  // destroyed below; otherwise it would dangle.
  h.root = nullptr;
  h.log.calls.clear();
  h.tree.window().set_pixel_size(1920, 1080);
  EXPECT_TRUE(h.log.calls.empty());
  // The detached root is shut down by hand before it is freed, since it is no longer part of the
  // harness's tree.
  static_cast<ClientMain*>(out.get())->shut_down(100);
  out.reset();
  // One more resize after the root is gone. A listener still registered for it would now run on
  // freed memory, which the earlier resize, made while the node was alive, could not reveal.
  h.tree.window().set_pixel_size(1280, 720);
}

TEST(ClientRoot, TheWindowGoesFullscreenWhenTheSettingSaysSo) {
  for (bool on : {false, true}) {
    ShellHarness h;
    // The setting is written before start, because the window mode is checked right after it, with
    // no frame in between. A new harness for each value keeps one run's settings and window out of
    // the other.
    ClientSettings(h.dir.file("settings")).set_value("fullscreen", on);
    h.start();
    EXPECT_EQ(h.tree.window().fullscreen(), on);
  }
}

TEST(ClientRoot, ASnapshotIsAppliedOnceAndReadIntoRecords) {
  ShellHarness h;
  ClientMain* c = h.start();
  h.frame();
  c->connector().snapshot = parse_json(R"({"tick": 42, "match_over": false, "winner_team": -1,
    "players": [{"id": 0, "team": 0, "alive": true, "pseudo": "Ana", "gold": 12.5, "bravery": 3.0, "pop": 4},
                {"id": 1, "team": 1, "alive": true, "pseudo": "Bot"}, "not a player"],
    "nodes": {"c0": {"owner": 0, "hp": 100.0, "hp_max": 100.0}}, "groups": []})");
  // The counter marks a snapshot as new. It stays at 1 over the two frames below, so the second
  // frame has nothing to apply and the log must hold a single apply_snapshot(42).
  c->connector().snapshot_count = 1;
  c->connector().player_id = 0;
  c->connector().team = 0;
  h.frame();
  h.frame();
  int applied = 0;
  // The comparison adds 1 for a matching call and 0 otherwise, so other view calls in the log do
  // not disturb the count.
  for (const std::string& call : h.log.calls) applied += call == "apply_snapshot(42)";
  EXPECT_EQ(applied, 1);
  const MatchSnapshot& s = c->snapshot_records();
  // Three entries came in and two records come out: the plain string in the players list is
  // skipped without spoiling its neighbours. own is set by comparing ids with the connector's
  // player_id, here 0.
  ASSERT_EQ(s.players.size(), 2u);
  EXPECT_TRUE(s.players[0].own);
  EXPECT_DOUBLE_EQ(s.players[0].gold, 12.5);
  EXPECT_FALSE(s.players[1].own);
  ASSERT_EQ(s.nodes.size(), 1u);
  // In the snapshot the nodes are an object, and a node's id is its key; the record has to carry
  // it as a field.
  EXPECT_EQ(s.nodes[0].id, "c0");
  EXPECT_EQ(h.ui().state.tick, 42);
  EXPECT_EQ(h.ui().my_id, 0);
}

TEST(ClientRoot, APageRetryDueOnAnotherPageIsSpent) {
  ShellHarness h;
  ClientMain* c = h.start();
  h.frame();
  // The retry is armed for the shop while the home page is showing. Once it falls due it is
  // dropped without a refresh, and it is not held back until the shop is opened.
  c->polls().arm_page_retry("shop");
  h.frame(ClientMain::PAGE_RETRY_S + 0.1);
  EXPECT_TRUE(c->polls().retry_what().empty());
  for (const std::string& call : h.log.calls) EXPECT_NE(call, "refresh_shop()");
}

// --- life cycle without a backend ------------------------------------------------------------

TEST(ClientLifeCycle, ASeatWithoutAddressDialsNothing) {
  ShellHarness h;
  ClientMain* c = h.start();
  h.frame();
  c->match().enter_match(Value{{"ws_url", ""}, {"join_token", "t"}, {"training", false}});
  EXPECT_EQ(h.ui().toast_label()->text(), "URL invalide");
  EXPECT_EQ(c->connector().status, S::DISCONNECTED);
  // A value that is not an object is ignored altogether. The seat before it had no address but its
  // join token was still taken, so "t" must remain.
  c->match().enter_match(Value("not a seat"));
  EXPECT_EQ(c->connector().join_token, "t");
  c->match().leave_match();
}

TEST(ClientLifeCycle, TrainingSeatsStartTheTutorialOnceAndLeavingClearsIt) {
  ShellHarness h;
  ClientMain* c = h.start();
  h.frame();
  // The three seats in this test share one shell on purpose: skipping the tutorial in the first
  // must still count when the second is entered.
  c->match().enter_match(Value{{"ws_url", "ws://127.0.0.1:9/"}, {"join_token", "t"}, {"training", true}});
  EXPECT_TRUE(c->match().training());
  EXPECT_TRUE(c->tutorial().running);
  EXPECT_TRUE(h.ui().tutorial_visible());
  EXPECT_TRUE(h.ui().tutorial_replayable());
  c->_on_ui_action("tutorial_skip", Value());
  EXPECT_FALSE(h.ui().tutorial_visible());
  EXPECT_TRUE(c->tutorial().was_completed());
  c->match().leave_match();
  // Both the training flag and the replay offer belong to the match being left. The replay offer
  // comes back with the next training seat even though the tutorial itself does not start, and
  // stays off for an ordinary seat.
  EXPECT_FALSE(c->match().training());
  EXPECT_FALSE(h.ui().tutorial_replayable());
  c->match().enter_match(Value{{"ws_url", "ws://127.0.0.1:9/"}, {"join_token", "t"}, {"training", true}});
  EXPECT_FALSE(c->tutorial().running) << "a completed tutorial stays off";
  EXPECT_TRUE(h.ui().tutorial_replayable());
  c->match().leave_match();
  c->match().enter_match(Value{{"ws_url", "ws://127.0.0.1:9/"}, {"join_token", "t"}, {"training", false}});
  EXPECT_FALSE(h.ui().tutorial_replayable());
  c->match().leave_match();
}

TEST(ClientLifeCycle, LeavingForgetsTheMatchSoNothingOfItComesBack) {
  ShellHarness h;
  ClientMain* c = h.start();
  h.frame();
  // A finished match, a count of 7 and two events are put in place with no frame before
  // leave_match, so none of it has been consumed. Whatever leaving failed to drop would be handed
  // out by the first frame after it.
  c->connector().snapshot = parse_json(R"({"tick": 9, "match_over": true, "winner_team": 1, "players": []})");
  c->connector().snapshot_count = 7;
  c->connector().events = parse_json(R"([{"type": "capture"}, {"type": "capture"}])");
  c->match().leave_match();
  // Cleared after leaving, so that the log holds only what the following frames do.
  h.log.calls.clear();
  for (int i = 0; i < 5; ++i) h.frame();
  for (const std::string& call : h.log.calls) {
    EXPECT_NE(call.rfind("handle_event", 0), 0u) << call;
    EXPECT_NE(call.rfind("apply_snapshot", 0), 0u) << call;
  }
  EXPECT_EQ(h.ui().screen(), "home");
}

TEST(ClientLifeCycle, DroppedAfterJoiningCountsTheWindowDownThenGivesUp) {
  ShellHarness h;
  ClientMain* c = h.start();
  h.frame();
  probe(c).match_url = "ws://127.0.0.1:9/";
  probe(c).match_joined = true;
  probe(c).reconnect_left = 3.0;
  probe(c).reconnect_in = 100.0;  // no try in this case: the window alone
  // One second off 3.0 leaves 2.0, shown as 2 s. The next frame takes 2.5 s, more than is left, so
  // the window runs out and the match is given up with a toast.
  h.frame(1.0);
  EXPECT_TRUE(c->match().reconnecting());
  EXPECT_EQ(h.ui().screen(), "wait");
  EXPECT_EQ(h.ui().wait_screen()->status(), "Reconnexion à ta partie…\nencore 2 s");
  h.frame(2.5);
  EXPECT_FALSE(c->match().reconnecting());
  EXPECT_TRUE(c->match().match_url().empty());
  EXPECT_EQ(h.ui().toast_label()->text(), "La partie n'a pas pu être rejointe");
  h.frame();
  EXPECT_EQ(h.ui().screen(), "home");
}

// --- the screen host -----------------------------------------------------------------------

TEST(ScreenHost, ScreensShowOneAtATimeWithTheirMusicOnce) {
  ShellHarness h;
  ClientMain* c = h.start();
  ASSERT_NE(c->context().audio, nullptr);
  GameAudio& audio = *c->context().audio;
  h.frame();
  GameUi& ui = h.ui();
  EXPECT_EQ(ui.screen(), "home");
  EXPECT_FALSE(ui.hud()->visible());
  EXPECT_TRUE(ui.menus()->visible());
  EXPECT_TRUE(ui.menus()->home_page()->visible());
  EXPECT_EQ(ui.menus()->current_page, "home");
  EXPECT_EQ(ui.podium()->parent(), ui.root()) << "the podium lies beside the screens";
  ui.show_screen("wait");
  EXPECT_TRUE(ui.wait_screen()->visible());
  EXPECT_FALSE(ui.menus()->visible());
  ui.set_status("Connexion…\nà l'instant");
  EXPECT_EQ(ui.wait_screen()->status(), "Connexion…\nà l'instant");
  // Sounds already played are skipped by starting the count at this index of the log.
  const size_t before = audio.play_log().size();
  ui.show_screen("game");
  EXPECT_TRUE(ui.hud()->visible());
  EXPECT_FALSE(ui.wait_screen()->visible());
  EXPECT_FALSE(ui.menus()->visible());
  EXPECT_EQ(audio.current_track(), "battle");
  // Showing the screen that is already up must not restart anything: match_start is expected once
  // for the two calls.
  ui.show_screen("game");
  std::vector<std::string> log = audio.play_log();
  int starts = 0;
  for (size_t i = before; i < log.size(); ++i) starts += log[i] == "match_start";
  EXPECT_EQ(starts, 1);
  ui.show_end(true);
  EXPECT_TRUE(ui.podium()->visible());
  EXPECT_EQ(ui.podium()->title(), "VICTOIRE !");
  const size_t sounds = audio.play_log().size();
  // The first result stands. A later end with the opposite outcome neither plays a sound nor
  // changes the title.
  ui.show_end(false);
  EXPECT_EQ(audio.play_log().size(), sounds) << "a second end plays nothing";
  EXPECT_EQ(ui.podium()->title(), "VICTOIRE !");
  ui.show_screen("home");
  EXPECT_FALSE(ui.podium()->visible());
  EXPECT_TRUE(ui.menus()->home_page()->visible());
  EXPECT_EQ(audio.current_track(), "menu");
}

TEST(ScreenHost, ToastsReplaceEachOtherAndHideAfterTheirTime) {
  ShellHarness h;
  h.start();
  h.frame();
  GameUi& ui = h.ui();
  struct Step {
    double advance;
    const char* toast;  ///< shown at this step, or null
    bool ok;
    bool visible_after;
    const char* text_after;
  };
  // On the running clock the toasts come at 0 and 1.0 s, and the checks follow at 3.4, 4.4 and 4.6
  // s. At 4.4 s the first toast's 3.5 s are over, so visibility there proves that the second
  // started its own count.
  const Step steps[] = {
      {0.0, "Premier", false, true, "Premier"},
      {1.0, "Second", true, true, "Second"},
      {2.4, nullptr, false, true, "Second"},  // 3.4 s after the first, 2.4 s after the second
      {1.0, nullptr, false, true, "Second"},  // 3.4 s after the second
      {0.2, nullptr, false, false, "Second"},  // past 3.5 s
  };
  for (const Step& s : steps) {
    h.frame(s.advance);
    if (s.toast) {
      ui.toast(s.toast, s.ok);
      EXPECT_EQ(ui.toast_label()->color(), s.ok ? GameUi::TOAST_OK : GameUi::TOAST_BAD);
    }
    // A frame with no time in it lets the shell take in the new toast without using up any of its
    // 3.5 s.
    h.frame(0.0);
    EXPECT_EQ(ui.toast_visible(), s.visible_after) << s.advance;
    // Hiding leaves the label's text alone, so the last row still expects "Second"; visibility has
    // to be asked separately.
    EXPECT_EQ(ui.toast_label()->text(), s.text_after);
  }
  ui.set_hint("Choisis une cible");
  EXPECT_TRUE(ui.hint_label()->visible());
  ui.set_hint("");
  EXPECT_FALSE(ui.hint_label()->visible());
}

TEST(ScreenHost, TheMenuRelayPassesItsKindsAndTurnsFourItself) {
  // One row is an action raised by the menus and what the screen host passes on. The value null in
  // out_arg means that the argument is dropped, as for "home", which is sent with 12 and comes out
  // bare.
  struct Case {
    const char* kind;
    Value arg;
    const char* out_kind;  ///< "" when nothing is emitted
    Value out_arg;
  };
  // lobby_ready leaves as "play", and a bare mode is widened to an object with ranked true. The
  // menus' own "play" and "create" are not let through, so a page has to use lobby_ready to start
  // a queue.
  const Case cases[] = {
      {"lobby_ready", Value{{"mode", "2v2"}, {"ranked", true}}, "play", Value{{"mode", "2v2"}, {"ranked", true}}},
      {"lobby_ready", Value("3v3"), "play", Value{{"mode", "3v3"}, {"ranked", true}}},
      {"home", Value(12), "home", Value()},
      {"open_party", Value(), "party_poll", Value()},
      {"toast", Value("Bravo"), "", Value()},
      {"buy_pack", Value::array({"p1", "gems"}), "buy_pack", Value::array({"p1", "gems"})},
      {"party_team", Value{{"pseudo", "Ana"}, {"team", 1}}, "party_team", Value{{"pseudo", "Ana"}, {"team", 1}}},
      {"play", Value("1v1"), "", Value()},
      {"create", Value("fighter"), "", Value()},
      {"nothing_like_it", Value(1), "", Value()},
  };
  ShellHarness h;
  h.start();
  h.frame();
  GameUi& ui = h.ui();
  // The exact size makes a change to the relay table show up here; a kind added to it also needs a
  // route, which the router's first test checks.
  EXPECT_EQ(GameUi::RELAYED_KINDS().size(), 49u);
  std::vector<std::pair<std::string, Value>> out;
  ui.action.connect([&](const std::string& k, const Value& a) { out.emplace_back(k, a); });
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    out.clear();
    ui.menus()->action.emit(k.kind, k.arg);
    // Tests the first character, so an empty string means that nothing is expected.
    if (*k.out_kind) {
      ASSERT_EQ(out.size(), 1u);
      EXPECT_EQ(out[0].first, k.out_kind);
      EXPECT_TRUE(same_value(out[0].second, k.out_arg)) << out[0].second.dump();
    } else {
      EXPECT_TRUE(out.empty());
    }
  }
  // No row after "toast" writes to the label, so its text can still be read once the loop is done.
  EXPECT_EQ(ui.toast_label()->text(), "Bravo");
  EXPECT_EQ(ui.toast_label()->color(), GameUi::TOAST_OK) << "pages' toasts take the success tint";
}

TEST(ScreenHost, ThePageHostShowsOnlyItsPagesAndKeepsRosterHeroes) {
  ShellHarness h;
  ClientMain* c = h.start();
  h.frame();
  MenuScreens* m = h.ui().menus();
  std::vector<std::string> out;
  m->action.connect([&](const std::string& k, const Value&) { out.push_back(k); });
  // An unknown page name changes nothing and raises no action, so the shell does not go on to load
  // data for a page that is not there.
  m->show_page("no_such_page");
  EXPECT_EQ(m->current_page, "home");
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(m->party_active());
  m->set_hero_choice("no_such_hero");
  EXPECT_EQ(m->hero_choice(), "melee");
  // Checked first because the next line takes the first key of the roster, which an empty one does
  // not have.
  ASSERT_FALSE(c->data().heroes.empty());
  const std::string other = c->data().heroes.begin().key();
  m->set_hero_choice(other);
  EXPECT_EQ(m->hero_choice(), other);
  EXPECT_TRUE(out.empty()) << "a hero choice emits nothing";
  // No trophies are given, and the banner shows 0 for them.
  m->set_wallet(Value{{"gold", 205}, {"gems", 3}});
  HomePage* home = m->home_page();
  EXPECT_EQ(home->banner_amount("gold") + "/" + home->banner_amount("gems") + "/" + home->banner_amount("trophy"),
            "205/3/0");
  // An account's balances replace the wallet as a whole: with only gold 7 given, the 3 gems from
  // before go back to 0 instead of staying.
  h.ui().set_account(Value{{"pseudo", "Ana"}, {"level", 3}, {"balances", {{"gold", 7}}}});
  EXPECT_EQ(home->card()->pseudo_text(), "Ana");
  EXPECT_EQ(home->banner_amount("gold") + "/" + home->banner_amount("gems") + "/" + home->banner_amount("trophy"),
            "7/0/0");
}

TEST(ScreenHost, TheHomePageAndWaitScreenButtonsEmitTheirActions) {
  ShellHarness h;
  h.start();
  h.frame();
  GameUi& ui = h.ui();
  std::vector<std::pair<std::string, Value>> out;
  ui.action.connect([&](const std::string& k, const Value& a) { out.emplace_back(k, a); });
  // VS IA trains; VS ALÉATOIRE queues.
  LobbyPage* play = ui.menus()->play_page();
  // The opponent chosen for the red side decides which action the same ready button raises: "ia"
  // gives play_training, "random" gives play with the mode and ranked flag.
  play->_pick_side("red", "ia");
  play->ready_button()->pressed.emit();
  play->_pick_side("red", "random");
  play->ready_button()->pressed.emit();
  // The signal is emitted on the button itself, so the wait screen and the podium need not be
  // showing.
  ui.wait_screen()->cancel_button()->pressed.emit();
  ui.podium()->home_button()->pressed.emit();
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].first, "play_training");
  EXPECT_EQ(out[1].first, "play");
  EXPECT_TRUE(same_value(out[1].second, Value{{"mode", "1v1"}, {"ranked", true}}));
  EXPECT_EQ(out[2].first, "cancel_wait");
  EXPECT_EQ(out[3].first, "home");
  EXPECT_TRUE(out[3].second.is_null());
}

// --- the router ----------------------------------------------------------------------------

TEST(Router, EveryKindOfTheTableIsRoutedOnce) {
  std::set<std::string> kinds;
  // insert reports false for a kind already in the set, so a kind listed twice fails with its name
  // instead of quietly shadowing the other entry.
  for (const ClientMain::Route& r : ClientMain::ROUTES()) EXPECT_TRUE(kinds.insert(r.kind).second) << r.kind;
  EXPECT_EQ(kinds.size(), 77u);
  // The converse is not required: 77 kinds are routed and 49 relayed, since some actions come from
  // elsewhere than the menus, such as the podium's "home".
  for (const std::string& k : GameUi::RELAYED_KINDS()) EXPECT_TRUE(kinds.count(k)) << k << " is relayed, not routed";
}

TEST(Router, ArgumentsOfTheWrongTypeMakeNoCall) {
  struct Case {
    const char* kind;
    Value arg;
    const char* call;  ///< "" when nothing may be called
  };
  // Wrong input is treated in two ways. Some fields degrade: a pseudo of 5 in "save" becomes an
  // empty text and the call is made. Others stop the call: an id given as "3" does. Whole numbers
  // may come as 4 or 4.0, but 4.5 and "4" are refused. A null mode for open_ladder means 1v1,
  // while 3 is an error.
  const Case cases[] = {
      {"login", Value{{"email", "a@b.c"}, {"password", "pw"}}, "login('a@b.c')"},
      {"login", Value("a@b.c"), ""},
      {"save", Value{{"email", "a@b.c"}, {"pseudo", 5}, {"password", "x"}}, "save('a@b.c','')"},
      {"save", Value::array({"a"}), ""},
      {"forgot_password", Value(7), "forgot_password('')"},
      {"forgot_password", Value{{"email", "a@b.c"}}, "forgot_password('a@b.c')"},
      {"open_ladder", Value(), "open_ladder('1v1')"},
      {"open_ladder", Value("2v2"), "open_ladder('2v2')"},
      {"open_ladder", Value(3), ""},
      {"save_bio", Value("Salut"), "save_bio('Salut')"},
      {"save_bio", Value(Value::object()), ""},
      {"open_player", Value(12), ""},
      {"page_shown", Value("shop"), "page_shown('shop')"},
      {"buy_skin", Value("knight"), "buy_skin('knight','gold')"},
      {"buy_skin", Value::array({"knight", "gems"}), "buy_skin('knight','gems')"},
      {"buy_skin", Value::array({"knight", 3}), ""},
      {"buy_pack", Value("p1"), ""},
      {"buy_pack", Value::array({"p1", "gold"}), "buy_pack('p1','gold')"},
      {"king_save", Value{{"hair", "h1"}}, "king_save({\"hair\":\"h1\"})"},
      {"king_save", Value("h1"), ""},
      {"king_buy", Value{{"slot", "hair"}, {"piece", "h2"}}, "king_buy('hair','h2')"},
      {"standard_buy", Value(true), ""},
      {"hero_choice", Value(1), ""},
      {"friend_accept", Value(4), "friend_accept(4)"},
      {"friend_accept", Value(4.0), "friend_accept(4)"},
      {"friend_accept", Value(4.5), ""},
      {"friend_accept", Value("4"), ""},
      {"unblock", Value(), ""},
      {"send_message", Value{{"pseudo", "Ana"}, {"body", "yo"}}, "send_message('Ana','yo')"},
      {"send_message", Value("yo"), ""},
      {"send_squad_message", Value{{"id", 3}, {"body", ":)"}}, "send_squad_message(3,':)')"},
      {"send_squad_message", Value{{"id", "3"}, {"body", ":)"}}, ""},
      {"squad_add", Value{{"id", 2}, {"pseudo", "Bo"}}, "squad_add(2,'Bo')"},
      {"squad_rename", Value{{"name", "Les As"}}, ""},
      {"squad_kick", Value{{"id", 2}, {"pseudo", "Bo"}}, "squad_kick(2,'Bo')"},
      {"squad_create", Value(3), "squad_create(3)"},
      {"squad_create", Value("3"), ""},
      {"squad_play", Value::array({1}), ""},
      {"party_create", Value("2v2"), "party_create('2v2','')"},
      {"party_create", Value{{"mode", "1v1"}, {"opponent", "ia"}}, "party_create('1v1','ia')"},
      {"party_create", Value(2), ""},
      {"party_ready", Value(true), "party_ready(true)"},
      {"party_ready", Value(1), ""},
      {"party_ready", Value("true"), ""},
      {"party_team", Value{{"pseudo", "Ana"}, {"team", 1}}, "party_team('Ana',1)"},
      {"party_team", Value{{"pseudo", "Ana"}, {"team", "1"}}, ""},
      {"party_join", Value(1234), ""},
      {"create", Value("fighter"), "create('fighter')"},
      {"create", Value(), ""},
      {"unit_info", Value(Value::array()), ""},
      {"send", Value("c3"), "send(\"c3\")"},
      {"send", Value{{"node", "c3"}, {"counts", {{"fighter", 2}}}}, "send({\"node\":\"c3\",\"counts\":{\"fighter\":2}})"},
      {"build_confirm", Value{{"building", "tower"}, {"site", "c4"}}, "build_confirm('tower','c4')"},
      {"build_confirm", Value("tower"), ""},
      {"repair", Value::array({"tower", "c4"}), ""},
      {"upgrade_unit", Value(2), ""},
      {"upgrade_building", Value("forge"), "upgrade_building('forge')"},
      {"castle", Value(99), "castle()"},
      {"close_panel", Value(), "close_panel()"},
      {"no_such_kind", Value(), ""},
  };
  ShellHarness h;
  ClientMain* c = h.start();
  h.frame();
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.kind) + " " + k.arg.dump());
    // The log starts empty for each row, so one expected call means exactly one, and a refused
    // argument must leave no trace.
    h.log.calls.clear();
    c->_on_ui_action(k.kind, k.arg);
    if (*k.call) {
      ASSERT_EQ(h.log.calls.size(), 1u);
      EXPECT_EQ(h.log.calls[0], k.call);
    } else {
      EXPECT_TRUE(h.log.calls.empty()) << h.log.last();
    }
  }
}

TEST(Router, LeavingAndTheTutorialActionsReachTheLifeCycle) {
  ShellHarness h;
  ClientMain* c = h.start();
  h.frame();
  probe(c).in_queue = true;
  c->_on_ui_action("cancel_wait", Value());
  EXPECT_FALSE(c->match().in_queue());
  probe(c).match_url = "ws://127.0.0.1:9/";
  // The argument of "home" is ignored; leaving works the same with a text, a number or nothing.
  c->_on_ui_action("home", Value("anything"));
  EXPECT_TRUE(c->match().match_url().empty());
  // Replay works without a match, and the index is compared with the one it started from, so the
  // test does not depend on the tutorial's first step.
  c->_on_ui_action("tutorial_replay", Value());
  EXPECT_TRUE(c->tutorial().running);
  EXPECT_TRUE(h.ui().tutorial_visible());
  const int64_t first = c->tutorial().index;
  c->_on_ui_action("tutorial_next", Value());
  EXPECT_EQ(c->tutorial().index, first + 1);
  // The login is set by hand, and the card gets a name first, so that its return to "Joueur" shows
  // that logging out cleared it.
  c->api().token = "tok";
  c->api().pseudo = "Ana";
  h.ui().set_account_state("guest", "Ana");
  h.ui().set_account(Value{{"pseudo", "Ana"}});
  c->_on_ui_action("logout", Value());
  EXPECT_FALSE(c->api().logged_in());
  EXPECT_EQ(h.ui().account_state(), "anon");
  EXPECT_EQ(h.ui().menus()->home_page()->card()->pseudo_text(), "Joueur");
  // A number is not an address and is dropped silently, whereas an empty text reaches the address
  // check and is answered with a toast.
  c->_on_ui_action("connect", Value(5));
  EXPECT_EQ(c->connector().status, S::DISCONNECTED);
  c->_on_ui_action("connect", Value(""));
  EXPECT_EQ(h.ui().toast_label()->text(), "URL invalide");
}

// --- requests in flight ----------------------------------------------------------------------

TEST(InFlight, ASecondPressWhileAPlayOrTrainingRequestIsOutDoesNothing) {
  HeldServer server;
  ShellHarness h(server.url());
  ClientMain* c = h.start();
  c->api().token = "held-token";  // logged in: the press goes straight to its request
  for (int i = 0; i < 3; ++i) h.frame();
  struct Case {
    const char* first;
    const char* second;
  };
  // All four pairings are tried, because the two requests go to different addresses and must still
  // exclude one another.
  const Case cases[] = {{"play_training", "play_training"}, {"play_training", "play"}, {"play", "play"},
                        {"play", "play_training"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.first) + " then " + k.second);
    c->_on_ui_action(k.first, Value("1v1"));
    // Ten frames let the first request reach the server, which holds the reply back. The second
    // press then falls squarely into the time when an answer is awaited.
    for (int i = 0; i < 10; ++i) {
      h.frame();
      server.requests_seen();
    }
    c->_on_ui_action(k.second, Value("1v1"));
    for (int i = 0; i < 10; ++i) {
      h.frame();
      server.requests_seen();
    }
    server.requests_seen();
    const std::string seen = server.received_text();
    // Both addresses are summed, so a second request of the other kind would be counted as well.
    // One per row also relies on answered requests being gone from received_text, as the server is
    // shared by the rows.
    EXPECT_EQ(occurrences(seen, "POST /api/training") + occurrences(seen, "POST /api/queue"), 1) << seen;
    // The request fails; the client is at rest again.
    server.answer_all(500, R"({"error": "non"})");
    // The loop is bounded: a client that stays busy runs out of frames and fails the checks below
    // instead of hanging the test.
    for (int i = 0; i < 30 && (c->api().in_flight() > 0 || c->match().entering()); ++i) h.frame();
    // Cancelling may send a request of its own. The loop after it answers whatever arrives, so
    // that the next row starts with nothing in flight.
    c->_on_ui_action("cancel_wait", Value());
    for (int i = 0; i < 30 && c->api().in_flight() > 0; ++i) {
      h.frame();
      server.requests_seen();
      server.answer_all(200, "{}");
    }
    ASSERT_EQ(c->api().in_flight(), 0);
    EXPECT_FALSE(c->match().entering());
    EXPECT_FALSE(c->match().in_queue());
  }
}

TEST(InFlight, PlayAndTrainingSendTheModeTheirArgumentNames) {
  struct Case {
    const char* kind;
    Value arg;
    const char* request;  ///< the request line
    const char* body;     ///< what its body holds
  };
  // The mode may come in an object or as a bare text, where ranked is taken as true. A mode
  // outside the known ones, such as "4v4", an empty text or a number falls back to 1v1 instead of
  // blocking the request.
  const Case cases[] = {
      {"play", Value{{"mode", "2v2"}, {"ranked", true}}, "POST /api/queue", R"("mode":"2v2","hero":"melee","ranked":true)"},
      {"play", Value{{"mode", "3v3"}, {"ranked", false}}, "POST /api/queue", R"("mode":"3v3","hero":"melee","ranked":false)"},
      {"play", Value("3v3"), "POST /api/queue", R"("mode":"3v3","hero":"melee","ranked":true)"},
      {"play", Value("4v4"), "POST /api/queue", R"("mode":"1v1")"},
      {"play", Value::object(), "POST /api/queue", R"("mode":"1v1","hero":"melee","ranked":true)"},
      {"play_training", Value(""), "POST /api/training", R"("mode":"1v1")"},
      {"play_training", Value(), "POST /api/training", R"("mode":"1v1")"},
      {"play_training", Value("2v2"), "POST /api/training", R"("mode":"2v2")"},
      {"play_training", Value(7), "POST /api/training", R"("mode":"1v1")"},
  };
  HeldServer server;
  ShellHarness h(server.url());
  ClientMain* c = h.start();
  c->api().token = "held-token";
  h.frame();
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.kind) + " " + k.arg.dump());
    c->_on_ui_action(k.kind, k.arg);
    for (int i = 0; i < 30 && occurrences(server.received_text(), k.request) == 0; ++i) {
      h.frame();
      server.requests_seen();
    }
    // Five more frames after the request line appears give the body time to arrive and a duplicate
    // request time to show itself.
    for (int i = 0; i < 5; ++i) {
      h.frame();
      server.requests_seen();
    }
    const std::string seen = server.received_text();
    EXPECT_EQ(occurrences(seen, k.request), 1) << seen;
    EXPECT_NE(seen.find(k.body), std::string::npos) << seen;
    // The refusal ends the attempt, so the client leaves the queue by itself and the next row can
    // press again without a cancel.
    server.answer_all(409, R"({"error": "occupé"})");
    for (int i = 0; i < 30 && (c->api().in_flight() > 0 || c->match().entering()); ++i) h.frame();
    EXPECT_FALSE(c->match().in_queue());
  }
  // The last row was a training request, so its wording remains, with the backend's reason after
  // the colon.
  EXPECT_EQ(h.ui().toast_label()->text(), "Entraînement impossible : occupé");
}

TEST(InFlight, TheQueueLineFollowsTheQueueReplies) {
  struct Case {
    const char* reply;
    const char* line;
  };
  // The noun follows needed, not waiting: 1/1 is singular and 1/2 plural although one player waits
  // in both. The bare "waiting" reply is filled in as 1 of 2, first in line. An "idle" reply
  // changes the line but does not end the queue.
  const Case cases[] = {
      {R"({"status": "waiting", "waiting": 3, "needed": 4, "position": 2, "squad": "Les As"})",
       "Recherche… (Duo) · 3/4 joueurs en file, 2e · avec « Les As »"},
      {R"({"status": "waiting", "waiting": 1, "needed": 1, "position": 1, "squad": null})",
       "Recherche… (Duo) · 1/1 joueur en file, 1e"},
      {R"({"status": "waiting"})", "Recherche… (Duo) · 1/2 joueurs en file, 1e"},
      {R"({"status": "idle"})", "En attente…"},
  };
  HeldServer server;
  ShellHarness h(server.url());
  ClientMain* c = h.start();
  c->api().token = "held-token";
  h.frame();
  c->_on_ui_action("play", Value{{"mode", "2v2"}, {"ranked", true}});
  // This first wording is set by the press itself, before the server has seen the request.
  EXPECT_EQ(c->match().queue_status(), "Mise en file (Duo)…");
  for (int i = 0; i < 30 && occurrences(server.received_text(), "POST /api/queue") == 0; ++i) {
    h.frame();
    server.requests_seen();
  }
  server.answer_all(200, R"({"ok": true})");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.reply);
    // Up to 200 steps of 0.05 s, ten seconds on the manual clock, bring the next poll due without
    // any real waiting.
    for (int i = 0; i < 200 && occurrences(server.received_text(), "GET /api/queue") == 0; ++i) {
      h.frame(0.05);
      server.requests_seen();
    }
    ASSERT_EQ(occurrences(server.received_text(), "GET /api/queue"), 1);
    server.answer_all(200, k.reply);
    // The reply is taken in with steps of a millisecond, at most 0.03 s in all, so that the next
    // poll does not start while this one is being checked.
    for (int i = 0; i < 30 && c->api().in_flight() > 0; ++i) h.frame(0.001);
    EXPECT_EQ(c->match().queue_status(), k.line);
    EXPECT_TRUE(c->match().in_queue());
  }
  // A failed poll ends the queue with its reason.
  for (int i = 0; i < 200 && occurrences(server.received_text(), "GET /api/queue") == 0; ++i) {
    h.frame(0.05);
    server.requests_seen();
  }
  server.answer_all(500, R"({"error": "panne"})");
  for (int i = 0; i < 30 && c->match().in_queue(); ++i) h.frame(0.001);
  EXPECT_FALSE(c->match().in_queue());
  EXPECT_EQ(h.ui().toast_label()->text(), "File interrompue : panne");
}

TEST(InFlight, TwoGuestRequestsMakeOneAccount) {
  HeldServer server;
  ShellHarness h(server.url());
  ClientMain* c = h.start();
  h.frame();
  Task<bool> a = c->session().ensure_guest();
  // Asked before a frame has run, so the first call cannot have finished. The second has to join
  // it: a challenge of its own would make the count below 2 and could end in two accounts.
  Task<bool> b = c->session().ensure_guest();
  for (int i = 0; i < 10; ++i) {
    h.frame();
    server.requests_seen();
  }
  EXPECT_EQ(server.requests_seen(), 1) << "one challenge asked";
  server.answer_all(503, R"({"error": "plus tard"})");
  for (int i = 0; i < 60 && !(a.done() && b.done()); ++i) h.frame();
  ASSERT_TRUE(a.done() && b.done());
  // Both callers get the outcome of the shared attempt; get is called only after done has been
  // checked for the two tasks.
  EXPECT_FALSE(a.get());
  EXPECT_FALSE(b.get());
  EXPECT_EQ(h.ui().toast_label()->text().rfind("Connexion impossible : ", 0), 0u) << h.ui().toast_label()->text();
}

TEST(InFlight, AReconnectionTryAsksWhetherTheSeatStillStands) {
  struct Case {
    const char* what;
    int status;
    const char* reply;
    bool left;           ///< the match is given up
    const char* url;     ///< the match URL afterwards (when kept)
    const char* token;   ///< the join token afterwards
  };
  // Only a clear "idle" gives the match up. An error from the backend says nothing about the seat,
  // so the dial goes ahead with the old address, and an empty match object replaces neither the
  // address nor the token.
  const Case cases[] = {
      {"the seat is gone", 200, R"({"status": "idle"})", true, "", "t1"},
      {"the backend fails: the try goes on", 500, R"({"error": "panne"})", false, "ws://127.0.0.1:9/a", "t1"},
      {"the seat moved", 200, R"({"status": "matched", "match": {"ws_url": "ws://127.0.0.1:9/b", "join_token": "t2"}})",
       false, "ws://127.0.0.1:9/b", "t2"},
      {"a seat without fields keeps ours", 200, R"({"status": "matched", "match": {}})", false, "ws://127.0.0.1:9/a",
       "t1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Server and shell are made anew for each row, so a forced match state or an open request
    // cannot leak into the next.
    HeldServer server;
    ShellHarness h(server.url());
    ClientMain* c = h.start();
    c->api().token = "held-token";
    h.frame();
    // A match joined, then dropped.
    probe(c).match_url = "ws://127.0.0.1:9/a";
    c->connector().join_token = "t1";
    probe(c).match_joined = true;
    probe(c).reconnect_left = ClientMain::RECONNECT_WINDOW_S;
    // A delay of 0 makes a reconnection try due on the next frame, and the question to the backend
    // comes before the dial.
    probe(c).reconnect_in = 0.0;
    // Taken before the first frame, so that the check below can demand exactly one further dial.
    const int64_t dials = c->connector().dial_count;
    for (int i = 0; i < 30 && occurrences(server.received_text(), "GET /api/queue") == 0; ++i) {
      h.frame();
      server.requests_seen();
    }
    // The home-screen poll may ask too; every ask gets the same answer.
    server.answer_all(k.status, k.reply);
    for (int i = 0; i < 30 && c->api().in_flight() > 0; ++i) {
      h.frame();
      server.requests_seen();
      server.answer_all(k.status, k.reply);
    }
    EXPECT_EQ(c->match().match_url(), k.url);
    // The token is checked in the given-up case too: leaving empties the match URL but keeps "t1"
    // on the connector.
    EXPECT_EQ(c->connector().join_token, k.token);
    if (k.left) {
      EXPECT_EQ(h.ui().toast_label()->text(), "Partie terminée");
      h.frame();
      EXPECT_EQ(h.ui().screen(), "home");
    } else {
      EXPECT_EQ(c->connector().dial_count, dials + 1) << "dialled again";
      EXPECT_EQ(h.ui().screen(), "wait");
    }
    c->match().leave_match();
  }
}

/// Frames until the account refresh of a left match has reached the server.
bool frames_until_account_request(ShellHarness& h, HeldServer& server) {
  // Gives up after 30 frames and then returns false, as it also does when more than one request
  // for the account has been sent.
  for (int i = 0; i < 30 && occurrences(server.received_text(), "GET /api/me") == 0; ++i) {
    h.frame();
    server.requests_seen();
  }
  return occurrences(server.received_text(), "GET /api/me") == 1;
}

TEST(InFlight, ANodeFreedWhileItsReplyIsOnTheWayIsNeverWrittenTo) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*free)(ShellHarness&);
  };
  const Case cases[] = {
      {"the page host, with the home page in it", [](ShellHarness& h) { h.ui().menus()->queue_free(); }},
      {"the whole screen host", [](ShellHarness& h) { h.root->ui()->queue_free(); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    HeldServer server;
    ShellHarness h(server.url());
    ClientMain* c = h.start();
    c->api().token = "held-token";
    h.frame();
    // Leaving a match refreshes the account into the home page.
    c->match().leave_match();
    ASSERT_TRUE(frames_until_account_request(h, server));
    k.free(h);
    // queue_free only requests the removal. Carrying it out here makes certain that the node is
    // gone before the reply is sent, and not at some later frame.
    h.tree.flush_frees();
    server.answer_all(200, R"({"user": {"pseudo": "Ana", "level": 2, "balances": {"gold": 5}}})");
    for (int i = 0; i < 30 && c->api().in_flight() > 0; ++i) h.frame();
    EXPECT_EQ(c->api().in_flight(), 0);
    // Without this check the test would also pass if the reply had been lost along with the page.
    EXPECT_EQ(c->api().pseudo, "Ana") << "the reply arrived";
    // The frames and what is left go on.
    for (int i = 0; i < 5; ++i) h.frame();
    // Null in the second case, where the whole screen host was freed. In the first it still stands
    // without its menus, and the calls below go through the places that would normally reach into
    // them.
    if (GameUi* ui = c->ui()) {
      EXPECT_EQ(ui->menus(), nullptr);
      ui->show_screen("wait");
      ui->show_screen("home");
      ui->set_account(Value{{"pseudo", "Bo"}});
      ui->show_end(false);
    }
  }
}

}  // namespace
}  // namespace vh
