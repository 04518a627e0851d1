/*
 * Implements the copying, the totals and the small lookup tables of the match records. A group
 * holds its units through shared pointers, so its copy operations clone every unit, while its
 * totals walk the unit list and read per-type figures from SimData. Counters and grades sit in
 * vectors of pairs that are searched from the front, which keeps the order of first insertion for
 * the each_field walks and for output.
 */
#include "sim/SimTypes.h"

#include <algorithm>

namespace vh {

// Clones each unit instead of copying the pointers; otherwise damage dealt in a copied match would
// also show in the original. The list must hold no null pointers, as each one is dereferenced.
SimGroup::SimGroup(const SimGroup& o)
    : SimTraveller(o), id(o.id), owner_id(o.owner_id), state(o.state) {
  units.reserve(o.units.size());
  for (const UnitPtr& u : o.units) units.push_back(std::make_shared<SimUnit>(*u));
}

// Builds the full copy before moving it in, so this group keeps its old units if cloning throws.
// The inner assignment takes an rvalue and therefore picks the defaulted move, not this operator
// again.
SimGroup& SimGroup::operator=(const SimGroup& o) {
  if (this != &o) {
    SimGroup copy(o);
    *this = std::move(copy);
  }
  return *this;
}

// Every unit gets an object of its own, with no damage and no cooldown. A count of zero or less
// adds nothing.
void SimGroup::add_units(const std::string& unit_id, int64_t count) {
  for (int64_t i = 0; i < count; ++i) units.push_back(std::make_shared<SimUnit>(SimUnit{unit_id}));
}

int64_t SimGroup::pop_weight(const SimData& data) const {
  int64_t total = 0;
  for (const UnitPtr& u : units) total += data.bravery_cost(u->type);
  return total;
}

// The slowest unit sets the pace: speeds 3.0 and 2.0 give 2.0. An empty group has speed 0.
double SimGroup::speed(const SimData& data) const {
  if (units.empty()) return 0.0;
  double s = data.move_speed(units[0]->type);
  for (const UnitPtr& u : units) s = std::min(s, data.move_speed(u->type));
  return s;
}

int64_t SimGroup::count_of_type(std::string_view unit_id) const {
  return std::count_if(units.begin(), units.end(), [&](const UnitPtr& u) { return u->type == unit_id; });
}

// Takes the shortest range among the units able to hit units, so at that distance all of them
// reach: 5 and 2 give 2. The result is -1 if no unit qualifies, and a negative `best` means none
// has been found yet.
double SimGroup::engage_range_vs_units(const SimData& data) const {
  double best = -1.0;
  for (const UnitPtr& u : units) {
    const Value& def = data.unit_def(u->type);
    if (read_bool(def, "targets_buildings_only", false)) continue;
    double r = read_num(def, "attack_range", 0.0);
    if (best < 0.0 || r < best) best = r;
  }
  return best;
}

// Unlike the version against units, this one also counts the units that target buildings only.
double SimGroup::engage_range_vs_buildings(const SimData& data) const {
  double best = -1.0;
  for (const UnitPtr& u : units) {
    double r = read_num(data.unit_def(u->type), "attack_range", 0.0);
    if (best < 0.0 || r < best) best = r;
  }
  return best;
}

// Counts the thresholds reached: with 100 and 300 in the list, 150 xp gives level 1. Reaching a
// threshold exactly is enough.
int64_t SimHero::level(const SimData& data) const {
  const Value& thresholds = member(data.hero_cfg, "xp_level_thresholds");
  if (!thresholds.is_array()) return 0;
  int64_t lvl = 0;
  for (const Value& t : thresholds)
    if (xp >= num_of(t, 0.0)) ++lvl;
  return lvl;
}

void TypeCounts::add(const std::string& type, int64_t count) {
  for (auto& e : entries)
    if (e.first == type) {
      e.second += count;
      return;
    }
  entries.emplace_back(type, count);
}

int64_t TypeCounts::get(std::string_view type) const {
  for (const auto& e : entries)
    if (e.first == type) return e.second;
  return 0;
}

Value TypeCounts::to_value() const {
  Value v = Value::object();
  for (const auto& e : entries) v[e.first] = e.second;
  return v;
}

Value SimStats::to_value() const {
  Value v = Value::object();
  v["gold_earned"] = gold_earned;
  v["gold_spent"] = gold_spent;
  v["bravery_spent"] = bravery_spent;
  v["units_created"] = units_created.to_value();
  v["units_lost"] = units_lost.to_value();
  v["units_killed"] = units_killed.to_value();
  v["camps_captured"] = camps_captured;
  return v;
}

void SimPlayer::add_stat(std::string_view key, double amount) {
  if (key == "gold_earned") stats.gold_earned += amount;
  else if (key == "gold_spent") stats.gold_spent += amount;
  else if (key == "bravery_spent") stats.bravery_spent += amount;
}

void SimPlayer::add_unit_stat(std::string_view key, const std::string& unit_id, int64_t count) {
  if (key == "units_created") stats.units_created.add(unit_id, count);
  else if (key == "units_lost") stats.units_lost.add(unit_id, count);
  else if (key == "units_killed") stats.units_killed.add(unit_id, count);
}

namespace {
// An absent key reads as 0, so a type whose grade was never set has grade 0.
int64_t lookup(const std::vector<std::pair<std::string, int64_t>>& table, std::string_view key) {
  for (const auto& e : table)
    if (e.first == key) return e.second;
  return 0;
}
// Overwrites in place, where TypeCounts::add sums; a changed grade therefore keeps its position in
// the list.
void store(std::vector<std::pair<std::string, int64_t>>& table, const std::string& key, int64_t v) {
  for (auto& e : table)
    if (e.first == key) {
      e.second = v;
      return;
    }
  table.emplace_back(key, v);
}
}  // namespace

int64_t SimPlayer::grade_of(std::string_view unit_id) const { return lookup(unit_grades, unit_id); }
int64_t SimPlayer::building_grade_of(std::string_view type_id) const {
  return lookup(building_grades, type_id);
}
void SimPlayer::set_grade(const std::string& unit_id, int64_t grade) { store(unit_grades, unit_id, grade); }
void SimPlayer::set_building_grade(const std::string& type_id, int64_t grade) {
  store(building_grades, type_id, grade);
}

SeatLoadout SeatLoadout::from_value(const Value& v) {
  SeatLoadout s;
  if (!v.is_object()) return s;
  s.hero = read_text(v, "hero");
  s.king = read_text(v, "king");
  s.standard = read_text(v, "standard");
  s.name = read_text(v, "name");
  s.level = read_whole(v, "level", 0);
  return s;
}

}  // namespace vh
