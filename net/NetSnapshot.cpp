/*
 * Writes one team's view of the match, either as a dictionary or straight to wire bytes. A single
 * template walks the simulation and feeds whichever output it is given, so a field added there
 * appears in both forms. Sizes go out ahead of contents, so each fogged list is first filtered
 * into pointers, then counted and written. Those pointers refer into the simulation, which must
 * not change during a call. Log events pass through a separate filter, shared by the dictionary
 * and wire forms.
 */
#include "net/NetSnapshot.h"

#include <algorithm>

#include "net/Cbor.h"
#include "sim/SimVision.h"

namespace vh {

namespace {

// The snapshot written through an output that is either a ValueBuilder (the
// dictionary) or a CborWriter (the wire bytes), so both always agree.
template <class Out>
void write_grades(Out& out, const std::vector<std::pair<std::string, int64_t>>& table) {
  out.begin_map(table.size());
  for (const auto& [type, grade] : table) {
    out.key(type);
    out.whole(grade);
  }
  out.end();
}

// "node", "edge", "from", "to" and "progress"; a traveller at a node (or
// dead) has empty road fields and no progress.
template <class Out>
void write_position(Out& out, const SimTraveller& t, bool on_road) {
  out.key("node");
  // Both arms are views, so choosing between them copies no string. All five keys are written
  // either way, which lets callers count a constant five for the position.
  out.text(on_road ? std::string_view() : std::string_view(t.node_id));
  out.key("edge");
  out.text(on_road ? std::string_view(t.edge_id) : std::string_view());
  out.key("from");
  out.text(on_road ? std::string_view(t.from_node) : std::string_view());
  out.key("to");
  out.text(on_road ? std::string_view(t.to_node) : std::string_view());
  out.key("progress");
  out.real(on_road ? t.progress : 0.0);
}

template <class Out>
void write_snapshot(Out& out, const Simulation& sim, int64_t team) {
  // Worked out once and reused for the nodes, groups, heroes, kings, buildings and dragon below.
  const TeamSight sight = SimVision::sight(sim, team);
  // Each size given to begin_map must equal the number of keys written before its end; adding a
  // key means raising the number too.
  out.begin_map(10);
  out.key("tick");
  out.whole(sim.tick);
  out.key("match_over");
  out.boolean(sim.match_over);
  out.key("winner_team");
  out.whole(sim.winner_team);

  out.key("players");
  out.begin_array(sim.players.size());
  for (const SimPlayer& p : sim.players) {
    // All players are listed whatever the fog, but the purse, population, dragon charges and
    // grades go only to their own team: six more keys, 9 + 6 = 15.
    const bool own = p.team == team;
    out.begin_map(own ? 15 : 9);
    out.key("id");
    out.whole(p.id);
    out.key("team");
    out.whole(p.team);
    out.key("alive");
    out.boolean(p.alive);
    out.key("castle");
    out.text(p.castle_id);
    out.key("king");
    out.text(p.king);
    out.key("standard");
    out.text(p.standard);
    out.key("pseudo");
    out.text(p.pseudo);
    out.key("hero");
    out.text(p.hero);
    out.key("level");
    out.whole(p.level);
    if (own) {
      out.key("gold");
      out.real(p.gold);
      out.key("bravery");
      out.real(p.bravery);
      out.key("pop");
      out.whole(sim.get_pop(p.id));
      out.key("dragon_charges");
      out.whole(p.dragon_charges);
      out.key("unit_grades");
      write_grades(out, p.unit_grades);
      out.key("building_grades");
      write_grades(out, p.building_grades);
    }
    out.end();
  }
  out.end();

  // The structure figures of node_max_hp, read once for every node.
  const double castle_hp = read_num(sim.data().game, "castle_hp", 0.0);
  const double camp_hp = read_num(sim.data().game, "camp_hp", 0.0);
  out.key("nodes");
  out.begin_map(sight.order.size());
  for (int idx : sight.order) {
    // The same index addresses the map's node list, the owners and the lost hp, so these three
    // must stay parallel.
    const MapNode& node = sim.map().nodes()[static_cast<size_t>(idx)];
    // Any type other than "castle" is given the camp figure.
    const double max = node.type == "castle" ? castle_hp : camp_hp;
    out.key(node.id);
    out.begin_map(3);
    out.key("owner");
    out.whole(sim.node_owners[static_cast<size_t>(idx)]);
    out.key("hp");
    // The simulation stores damage, not hp left: a maximum of 500 with 120 lost is sent as 380.
    out.real(max - sim.node_hp_lost[static_cast<size_t>(idx)]);
    out.key("hp_max");
    out.real(max);
    out.end();
  }
  out.end();

  std::vector<const SimGroup*> groups;
  for (const auto& [id, g] : sim.groups)
    if (SimVision::sees_group(sim, sight, g, team)) groups.push_back(&g);
  out.key("groups");
  out.begin_array(groups.size());
  // Per unit type of one group: the count and the type's full hp for the
  // group's owner (looked up once per type, added once per unit, in order).
  struct TypeCount {
    const std::string* type;
    int64_t count;
    double max_hp;
  };
  // Shared by the groups to reuse its storage, and cleared for each one. Types keep the order in
  // which they first appear among the units, which fixes the key order of "units".
  std::vector<TypeCount> counts;
  for (const SimGroup* g : groups) {
    out.begin_map(10);
    out.key("id");
    out.whole(g->id);
    out.key("owner");
    out.whole(g->owner_id);
    out.key("state");
    out.whole(static_cast<int64_t>(g->state));
    write_position(out, *g, g->state == GroupState::ON_ROAD);
    counts.clear();
    double hp_max = 0.0, hp_left = 0.0;
    for (const UnitPtr& u : g->units) {
      auto it = std::find_if(counts.begin(), counts.end(), [&](const TypeCount& c) { return *c.type == u->type; });
      if (it == counts.end()) {
        counts.push_back({&u->type, 1, sim.unit_stats_of(g->owner_id, u->type).hp});
        // push_back may have moved the elements, so the iterator is taken again before max_hp is
        // read through it.
        it = counts.end() - 1;
      } else {
        ++it->count;
      }
      const double max = it->max_hp;
      // Units with full hp 100, 100 and 50 that lost 20, 0 and 10 add up to 250 and 220, a ratio
      // of 0.88.
      hp_max += max;
      hp_left += max - u->hp_lost;
    }
    out.key("units");
    out.begin_map(counts.size());
    for (const TypeCount& c : counts) {
      out.key(*c.type);
      out.whole(c.count);
    }
    out.end();
    out.key("hp_ratio");
    // A group with no units, or whose types have no hp, gets 0.0 instead of a division by zero.
    out.real(hp_max == 0.0 ? 0.0 : hp_left / hp_max);
    out.end();
  }
  out.end();

  std::vector<const SimHero*> heroes;
  for (const SimHero& h : sim.heroes)
    if (SimVision::sees_traveller(sim, sight, h, h.owner_id, team)) heroes.push_back(&h);
  out.key("heroes");
  out.begin_array(heroes.size());
  for (const SimHero* h : heroes) {
    // A visible enemy hero shows his level and hp, but the respawn time, xp, mana, cooldown and
    // shield stay with his own team: 11 + 6 = 17 keys.
    const bool own = sim.team_of(h->owner_id) == team;
    const double hp_max = sim.hero_max_hp(h->owner_id);
    out.begin_map(own ? 17 : 11);
    out.key("player");
    out.whole(h->owner_id);
    out.key("archetype");
    out.text(h->archetype);
    out.key("state");
    out.whole(static_cast<int64_t>(h->state));
    write_position(out, *h, h->state == HeroState::ON_ROAD);
    out.key("level");
    out.whole(h->level(sim.data()));
    out.key("hp");
    out.real(hp_max - h->hp_lost);
    out.key("hp_max");
    out.real(hp_max);
    if (own) {
      out.key("respawn_in");
      out.real(h->respawn_timer);
      out.key("xp");
      out.real(h->xp);
      out.key("mana");
      out.real(h->mana);
      out.key("mana_max");
      out.real(read_num(sim.data().hero_def(h->archetype), "mana_max", 0.0));
      out.key("skill_cooldown");
      out.real(h->skill_cooldown);
      out.key("shield");
      out.real(h->shield);
    }
    out.end();
  }
  out.end();

  std::vector<const SimKing*> kings;
  for (const SimKing& k : sim.kings)
    if (SimVision::sees_traveller(sim, sight, k, k.owner_id, team)) kings.push_back(&k);
  // One figure for all kings, so it is read once outside the loop.
  const double king_hp = read_num(sim.data().game, "king_hp", 0.0);
  out.key("kings");
  out.begin_array(kings.size());
  for (const SimKing* k : kings) {
    out.begin_map(10);
    out.key("player");
    out.whole(k->owner_id);
    out.key("alive");
    out.boolean(k->alive);
    out.key("state");
    out.whole(static_cast<int64_t>(k->state));
    // A dead king is placed at his node even if his state still says ON_ROAD, so the road fields
    // stay empty and progress is 0.
    write_position(out, *k, k->alive && k->state == KingState::ON_ROAD);
    out.key("hp");
    out.real(king_hp - k->hp_lost);
    out.key("hp_max");
    out.real(king_hp);
    out.end();
  }
  out.end();

  std::vector<const SimBuilding*> buildings;
  for (const auto& [id, b] : sim.buildings)
    if (SimVision::sees_building(sim, sight, b, team)) buildings.push_back(&b);
  out.key("buildings");
  out.begin_array(buildings.size());
  for (const SimBuilding* b : buildings) {
    const double hp_max = sim.building_max_hp(*b);
    // A road building is located by edge and position, any other by node. The fields that do not
    // apply are still written, empty or 0.0, to keep the nine keys.
    const bool road = b->site == "road";
    out.begin_map(9);
    out.key("id");
    out.whole(b->id);
    out.key("type");
    out.text(b->type_id);
    out.key("owner");
    out.whole(b->owner_id);
    out.key("site");
    out.text(b->site);
    out.key("node");
    out.text(road ? std::string_view() : std::string_view(b->node_id));
    out.key("edge");
    out.text(road ? std::string_view(b->edge_id) : std::string_view());
    out.key("pos");
    out.real(road ? b->edge_pos : 0.0);
    out.key("hp");
    out.real(hp_max - b->hp_lost);
    out.key("hp_max");
    out.real(hp_max);
    out.end();
  }
  out.end();

  out.key("dragon");
  // The dragon's presence is tested before its node is read. No dragon and a dragon out of sight
  // both give an empty map, so the team cannot tell one from the other.
  if (sim.dragon && sight.node_visible(sim, sim.dragon->node_id)) {
    const double hp_max = sim.dragon_max_hp();
    out.begin_map(4);
    out.key("alive");
    out.boolean(sim.dragon->alive);
    out.key("node");
    out.text(sim.dragon->node_id);
    out.key("hp");
    out.real(hp_max - sim.dragon->hp_lost);
    out.key("hp_max");
    out.real(hp_max);
  } else {
    out.begin_map(0);
  }
  // Closes the dragon map opened by either branch; the next call closes the snapshot itself.
  out.end();
  out.end();
}

}  // namespace

TeamSnapshot NetSnapshot::build(const Simulation& sim, int64_t team) {
  ValueBuilder out;
  write_snapshot(out, sim, team);
  return std::move(out.root);
}

std::string NetSnapshot::encode_message(const Simulation& sim, int64_t team, size_t start) {
  CborWriter out;
  // Only a starting capacity that spares early regrowth; larger messages still fit.
  out.out.reserve(4096);
  out.begin_map(3);
  out.key("t");
  out.text("snapshot");
  out.key("state");
  write_snapshot(out, sim, team);
  // Gathered first because the array's size precedes its items. A `start` at or past the end of
  // the log gives an empty array.
  std::vector<const Value*> events;
  for (size_t i = start; i < sim.events.size(); ++i)
    if (event_visible(sim, sim.events[i], team)) events.push_back(&sim.events[i]);
  out.key("events");
  out.begin_array(events.size());
  for (const Value* e : events) out.value(*e);
  return std::move(out.out);
}

bool NetSnapshot::event_visible(const Simulation& sim, const Value& event, int64_t team) {
  // "node" takes precedence: an event carrying both keys is judged by its node alone. A node that
  // is not text hides the event. Sight is taken from the match as it stands at the call.
  if (has_key(event, "node")) {
    const Value& node = member(event, "node");
    return node.is_string() && SimVision::is_node_visible(sim, node.get<std::string>(), team);
  }
  if (has_key(event, "edge")) {
    const Value& edge = member(event, "edge");
    const MapEdge* e = edge.is_string() ? sim.map().edge(edge.get<std::string>()) : nullptr;
    // Seeing either end of the road is enough. An edge id the map does not know hides the event.
    return e && (SimVision::is_node_visible(sim, e->a, team) || SimVision::is_node_visible(sim, e->b, team));
  }
  // An event tied to no place reaches every team.
  return true;
}

// Must select the same events in the same order as the loop in encode_message, or the dictionary
// and wire forms would differ.
Value NetSnapshot::visible_events(const Simulation& sim, int64_t team, size_t start) {
  Value out = Value::array();
  for (size_t i = start; i < sim.events.size(); ++i)
    if (event_visible(sim, sim.events[i], team)) out.push_back(sim.events[i]);
  return out;
}

}  // namespace vh
