// The hero page (ownership, prices, its controls and texts), the end-of-match
// page (its rolls for a win, a loss and a forfeit, titles, row controls,
// cards and layout) and the play page (the ready button's decision and look,
// the painting of plain, member and empty seats, the dropdowns), each built
// in a headless scene tree on the packaged data.
#include <gtest/gtest.h>

#include <fstream>

#include "client/app/ClientServices.h"
#include "client/services/ClientSettings.h"
#include "client/pages/EndPage.h"
#include "client/pages/HeroPage.h"
#include "client/services/I18n.h"
#include "client/kit/LanguageBinding.h"
#include "client/pages/LobbyPage.h"
#include "client/kit/UiTheme.h"
#include "platform/MemoryClipboard.h"
#include "platform/ManualClock.h"
#include "platform/SceneTree.h"
#include "platform/UiScale.h"
#include "tests/PageActions.h"
#include "tests/PageFixture.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using namespace client;
using namespace vh::ui;
using testing_support::ScratchDir;

using testing_support::Emitted;

// The scene tree, the services and the scratch directory used below come from the fixture base, so
// a change one test makes to them, such as another roster file or language, is made through the
// fixture and not through globals in these tests.
class Pages : public testing_support::PageFixture {
 protected:
  // The page is hung under the tree's root, built, then given one frame of 1/60 s, so a test reads
  // it after a first tick and not straight out of build(). The pointer is borrowed: clearing the
  // root's children ends its use, which is why the table tests fetch a new page after each clear.
  template <class T>
  T* page() {
    T* p = tree.root().make_child<T>(services.context());
    p->build();
    tree.frame(1.0 / 60);
    return p;
  }
};

// --- the hero page ----------------------------------------------------------------------------

/// The packaged roster: melee (free), ranged (1000 gold), tank (1500 gold).
Value catalog(const std::vector<std::tuple<std::string, int64_t, bool>>& heroes, const std::string& selected) {
  // The result has the shape show_heroes() reads: an object with a "heroes" array of id, price and
  // owned, plus the "selected" id. Heroes left out of the argument are absent from the array,
  // which the cases use to reach the roster fallback.
  Value list = Value::array();
  for (const auto& [id, price, owned] : heroes) list.push_back(Value{{"id", id}, {"price", price}, {"owned", owned}});
  return Value{{"heroes", list}, {"selected", selected}};
}

