#pragma once
// The validated balance of the game: unit types, neutral creatures, building
// types, hero archetypes and match-wide constants, read from four JSON files
// of one folder. Built once, then shared read-only.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Value.h"

namespace vh {

/// The rules data. Loading collects problems in `errors`; an empty list means
/// the data is usable. Accessors never fail: they give empty results.
class SimData {
 public:
  static constexpr std::array<std::string_view, 4> EXPECTED_UNITS = {"fighter", "shooter", "rider",
                                                                     "ram"};
  static constexpr std::array<std::string_view, 6> EXPECTED_BUILDINGS = {
      "market", "forge", "armory", "altar", "rampart", "tower"};
  static constexpr std::array<std::string_view, 3> EXPECTED_HEROES = {"melee", "ranged", "tank"};
  static constexpr int GRADE_COUNT = 10;

  Value units = Value::object();      ///< unit type -> definition
  Value neutrals = Value::object();   ///< neutral type -> definition
  Value buildings = Value::object();  ///< building type -> definition
  Value heroes = Value::object();     ///< archetype -> definition
  Value hero_cfg = Value::object();   ///< the whole heroes.json object
  Value game = Value::object();       ///< the whole game.json object
  std::vector<std::string> grade_order;
  std::vector<std::string> errors;

  /// Reads units.json, buildings.json, heroes.json and game.json from `dir`,
  /// then validates. Never throws.
  static SimData load_from_dir(const std::string& dir);
  /// Builds from already parsed file objects and validates (used by tests and
  /// by tools that assemble data in memory).
  static SimData from_values(const Value& units_file, const Value& buildings_file,
                             const Value& heroes_file, const Value& game_file);

  const Value& unit_def(std::string_view unit_id) const;
  const Value& unit_grade(std::string_view unit_id, int64_t grade_idx) const;
  const Value& neutral_def(std::string_view neutral_id) const;
  bool is_neutral_unit(std::string_view unit_id) const;
  bool is_unit_type(std::string_view unit_id) const;
  const Value& hero_def(std::string_view archetype) const;
  const Value& hero_skill(std::string_view archetype) const;
  const Value& building_def(std::string_view building_id) const;
  const Value& building_grade(std::string_view building_id, int64_t grade_idx) const;
  bool is_building_type(std::string_view building_id) const;
  int64_t bravery_cost(std::string_view unit_id) const;
  double move_speed(std::string_view unit_id) const;

 private:
  void validate();
  void validate_grades(const std::string& type, const Value& def,
                       std::initializer_list<std::string_view> positive_fields);
  void validate_skill(const std::string& archetype, const Value& def);
};

}  // namespace vh
