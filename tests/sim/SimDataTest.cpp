// Rules data: reading the four data files, validation (every message, in
// order) and the accessors' empty results.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/TestSupport.h"
#include "sim/SimData.h"

using namespace vh;
using vh::testing_support::ScratchDir;
using vh::testing_support::write_json_file;
using vh::testing_support::write_text_file;

namespace {

using Errors = std::vector<std::string>;

// ---------------------------------------------------------------------------
// A minimal valid set of the four file objects.

struct DataFiles {
  // Each member is a whole file object, not the table inside it: `units` also carries
  // `grade_order` and `neutrals`, so a unit definition sits at `f.units["units"][type]`.
  Value units, buildings, heroes, game;
};

// Gives "g0" to "g9" for the indexes used here. Validation expects entry i of a grades list to
// carry the id made from i, so ids and list positions must agree.
std::string grade_id(int i) { return vh::testing_support::numbered("g", i); }

// Grade i gets hp 100 + 10 * i and damage 10 + i, so grade 9 has hp 190, a figure the accessor
// test relies on. The upgrade cost of grade 0 is 0, which validation accepts because that key must
// be >= 0 while the others must be > 0.
Value unit_grades() {
  Value grades = Value::array();
  for (int i = 0; i < SimData::GRADE_COUNT; ++i)
    grades.push_back({{"grade", grade_id(i)}, {"hp", 100 + 10 * i}, {"damage", 10 + i},
                      {"upgrade_cost", i == 0 ? 0 : 50 * i}});
  return grades;
}

// Differs from a unit grade in having `build_cost` and no `damage`. Validation asks for the first
// and ignores the second on buildings, so these are the keys that a valid building grade needs.
Value building_grades() {
  Value grades = Value::array();
  for (int i = 0; i < SimData::GRADE_COUNT; ++i)
    grades.push_back({{"grade", grade_id(i)}, {"hp", 500 + 50 * i}, {"build_cost", 100},
                      {"upgrade_cost", i == 0 ? 0 : 80 * i}});
  return grades;
}

// Holds the seven stats that validation wants above zero, plus the skill. The skill is taken by
// value and moved in, so a caller can pass either a helper's result or a braced object.
Value hero(Value skill) {
  return {{"hp", 600},       {"damage", 40},   {"attack_range", 50},
          {"attack_period", 1.0}, {"move_speed", 60}, {"mana_max", 100},
          {"mana_regen_per_sec", 2.5}, {"skill", std::move(skill)}};
}

// A strike skill needs `damage`, `radius` and `max_targets` on top of the id, effect, mana cost
// and cooldown that both effects share. A shield skill needs `shield` instead, which is why the
// tank's skill is spelled out separately.
Value strike_skill(const std::string& id) {
  return {{"id", id},      {"effect", "strike"}, {"mana_cost", 40}, {"cooldown", 8},
          {"damage", 120}, {"radius", 90},       {"max_targets", 3}};
}

// Builds a fresh set on each call, so a test can break its copy without touching another test.
// Unit and building names come from the lists in SimData, which means a type added there gets a
// valid definition here too, while the literal lists of "missing" messages in the cases below
// would need editing by hand.
DataFiles valid_files() {
  DataFiles f;
  Value order = Value::array();
  for (int i = 0; i < SimData::GRADE_COUNT; ++i) order.push_back(grade_id(i));
  Value units = Value::object();
  for (std::string_view t : SimData::EXPECTED_UNITS)
    units[std::string(t)] = {{"bravery_cost", 10}, {"move_speed", 80}, {"grades", unit_grades()}};
  // One definition serves both neutral types. The names are this set's own choice: validation has
  // no list of expected neutrals and checks whichever are present.
  Value neutral = {{"hp", 300}, {"damage", 20}, {"attack_range", 40}, {"attack_period", 1.5},
                   {"xp_value", 25}};
  f.units = {{"grade_order", order},
             {"units", units},
             {"neutrals", {{"neutral_1", neutral}, {"neutral_2", neutral}}}};

  Value buildings = Value::object();
  for (std::string_view t : SimData::EXPECTED_BUILDINGS) {
    // Both accepted sites occur in the valid set: rampart and tower go on "road", the other types
    // in "camp". The accessor test reads the tower's site back as "road".
    bool road = t == "rampart" || t == "tower";
    buildings[std::string(t)] = {{"site", road ? "road" : "camp"}, {"grades", building_grades()}};
  }
  f.buildings = {{"buildings", buildings}};

  // Melee and ranged use the strike effect and tank the shield effect, so the valid set passes
  // through the checks of both. The thresholds must rise from above zero, as 100, 250, 500 do.
  f.heroes = {{"heroes",
               {{"melee", hero(strike_skill("cleave"))},
                {"ranged", hero(strike_skill("volley"))},
                {"tank", hero({{"id", "bulwark"},
                               {"effect", "shield"},
                               {"mana_cost", 50},
                               {"cooldown", 12},
                               {"shield", 300}})}}},
              {"default_hero", "melee"},
              {"respawn_delay", 10},
              {"level_stat_ratio", 1.08},
              {"xp_level_thresholds", {100, 250, 500}}};

  // The order matters here: the test on file order expects `tick_rate` to be the first key and
  // `dragon` the last after a trip through the file. A key added at either end would break it.
  f.game = {{"tick_rate", 20},
            {"starting_gold", 200},
            {"starting_bravery", 120},
            {"bravery_regen_per_sec", 2},
            {"bravery_regen_per_camp", 0.1},
            {"bravery_cap", 120},
            {"base_gold_income_per_sec", 2},
            {"pop_max", 400},
            {"camp_hp", 8000},
            {"castle_hp", 24000},
            {"king_hp", 4000},
            {"king_move_speed", 70},
            {"king_attack_ratio", 1.2},
            {"king_defense_ratio", 0.85},
            {"dragon",
             {{"hp", 15000},
              {"damage", 150},
              {"attack_range", 80},
              {"attack_period", 2},
              {"xp_value", 400},
              {"charges", 2},
              {"strike_damage", 250},
              {"strike_radius", 250}}}};
  return f;
}

// Argument order is units, buildings, heroes, game. Problems come back in `errors` of the returned
// object, and its fields are filled even when there are some, which the accessor fixture depends
// on.
SimData build(const DataFiles& f) { return SimData::from_values(f.units, f.buildings, f.heroes, f.game); }

// This and the next three helpers return references into `f`, so writing through them changes the
// set under test. Assigning through a name that is not there adds an entry, and validation ignores
// extra types, so a misspelled name would leave the set valid instead of breaking it as meant.
Value& unit(DataFiles& f, const char* type) { return f.units["units"][type]; }
Value& building(DataFiles& f, const char* type) { return f.buildings["buildings"][type]; }
Value& hero_of(DataFiles& f, const char* archetype) { return f.heroes["heroes"][archetype]; }
Value& skill_of(DataFiles& f, const char* archetype) { return hero_of(f, archetype)["skill"]; }

// The messages for a game object with none of its keys usable, in the order validation reports
// them. `bravery_regen_per_camp` is left out on purpose: it may be absent or negative without an
// error. The order of this list is part of the check, since whole lists are compared.
Errors game_messages() {
  Errors out;
  for (const char* key : {"tick_rate", "starting_gold", "starting_bravery", "bravery_regen_per_sec",
                          "bravery_cap", "base_gold_income_per_sec", "pop_max", "camp_hp",
                          "castle_hp", "king_hp", "king_move_speed", "king_attack_ratio",
                          "king_defense_ratio"})
    out.push_back(std::string("game.") + key + " must be > 0");
  return out;
}

// A dragon that is absent or not an object is reported key by key with these eight messages, not
// with a single one about the dragon itself.
Errors dragon_messages() {
  Errors out;
  for (const char* key : {"hp", "damage", "attack_range", "attack_period", "xp_value", "charges",
                          "strike_damage", "strike_radius"})
    out.push_back(std::string("game.dragon.") + key + " must be > 0");
  return out;
}

// Takes `a` by value and appends to that copy, so the caller's list stays as it was. With the two
// helpers above it gives 13 + 8 = 21 messages, game keys first.
Errors concat(Errors a, const Errors& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---------------------------------------------------------------------------
// SimDataValidation: each case breaks the valid set in memory and expects the whole
// ordered error list.

struct ValidationCase {
  // Also becomes the last part of the GoogleTest name, so it must be unique within its array and
  // made of letters, digits and underscores; GoogleTest refuses other names at start-up.
  const char* name;
  // Receives a fresh valid set and edits it in place, so cases do not depend on each other or on
  // their order.
  std::function<void(DataFiles&)> mutate;
  // The complete expected list, not a subset. An empty list states that the edit must leave the
  // data valid.
  Errors errors;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct. Without it, a failing case would be printed as raw bytes, since the struct has no
// stream operator.
void PrintTo(const ValidationCase& c, std::ostream* os) { *os << c.name; }

class SimDataValidation : public ::testing::TestWithParam<ValidationCase> {};

// Comparing whole vectors catches a missing message, an extra one and a swapped pair alike. Many
// cases therefore make their edits in the reverse of the reporting order, to show that the order
// comes from validation and not from the edits.
TEST_P(SimDataValidation, ReportsEveryProblemInOrder) {
  DataFiles f = valid_files();
  GetParam().mutate(f);
  EXPECT_EQ(build(f).errors, GetParam().errors);
}

const ValidationCase kGradeOrderCases[] = {
    {"valid_set", [](DataFiles&) {}, {}},
    // A wrong grade_order stops validation, whatever else is wrong.
    {"nine_grades_alone_reported",
     [](DataFiles& f) {
       // Drops the last of ten entries, leaving nine.
       f.units["grade_order"].erase(9);
       // This edit and the two after it would each add a message if validation went on: "missing
       // unit: fighter", the one about `default_hero`, and "game.tick_rate must be > 0". Their
       // absence from the expected list is what the case proves.
       f.units["units"].erase("fighter");
       f.heroes["default_hero"] = "nobody";
       f.game["tick_rate"] = 0;
     },
     {"grade_order must list 10 grades"}},
    {"eleven_grades", [](DataFiles& f) { f.units["grade_order"].push_back("g10"); },
     {"grade_order must list 10 grades"}},
    {"absent", [](DataFiles& f) { f.units.erase("grade_order"); },
     {"grade_order must list 10 grades"}},
    {"not_a_list", [](DataFiles& f) { f.units["grade_order"] = "g0"; },
     {"grade_order must list 10 grades"}},
};
// The lambda turns the case name into the test name, giving for example
// GradeOrder/SimDataValidation.ReportsEveryProblemInOrder/valid_set. The first argument keeps the
// groups that share this suite apart, so it must differ in each instantiation.
INSTANTIATE_TEST_SUITE_P(GradeOrder, SimDataValidation, ::testing::ValuesIn(kGradeOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// For each expected type the order is cost, speed, grade count, then the grade entries. A value of
// the wrong type fails like an absent one and does not throw, and a definition that is not an
// object gets the messages of an empty one.
const ValidationCase kUnitCases[] = {
    {"missing_types_in_expected_order",
     [](DataFiles& f) {
       // Removed last-first, yet fighter is reported before ram, following the order of the
       // expected types.
       f.units["units"].erase("ram");
       f.units["units"].erase("fighter");
     },
     {"missing unit: fighter", "missing unit: ram"}},
    {"units_not_an_object", [](DataFiles& f) { f.units["units"] = Value::array({1, 2}); },
     {"missing unit: fighter", "missing unit: shooter", "missing unit: rider", "missing unit: ram"}},
    {"cost_then_speed_then_next_type",
     [](DataFiles& f) {
       // Shooter is broken first but reported last, because all of fighter's messages come before
       // the next type's. A negative, an absent and a zero value lead to the same wording.
       unit(f, "shooter")["bravery_cost"] = -1;
       unit(f, "fighter").erase("move_speed");
       unit(f, "fighter")["bravery_cost"] = 0;
     },
     {"fighter: bravery_cost must be > 0", "fighter: move_speed must be > 0",
      "shooter: bravery_cost must be > 0"}},
    {"wrong_typed_cost_and_speed_read_as_zero",
     [](DataFiles& f) {
       // Neither a boolean nor a text counts as a number: `true` is not taken as 1, which would
       // have passed the > 0 check.
       unit(f, "rider")["bravery_cost"] = true;
       unit(f, "rider")["move_speed"] = "fast";
     },
     {"rider: bravery_cost must be > 0", "rider: move_speed must be > 0"}},
    {"small_real_cost_is_positive", [](DataFiles& f) { unit(f, "rider")["bravery_cost"] = 0.5; }, {}},
    {"definition_not_an_object", [](DataFiles& f) { unit(f, "ram") = 5; },
     {"ram: bravery_cost must be > 0", "ram: move_speed must be > 0",
      "ram: expected 10 grades, got 0"}},
    {"nine_grades_only_count_reported",
     [](DataFiles& f) {
       // With nine entries left, the count message replaces the checks of the entries, so the zero
       // hp and the wrong id planted below go unreported.
       unit(f, "fighter")["grades"].erase(9);
       unit(f, "fighter")["grades"][0]["hp"] = 0;
       unit(f, "fighter")["grades"][1]["grade"] = "wrong";
     },
     {"fighter: expected 10 grades, got 9"}},
    {"grades_not_a_list", [](DataFiles& f) { unit(f, "ram")["grades"] = Value::object(); },
     {"ram: expected 10 grades, got 0"}},
    {"grade_entry_every_problem",
     [](DataFiles& f) {
       // One entry with four faults: wrong id, zero hp, negative damage and no upgrade cost. The
       // id message names the position, "#3", while the later ones use the id expected there,
       // 'g3', and not the 'g9' found in the entry.
       unit(f, "fighter")["grades"][3] = {{"grade", "g9"}, {"hp", 0}, {"damage", -1}};
     },
     {"fighter grade #3: expected id 'g3'", "fighter grade 'g3': hp must be > 0",
      "fighter grade 'g3': damage must be > 0", "fighter grade 'g3': upgrade_cost must be >= 0"}},
    {"grade_entry_not_an_object",
     [](DataFiles& f) { unit(f, "shooter")["grades"][0] = "g0"; },
     {"shooter grade #0: expected id 'g0'", "shooter grade 'g0': hp must be > 0",
      "shooter grade 'g0': damage must be > 0", "shooter grade 'g0': upgrade_cost must be >= 0"}},
    {"grade_id_absent",
     [](DataFiles& f) { unit(f, "rider")["grades"][9].erase("grade"); },
     {"rider grade #9: expected id 'g9'"}},
    {"grade_entries_in_index_order",
     [](DataFiles& f) {
       // Grade 7 is broken before grade 2, yet the messages come out by index.
       unit(f, "fighter")["grades"][7]["damage"] = 0;
       unit(f, "fighter")["grades"][2]["hp"] = 0;
     },
     {"fighter grade 'g2': hp must be > 0", "fighter grade 'g7': damage must be > 0"}},
    {"upgrade_cost_absent_negative_or_wrong_typed",
     [](DataFiles& f) {
       // Zero is a legal upgrade cost, so an absent key must not be treated as 0 or it would slip
       // through. The text "10" is not converted to a number either.
       unit(f, "fighter")["grades"][0].erase("upgrade_cost");
       unit(f, "fighter")["grades"][5]["upgrade_cost"] = -1;
       unit(f, "fighter")["grades"][6]["upgrade_cost"] = "10";
     },
     {"fighter grade 'g0': upgrade_cost must be >= 0", "fighter grade 'g5': upgrade_cost must be >= 0",
      "fighter grade 'g6': upgrade_cost must be >= 0"}},
    {"upgrade_cost_zero_accepted",
     [](DataFiles& f) {
       // The loops go by reference, so the edits reach `f`. The integer 0 and the real 0.0 are
       // both accepted, the lower bound being inclusive for this key.
       for (Value& g : unit(f, "ram")["grades"]) g["upgrade_cost"] = 0;
       for (Value& g : building(f, "tower")["grades"]) g["upgrade_cost"] = 0.0;
     },
     {}},
    {"unit_keys_left_unchecked",
     [](DataFiles& f) {
       // These keys pass with a negative, a zero and a text value, so code that reads them cannot
       // count on validation to have ruled such values out.
       unit(f, "fighter")["attack_range"] = -1;
       unit(f, "fighter")["attack_period"] = 0;
       unit(f, "fighter")["targets_buildings_only"] = "yes";
     },
     {}},
};
INSTANTIATE_TEST_SUITE_P(Units, SimDataValidation, ::testing::ValuesIn(kUnitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Neutrals are optional as a whole: with none defined there is no error. Each one that is present
// must have its five keys above zero.
const ValidationCase kNeutralCases[] = {
    {"file_order_and_key_order",
     [](DataFiles& f) {
       Value& n = f.units["neutrals"];
       // Starts from an empty object, which drops neutral_1 and neutral_2. "zeta" is then added
       // before "alpha", so the expected list fails if the keys are ever sorted instead of kept in
       // insertion order.
       n = Value::object();
       n["zeta"] = {{"hp", 0}, {"damage", 1}, {"attack_range", 1}, {"attack_period", 1}, {"xp_value", 0}};
       n["alpha"] = {{"hp", 1}, {"attack_range", 1}, {"attack_period", 1}, {"xp_value", 1}};
     },
     {"zeta: hp must be > 0", "zeta: xp_value must be > 0", "alpha: damage must be > 0"}},
    {"definition_not_an_object", [](DataFiles& f) { f.units["neutrals"]["neutral_2"] = 3; },
     {"neutral_2: hp must be > 0", "neutral_2: damage must be > 0",
      "neutral_2: attack_range must be > 0", "neutral_2: attack_period must be > 0",
      "neutral_2: xp_value must be > 0"}},
    {"wrong_typed_value", [](DataFiles& f) { f.units["neutrals"]["neutral_1"]["attack_period"] = "1"; },
     {"neutral_1: attack_period must be > 0"}},
    {"none_defined", [](DataFiles& f) { f.units.erase("neutrals"); }, {}},
};
INSTANTIATE_TEST_SUITE_P(Neutrals, SimDataValidation, ::testing::ValuesIn(kNeutralCases),
                         [](const auto& info) { return std::string(info.param.name); });

const ValidationCase kBuildingCases[] = {
    {"missing_types_in_expected_order",
     [](DataFiles& f) {
       // Removed in the opposite of the expected order, as in the matching unit case.
       f.buildings["buildings"].erase("tower");
       f.buildings["buildings"].erase("armory");
     },
     {"missing building: armory", "missing building: tower"}},
    {"buildings_absent", [](DataFiles& f) { f.buildings = Value::object(); },
     {"missing building: market", "missing building: forge", "missing building: armory",
      "missing building: altar", "missing building: rampart", "missing building: tower"}},
    {"bad_or_absent_site",
     [](DataFiles& f) {
       // An absent site and an unknown one give the same message, and market comes first because
       // it precedes rampart in the expected types.
       building(f, "rampart").erase("site");
       building(f, "market")["site"] = "wall";
     },
     {"market: site must be 'camp' or 'road'", "rampart: site must be 'camp' or 'road'"}},
    {"site_before_grades",
     [](DataFiles& f) {
       // Replaces the whole entry: a wrong id, no hp and a zero build cost make three messages,
       // while the upgrade cost of 5 is fine.
       building(f, "forge")["grades"][4] = {{"grade", "x"}, {"build_cost", 0}, {"upgrade_cost", 5}};
       // Set after the grade was broken but reported before it, since the site is checked ahead of
       // the grades. The number 1 fails just as an unknown name does.
       building(f, "forge")["site"] = 1;
     },
     {"forge: site must be 'camp' or 'road'", "forge grade #4: expected id 'g4'",
      "forge grade 'g4': hp must be > 0", "forge grade 'g4': build_cost must be > 0"}},
    {"grade_count",
     [](DataFiles& f) {
       // Too many entries are handled like too few: the count of 11 is reported, and neither the
       // empty added entry nor the zero hp below gets a message.
       building(f, "altar")["grades"].push_back(Value::object());
       building(f, "altar")["grades"][0]["hp"] = 0;
     },
     {"altar: expected 10 grades, got 11"}},
    {"upgrade_cost_absent", [](DataFiles& f) { building(f, "tower")["grades"][9].erase("upgrade_cost"); },
     {"tower grade 'g9': upgrade_cost must be >= 0"}},
    {"building_keys_left_unchecked",
     [](DataFiles& f) {
       building(f, "market")["income_period"] = -1;
       building(f, "market")["limit_per_player"] = "many";
       building(f, "tower")["attack_range"] = 0;
       // A negative `damage` passes in a building grade, whereas in a unit grade it is an error.
       // The two kinds of grade are checked for different keys.
       building(f, "tower")["grades"][2]["damage"] = -5;
       building(f, "forge")["grades"][2]["damage_ratio"] = 0;
     },
     {}},
    {"types_beyond_expected_left_unchecked",
     [](DataFiles& f) {
       // Validation walks the expected names, so additions are not looked at: an empty unit, a
       // building with the site "sea" and an empty hero all pass. The same faults under an
       // expected name would be reported.
       f.units["units"]["scout"] = Value::object();
       f.buildings["buildings"]["wall"] = {{"site", "sea"}};
       f.heroes["heroes"]["mage"] = Value::object();
     },
     {}},
};
INSTANTIATE_TEST_SUITE_P(Buildings, SimDataValidation, ::testing::ValuesIn(kBuildingCases),
                         [](const auto& info) { return std::string(info.param.name); });

const ValidationCase kHeroCases[] = {
    {"missing_archetype", [](DataFiles& f) { f.heroes["heroes"].erase("ranged"); },
     {"missing hero archetype: ranged"}},
    {"stats_in_key_order",
     [](DataFiles& f) {
       // Three ways to fail the same check, wrong type, absent and zero, applied from the last key
       // to the first and reported from first to last.
       hero_of(f, "melee")["mana_regen_per_sec"] = "fast";
       hero_of(f, "melee").erase("attack_period");
       hero_of(f, "melee")["hp"] = 0;
     },
     {"hero melee: hp must be > 0", "hero melee: attack_period must be > 0",
      "hero melee: mana_regen_per_sec must be > 0"}},
    {"no_skill_stops_skill_checks", [](DataFiles& f) { hero_of(f, "melee").erase("skill"); },
     {"hero melee: missing skill"}},
    {"empty_skill", [](DataFiles& f) { skill_of(f, "tank") = Value::object(); },
     {"hero tank: missing skill"}},
    {"skill_not_an_object", [](DataFiles& f) { skill_of(f, "tank") = "bulwark"; },
     {"hero tank: missing skill"}},
    {"stats_before_skill",
     [](DataFiles& f) {
       // The stats are checked whether or not there is a skill, and their messages come first.
       hero_of(f, "tank").erase("skill");
       hero_of(f, "tank")["mana_max"] = 0;
     },
     {"hero tank: mana_max must be > 0", "hero tank: missing skill"}},
    {"bad_effect_after_mana_and_cooldown",
     [](DataFiles& f) {
       // The effect decides which further keys are needed, so it is checked last. With the unknown
       // "heal" neither set applies, hence no message about damage, radius, targets or shield
       // although all of them are absent. The empty id counts as not set.
       skill_of(f, "ranged") = {{"id", ""}, {"effect", "heal"}, {"mana_cost", 0}};
     },
     {"hero ranged: skill.id must be set", "hero ranged: skill.mana_cost must be > 0",
      "hero ranged: skill.cooldown must be > 0",
      "hero ranged: skill.effect must be 'strike' or 'shield'"}},
    {"effect_absent", [](DataFiles& f) { skill_of(f, "melee").erase("effect"); },
     {"hero melee: skill.effect must be 'strike' or 'shield'"}},
    {"id_absent_or_wrong_typed",
     [](DataFiles& f) {
       // An id that is a number is treated as no id at all; it is not turned into the text "7".
       skill_of(f, "melee").erase("id");
       skill_of(f, "ranged")["id"] = 7;
     },
     {"hero melee: skill.id must be set", "hero ranged: skill.id must be set"}},
    {"strike_fields_in_order",
     [](DataFiles& f) {
       // Damage, radius and max_targets are broken in reverse, and the messages return to key
       // order.
       skill_of(f, "melee")["max_targets"] = -2;
       skill_of(f, "melee")["radius"] = 0;
       skill_of(f, "melee").erase("damage");
     },
     {"hero melee: skill.damage must be > 0", "hero melee: skill.radius must be > 0",
      "hero melee: skill.max_targets must be > 0"}},
    {"shield_field", [](DataFiles& f) { skill_of(f, "tank")["shield"] = 0; },
     {"hero tank: skill.shield must be > 0"}},
    {"each_effect_checks_only_its_keys",
     [](DataFiles& f) {
       // Tank has the shield effect, so its `damage` is not looked at, and melee strikes, so its
       // `shield` is not. Checking each key wherever it appears would fail this case.
       skill_of(f, "tank")["damage"] = 0;
       skill_of(f, "melee")["shield"] = -1;
     },
     {}},
    {"default_hero_unknown", [](DataFiles& f) { f.heroes["default_hero"] = "wizard"; },
     {"heroes: default_hero must name a defined archetype"}},
    {"default_hero_absent", [](DataFiles& f) { f.heroes.erase("default_hero"); },
     {"heroes: default_hero must name a defined archetype"}},
    {"default_hero_wrong_typed", [](DataFiles& f) { f.heroes["default_hero"] = 1; },
     {"heroes: default_hero must name a defined archetype"}},
    {"default_hero_names_missing_archetype",
     [](DataFiles& f) {
       // The default is looked up among the heroes actually defined. "ranged" is an expected
       // archetype, but once removed it is no longer a legal default, so one removal leads to two
       // messages.
       f.heroes["heroes"].erase("ranged");
       f.heroes["default_hero"] = "ranged";
     },
     {"missing hero archetype: ranged", "heroes: default_hero must name a defined archetype"}},
    {"default_hero_may_be_an_extra_archetype",
     [](DataFiles& f) {
       // The other side of that rule: "mage" is not an expected archetype, yet being defined is
       // enough, even as an empty object.
       f.heroes["heroes"]["mage"] = Value::object();
       f.heroes["default_hero"] = "mage";
     },
     {}},
    {"respawn_then_ratio",
     [](DataFiles& f) {
       // The absent ratio fails like a zero one, and it comes second although it was edited first.
       f.heroes.erase("level_stat_ratio");
       f.heroes["respawn_delay"] = 0;
     },
     {"heroes.respawn_delay must be > 0", "heroes.level_stat_ratio must be > 0"}},
};
INSTANTIATE_TEST_SUITE_P(Heroes, SimDataValidation, ::testing::ValuesIn(kHeroCases),
                         [](const auto& info) { return std::string(info.param.name); });

// These two strings are copied into case arrays when those are initialised. Within one source file
// globals are initialised from top to bottom, so the strings have to stay above the arrays that
// use them.
const std::string kNotEmpty = "heroes.xp_level_thresholds must not be empty";
const std::string kIncreasing = "heroes.xp_level_thresholds must be positive and increasing";

// The lambda keeps its own copy of `list`, because the parameter is gone by the time the test
// runs. Braces at the call make a list, so {100} is a list with one entry, while the bare 100 of
// "not_a_list" is a number.
ValidationCase thresholds(const char* name, Value list, Errors errors) {
  return {name, [list](DataFiles& f) { f.heroes["xp_level_thresholds"] = list; }, std::move(errors)};
}

// Each threshold must exceed the one before it, and the first must exceed 0: {100, 200, 150} fails
// at 150 and {0, 100} at its first entry. However many entries break the rule, one message is
// given, as {300, 200, 100} shows with two drops. The text "200" is not read as a number; if it
// were, 100, 200, 300 would pass.
const ValidationCase kThresholdCases[] = {
    {"absent", [](DataFiles& f) { f.heroes.erase("xp_level_thresholds"); }, {kNotEmpty}},
    thresholds("empty", Value::array(), {kNotEmpty}),
    thresholds("not_a_list", 100, {kNotEmpty}),
    thresholds("single", {100}, {}),
    thresholds("reals", {99.5, 100, 100.25}, {}),
    thresholds("repeated_value_once", {100, 100, 300}, {kIncreasing}),
    thresholds("decreasing_reported_once", {300, 200, 100}, {kIncreasing}),
    thresholds("zero_first", {0, 100}, {kIncreasing}),
    thresholds("negative_only", {-5}, {kIncreasing}),
    thresholds("dip_late", {100, 200, 150}, {kIncreasing}),
    thresholds("wrong_typed_entry", {100, "200", 300}, {kIncreasing}),
};
INSTANTIATE_TEST_SUITE_P(XpThresholds, SimDataValidation, ::testing::ValuesIn(kThresholdCases),
                         [](const auto& info) { return std::string(info.param.name); });

const ValidationCase kGameCases[] = {
    {"keys_in_list_order",
     [](DataFiles& f) {
       // Negative, absent, text and zero values all fail the same > 0 check. The edits run from
       // the end of the key list towards its start, so the report order cannot come from them.
       f.game["king_defense_ratio"] = -1;
       f.game.erase("pop_max");
       f.game["bravery_cap"] = "120";
       f.game["tick_rate"] = 0;
     },
     {"game.tick_rate must be > 0", "game.bravery_cap must be > 0", "game.pop_max must be > 0",
      "game.king_defense_ratio must be > 0"}},
    {"game_not_an_object", [](DataFiles& f) { f.game = Value::array(); },
     concat(game_messages(), dragon_messages())},
    {"dragon_absent", [](DataFiles& f) { f.game.erase("dragon"); }, dragon_messages()},
    {"dragon_not_an_object", [](DataFiles& f) { f.game["dragon"] = Value::array({1}); },
     dragon_messages()},
    {"dragon_keys_in_order",
     [](DataFiles& f) {
       // `hp` precedes `charges` in the report because it does so in the dragon's key list,
       // although it is removed second.
       f.game["dragon"]["charges"] = 0;
       f.game["dragon"].erase("hp");
     },
     {"game.dragon.hp must be > 0", "game.dragon.charges must be > 0"}},
    {"regen_per_camp_optional", [](DataFiles& f) { f.game.erase("bravery_regen_per_camp"); }, {}},
    {"regen_per_camp_unchecked", [](DataFiles& f) { f.game["bravery_regen_per_camp"] = -3; }, {}},
};
INSTANTIATE_TEST_SUITE_P(Game, SimDataValidation, ::testing::ValuesIn(kGameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One problem in every section: the sections come in their fixed order.
const ValidationCase kSectionOrderCases[] = {
    {"one_problem_per_section",
     [](DataFiles& f) {
       // The edits run through the sections exactly backwards, from the dragon to the units, so
       // the expected list is this body read from bottom to top. None of these faults stops the
       // later checks; of the faults tested here, a wrong `grade_order` or an unreadable file does
       // that.
       f.game["dragon"]["charges"] = 0;
       f.game["tick_rate"] = 0;
       f.heroes["xp_level_thresholds"] = Value::array();
       f.heroes["respawn_delay"] = 0;
       f.heroes["default_hero"] = "x";
       f.heroes["heroes"].erase("tank");
       f.buildings["buildings"].erase("market");
       f.units["neutrals"]["neutral_1"]["hp"] = 0;
       unit(f, "fighter")["move_speed"] = 0;
     },
     {"fighter: move_speed must be > 0", "neutral_1: hp must be > 0", "missing building: market",
      "missing hero archetype: tank", "heroes: default_hero must name a defined archetype",
      "heroes.respawn_delay must be > 0", kNotEmpty, "game.tick_rate must be > 0",
      "game.dragon.charges must be > 0"}},
};
INSTANTIATE_TEST_SUITE_P(Sections, SimDataValidation, ::testing::ValuesIn(kSectionOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimDataFromValues, ValidSetFillsEveryField) {
  DataFiles f = valid_files();
  SimData d = build(f);
  // Stops here on an error, as the field comparisons below are meant for a set that validated.
  ASSERT_EQ(d.errors, Errors{});
  std::vector<std::string> order;
  for (int i = 0; i < SimData::GRADE_COUNT; ++i) order.push_back(grade_id(i));
  EXPECT_EQ(d.grade_order, order);
  // `units`, `neutrals`, `buildings` and `heroes` receive the inner tables, whereas `hero_cfg` and
  // `game` receive whole file objects. The hero definitions can therefore be reached both through
  // `heroes` and inside `hero_cfg`.
  EXPECT_TRUE(same_value(d.units, f.units["units"]));
  EXPECT_TRUE(same_value(d.neutrals, f.units["neutrals"]));
  EXPECT_TRUE(same_value(d.buildings, f.buildings["buildings"]));
  EXPECT_TRUE(same_value(d.heroes, f.heroes["heroes"]));
  EXPECT_TRUE(same_value(d.hero_cfg, f.heroes));
  EXPECT_TRUE(same_value(d.game, f.game));
}

// ---------------------------------------------------------------------------
// Accessors.

class SimDataAccessors : public ::testing::Test {
 protected:
  // Breaks the data on purpose and does not look at `errors`: rider's cost and speed are texts and
  // ram's grades are not a list, so validation complains. The tests then check that the accessors
  // still answer from the filled fields, and give zero or an empty value where the data is
  // unusable.
  void SetUp() override {
    DataFiles f = valid_files();
    unit(f, "fighter")["bravery_cost"] = 12.7;
    unit(f, "fighter")["move_speed"] = 80.5;
    unit(f, "shooter")["bravery_cost"] = 10.0;
    unit(f, "rider")["bravery_cost"] = "10";
    unit(f, "rider")["move_speed"] = "fast";
    unit(f, "ram")["grades"] = "none";
    data = build(f);
  }
  // GoogleTest constructs a new fixture for each test and runs SetUp on it, so changes made by one
  // test do not reach the next.
  SimData data;
};

TEST_F(SimDataAccessors, UnitDefinitionsAndGrades) {
  EXPECT_EQ(read_num(data.unit_def("shooter"), "move_speed", 0.0), 80.0);
  EXPECT_TRUE(data.unit_def("neutral_1").empty()) << "a neutral type is not a unit type";
  EXPECT_TRUE(data.unit_def("dragon").empty());

  EXPECT_EQ(read_text(data.unit_grade("fighter", 0), "grade"), "g0");
  EXPECT_EQ(read_text(data.unit_grade("fighter", 9), "grade"), "g9");
  // From the formula in unit_grades: 100 + 10 * 9 = 190.
  EXPECT_EQ(read_num(data.unit_grade("fighter", 9), "hp", 0.0), 190.0);
  // 10 is the first index past the end. The low 32 bits of 1 << 40 are all zero, so an accessor
  // that narrowed the index to 32 bits would return grade 0 here instead of an empty value.
  for (int64_t idx : {int64_t{10}, int64_t{-1}, int64_t{1} << 40})
    EXPECT_TRUE(data.unit_grade("fighter", idx).empty()) << "index " << idx;
  EXPECT_TRUE(data.unit_grade("dragon", 0).empty());
  EXPECT_TRUE(data.unit_grade("ram", 0).empty()) << "grades that are not a list";
  EXPECT_TRUE(data.unit_grade("neutral_1", 0).empty());
}

// The cost is cut, not rounded: 12.7 gives 12, where rounding would give 13. Ram still costs 10
// although its grades are unusable, as the two are read independently. Unknown names give 0, so a
// caller cannot tell an unknown type from one without a usable cost by this value alone.
TEST_F(SimDataAccessors, BraveryCostIsTheWholePart) {
  struct Case {
    const char* unit;
    int64_t cost;
  } cases[] = {
      {"fighter", 12},   // 12.7
      {"shooter", 10},   // 10.0
      {"rider", 0},      // a text
      {"ram", 10},       // 10
      {"neutral_1", 0},  // neutral types have no bravery cost
      {"unknown", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(data.bravery_cost(c.unit), c.cost) << c.unit;
}

// Unlike the cost, the speed keeps its fraction, so 80.5 stays 80.5. A text value, a neutral type
// and an unknown name all give 0.0.
TEST_F(SimDataAccessors, MoveSpeedAsReal) {
  EXPECT_DOUBLE_EQ(data.move_speed("fighter"), 80.5);
  EXPECT_DOUBLE_EQ(data.move_speed("shooter"), 80.0);
  EXPECT_DOUBLE_EQ(data.move_speed("rider"), 0.0);
  EXPECT_DOUBLE_EQ(data.move_speed("neutral_1"), 0.0);
  EXPECT_DOUBLE_EQ(data.move_speed("unknown"), 0.0);
}

// Unit types and neutral types are separate tables: a name from one is not found in the other, and
// an unknown name belongs to neither. Failed lookups return something empty that can be queried
// further, with no need to check the type first.
TEST_F(SimDataAccessors, NeutralsHeroesAndBuildings) {
  EXPECT_TRUE(data.is_neutral_unit("neutral_2"));
  EXPECT_FALSE(data.is_neutral_unit("fighter"));
  EXPECT_FALSE(data.is_neutral_unit("unknown"));
  EXPECT_TRUE(data.is_unit_type("ram"));
  EXPECT_FALSE(data.is_unit_type("neutral_2"));
  EXPECT_TRUE(data.is_building_type("altar"));
  EXPECT_FALSE(data.is_building_type("wall"));
  EXPECT_EQ(read_num(data.neutral_def("neutral_1"), "xp_value", 0.0), 25.0);
  EXPECT_TRUE(data.neutral_def("fighter").empty());

  EXPECT_EQ(read_num(data.hero_def("tank"), "hp", 0.0), 600.0);
  EXPECT_TRUE(data.hero_def("mage").empty());
  EXPECT_EQ(read_text(data.hero_skill("tank"), "id"), "bulwark");
  EXPECT_EQ(read_text(data.hero_skill("melee"), "effect"), "strike");
  EXPECT_TRUE(data.hero_skill("mage").empty());

  EXPECT_EQ(read_text(data.building_def("tower"), "site"), "road");
  EXPECT_TRUE(data.building_def("wall").empty());
  EXPECT_EQ(read_text(data.building_grade("market", 4), "grade"), "g4");
  EXPECT_TRUE(data.building_grade("market", 10).empty());
  EXPECT_TRUE(data.building_grade("market", -1).empty());
  EXPECT_TRUE(data.building_grade("wall", 0).empty());
}

TEST(SimDataAccessorsEmpty, HeroWithoutSkillAndNoDataAtAll) {
  DataFiles f = valid_files();
  hero_of(f, "melee").erase("skill");
  // The hero exists here but has no skill, a different path from the unknown "mage" above. The
  // temporary SimData lives until the end of the statement, so the result of hero_skill is used
  // while its source still exists.
  EXPECT_TRUE(build(f).hero_skill("melee").empty());

  SimData none;  // what a failed load leaves
  EXPECT_TRUE(none.unit_def("fighter").empty());
  EXPECT_TRUE(none.unit_grade("fighter", 0).empty());
  EXPECT_TRUE(none.neutral_def("neutral_1").empty());
  EXPECT_FALSE(none.is_neutral_unit("neutral_1"));
  EXPECT_TRUE(none.hero_def("melee").empty());
  EXPECT_TRUE(none.hero_skill("melee").empty());
  EXPECT_TRUE(none.building_def("tower").empty());
  EXPECT_TRUE(none.building_grade("tower", 0).empty());
  EXPECT_EQ(none.bravery_cost("fighter"), 0);
  EXPECT_EQ(none.move_speed("fighter"), 0.0);
}

// ---------------------------------------------------------------------------
// Loading from a folder.

void expect_empty_fields(const SimData& d) {
  EXPECT_TRUE(d.units.empty());
  EXPECT_TRUE(d.neutrals.empty());
  EXPECT_TRUE(d.buildings.empty());
  EXPECT_TRUE(d.heroes.empty());
  EXPECT_TRUE(d.hero_cfg.empty());
  EXPECT_TRUE(d.game.empty());
  EXPECT_TRUE(d.grade_order.empty());
}

// The order is the one in which file problems are reported. It must also match the `values` array
// in write_data_dir, which pairs names and contents by index.
const char* const kFileNames[4] = {"units.json", "buildings.json", "heroes.json", "game.json"};

// Writes the four files of `f` into `dir`; a file listed in `raw` is written
// with that text instead, and one listed in `skip` is not written.
void write_data_dir(const std::string& dir, const DataFiles& f,
                    const std::vector<std::pair<std::string, std::string>>& raw = {},
                    const std::vector<std::string>& skip = {}) {
  // Same order as kFileNames; swapping two entries in one of them would write a file's contents
  // under another's name.
  const Value* values[4] = {&f.units, &f.buildings, &f.heroes, &f.game};
  for (int i = 0; i < 4; ++i) {
    std::string name = kFileNames[i];
    // Tested before `raw`, so a file listed in both is not written.
    if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
    std::string path = dir + "/" + name;
    auto it = std::find_if(raw.begin(), raw.end(), [&](const auto& p) { return p.first == name; });
    if (it != raw.end())
      write_text_file(path, it->second);
    else
      write_json_file(path, *values[i]);
  }
}

// One broken folder: which files are absent or replaced, and the expected
// errors as (prefix, file name) pairs, in order.
struct FolderCase {
  const char* name;
  // The order here has no effect. "every_file_missing" lists the files backwards and still expects
  // the errors from units to game.
  std::vector<std::string> absent;
  std::vector<std::pair<std::string, std::string>> raw;
  // Kept as pairs because the full message contains the path of the scratch folder, which is not
  // known until the test runs.
  std::vector<std::pair<std::string, std::string>> errors;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

// Separate from SimDataValidation because these cases break files on disk instead of values in
// memory, and the expected text has to be completed with the folder's path.
class SimDataLoadFromDir : public ::testing::TestWithParam<FolderCase> {};

TEST_P(SimDataLoadFromDir, ReportsFileProblemsAndLeavesFieldsEmpty) {
  ScratchDir dir;
  write_data_dir(dir.str(), valid_files(), GetParam().raw, GetParam().absent);
  Errors expected;
  // Joins the parts into messages such as "missing file: " followed by the folder, "/" and
  // "units.json".
  for (const auto& [prefix, file] : GetParam().errors) expected.push_back(prefix + dir.str() + "/" + file);

  SimData d = SimData::load_from_dir(dir.str());
  EXPECT_EQ(d.errors, expected);
  // Holds even when three of the four files are fine: one bad file leaves all fields empty. The
  // exact error list also shows that validation is not run then, since empty data would add
  // messages such as the one about `grade_order`.
  expect_empty_fields(d);
}

// Both prefixes end in a space so the path can follow directly, and they must stay above
// kFolderCases, which copies them during initialisation.
const std::string kMissing = "missing file: ";
const std::string kInvalid = "invalid JSON: ";

const FolderCase kFolderCases[] = {
    {"units_missing", {"units.json"}, {}, {{kMissing, "units.json"}}},
    {"buildings_missing", {"buildings.json"}, {}, {{kMissing, "buildings.json"}}},
    {"heroes_missing", {"heroes.json"}, {}, {{kMissing, "heroes.json"}}},
    {"game_missing", {"game.json"}, {}, {{kMissing, "game.json"}}},
    {"every_file_missing",
     {"game.json", "heroes.json", "buildings.json", "units.json"},
     {},
     {{kMissing, "units.json"}, {kMissing, "buildings.json"}, {kMissing, "heroes.json"},
      {kMissing, "game.json"}}},
    {"units_not_json", {}, {{"units.json", "{\"grade_order\": ["}}, {{kInvalid, "units.json"}}},
    {"buildings_top_level_array", {}, {{"buildings.json", "[{\"buildings\": {}}]"}},
     {{kInvalid, "buildings.json"}}},
    {"heroes_empty_text", {}, {{"heroes.json", ""}}, {{kInvalid, "heroes.json"}}},
    {"game_top_level_number", {}, {{"game.json", "42"}}, {{kInvalid, "game.json"}}},
    {"game_top_level_text", {}, {{"game.json", "\"game\""}}, {{kInvalid, "game.json"}}},
    {"trailing_text_after_object", {}, {{"units.json", "{} {}"}}, {{kInvalid, "units.json"}}},
    {"every_file_tried_after_a_failure",
     {"units.json"},
     {{"game.json", "not json"}},
     {{kMissing, "units.json"}, {kInvalid, "game.json"}}},
    {"every_file_invalid",
     {},
     {{"units.json", "["}, {"buildings.json", "null"}, {"heroes.json", "true"}, {"game.json", "[]"}},
     {{kInvalid, "units.json"}, {kInvalid, "buildings.json"}, {kInvalid, "heroes.json"},
      {kInvalid, "game.json"}}},
};
INSTANTIATE_TEST_SUITE_P(BrokenFolders, SimDataLoadFromDir, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimDataFolder, MissingFolderReportsEveryFile) {
  ScratchDir scratch;
  // A path inside the new scratch folder that nothing has created. The result is one message per
  // file, not one about the folder.
  std::string dir = scratch.str() + "/no_such_folder";
  SimData d = SimData::load_from_dir(dir);
  EXPECT_EQ(d.errors, (Errors{kMissing + dir + "/units.json", kMissing + dir + "/buildings.json",
                              kMissing + dir + "/heroes.json", kMissing + dir + "/game.json"}));
  expect_empty_fields(d);
}

TEST(SimDataFolder, ValidFolderLoadsLikeFromValues) {
  ScratchDir dir;
  DataFiles f = valid_files();
  write_data_dir(dir.str(), f);
  SimData d = SimData::load_from_dir(dir.str());
  EXPECT_EQ(d.errors, Errors{});
  // The same values built in memory serve as the reference, so a difference would point to writing
  // or reading the files and not to validation.
  SimData expected = build(f);
  EXPECT_EQ(d.grade_order, expected.grade_order);
  EXPECT_TRUE(same_value(d.units, expected.units));
  EXPECT_TRUE(same_value(d.neutrals, expected.neutrals));
  EXPECT_TRUE(same_value(d.buildings, expected.buildings));
  EXPECT_TRUE(same_value(d.heroes, expected.heroes));
  EXPECT_TRUE(same_value(d.hero_cfg, expected.hero_cfg));
  EXPECT_TRUE(same_value(d.game, expected.game));
}

// Files that parse but hold wrong-typed values are validated like any other.
TEST(SimDataFolder, WrongTypedValuesReachValidation) {
  ScratchDir dir;
  DataFiles f = valid_files();
  // Here `units` is a list and `neutral_1` is null, while the game file has a text `tick_rate` and
  // nothing else. Both files are valid JSON objects, so they get past the loader. The other two
  // files are written normally and should add no messages.
  write_data_dir(dir.str(), f,
                 {{"units.json",
                   "{\"grade_order\": " + f.units["grade_order"].dump() +
                       ", \"units\": [\"fighter\"], \"neutrals\": {\"neutral_1\": null}}"},
                  {"game.json", "{\"tick_rate\": \"20\"}"}});
  SimData d = SimData::load_from_dir(dir.str());
  Errors expected = {"missing unit: fighter",
                     "missing unit: shooter",
                     "missing unit: rider",
                     "missing unit: ram",
                     "neutral_1: hp must be > 0",
                     "neutral_1: damage must be > 0",
                     "neutral_1: attack_range must be > 0",
                     "neutral_1: attack_period must be > 0",
                     "neutral_1: xp_value must be > 0"};
  // Every required game key is either a text or absent, so the full game and dragon lists apply.
  // With the four units and five neutral messages that makes 9 + 21 = 30.
  expected = concat(expected, concat(game_messages(), dragon_messages()));
  EXPECT_EQ(d.errors, expected);
}

// Key order and number kinds survive the trip through the file.
TEST(SimDataFolder, KeepsFileOrderAndNumberKinds) {
  ScratchDir dir;
  DataFiles f = valid_files();
  // The neutrals are written by hand so that the text fixes what is tested: "zeta" stands before
  // "alpha", and damage is 1.0 in one and 1 in the other. Grade order and units are taken from the
  // valid set to keep the file free of errors.
  write_data_dir(dir.str(), f,
                 {{"units.json", "{\"grade_order\": " + f.units["grade_order"].dump() +
                                     ", \"units\": " + f.units["units"].dump() +
                                     ", \"neutrals\": {\"zeta\": {\"hp\": 5, \"damage\": 1.0, "
                                     "\"attack_range\": 1, \"attack_period\": 1, \"xp_value\": 1},"
                                     " \"alpha\": {\"hp\": 5, \"damage\": 1, \"attack_range\": 1, "
                                     "\"attack_period\": 1, \"xp_value\": 1}}}"}});
  SimData d = SimData::load_from_dir(dir.str());
  ASSERT_EQ(d.errors, Errors{});
  std::vector<std::string> keys;
  for (auto it = d.neutrals.begin(); it != d.neutrals.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha"}));
  // Zeta's hp is written as 5 and its damage as 1.0, and each keeps its kind even though 1.0 is a
  // whole number.
  EXPECT_TRUE(member(d.neutral_def("zeta"), "hp").is_number_integer());
  EXPECT_TRUE(member(d.neutral_def("zeta"), "damage").is_number_float());
  // This value went through write_json_file instead of handwritten text, so it shows that writing
  // keeps 1.0 a real as well.
  EXPECT_TRUE(member(d.hero_def("melee"), "attack_period").is_number_float());
  std::vector<std::string> game_keys;
  for (auto it = d.game.begin(); it != d.game.end(); ++it) game_keys.push_back(it.key());
  // The first and last keys set in valid_files. Sorted keys would begin with
  // "base_gold_income_per_sec" instead.
  EXPECT_EQ(game_keys.front(), "tick_rate");
  EXPECT_EQ(game_keys.back(), "dragon");
}

}  // namespace
