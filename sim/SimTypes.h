#pragma once
// The entity records of one match. Plain data: the rules live in Simulation,
// SimCombat and SimVision.
//
// Each record lists its match-state fields once, in `each_field(record, f)`:
// `f(name, field)` is called for every field in a fixed order, with `record`
// const or not. The state digest is built from these walks, and the tests
// check against them that the snapshot shows what it should. A record's
// members that are not match state (caches) are listed in
// `each_scratch_field` instead, so that every member is named in one of the
// two and a test can tell when a new one is in neither.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/SimData.h"
#include "core/Value.h"

namespace vh {

/// Owner id of neutral garrisons and unowned nodes; attacker id of neutral
/// creatures and the dragon.
inline constexpr int64_t NEUTRAL = -1;

/// Where a group stands; the integers travel in snapshots.
enum class GroupState : int { IN_CAMP = 0, ON_ROAD = 1, AT_NODE = 2 };
/// Where a hero stands, or whether he is dead; the integers travel in snapshots.
enum class HeroState : int { AT_NODE = 0, ON_ROAD = 1, DEAD = 2 };
/// Where a king stands; the integers travel in snapshots.
enum class KingState : int { AT_NODE = 0, ON_ROAD = 1 };

/// Where something stands for the rules: a node, or a road with a distance
/// from its end `a`. Indexes are the map's node and road indexes; -1 is none.
struct Location {
  int node = -1;
  int edge = -1;
  double coord = 0.0;
  bool on_road() const { return edge >= 0; }
};

/// Position fields shared by groups, heroes and kings: a node, or a road with
/// the end left, the end aimed at and the distance covered from the end left.
struct SimTraveller {
  std::string node_id;
  std::string edge_id;
  std::string from_node;
  std::string to_node;
  double progress = 0.0;

  // Where combat last placed this traveller, valid while `loc_stamp` equals
  // the match's combat stamp (positions do not change during combat). Not
  // part of the match state.
  mutable Location loc_cache;
  mutable uint64_t loc_stamp = 0;

  template <class Self, class F>
  static void each_field(Self& t, F&& f) {
    f("node_id", t.node_id);
    f("edge_id", t.edge_id);
    f("from_node", t.from_node);
    f("to_node", t.to_node);
    f("progress", t.progress);
  }
  template <class Self, class F>
  static void each_scratch_field(Self& t, F&& f) {
    f("loc_cache", t.loc_cache);
    f("loc_stamp", t.loc_stamp);
  }
};

/// One unit: its type and its own damage taken and attack cooldown. Units are
/// shared objects, so a copy of a group's unit list still writes to the units.
struct SimUnit {
  std::string type;
  double hp_lost = 0.0;
  double cooldown = 0.0;

  template <class Self, class F>
  static void each_field(Self& u, F&& f) {
    f("type", u.type);
    f("hp_lost", u.hp_lost);
    f("cooldown", u.cooldown);
  }
  template <class Self, class F>
  static void each_scratch_field(Self&, F&&) {}
};
using UnitPtr = std::shared_ptr<SimUnit>;

/// A band of units of one owner that stands, travels and fights as one.
/// Copying a group copies its units (a copied match shares nothing).
struct SimGroup : SimTraveller {
  int64_t id = -1;
  int64_t owner_id = -1;
  std::vector<UnitPtr> units;  ///< index 0 is the front
  GroupState state = GroupState::IN_CAMP;

  SimGroup() = default;
  SimGroup(const SimGroup& o);
  SimGroup& operator=(const SimGroup& o);
  SimGroup(SimGroup&&) = default;
  SimGroup& operator=(SimGroup&&) = default;

  int64_t unit_count() const { return static_cast<int64_t>(units.size()); }
  void add_units(const std::string& unit_id, int64_t count);
  int64_t pop_weight(const SimData& data) const;
  double speed(const SimData& data) const;
  int64_t count_of_type(std::string_view unit_id) const;
  double engage_range_vs_units(const SimData& data) const;
  double engage_range_vs_buildings(const SimData& data) const;

