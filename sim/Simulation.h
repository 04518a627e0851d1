#pragma once
// The whole state of one match and the only authority on it. Deterministic
// and self-contained: no clock, no randomness. It changes only by `step` (one
// tick of DT seconds) and by the ten player commands between two steps.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sim/SimData.h"
#include "sim/SimMap.h"
#include "sim/SimTypes.h"
#include "core/Value.h"

namespace vh {

/// The record every command returns: "ok", and "error" when refused, plus
/// command-specific keys.
using CommandResult = Value;
/// One logged happening: "type", its fields, then "tick".
using MatchEvent = Value;

/// Per-type unit figures read once from the rules data (which never changes),
/// so that the per-tick rules do not search JSON records.
struct UnitTypeInfo {
  bool neutral = false;
  int64_t bravery_cost = 0;
  double move_speed = 0.0;
  double attack_range = 0.0;       ///< combat reach (a neutral's from its own record)
  double engage_range = 0.0;       ///< the unit definition's reach, used by movement
  double attack_period = 1.0;
  bool targets_buildings_only = false;
  double xp_value = 0.0;
  std::vector<double> hp, damage;  ///< per grade (one entry for a neutral type)
};

/// One match. Entities refer to each other by id; groups and buildings are
/// kept by ascending id from two counters that never reuse an id.
class Simulation {
 public:
  static constexpr int TICK_RATE = 20;
  static constexpr double DT = 1.0 / 20;

  std::shared_ptr<const SimData> data_ptr;
  std::shared_ptr<const SimMap> map_ptr;
  std::vector<SimPlayer> players;
  std::map<int64_t, SimGroup> groups;
  std::map<int64_t, SimBuilding> buildings;
  std::vector<SimHero> heroes;
  std::vector<SimKing> kings;
  std::optional<SimDragon> dragon;
  std::vector<int64_t> node_owners;   ///< by map node index
  std::vector<double> node_hp_lost;   ///< by map node index
  std::vector<MatchEvent> events;
  bool match_over = false;
  int64_t winner_team = -1;
  int64_t tick = 0;
  int64_t _next_group_id = 1;
  int64_t _next_building_id = 1;
  double _bravery_regen = 0.0;
  double _bravery_regen_per_camp = 0.0;
  double _bravery_cap = 0.0;
  double _gold_income = 0.0;
  int64_t _pop_max = 0;
  double _king_attack_ratio = 1.0;   ///< game "king_attack_ratio", cached
  double _king_defense_ratio = 1.0;  ///< game "king_defense_ratio", cached
  using UnitInfoTable = std::unordered_map<std::string, UnitTypeInfo, IdHash, std::equal_to<>>;
  std::shared_ptr<const UnitInfoTable> _unit_info;  ///< unit and neutral types
  /// The same entries as a short list for `unit_info` (built from the table
  /// on first use, and again when the table is replaced): with the handful
  /// of types the data defines, comparing names beats hashing them.
  mutable std::vector<std::pair<std::string_view, const UnitTypeInfo*>> _unit_info_list;
  mutable const UnitInfoTable* _unit_info_list_of = nullptr;
  std::vector<std::string> _node_types;            ///< by map node index
  /// Groups as combat's target scan sees them, in ascending id order; rebuilt
  /// whenever a group is added, removed or changes owner. Not match state.
  struct GroupCandidate {
    int64_t id;
    int64_t owner;
    int64_t team;
    const SimGroup* group;
    Location loc;
  };
  mutable std::vector<GroupCandidate> _group_candidates;
  mutable bool _group_candidates_valid = false;
  void _groups_changed() { _group_candidates_valid = false; }
  /// Road buildings as combat's target scan sees them, and each player's
  /// forge and armory ratios; rebuilt whenever a building appears, disappears
  /// or changes owner. Not match state.
  struct BuildingCandidate {
    int64_t id;
    int64_t owner;
    int64_t team;
    Location loc;
  };
  mutable std::vector<BuildingCandidate> _road_building_candidates;
  mutable std::vector<std::pair<double, double>> _forge_armory_ratios;  ///< by player id
  mutable bool _building_candidates_valid = false;
  void _buildings_changed() { _building_candidates_valid = false; }
  void _remove_group(int64_t group_id);
  /// Figures of a unit or neutral type; nullptr when the data defines neither.
  const UnitTypeInfo* unit_info(std::string_view type) const;
  /// The group's figures without searching the data: speed, engage ranges.
  double _group_speed(const SimGroup& g) const;
  double _group_range_vs_units(const SimGroup& g) const;
  double _group_range_vs_buildings(const SimGroup& g) const;
  /// Non-zero while combat resolves a tick: travellers' locations may be cached.
  uint64_t _combat_stamp = 0;
  uint64_t _combat_count = 0;

  const SimData& data() const { return *data_ptr; }
  const SimMap& map() const { return *map_ptr; }

  // --- construction and time -------------------------------------------
  static Simulation create(std::shared_ptr<const SimData> data, std::shared_ptr<const SimMap> map,
                           int64_t player_count = -1, const Value& loadout = Value::array());
  static Simulation create(std::shared_ptr<const SimData> data, std::shared_ptr<const SimMap> map,
                           int64_t player_count, const std::vector<SeatLoadout>& loadout);
  void step();
  void run_ticks(int64_t count);
  void run_seconds(double seconds);