// Ownership and price each have two sources. An entry in the catalogue wins, even with a price of
// 0; a hero without an entry takes the roster's price, and counts as owned when the catalogue
// grants nothing and the hero is free.
TEST_F(Pages, HeroOwnershipAndPricesFollowTheCatalogueElseTheRoster) {
  // The expected prices and picks below rest on exactly these three heroes in this order, so a
  // changed roster stops the test here instead of failing case by case.
  ASSERT_EQ(services.heroes.ids(), (std::vector<std::string>{"melee", "ranged", "tank"}));
  struct Case {
    const char* what;
    Value catalog;
    std::string hero;
    bool owned;
    int64_t price;
    std::string picked;
  };
  // These prices differ on purpose from the roster's: ranged is 10000 against 1000 and tank 0
  // against 1500. A page that read the wrong source, or took 0 for "no price", would give a
  // different number.
  const Value three = catalog({{"melee", 0, true}, {"ranged", 10000, false}, {"tank", 0, false}}, "melee");
  const std::vector<Case> cases{
      {"empty catalogue: the free hero is owned", Value::object(), "melee", true, 0, "melee"},
      {"empty catalogue: a priced hero is not, at the roster's price", Value::object(), "tank", false, 1500, "melee"},
      {"catalogue price replaces the roster's", three, "ranged", false, 10000, "melee"},
      {"a listed price of 0 is kept", three, "tank", false, 0, "melee"},
      {"owned in the catalogue", catalog({{"melee", 0, true}, {"tank", 1500, true}}, "tank"), "tank", true, 1500,
       "tank"},
      {"owning nothing falls back on the free heroes", catalog({{"ranged", 1000, false}}, ""), "melee", true, 0,
       "melee"},
      {"a selected hero outside the roster is ignored", catalog({{"melee", 0, true}}, "dragon"), "melee", true, 0,
       "melee"},
      {"an unlisted hero keeps the roster's price", catalog({{"melee", 0, true}}, "melee"), "ranged", false, 1000,
       "melee"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a page that has seen no earlier catalogue, since picked() and the ownership
    // would otherwise carry over from the case before.
    tree.root().clear_children();
    HeroPage* p = page<HeroPage>();
    p->show_heroes(c.catalog);
    EXPECT_EQ(p->owns(c.hero), c.owned);
    EXPECT_EQ(p->price_of(c.hero), c.price);
    EXPECT_EQ(p->picked(), c.picked);
  }
}

// One page serves the whole table, so each view() has to overwrite what the previous hero left
// behind: going from tank to melee must hide the padlock, disable the button and fill the note
// again.
TEST_F(Pages, HeroActionPriceRowPadlockAndNoteFollowTheViewedHero) {
  HeroPage* p = page<HeroPage>();
  p->show_heroes(catalog({{"melee", 0, true}, {"ranged", 10000, false}, {"tank", 0, false}}, "melee"));
  struct Case {
    std::string view;
    bool padlock, price_row;
    std::string price, button;
    bool disabled;
    std::string note;
  };
  // A locked hero priced at 0 keeps its padlock and its buy button but hides the price row, while
  // the hidden label still holds "0". The picked hero has its button disabled because there is
  // nothing left to do with it.
  const std::vector<Case> cases{
      {"ranged", true, true, "10.000", "Acheter Héro", false, ""},
      {"tank", true, false, "0", "Acheter Héro", false, ""},
      {"melee", false, false, "0", "En jeu", true, "C'est lui qui part avec ton armée."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    p->view(c.view);
    EXPECT_EQ(p->viewed(), c.view);
    EXPECT_EQ(p->padlock()->visible(), c.padlock);
    EXPECT_EQ(p->price_row()->visible(), c.price_row);
    EXPECT_EQ(p->price_label()->text(), c.price);
    EXPECT_EQ(p->action_button()->text(), c.button);
    EXPECT_EQ(p->action_button()->disabled(), c.disabled);
    EXPECT_EQ(p->note()->text(), c.note);
  }
  // Owned, not picked.
  p->show_heroes(catalog({{"melee", 0, true}, {"ranged", 1000, true}}, "melee"));
  p->view("ranged");
  EXPECT_EQ(p->action_button()->text(), "Choisir");
  EXPECT_FALSE(p->action_button()->disabled());
  EXPECT_EQ(p->note()->text(), "Déjà à toi.");
  // The last valid view was "ranged", so an unknown id must leave that one in place rather than
  // blank the page.
  p->view("nobody");
  EXPECT_EQ(p->viewed(), "ranged") << "an id outside the roster changes nothing";
}

// Cells view, stars act at once, and the action button acts on the viewed hero. Whether an act is
// a pick or a buy depends on ownership, and one page is driven through all three paths so that the
// state left by one step feeds the next.
TEST_F(Pages, HeroCellsStarsAndActionEmitPickOrBuy) {
  HeroPage* p = page<HeroPage>();
  // The handlers below hold references to these vectors, and the lists are never cleared, so each
  // later expectation names the whole history so far.
  std::vector<std::string> picks, buys;
  p->pick.connect([&](const std::string& h) { picks.push_back(h); });
  p->buy.connect([&](const std::string& h) { buys.push_back(h); });
  p->show_heroes(catalog({{"melee", 0, true}, {"ranged", 1000, true}, {"tank", 1500, false}}, "melee"));
  // Cells and stars are indexed in roster order, so 1 is ranged and 2 is tank. The size is
  // asserted first because the next lines index without a check.
  ASSERT_EQ(p->cells().size(), 3u);
  p->cells()[1]->pressed.emit();
  EXPECT_EQ(p->viewed(), "ranged");
  EXPECT_EQ(p->picked(), "melee") << "a cell only views";
  EXPECT_TRUE(picks.empty());
  // Ranged is owned, so its star both moves picked() and emits one pick, without waiting for a new
  // catalogue.
  p->stars()[1]->pressed.emit();
  EXPECT_EQ(p->picked(), "ranged");
  EXPECT_EQ(picks, std::vector<std::string>{"ranged"});
  p->stars()[2]->pressed.emit();
  EXPECT_EQ(buys, std::vector<std::string>{"tank"});
  EXPECT_EQ(p->picked(), "ranged") << "a locked star buys, it does not pick";
  // Buying emits a request and changes no ownership on the page. With no new show_heroes() the
  // tank is still locked, so the action button buys it a second time and the list holds "tank"
  // twice.
  p->view("tank");
  p->action_button()->pressed.emit();
  EXPECT_EQ(buys, (std::vector<std::string>{"tank", "tank"}));
  // The star press made ranged the pick, so melee is now owned but not picked and its action
  // button is live again; it picks instead of buying.
  p->view("melee");
  p->action_button()->pressed.emit();
  EXPECT_EQ(picks, (std::vector<std::string>{"ranged", "melee"}));
  EXPECT_EQ(p->picked(), "melee");
}

TEST_F(Pages, HeroStatsSlotsAndMoney) {
  HeroPage* p = page<HeroPage>();
  p->view("ranged");
  // Asserted, not expected, because the loop below indexes stat_values() by the length of the
  // expected list.
  ASSERT_EQ(p->stat_values().size(), 6u);
  // Archère: 1100 hp, 55 damage, 120 mana +3/s, range 180, speed 85, 55 / 1.2 = 45.8.
  const std::vector<std::string> stats{"1100", "55", "120  +3/s", "180", "85", "45.8"};
  for (size_t i = 0; i < stats.size(); ++i) EXPECT_EQ(p->stat_values()[i]->text(), stats[i]);
  // Damage per second divides damage by the attack period, so a period of 0 must give the dash and
  // not an infinite or invalid number.
  EXPECT_EQ(HeroPage::stat_value(Value{{"damage", 10}, {"attack_period", 0}}, "dps"), "—");

  p->view("tank");
  EXPECT_EQ(p->slot_text()->text(), "40 mana, 12 s de recharge. Absorbe 400 dégâts avant ses points de vie.");
  p->view("melee");
  EXPECT_EQ(p->slot_text()->text(),
            "50 mana, 8 s de recharge. Frappe jusqu'à 6 ennemis autour de lui pour 100 dégâts.");
  p->show_slot("passif");
  EXPECT_EQ(p->slot_name()->text(), "Soif de bataille");
  // Just the tail is compared, so the wording of the passive itself can change freely. A text
  // shorter than the suffix would make the unsigned subtraction wrap and substr() throw, which
  // also ends the test as a failure.
  const std::string passive = p->slot_text()->text();
  EXPECT_EQ(passive.substr(passive.size() - std::string("\n(pas encore actif en partie)").size()),
            "\n(pas encore actif en partie)");
  // The shown slot keeps its full colour while the others take the dimmed tint; cell 1 belongs to
  // "passif".
  EXPECT_EQ(p->slot_cells()[1]->modulate(), kWhite);
  EXPECT_EQ(p->slot_cells()[0]->modulate(), HeroPage::DIMMED);
  p->show_slot("maitrise");
  // level_stat_ratio 1.08 and nine thresholds.
  EXPECT_NE(p->slot_text()->text().find("ajoute 8 % de points"), std::string::npos) << p->slot_text()->text();
  EXPECT_NE(p->slot_text()->text().find("jusqu'au niveau 9."), std::string::npos);
  // An unknown slot name falls back on the text of the active skill but lights no cell, so the
  // name shows "Frappe tournoyante" while each cell stays dimmed.
  p->show_slot("autre");
  EXPECT_EQ(p->slot_name()->text(), "Frappe tournoyante");
  for (TextureButton* cell : p->slot_cells()) EXPECT_EQ(cell->modulate(), HeroPage::DIMMED);

  // Dots go in from the right after each third digit, and the sign must not count as a digit:
  // -1500 gives "-1.500". INT64_MIN is there because its positive counterpart does not fit in
  // int64_t, so simply negating the amount would overflow.
  const std::vector<std::pair<int64_t, std::string>> money{
      {0, "0"}, {999, "999"}, {1000, "1.000"}, {3000, "3.000"}, {15000, "15.000"}, {1000000, "1.000.000"},
      {-1500, "-1.500"}, {INT64_MIN, "-9.223.372.036.854.775.808"}};
  for (const auto& [amount, text] : money) EXPECT_EQ(HeroPage::_money(amount), text) << amount;
}

// Without a roster, names fall back on the id itself and the default hero is still "melee", yet
// has_hero() denies it and the id list is empty. Callers therefore can't take default_hero() as
// proof that the hero exists.
TEST_F(Pages, HeroRosterWithoutItsFileIsEmpty) {
  // The file is swapped before the page is created, so that build() itself runs against the empty
  // roster.
  services.heroes.set_file(dir.file("none.json"));
  EXPECT_FALSE(services.heroes.has_hero("melee"));
  EXPECT_EQ(services.heroes.display_name("melee"), "melee");
  EXPECT_EQ(services.heroes.default_hero(), "melee");
  EXPECT_TRUE(services.heroes.ids().empty());
  HeroPage* p = page<HeroPage>();
  EXPECT_TRUE(p->cells().empty());
  EXPECT_EQ(p->viewed(), "");
  std::vector<std::string> buys;
  p->buy.connect([&](const std::string& h) { buys.push_back(h); });
  // Nothing is viewed, so the action button has no id to send; a press must not emit a buy with an
  // empty one.
  p->action_button()->pressed.emit();
  EXPECT_TRUE(buys.empty());
}

// --- the end page -----------------------------------------------------------------------------

PodiumPlayer player(int64_t id, int64_t team, bool alive, const std::string& pseudo, int64_t level = 0) {
  // The hero is fixed to "ranged", which is in the roster, so tests about unknown heroes must
  // overwrite it after the call.
  PodiumPlayer p;
  p.id = id;
  p.team = team;
  p.alive = alive;
  p.pseudo = pseudo;
  p.hero = "ranged";
  p.level = level;
  return p;
}

// Titles are gathered in row order from the labels that sit directly in a row under the node name
// "Who". Renaming that node, or nesting it deeper, would give an empty list here although the page
// still looks right.
std::vector<std::string> titles(EndPage* page, const std::string& roll) {
  std::vector<std::string> out;
  for (Control* row : page->rows(roll))
    for (size_t i = 0; i < row->child_count(); ++i)
      if (auto* l = dynamic_cast<Label*>(row->child(i)); l && l->name() == "Who") out.push_back(l->text());
  return out;
}

// Only direct children are searched and the first match wins. The null result is how tests assert
// absence; the parent passed in must itself exist, so nested calls rely on the inner node being
// there.
Node* child_named(Node* n, const std::string& name) {
  for (size_t i = 0; i < n->child_count(); ++i)
    if (n->child(i)->name() == name) return n->child(i);
  return nullptr;
}

// With a winning team given, the rolls split by team and alive is ignored; with winner_team at -1
// they split by alive. The title and the side follow the won flag alone: in the last case Ana is
// of team 0 and still gets "red", because she lost.
TEST_F(Pages, EndRollsForAWinALossAndAForfeit) {
  // Ana and Bea play team 0, Cid team 1.
  struct Case {
    const char* what;
    bool won;
    int64_t my_id, winner_team;
    std::vector<PodiumPlayer> players;
    std::string result, side;
    std::vector<std::string> win, lose;
  };
  const std::vector<Case> cases{
      {"a win", true, 0, 0,
       {player(0, 0, true, "Ana", 7), player(1, 1, false, "Cid"), player(2, 0, true, "Bea")},
       "VICTOIRE !", "blue", {"Ana (vous)", "Bea"}, {"Cid"}},
      {"a loss seen by the loser", false, 1, 0,
       {player(0, 0, true, "Ana"), player(1, 1, false, "Cid"), player(2, 0, true, "Bea")},
       "DÉFAITE…", "red", {"Ana", "Bea"}, {"Cid (vous)"}},
      {"a forfeit: Cid left still standing, never a winner", true, 0, 0,
       {player(0, 0, true, "Ana"), player(1, 1, true, "Cid"), player(2, 0, true, "Bea")},
       "VICTOIRE !", "blue", {"Ana (vous)", "Bea"}, {"Cid"}},
      {"a fallen teammate of the winning team still wins", true, 0, 0,
       {player(0, 0, true, "Ana"), player(1, 1, false, "Cid"), player(2, 0, false, "Bea")},
       "VICTOIRE !", "blue", {"Ana (vous)", "Bea"}, {"Cid"}},
      {"no winning team: the split follows alive", false, 0, -1,
       {player(0, 0, false, "Ana"), player(1, 1, true, "Cid")},
       "DÉFAITE…", "red", {"Cid"}, {"Ana (vous)"}},
  };
  // The local variable has the same name as the fixture's page() template and is already in scope
  // inside its own initialiser, so this-> is needed to reach the method.
  EndPage* page = this->page<EndPage>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same page is shown again for each case, so rows, title and cards from the previous
    // result must be replaced and not added to.
    page->show_podium(c.won, c.my_id, c.players, c.winner_team);
    EXPECT_TRUE(page->visible());
    EXPECT_EQ(page->title(), c.result);
    EXPECT_EQ(page->side(), c.side);
    EXPECT_EQ(page->field_color(), EndPage::TEAM_LIGHT(c.side));
    EXPECT_EQ(titles(page, "win"), c.win);
    EXPECT_EQ(titles(page, "lose"), c.lose);
    // One card shows per winner, up to the three there are. With Ana and Bea winning, cards 0 and
    // 1 are visible and card 2 is hidden; with Cid alone, card 0 remains.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(page->card(i)->visible(), static_cast<size_t>(i) < c.win.size());
  }
  EXPECT_EQ(page->result_label()->color(), kWhite);
}

TEST_F(Pages, EndRowsTitlesStripsAndTheirActions) {
  EndPage* page = this->page<EndPage>();
  Emitted out;
  out.watch(page);
  // The press delay is counted on the tree's clock, so a hand-driven one is installed before
  // show_podium() starts the delay. It is a local, so it must be taken off the tree again before
  // the test returns.
  ManualClock clock;
  tree.set_clock(&clock);
  PodiumPlayer nameless_me = player(0, 0, true, "");
  PodiumPlayer nameless = player(3, 1, false, "");
  // The two players without a pseudo cover both captions built from the id, which is counted from
  // 1: id 0 reads "joueur 1" and id 3 "Joueur 4".
  page->show_podium(true, 0, {nameless_me, player(2, 0, true, "Bea", 0), nameless}, -1);
  // A press in the first moment (meant for the match) dismisses nothing.
  page->home_button()->pressed.emit();
  // Nine tenths here and one tenth below add up to the whole delay, so the later presses on the
  // same two buttons do count.
  clock.advance(EndPage::PRESS_DELAY_S * 0.9);
  page->back_flag()->pressed.emit();
  EXPECT_TRUE(out.list.empty()) << "the result is not dismissed unseen";
  clock.advance(EndPage::PRESS_DELAY_S * 0.1);
  EXPECT_EQ(titles(page, "win"), (std::vector<std::string>{"VOUS (joueur 1)", "Bea"}));
  EXPECT_EQ(titles(page, "lose"), (std::vector<std::string>{"Joueur 4"}));
  const std::vector<Control*> win = page->rows("win");
  EXPECT_EQ(child_named(win[0], "Actions"), nullptr) << "my own row has no strip";
  EXPECT_EQ(child_named(page->rows("lose")[0], "Actions"), nullptr) << "a row without a pseudo has none";
  // A row that can't open a player ignores the mouse altogether, so it does not catch clicks meant
  // for what is around it.
  EXPECT_EQ(page->rows("lose")[0]->mouse_filter(), MouseFilter::Ignore);
  Node* strip = child_named(win[1], "Actions");
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(child_named(child_named(win[1], "Avatar"), "Level"), nullptr) << "level 0 shows no shield";
  // The strip's buttons are found by node name, and that name is also the signal expected in the
  // list. The cast is unchecked, so these nodes have to stay buttons.
  for (const char* kind : {"friend_request", "block", "open_player"})
    static_cast<BaseButton*>(child_named(strip, kind))->pressed.emit();
  // A left click on the row itself opens the player just as the strip's button does, which is why
  // "open_player Bea" stands twice in the list below.
  InputEvent press;
  press.type = InputType::MouseButton;
  press.button = kButtonLeft;
  press.pressed = true;
  win[1]->gui_input(press);
  EXPECT_EQ(out.list, (std::vector<std::string>{"friend_request Bea", "block Bea", "open_player Bea", "open_player Bea"}));
  page->home_button()->pressed.emit();
  page->back_flag()->pressed.emit();
  page->profile_button()->pressed.emit();
  // The row actions are still in the list, so just the three newest entries are compared. Both the
  // home button and the flag emit "home".
  EXPECT_EQ(std::vector<std::string>(out.list.end() - 3, out.list.end()),
            (std::vector<std::string>{"home", "home", "open_profile"}));
  // A second showing replaces the rows.
  page->show_podium(false, 0, {player(0, 0, true, "Ana", 7)}, -1);
  // Ana stands in the winners' roll although won is false: with winner_team at -1 the split looks
  // at alive and not at the result.
  EXPECT_EQ(titles(page, "win"), std::vector<std::string>{"Ana (vous)"});
  EXPECT_TRUE(titles(page, "lose").empty());
  // Level 7 brings the shield that level 0 left out above.
  EXPECT_NE(child_named(child_named(page->rows("win")[0], "Avatar"), "Level"), nullptr);
  tree.set_clock(nullptr);
}

// Four winners against three cards: the roll and winners() keep all four, and the cards stop at
// three.
TEST_F(Pages, EndCardsAndLayout) {
  EndPage* page = this->page<EndPage>();
  std::vector<PodiumPlayer> four;
  for (int i = 0; i < 4; ++i) four.push_back(player(i, 0, true, "P" + std::to_string(i)));
  page->show_podium(true, 0, four, 0);
  EXPECT_EQ(titles(page, "win").size(), 4u);
  EXPECT_EQ(page->winners().size(), 4u);
  EXPECT_EQ(page->split(), 640);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(page->card(i)->visible());
    EXPECT_EQ(page->card(i)->size(), (Vec2{400, 800}));
  }
  EXPECT_EQ(page->card(0)->canvas_rect().pos.y, 245);
  // A tall square window is compact: split 400, cards (640 - 24) / 3 wide.
  tree.window().set_pixel_size(1080, 1080);
  // The order matters. The scale is worked out from the new window size, the page then lays itself
  // out from that scale, and the frame lets the sizes settle before they are read.
  UiScale::apply(&tree.window());
  page->layout_changed();
  tree.frame(1.0 / 60);
  const Vec2 view = UiScale::viewport(&tree.window());
  // The numbers below hold for the compact layout alone, so the test stops if the window is not
  // taken as compact.
  ASSERT_TRUE(UiScale::compact(&tree.window()));
  EXPECT_EQ(page->split(), 400);
  // What is left after the split and 40 of margin, here 1080 - 400 - 40 = 640. Each card is then
  // 616 / 3, about 205.3 wide, and twice that, about 410.7, tall, well under the height limit of
  // 1080 - 250 = 830.
  const float room = view.x - 400 - 40;
  EXPECT_FLOAT_EQ(page->card(0)->size().x, (room - 24.0f) / 3.0f);
  EXPECT_FLOAT_EQ(page->card(0)->size().y, std::min(2 * (room - 24.0f) / 3.0f, view.y - 250));
  // Nobody: the result and two empty rolls.
  page->show_podium(true, 0, {}, -1);
  EXPECT_TRUE(page->rows("win").empty());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(page->card(i)->visible());
}

