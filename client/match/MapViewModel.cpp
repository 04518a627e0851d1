#include "client/match/MapViewModel.h"

namespace vh::client {

namespace {

ViewPlace place_of(const Value& e) {
  return {read_text(e, "node"), read_text(e, "edge"), read_text(e, "from"), read_text(e, "to"),
          read_num(e, "progress", 0)};
}

std::vector<std::pair<std::string, int64_t>> counts_of(const Value& d) {
  std::vector<std::pair<std::string, int64_t>> out;
  if (d.is_object())
    for (const auto& [k, v] : d.items()) out.emplace_back(k, whole_of(v, 0));
  return out;
}

template <class F>
void each(const Value& snapshot, const char* key, F f) {
  const Value& list = member(snapshot, key);
  if (!list.is_array()) return;
  for (const Value& e : list)
    if (e.is_object()) f(e);
}

}  // namespace

MapViewModel MapViewModel::from_snapshot(const Value& s, const SimMap& map) {
  MapViewModel m;
  m.nodes.resize(map.nodes().size());
  if (!s.is_object() || s.empty()) return m;
  m.empty = false;
  each(s, "players", [&](const Value& p) {
    m.players.push_back({read_whole(p, "id", 0), read_whole(p, "team", -1), counts_of(member(p, "building_grades"))});
  });
  const Value& nodes = member(s, "nodes");
  if (nodes.is_object())
    for (const auto& [id, n] : nodes.items()) {
      const int i = map.node_index(id);
      if (i < 0) continue;
      m.nodes[size_t(i)] = {true, read_whole(n, "owner", -1), read_num(n, "hp", 0), read_num(n, "hp_max", 0)};
    }
  each(s, "groups", [&](const Value& g) {
    m.groups.push_back({read_whole(g, "id", 0), read_whole(g, "owner", -1), read_whole(g, "state", 0), place_of(g),
                        counts_of(member(g, "units")), read_num(g, "hp_ratio", 1)});
  });
  each(s, "heroes", [&](const Value& h) {
    m.heroes.push_back({read_whole(h, "player", 0), read_text(h, "archetype"), read_whole(h, "state", 0), true,
                        place_of(h), read_whole(h, "level", 0), read_num(h, "hp", 0), read_num(h, "hp_max", 0)});
  });
  each(s, "kings", [&](const Value& k) {
    m.kings.push_back({read_whole(k, "player", 0), "", read_whole(k, "state", 0), read_bool(k, "alive", false),
                       place_of(k), 0, read_num(k, "hp", 0), read_num(k, "hp_max", 0)});
  });
  each(s, "buildings", [&](const Value& b) {
    m.buildings.push_back({read_whole(b, "id", 0), read_text(b, "type"), read_whole(b, "owner", -1),
                           read_text(b, "site"), read_text(b, "node"), read_text(b, "edge"), read_num(b, "pos", 0),
                           read_num(b, "hp", 0), read_num(b, "hp_max", 0)});
  });
  const Value& d = member(s, "dragon");
  if (d.is_object() && !d.empty())
    m.dragon = {true, read_bool(d, "alive", false), read_text(d, "node"), read_num(d, "hp", 0), read_num(d, "hp_max", 0)};
  return m;
}

}  // namespace vh::client
