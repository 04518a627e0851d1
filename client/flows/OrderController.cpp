/*
 * Turns button presses and map clicks into commands, and turns results, events and snapshots into
 * toasts, sounds and map effects. Orders that need a target are armed first and resolved by
 * node_clicked; the others are sent at once. Both kinds pass through _send_cmd, which keeps the
 * sequence number in pending_ until report_results finds an answer. For a route of several roads
 * only the first step is sent, and planner_ holds the rest, moved on by snapshot_applied.
 * react_to_snapshot works by comparing a snapshot with what the previous call recorded, so
 * reset_match_state must run between matches.
 */
#include "client/flows/OrderController.h"

#include <algorithm>
#include <cmath>

#include "client/flows/ClientRoot.h"
#include "client/screens/GameUi.h"
#include "net/NetClient.h"
#include "sim/SimMap.h"
#include "platform/Node.h"
#include "client/audio/GameAudio.h"
#include "client/services/I18n.h"
#include "client/match/MapView.h"
#include "client/flows/MatchViewController.h"
#include "client/hud/MatchHud.h"
#include "core/TextFormat.h"
#include "platform/SceneTree.h"

namespace vh::client {

namespace {

constexpr int NONE = static_cast<int>(ArmedOrder::NONE);
constexpr int SEND = static_cast<int>(ArmedOrder::SEND);
constexpr int HERO = static_cast<int>(ArmedOrder::HERO);
constexpr int KING = static_cast<int>(ArmedOrder::KING);
constexpr int DRAGON = static_cast<int>(ArmedOrder::DRAGON);

// Looks up by the untranslated context given to _send_cmd, so the accents must match exactly.
// Contexts outside the table, such as "Envoi", get the static empty string, and report_results
// then stays silent on success; it is static because a reference is returned.
const std::string& context_sound(const std::string& context) {
  static const std::map<std::string, std::string> table = {
      {"Création", "create"}, {"Construction", "build"}, {"Réparation", "build"}, {"Amélioration", "upgrade"}};
  static const std::string none;
  auto it = table.find(context);
  return it == table.end() ? none : it->second;
}

}  // namespace

const std::map<std::string, std::string>& OrderController::CAST_SOUNDS() {
  // "bulwark" is the tank's skill in the shipped rules data.
  static const std::map<std::string, std::string> table = {
      {"whirlwind", "cast_melee"}, {"volley", "cast_ranged"},   {"iron_shield", "cast_tank"},
      {"high_guard", "cast_tank"}, {"second_wind", "cast_tank"}, {"bulwark", "cast_tank"}};
  return table;
}

OrderController::OrderController(ClientRoot& root) : root_(root) {
  // The default calls capture this and reach the connector afresh each time. They can be replaced,
  // and _send_cmd and report_results both accept an empty one: it reads as a failed send or as no
  // answer yet.
  send_command = [this](const std::string& name, const Value& args) { return root_.connector().send_cmd(name, args); };
  result_of = [this](int64_t seq) { return root_.connector().result_of(seq); };
}

void OrderController::set_map_view(MapView* view) { view_ = view ? view->ref<MapView>() : ui::NodeRef<MapView>(); }

MatchViewController* OrderController::view_control() const {
  return dynamic_cast<MatchViewController*>(&root_.view_control());
}

MapView* OrderController::map_view() const {
  // A view given through set_map_view wins for as long as its reference resolves; the control's
  // view is the fallback and may be null, which is why callers test the result.
  if (MapView* v = view_.get()) return v;
  MatchViewController* c = view_control();
  return c ? c->view() : nullptr;
}

ui::Vec2 OrderController::to_screen(ui::Vec2 view_pos) const {
  // The camera decides when there is a view control. Without one the view's own transform is used:
  // a view at (100, 50) with scale 2 shows point (10, 10) at (120, 70). With neither, the point is
  // returned unchanged.
  if (MatchViewController* c = view_control()) return c->camera().to_screen(view_pos);
  const MapView* v = map_view();
  return v ? v->position() + view_pos * v->scale() : view_pos;
}

float OrderController::view_scale() const {
  // Kept above zero because shake divides by this scale.
  if (MatchViewController* c = view_control()) return std::max(c->camera().scale(), 0.0001f);
  return 1.0f;
}

int64_t OrderController::now_ms() const {
  // Whole milliseconds of the tree's clock, rounded down (12.3456 s gives 12345). March plan
  // deadlines are built from it and advance is given the same clock, so the two can be compared.
  return root_.node().tree() ? static_cast<int64_t>(std::floor(root_.node().tree()->now() * 1000.0)) : 0;
}

const MatchSnapshot& OrderController::records() const { return root_.snapshot_records(); }

std::string OrderController::hero_node() const {
  const SnapshotTraveller& h = MatchSnapshot::entry_of(records().heroes, root_.connector().player_id);
  // A hero on a road has no starting node, so the result is empty; hero() then shows no targets
  // and _do_send_traveller refuses the click with a toast.
  if (!h.present || !h.edge.empty()) return "";
  return h.node;
}

std::string OrderController::king_node() const {
  const SnapshotTraveller& k = MatchSnapshot::entry_of(records().kings, root_.connector().player_id);
  if (!k.present || !k.edge.empty()) return "";
  return k.node;
}

// Reachability is not considered here: the nodes are only highlighted, and the route is searched
// when one is clicked.
std::vector<std::string> OrderController::all_nodes_but(const std::string& node) const {
  std::vector<std::string> out;
  for (const MapNode& n : root_.map().nodes())
    if (n.id != node) out.push_back(n.id);
  return out;
}

void OrderController::fold_panels() {
  // Through the map view's control when there is one, so that the next
  // snapshot does not open the panel again for the node it remembers.
  if (MatchViewController* c = view_control()) c->close_panel();
  if (MatchHud* h = root_.ui() ? root_.ui()->hud() : nullptr) h->hide_camp_panel();
}

// --- arming ----------------------------------------------------------------------------------

void OrderController::_arm(int act, const Value& arg, const std::string& hint, std::vector<std::string> targets) {
  // Replaces the previous order whole, so one order at most is armed. Calling it with NONE, an
  // empty argument and an empty hint is how an order is put away after use.
  act_ = static_cast<ArmedOrder>(act);
  act_arg_ = arg;
  if (GameUi* u = root_.ui()) u->set_hint(hint);
  if (MapView* v = map_view()) v->set_targets(std::move(targets));
}

void OrderController::send(const Value& arg) {
  fold_panels();
  // The argument is expected to hold the origin under "node" and the units under "counts", as
  // _do_send reads them at the click. Without an origin no target is highlighted.
  const std::string origin = arg.is_object() ? read_text(arg, "node") : "";
  _arm(SEND, arg, root_.context().i18n->t("Cliquez un nœud à atteindre (l'armée suivra les routes)"),
       origin.empty() ? std::vector<std::string>{} : all_nodes_but(origin));
}

void OrderController::send_all() {
  const SnapshotPlayer* me = records().player(root_.connector().player_id);
  _send_all_from(me ? me->castle : "");
}

void OrderController::_send_all_from(const std::string& node_id) {
  if (node_id.empty()) return;
  const UnitCounts garrison = MatchHud::garrison_of(records(), root_.connector().player_id, node_id);
  // Tested before anything is folded or armed, so an empty garrison costs a toast and leaves the
  // open panels and the current order as they were.
  if (garrison.empty()) {
    if (GameUi* u = root_.ui()) u->toast(root_.context().i18n->t("Aucune garnison à envoyer"));
    return;
  }
  fold_panels();
  _arm(SEND, Value{{"node", node_id}, {"counts", MarchPlanner::counts_value(garrison)}},
       root_.context().i18n->t("Cliquez un nœud à atteindre (la garnison suivra les routes)"), all_nodes_but(node_id));
}

void OrderController::hero() {
  const std::string at = hero_node();
  _arm(HERO, "", root_.context().i18n->t("Cliquez un nœud à atteindre (le héros suivra les routes)"),
       at.empty() ? std::vector<std::string>{} : all_nodes_but(at));
}

void OrderController::king() {
  const std::string at = king_node();
  std::vector<std::string> targets;
  if (!at.empty()) {
    // The king moves one road per order, so only direct neighbours are offered, and of those only
    // nodes the snapshot contains and the player's team owns. A negative owner is ruled out first.
    for (const std::string& n : root_.map().neighbors(at)) {
      const SnapshotNode* sn = records().node(n);
      if (sn && sn->owner >= 0 && on_my_team(sn->owner)) targets.push_back(n);
    }
  }
  _arm(KING, "", root_.context().i18n->t("Cliquez un nœud allié adjacent au roi"), std::move(targets));
}

void OrderController::dragon() {
  std::vector<std::string> targets;
  const std::string lair = root_.map().lair_id();
  // Presence in the snapshot is what counts as visible here; the lair is left out even when it is
  // present.
  for (const MapNode& n : root_.map().nodes())
    if (n.id != lair && records().node(n.id)) targets.push_back(n.id);
  _arm(DRAGON, "", root_.context().i18n->t("Cliquez un nœud visible à frapper par le dragon"), std::move(targets));
}

void OrderController::cancel_all() {
  act_ = ArmedOrder::NONE;
  act_arg_ = "";
  // This also forgets the remaining steps of marches already under way: their first command has
  // gone out, but no further step will follow.
  planner_.clear();
  MatchViewController* c = view_control();
  if (c && c->build_mode()) c->_toggle_build_mode(false);
  if (c) c->close_panel();
  if (GameUi* u = root_.ui()) {
    u->set_hint("");
    if (MatchHud* h = u->hud()) {
      h->hide_camp_panel();
      h->hide_window();
      // Asked of the HUD itself, since without a view control nothing above has switched build
      // mode off.
      if (h->build_mode()) h->set_build_mode(false);
    }
  }
  if (MapView* v = map_view()) {
    v->select("");
    v->set_targets({});
  }
}

void OrderController::reset_match_state() {
  // Old plans and pending numbers must go, or answers and snapshots of the next match could be
  // matched with them. With both prev_ maps empty, react_to_snapshot treats the next snapshot as
  // its first and stays quiet.
  planner_.clear();
  pending_.clear();
  prev_groups_.clear();
  prev_nodes_.clear();
  // The shake's displacement is taken back before the offset is zeroed; in the other order the
  // view would stay shifted for good.
  if (MapView* v = map_view()) v->set_position(v->position() - shake_offset_);
  shake_left_ = 0.0;
  shake_offset_ = {0, 0};
}

// --- resolving an armed order ------------------------------------------------------------------

bool OrderController::node_clicked(const std::string& node_id) {
  // The result says that an armed order took the click, not that a command left. A click with no
  // route still returns true, and the order stays armed so that another node can be tried.
  const int act = static_cast<int>(act_);
  if (act == NONE || node_id.empty()) return false;
  if (act == SEND) {
    _do_send(node_id);
  } else if (act == HERO) {
    _do_send_traveller(node_id, "send_hero", hero_node(), "Héros");
  } else if (act == KING) {
    _do_send_traveller(node_id, "send_king", king_node(), "Roi");
  } else if (act == DRAGON) {
    _send_cmd("summon_dragon", Value::array({node_id}), "Attaque du dragon");
    _arm(NONE, "", "");
  }
  return true;
}

void OrderController::_do_send(const std::string& target) {
  const Value arg = act_arg_;
  if (!arg.is_object()) return;
  const std::string origin = read_text(arg, "node");
  const int64_t me = root_.connector().player_id;
  // The group is looked up at the click, not when the order was armed, because it may have moved
  // or vanished in between. The first resting group of the player at the origin is taken.
  const SnapshotGroup* group = nullptr;
  for (const SnapshotGroup& g : records().groups)
    if (g.owner == me && !g.on_road() && g.node == origin && !origin.empty()) {
      group = &g;
      break;
    }
  GameUi* u = root_.ui();
  if (!group) {
    if (u) u->toast(root_.context().i18n->t("Aucune troupe à envoyer depuis ce nœud"));
    return;
  }
  const UnitCounts counts = MarchPlanner::counts_from(member(arg, "counts"));
  if (counts.empty()) {
    if (u) u->toast(root_.context().i18n->t("Rien à envoyer (colonne À ENVOYER vide)"));
    return;
  }
  // The path starts with the origin, so fewer than two nodes means there is no first road to take.
  const std::vector<std::string> path = MarchPlanner::shortest_path(&root_.map(), origin, target);
  if (path.size() < 2) {
    if (u) u->toast(root_.context().i18n->t("Aucune route vers ce nœud"));
    return;
  }
  const int64_t seq = _send_cmd(
      "split", Value::array({group->id, MarchPlanner::counts_value(counts), root_.map().edge_between(origin, path[1])}),
      "Envoi");
  // _send_cmd has already shown the toast. Older plans at the origin are kept in this case,
  // because they are dropped only once a new command has really gone out.
  if (seq == -1) {
    _arm(NONE, "", "");
    return;
  }
  planner_.drop_plans_at(origin, false);
  // For a route A, B, C, D the command covers A to B, and the plan waits at B with C and D left.
  // The sequence number lets report_results pass the group id from the answer to this plan. A
  // route of one road needs no plan.
  if (path.size() > 2) {
    MarchPlan plan;
    plan.node = path[1];
    plan.path.assign(path.begin() + 2, path.end());
    plan.counts = counts;
    plan.deadline = now_ms() + MarchPlanner::MARCH_PLAN_TTL_MS;
    plan.seq = seq;
    planner_.add(std::move(plan));
  }
  fold_panels();
  if (MapView* v = map_view()) v->select(target);
  _arm(NONE, "", "");
}

void OrderController::_do_send_traveller(const std::string& target, const std::string& command,
                                         const std::string& origin, const std::string& context) {
  GameUi* u = root_.ui();
  if (origin.empty()) {
    if (u) u->toast(format_text(root_.context().i18n->t("%s en déplacement"), {root_.context().i18n->t(context)}));
    return;
  }
  // The hero may be sent along a whole route, split into a first command and a plan as in
  // _do_send, but without counts or a sequence number. Any other traveller falls through to the
  // check for a direct road.
  if (command == "send_hero") {
    const std::vector<std::string> path = MarchPlanner::shortest_path(&root_.map(), origin, target);
    if (path.size() < 2) {
      if (u) u->toast(root_.context().i18n->t("Aucune route vers ce nœud"));
      return;
    }
    // A failed send returns before older hero plans are dropped and before the order is put away,
    // so the player can click again.
    if (_send_cmd(command, Value::array({root_.map().edge_between(origin, path[1])}), context) == -1) return;
    planner_.drop_plans_at(origin, true);
    if (path.size() > 2) {
      MarchPlan plan;
      plan.hero = true;
      plan.node = path[1];
      plan.path.assign(path.begin() + 2, path.end());
      plan.deadline = now_ms() + MarchPlanner::MARCH_PLAN_TTL_MS;
      planner_.add(std::move(plan));
    }
    _arm(NONE, "", "");
    return;
  }
  const std::string road = root_.map().edge_between(origin, target);
  if (road.empty()) {
    if (u) u->toast(format_text(root_.context().i18n->t("Choisissez un nœud adjacent (%s est en %s)"), {root_.context().i18n->t(context), origin}));
    return;
  }
  _send_cmd(command, Value::array({road}), context);
  _arm(NONE, "", "");
}

// --- commands sent at once ---------------------------------------------------------------------

int64_t OrderController::_send_cmd(const std::string& name, const Value& args, const std::string& context) {
  // -1 is the one sign of failure, and such a send is never recorded in pending_, so no answer is
  // awaited for it.
  const int64_t seq = send_command ? send_command(name, args) : -1;
  if (seq == -1) {
    if (GameUi* u = root_.ui())
      u->toast(format_text(root_.context().i18n->t("%s impossible : pas de partie en cours"), {root_.context().i18n->t(context)}));
    return -1;
  }
  // The context is stored untranslated: context_sound needs the source text, and translation
  // happens when a toast is built.
  pending_[seq] = context;
  return seq;
}

void OrderController::create(const std::string& unit) {
  // One unit is ordered when there is no HUD to ask for the chosen batch size.
  int64_t batch = 1;
  if (MatchHud* h = root_.ui() ? root_.ui()->hud() : nullptr) batch = h->batch_of(unit);
  _send_cmd("create_units", Value::array({unit, batch}), "Création");
}

void OrderController::cast() { _send_cmd("cast_hero", Value::array(), "Compétence"); }

void OrderController::build_confirm(const std::string& building, const std::string& site) {
  _send_cmd("build", Value::array({building, site}), "Construction");
}

void OrderController::repair(const std::string& building, const std::string& site) {
  // Repairing is the same "build" command aimed at a site; only the context differs, which changes
  // the wording of a refusal and not the sound.
  _send_cmd("build", Value::array({building, site}), "Réparation");
}

void OrderController::upgrade_unit(const std::string& unit) {
  _send_cmd("upgrade_unit", Value::array({unit}), "Amélioration");
}

void OrderController::upgrade_building(const std::string& building) {
  _send_cmd("upgrade_building", Value::array({building}), "Amélioration");
}

void OrderController::report_results() {
  for (auto it = pending_.begin(); it != pending_.end();) {
    const Value r = result_of ? result_of(it->first) : Value();
    // No answer yet: the entry stays for the next call, and the loop goes on because later numbers
    // may be answered already.
    if (!r.is_object() || r.empty()) {
      ++it;
      continue;
    }
    // Both values are copied before the erase, which destroys the entry they live in; erase also
    // returns the next iterator, so nothing below may advance it.
    const int64_t seq = it->first;
    const std::string context = it->second;
    it = pending_.erase(it);
    const bool ok = read_bool(r, "ok", false);
    // The planner hears of refusals as well as successes, before the early continue, with -1 when
    // the answer names no group.
    if (planner_.owns(seq)) planner_.on_result(seq, ok, read_whole(r, "group_id", -1));
    if (!ok) {
      sfx("error");
      if (GameUi* u = root_.ui())
        u->toast(format_text(root_.context().i18n->t("%s refusé : %s"), {root_.context().i18n->t(context), read_text(r, "error")}));
      continue;
    }
    const std::string& sound = context_sound(context);
    if (!sound.empty()) sfx(sound);
  }
}

// --- march plans -------------------------------------------------------------------------------

void OrderController::snapshot_applied() {
  // Steps sent by the planner go through _send_cmd like clicked orders, so their answers are
  // awaited and their refusals shown in the same way.
  planner_.advance(records(), &root_.map(), root_.connector().player_id, root_.connector().team, now_ms(),
                   [this](const std::string& c, const Value& a, const std::string& ctx) { return _send_cmd(c, a, ctx); });
}

// --- feedback ----------------------------------------------------------------------------------

bool OrderController::on_my_team(int64_t player) const {
  if (player < 0) return false;
  if (player == root_.connector().player_id) return true;
  const SnapshotPlayer* p = records().player(player);
  const SnapshotPlayer* me = records().player(root_.connector().player_id);
  // The snapshot's team is preferred and the connector's is used while the player has no record. A
  // negative team has no allies, so two players at -1 are not on the same team.
  const int64_t my_team = me ? me->team : root_.connector().team;
  return p && my_team >= 0 && p->team == my_team;
}

bool OrderController::hostile(int64_t a, int64_t b, const MatchSnapshot& s) const {
  // The order of tests matters: equal numbers are never hostile, even two ownerless sides at -1,
  // while an ownerless side against a player is. A player lacking a record counts as an enemy.
  if (a == b) return false;
  if (a < 0 || b < 0) return true;
  const SnapshotPlayer* pa = s.player(a);
  const SnapshotPlayer* pb = s.player(b);
  if (!pa || !pb) return true;
  return pa->team != pb->team;
}

bool OrderController::event_place(const Value& event, ui::Vec2& out) const {
  MapView* v = map_view();
  if (!v) return false;
  const std::string node = read_text(event, "node");
  // A node known to the map takes precedence over a road. On failure out is left unwritten, so
  // callers must look at the result first.
  if (!node.empty() && root_.map().has_node(node)) {
    out = v->display_pos(node);
    return true;
  }
  const std::string edge = read_text(event, "edge");
  const MapEdge* e = edge.empty() ? nullptr : root_.map().edge(edge);
  if (!e) return false;
  ViewPlace at;
  at.edge = edge;
  at.from = e->a;
  at.to = e->b;
  // Progress is a distance along the road from end a, in the units of the road's length, not a
  // share from 0 to 1.
  at.progress = read_num(event, "coord", 0.0);
  out = v->entry_pos(at, -1);
  return true;
}

void OrderController::sound_at(const std::string& name, const std::string& family, const ui::Vec2* place) const {
  double db = 0.0;
  MapView* v = map_view();
  if (place && v) {
    const ui::Vec2 screen = to_screen(*place);
    ui::Vec2 vp{1920, 1080};
    if (root_.node().tree()) vp = root_.node().tree()->viewport_size();
    const auto m = static_cast<float>(OFFSCREEN_MARGIN);
    const bool near = screen.x >= -m && screen.y >= -m && screen.x <= vp.x + m && screen.y <= vp.y + m;
    // A sound beyond the window and its margin is still played, only at the off-screen level.
    // Without a place or a view the level stays at 0 dB.
    if (!near) db = OFFSCREEN_DB;
  }
  sfx(name, family, db);
}

void OrderController::sfx(const std::string& name, const std::string& family, double db) const {
  if (GameAudio* a = root_.context().audio) a->sfx(name, family, db);
}

void OrderController::handle_event(const Value& event) {
  const std::string type = read_text(event, "type");
  const int64_t me = root_.connector().player_id;
  const int64_t player = read_whole(event, "player", -1);
  // An event without "player" reads as -1, and the first test keeps it from matching a connector
  // whose own number is -1.
  const bool mine = player >= 0 && player == me;
  const std::string node = read_text(event, "node");
  GameUi* u = root_.ui();
  MapView* v = map_view();
  ui::Vec2 place;
  const bool placed = event_place(event, place);
  const ui::Vec2* at = placed ? &place : nullptr;
  if (type == "dragon_strike") {
    if (v && !node.empty()) v->flash_strike(node);
    sound_at("dragon_strike", "dragon", at);
    if (!mine && u) u->toast(root_.context().i18n->t("Attaque aérienne du dragon !"));
  } else if (type == "dragon_killed") {
    sfx("dragon_dead", "dragon");
    if (u) {
      if (mine)
        u->toast(root_.context().i18n->t("Le dragon est vaincu : attaques aériennes gagnées !"), true);
      else
        u->toast(root_.context().i18n->t("Le dragon a été vaincu…"));
    }
  } else if (type == "unit_killed") {
    sound_at("death", "death", at);
  } else if (type == "node_captured") {
    // Captures name their sides in "by" and "from" instead of "player". Team-mates count as the
    // player's side, and a capture between two other sides only flashes the node.
    const int64_t by = read_whole(event, "by", -1);
    const int64_t from = read_whole(event, "from", -1);
    if (v && !node.empty()) v->flash_capture(node, v->player_color(by));
    if (on_my_team(by)) {
      sfx("capture");
    } else if (on_my_team(from)) {
      sfx("camp_lost");
      if (u) u->toast(root_.context().i18n->t("Camp perdu !"));
    }
  } else if (type == "castle_destroyed") {
    sfx("castle_fall");
    if (v && !node.empty()) v->flash_capture(node, ui::Color{1.0f, 0.5f, 0.15f, 1});
    // Only sets the timer, and a second fall during a shake starts it again at full length; shake
    // does the moving.
    shake_left_ = SHAKE_SECONDS;
  } else if (type == "king_killed") {
    sfx("king_dead");
    if (mine && u) u->toast(root_.context().i18n->t("Ton roi est tombé !"));
  } else if (type == "hero_cast") {
    auto it = CAST_SOUNDS().find(read_text(event, "skill"));
    // A skill missing from the table falls back to the melee sound, so no cast is mute.
    sound_at(it == CAST_SOUNDS().end() ? "cast_melee" : it->second, "cast", at);
  } else if (type == "hero_killed") {
    if (mine) sfx("hero_down");
  } else if (type == "hero_respawned") {
    if (mine) sfx("hero_up");
  }
}

void OrderController::volley_towards(int64_t victim_owner, const std::string& node, ui::Vec2 to,
                                     const MatchSnapshot& s) {
  MapView* v = map_view();
  if (!v || node.empty()) return;
  for (const SnapshotGroup& g : s.groups) {
    // Looks for a resting group at the node with at least one shooter that is hostile to the
    // victim's owner. The return after the first match limits this to one volley per impact.
    if (g.on_road() || g.node != node || g.count_of("shooter") < 1 || !hostile(g.owner, victim_owner, s)) continue;
    ViewPlace at;
    at.node = g.node;
    v->flash_arrows(v->entry_pos(at, g.owner), to);
    return;
  }
}

void OrderController::react_to_snapshot(const MatchSnapshot& s) {
  // With nothing recorded, every group would look new, so this snapshot only fills the records and
  // makes no sound.
  const bool first = prev_groups_.empty() && prev_nodes_.empty();
  MapView* v = map_view();
  auto coin = [this] { return rng_.below(2) == 1; };
  std::map<int64_t, SeenGroup> now_groups;
  for (const SnapshotGroup& g : s.groups) {
    ViewPlace at{g.node, g.edge, g.from, g.to, g.progress};
    ui::Vec2 pos;
    if (v) pos = v->entry_pos(at, g.owner);
    const ui::Vec2* p = v ? &pos : nullptr;
    auto it = prev_groups_.find(g.id);
    if (!first) {
      const std::string march = coin() ? "march_1" : "march_0";
      if (it == prev_groups_.end()) {
        // An unknown group counts as setting out only near the start of its road; one that first
        // appears further along has merely come into view.
        if (g.on_road() && g.progress < ON_ROAD_NEW_PROGRESS) sound_at(march, "march", p);
      } else {
        if (!it->second.on_road && g.on_road()) sound_at(march, "march", p);
        if (it->second.on_road && !g.on_road()) sound_at("arrive", "arrive", p);
        // The drop is measured between two successive snapshots, so a gain, or a loss too small
        // for the threshold, gives no battle effect.
        if (it->second.hp - g.hp_ratio > HP_RATIO_DROP) {
          sound_at(coin() ? "battle_1" : "battle_0", "battle", p);
          if (v) {
            v->flash_impact(pos - ui::Vec2{0, IMPACT_RISE});
            volley_towards(g.owner, g.node, pos, s);
          }
        }
      }
    }
    now_groups[g.id] = {g.on_road(), g.hp_ratio, g.progress, g.edge};
  }
  if (!first) {
    for (const auto& [id, seen] : prev_groups_) {
      // A group that vanished close to the end of its road is heard as arriving, since its id may
      // be gone once it gets there. On a road of length 10 its last progress must exceed 10 minus
      // the margin. Groups last seen resting are skipped.
      if (now_groups.count(id) || !seen.on_road) continue;
      const MapEdge* e = root_.map().edge(seen.edge);
      if (e && seen.progress > e->length - MarchPlanner::ARRIVE_MARGIN) sfx("arrive", "arrive");
    }
  }
  prev_groups_ = std::move(now_groups);
  // The nodes of this snapshot replace the recorded ones: a node that left
  // sight and comes back is compared with nothing.
  std::map<std::string, double> now_nodes;
  for (const SnapshotNode& n : s.nodes) {
    auto it = prev_nodes_.find(n.id);
    // Compares plain hit points, unlike the ratio used for groups. The map must know the node,
    // because its position is asked for next.
    if (!first && it != prev_nodes_.end() && it->second - n.hp > NODE_HP_DROP && root_.map().has_node(n.id)) {
      ui::Vec2 pos;
      if (v) pos = v->display_pos(n.id);
      sound_at(coin() ? "battle_1" : "battle_0", "battle", v ? &pos : nullptr);
      if (v) {
        v->flash_impact(pos);
        volley_towards(n.owner, n.id, pos, s);
      }
    }
    now_nodes[n.id] = n.hp;
  }
  prev_nodes_ = std::move(now_nodes);
}

void OrderController::shake(double dt) {
  // The offset is tested as well as the timer, so the view is put back once the time has run out.
  if (shake_left_ <= 0.0 && shake_offset_.x == 0 && shake_offset_.y == 0) return;
  shake_left_ = std::max(0.0, shake_left_ - dt);
  MapView* v = map_view();
  // The previous offset is removed before a new one is drawn; otherwise the random steps would add
  // up and the map would drift.
  if (v) v->set_position(v->position() - shake_offset_);
  shake_offset_ = {0, 0};
  if (shake_left_ > 0.0) {
    // The strength fades in step with the time left: at half of SHAKE_SECONDS the offset reaches
    // at most half of SHAKE_STRENGTH on each axis. At a view scale of 2, a screen offset of 6
    // becomes 3 view units.
    const double k = SHAKE_STRENGTH * shake_left_ / SHAKE_SECONDS;
    const double dx = rng_.between(-1.0, 1.0) * k;
    const double dy = rng_.between(-1.0, 1.0) * k;
    // The map view sits in the camera's layer: a screen offset in view units.
    shake_offset_ = ui::Vec2{static_cast<float>(dx), static_cast<float>(dy)} / view_scale();
    if (v) v->set_position(v->position() + shake_offset_);
  }
}

}  // namespace vh::client
