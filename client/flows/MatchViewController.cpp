#include "client/flows/MatchViewController.h"

#include <map>

#include "client/flows/ClientRoot.h"
#include "client/screens/GameUi.h"
#include "client/services/ApiClient.h"
#include "net/NetClient.h"
#include "sim/SimData.h"
#include "sim/SimMap.h"
#include "platform/Node.h"
#include "client/services/I18n.h"
#include "client/cosmetics/KingAvatar.h"
#include "client/hud/CampPanel.h"
#include "client/match/MapViewModel.h"
#include "client/cosmetics/StandardBanner.h"
#include "platform/SceneTree.h"
#include "sim/SimTypes.h"

namespace vh::client {

using namespace vh::ui;

MatchViewController::MatchViewController(ClientRoot& root) : root_(root) {}

MatchViewController::~MatchViewController() {
  // Replaced or freed with the root: the connections end and the world
  // layer goes with this control.
  root_.node().exiting_tree.disconnect("match_view");
  disconnect_input();
  if (MatchHud* h = followed_hud_.get()) h->build_mode_changed.disconnect("match_view");
  if (Layer* w = world_.get()) w->queue_free();
}

void MatchViewController::disconnect_input() {
  // The root may already have left its tree; then the connection went with it.
  if (input_connection_ && root_.node().tree()) root_.node().tree()->unhandled_input.disconnect(input_connection_);
  input_connection_ = 0;
}

bool MatchViewController::ensure_view() {
  SceneTree* tree = root_.node().tree();
  if (!tree) return false;
  if (!world_) {
    // The world layer goes first among the root's children: the screen
    // host draws above the map.
    Layer* world = root_.node().make_child<Layer>("World");
    root_.node().move_child(world, 0);
    world->hide();
    world_ = world->ref<Layer>();
    new_view();
    root_.node().exiting_tree.connect("match_view", [this] { disconnect_input(); });
  }
  // The screen host may end build mode itself (its options, leaving the
  // match): the veil, the markers and the hint go with it.
  if (MatchHud* h = hud(); h && followed_hud_.get() != h) {
    h->build_mode_changed.connect("match_view", [this](bool) { follow_build_mode(); });
    followed_hud_ = h->ref<MatchHud>();
  }
  // Input the interface did not use, while the root is in a tree.
  if (!input_connection_)
    input_connection_ = tree->unhandled_input.connect([this](const InputEvent& e) { handle_input(e); });
  return view_.get() != nullptr;
}

void MatchViewController::new_view() {
  Layer* world = world_.get();
  if (!world) return;
  world->clear_children();
  MapView* view = world->make_child<MapView>(root_.context());
  view->set_map(&root_.map());
  view_ = view->ref<MapView>();
  sync_camera_size();
}

void MatchViewController::sync_camera_size() {
  if (SceneTree* tree = root_.node().tree()) camera_.set_viewport(tree->viewport_size());
  camera_.set_view_size(view_ ? view_->view_size() : Vec2{0, 0});
}

void MatchViewController::apply_camera() {
  if (Layer* w = world_.get()) w->set_view(camera_.position(), camera_.scale());
}

std::string MatchViewController::my_castle() const {
  const SnapshotPlayer* me = root_.snapshot_records().player(root_.connector().player_id);
  return me ? me->castle : std::string();
}

// --- snapshots --------------------------------------------------------------------------------

void MatchViewController::apply_snapshot(const MatchSnapshot& snapshot) {
  if (!ensure_view()) return;
  MapView* view = view_.get();
  const int64_t me = root_.connector().player_id;
  const Value& user = root_.api().user_data;
  auto user_text = [&](const char* key) {
    const Value& v = member(user, key);
    return v.is_string() ? v.get<std::string>() : std::string();
  };
  // King accents and banners; my own fall back on my user record.
  for (const SnapshotPlayer& p : snapshot.players) {
    std::string king = p.king;
    if (p.id == me && king.empty()) king = user_text("king");
    view->skin_accents[p.id] = root_.context().kings->accent_of(Value(king));
    std::string standard = p.standard;
    if (p.id == me && standard.empty()) standard = user_text("standard");
    auto banner = root_.context().banners->texture_of(Value(standard), 0);
    if (banner) view->standards[p.id] = banner;
    else view->standards.erase(p.id);
  }
  view->apply_state(MapViewModel::from_snapshot(snapshot, root_.map()), me, root_.connector().team);
  if (Layer* w = world_.get()) w->set_visible(!snapshot.empty);
  // Centred on my castle the first time my entry exists.
  if (!_centered_once && snapshot.player(me)) {
    sync_camera_size();
    _centered_once = true;
    center_on(my_castle());
  }
  // An open camp panel follows the snapshot; one left without contents
  // closes. One the screen host closed stays closed.
  camp_node_ = camp_node();
  if (!camp_node_.empty()) {
    camp_panel_ = _camp_info(camp_node_);
    if (camp_panel_.empty()) {
      hide_camp_panel();
    } else if (MatchHud* h = hud()) {
      h->show_camp_panel(camp_panel_);
    }
  }
  if (build_mode()) refresh_build_overlay();
}

bool MatchViewController::build_mode() const {
  if (const MatchHud* h = hud()) return h->build_mode();
  return build_mode_;
}

std::string MatchViewController::camp_node() const {
  if (const MatchHud* h = hud()) return h->camp_panel()->camp_panel_node();
  return camp_node_;
}

void MatchViewController::clear_view() {
  // A fresh view: sprites, flashes, selection, overlays, accents and
  // banners of the last match all go with the old one.
  _centered_once = false;
  build_mode_ = false;
  build_type_.clear();
  picked_site_.clear();
  hide_camp_panel();
  if (MatchHud* h = hud(); h && h->build_mode()) h->set_build_mode(false);
  if (!world_) return;
  new_view();
  world_->hide();
  if (GameUi* u = root_.ui()) u->set_hint("");
}

// --- camera -----------------------------------------------------------------------------------

void MatchViewController::fit_view() {
  if (!ensure_view()) return;
  sync_camera_size();
  camera_.fit();
  apply_camera();
}

void MatchViewController::resized(bool canvas_changed) {
  if (!ensure_view()) return;
  // The camera learns the new viewport; a new canvas leaves it where it is.
  sync_camera_size();
  if (canvas_changed || view_->view_size().x <= 0) return;
  const std::string castle = my_castle();
  if (_centered_once && !castle.empty()) center_on(castle);
  else fit_view();
}

void MatchViewController::center_on(const std::string& node_id) {
  if (node_id.empty() || !view_ || !root_.map().has_node(node_id)) return;
  center_on_point(view_->display_pos(node_id));
}

void MatchViewController::center_on_point(Vec2 view_pos) {
  if (!view_) return;
  sync_camera_size();
  camera_.center_on(view_pos);
  apply_camera();
}

void MatchViewController::_zoom(float factor, Vec2 pivot) {
  camera_.zoom(factor, pivot);
  apply_camera();
}

void MatchViewController::castle() { center_on(my_castle()); }

// --- selection and build mode ----------------------------------------------------------------

MatchHud* MatchViewController::hud() const {
  GameUi* u = root_.ui();
  return u ? u->hud() : nullptr;
}

void MatchViewController::_select_node(const std::string& node_id) {
  if (MapView* v = view_.get()) v->select(node_id);
  hide_camp_panel();
  if (node_id.empty()) return;
  Value info = _camp_info(node_id);
  if (info.empty()) return;
  camp_node_ = node_id;
  camp_panel_ = std::move(info);
  if (MatchHud* h = hud()) h->show_camp_panel(camp_panel_);
}

void MatchViewController::hide_camp_panel() {
  camp_node_.clear();
  camp_panel_ = Value::object();
  if (MatchHud* h = hud()) h->hide_camp_panel();
}

Value MatchViewController::_camp_info(const std::string& node_id) const {
  const MapView* v = view_.get();
  const SimMap& map = root_.map();
  const int index = map.node_index(node_id);
  if (!v || index < 0) return Value::object();
  const MapViewModel& s = v->state();
  const int64_t me = root_.connector().player_id;
  const ViewNode* seen = s.seen(index);
  const bool owned = seen && seen->owner == me;
  // My units standing there: every group of mine at the node that is not
  // on a road, summed by type in the order they first appear.
  Value units = Value::object();
  int64_t total = 0;
  for (const ViewGroup& g : s.groups) {
    if (g.owner != me || g.state == int64_t(GroupState::ON_ROAD) || g.at.node != node_id) continue;
    for (const auto& [type, count] : g.units) {
      const Value& had = member(units, type);
      units[type] = (had.is_number_integer() ? had.get<int64_t>() : 0) + count;
      total += count;
    }
  }
  if (!owned && total == 0) return Value::object();
  const std::string& type = map.nodes()[size_t(index)].type;
  const bool castle = type == "castle", lair = type == "lair";
  std::string name;
  if (castle) name = root_.context().i18n->t("Château");
  else if (lair) name = root_.context().i18n->t("Repaire du dragon");
  else name = root_.context().i18n->t("Camp ") + (node_id.rfind("camp_", 0) == 0 ? node_id.substr(5) : node_id);
  Value building = Value::object();
  if (owned) {
    for (const ViewBuilding& b : s.buildings) {
      if (b.node != node_id) continue;
      int64_t grade = 0;
      for (const ViewPlayer& p : s.players)
        if (p.id == me) grade = p.building_grade(b.type);
      building = Value{{"type", b.type}, {"grade_idx", grade}, {"hp", b.hp}, {"hp_max", b.hp_max},
                       {"damaged", b.hp < b.hp_max}};
      break;
    }
  }
  const bool hp_shown = seen && !lair;
  return Value{{"node_id", node_id},
               {"name", name},
               {"hp", hp_shown ? seen->hp : 0.0},
               {"hp_max", hp_shown ? seen->hp_max : 0.0},
               {"units", units},
               {"group_total", total},
               {"building", building},
               {"is_castle", castle},
               {"owned", owned}};
}

void MatchViewController::close_panel() { _select_node(""); }

void MatchViewController::unit_info(const std::string& unit) {
  if (MatchHud* h = hud()) h->show_unit_window(unit);
}

void MatchViewController::hammer() { _toggle_build_mode(!build_mode()); }

void MatchViewController::_toggle_build_mode(bool on) {
  hide_camp_panel();
  build_mode_ = on;
  picked_site_.clear();
  // The build bar keeps its pick from one entry (and match) to the next;
  // its first entry picks the market.
  if (MatchHud* h = hud()) {
    h->set_build_mode(on);
    if (on && !h->selected_building().empty()) build_type_ = h->selected_building();
  }
  if (on && build_type_.empty()) build_type_ = DEFAULT_BUILD;
  follow_build_mode();
}

void MatchViewController::follow_build_mode() {
  const bool on = build_mode();
  build_mode_ = on;
  if (!on) picked_site_.clear();
  refresh_build_overlay();
  if (GameUi* u = root_.ui()) u->set_hint(on ? root_.context().i18n->t(BUILD_HINT) : "");
}

void MatchViewController::build_pick(const std::string& building) {
  build_type_ = building;
  if (build_mode()) refresh_build_overlay();
}

void MatchViewController::refresh_build_overlay() {
  MapView* v = view_.get();
  if (!v) return;
  if (build_mode()) v->set_build_overlay(true, _build_sites(build_type_));
  else v->set_build_overlay(false, {});
}

std::vector<BuildSiteMarker> MatchViewController::_build_sites(const std::string& building) const {
  std::vector<BuildSiteMarker> out;
  const MapView* v = view_.get();
  if (building.empty() || !v) return out;
  const Value& def = root_.data().building_def(building);
  if (!def.is_object() || def.empty()) return out;
  const MapViewModel& s = v->state();
  const SimMap& map = root_.map();
  const int64_t me = root_.connector().player_id;
  // The standing buildings by node (camp sites) or by road.
  std::map<std::string, const ViewBuilding*> on_camp, on_road;
  for (const ViewBuilding& b : s.buildings) {
    if (b.site == "camp") on_camp.emplace(b.node, &b);
    else on_road.emplace(b.edge, &b);
  }
  auto mine = [&](int index) {
    const ViewNode* n = s.seen(index);
    return n && n->owner == me;
  };
  auto free_or_repairable = [&](const std::map<std::string, const ViewBuilding*>& at, const std::string& id) {
    auto it = at.find(id);
    if (it == at.end()) return true;
    const ViewBuilding& b = *it->second;
    return b.owner == me && b.type == building && b.hp < b.hp_max;
  };
  const Value& site = member(def, "site");
  if (site.is_string() && site.get<std::string>() == "camp") {
    const auto& nodes = map.nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i].type != "camp" || !mine(int(i)) || !free_or_repairable(on_camp, nodes[i].id)) continue;
      out.push_back({nodes[i].id, v->display_pos(nodes[i].id)});
    }
    return out;
  }
  for (const MapEdge& e : map.edges()) {
    if (!mine(e.a_idx) && !mine(e.b_idx)) continue;
    if (!free_or_repairable(on_road, e.id)) continue;
    out.push_back({e.id, v->edge_build_pos(e.id, building)});
  }
  return out;
}

