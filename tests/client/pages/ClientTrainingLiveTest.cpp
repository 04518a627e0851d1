// A whole training match from the home screen, headless, against the real
// backend service and its match server run as child processes: the presses
// a player makes (the play block, VS IA, the ready button) reach the router
// as actions and start a training match; the idle player loses to the
// training bot; the end page tells the defeat and stays; "home" comes back to
// the home screen; the account's match history lists the match as finished
// with its result. On the way, the hero page shows the backend's catalogue.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "tests/ChildProcess.h"
#include "tests/ClientShellSupport.h"
#include "tests/HttpTestClient.h"
#include "tests/LiveBackend.h"

namespace vh {
namespace {

using namespace client;
using namespace testing_support;
using S = NetClient::Status;
using SteadyClock = std::chrono::steady_clock;
using ui::Button;
using ui::VBoxContainer;

/// The pill of a dropdown's open list for that option key.
Button* pill(LobbyPage* page, const std::string& side, const std::string& key) {
  VBoxContainer* list = page->_dropdowns[side].list;
  for (size_t i = 0; i < list->child_count(); ++i)
    if (list->child(i)->name() == key && !list->child(i)->is_queued_for_free())
      return dynamic_cast<Button*>(list->child(i));
  return nullptr;
}

TEST(ClientTrainingLive, FromHomeThroughVsIaToTheEndPageAndBackHomeWithTheMatchInTheHistory) {
  LiveBackend backend(25620, "40", {"--match-ports", "10"});
  ASSERT_NE(backend.port(), 0) << backend.describe();
  ShellHarness h(backend.url(), /*manual_clock=*/false, /*auto_guest=*/true);
  ClientMain* c = h.start(/*recording=*/false);
  ASSERT_TRUE(run_until(h, 60, [&] { return c->api().logged_in(); })) << backend.describe();
  MenuScreens* menus = h.ui().menus();
  ASSERT_NE(menus, nullptr);

  // The hero page shows the backend's catalogue: the free hero owned and picked.
  menus->home_page()->hero_button()->pressed.emit();
  EXPECT_EQ(menus->current_page, "hero");
  ASSERT_TRUE(run_until(h, 20, [&] { return c->api().in_flight() == 0 && menus->hero_page->owns("melee"); }));
  EXPECT_FALSE(menus->hero_page->owns("ranged"));
  EXPECT_EQ(menus->hero_page->price_of("ranged"), 1000);
  EXPECT_EQ(menus->hero_page->picked(), "melee");
  menus->back_flag("hero")->pressed.emit();
  EXPECT_EQ(menus->current_page, "home");

  // The play block, VS IA in the foes' list, the ready button.
  std::vector<std::string> actions;
  h.ui().action.connect([&](const std::string& kind, const Value&) { actions.push_back(kind); });
  menus->home_page()->start_area()->pressed.emit();
  ASSERT_EQ(menus->current_page, "lobby");
  LobbyPage* play = menus->lobby_page;
  play->_dropdowns["red"].head->pressed.emit();
  ASSERT_TRUE(play->_dropdowns["red"].list->visible());
  Button* vs_ia = pill(play, "red", "ia");
  ASSERT_NE(vs_ia, nullptr);
  vs_ia->pressed.emit();
  EXPECT_EQ(play->foes(), "ia");
  EXPECT_EQ(play->ready_button()->text(), "JOUER VS IA");
  play->ready_button()->pressed.emit();
  ASSERT_FALSE(actions.empty());
  EXPECT_EQ(actions.back(), "play_training");

  std::vector<std::string> screens{h.ui().screen()};
  auto watch = [&] {
    if (screens.back() != h.ui().screen()) screens.push_back(h.ui().screen());
  };
  ASSERT_TRUE(run_until(h, 60, [&] {
    watch();
    return c->connector().status == S::PLAYING;
  })) << backend.describe();
  EXPECT_TRUE(c->match().training());

  // Idle, the player loses to the training bot; the end page says so and
  // stays once the server has closed the finished match.
  ASSERT_TRUE(run_until(h, 240, [&] {
    watch();
    return h.ui().podium()->visible();
  })) << backend.describe();
  EndPage* end = h.ui().podium();
  EXPECT_EQ(end->title(), "DÉFAITE…");
  EXPECT_EQ(end->side(), "red");
  EXPECT_EQ(end->rows("win").size() + end->rows("lose").size(), 2u);
  ASSERT_EQ(end->rows("lose").size(), 1u);
  ASSERT_TRUE(run_until(h, 30, [&] {
    watch();
    return c->connector().status == S::DISCONNECTED;
  }));
  for (int i = 0; i < 20; ++i) {
    h.tree.frame();
    sleep_ms(2);
  }
  EXPECT_EQ(h.ui().screen(), "game");
  EXPECT_TRUE(end->visible());

  // "home" comes back home.
  end->home_button()->pressed.emit();
  h.tree.frame();
  watch();
  EXPECT_EQ(h.ui().screen(), "home");
  EXPECT_EQ(menus->current_page, "home");
  EXPECT_FALSE(end->visible());
  EXPECT_EQ(screens, (std::vector<std::string>{"home", "wait", "game", "home"}));

  // The history the profile reads: the match, finished, lost.
  Value match;
  ASSERT_TRUE(run_until(h, 30, [&] {
    const Value list = member(backend.get("/matches", c->api().token), "matches");
    if (list.is_array() && !list.empty()) match = list[0];
    return !match.is_null() && read_text(match, "status") == "finished";
  })) << match.dump();
  EXPECT_TRUE(read_bool(match, "training", false));
  EXPECT_EQ(read_text(match, "result"), "loss") << match.dump();
  EXPECT_EQ(read_text(match, "mode"), "1v1");
}

// Refusals the play page raises show red on the screen host, hints green.
TEST(ClientPlayPageToasts, RefusalsAreRedAndHintsGreen) {
  ShellHarness h;
  h.start();
  h.frame();
  LobbyPage* play = h.ui().menus()->lobby_page;
  play->show_party(Value{{"status", "lobby"}, {"lobby", Value{{"is_host", false}, {"mode", "2v2"}}}});
  play->change_mode_button()->pressed.emit();
  EXPECT_EQ(h.ui().toast_label()->text(), "Seul l'hôte change le mode.");
  EXPECT_EQ(h.ui().toast_label()->color(), GameUi::TOAST_BAD);
  play->_toggle_ranked();
  EXPECT_EQ(h.ui().toast_label()->text(), "Une partie entre amis n'est jamais classée.");
  EXPECT_EQ(h.ui().toast_label()->color(), GameUi::TOAST_OK);
}

// The hero handlers on the real backend: a guest (200 gold) fetches the
// catalogue, fails to buy a priced hero (402 text) and an unknown one, and
// chooses his free hero; logged out, nothing is asked of the backend.
TEST(ClientTrainingLive, HeroHandlersBuySelectAndCatalogue) {
  LiveBackend backend(25640, "40", {"--match-ports", "10"});
  ASSERT_NE(backend.port(), 0) << backend.describe();
  ShellHarness h(backend.url(), /*manual_clock=*/false, /*auto_guest=*/true);
  ClientMain* c = h.start(/*recording=*/false);
  ASSERT_TRUE(run_until(h, 60, [&] { return c->api().logged_in(); })) << backend.describe();
  MenuScreens* menus = h.ui().menus();
  HeroPage* page = menus->hero_page;
  const int64_t gold = read_whole(object_at(c->api().user_data, "balances"), "gold", -1);
  ASSERT_LT(gold, 1000) << "a new guest cannot pay for the archer";
  auto settle = [&] { return run_until(h, 20, [&] { return c->api().in_flight() == 0 && c->frames().waiting() == 0; }); };

  struct Case {
    const char* what;
    std::string kind, arg;
    std::string toast;
    std::string hero_choice;
  };
  const std::vector<Case> cases{
      {"a priced hero without the gold", "hero_buy", "ranged", "Pas assez d'or : gagne des parties pour en obtenir",
       "melee"},
      {"a hero outside the roster", "hero_buy", "dragon", "Achat impossible : héros inconnu", "melee"},
      {"choosing a hero not owned", "hero_choice", "tank", "Héros non enregistré : héros non possédé", "tank"},
      {"choosing the free hero", "hero_choice", "melee", "", "melee"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    h.ui().toast_label()->set_text("");
    c->_on_ui_action(k.kind, Value(k.arg));
    ASSERT_TRUE(settle());
    EXPECT_EQ(h.ui().toast_label()->text(), k.toast);
    EXPECT_EQ(c->session().hero_choice(), k.hero_choice);
    if (k.kind == "hero_buy") {
      // The catalogue came back after the refreshed account.
      EXPECT_TRUE(page->owns("melee"));
      EXPECT_FALSE(page->owns(k.arg));
      EXPECT_EQ(read_whole(object_at(c->api().user_data, "balances"), "gold", -1), gold);
    } else {
      EXPECT_EQ(read_text(c->api().user_data, "hero"), k.arg);
    }
  }
  EXPECT_EQ(read_text(backend.get("/heroes", c->api().token), "selected"), "melee");

  // Logged out: a prompt instead of a purchase, an empty catalogue.
  c->session().logout();
  page->show_heroes(Value{{"heroes", Value::array({Value{{"id", "ranged"}, {"price", 5}, {"owned", true}}})}});
  EXPECT_TRUE(page->owns("ranged"));
  c->_on_ui_action("hero_buy", Value("ranged"));
  EXPECT_EQ(h.ui().toast_label()->text(), "Connecte-toi pour acheter un héros");
  c->_on_ui_action("page_shown", Value("hero"));
  EXPECT_FALSE(page->owns("ranged")) << "logged out, the page is drawn from an empty catalogue";
  EXPECT_EQ(page->price_of("ranged"), 1000);
  c->_on_ui_action("hero_choice", Value("ranged"));
  EXPECT_EQ(c->session().hero_choice(), "ranged") << "the choice is taken at once, logged in or not";
  EXPECT_EQ(c->api().in_flight(), 0);
}

}  // namespace
}  // namespace vh
