/*
 * Loads the balance tables from JSON, checks them and answers lookups by type name and grade
 * index. Both ways of building end in from_values, which copies the sections out of the file
 * objects and runs validate; a failed file read returns earlier, with only the read errors.
 * Problems are gathered as texts in errors instead of stopping the load, so the caller must look
 * there before using the data. Lookups for unknown names or grades yield empty records, from which
 * the readers take their defaults.
 */
#include "sim/SimData.h"


#include "core/TextFormat.h"
#include "core/WholeFile.h"

namespace vh {

namespace {

// Reads one data file into `out`; adds the file's error and returns false on failure.
bool read_object_file(const std::string& path, Value& out, std::vector<std::string>& errors) {
  JsonFile file = read_json_file(path);
  // A file that parses but holds, say, a list at the top is turned into a fault here, so it takes
  // the same error path as unreadable text.
  if (file.ok() && !file.value.is_object()) file.fault = JsonFile::Fault::NOT_JSON;
  if (!file.ok()) {
    errors.push_back(file.error());
    out = Value::object();
    return false;
  }
  out = std::move(file.value);
  return true;
}

const Value& def_in(const Value& table, std::string_view id) {
  return object_at(table, id);
}

// An index outside the list, a missing list or an entry that is not an object gives the empty
// record. The negative test must precede the cast to size_t, which would turn -1 into a huge
// index.
const Value& grade_in(const Value& def, int64_t idx) {
  const Value& grades = member(def, "grades");
  if (!grades.is_array() || idx < 0 || idx >= static_cast<int64_t>(grades.size()))
    return empty_object();
  const Value& g = grades[static_cast<size_t>(idx)];
  return g.is_object() ? g : empty_object();
}

}  // namespace

SimData SimData::load_from_dir(const std::string& dir) {
  SimData d;
  Value files[4];
  const char* names[4] = {"/units.json", "/buildings.json", "/heroes.json", "/game.json"};
  bool ok = true;
  // The read stands left of && so that it runs even after an earlier failure; with the operands
  // swapped, the first bad file would hide the errors of the later ones.
  for (int i = 0; i < 4; ++i) ok = read_object_file(dir + names[i], files[i], d.errors) && ok;
  // Validation is skipped here, as it would add a missing-entry error for everything the unread
  // file should have held.
  if (!ok) return d;
  SimData built = from_values(files[0], files[1], files[2], files[3]);
  return built;
}

SimData SimData::from_values(const Value& units_file, const Value& buildings_file,
                             const Value& heroes_file, const Value& game_file) {
  SimData d;
  const Value& order = member(units_file, "grade_order");
  // An entry that is not a string still takes its slot, so the later names stay aligned with their
  // grade indexes.
  if (order.is_array())
    for (const Value& g : order) d.grade_order.push_back(g.is_string() ? g.get<std::string>() : "");
  d.units = object_at(units_file, "units");
  d.neutrals = object_at(units_file, "neutrals");
  d.buildings = object_at(buildings_file, "buildings");
  d.heroes = object_at(heroes_file, "heroes");
  // Keeps the whole file, since settings such as default_hero and xp_level_thresholds sit beside
  // the heroes table.
  d.hero_cfg = heroes_file.is_object() ? heroes_file : Value::object();
  d.game = game_file.is_object() ? game_file : Value::object();
  d.validate();
  return d;
}

// Relies on validate having confirmed that grade_order holds GRADE_COUNT names, because the loop
// indexes it without a check.
void SimData::validate_grades(const std::string& type, const Value& def,
                              std::initializer_list<std::string_view> positive_fields) {
  const Value& grades = member(def, "grades");
  size_t count = grades.is_array() ? grades.size() : 0;
  // Stops at a wrong count, since the loop reads exactly ten entries and would run past the end of
  // a shorter list.
  if (count != static_cast<size_t>(GRADE_COUNT)) {
    errors.push_back(format_text("%s: expected %d grades, got %d",
                                 {type, GRADE_COUNT, static_cast<int64_t>(count)}));
    return;
  }
  for (int i = 0; i < GRADE_COUNT; ++i) {
    const Value& g = grades[static_cast<size_t>(i)];
    const std::string& expected = grade_order[static_cast<size_t>(i)];
    if (read_text(g, "grade") != expected)
      errors.push_back(format_text("%s grade #%d: expected id '%s'", {type, i, expected}));
    // The default of 0 makes an absent field fail just like a zero or negative one.
    for (std::string_view field : positive_fields)
      if (read_num(g, field, 0.0) <= 0)
        errors.push_back(format_text("%s grade '%s': %s must be > 0", {type, expected, field}));
    // The default here is -1, so a missing upgrade_cost is reported while an explicit 0 passes as
    // a free grade.
    if (read_num(g, "upgrade_cost", -1.0) < 0)
      errors.push_back(format_text("%s grade '%s': upgrade_cost must be >= 0", {type, expected}));
  }
}

void SimData::validate_skill(const std::string& archetype, const Value& def) {
  const Value& skill = object_at(def, "skill");
  if (skill.empty()) {
    errors.push_back("hero " + archetype + ": missing skill");
    return;
  }
  if (read_text(skill, "id").empty()) errors.push_back("hero " + archetype + ": skill.id must be set");
  for (std::string_view key : {"mana_cost", "cooldown"})
    if (read_num(skill, key, 0.0) <= 0)
      errors.push_back(format_text("hero %s: skill.%s must be > 0", {archetype, key}));
  // The effect decides which further fields are required: a strike needs damage, radius and
  // max_targets, a shield only its shield amount.
  std::string effect = read_text(skill, "effect");
  if (effect == "strike") {
    for (std::string_view key : {"damage", "radius", "max_targets"})
      if (read_num(skill, key, 0.0) <= 0)
        errors.push_back(format_text("hero %s: skill.%s must be > 0", {archetype, key}));
  } else if (effect == "shield") {
    if (read_num(skill, "shield", 0.0) <= 0)
      errors.push_back("hero " + archetype + ": skill.shield must be > 0");
  } else {
    errors.push_back("hero " + archetype + ": skill.effect must be 'strike' or 'shield'");
  }
}

// Collects as many problems as it can in one run. Only a wrong grade_order length ends it early,
// because the grade checks depend on that list.
void SimData::validate() {
  if (grade_order.size() != static_cast<size_t>(GRADE_COUNT)) {
    errors.push_back(format_text("grade_order must list %d grades", {GRADE_COUNT}));
    return;
  }
  // Only the types named in EXPECTED_UNITS are checked, so a new unit type has to be added there
  // too. A missing type gives one error and is skipped, without further errors for its fields.
  for (std::string_view t : EXPECTED_UNITS) {
    std::string type(t);
    if (!has_key(units, type)) {
      errors.push_back("missing unit: " + type);
      continue;
    }
    const Value& def = def_in(units, type);
    if (read_num(def, "bravery_cost", 0.0) <= 0) errors.push_back(type + ": bravery_cost must be > 0");
    if (read_num(def, "move_speed", 0.0) <= 0) errors.push_back(type + ": move_speed must be > 0");
    validate_grades(type, def, {"hp", "damage"});
  }
  // No neutral type is required by name; whatever the file lists is checked. An entry that is not
  // an object is read as empty and so reports all five fields.
  for (auto it = neutrals.begin(); it != neutrals.end(); ++it) {
    const Value& def = it.value().is_object() ? it.value() : empty_object();
    for (std::string_view key : {"hp", "damage", "attack_range", "attack_period", "xp_value"})
      if (read_num(def, key, 0.0) <= 0)
        errors.push_back(format_text("%s: %s must be > 0", {it.key(), key}));
  }
  for (std::string_view t : EXPECTED_BUILDINGS) {
    std::string type(t);
    if (!has_key(buildings, type)) {
      errors.push_back("missing building: " + type);
      continue;
    }
    const Value& def = def_in(buildings, type);
    std::string site = read_text(def, "site");
    // cmd_build treats any site other than "camp" as a road, so a misspelt site has to be caught
    // here.
    if (site != "camp" && site != "road") errors.push_back(type + ": site must be 'camp' or 'road'");
    validate_grades(type, def, {"hp", "build_cost"});
  }
  for (std::string_view a : EXPECTED_HEROES) {
    std::string archetype(a);
    if (!has_key(heroes, archetype)) {
      errors.push_back("missing hero archetype: " + archetype);
      continue;
    }
    const Value& def = def_in(heroes, archetype);
    for (std::string_view key : {"hp", "damage", "attack_range", "attack_period", "move_speed",
                                 "mana_max", "mana_regen_per_sec"})
      if (read_num(def, key, 0.0) <= 0)
        errors.push_back(format_text("hero %s: %s must be > 0", {archetype, key}));
    validate_skill(archetype, def);
  }
  const Value& default_hero = member(hero_cfg, "default_hero");
  if (!default_hero.is_string() || !has_key(heroes, default_hero.get<std::string>()))
    errors.push_back("heroes: default_hero must name a defined archetype");
  for (std::string_view key : {"respawn_delay", "level_stat_ratio"})
    if (read_num(hero_cfg, key, 0.0) <= 0)
      errors.push_back(format_text("heroes.%s must be > 0", {key}));
  const Value& thresholds = member(hero_cfg, "xp_level_thresholds");
  if (!thresholds.is_array() || thresholds.empty()) {
    errors.push_back("heroes.xp_level_thresholds must not be empty");
  } else {
    // Thresholds must rise strictly: with 100, 250, 250 the third is not above the second and is
    // reported. The loop stops at the first break, so the list yields at most one error.
    double prev = 0.0;
    for (size_t i = 0; i < thresholds.size(); ++i) {
      double v = num_of(thresholds[i], 0.0);
      if (v <= 0 || (i > 0 && !(v > prev))) {
        errors.push_back("heroes.xp_level_thresholds must be positive and increasing");
        break;
      }
      prev = v;
    }
  }
  for (std::string_view key :
       {"tick_rate", "starting_gold", "starting_bravery", "bravery_regen_per_sec", "bravery_cap",
        "base_gold_income_per_sec", "pop_max", "camp_hp", "castle_hp", "king_hp",
        "king_move_speed", "king_attack_ratio", "king_defense_ratio"})
    if (read_num(game, key, 0.0) <= 0) errors.push_back(format_text("game.%s must be > 0", {key}));
  // A missing dragon record reads as empty and reports each of the eight fields.
  const Value& dragon = object_at(game, "dragon");
  for (std::string_view key : {"hp", "damage", "attack_range", "attack_period", "xp_value",
                               "charges", "strike_damage", "strike_radius"})
    if (read_num(dragon, key, 0.0) <= 0)
      errors.push_back(format_text("game.dragon.%s must be > 0", {key}));
}

const Value& SimData::unit_def(std::string_view unit_id) const { return def_in(units, unit_id); }

// Gives a reference, not a copy, so it must not be used after this object is gone.
const Value& SimData::unit_grade(std::string_view unit_id, int64_t grade_idx) const {
  return grade_in(unit_def(unit_id), grade_idx);
}

const Value& SimData::neutral_def(std::string_view neutral_id) const {
  return def_in(neutrals, neutral_id);
}

bool SimData::is_neutral_unit(std::string_view unit_id) const { return has_key(neutrals, unit_id); }

bool SimData::is_unit_type(std::string_view unit_id) const { return has_key(units, unit_id); }

const Value& SimData::hero_def(std::string_view archetype) const { return def_in(heroes, archetype); }

// Empty for an unknown archetype or one without a skill; cmd_cast_hero tests for that before
// reading any cost.
const Value& SimData::hero_skill(std::string_view archetype) const {
  return object_at(hero_def(archetype), "skill");
}

const Value& SimData::building_def(std::string_view building_id) const {
  return def_in(buildings, building_id);
}

const Value& SimData::building_grade(std::string_view building_id, int64_t grade_idx) const {
  return grade_in(building_def(building_id), grade_idx);
}

bool SimData::is_building_type(std::string_view building_id) const {
  return has_key(buildings, building_id);
}

// An unknown type costs 0, so callers check is_unit_type first, as cmd_create_units does.
int64_t SimData::bravery_cost(std::string_view unit_id) const {
  return read_whole(unit_def(unit_id), "bravery_cost", 0);
}

double SimData::move_speed(std::string_view unit_id) const {
  return read_num(unit_def(unit_id), "move_speed", 0.0);
}

}  // namespace vh
