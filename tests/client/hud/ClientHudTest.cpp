// The in-match HUD on the shipped rules data, headless: the status strip,
// the unit cards with their batches and prices, the castle block and its
// loss badges, the camp panel's send selection, the build bar's prices and
// limits, the unit and building windows, and the hero, king and dragon
// controls, each from snapshots written the way the match server sends them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/hud/BuildBar.h"
#include "client/hud/CampPanel.h"
#include "client/services/ClientSettings.h"
#include "client/hud/HeroControls.h"
#include "client/services/I18n.h"
#include "client/hud/InfoWindow.h"
#include "client/match/MapArt.h"
#include "client/match/MapView.h"
#include "client/hud/MatchHud.h"
#include "client/match/SpriteBank.h"
#include "client/kit/UiTheme.h"
#include "platform/SceneTree.h"
#include "sim/SimData.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using namespace client;
using testing_support::ScratchDir;

// Pictures are read from the build tree, while the rules data and the texts come from the source
// tree through VH_SOURCE_DATA_DIR, so the assets must have been generated before these tests run.
const std::string ASSETS = std::string(VH_BUILD_DIR) + "/assets";

/// A snapshot of team 0 on map_1v1: me (id 0) at castle_s, the opponent (id 1)
/// without economy fields. Cases change the pieces they test.
struct Snap {
  // The raw snapshot stays open to the cases: they overwrite, add or erase fields directly when no
  // helper below covers the change.
  Value v;
  Snap() {
    v = Value{{"tick", 0},
              {"players", Value::array({Value{{"id", 0},
                                              {"team", 0},
                                              {"alive", true},
                                              {"castle", "castle_s"},
                                              {"gold", 200.0},
                                              {"bravery", 120.0},
                                              {"pop", 0},
                                              {"dragon_charges", 0},
                                              {"unit_grades", Value::object()},
                                              {"building_grades", Value::object()}},
                                        Value{{"id", 1}, {"team", 1}, {"alive", true}, {"castle", "castle_n"}}})},
              {"nodes", Value{{"castle_s", Value{{"owner", 0}, {"hp", 30000.0}, {"hp_max", 40000.0}}},
                              {"camp_1", Value{{"owner", 0}, {"hp", 24000.0}, {"hp_max", 24000.0}}},
                              {"camp_4", Value{{"owner", -1}, {"hp", 24000.0}, {"hp_max", 24000.0}}}}},
              {"groups", Value::array()},
              {"heroes", Value::array()},
              {"kings", Value::array()},
              {"buildings", Value::array()}};
  }
  // Me is the first entry of "players" and also has id 0, the default owner in the helpers below.
  // The reference points into v, so writing through it changes the snapshot, and the entry must
  // stay first.
  Value& me() { return v["players"][0]; }
  // State 0 with a "node" is a stationed group. Nothing merges groups here: two calls for the same
  // node leave two entries, and adding up their units is the HUD's work. Returning the snapshot
  // lets calls be chained.
  Snap& group(int64_t id, const std::string& node, Value units, int64_t owner = 0) {
    v["groups"].push_back(Value{{"id", id}, {"owner", owner}, {"state", 0}, {"node", node}, {"units", units}});
    return *this;
  }
  // State 1 puts the group on a road: it carries "edge", "from", "to" and a progress, and no
  // "node", so it belongs to no garrison even when "from" is the castle. The owner is always
  // player 0.
  Snap& marching(int64_t id, const std::string& edge, const std::string& from, const std::string& to, Value units) {
    v["groups"].push_back(Value{{"id", id},      {"owner", 0},     {"state", 1},   {"edge", edge},
                                {"from", from},  {"to", to},       {"progress", 50.0}, {"units", units}});
    return *this;
  }
  // The id is the list's size plus one, so ids run 1, 2, 3 and stay unique as long as a case
  // removes no building. "site" is "camp" even for a building placed on the castle; the place is
  // told by "node".
  Snap& building(const std::string& type, const std::string& node, int64_t owner = 0) {
    v["buildings"].push_back(Value{{"id", static_cast<int64_t>(v["buildings"].size()) + 1},
                                   {"type", type},
                                   {"owner", owner},
                                   {"site", "camp"},
                                   {"node", node}});
    return *this;
  }
  // Parses v afresh on each call. A change made to v after an update reaches the HUD only with the
  // next update.
  MatchSnapshot read() const { return MatchSnapshot::read(v); }
};

// Holds a whole HUD in a scene tree with no display. A case fills a Snap, passes it to update,
// then reads the HUD's texts and buttons back. What the player orders leaves through the HUD's
// action signal and is collected in actions. One HUD serves the whole test, so state carries over
// from one update to the next, and several cases below count on that.
class Hud : public ::testing::Test {
 protected:
  void SetUp() override {
    // The HUD is built from this context further down, so its service pointers are filled in
    // first.
    ctx.sprites = &sprites;
    ctx.map_art = &map_art;
    ctx.theme = &theme;
    ctx.settings = &settings;
    ctx.i18n = &i18n;
    data = SimData::load_from_dir(VH_SOURCE_DATA_DIR);
    // A fatal failure here leaves SetUp, and GoogleTest then skips the test body, so no test runs
    // with hud still null.
    ASSERT_TRUE(data.errors.empty());
    tree.window().set_pixel_size(1920, 1080);
    auto made = std::make_unique<MatchHud>(ctx);
    // The HUD gets the address of data, not a copy made by the test. Cases edit data in place
    // afterwards and expect the HUD to follow without a second set_data.
    made->set_data(&data);
    hud = tree.root().add(std::move(made));
    // Each action becomes its name, a space and its argument as JSON. A text argument therefore
    // keeps its quotes, as in create "fighter", and an action without an argument ends in null.
    hud->action.connect([this](const std::string& k, const Value& a) { actions.push_back(k + " " + a.dump()); });
    tree.frame(0.0);
  }
  void update(const Snap& s) { hud->update_state(s.read(), 0, 0); }

