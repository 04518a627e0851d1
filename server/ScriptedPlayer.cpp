/*
 * Plays one seat by fixed rules on the full simulation state. The constructor works out one road
 * path from the seat's castle to a hostile castle, and think() later gives its orders along that
 * path, which is never recomputed. Orders go through order(), which logs a command and then runs
 * it, so the shared log holds what is needed to replay the match. record_scripted_match() seats
 * one such player per start slot, steps the simulation, and stores the log with the final events
 * and digest.
 */
#include "server/ScriptedPlayer.h"

#include <algorithm>
#include <deque>
#include <map>

#include "sim/SimVision.h"

namespace vh {

// A breadth-first search, so the first hostile castle reached is the fewest roads away.
// `player_id` must be a valid index into sim.players. When no hostile castle can be reached both
// path lists stay empty, and think() then gives no orders.
ScriptedPlayer::ScriptedPlayer(const Simulation& sim, int64_t player_id) : player_(player_id) {
  // Shortest path (in roads) from the castle to the first enemy castle found.
  const SimMap& map = sim.map();
  const std::string start = sim.players[static_cast<size_t>(player_id)].castle_id;
  // The road each node was reached by, which also serves as the visited set. The start's empty
  // road marks where the walk back ends.
  std::map<std::string, std::string> parent_edge;
  std::deque<std::string> queue{start};
  parent_edge[start] = "";
  std::string target;
  while (!queue.empty() && target.empty()) {
    std::string n = queue.front();
    queue.pop_front();
    for (const std::string& e : map.adjacent_edges(n)) {
      std::string m = map.edge_other_end(e, n);
      if (parent_edge.count(m)) continue;
      parent_edge[m] = e;
      if (map.node_type(m) == "castle" && sim.is_hostile(player_id, sim.node_owner(m))) {
        target = m;
        break;
      }
      // Only camps are searched further, so the path never passes through another castle.
      if (map.node_type(m) == "camp") queue.push_back(m);
    }
  }
  // Walks back from the target, inserting at the front. For start S, camp C and target T the nodes
  // grow as T, then C T, then S C T, with two roads: always one road fewer than nodes.
  for (std::string n = target; !n.empty();) {
    path_nodes_.insert(path_nodes_.begin(), n);
    const std::string& e = parent_edge[n];
    if (e.empty()) break;
    path_edges_.insert(path_edges_.begin(), e);
    n = map.edge_other_end(e, n);
  }
}

int ScriptedPlayer::path_index(const std::string& node) const {
  auto it = std::find(path_nodes_.begin(), path_nodes_.end(), node);
  return it == path_nodes_.end() ? -1 : static_cast<int>(it - path_nodes_.begin());
}

CommandResult ScriptedPlayer::order(Simulation& sim, std::vector<ReplayCommand>& log,
                                    const std::string& name, Value args) {
  // Logged before it runs and whatever the outcome, so refused orders are in the log too.
  log.push_back({sim.tick, player_, name, args});
  return run_command(sim, player_, name, args);
}

void ScriptedPlayer::think(Simulation& sim, std::vector<ReplayCommand>& log) {
  // The path_edges_[0] used further down relies on this check for an empty path.
  if (sim.match_over || !sim._valid_player(player_) || path_edges_.empty()) return;
  const SimData& data = sim.data();
  SimPlayer& me = sim.players[static_cast<size_t>(player_)];

  // A wave when bravery is full: fighters, with shooters and a ram now and then.
  if (me.bravery >= sim._bravery_cap - 0.5) {
    // Waves 0 to 4 are fighter, shooter, fighter, ram, shooter. Wave 7 fits both tests and the
    // shooter wins.
    const char* type = waves_ % 3 == 1 ? "shooter" : (waves_ % 4 == 3 ? "ram" : "fighter");
    int64_t cost = data.bravery_cost(type);
    int64_t count = cost > 0 ? static_cast<int64_t>(me.bravery) / cost : 0;
    // Also capped by the population room at the same cost: bravery 20 at cost 3 pays for 6, but
    // room for 10 allows only 3.
    count = std::min<int64_t>(count, (sim._pop_max - sim.get_pop(player_)) / std::max<int64_t>(cost, 1));
    // The counter moves only when the order is accepted, so a refused wave is tried again with the
    // same type.
    if (count > 0 && read_bool(order(sim, log, "create_units", {type, count}), "ok", false)) ++waves_;
  }

  // Groups stationed on the path march one road further; a big one sends a
  // vanguard of two ahead first.
  for (int64_t id : Simulation::sorted_ids(sim.groups)) {
    const SimGroup* g = sim.get_group(id);
    if (!g || g->owner_id != player_ || g->state != GroupState::IN_CAMP) continue;
    int i = path_index(g->node_id);
    // Groups off the path, or already at the enemy castle, have no next road.
    if (i < 0 || i + 1 >= static_cast<int>(path_nodes_.size())) continue;
    if (i == 0 && g->unit_count() < 8) continue;
    const std::string& edge = path_edges_[static_cast<size_t>(i)];
    if (g->unit_count() >= 10 && g->count_of_type("fighter") >= 4)
      order(sim, log, "split", {id, {{"fighter", 2}}, edge});
    // The split may have altered the groups, so the id is looked up again and `g` is no longer
    // read.
    if (sim.get_group(id)) order(sim, log, "send_group", {id, edge});
  }

  // Gold: markets on owned camps of the path, a tower on the first road, then upgrades.
  for (size_t i = 1; i + 1 < path_nodes_.size(); ++i) {
    const std::string& camp = path_nodes_[i];
    if (sim.node_owner(camp) == player_ && !sim.building_at_node(camp) && me.gold >= 200) {
      order(sim, log, "build", {"market", camp});
      break;
    }
  }
  if (me.gold >= 450 && !sim.building_on_edge(path_edges_[0])) order(sim, log, "build", {"tower", path_edges_[0]});
  if (me.gold >= 500) {
    static const char* types[] = {"fighter", "shooter", "ram", "rider"};
    // Unlike the wave counter, this one moves even on a refusal, so one refused type does not hold
    // up the others.
    order(sim, log, "upgrade_unit", {types[upgrades_++ % 4]});
  }

  // The hero casts when enemies stand with him, else follows the path.
  SimHero& hero = sim.hero_of(player_);
  if (hero.is_alive() && hero.state == HeroState::AT_NODE) {
    bool enemies = false;
    for (const auto& [id, g] : sim.groups)
      if (g.node_id == hero.node_id && sim.is_hostile(player_, g.owner_id)) enemies = true;
    int i = path_index(hero.node_id);
    if (enemies) {
      order(sim, log, "cast_hero", Value::array());
    } else if (i >= 0 && i + 1 < static_cast<int>(path_nodes_.size()) &&
               sim._is_allied_node(player_, hero.node_id)) {
      order(sim, log, "send_hero", {path_edges_[static_cast<size_t>(i)]});
    }
  }

  // Dragon strikes on the biggest visible enemy group standing at a node.
  if (me.dragon_charges > 0) {
    const SimGroup* best = nullptr;
    // `g` is bound by reference, so the pointer outlives the loop. Negative owners are skipped,
    // and a tie keeps the group met first.
    for (const auto& [id, g] : sim.groups)
      if (g.owner_id >= 0 && sim.is_hostile(player_, g.owner_id) && !g.node_id.empty() &&
          SimVision::is_node_visible(sim, g.node_id, me.team) &&
          (!best || g.unit_count() > best->unit_count()))
        best = &g;
    if (best && best->unit_count() >= 2) order(sim, log, "summon_dragon", {best->node_id});
  }
}

Replay record_scripted_match(std::shared_ptr<const SimData> data, std::shared_ptr<const SimMap> map,
                             int64_t ticks) {
  Replay replay;
  replay.map_id = map->id;
  replay.players = map->start_slot_count();
  replay.ticks = ticks;
  Simulation sim = Simulation::create(data, map, replay.players);
  std::vector<ScriptedPlayer> bots;
  for (int64_t p = 0; p < replay.players; ++p) bots.emplace_back(sim, p);
  // Runs one pass more than there are steps. With a rate of 20 and 40 ticks, the bots think at 0,
  // 20 and 40 around 40 steps, and the last orders still count in the digest.
  for (int64_t t = 0; t <= ticks; ++t) {
    if (t % Simulation::TICK_RATE == 0)
      for (ScriptedPlayer& b : bots) b.think(sim, replay.commands);
    if (t < ticks) sim.step();
  }
  for (const MatchEvent& e : sim.events) replay.expect_events.push_back(e);
  replay.expect_digest = digest_hex(sim.state_digest());
  return replay;
}

}  // namespace vh
