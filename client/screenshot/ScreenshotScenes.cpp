// The screenshot tool's demo matches and its table of match scenes.
#include <memory>

#include "client/hud/BuildBar.h"
#include "client/hud/CampPanel.h"
#include "client/app/ClientMain.h"
#include "client/flows/MatchViewController.h"
#include "client/screenshot/ScreenshotPageScenes.h"
#include "client/screenshot/ScreenshotShopScenes.h"
#include "client/screenshot/ScreenshotSocialScenes.h"
#include "client/screenshot/ScreenshotTool.h"
#include "sim/SimData.h"
#include "sim/SimMap.h"

namespace vh::client {

namespace {

struct DemoFiles {
  std::shared_ptr<const SimData> data;
  std::shared_ptr<const SimMap> map;
};

DemoFiles load_demo(const ClientMain& main, const std::string& map_id) {
  // The client has just read the same files; the demo gets its own copies
  // that the match shares with nothing.
  DemoFiles f;
  f.data = std::make_shared<const SimData>(main.data());
  if (main.map().id == map_id) f.map = std::make_shared<const SimMap>(main.map());
  return f;
}

MapView* view_of(ScreenshotTool& t) {
  MatchViewController* c = t.view_control();
  return c ? c->view() : nullptr;
}

void center(ScreenshotTool& t, const char* node) {
  if (MatchViewController* c = t.view_control()) c->center_on(node);
}

// --- per-scene changes and staging ---------------------------------------------------

/// A close view of the road r_2_3 at 45 % of its length from camp_2, not
/// held on the map: the army sent from camp_2 walks there. The view looks
/// `MARCH_LIFT` above that point, so that the walkers' pictures and count
/// labels, which rise above their feet, are in the picture. (Run on to
/// 20 s, the army has long reached camp_3 at the packaged speeds and the
/// road would show nobody marching, so the demo stays at its 6 s.)
constexpr float MARCH_LIFT = 150;

void march_stage(ScreenshotTool& t) {
  MatchViewController* c = t.view_control();
  if (!c || !c->view()) return;
  const SimMap& map = t.main()->map();
  if (map.edge_length("r_2_3") <= 0) return;
  const Vec2f p = map.edge_point("r_2_3", "camp_2", 0.45 * map.edge_length("r_2_3"));
  const ui::Vec2 at{p.x * MapView::VIEW_STRETCH.x, p.y * MapView::VIEW_STRETCH.y - MARCH_LIFT};
  MapCamera& cam = c->camera();
  const ui::Vec2 port = cam.viewport();
  const float scale = port.x / 1500;
  cam.set(port * 0.5f - at * scale, scale);
  c->apply_camera();
}

void camp_2_stage(ScreenshotTool& t) { center(t, "camp_2"); }

MatchHud* hud_of(ScreenshotTool& t) {
  GameUi* u = t.ui();
  return u ? u->hud() : nullptr;
}

/// Player 0's hero standing at camp_3 (no travel), part spent and hurt.
void hero_change(ScreenshotTool&, Simulation& sim) {
  SimHero& h = sim.hero_of(0);
  h.node_id = "camp_3";
  h.edge_id.clear();
  h.from_node.clear();
  h.to_node.clear();
  h.progress = 0.0;
  h.state = HeroState::AT_NODE;
  h.mana = 75;
  h.hp_lost = 120;
}

/// camp_8 to player 0, which brings the lair into sight; a wounded dragon
/// and two strikes to call.
void dragon_change(ScreenshotTool&, Simulation& sim) {
  sim.set_node_owner("camp_8", 0);
  if (sim.dragon) sim.dragon->hp_lost = 800;
  sim.players.at(0).dragon_charges = 2;
}

/// The camp panel of camp_2: the defenders and the damaged market.
void camp_stage(ScreenshotTool& t) {
  if (MatchViewController* c = t.view_control()) c->_select_node("camp_2");
  center(t, "camp_2");
}

/// The same panel with five fighters and a shooter picked to send.
void split_stage(ScreenshotTool& t) {
  if (MatchViewController* c = t.view_control()) c->_select_node("camp_2");
  if (MatchHud* h = hud_of(t)) {
    h->camp_panel()->_adjust_selection("fighter", 5);
    h->camp_panel()->_adjust_selection("shooter", 1);
  }
  center(t, "camp_2");
}

/// Build mode with the tower picked (its sites marked) and the tower's
/// build window for the road r_2_3.
void build_stage(ScreenshotTool& t) {
  if (MatchViewController* c = t.view_control()) c->_toggle_build_mode(true);
  if (MatchHud* h = hud_of(t)) {
    h->build_bar()->_select_build("tower");
    h->show_building_window("tower", "build", "r_2_3");
  }
  center(t, "camp_2");
}

/// The unit window of the fighter, at the demo's grade index 3.
void info_stage(ScreenshotTool& t) {
  if (MatchHud* h = hud_of(t)) h->show_unit_window("fighter");
}

void hero_stage(ScreenshotTool& t) { center(t, "camp_3"); }

/// A dragon strike at camp_21, the view on the lair.
void dragon_stage(ScreenshotTool& t) {
  if (MapView* v = view_of(t)) v->flash_strike("camp_21");
  center(t, "dragon_lair");
}

/// Halfway between camp_2 and camp_3, so that the spark above camp_3 shows
/// as well as the ring on camp_2 and the volley between them.
void fx_stage(ScreenshotTool& t) {
  MatchViewController* c = t.view_control();
  if (!c || !c->view()) return;
  c->center_on_point((c->view()->display_pos("camp_2") + c->view()->display_pos("camp_3")) * 0.5f);
}

/// A capture ring, an impact spark and an arrow volley around camp_2 and
/// camp_3, started one frame before the capture.
void fx_late(ScreenshotTool& t) {
  MapView* v = view_of(t);
  if (!v) return;
  v->flash_capture("camp_2", v->player_color(0));
  v->flash_impact(v->display_pos("camp_3") - ui::Vec2{0, 160});
  v->flash_arrows(v->display_pos("camp_2"), v->display_pos("camp_3"));
}

}  // namespace

// The home screen's scenes and the in-match options' and tutorial's
// (ScreenshotHomeScenes.cpp).
void home_stage(ScreenshotTool& t);
void options_stage(ScreenshotTool& t);
void auth_stage(ScreenshotTool& t);
void claim_stage(ScreenshotTool& t);
void news_stage(ScreenshotTool& t);
void welcome_stage(ScreenshotTool& t);
void igoptions_stage(ScreenshotTool& t);
void tutorial_stage(ScreenshotTool& t);
// The skins page's scenes (screenshot/ScreenshotSkinScenes.cpp).
void stage_skins(ScreenshotTool& t);
void stage_kinghair(ScreenshotTool& t);
void stage_standard(ScreenshotTool& t);
void stage_unitskins(ScreenshotTool& t);
void stage_bldskins(ScreenshotTool& t);
// The windows over the home page (ScreenshotMetaScenes.cpp).
void ladder_stage(ScreenshotTool& t);
void profile_stage(ScreenshotTool& t);
void profilefriend_stage(ScreenshotTool& t);
void season_stage(ScreenshotTool& t);

const std::vector<ScreenshotTool::Scene>& ScreenshotTool::SCENES() {
  // One row a scene. A scene's staging functions are written above (or in
  // a file of their own, declared above) and named in its row; a row with
  // no function shows the demo as its snapshot left it, like "overview".
  static const std::vector<Scene> scenes = {
      // Match scenes on the 1v1 demo, unless `teams`.
      {.name = "overview"},
      {.name = "march", .stage = march_stage},
      {.name = "teams", .teams = true, .stage = camp_2_stage},
      {.name = "fx", .stage = fx_stage, .late = fx_late},
      {.name = "camp", .stage = camp_stage},
      {.name = "split", .stage = split_stage},
      {.name = "build", .stage = build_stage},
      {.name = "info", .stage = info_stage},
      {.name = "hero", .change = hero_change, .stage = hero_stage},
      {.name = "dragon", .change = dragon_change, .stage = dragon_stage},

      {.name = "igoptions", .stage = igoptions_stage},
      {.name = "tutorial", .stage = tutorial_stage},

      // Menu scenes: a page, window or dialog over the home screen.
      {.name = "home", .menu = true, .stage = home_stage},
      {.name = "shop", .menu = true, .stage = stage_shop},
      {.name = "shopatelier", .menu = true, .stage = stage_shopatelier},
      {.name = "shopgems", .menu = true, .stage = stage_shopgems},
      {.name = "shopreward", .menu = true, .stage = stage_shopreward},
      {.name = "skins", .menu = true, .stage = stage_skins},
      {.name = "kinghair", .menu = true, .stage = stage_kinghair},
      {.name = "social", .menu = true, .stage = stage_social},
      {.name = "squads", .menu = true, .stage = stage_squads},
      {.name = "squadinvite", .menu = true, .stage = stage_squadinvite},
      {.name = "squadleave", .menu = true, .stage = stage_squadleave},
      {.name = "heropage", .menu = true, .stage = stage_heropage},
      {.name = "herolocked", .menu = true, .stage = stage_herolocked},
      {.name = "lobby", .menu = true, .stage = stage_lobby},
      {.name = "lobbyia", .menu = true, .stage = stage_lobbyia},
      {.name = "lobbychat", .menu = true, .stage = stage_lobbychat},
      {.name = "ladder", .menu = true, .stage = ladder_stage},
      {.name = "profile", .menu = true, .stage = profile_stage},
      {.name = "profilefriend", .menu = true, .stage = profilefriend_stage},
      {.name = "podium", .menu = true, .stage = stage_podium},
      {.name = "podiumlost", .menu = true, .stage = stage_podiumlost},
      {.name = "options", .menu = true, .stage = options_stage},
      {.name = "auth", .menu = true, .stage = auth_stage},
      {.name = "claim", .menu = true, .stage = claim_stage},
      {.name = "party", .menu = true, .stage = stage_party},
      {.name = "partydoor", .menu = true, .stage = stage_partydoor},
      {.name = "news", .menu = true, .stage = news_stage},
      {.name = "welcome", .menu = true, .stage = welcome_stage},
      {.name = "season", .menu = true, .stage = season_stage},
      {.name = "standard", .menu = true, .stage = stage_standard},
      {.name = "unitskins", .menu = true, .stage = stage_unitskins},
      {.name = "bldskins", .menu = true, .stage = stage_bldskins},
  };
  return scenes;
}

Simulation ScreenshotTool::_demo_sim() {
  DemoFiles f = load_demo(*_main, "map_1v1");
  if (!f.map) f.map = std::make_shared<const SimMap>(SimMap::load_from_file(data_dir_ + "/maps/map_1v1.json"));
  Simulation sim = Simulation::create(f.data, f.map, 2);
  sim.set_node_owner("camp_2", 0);
  sim.set_node_owner("camp_1", 0);
  SimPlayer& p0 = sim.players.at(0);
  p0.gold = 1200;
  p0.set_grade("fighter", 3);
  demo_check(sim.cmd_build(0, "market", "camp_2"), "a market on camp_2");
  demo_check(sim.cmd_build(0, "tower", "r_s2"), "a tower on r_s2");
  sim.players.at(0).bravery = 80;
  sim.set_node_damage("camp_1", 600);
  for (auto& [id, b] : sim.buildings)
    if (b.type_id == "market") b.hp_lost = 60;
  // The defenders, the army sent down r_2_3, the enemy scouts with a
  // wounded front rider, and a lone shooter.
  sim.spawn_group(0, "camp_2", "fighter", 3).add_units("shooter", 2);
  SimGroup& army = sim.spawn_group(0, "camp_2", "fighter", 3);
  army.add_units("ram", 1);
  const int64_t army_id = army.id;
  demo_check(sim.cmd_send_group(0, army_id, "r_2_3"), "sending the army down r_2_3");
  SimGroup& scouts = sim.spawn_group(1, "camp_3", "rider", 4);
  if (!scouts.units.empty()) scouts.units.front()->hp_lost = 30;
  sim.spawn_group(0, "camp_1", "shooter", 1);
  sim.run_seconds(6.0);
  return sim;
}

Simulation ScreenshotTool::_teams_sim() {
  DemoFiles f = load_demo(*_main, "map_2v2");
  if (!f.map) f.map = std::make_shared<const SimMap>(SimMap::load_from_file(data_dir_ + "/maps/map_2v2.json"));
  int64_t slots = 0;
  for (const MapNode& n : f.map->nodes())
    if (n.start_slot >= 0) ++slots;
  Simulation sim = Simulation::create(f.data, f.map, slots);
  sim.set_node_owner("camp_1", 0);
  sim.set_node_owner("camp_2", 1);
  sim.set_node_owner("camp_3", 3);
  sim.spawn_group(0, "camp_1", "fighter", 5);
  sim.spawn_group(1, "camp_1", "shooter", 3);
  sim.spawn_group(1, "camp_2", "rider", 4);
  sim.spawn_group(3, "camp_3", "fighter", 6);
  const int64_t scouts = sim.spawn_group(2, "camp_3", "rider", 3).id;
  demo_check(sim.cmd_send_group(2, scouts, "r_2_3"), "sending the scouts down r_2_3");
  sim.players.at(0).bravery = 60;
  sim.run_seconds(4.0);
  return sim;
}

}  // namespace vh::client