// An empty hero id still gets art, while an id outside the roster gets none, even one shaped like
// a path to another picture. The plate is drawn in both cases, so a card is never left bare.
TEST_F(Pages, EndCardsPickHeroArtOnlyForRosterHeroes) {
  EndPage* page = this->page<EndPage>();
  struct Case {
    std::string hero;
    bool art;
  };
  const std::vector<Case> cases{{"ranged", true}, {"", true}, {"dragon", false}, {"../ui/hg_back", false}};
  std::vector<PodiumPlayer> players;
  for (size_t i = 0; i < cases.size(); ++i) {
    players.push_back(player(int64_t(i), 0, true, std::string("P") + std::to_string(i)));
    players.back().hero = cases[i].hero;
  }
  // There are three cards, so the four cases are shown in two goes: 0 to 2, then 3 alone. The
  // second go reuses card 0, which held art for "ranged", and so also proves that old art is taken
  // away.
  for (size_t i = 0; i < cases.size(); i += 3) {
    std::vector<PodiumPlayer> shown(players.begin() + i, players.begin() + std::min(i + 3, players.size()));
    page->show_podium(true, 0, shown, -1);
    for (size_t k = 0; k < shown.size(); ++k) {
      // The id is quoted so that the empty one can be seen in a failure message.
      SCOPED_TRACE("hero \"" + cases[i + k].hero + "\"");
      EXPECT_EQ(child_named(page->card(int(k)), "Hero") != nullptr, cases[i + k].art);
      EXPECT_NE(child_named(page->card(int(k)), "Plate"), nullptr);
    }
  }
}