  template <class Self, class F>
  static void each_field(Self& g, F&& f) {
    f("id", g.id);
    f("owner_id", g.owner_id);
    f("state", g.state);
    SimTraveller::each_field(g, f);
    f("units", g.units);
  }
  template <class Self, class F>
  static void each_scratch_field(Self& g, F&& f) {
    SimTraveller::each_scratch_field(g, f);
  }
};

/// One player's hero.
struct SimHero : SimTraveller {
  int64_t owner_id = -1;
  std::string archetype;
  HeroState state = HeroState::AT_NODE;
  double hp_lost = 0.0;
  double xp = 0.0;
  double cooldown = 0.0;
  double mana = 0.0;
  double skill_cooldown = 0.0;
  double shield = 0.0;
  double respawn_timer = 0.0;
  bool dead_forever = false;

  bool is_alive() const { return state != HeroState::DEAD; }
  int64_t level(const SimData& data) const;

  template <class Self, class F>
  static void each_field(Self& h, F&& f) {
    f("owner_id", h.owner_id);
    f("archetype", h.archetype);
    f("state", h.state);
    SimTraveller::each_field(h, f);
    f("hp_lost", h.hp_lost);
    f("xp", h.xp);
    f("cooldown", h.cooldown);
    f("mana", h.mana);
    f("skill_cooldown", h.skill_cooldown);
    f("shield", h.shield);
    f("respawn_timer", h.respawn_timer);
    f("dead_forever", h.dead_forever);
  }
  template <class Self, class F>
  static void each_scratch_field(Self& h, F&& f) {
    SimTraveller::each_scratch_field(h, f);
  }
};

/// One player's king. He never attacks; his death eliminates his player.
struct SimKing : SimTraveller {
  int64_t owner_id = -1;
  KingState state = KingState::AT_NODE;
  double hp_lost = 0.0;
  bool alive = true;

  template <class Self, class F>
  static void each_field(Self& k, F&& f) {
    f("owner_id", k.owner_id);
    f("state", k.state);
    SimTraveller::each_field(k, f);
    f("hp_lost", k.hp_lost);
    f("alive", k.alive);
  }
  template <class Self, class F>
  static void each_scratch_field(Self& k, F&& f) {
    SimTraveller::each_scratch_field(k, f);
  }
};

/// The dragon at its lair. It never moves and never respawns.
struct SimDragon {
  std::string node_id;
  bool alive = true;
  double hp_lost = 0.0;
  double cooldown = 0.0;

  template <class Self, class F>
  static void each_field(Self& d, F&& f) {
    f("node_id", d.node_id);
    f("alive", d.alive);
    f("hp_lost", d.hp_lost);
    f("cooldown", d.cooldown);
  }
  template <class Self, class F>
  static void each_scratch_field(Self&, F&&) {}
};

/// A building on a camp or on a road.
struct SimBuilding {
  int64_t id = -1;
  std::string type_id;
  int64_t owner_id = -1;
  std::string site;  ///< "camp" or "road"
  std::string node_id;
  std::string edge_id;
  double edge_pos = 0.0;
  double hp_lost = 0.0;
  double income_timer = 0.0;
  double cooldown = 0.0;

  // Combat's cached location, as for travellers. Not part of the match state.
  mutable Location loc_cache;
  mutable uint64_t loc_stamp = 0;

  template <class Self, class F>
  static void each_field(Self& b, F&& f) {
    f("id", b.id);
    f("type_id", b.type_id);
    f("owner_id", b.owner_id);
    f("site", b.site);
    f("node_id", b.node_id);
    f("edge_id", b.edge_id);
    f("edge_pos", b.edge_pos);
    f("hp_lost", b.hp_lost);
    f("income_timer", b.income_timer);
    f("cooldown", b.cooldown);
  }
  template <class Self, class F>
  static void each_scratch_field(Self& b, F&& f) {
    f("loc_cache", b.loc_cache);
    f("loc_stamp", b.loc_stamp);
  }
};

/// A per-type counter table that keeps the order in which types first appear.
struct TypeCounts {
  std::vector<std::pair<std::string, int64_t>> entries;
  void add(const std::string& type, int64_t count);
  int64_t get(std::string_view type) const;
  Value to_value() const;