// --- input ------------------------------------------------------------------------------------

void MatchViewController::handle_input(const InputEvent& e) {
  MapView* v = view_.get();
  if (!v || !world_ || !world_->is_visible_in_tree()) return;
  if (e.is_key(kKeyEscape)) {
    // The in-match options close first; otherwise everything armed or open.
    if (GameUi* u = root_.ui(); u && u->ig_options_open()) {
      u->toggle_ig_options(false);
      return;
    }
    root_.orders().cancel_all();
    if (build_mode()) _toggle_build_mode(false);
    return;
  }
  if (!e.has_position()) return;
  const std::optional<Vec2> click = camera_.handle(e);
  apply_camera();
  if (click) map_click(camera_.to_view(*click));
}

void MatchViewController::map_click(Vec2 at) {
  MapView* v = view_.get();
  if (!v) return;
  const float floor = camera_.hit_floor();
  if (build_mode()) {
    // A marked site is picked; a click beside every marker does nothing.
    const std::string site = v->marker_at(at, floor);
    if (site.empty()) return;
    picked_site_ = site;
    if (MatchHud* h = hud()) h->show_building_window(build_type_, "build", site);
    return;
  }
  // The overhead "Tout envoyer" sends the selected node's whole garrison.
  if (root_.orders().armed() == ArmedOrder::NONE && v->overhead_send_at(at)) {
    root_.orders().send_all_from(v->selected_node());
    return;
  }
  // An armed order takes the click; one on no node keeps it armed.
  if (root_.orders().armed() != ArmedOrder::NONE) {
    root_.orders().node_clicked(v->node_at(at, floor));
    return;
  }
  _select_node(v->node_at(at, floor));
}

}  // namespace vh::client