// The lettering is a picture, so a change of language has to swap the texture itself. It must do
// so on a page already on show, without another show_podium().
TEST_F(Pages, EndLetteringFollowsTheLanguageAndTheMotifTilesTheField) {
  EndPage* page = this->page<EndPage>();
  page->show_podium(true, 0, {player(0, 0, true, "Ana")}, 0);
  EXPECT_EQ(page->banner_text()->texture(), services.theme.tex("hg_winners_text"));
  change_language(services.i18n, &tree, "en", false);
  EXPECT_EQ(page->banner_text()->texture(), services.theme.tex("hg_winners_text_en"));
  change_language(services.i18n, &tree, "fr", false);
  EXPECT_EQ(page->banner_text()->texture(), services.theme.tex("hg_winners_text"));
  // Each crown tile 180 wide, at the picture's own shape.
  auto tile = services.theme.tex("hg_crown_motif");
  ASSERT_NE(tile, nullptr);
  // The cast comes before the division, because the integer sizes would otherwise lose the
  // fraction of the picture's shape.
  const float ratio = float(tile->width()) / float(tile->height());
  // Density is the number of tiles across the field. The field is what the 640 split leaves of
  // 1920, so 1280 / 180 gives about 7.1 tiles in a row; the height is divided by the tile height
  // that keeps the ratio.
  EXPECT_FLOAT_EQ(page->motif()->density().x, (1920.0f - 640.0f) / 180.0f);
  EXPECT_FLOAT_EQ(page->motif()->density().y, 1080.0f / (180.0f / ratio));
  // The crowns drift while the page shows.
  const Vec2 before = page->motif()->offset();
  // Thirty frames make half a second of drift. The offset was copied before the loop, so the
  // comparison is between two moments.
  for (int i = 0; i < 30; ++i) tree.frame(1.0 / 60);
  EXPECT_NE(page->motif()->offset().x, before.x);
}