  ScratchDir dir;
  // Settings live in a scratch directory, so nothing saved on the machine changes the outcome. The
  // expected texts are French, so fresh settings must keep giving French.
  ClientSettings settings{dir.str()};
  I18n i18n{VH_SOURCE_DATA_DIR, settings};
  SpriteBank sprites{ASSETS};
  MapArt map_art{ASSETS};
  UiTheme theme{ASSETS};
  ClientContext ctx;
  SimData data;
  // Declared after the services and data the HUD points to. Members are destroyed in reverse
  // order, so the tree and the HUD in it go before them.
  ui::SceneTree tree;
  // Owned by the tree; this pointer is only a handle and must not be deleted.
  MatchHud* hud = nullptr;
  std::vector<std::string> actions;
};

// The clock counts 20 ticks to the second and rounds down: 1199 ticks are 59.95 s and read 0:59.
// Gold is cut, not rounded, so 640.9 reads 640. Income is 2 per second plus 10 divided by the
// period for each of my markets: with a period of 4, 2 + 10/4 gives 4.5.
TEST_F(Hud, ClockPopulationGoldAndIncome) {
  struct Case {
    const char* name;
    int64_t tick;
    double gold;
    int64_t pop;
    int markets;
    double income_period;  // of the market definition; the shipped one is 5
    const char *clock, *gold_text, *pop_text, *income;
  };
  const Case cases[] = {
      {"start", 0, 200.0, 0, 0, 5, "0:00", "200", "0/400", "2/sec"},
      {"last tick before a minute", 1199, 640.9, 55, 0, 5, "0:59", "640", "55/400", "2/sec"},
      {"one minute", 1200, 10.0, 400, 0, 5, "1:00", "10", "400/400", "2/sec"},
      {"one hour is not wrapped", 72000, 0.0, 0, 0, 5, "60:00", "0", "0/400", "2/sec"},
      {"one market pays 10 every 5 s", 100, 0.0, 0, 1, 5, "0:05", "0", "0/400", "4/sec"},
      {"two markets", 100, 0.0, 0, 2, 5, "0:05", "0", "0/400", "6/sec"},
      {"a period of 4 gives a half", 100, 0.0, 0, 1, 4, "0:05", "0", "0/400", "4.5/sec"},
      {"a market without a period pays nothing here", 100, 0.0, 0, 1, 0, "0:05", "0", "0/400", "2/sec"},
      {"a negative period too", 100, 0.0, 0, 1, -5, "0:05", "0", "0/400", "2/sec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Changed in the shared rules before the update that reads it. Periods of 0 and -5 check that
    // such a market is left out of the sum instead of dividing by zero or lowering the income.
    data.buildings["market"]["income_period"] = c.income_period;
    Snap s;
    s.v["tick"] = c.tick;
    s.me()["gold"] = c.gold;
    s.me()["pop"] = c.pop;
    // The first market stands in a camp and the second at the castle, so the two-market case also
    // checks that both kinds of node count.
    for (int i = 0; i < c.markets; ++i) s.building("market", i == 0 ? "camp_1" : "castle_s");
    s.building("market", "camp_4", 1);  // the opponent's market counts nothing for me
    update(s);
    EXPECT_EQ(hud->clock_text(), c.clock);
    EXPECT_EQ(hud->gold_text(), c.gold_text);
    EXPECT_EQ(hud->pop_text(), c.pop_text);
    EXPECT_EQ(hud->income_text(), c.income);
  }
}

// A number very close to a whole one is written without decimals, any other with one. The limit
// lies between 0.004 and 0.006 away: 4.004 gives "4", while 4.006 is past it and gives "4.0".
TEST_F(Hud, NumberTexts) {
  const std::pair<double, const char*> cases[] = {{4.0, "4"},   {2.5, "2.5"}, {3.998, "4"}, {4.004, "4"},
                                                  {4.006, "4.0"}, {0.0, "0"},  {-1.5, "-1.5"}};
  for (const auto& [x, want] : cases) EXPECT_EQ(hud::fmt(x), want) << x;
}

// A batch is the number of units a full gauge pays for, rounded down and held between 1 and 5.
// Thus 100 / 30 gives 3, 100 / 19 gives 5, and 100 / 150 gives 0, raised to 1. A cost of 0 takes
// the upper bound, with no division.
TEST_F(Hud, BatchesFollowTheCapAndTheCost) {
  struct Case {
    double cap;
    int64_t cost;
    int64_t batch;
  };
  const Case cases[] = {{100, 30, 3}, {100, 0, 5}, {100, 150, 1}, {100, 100, 1}, {100, 20, 5}, {100, 19, 5}, {120, 40, 3}};
  for (const Case& c : cases) {
    // No update follows these edits: batch_of has to work from the rules as they stand at the
    // call, not from a value kept since the last snapshot.
    data.game["bravery_cap"] = c.cap;
    data.units["fighter"]["bravery_cost"] = c.cost;
    EXPECT_EQ(hud->batch_of("fighter"), c.batch) << c.cap << " / " << c.cost;
  }
}

// The population cases sit on the edge of the limit of 400: five fighters still fit at 350 and no
// longer at 351, so the batch takes 50 places. At 350 the ram's batch is refused although 120
// bravery covers its price of 100, so it needs more room than the fighters do.
TEST_F(Hud, UnitCardsShowBatchPricesAndAffordability) {
  // Shipped costs 10, 12, 14 and 20 against a cap of 120: batches of 5. A
  // press on the fighter's card through the window: an affordable card
  // orders; one dimmed for want of population room orders too, so that the
  // match server's refusal is told; one dimmed for bravery stays silent.
  struct Case {
    const char* name;
    double bravery;
    int64_t pop;
    const char* fighter_cost;
    bool fighter, ram;  // affordable
    // Kept apart from "fighter" because a dimmed card may still order. When both are short, as
    // with 10 bravery and 351 population, the lack of room decides and the order goes out.
    bool press_orders;  // a press on the fighter's card emits "create"
  };
  const Case cases[] = {
      {"a full gauge affords every batch", 120, 0, "50", true, true, true},
      {"bravery between the two prices", 60, 0, "50", true, false, true},
      {"bravery short by a fraction", 49.9, 0, "50", false, false, false},
      {"a batch that fills the population exactly", 120, 350, "50", true, false, true},
      {"a batch one past the population", 120, 351, "50", false, false, true},
      {"short of both", 10, 351, "50", false, false, true},
  };
  // Sends a real press and release at the middle of the card's button, so hit testing and the
  // disabled state take part, unlike the direct signal calls further down. The position comes from
  // the button's canvas rectangle, read at the time of the press.
  auto press_fighter = [this] {
    const ui::Rect2 r = hud->card("fighter").create->canvas_rect();
    for (const bool down : {true, false}) {
      ui::InputEvent e;
      e.type = ui::InputType::MouseButton;
      e.button = ui::kButtonLeft;
      e.pressed = down;
      e.pos = r.pos + r.size * 0.5f;
      tree.input(e);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Snap s;
    s.me()["bravery"] = c.bravery;
    s.me()["pop"] = c.pop;
    update(s);
    tree.frame(0.0);
    EXPECT_EQ(hud->card("fighter").cost->text(), c.fighter_cost);
    EXPECT_EQ(hud->card("shooter").cost->text(), "60");
    EXPECT_EQ(hud->card("rider").cost->text(), "70");
    EXPECT_EQ(hud->card("ram").cost->text(), "100");
    // Disabled here means shown as unaffordable. It does not stop every order: in the cases one
    // past the population this is true and the press below still emits "create".
    EXPECT_EQ(!hud->card("fighter").create->disabled(), c.fighter);
    EXPECT_EQ(!hud->card("ram").create->disabled(), c.ram);
    EXPECT_EQ(hud->card("fighter").face->modulate() == MatchHud::CARD_DIM, !c.fighter);
    // The list keeps growing through the test, so it is emptied just before the press whose orders
    // are compared.
    actions.clear();
    press_fighter();
    EXPECT_EQ(actions, c.press_orders ? std::vector<std::string>{"create \"fighter\""} : std::vector<std::string>{});
  }
  actions.clear();
  EXPECT_EQ(hud->card("fighter").create->tooltip(), "Créer Guerrier ×5 : la garnison du château les reçoit");
  // Emitting the signal directly passes over the button's state. The last case left the ram
  // unaffordable, yet its order is expected: this checks the wiring of the card, not its price.
  hud->card("ram").create->pressed.emit();
  hud->card("shooter").grade->pressed.emit();
  EXPECT_EQ(actions, (std::vector<std::string>{"create \"ram\"", "unit_info \"shooter\""}));
}

// Grades count from 0 in the snapshot and from 1 on the card, so grade 9 reads "10" and has the
// master tier.
TEST_F(Hud, GradesPickTheCardTier) {
  const std::pair<int64_t, const char*> cases[] = {{0, "bronze"}, {2, "bronze"}, {4, "silver"}, {6, "gold"}, {9, "master"}};
  for (const auto& [g, tier] : cases) {
    Snap s;
    s.me()["unit_grades"] = Value{{"rider", g}};
    update(s);
    EXPECT_EQ(hud->card("rider").tier, tier);
    EXPECT_EQ(hud->card("rider").grade->text(), std::to_string(g + 1));
    // The fighter is missing from unit_grades. A missing type counts as grade 0 and shows "1".
    EXPECT_EQ(hud->card("fighter").grade->text(), "1");
  }
}

// The updates build on one another: a loss badge comes from comparing the garrison with the one of
// the update before, so the order of the snapshots matters.
TEST_F(Hud, CastleGarrisonArmyGridAndLossBadges) {
  Snap s;
  s.group(1, "castle_s", Value{{"fighter", 7}});
  update(s);
  EXPECT_EQ(hud->army_count("fighter"), "7");
  // The card pads its count to two digits, "07", while the army grid shows the plain "7" for the
  // same garrison.
  EXPECT_EQ(hud->card("fighter").count->text(), "07");
  EXPECT_FLOAT_EQ(hud->army_alpha("fighter"), 1.0f);
  EXPECT_FLOAT_EQ(hud->army_alpha("ram"), hud::DIM_ALPHA);
  EXPECT_TRUE(hud->loss_badges().empty()) << "the first update floats nothing";
  EXPECT_FALSE(hud->send_all_button()->disabled());

  // Losses float one badge per type; a road that leaves the castle does not count.
  Snap after;
  // Seven fighters become four, hence the single badge "-3" below.
  after.group(1, "castle_s", Value{{"fighter", 4}});
  after.marching(2, "r_s1", "castle_s", "camp_1", Value{{"shooter", 9}});
  update(after);
  EXPECT_EQ(hud->loss_badges(), std::vector<std::string>{"-3"});
  EXPECT_EQ(hud->army_count("shooter"), "0");

  // Two stationed groups of mine (and one of another player) at the castle.
  Snap more;
  more.group(1, "castle_s", Value{{"fighter", 4}, {"shooter", 1}});
  more.group(3, "castle_s", Value{{"fighter", 2}, {"ram", 1}});
  // These fifty fighters belong to player 1. The expected 6 is 4 + 2 from my two groups, so a sum
  // over every group at the node would give 56.
  more.group(4, "castle_s", Value{{"fighter", 50}}, 1);
  update(more);
  EXPECT_EQ(hud->army_count("fighter"), "6");
  EXPECT_EQ(hud->army_count("ram"), "1");
  // The one badge left is the "-3" of the previous update: no frame has run since, so its life has
  // not moved on.
  EXPECT_EQ(hud->loss_badges().size(), 1u) << "a gain floats nothing";

  // The badges go after their life.
  for (int i = 0; i < 80; ++i) tree.frame(1.0 / 60);
  EXPECT_TRUE(hud->loss_badges().empty());

  update(Snap());
  EXPECT_TRUE(hud->send_all_button()->disabled());
  EXPECT_EQ(hud->send_all_button()->modulate(), hud::GREY_TINT);
}

// Bravery is cut like gold, and the badge compares the exact value with the cap: 119.6 reads 119
// and is not yet full. The castle's bar is 30000 / 40000 = 0.75.
TEST_F(Hud, BraveryMaxBadgeAndCastleLife) {
  Snap s;
  s.me()["bravery"] = 119.6;
  update(s);
  EXPECT_EQ(hud->bravery_text(), "119");
  EXPECT_FALSE(hud->max_badge_visible());
  EXPECT_DOUBLE_EQ(hud->castle_life()->ratio(), 0.75);
  s.me()["bravery"] = 120.0;
  s.v["nodes"].erase("castle_s");  // the castle not listed: the bar keeps its look
  update(s);
  EXPECT_TRUE(hud->max_badge_visible());
  EXPECT_DOUBLE_EQ(hud->castle_life()->ratio(), 0.75);
}

// Without "gold" in my entry the whole snapshot is passed over, its tick included: the clock stays
// at 1:00, where 2400 ticks would have read 2:00.
TEST_F(Hud, ASnapshotWithoutMyEconomyChangesNothing) {
  Snap s;
  s.v["tick"] = 1200;
  update(s);
  Snap other;
  other.v["tick"] = 2400;
  other.me().erase("gold");
  update(other);
  EXPECT_EQ(hud->clock_text(), "1:00");
}

// --- camp panel -------------------------------------------------------------------------------

Value camp_info(const std::string& node, Value units, Value building = Value::object(), bool owned = true,
                bool castle = false, double hp_max = 24000) {
  // Stands in for what the map hands over when a node is opened. The life is fixed at 12000, so
  // only hp_max varies, and an hp_max of 0 describes a node that has no life to show.
  return Value{{"node_id", node}, {"name", "Camp " + node}, {"hp", 12000.0},     {"hp_max", hp_max},
               {"units", units},  {"building", building},   {"is_castle", castle}, {"owned", owned}};
}

// Follows one selection through staging, losses, sending and clearing. Units move between the
// available and the staged cells, and a cell whose count falls to zero is hidden. The steps depend
// on each other, so a new one in the middle shifts the counts expected after it.
TEST_F(Hud, CampPanelSendSelection) {
  Snap s;
  s.building("market", "camp_1");
  update(s);
  CampPanel& p = *hud->camp_panel();
  hud->show_camp_panel(camp_info("camp_1", Value{{"fighter", 7}, {"shooter", 4}},
                                 Value{{"type", "market"}, {"grade_idx", 0}, {"damaged", false}}));
  EXPECT_EQ(p.camp_panel_node(), "camp_1");
  EXPECT_EQ(p.available_cell("fighter").count->text(), "7");
  EXPECT_EQ(p.available_cell("shooter").count->text(), "4");
  EXPECT_FALSE(p.available_cell("ram").root->visible());
  for (const std::string& t : hud::UNIT_ORDER()) EXPECT_FALSE(p.staged_cell(t).root->visible()) << t;
  EXPECT_TRUE(p.send_button()->disabled());
  EXPECT_FALSE(p.repair_button()->visible());
  EXPECT_EQ(p.title(), "Marché");
  EXPECT_FALSE(p.build_button()->visible());

  // The steps and taps, clamped to what stands there.
  p.available_cell("fighter").step->pressed.emit();
  // A step moves up to five units and a tap moves one. From 7 fighters the first step stages 5 and
  // leaves 2; the second takes those 2, for 7 in all.
  EXPECT_EQ(p.camp_selection(), (Value{{"fighter", 5}}));
  EXPECT_EQ(p.available_cell("fighter").count->text(), "2");
  EXPECT_FALSE(p.send_button()->disabled());
  p.available_cell("fighter").step->pressed.emit();
  EXPECT_EQ(p.camp_selection(), (Value{{"fighter", 7}}));
  EXPECT_FALSE(p.available_cell("fighter").root->visible());
  // A tap on the staged side gives one back, 7 to 6; the next tap stages one shooter.
  p.staged_cell("fighter").tap->pressed.emit();
  p.available_cell("shooter").tap->pressed.emit();
  EXPECT_EQ(p.camp_selection(), (Value{{"fighter", 6}, {"shooter", 1}}));

  // Losses: the next fill of the same node clamps the selection.
  hud->show_camp_panel(camp_info("camp_1", Value{{"fighter", 5}, {"shooter", 4}}));
  // Each type is clamped by itself: fighters fall from 6 to the 5 still there, while the single
  // shooter stays staged because 4 are present.
  EXPECT_EQ(p.camp_selection(), (Value{{"fighter", 5}, {"shooter", 1}}));
  p.select_all_button()->pressed.emit();
  EXPECT_EQ(p.camp_selection(), (Value{{"fighter", 5}, {"shooter", 4}}));
  p.send_button()->pressed.emit();
  EXPECT_EQ(actions.back(), R"(send {"node":"camp_1","counts":{"fighter":5,"shooter":4}})");
  p.clear_button()->pressed.emit();
  EXPECT_EQ(p.camp_selection(), Value::object());
  EXPECT_TRUE(p.send_button()->disabled());

  // Another node, or the same one after hiding, starts empty.
  p.available_cell("fighter").step->pressed.emit();
  // The selection belongs to one node. Kept across nodes, it could order away troops counted
  // somewhere else.
  hud->show_camp_panel(camp_info("camp_4", Value{{"fighter", 5}}));
  EXPECT_EQ(p.camp_selection(), Value::object());
  p.available_cell("fighter").step->pressed.emit();
  hud->hide_camp_panel();
  // Hiding forgets the node, which is why showing camp_4 again counts as a new opening and not as
  // a refresh that would keep the staged fighters.
  EXPECT_EQ(p.camp_panel_node(), "");
  hud->show_camp_panel(camp_info("camp_4", Value{{"fighter", 5}}));
  EXPECT_EQ(p.camp_selection(), Value::object());
}

// The title, note, picture and buttons come from the info of the opened node, but the hero and
// king slots come from the last snapshot: each shows only at the node where that hero or king
// stands.
TEST_F(Hud, CampPanelKindsOfNodes) {
  Snap s;
  s.building("market", "camp_1");
  s.v["heroes"].push_back(Value{{"player", 0}, {"archetype", "melee"}, {"state", 0}, {"node", "camp_4"}, {"edge", ""}});
  s.v["kings"].push_back(Value{{"player", 0}, {"alive", true}, {"node", "castle_s"}, {"edge", ""}});
  update(s);
  CampPanel& p = *hud->camp_panel();
  struct Case {
    const char* name;
    Value info;
    const char *title, *note, *picture;
    bool life, build, repair, upgrade, hero, king;
  };
  const Value damaged{{"type", "market"}, {"grade_idx", 2}, {"damaged", true}};
  // The first three entries are opened again by index after the loop, so their order must stay as
  // it is.
  const Case cases[] = {
      {"a damaged market", camp_info("camp_1", Value::object(), damaged), "Marché", "", "building_market", true, false,
       true, true, false, false},
      {"the lair with my troops", camp_info("dragon_lair", Value{{"fighter", 3}}, Value::object(), false, false, 0),
       "Camp dragon_lair", "Hors de votre contrôle · troupes en attente", "camp_red", false, false, false, false, false,
       false},
      {"an empty camp of mine, my hero there", camp_info("camp_4", Value::object()), "Camp camp_4", "", "camp_blue",
       true, true, false, false, true, false},
      {"my castle, my king there", camp_info("castle_s", Value{{"rider", 2}}, Value::object(), true, true, 40000),
       "Camp castle_s", "Créez des unités depuis les cartes", "castle_blue", true, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hud->show_camp_panel(c.info);
    EXPECT_EQ(p.title(), c.title);
    EXPECT_EQ(p.note(), c.note);
    EXPECT_EQ(p.node_picture(), c.picture);
    EXPECT_EQ(p.life_visible(), c.life);
    EXPECT_EQ(p.build_button()->visible(), c.build);
    EXPECT_EQ(p.repair_button()->visible(), c.repair);
    EXPECT_EQ(p.upgrade_button()->visible(), c.upgrade);
    EXPECT_EQ(p.hero_slot()->visible(), c.hero);
    EXPECT_EQ(p.king_slot()->visible(), c.king);
  }
  // Stage the lair's troops: "Envoyer" becomes available.
  hud->show_camp_panel(cases[1].info);
  p.select_all_button()->pressed.emit();
  // Ownership of the node does not matter for sending: the lair is not mine, but the troops
  // waiting there are.
  EXPECT_FALSE(p.send_button()->disabled());
  // An empty camp: staging everything stages nothing.
  hud->show_camp_panel(cases[2].info);
  p.select_all_button()->pressed.emit();
  EXPECT_TRUE(p.send_button()->disabled());

  // Repair at my market grade (none: grade 0, build cost 150), then upgrade.
  hud->show_camp_panel(cases[0].info);
  // The damaged building itself has grade_idx 2, which does not set the price: the snapshot lists
  // no market grade for me, so the cost is that of grade 0.
  EXPECT_EQ(p.repair_button()->text(), "Réparer (150)");
  actions.clear();
  p.repair_button()->pressed.emit();
  // The order names the site by its node id, not by the "camp" stored in the building's own "site"
  // field.
  EXPECT_EQ(actions, std::vector<std::string>{R"(repair {"building":"market","site":"camp_1"})"});
  p.upgrade_button()->pressed.emit();
  EXPECT_TRUE(hud->info_window()->visible());
  EXPECT_EQ(hud->info_window()->kind(), "building");
}

// --- build bar and info windows ------------------------------------------------------------------

TEST_F(Hud, BuildBarPicksPricesAndLimits) {
  Snap s;
  s.me()["gold"] = 420.0;
  s.me()["building_grades"] = Value{{"market", 3}};
  s.building("forge", "camp_1").building("market", "castle_s").building("market", "camp_4", 1);
  update(s);
  BuildBar& bar = *hud->build_bar();
  hud->set_build_mode(true);
  EXPECT_TRUE(hud->build_mode());
  EXPECT_EQ(bar.selected_building(), "market");
  // Entering build mode with nothing picked yet selects the market and announces it, so the
  // listener knows the type without a press.
  EXPECT_EQ(actions, std::vector<std::string>{"build_pick \"market\""});
  struct Case {
    const char *type, *price, *count;
    bool blocked;
  };
  const Case cases[] = {
      {"market", "210", "1", false},  // build cost at my grade 3, no limit
      {"forge", "400", "1/1", true},  // at its limit, though affordable
      {"armory", "400", "0/1", false},
      {"altar", "450", "0/1", true},  // too dear
      {"rampart", "200", "0", false},
      {"tower", "350", "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(bar.column(c.type).price->text(), c.price);
    EXPECT_EQ(bar.column(c.type).count->text(), c.count);
    EXPECT_EQ(bar.column(c.type).blocked, c.blocked);
  }
  EXPECT_EQ(bar.column("market").icon->tooltip(), "Marché · Produit de l'or périodiquement.");
  // A blocked type can still be picked; leaving and entering keeps the pick.
  bar.column("forge").icon->pressed.emit();
  bar.column("tower").icon->pressed.emit();
  EXPECT_EQ(bar.selected_building(), "tower");
  hud->show_unit_window("fighter");
  hud->set_build_mode(false);
  EXPECT_FALSE(hud->info_window()->visible()) << "leaving build mode closes the window";
  EXPECT_EQ(hud->hammer_button()->modulate(), ui::kWhite);
  actions.clear();
  hud->set_build_mode(true);
  EXPECT_EQ(bar.selected_building(), "tower");
  // The tower is still picked from before, and going back in does not announce it again. A
  // listener has to remember the last pick itself.
  EXPECT_TRUE(actions.empty());
  EXPECT_EQ(hud->hammer_button()->modulate(), MatchHud::HAMMER_ON);
}

// One window serves two modes. Upgrading shows the price of the next grade and a column to
// compare, and at the last grade it has neither. Building shows the price at my present grade, 350
// at grade 0 and 390 at grade 2, and never a next column. In both modes the gold must reach the
// price in full: 199.9 does not pay 200.
TEST_F(Hud, BuildingWindowGrades) {
  struct Case {
    const char* name;
    const char *type, *mode;
    int64_t grade;
    double gold;
    const char* price;
    bool has_next, button, enabled;
  };
  const Case cases[] = {
      {"upgrade from the first grade", "market", "upgrade", 0, 500, "200", true, true, true},
      {"upgrade too dear", "market", "upgrade", 0, 199.9, "200", true, true, false},
      {"upgrade at the last grade", "market", "upgrade", 9, 5000, "", false, false, false},
      {"build without the gold", "tower", "build", 0, 349, "350", false, true, false},
      {"build at my grade", "tower", "build", 2, 390, "390", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Snap s;
    s.me()["gold"] = c.gold;
    // The grade is the player's for that type, not that of one building, so no building has to be
    // placed in the snapshot.
    s.me()["building_grades"] = Value{{c.type, c.grade}};
    update(s);
    hud->show_building_window(c.type, c.mode, "r_s1");
    const InfoWindow& w = *hud->info_window();
    EXPECT_EQ(w.price(), c.price);
    EXPECT_EQ(w.values().count("next") == 1, c.has_next);
    EXPECT_EQ(w.confirm_button() != nullptr, c.button);
    // The button is absent at the last grade, not just disabled, so the pointer is null there and
    // may be used only after this check.
    if (w.confirm_button()) {
      EXPECT_EQ(!w.confirm_button()->disabled(), c.enabled);
    }
    // The comparison takes in both conditions before choosing the text: building has no next
    // column either, but its footer stays empty.
    EXPECT_EQ(w.footer(), std::string(c.mode) == "upgrade" && !c.has_next ? "Grade maximum atteint" : "");
  }
  // The compared column carries the hp gain; the effect lines of each type.
  Snap s;
  // This snapshot lists no building grades, so the columns compare grade 0 with the next one: 500
  // to 550 life, 10 to 12 gold every 5 s.
  s.me()["gold"] = 1000.0;
  update(s);
  hud->show_building_window("market", "upgrade", "");
  EXPECT_EQ(hud->info_window()->values().at("cur"), "PV du bâtiment 500 | Or produit +10 / 5s");
  EXPECT_EQ(hud->info_window()->values().at("next"), "PV du bâtiment 550  (+50) | Or produit +12 / 5s");
  const std::pair<const char*, const char*> effects[] = {{"forge", "Dégâts unités ×1.1"},
                                                         {"armory", "Dégâts absorbés 5 %"},
                                                         {"altar", "Bonus héros ×1.1"},
                                                         {"tower", "Dégâts 70 (portée 200)"},
                                                         {"rampart", " "}};
  for (const auto& [type, line] : effects) {
    const auto [name, value] = InfoWindow::building_effect(i18n, &data, type, 0);
    // The rampart has no effect line. Its name and value are both empty, so only the joining space
    // is left.
    EXPECT_EQ(name + " " + value, line) << type;
  }
  // Validating hides the window and names the exact site.
  actions.clear();
  hud->show_building_window("tower", "build", "r_4_10");
  hud->info_window()->confirm_button()->pressed.emit();
  EXPECT_FALSE(hud->info_window()->visible());
  EXPECT_EQ(actions, std::vector<std::string>{R"(build_confirm {"building":"tower","site":"r_4_10"})"});
}

// The forge multiplies the attack by 1.1: 34 becomes 37.4, shown as 37. The armory's 5 % appears
// as defence. Neither changes the life or the gains of the next grade, which depend on the unit's
// grade alone.
TEST_F(Hud, UnitWindowStatsAndNextGrade) {
  struct Case {
    const char* name;
    int64_t grade;
    bool forge, armory;
    const char *forged, *defence, *hp, *hp_gain, *atk_gain, *footer, *price;
  };
  const Case cases[] = {
      {"first grade, no buildings", 0, false, false, "34", "0 %", "123", "(+10)", "(+3)", "Bronze III » Bronze II",
       "120"},
      {"with a forge and an armory", 0, true, true, "37", "5 %", "123", "(+10)", "(+3)", "Bronze III » Bronze II",
       "120"},
      {"last grade", 9, false, false, "68", "0 %", "246", "", "", "Grade maximum atteint", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Snap s;
    s.me()["unit_grades"] = Value{{"fighter", c.grade}};
    // The forge stands in a camp and the armory at the castle: a building of mine counts for my
    // units wherever it is.
    if (c.forge) s.building("forge", "camp_1");
    if (c.armory) s.building("armory", "castle_s");
    update(s);
    hud->show_unit_window("fighter");
    const InfoWindow& w = *hud->info_window();
    EXPECT_EQ(w.values().at("Attaque forge"), c.forged);
    EXPECT_EQ(w.values().at("Défense"), c.defence);
    EXPECT_EQ(w.values().at("PDV"), c.hp);
    EXPECT_EQ(w.values().at("Vitesse d'ATQ"), "1");
    // At the last grade the gains have no entry at all, and at() would throw on a missing key, so
    // a missing gain is read as empty text.
    const std::string hp_gain = w.deltas().count("PDV") ? w.deltas().at("PDV") : "";
    const std::string atk_gain = w.deltas().count("ATQ") ? w.deltas().at("ATQ") : "";
    EXPECT_EQ(hp_gain, c.hp_gain);
    EXPECT_EQ(atk_gain, c.atk_gain);
    EXPECT_EQ(w.footer(), c.footer);
    EXPECT_EQ(w.price(), c.price);
  }
  // Opening the unit window replaces the building window; upgrading emits.
  hud->show_building_window("market", "upgrade", "");
  // The last case left the fighter at grade 9, with nothing more to buy. This snapshot lists no
  // grades, so the fighter is back at grade 0 and the confirm button pressed below exists.
  Snap rich;
  rich.me()["gold"] = 120.0;
  update(rich);
  hud->show_unit_window("fighter");
  EXPECT_EQ(hud->info_window()->kind(), "unit");
  actions.clear();
  hud->info_window()->confirm_button()->pressed.emit();
  EXPECT_FALSE(hud->info_window()->visible());
  EXPECT_EQ(actions, std::vector<std::string>{"upgrade_unit \"fighter\""});
}

// --- hero, king and dragon -----------------------------------------------------------------------

TEST_F(Hud, HeroKingAndDragonControls) {
  struct Case {
    const char* name;
    Value hero;
    Value king;
    int64_t charges;
    const char *skill, *respawn, *level;
    bool skill_on, hero_on, king_on, dark;
    double mana, mana_max;
  };
  // Life is always 900 of 1800, so the hero's bar is expected at 0.5 in every case, even for the
  // dead one. State 0 is a hero standing at a node and state 2 a dead one.
  auto hero = [](double mana, double cooldown, int64_t state, double respawn = 0, int64_t level = 0) {
    return Value{{"player", 0},  {"archetype", "melee"},       {"state", state},      {"node", "castle_s"},
                 {"edge", ""},   {"level", level},             {"hp", 900.0},         {"hp_max", 1800.0},
                 {"mana", mana}, {"mana_max", 100.0},          {"skill_cooldown", cooldown}, {"respawn_in", respawn}};
  };
  const Value king{{"player", 0}, {"alive", true}, {"node", "castle_s"}, {"edge", ""}, {"hp", 30000.0}, {"hp_max", 40000.0}};
  const Value dead_king{{"player", 0}, {"alive", false}, {"node", "castle_s"}, {"edge", ""}, {"hp", 0.0}, {"hp_max", 40000.0}};
  const Case cases[] = {
      {"fresh hero without mana", hero(0, 0, 0), king, 0, "Frappe tournoyante (50)", "", "1", false, true, true, false,
       0, 100},
      {"enough mana", hero(80, 0, 0, 0, 2), king, 2, "Frappe tournoyante (50)", "", "3", true, true, true, false, 80,
       100},
      {"cooling down", hero(80, 3.2, 0), king, 0, "Frappe tournoyante · 4s", "", "1", false, true, true, false, 80, 100},
      {"dead", hero(80, 0, 2, 7.1), dead_king, 0, "Frappe tournoyante (50)", "8s", "1", false, false, false, true, 80,
       100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Snap s;
    s.me()["dragon_charges"] = c.charges;
    s.v["heroes"].push_back(c.hero);
    s.v["kings"].push_back(c.king);
    update(s);
    const HeroControls& h = *hud->hero_controls();
    EXPECT_EQ(h.skill_button()->text(), c.skill);
    EXPECT_EQ(!h.skill_button()->disabled(), c.skill_on);
    EXPECT_EQ(!h.hero_button()->disabled(), c.hero_on);
    EXPECT_EQ(!h.king_button()->disabled(), c.king_on);
    EXPECT_EQ(h.respawn()->text(), c.respawn);
    EXPECT_EQ(h.level_badge()->text(), c.level);
    EXPECT_EQ(h.portrait()->modulate() == HeroControls::DEAD_TINT, c.dark);
    EXPECT_DOUBLE_EQ(h.mana_bar()->value(), c.mana);
    EXPECT_DOUBLE_EQ(h.mana_max(), c.mana_max);
    EXPECT_EQ(h.dragon_box()->visible(), c.charges > 0);
    if (c.charges > 0) {
      // The text is written out for two charges, the only count above zero in the table. A case
      // with another count needs its own expected text.
      EXPECT_EQ(h.dragon_charges()->text(), "×2");
    }
    EXPECT_DOUBLE_EQ(h.hero_life()->ratio(), 0.5);
    EXPECT_DOUBLE_EQ(h.king_life()->ratio(), read_num(c.king, "hp", 0) / 40000.0);
  }
  // No hero entry: empty bars and no skill; the king's bar keeps its look without an entry.
  update(Snap());
  const HeroControls& h = *hud->hero_controls();
  EXPECT_TRUE(h.skill_button()->disabled());
  EXPECT_DOUBLE_EQ(h.hero_life()->ratio(), 0.0);
  EXPECT_DOUBLE_EQ(h.mana_bar()->value(), 0.0);
  EXPECT_TRUE(h.king_button()->disabled());
  // This zero is left over from the dead king of the last case, since the bar is not touched
  // without an entry. A case added after that one with a living king would change the value
  // expected here.
  EXPECT_DOUBLE_EQ(h.king_life()->ratio(), 0.0);
  // The presses.
  actions.clear();
  Snap s;
  s.me()["dragon_charges"] = 1;
  // Full mana and no cooldown. After the empty snapshot every control is off, so the hero, the
  // king and a dragon charge are put back before the presses.
  s.v["heroes"].push_back(hero(100, 0, 0));
  s.v["kings"].push_back(king);
  update(s);
  h.king_button()->pressed.emit();
  h.hero_button()->pressed.emit();
  h.skill_button()->pressed.emit();
  h.dragon_button()->pressed.emit();
  // None of the four orders carries an argument; the hero, the king or the dragon is told by the
  // action's name alone.
  EXPECT_EQ(actions, (std::vector<std::string>{"king null", "hero null", "cast null", "dragon null"}));
}

}  // namespace
}  // namespace vh