  template <class Self, class F>
  static void each_field(Self& c, F&& f) {
    f("entries", c.entries);
  }
  template <class Self, class F>
  static void each_scratch_field(Self&, F&&) {}
};

/// Match counters of one player, for reports.
struct SimStats {
  double gold_earned = 0.0;
  double gold_spent = 0.0;
  double bravery_spent = 0.0;
  TypeCounts units_created;
  TypeCounts units_lost;
  TypeCounts units_killed;
  int64_t camps_captured = 0;

  /// The counters as a record with keys in their fixed order.
  Value to_value() const;

  template <class Self, class F>
  static void each_field(Self& s, F&& f) {
    f("gold_earned", s.gold_earned);
    f("gold_spent", s.gold_spent);
    f("bravery_spent", s.bravery_spent);
    f("units_created", s.units_created);
    f("units_lost", s.units_lost);
    f("units_killed", s.units_killed);
    f("camps_captured", s.camps_captured);
  }
  template <class Self, class F>
  static void each_scratch_field(Self&, F&&) {}
};

/// One seated player.
struct SimPlayer {
  int64_t id = -1;
  int64_t team = -1;
  std::string castle_id;
  std::string king;      ///< packed king appearance, passed through
  std::string standard;  ///< packed banner, passed through
  std::string pseudo;
  std::string hero;  ///< the loadout's hero text as given
  int64_t level = 0;
  double gold = 0.0;
  double bravery = 0.0;
  bool alive = true;
  int64_t dragon_charges = 0;
  std::vector<std::pair<std::string, int64_t>> unit_grades;      ///< type -> grade, in order set
  std::vector<std::pair<std::string, int64_t>> building_grades;  ///< type -> grade, in order set
  SimStats stats;

  /// Adds to a real counter ("gold_earned", "gold_spent", "bravery_spent").
  void add_stat(std::string_view key, double amount);
  /// Adds to a per-type counter ("units_created", "units_lost", "units_killed").
  void add_unit_stat(std::string_view key, const std::string& unit_id, int64_t count);
  int64_t grade_of(std::string_view unit_id) const;
  int64_t building_grade_of(std::string_view type_id) const;
  void set_grade(const std::string& unit_id, int64_t grade);
  void set_building_grade(const std::string& type_id, int64_t grade);

  template <class Self, class F>
  static void each_field(Self& p, F&& f) {
    f("id", p.id);
    f("team", p.team);
    f("castle_id", p.castle_id);
    f("king", p.king);
    f("standard", p.standard);
    f("pseudo", p.pseudo);
    f("hero", p.hero);
    f("level", p.level);
    f("gold", p.gold);
    f("bravery", p.bravery);
    f("alive", p.alive);
    f("dragon_charges", p.dragon_charges);
    f("unit_grades", p.unit_grades);
    f("building_grades", p.building_grades);
    f("stats", p.stats);
  }
  template <class Self, class F>
  static void each_scratch_field(Self&, F&&) {}
};

/// The per-seat record given at creation. Missing keys give "" (0 for level).
struct SeatLoadout {
  std::string hero;
  std::string king;
  std::string standard;
  std::string name;
  int64_t level = 0;

  /// Reads a record; anything that is not a record gives an empty loadout.
  static SeatLoadout from_value(const Value& v);
};

/// Statistics of one unit at its owner's current grade.
struct UnitStats {
  double hp = 0.0;
  double damage = 0.0;
  double attack_range = 0.0;
  double attack_period = 1.0;
  bool targets_buildings_only = false;
};

}  // namespace vh
