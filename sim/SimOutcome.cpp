// Captures, deaths, eliminations, victory and forfeit.
#include <algorithm>

#include "sim/Simulation.h"

namespace vh {

// A camp changes owner, while a castle is destroyed and takes its owner out of the match. The
// castle branch returns early because eliminate_player hands over the loser's nodes, groups and
// buildings itself.
void Simulation::apply_node_capture(const std::string& node_id, int64_t capturer) {
  const int idx = map().node_index(node_id);
  if (idx < 0) return;
  const int64_t previous = node_owners[static_cast<size_t>(idx)];
  if (map().node_type(node_id) == "castle") {
    _emit({{"type", "castle_destroyed"}, {"node", node_id}, {"by", capturer}});
    if (previous != NEUTRAL) eliminate_player(previous, capturer, true);
    return;
  }
  node_owners[static_cast<size_t>(idx)] = capturer;
  node_hp_lost[static_cast<size_t>(idx)] = 0.0;
  if (capturer >= 0 && capturer < static_cast<int64_t>(players.size()))
    players[static_cast<size_t>(capturer)].stats.camps_captured += 1;
  _emit({{"type", "node_captured"}, {"node", node_id}, {"by", capturer}, {"from", previous}});

  // Neutral groups vanish, hostile stationed groups change sides, and friendly groups that were
  // AT_NODE become stationed. Hostile groups that are AT_NODE stay as they are. Each id is looked
  // up again because _transfer_group can merge groups away during the loop.
  for (int64_t id : sorted_ids(groups)) {
    SimGroup* g = get_group(id);
    if (!g || g->node_id != node_id) continue;
    if (g->owner_id == NEUTRAL) {
      _remove_group(id);
    } else if (is_hostile(capturer, g->owner_id)) {
      if (g->state == GroupState::IN_CAMP) _transfer_group(*g, capturer);
    } else if (g->state == GroupState::AT_NODE) {
      g->state = GroupState::IN_CAMP;
    }
  }
  _merge_stationed_at(node_id);

  for (SimHero& h : heroes)
    if (h.state == HeroState::AT_NODE && h.node_id == node_id && is_hostile(capturer, h.owner_id))
      kill_hero(h);
  for (SimKing& k : kings)
    if (k.alive && k.state == KingState::AT_NODE && k.node_id == node_id &&
        is_hostile(capturer, k.owner_id))
      kill_king(k, capturer);
}

// Does nothing for a hero who is already dead, so a running respawn timer is not restarted.
void Simulation::kill_hero(SimHero& hero) {
  if (!hero.is_alive()) return;
  hero.state = HeroState::DEAD;
  hero.node_id.clear();
  hero.edge_id.clear();
  hero.hp_lost = 0.0;
  hero.cooldown = 0.0;
  hero.mana = 0.0;
  hero.skill_cooldown = 0.0;
  hero.shield = 0.0;
  hero.respawn_timer = read_num(data().hero_cfg, "respawn_delay", 0.0);
  _emit({{"type", "hero_killed"}, {"player", hero.owner_id}});
}

void Simulation::kill_dragon(int64_t killer) {
  if (!dragon || !dragon->alive) return;
  dragon->alive = false;
  const Value& cfg = dragon_cfg();
  if (killer >= 0 && killer < static_cast<int64_t>(players.size()))
    players[static_cast<size_t>(killer)].dragon_charges += read_whole(cfg, "charges", 0);
  const double xp = read_num(cfg, "xp_value", 0.0);
  // Every hero standing at the dragon's node gets the full xp, whichever side killed it.
  for (SimHero& h : heroes)
    if (h.state == HeroState::AT_NODE && h.node_id == dragon->node_id) h.xp += xp;
  _emit({{"type", "dragon_killed"}, {"player", killer}});
}

void Simulation::kill_king(SimKing& king, int64_t killer) {
  if (!king.alive) return;
  // Cleared before eliminate_player runs, which would otherwise find the king alive and emit
  // king_killed a second time.
  king.alive = false;
  king.node_id.clear();
  king.edge_id.clear();
  _emit({{"type", "king_killed"}, {"player", king.owner_id}, {"by", killer}});
  eliminate_player(king.owner_id, killer, false);
}

// Takes the player out and passes nodes, groups and buildings to the winner. Nodes go first, since
// their new owner decides which groups count as allied there.
void Simulation::eliminate_player(int64_t loser_id, int64_t winner_id, bool castle_destroyed) {
  if (!_valid_player(loser_id)) return;
  players[static_cast<size_t>(loser_id)].alive = false;

  SimHero& hero = hero_of(loser_id);
  // Set apart from kill_hero, which returns early for a hero already waiting to respawn. This flag
  // is what keeps _tick_economy from bringing him back.
  hero.dead_forever = true;
  kill_hero(hero);

  SimKing& king = king_of(loser_id);
  if (king.alive) {
    king.alive = false;
    king.node_id.clear();
    king.edge_id.clear();
    _emit({{"type", "king_killed"}, {"player", loser_id}, {"by", winner_id}});
  }

  std::vector<std::string> passed;
  for (size_t i = 0; i < node_owners.size(); ++i)
    if (node_owners[i] == loser_id) {
      node_owners[i] = winner_id;
      node_hp_lost[i] = 0.0;
      passed.push_back(map().nodes()[i].id);
    }

  for (int64_t id : sorted_ids(groups)) {
    SimGroup* g = get_group(id);
    if (g && g->owner_id == loser_id) _transfer_group(*g, winner_id);
  }

  // Groups that were besieging a node that has just become their side's
  // stand in a camp of their own now, as after a capture.
  for (const std::string& node : passed) {
    bool changed = false;
    for (auto& [id, g] : groups)
      if (g.state == GroupState::AT_NODE && g.node_id == node && !is_hostile(winner_id, g.owner_id)) {
        g.state = GroupState::IN_CAMP;
        changed = true;
      }
    // Merging removes groups, so it has to wait until the loop over `groups` is finished.
    if (changed) _merge_stationed_at(node);
  }

  for (int64_t id : sorted_ids(buildings)) {
    SimBuilding* b = get_building(id);
    if (!b || b->owner_id != loser_id) continue;
    const Value& limit = member(data().building_def(b->type_id), "limit_per_player");
    // The winner's count is taken anew for each building, so earlier transfers use up the limit.
    // With a limit of 3, a winner who owns 2 gets the first of two buildings and the second is
    // destroyed.
    if (limit.is_number() && player_building_count(winner_id, b->type_id) >= whole_of(limit, 0)) {
      // Built before the erase, because b points at the building that is about to go.
      Value ev = {{"type", "building_destroyed"}, {"building", b->type_id},
                  {"player", loser_id}, {"reason", "transfer_limit"}};
      buildings.erase(id);
      _buildings_changed();
      _emit(std::move(ev));
      continue;
    }
    b->owner_id = winner_id;
    _buildings_changed();
    // Damage is capped against the maximum under the new owner, so the handover never destroys a
    // building: 450 lost with a new maximum of 400 becomes 399, leaving 1.
    b->hp_lost = std::min(b->hp_lost, building_max_hp(*b) - 1.0);
  }

  _emit({{"type", "player_eliminated"},
         {"player", loser_id},
         {"by", winner_id},
         {"castle_destroyed", castle_destroyed}});
  // Comes last, so that player_eliminated is emitted before match_over.
  _check_victory();
}

// `group` may be merged into another one and removed before this returns, so callers must not use
// the reference afterwards.
void Simulation::_transfer_group(SimGroup& group, int64_t new_owner) {
  group.owner_id = new_owner;
  _groups_changed();
  for (UnitPtr& u : group.units)
    u->hp_lost = std::min(u->hp_lost, unit_stats_of(new_owner, u->type).hp - 1.0);
  if (group.state == GroupState::AT_NODE && _is_allied_node(new_owner, group.node_id))
    group.state = GroupState::IN_CAMP;
  if (group.state == GroupState::IN_CAMP) {
    std::string node = group.node_id;  // the group may be merged away
    _merge_stationed_at(node);
  }
}

// Ends the match when the living players belong to exactly one team. If nobody is alive the list
// is empty and no winner is declared.
void Simulation::_check_victory() {
  if (match_over) return;
  std::vector<int64_t> teams;
  for (const SimPlayer& p : players)
    if (p.alive && std::find(teams.begin(), teams.end(), p.team) == teams.end()) teams.push_back(p.team);
  if (teams.size() != 1) return;
  match_over = true;
  winner_team = teams[0];
  _emit({{"type", "match_over"}, {"winner_team", winner_team}});
}

// `team` is the side that wins, not the one that gives up. Once a match is over the result stays
// as it is.
void Simulation::forfeit(int64_t team) {
  if (match_over) return;
  match_over = true;
  winner_team = team;
  _emit({{"type", "match_over"}, {"winner_team", team}, {"reason", "forfeit"}});
}

}  // namespace vh