// Three entries go in and two come out: the plain string is skipped, while the empty object is
// kept with defaults, its id being -1. Reading a list must not fail over one bad entry.
TEST_F(Pages, EndEntriesReadFromDictionaries) {
  const std::vector<PodiumPlayer> read = PodiumPlayer::from_values(
      Value::array({Value{{"id", 2}, {"skin", "king_red"}}, Value("not a player"), Value::object()}));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].id, 2);
  EXPECT_TRUE(read[0].alive) << "no alive key counts as standing";
  EXPECT_EQ(read[0].king, Value("king_red")) << "skin stands in for a missing king";
  EXPECT_EQ(read[1].id, -1);
  // This page is neither built nor put in the tree, so the caption must depend on nothing that
  // build() creates. An unset hero and one outside the roster both give an empty caption.
  EndPage end(services.context());
  EXPECT_EQ(end._player_caption(read[1]), "");
  PodiumPlayer unknown = player(0, 0, true, "A");
  unknown.hero = "dragon";
  EXPECT_EQ(end._player_caption(unknown), "");
  EXPECT_EQ(end._player_caption(player(0, 0, true, "A")), "Archère");
}

// --- the play page ----------------------------------------------------------------------------

Value room(bool host, bool ready, const std::string& opponent, const std::string& mode,
           const std::vector<Value>& members, const std::vector<std::string>& waiting = {}) {
  // The state mimics what show_party() receives: a status and a lobby object. The ready argument
  // is the room's own flag, apart from the ready flag of each member, and nothing here keeps the
  // two or the waiting names consistent; each case must do that.
  Value list = Value::array();
  for (const Value& m : members) list.push_back(m);
  Value wait = Value::array();
  for (const std::string& w : waiting) wait.push_back(w);
  return Value{{"status", "lobby"},
               {"lobby", Value{{"code", "ABCD"}, {"mode", mode}, {"is_host", host}, {"ready", ready},
                               {"opponent", opponent}, {"waiting", wait}, {"members", list}}}};
}