  // --- player commands ---------------------------------------------------
  CommandResult cmd_create_units(int64_t player_id, const std::string& unit_id, int64_t count);
  CommandResult cmd_send_group(int64_t player_id, int64_t group_id, const std::string& edge_id);
  CommandResult cmd_split(int64_t player_id, int64_t group_id, const Value& counts,
                          const std::string& edge_id);
  CommandResult cmd_upgrade_unit(int64_t player_id, const std::string& unit_id);
  CommandResult cmd_upgrade_building(int64_t player_id, const std::string& building_id);
  CommandResult cmd_build(int64_t player_id, const std::string& building_id,
                          const std::string& site_id);
  CommandResult cmd_send_hero(int64_t player_id, const std::string& edge_id);
  CommandResult cmd_cast_hero(int64_t player_id);
  CommandResult cmd_summon_dragon(int64_t player_id, const std::string& node_id);
  CommandResult cmd_send_king(int64_t player_id, const std::string& edge_id);
  static CommandResult _fail(const std::string& message);

  // --- outcomes ------------------------------------------------------------
  void apply_node_capture(const std::string& node_id, int64_t capturer);
  void kill_hero(SimHero& hero);
  void kill_king(SimKing& king, int64_t killer);
  void kill_dragon(int64_t killer);
  void eliminate_player(int64_t loser_id, int64_t winner_id, bool castle_destroyed);
  void forfeit(int64_t team);
  void _check_victory();
  void _emit(MatchEvent event);
  void _transfer_group(SimGroup& group, int64_t new_owner);

  // --- queries -------------------------------------------------------------
  int64_t get_pop(int64_t player_id) const;
  SimGroup* get_group(int64_t group_id);
  const SimGroup* get_group(int64_t group_id) const;
  SimBuilding* get_building(int64_t building_id);
  const SimBuilding* get_building(int64_t building_id) const;
  SimHero& hero_of(int64_t player_id) { return heroes.at(static_cast<size_t>(player_id)); }
  SimKing& king_of(int64_t player_id) { return kings.at(static_cast<size_t>(player_id)); }
  const SimHero& hero_of(int64_t player_id) const { return heroes.at(static_cast<size_t>(player_id)); }
  const SimKing& king_of(int64_t player_id) const { return kings.at(static_cast<size_t>(player_id)); }
  SimBuilding* building_at_node(std::string_view node_id);
  SimBuilding* building_on_edge(std::string_view edge_id);
  int64_t player_building_count(int64_t player_id, std::string_view type_id) const;
  UnitStats unit_stats_of(int64_t owner_id, std::string_view unit_type) const;
  const Value& building_stats_of(int64_t owner_id, std::string_view type_id) const;
  double building_max_hp(const SimBuilding& building) const;
  double node_max_hp(std::string_view node_id) const;
  double node_hp(std::string_view node_id) const;
  double player_building_ratio(int64_t player_id, std::string_view type_id, std::string_view field,
                               double fallback) const;
  const Value& dragon_cfg() const;
  double dragon_max_hp() const;
  double hero_ratio(const SimHero& hero) const;
  double hero_max_hp(int64_t player_id) const;
  double hero_damage(int64_t player_id) const;
  bool is_hostile(int64_t owner_a, int64_t owner_b) const;
  template <class Dict>
  static std::vector<int64_t> sorted_ids(const Dict& dict) {
    std::vector<int64_t> ids;
    ids.reserve(dict.size());
    for (const auto& kv : dict) ids.push_back(kv.first);
    return ids;
  }
  double edge_coord(std::string_view edge_id, std::string_view from_node, double progress) const;
  double bravery_regen_of(int64_t player_id) const;
  SimGroup* _stationed_group(std::string_view node_id, int64_t owner_id);
  /// Owner of a node (NEUTRAL for unowned or unknown nodes).
  int64_t node_owner(std::string_view node_id) const;
  /// Damage taken by a node's structure (0 for unknown nodes).
  double node_damage(std::string_view node_id) const;
  void set_node_damage(std::string_view node_id, double damage);
  /// Team of a player id (the id itself for NEUTRAL or an unknown id).
  int64_t team_of(int64_t player_id) const;
  /// Whether the node is owned by the player or a teammate (never NEUTRAL).
  bool _is_allied_node(int64_t player_id, std::string_view node_id) const;
  bool _valid_player(int64_t player_id) const;

  // --- set-up hooks (no checks, no events) ----------------------------------
  SimGroup& spawn_group(int64_t owner_id, const std::string& node_id, const std::string& unit_id,
                        int64_t count);
  void set_node_owner(const std::string& node_id, int64_t player_id);

  // --- economy and movement ---------------------------------------------------
  void _tick_economy();
  void _tick_movement();
  double _allowed_advance(int64_t owner_id, std::string_view edge_id, std::string_view from_node,
                          double progress, double step_dist, double range_vs_units,
                          double range_vs_buildings) const;
  void _handle_group_arrival(SimGroup& group);
  void _arrive_at_node(SimHero& hero);
  void _arrive_at_node(SimKing& king);
  void _merge_stationed_at(std::string_view node_id);

  // --- determinism -------------------------------------------------------------
  /// A hash over every field of the match state in a fixed order.
  uint64_t state_digest() const;

 private:
  uint64_t events_hash_ = 0xcbf29ce484222325ull;  // running hash of the event log

  CommandResult _common_checks(int64_t player_id) const;
  CommandResult _departure_error(int64_t player_id, const std::string& edge_id,
                                 const std::string& node_id, std::string_view who) const;
  CommandResult _castle_destination_error(int64_t player_id, const std::string& dest) const;
  CommandResult _gold_error(int64_t player_id, int64_t cost) const;
  CommandResult _raise_grade(int64_t player_id, const std::string& type, bool building);
  void _spend_gold(SimPlayer& p, int64_t cost);
  SimGroup& _new_group(int64_t owner_id);
};

}  // namespace vh
