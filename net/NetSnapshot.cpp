#include "net/NetSnapshot.h"

#include "sim/SimVision.h"

namespace vh {

namespace {

Value grades_of(const std::vector<std::pair<std::string, int64_t>>& table) {
  Value v = Value::object();
  for (const auto& [type, grade] : table) v[type] = grade;
  return v;
}

// "node", "edge", "from", "to" and "progress"; a traveller at a node (or
// dead) has empty road fields and no progress.
void write_position(Value& out, const SimTraveller& t, bool on_road) {
  out["node"] = on_road ? std::string() : t.node_id;
  out["edge"] = on_road ? t.edge_id : std::string();
  out["from"] = on_road ? t.from_node : std::string();
  out["to"] = on_road ? t.to_node : std::string();
  out["progress"] = on_road ? t.progress : 0.0;
}

}  // namespace

TeamSnapshot NetSnapshot::build(const Simulation& sim, int64_t team) {
  TeamSnapshot s = Value::object();
  s["tick"] = sim.tick;
  s["match_over"] = sim.match_over;
  s["winner_team"] = sim.winner_team;

  Value players = Value::array();
  for (const SimPlayer& p : sim.players) {
    Value v = {{"id", p.id},         {"team", p.team},         {"alive", p.alive},
               {"castle", p.castle_id}, {"king", p.king},     {"standard", p.standard},
               {"pseudo", p.pseudo}, {"hero", p.hero},         {"level", p.level}};
    if (p.team == team) {
      v["gold"] = p.gold;
      v["bravery"] = p.bravery;
      v["pop"] = sim.get_pop(p.id);
      v["dragon_charges"] = p.dragon_charges;
      v["unit_grades"] = grades_of(p.unit_grades);
      v["building_grades"] = grades_of(p.building_grades);
    }
    players.push_back(std::move(v));
  }
  s["players"] = std::move(players);

  Value nodes = Value::object();
  for (const std::string& id : SimVision::visible_nodes(sim, team))
    nodes[id] = {{"owner", sim.node_owner(id)}, {"hp", sim.node_hp(id)}, {"hp_max", sim.node_max_hp(id)}};
  s["nodes"] = std::move(nodes);

  Value groups = Value::array();
  for (const auto& [id, g] : sim.groups) {
    if (!SimVision::sees_group(sim, g, team)) continue;
    Value v = {{"id", id}, {"owner", g.owner_id}, {"state", static_cast<int64_t>(g.state)}};
    write_position(v, g, g.state == GroupState::ON_ROAD);
    Value units = Value::object();
    double hp_max = 0.0, hp_left = 0.0;
    for (const UnitPtr& u : g.units) {
      auto it = units.find(u->type);
      if (it == units.end())
        units[u->type] = int64_t{1};
      else
        *it = it->get<int64_t>() + 1;
      double max = sim.unit_stats_of(g.owner_id, u->type).hp;
      hp_max += max;
      hp_left += max - u->hp_lost;
    }
    v["units"] = std::move(units);
    v["hp_ratio"] = hp_max == 0.0 ? 0.0 : hp_left / hp_max;
    groups.push_back(std::move(v));
  }
  s["groups"] = std::move(groups);

  Value heroes = Value::array();
  for (const SimHero& h : sim.heroes) {
    if (!SimVision::sees_traveller(sim, h, h.owner_id, team)) continue;
    const double hp_max = sim.hero_max_hp(h.owner_id);
    Value v = {{"player", h.owner_id}, {"archetype", h.archetype}, {"state", static_cast<int64_t>(h.state)}};
    write_position(v, h, h.state == HeroState::ON_ROAD);
    v["level"] = h.level(sim.data());
    v["hp"] = hp_max - h.hp_lost;
    v["hp_max"] = hp_max;
    if (sim.team_of(h.owner_id) == team) {
      v["respawn_in"] = h.respawn_timer;
      v["xp"] = h.xp;
      v["mana"] = h.mana;
      v["mana_max"] = read_num(sim.data().hero_def(h.archetype), "mana_max", 0.0);
      v["skill_cooldown"] = h.skill_cooldown;
      v["shield"] = h.shield;
    }
    heroes.push_back(std::move(v));
  }
  s["heroes"] = std::move(heroes);

  Value kings = Value::array();
  const double king_hp = read_num(sim.data().game, "king_hp", 0.0);
  for (const SimKing& k : sim.kings) {
    if (!SimVision::sees_traveller(sim, k, k.owner_id, team)) continue;
    Value v = {{"player", k.owner_id}, {"alive", k.alive}, {"state", static_cast<int64_t>(k.state)}};
    write_position(v, k, k.alive && k.state == KingState::ON_ROAD);
    v["hp"] = king_hp - k.hp_lost;
    v["hp_max"] = king_hp;
    kings.push_back(std::move(v));
  }
  s["kings"] = std::move(kings);

  Value buildings = Value::array();
  for (const auto& [id, b] : sim.buildings) {
    if (!SimVision::sees_building(sim, b, team)) continue;
    const double hp_max = sim.building_max_hp(b);
    const bool road = b.site == "road";
    buildings.push_back({{"id", id},
                         {"type", b.type_id},
                         {"owner", b.owner_id},
                         {"site", b.site},
                         {"node", road ? std::string() : b.node_id},
                         {"edge", road ? b.edge_id : std::string()},
                         {"pos", road ? b.edge_pos : 0.0},
                         {"hp", hp_max - b.hp_lost},
                         {"hp_max", hp_max}});
  }
  s["buildings"] = std::move(buildings);

  Value dragon = Value::object();
  if (sim.dragon && SimVision::is_node_visible(sim, sim.dragon->node_id, team)) {
    const double hp_max = sim.dragon_max_hp();
    dragon = {{"alive", sim.dragon->alive},
              {"node", sim.dragon->node_id},
              {"hp", hp_max - sim.dragon->hp_lost},
              {"hp_max", hp_max}};
  }
  s["dragon"] = std::move(dragon);
  return s;
}

bool NetSnapshot::event_visible(const Simulation& sim, const Value& event, int64_t team) {
  if (has_key(event, "node")) {
    const Value& node = member(event, "node");
    return node.is_string() && SimVision::is_node_visible(sim, node.get<std::string>(), team);
  }
  if (has_key(event, "edge")) {
    const Value& edge = member(event, "edge");
    const MapEdge* e = edge.is_string() ? sim.map().edge(edge.get<std::string>()) : nullptr;
    return e && (SimVision::is_node_visible(sim, e->a, team) || SimVision::is_node_visible(sim, e->b, team));
  }
  return true;
}

Value NetSnapshot::visible_events(const Simulation& sim, int64_t team, size_t start) {
  Value out = Value::array();
  for (size_t i = start; i < sim.events.size(); ++i)
    if (event_visible(sim, sim.events[i], team)) out.push_back(sim.events[i]);
  return out;
}

}  // namespace vh
