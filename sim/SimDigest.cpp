// A hash over every field of the match state, in a fixed order, so that two
// runs can be compared tick by tick.
#include <cstring>

#include "sim/Simulation.h"

namespace vh {

namespace {

// FNV-1a, 64 bits.
struct Hasher {
  uint64_t h = 0xcbf29ce484222325ull;
  void bytes(const void* p, size_t n) {
    const unsigned char* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= c[i];
      h *= 0x100000001b3ull;
    }
  }
  void i(int64_t v) { bytes(&v, sizeof v); }
  void b(bool v) { i(v ? 1 : 0); }
  void d(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bytes(&bits, sizeof bits);
  }
  void s(const std::string& v) {
    i(static_cast<int64_t>(v.size()));
    bytes(v.data(), v.size());
  }
  void traveller(const SimTraveller& t) {
    s(t.node_id);
    s(t.edge_id);
    s(t.from_node);
    s(t.to_node);
    d(t.progress);
  }
  void counts(const TypeCounts& c) {
    i(static_cast<int64_t>(c.entries.size()));
    for (const auto& [k, v] : c.entries) {
      s(k);
      i(v);
    }
  }
  void grades(const std::vector<std::pair<std::string, int64_t>>& g) {
    i(static_cast<int64_t>(g.size()));
    for (const auto& [k, v] : g) {
      s(k);
      i(v);
    }
  }
};

}  // namespace

uint64_t Simulation::state_digest() const {
  Hasher x;
  x.i(tick);
  x.b(match_over);
  x.i(winner_team);
  x.i(_next_group_id);
  x.i(_next_building_id);
  x.i(static_cast<int64_t>(players.size()));
  for (const SimPlayer& p : players) {
    x.i(p.id);
    x.i(p.team);
    x.s(p.castle_id);
    x.s(p.king);
    x.s(p.standard);
    x.s(p.pseudo);
    x.s(p.hero);
    x.i(p.level);
    x.d(p.gold);
    x.d(p.bravery);
    x.b(p.alive);
    x.i(p.dragon_charges);
    x.grades(p.unit_grades);
    x.grades(p.building_grades);
    x.d(p.stats.gold_earned);
    x.d(p.stats.gold_spent);
    x.d(p.stats.bravery_spent);
    x.counts(p.stats.units_created);
    x.counts(p.stats.units_lost);
    x.counts(p.stats.units_killed);
    x.i(p.stats.camps_captured);
  }
  x.i(static_cast<int64_t>(groups.size()));
  for (const auto& [id, g] : groups) {
    x.i(id);
    x.i(g.owner_id);
    x.i(static_cast<int64_t>(g.state));
    x.traveller(g);
    x.i(g.unit_count());
    for (const UnitPtr& u : g.units) {
      x.s(u->type);
      x.d(u->hp_lost);
      x.d(u->cooldown);
    }
  }
  x.i(static_cast<int64_t>(buildings.size()));
  for (const auto& [id, b] : buildings) {
    x.i(id);
    x.s(b.type_id);
    x.i(b.owner_id);
    x.s(b.site);
    x.s(b.node_id);
    x.s(b.edge_id);
    x.d(b.edge_pos);
    x.d(b.hp_lost);
    x.d(b.income_timer);
    x.d(b.cooldown);
  }
  for (const SimHero& h : heroes) {
    x.i(h.owner_id);
    x.s(h.archetype);
    x.i(static_cast<int64_t>(h.state));
    x.traveller(h);
    x.d(h.hp_lost);
    x.d(h.xp);
    x.d(h.cooldown);
    x.d(h.mana);
    x.d(h.skill_cooldown);
    x.d(h.shield);
    x.d(h.respawn_timer);
    x.b(h.dead_forever);
  }
  for (const SimKing& k : kings) {
    x.i(k.owner_id);
    x.i(static_cast<int64_t>(k.state));
    x.traveller(k);
    x.d(k.hp_lost);
    x.b(k.alive);
  }
  x.b(dragon.has_value());
  if (dragon) {
    x.s(dragon->node_id);
    x.b(dragon->alive);
    x.d(dragon->hp_lost);
    x.d(dragon->cooldown);
  }
  for (size_t n = 0; n < node_owners.size(); ++n) {
    x.i(node_owners[n]);
    x.d(node_hp_lost[n]);
  }
  x.i(static_cast<int64_t>(events.size()));
  x.i(static_cast<int64_t>(events_hash_));
  return x.h;
}

}  // namespace vh
