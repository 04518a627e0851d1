#pragma once
// All fighting of a match: once per tick every unit, hero, tower and the
// dragon whose attack is ready strikes one target; plus the two instant
// actions of the commands (the hero's skill and the dragon strike).
// Stateless: static operations over the match state.

#include <cstdint>
#include <limits>
#include <string>

#include "sim/Simulation.h"

namespace vh {

/// What an attacker hits: one kind and the entity of that kind.
struct CombatTarget {
  enum class Kind { NONE, GROUP, HERO, KING, DRAGON, BUILDING, NODE };
  Kind kind = Kind::NONE;
  int64_t id = -1;   ///< group or building id, or the owner id of a hero or king
  int node = -1;     ///< node index for a structure
  explicit operator bool() const { return kind != Kind::NONE; }
};

/// The combat rules.
class SimCombat {
 public:
  static constexpr double INF = std::numeric_limits<double>::infinity();

  static void resolve(Simulation& sim);
  static CommandResult cast_skill(Simulation& sim, SimHero& hero, const Value& skill);
  static CommandResult dragon_strike(Simulation& sim, int64_t caster, const std::string& node_id);

  static Location location_of(const Simulation& sim, const SimGroup& g);
  static Location location_of(const Simulation& sim, const SimHero& h);
  static Location location_of(const Simulation& sim, const SimKing& k);
  static Location location_of(const Simulation& sim, const SimBuilding& b);
  static Location node_location(const Simulation& sim, const std::string& node_id);
  static double distance(const Simulation& sim, const Location& a, const Location& b);
  /// The location as event fields: "node", or "edge" and "coord".
  static void write_location(const Simulation& sim, const Location& loc, Value& event);

  static CombatTarget _pick_target(const Simulation& sim, int64_t owner_id, const Location& loc,
                                   double attack_range, bool buildings_only, bool allow_structures);
  static void _apply_damage(Simulation& sim, const CombatTarget& target, double damage,
                            int64_t attacker_id);
  /// Whether the player's king aura covers the location.
  static bool king_aura_covers(const Simulation& sim, int64_t player_id, const Location& loc);
  /// Strikes the first `n` units of a group at once; returns `n`.
  static int64_t strike_units(Simulation& sim, int64_t group_id, double damage, int64_t n,
                              int64_t attacker_id);
};

}  // namespace vh
