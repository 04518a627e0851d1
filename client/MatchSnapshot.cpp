/*
 * Turns a loosely typed state object into plain records in one pass, giving each field a default.
 * The result keeps no reference to the input. Lookups by id then run over the records.
 */
#include "client/MatchSnapshot.h"

namespace vh::client {

MatchSnapshot MatchSnapshot::read(const Value& state) {
  MatchSnapshot s;
  // The default record goes back with `empty` still true.
  if (!state.is_object() || state.empty()) return s;
  s.empty = false;
  s.tick = read_whole(state, "tick", 0);
  s.match_over = read_bool(state, "match_over", false);
  s.winner_team = read_whole(state, "winner_team", -1);
  const Value& players = member(state, "players");
  if (players.is_array()) {
    s.players.reserve(players.size());
    for (const Value& p : players) {
      // A skipped entry leaves no gap, so a position here can differ from the one in the input;
      // look players up by id.
      if (!p.is_object()) continue;
      SnapshotPlayer r;
      r.id = read_whole(p, "id", -1);
      r.team = read_whole(p, "team", -1);
      r.alive = read_bool(p, "alive", false);
      r.castle = read_text(p, "castle");
      r.king = read_text(p, "king");
      r.standard = read_text(p, "standard");
      r.pseudo = read_text(p, "pseudo");
      r.hero = read_text(p, "hero");
      r.level = read_whole(p, "level", 0);
      // The presence of the "gold" key alone marks an own player; a gold of 0 still counts.
      r.own = has_key(p, "gold");
      r.gold = read_num(p, "gold", 0.0);
      r.bravery = read_num(p, "bravery", 0.0);
      r.pop = read_whole(p, "pop", 0);
      r.dragon_charges = read_whole(p, "dragon_charges", 0);
      s.players.push_back(std::move(r));
    }
  }
  const Value& nodes = member(state, "nodes");
  if (nodes.is_object()) {
    s.nodes.reserve(nodes.size());
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
      if (!it.value().is_object()) continue;
      SnapshotNode n;
      n.id = it.key();
      n.owner = read_whole(it.value(), "owner", -1);
      n.hp = read_num(it.value(), "hp", 0.0);
      n.hp_max = read_num(it.value(), "hp_max", 0.0);
      s.nodes.push_back(std::move(n));
    }
  }
  const Value& groups = member(state, "groups");
  s.group_count = groups.is_array() ? static_cast<int64_t>(groups.size()) : 0;
  return s;
}

// Gives the first match. The pointer goes into `players` and dies when that vector is changed or
// destroyed.
const SnapshotPlayer* MatchSnapshot::player(int64_t id) const {
  for (const SnapshotPlayer& p : players)
    if (p.id == id) return &p;
  return nullptr;
}

}  // namespace vh::client
