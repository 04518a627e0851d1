// The match view control on a headless client root: the map view fed from
// the root's snapshots, centred once per match, the camera held on the map
// when centring on a node, selection by click with the hit floor, build
// sites and build mode, and nothing of a match left once it is left.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "client/flows/MatchViewController.h"
#include "client/hud/CampPanel.h"
#include "client/hud/InfoWindow.h"
#include "client/hud/MatchOptions.h"
#include "net/NetSnapshot.h"
#include "tests/ClientShellSupport.h"

namespace vh {
namespace {

using namespace client;
using namespace testing_support;

/// A small 1v1 on map_1v1: player 0 owns camp_1 and camp_2, a damaged market
/// stands on camp_2 and a tower on the road r_s2.
Value demo_snapshot(const ClientMain& c, bool damage_tower = false,
                    const std::function<void(Simulation&)>& more = nullptr) {
  auto data = std::make_shared<const SimData>(c.data());
  auto map = std::make_shared<const SimMap>(c.map());
  Simulation sim = Simulation::create(data, map, 2);
  sim.set_node_owner("camp_1", 0);
  sim.set_node_owner("camp_2", 0);
  sim.players.at(0).gold = 5000;
  EXPECT_TRUE(read_bool(sim.cmd_build(0, "market", "camp_2"), "ok", false));
  EXPECT_TRUE(read_bool(sim.cmd_build(0, "tower", "r_s2"), "ok", false));
  for (auto& [id, b] : sim.buildings)
    if (b.type_id == "market" || (damage_tower && b.type_id == "tower")) b.hp_lost = 40;
  sim.spawn_group(0, "camp_2", "fighter", 7).add_units("shooter", 4);
  sim.run_ticks(2);
  if (more) more(sim);
  return NetSnapshot::build(sim, 0);
}

struct Fixture {
  ShellHarness h;
  ClientMain* c = nullptr;
  MatchViewController* mv = nullptr;
  Fixture() {
    c = h.start();
    c->set_view_control(std::make_unique<MatchViewController>(*c));
    mv = static_cast<MatchViewController*>(&c->view_control());
    c->connector().player_id = 0;
    c->connector().team = 0;
    h.frame();
  }
  ui::Vec2 screen_of(const std::string& node) { return mv->camera().to_screen(mv->view()->display_pos(node)); }
};

TEST(MatchViewControl, CentresOnMyCastleOnceAMatchAndForgetsTheMatchOnLeaving) {
  Fixture f;
  f.mv->fit_view();
  const float fitted = f.mv->camera().scale();
  // A snapshot without my entry leaves the view uncentred.
  f.c->connector().player_id = 7;
  f.c->apply_snapshot(demo_snapshot(*f.c));
  EXPECT_FALSE(f.mv->centered_once());
  EXPECT_FLOAT_EQ(f.mv->camera().scale(), fitted);
  f.c->connector().player_id = 0;
  f.c->apply_snapshot(demo_snapshot(*f.c));
  ASSERT_TRUE(f.mv->centered_once());
  EXPECT_TRUE(f.mv->world()->visible());
  const float centred = f.mv->camera().scale();
  EXPECT_NEAR(centred, f.mv->camera().viewport().x / 3600, 1e-4);
  // The castle is on screen; near the map's edge the clamp keeps the
  // border out of view instead of putting it in the middle.
  const ui::Vec2 castle = f.screen_of("castle_s"), port = f.mv->camera().viewport();
  EXPECT_TRUE(castle.x > 0 && castle.x < port.x && castle.y > 0 && castle.y < port.y);
  EXPECT_LE(f.mv->camera().position().x, 0.f);
  // The player zooms; later snapshots leave the camera alone.
  f.mv->_zoom(1.3f, {400, 300});
  const float zoomed = f.mv->camera().scale();
  f.c->apply_snapshot(demo_snapshot(*f.c));
  EXPECT_FLOAT_EQ(f.mv->camera().scale(), zoomed);
  EXPECT_GT(f.mv->view()->sprite_count(), 0u);
  f.mv->_select_node("camp_2");
  f.mv->_toggle_build_mode(true);
  MapView* old_view = f.mv->view();
  // Leaving: a fresh, empty, hidden view; the next match centres again.
  f.c->match().leave_match();
  ASSERT_NE(f.mv->view(), nullptr);
  EXPECT_NE(f.mv->view(), old_view);
  EXPECT_FALSE(f.mv->centered_once());
  EXPECT_FALSE(f.mv->build_mode());
  EXPECT_FALSE(f.mv->world()->visible());
  EXPECT_EQ(f.mv->view()->sprite_count(), 0u);
  EXPECT_EQ(f.mv->view()->selected_node(), "");
  EXPECT_FALSE(f.mv->view()->dim());
  EXPECT_TRUE(f.mv->view()->skin_accents.empty());
  EXPECT_EQ(f.h.ui().hint_label()->text(), "");
  f.c->apply_snapshot(demo_snapshot(*f.c));
  EXPECT_TRUE(f.mv->centered_once());
}

TEST(MatchViewControl, CenterOnIgnoresUnknownNodesAndHoldsTheZoomBounds) {
  Fixture f;
  f.c->apply_snapshot(demo_snapshot(*f.c));
  MapCamera& cam = f.mv->camera();
  const ui::Vec2 pos = cam.position();
  const float scale = cam.scale();
  for (const char* id : {"", "camp_99", "../camp_1"}) {
    f.mv->center_on(id);
    EXPECT_EQ(cam.position().x, pos.x) << id;
    EXPECT_EQ(cam.scale(), scale) << id;
  }
  // A window so wide that width / 3600 passes the largest zoom: held at it.
  f.h.tree.window().set_pixel_size(7680, 1080);
  f.mv->center_on("camp_2");
  EXPECT_GT(cam.viewport().x / 3600, MapCamera::ZOOM_MAX);
  EXPECT_FLOAT_EQ(cam.scale(), MapCamera::ZOOM_MAX);
  // The view never shows an empty border after centring on a corner node.
  EXPECT_LE(cam.position().x, 0.f);
  EXPECT_LE(cam.position().y, 0.f);
}

TEST(MatchViewControl, ClicksSelectTheNearestNodeWithinTheHitFloor) {
  Fixture f;
  f.c->apply_snapshot(demo_snapshot(*f.c));
  MapView* v = f.mv->view();
  const ui::Vec2 c1 = v->display_pos("camp_1"), c2 = v->display_pos("camp_2");
  const ui::Vec2 c3 = v->display_pos("camp_3");
  const ui::Vec2 two_thirds = c2 + (c3 - c2) * (2.f / 3);
  const float apart = std::hypot(c3.x - c2.x, c3.y - c2.y);
  struct Case {
    const char* name;
    ui::Vec2 at;
    float scale;  // the camera's: the hit floor is 40 px / scale
    const char* selected;
  } cases[] = {
      {"on camp_2", c2, 0.5f, "camp_2"},
      {"beside camp_1, inside its radius", c1 + ui::Vec2{MapView::NODE_RADIUS * 0.8f, 0}, 0.5f, "camp_1"},
      {"300 beside camp_1, floor 80", c1 + ui::Vec2{300, 0}, 0.5f, ""},
      {"300 beside camp_1, floor 400", c1 + ui::Vec2{300, 0}, 0.1f, "camp_1"},
      {"two thirds from camp_2 to camp_3, floor their distance", two_thirds, 40 / apart, "camp_3"},
      {"far from every node", {-5000, -5000}, 0.5f, ""},
  };
  for (const Case& k : cases) {
    f.mv->_select_node("castle_s");
    f.mv->camera().set({0, 0}, k.scale);
    f.mv->map_click(k.at);
    EXPECT_EQ(v->selected_node(), k.selected) << k.name;
  }
  f.mv->center_on("castle_s");
  // A real press and release on camp_1's screen position selects it; a
  // drag beyond the threshold pans instead.
  auto press = [&](ui::Vec2 p, bool down) {
    ui::InputEvent e;
    e.type = ui::InputType::MouseButton;
    e.button = ui::kButtonLeft;
    e.pressed = down;
    e.pos = p;
    f.mv->handle_input(e);
  };
  f.h.ui().show_screen("game");
  const ui::Vec2 s1 = f.screen_of("camp_1");
  press(s1, true);
  press(s1, false);
  EXPECT_EQ(v->selected_node(), "camp_1");
  // In build mode a click picks a marked site and never selects.
  f.mv->_toggle_build_mode(true);
  f.mv->build_pick("forge");
  f.mv->map_click(c2);
  EXPECT_EQ(f.mv->picked_site(), "") << "camp_2 holds a market: no forge site";
  f.mv->map_click(c1);
  EXPECT_EQ(f.mv->picked_site(), "camp_1");
  EXPECT_EQ(v->selected_node(), "camp_1");
}

TEST(MatchViewControl, BuildSitesFollowOwnershipAndStandingBuildings) {
  Fixture f;
  f.c->apply_snapshot(demo_snapshot(*f.c));
  auto ids = [&](const std::string& type) {
    std::string out;
    for (const BuildSiteMarker& m : f.mv->_build_sites(type)) out += (out.empty() ? "" : ",") + m.id;
    return out;
  };
  EXPECT_EQ(ids("forge"), "camp_1") << "not on camp_2 (a market), never on a castle";
  EXPECT_EQ(ids("market"), "camp_1,camp_2") << "the damaged market is offered for repair";
  EXPECT_EQ(ids(""), "");
  EXPECT_EQ(ids("moat"), "");
  const std::string towers = ids("tower");
  EXPECT_EQ(towers.find("r_s2"), std::string::npos) << "a standing tower takes its road";
  EXPECT_NE(towers.find("r_2_3"), std::string::npos);
  EXPECT_EQ(ids("rampart").find("r_s2"), std::string::npos);
  // Once the tower is damaged its road is offered again, for a tower only.
  f.c->apply_snapshot(demo_snapshot(*f.c, true));
  EXPECT_NE(ids("tower").find("r_s2"), std::string::npos);
  EXPECT_EQ(ids("rampart").find("r_s2"), std::string::npos);
  for (const BuildSiteMarker& m : f.mv->_build_sites("tower"))
    if (m.id == "r_s2") {
      const ui::Vec2 at = f.mv->view()->edge_build_pos("r_s2", "tower");
      EXPECT_EQ(m.pos.x, at.x);
      EXPECT_EQ(m.pos.y, at.y);
    }
}

TEST(MatchViewControl, CampPanelContentsByOwnerAndTroops) {
  Fixture f;
  // Three of my fighters at the lair; an enemy's scouts on camp_3.
  f.c->apply_snapshot(demo_snapshot(*f.c, false, [](Simulation& sim) {
    sim.spawn_group(0, "dragon_lair", "fighter", 3);
    sim.set_node_owner("camp_3", 1);
  }));
  struct Case {
    const char* node;
    const char* name;  // empty: no panel
    const char* units;
    bool owned, castle, hp_shown;
    const char* building;
  } cases[] = {
      {"camp_2", "Camp 2", "{\"fighter\":7,\"shooter\":4}", true, false, true, "market"},
      {"camp_1", "Camp 1", "{}", true, false, true, ""},
      {"castle_s", "Château", "{}", true, true, true, ""},
      {"dragon_lair", "Repaire du dragon", "{\"fighter\":3}", false, false, false, ""},
      {"camp_3", "", "", false, false, false, ""},
      {"camp_99", "", "", false, false, false, ""},
  };
  for (const Case& k : cases) {
    const Value info = f.mv->_camp_info(k.node);
    if (!*k.name) {
      EXPECT_TRUE(info.empty()) << k.node << ": " << info.dump();
      continue;
    }
    EXPECT_EQ(read_text(info, "name"), k.name) << k.node;
    EXPECT_EQ(info["units"].dump(), k.units) << k.node;
    EXPECT_EQ(info["owned"], k.owned) << k.node;
    EXPECT_EQ(info["is_castle"], k.castle) << k.node;
    EXPECT_EQ(info["hp_max"].get<double>() > 0, k.hp_shown) << k.node;
    EXPECT_EQ(read_text(info["building"], "type"), k.building) << k.node;
  }
  const Value camp_2 = f.mv->_camp_info("camp_2");
  EXPECT_EQ(camp_2["group_total"], 11);
  EXPECT_EQ(camp_2["building"]["damaged"], true) << "the damaged market is offered for repair";
  // Selecting opens the panel; the next snapshot refreshes it and closes it
  // once the node gives nothing; build mode closes it too.
  f.mv->_select_node("camp_2");
  EXPECT_EQ(f.mv->camp_node(), "camp_2");
  f.mv->_select_node("camp_3");
  EXPECT_EQ(f.mv->camp_node(), "");
  EXPECT_EQ(f.mv->view()->selected_node(), "camp_3");
  f.mv->_select_node("camp_1");
  f.c->apply_snapshot(demo_snapshot(*f.c, false, [](Simulation& sim) { sim.set_node_owner("camp_1", 1); }));
  EXPECT_EQ(f.mv->camp_node(), "");
  EXPECT_TRUE(f.mv->camp_panel().empty());
  f.mv->_select_node("camp_2");
  f.mv->_toggle_build_mode(true);
  EXPECT_EQ(f.mv->camp_node(), "");
}

TEST(MatchViewControl, AReplacedControlTakesItsWorldLayerAndConnectionsAlong) {
  Fixture f;
  f.c->apply_snapshot(demo_snapshot(*f.c));
  const auto old_world = f.mv->world()->ref<ui::Layer>();
  auto fresh = std::make_unique<MatchViewController>(*f.c);
  MatchViewController* mv = fresh.get();
  f.c->set_view_control(std::move(fresh));
  f.h.tree.flush_frees();
  EXPECT_EQ(old_world.get(), nullptr);
  f.c->apply_snapshot(demo_snapshot(*f.c));
  size_t worlds = 0;
  for (size_t i = 0; i < f.c->child_count(); ++i) worlds += f.c->child(i)->name() == "World";
  EXPECT_EQ(worlds, 1u);
  // Input reaches the new control; leaving the tree later (the harness's
  // end) runs no handler of the old one.
  f.h.ui().show_screen("game");
  ui::InputEvent wheel;
  wheel.type = ui::InputType::Wheel;
  wheel.wheel = {0, 1};
  wheel.pos = {960, 540};
  const float scale = mv->camera().scale();
  f.h.tree.input(wheel);
  EXPECT_FLOAT_EQ(mv->camera().scale(), scale * MapCamera::ZOOM_STEP);
}

TEST(MatchViewControl, BuildModeDimsTheMapAndEscapeLeavesIt) {
  Fixture f;
  f.c->apply_snapshot(demo_snapshot(*f.c));
  f.h.ui().show_screen("game");
  f.mv->hammer();
  EXPECT_TRUE(f.mv->build_mode());
  EXPECT_EQ(f.mv->build_type(), "market") << "entering picks the market";
  EXPECT_TRUE(f.mv->view()->dim());
  EXPECT_EQ(f.mv->view()->site_markers().size(), 2u);
  EXPECT_EQ(f.h.ui().hint_label()->text(), MatchViewController::BUILD_HINT);
  f.c->_on_ui_action("build_pick", "forge");
  EXPECT_EQ(f.mv->view()->site_markers().size(), 1u);
  ui::InputEvent esc;
  esc.type = ui::InputType::Key;
  esc.key = ui::kKeyEscape;
  esc.pressed = true;
  f.mv->handle_input(esc);
  EXPECT_FALSE(f.mv->build_mode());
  EXPECT_FALSE(f.mv->view()->dim());
  EXPECT_TRUE(f.mv->view()->site_markers().empty());
  EXPECT_EQ(f.h.ui().hint_label()->text(), "");
  EXPECT_EQ(f.h.log.last(), "cancel_all()");
}

TEST(MatchViewControl, TheScreenHostDecidesWhatIsOpenAndTheViewFollows) {
  // Whoever closes the camp panel or ends build mode (the in-match gear,
  // the screen leaving the match), the view follows at once: the panel does
  // not come back with the next snapshot, the map is no longer veiled nor
  // picks sites, and the hammer enters build mode with one press.
  struct Case {
    const char* what;
    std::function<void(Fixture&)> close;
  };
  const Case cases[] = {
      {"the in-match gear", [](Fixture& f) { f.h.ui().match_options()->gear()->pressed.emit(); }},
      {"the screen leaving the match",
       [](Fixture& f) {
         f.h.ui().show_screen("home");
         f.h.ui().show_screen("game");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.c->apply_snapshot(demo_snapshot(*f.c));
    f.h.ui().show_screen("game");
    MatchHud& hud = *f.h.ui().hud();
    f.mv->_select_node("camp_2");
    ASSERT_EQ(f.mv->camp_node(), "camp_2");
    c.close(f);
    EXPECT_EQ(f.mv->camp_node(), "");
    f.c->apply_snapshot(demo_snapshot(*f.c));
    EXPECT_EQ(hud.camp_panel()->camp_panel_node(), "") << "the closed panel stays closed";
    f.h.ui().toggle_ig_options(false);
    f.mv->hammer();
    ASSERT_TRUE(f.mv->build_mode());
    ASSERT_TRUE(f.mv->view()->dim());
    const BuildSiteMarker site = f.mv->view()->site_markers().at(0);
    c.close(f);
    EXPECT_FALSE(hud.build_mode());
    EXPECT_FALSE(f.mv->build_mode());
    EXPECT_FALSE(f.mv->view()->dim());
    EXPECT_TRUE(f.mv->view()->site_markers().empty());
    EXPECT_EQ(f.h.ui().hint_label()->text(), "");
    f.h.ui().toggle_ig_options(false);
    f.mv->map_click(site.pos);
    EXPECT_FALSE(hud.info_window()->visible()) << "no site is picked outside build mode";
    f.mv->hammer();
    EXPECT_TRUE(f.mv->build_mode()) << "one press of the hammer";
    EXPECT_TRUE(hud.build_mode());
  }
}

TEST(MatchViewControl, EscapeClosesTheInMatchOptionsBeforeCancellingOrders) {
  Fixture f;
  f.c->apply_snapshot(demo_snapshot(*f.c));
  f.h.ui().show_screen("game");
  ui::InputEvent esc;
  esc.type = ui::InputType::Key;
  esc.key = ui::kKeyEscape;
  esc.pressed = true;
  f.h.ui().toggle_ig_options(true);
  f.h.log.calls.clear();
  f.mv->handle_input(esc);
  EXPECT_FALSE(f.h.ui().ig_options_open());
  EXPECT_TRUE(f.h.log.calls.empty()) << "nothing cancelled while the options closed";
  f.mv->handle_input(esc);
  EXPECT_EQ(f.h.log.last(), "cancel_all()");
}

TEST(MatchViewControl, AResizeRefitsTheViewOnlyWhenTheCanvasStays) {
  // After the player panned and zoomed: a window that keeps its canvas
  // centres on the castle again; one that takes another canvas leaves the
  // camera where the player put it (the interface is laid out again). Before
  // any snapshot centred the view, a window that keeps its canvas fits it.
  enum class After { Centred, Kept, Fitted };
  struct Case {
    const char* what;
    int w, h;
    bool snapshot;
    After after;
  };
  const Case cases[] = {
      {"wider, the same canvas", 2400, 1080, true, After::Centred},
      {"taller, the same canvas", 1920, 1440, true, After::Centred},
      {"square: the compact canvas", 1000, 1000, true, After::Kept},
      {"portrait: the compact canvas", 720, 1280, true, After::Kept},
      {"no snapshot yet, the same canvas", 2400, 1080, false, After::Fitted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    if (c.snapshot) f.c->apply_snapshot(demo_snapshot(*f.c));
    f.mv->_zoom(1.2f, {500, 400});
    const ui::Vec2 at = f.mv->camera().position();
    const float scale = f.mv->camera().scale();
    f.h.tree.window().set_pixel_size(c.w, c.h);
    switch (c.after) {
      case After::Kept:
        EXPECT_EQ(f.mv->camera().position(), at);
        EXPECT_FLOAT_EQ(f.mv->camera().scale(), scale);
        break;
      case After::Centred:
        EXPECT_NEAR(f.mv->camera().scale(), f.mv->camera().viewport().x / 3600, 1e-4) << "centred on the castle";
        break;
      case After::Fitted:
        EXPECT_NEAR(f.mv->camera().scale(), f.mv->camera().fit_scale() * 0.92f, 1e-4) << "fitted";
        break;
    }
  }
}

}  // namespace
}  // namespace vh