Value member_of(const std::string& pseudo, int64_t team, bool me, bool host, bool ready) {
  // The hero is fixed to "tank", so member seats read "Héros : Gardien" whatever hero the page has
  // chosen locally.
  return Value{{"pseudo", pseudo}, {"team", team}, {"me", me}, {"host", host}, {"ready", ready}, {"hero", "tank"}};
}

// Outside a room the button's act follows from the two sides: foes alone choose between queue,
// training and a new room, and allies turn the first into the squads page and the second into a
// room of bots. Inside a room it depends on being host and on readiness.
TEST_F(Pages, PlayReadyDecidesByAlliesFoesAndRoom) {
  struct Case {
    const char* what;
    int cycles;
    bool toggle;
    std::string allies, foes;
    std::vector<std::string> emitted;
    std::string caption;
  };
  // Cycles step the mode from 1v1 to 2v2 to 3v3, and an empty side means the dropdown is left at
  // its default, not that an empty option is picked.
  const std::vector<Case> cases{
      {"fresh page", 0, false, "", "", {R"(lobby_ready {"mode":"1v1","ranked":true})"}, ""},
      {"normal flavour", 0, true, "", "", {R"(lobby_ready {"mode":"1v1","ranked":false})"}, ""},
      {"VS IA trains", 1, false, "", "ia", {"play_training 2v2"}, "JOUER VS IA"},
      {"AMIS and VS IA make a room of bots", 1, false, "friend", "ia",
       {R"(party_create {"mode":"2v2","opponent":"ia"})"}, "JOUER VS IA"},
      {"VS AMI makes a room", 1, false, "", "friend", {R"(party_create {"mode":"2v2","opponent":"friend"})"},
       "CRÉER UN SALON"},
      {"AMIS and VS AMI make a room", 2, false, "friend", "friend",
       {R"(party_create {"mode":"3v3","opponent":"friend"})"}, "CRÉER UN SALON"},
      {"AMIS and VS ALÉATOIRE go to the squads", 1, false, "friend", "",
       {"toast Une équipe (DUO ou TRIO) entre en file ensemble.", "lobby_page social"}, "METTRE L'ÉQUIPE EN FILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree.root().clear_children();
    LobbyPage* p = page<LobbyPage>();
    Emitted out;
    out.watch(p);
    for (int i = 0; i < c.cycles; ++i) p->_cycle_mode();
    if (c.toggle) p->_toggle_ranked();
    if (!c.allies.empty()) p->_pick_side("blue", c.allies);
    if (!c.foes.empty()) p->_pick_side("red", c.foes);
    p->ready_button()->pressed.emit();
    // The whole list is compared, so cycling, toggling and picking sides must emit nothing
    // themselves outside a room.
    EXPECT_EQ(out.list, c.emitted);
    EXPECT_EQ(p->ready_button()->text(), c.caption);
    // The caption is drawn over the art, which lies under the button.
    EXPECT_EQ(p->ready_art()->parent(), p->ready_button()->parent());
    // Among siblings a lower index is drawn first, so the order means something only because both
    // share one parent, as checked just above.
    EXPECT_LT(p->ready_art()->index(), p->ready_button()->index());
    EXPECT_EQ(p->ready_art()->rect().size, p->ready_button()->rect().size);
  }
  struct RoomCase {
    const char* what;
    Value state;
    std::string emitted, caption;
  };
  // The host starts on the room's ready flag. Without it, the waiting names are joined into a
  // toast, or a general hint stands in when there are none. A member sends the opposite of its own
  // ready flag: not ready sends "party_ready true", and a player missing from the list counts as
  // not ready.
  const std::vector<RoomCase> rooms{
      {"host of a ready room starts it", room(true, true, "friend", "1v1", {member_of("Ana", 0, true, true, true)}),
       "party_start", "LANCER"},
      {"host of a room still waiting", room(true, false, "friend", "2v2", {}, {"Bea", "Cid"}),
       "toast On attend : Bea, Cid", "LANCER"},
      {"host of a room nobody is listed for", room(true, false, "friend", "2v2", {}),
       "toast Il manque des joueurs.", "LANCER"},
      {"host of a full 2v2 room, every seat ready",
       room(true, true, "friend", "2v2",
            {member_of("Ana", 0, true, true, true), member_of("Bea", 0, false, false, true),
             member_of("Cid", 1, false, false, true), member_of("Dan", 1, false, false, true)}),
       "party_start", "LANCER"},
      {"host of a full 2v2 room, one foe not ready",
       room(true, false, "friend", "2v2",
            {member_of("Ana", 0, true, true, true), member_of("Bea", 0, false, false, true),
             member_of("Cid", 1, false, false, true), member_of("Dan", 1, false, false, false)},
            {"Dan"}),
       "toast On attend : Dan", "LANCER"},
      {"host against bots with an ally not ready",
       room(true, false, "ia", "2v2", {member_of("Ana", 0, true, true, true), member_of("Bea", 0, false, false, false)},
            {"Bea"}),
       "toast On attend : Bea", "LANCER"},
      {"host against bots alone, the other seats bots", room(true, true, "ia", "3v3", {member_of("Ana", 0, true, true, true)}),
       "party_start", "LANCER"},
      {"a member not ready", room(false, false, "ia", "1v1", {member_of("Bea", 0, true, false, false)}),
       "party_ready true", "JE SUIS PRÊT"},
      {"a ready member", room(false, false, "ia", "1v1", {member_of("Bea", 0, true, false, true)}),
       "party_ready false", "PRÊT !"},
      {"a player missing from the members", room(false, false, "ia", "1v1", {}), "party_ready true",
       "JE SUIS PRÊT"},
  };
  for (const RoomCase& c : rooms) {
    SCOPED_TRACE(c.what);
    tree.root().clear_children();
    LobbyPage* p = page<LobbyPage>();
    Emitted out;
    out.watch(p);
    p->show_party(c.state);
    EXPECT_TRUE(p->in_room());
    EXPECT_EQ(p->ranked_switch()->text(), "AMICAL");
    p->_on_ready();
    EXPECT_EQ(out.last(), c.emitted);
    EXPECT_EQ(p->ready_button()->text(), c.caption);
  }
}

// The page keeps its own mode and flavour beside those of a room. The room's values cover them
// while it lasts and must not overwrite them.
TEST_F(Pages, PlayHeaderModeAndFlavour) {
  LobbyPage* p = page<LobbyPage>();
  Emitted out;
  out.watch(p);
  EXPECT_EQ(p->mode(), "1v1");
  EXPECT_EQ(p->mode_title()->text(), "1 VS 1");
  EXPECT_EQ(p->ranked_switch()->text(), "RANKED");
  EXPECT_TRUE(p->ranked());
  p->_cycle_mode();
  EXPECT_EQ(p->mode_title()->text(), "2 VS 2");
  // The first foe seat counts the whole side, so it follows the mode, singular included: 2v2 gives
  // "2 adversaires" and 1v1 "1 adversaire".
  EXPECT_EQ(p->seat("red", 0).sub->text(), "2 adversaires");
  EXPECT_TRUE(p->seat("blue", 1).holder->visible());
  EXPECT_FALSE(p->seat("blue", 2).holder->visible());
  p->_cycle_mode();
  EXPECT_EQ(p->mode(), "3v3");
  // The third step wraps from 3v3 to 1v1, which also leaves the local mode at 1v1 for the end of
  // the test.
  p->_cycle_mode();
  EXPECT_EQ(p->mode(), "1v1");
  EXPECT_EQ(p->seat("red", 0).sub->text(), "1 adversaire");
  p->_toggle_ranked();
  EXPECT_EQ(p->ranked_switch()->text(), "NORMAL");
  EXPECT_FALSE(p->ranked());
  p->set_ranked(true);
  EXPECT_EQ(p->ranked_switch()->text(), "RANKED");
  // In a room: the switch only explains, CHANGER MODE needs the host.
  p->show_party(room(false, false, "friend", "2v2", {member_of("Bea", 0, true, false, false)}));
  p->_toggle_ranked();
  p->change_mode_button()->pressed.emit();
  EXPECT_EQ(out.list, (std::vector<std::string>{"toast Une partie entre amis n'est jamais classée.",
                                                 "toast Seul l'hôte change le mode."}));
  // The refusals among them show red; hints green.
  EXPECT_TRUE(LobbyPage::refusal(services.i18n, "Seul l'hôte change le mode."));
  EXPECT_TRUE(LobbyPage::refusal(services.i18n, "Il manque des joueurs."));
  EXPECT_FALSE(LobbyPage::refusal(services.i18n, "Une partie entre amis n'est jamais classée."));
  // The toggle in the room gave a hint and nothing else; the local choice must survive it.
  EXPECT_TRUE(p->ranked());
  p->show_party(room(true, false, "friend", "3v3", {member_of("Ana", 0, true, true, false)}));
  p->change_mode_button()->pressed.emit();
  // The host's button sends the mode after the room's own, 3v3 wrapping to 1v1, and not the one
  // after the page's local mode, which would be 2v2.
  EXPECT_EQ(out.last(), "party_mode 1v1");
  p->copy_code();
  EXPECT_EQ(out.last(), "toast Code copié : ABCD");
  EXPECT_EQ(tree.clipboard().text(), "ABCD");
  // Leaving the room brings the plain seats back from the local choices.
  p->show_party(Value{{"status", "idle"}});
  // A state without a lobby ends the room: the code row hides and the title goes from the room's
  // 3v3 back to the local 1v1.
  EXPECT_FALSE(p->code_row()->visible());
  EXPECT_EQ(p->mode_title()->text(), "1 VS 1");
  EXPECT_EQ(p->seat("blue", 0).name->text(), "MOI");
}

// A seat can be painted from local choices, from a room member or as empty, and the same widgets
// are reused for all three. Each repaint must therefore clear what the former kind showed: crown,
// check, kick button, plus sign and tint.
TEST_F(Pages, PlaySeatsPaintPlainMemberAndEmptySeats) {
  LobbyPage* p = page<LobbyPage>();
  Emitted out;
  out.watch(p);
  p->set_hero_choice("tank");
  struct Seen {
    std::string side;
    int seat;
    std::string name, sub;
  };
  // The trace names side and seat, since one failed text would not tell which seat of the list it
  // came from.
  auto check = [&](const std::vector<Seen>& seen) {
    for (const Seen& s : seen) {
      SCOPED_TRACE(s.side + std::to_string(s.seat));
      EXPECT_EQ(p->seat(s.side, s.seat).name->text(), s.name);
      EXPECT_EQ(p->seat(s.side, s.seat).sub->text(), s.sub);
    }
  };
  p->_cycle_mode();
  p->_cycle_mode();
  check({{"blue", 0, "MOI", "Héros : Gardien"}, {"blue", 1, "ALLIÉ", "en recherche"},
         {"red", 0, "ADVERSAIRE", "3 adversaires"}, {"red", 2, "ADVERSAIRE", "en recherche"}});
  EXPECT_EQ(p->seat("blue", 1).holder->modulate().a, 0.55f);
  p->_pick_side("red", "ia");
  check({{"blue", 1, "ALLIÉ", "bot"}, {"red", 0, "IA", "entraînement"}, {"red", 1, "IA", "bot"}});
  p->_pick_side("blue", "friend");
  check({{"blue", 1, "AMI", "en recherche"}});

  // A 1v1 room: the host (me, ready) against a member not ready.
  p->show_party(room(true, false, "friend", "1v1",
                     {member_of("Ana", 0, true, true, true), member_of("Cid", 1, false, false, false)}));
  // These references are read again after another show_party(), so repainting has to update the
  // seats in place and must not rebuild their container.
  const LobbyPage::Seat& mine = p->seat("blue", 0);
  const LobbyPage::Seat& theirs = p->seat("red", 0);
  check({{"blue", 0, "Ana", "Héros : Gardien"}, {"red", 0, "Cid", "Héros : Gardien"}});
  EXPECT_FALSE(p->seat("blue", 1).holder->visible());
  EXPECT_TRUE(mine.crown->visible());
  EXPECT_TRUE(mine.check->visible());
  EXPECT_FALSE(mine.kick->visible());
  EXPECT_FALSE(theirs.crown->visible());
  EXPECT_TRUE(theirs.waiting->visible());
  EXPECT_EQ(theirs.waiting->text(), "PAS PRÊT");
  ASSERT_TRUE(theirs.kick->visible());
  // The very same state is shown twice to bring out a doubled handler: if each paint connected one
  // more, the single press below would emit two kicks.
  p->show_party(room(true, false, "friend", "1v1",
                     {member_of("Ana", 0, true, true, true), member_of("Cid", 1, false, false, false)}));
  theirs.kick->pressed.emit();
  EXPECT_EQ(out.last(), "party_kick Cid") << "a repaint replaces the handler, never adds one";
  EXPECT_EQ(std::count(out.list.begin(), out.list.end(), "party_kick Cid"), 1);
  // Seen by Cid: no kick anywhere.
  p->show_party(room(false, false, "friend", "1v1",
                     {member_of("Ana", 0, false, true, true), member_of("Cid", 1, true, false, false)}));
  // The player's own seat is blue 0 whatever the team: Cid is of team 1 and still moves to the
  // blue side on his own screen, with Ana on the red.
  EXPECT_EQ(p->seat("blue", 0).name->text(), "Cid");
  EXPECT_EQ(p->seat("blue", 0).name->color(), (Color{1.0f, 0.85f, 0.2f, 1}));
  EXPECT_FALSE(p->seat("blue", 0).kick->visible());
  EXPECT_FALSE(p->seat("red", 0).kick->visible());

  // A 2v2 room with the player alone: empty seats, bots or waiting.
  p->show_party(room(true, false, "friend", "2v2", {member_of("Ana", 0, true, true, false)}));
  check({{"blue", 1, "", "EN ATTENTE"}, {"red", 0, "", "EN ATTENTE"}});
  EXPECT_TRUE(p->seat("blue", 1).plus->visible());
  EXPECT_TRUE(p->seat("red", 0).plus->visible());
  EXPECT_FALSE(p->seat("blue", 2).holder->visible());
  EXPECT_EQ(p->seat("red", 0).holder->modulate().a, 0.62f);
  p->show_party(room(true, false, "ia", "2v2", {member_of("Ana", 0, true, true, false)}));
  check({{"red", 0, "IA", "BOT"}, {"red", 1, "IA", "BOT"}});
  EXPECT_FALSE(p->seat("red", 0).plus->visible());
  // In a room the hero choice changes no seat.
  p->set_hero_choice("ranged");
  // The page's hero is now "ranged" while the member entry says "tank", so the unchanged text
  // shows that the seat reads the room.
  check({{"blue", 0, "Ana", "Héros : Gardien"}});
}

// A list offers the options other than the current one, so its captions change with each choice.
// In a room the head can be off altogether, and a pick becomes a request.
TEST_F(Pages, PlayDropdownsOfferTheOtherOptions) {
  LobbyPage* p = page<LobbyPage>();
  Emitted out;
  out.watch(p);
  EXPECT_EQ(p->_dropdowns["red"].caption->text(), "VS ALÉATOIRE");
  EXPECT_EQ(p->list_captions("red"), (std::vector<std::string>{"VS AMI", "VS IA"}));
  p->toggle_list("red");
  EXPECT_TRUE(p->_dropdowns["red"].list->visible());
  p->toggle_list("blue");
  EXPECT_FALSE(p->_dropdowns["red"].list->visible()) << "opening one list closes the other";
  // Host of a room against friends: the blue head is off, red offers VS IA.
  p->show_party(room(true, false, "friend", "1v1", {member_of("Ana", 0, true, true, false)}));
  EXPECT_EQ(p->_dropdowns["red"].caption->text(), "VS AMI");
  EXPECT_TRUE(p->_dropdowns["blue"].head->disabled());
  EXPECT_EQ(p->list_captions("red"), std::vector<std::string>{"VS IA"});
  // Picking in a room emits the wish and leaves the caption alone, so the page never shows an
  // opponent the room has not confirmed.
  p->_pick_side("red", "ia");
  EXPECT_EQ(out.last(), "party_opponent ia");
  EXPECT_EQ(p->_dropdowns["red"].caption->text(), "VS AMI") << "the room state brings the change back";
  // A member of a room against bots: red shows VS IA and is off.
  p->show_party(room(false, false, "ia", "1v1", {member_of("Bea", 0, true, false, false)}));
  EXPECT_EQ(p->_dropdowns["red"].caption->text(), "VS IA");
  EXPECT_TRUE(p->_dropdowns["red"].head->disabled());
  // A head that is off has no options to offer, so the list is emptied as well and not merely kept
  // shut.
  EXPECT_TRUE(p->list_captions("red").empty());
}

}  // namespace
}  // namespace vh
