/*
 * Computes levels from an experience curve and grades from a threshold list, both taken from one
 * JSON file through config. Methods that need the file call config each time, so they share held_
 * and follow a change of folder made by set_data_dir. Figures the file does not give come from the
 * DEFAULT constants.
 */
#include "client/services/Progression.h"

#include <algorithm>

#include "core/ProgramPaths.h"
#include "core/WholeFile.h"

namespace vh::client {

Progression::Progression(std::string data_dir) : dir_(std::move(data_dir)) {}

int64_t Progression::curve_value(const char* key, int64_t def) { return read_whole(object_at(config(), "xp"), key, def); }

// References obtained earlier from config point at held_, so they see the emptied object and then
// the new file's content.
void Progression::set_data_dir(const std::string& dir) {
  dir_ = dir;
  held_ = Value::object();
  loaded_ = false;
}

const Value& Progression::config() {
  if (loaded_) return held_;
  const std::string dir = dir_.empty() ? packaged_data_dir() : dir_;
  if (const std::optional<std::string> text = read_whole_file(dir + "/progression.json")) {
    Value parsed = parse_json(*text);
    if (parsed.is_object() && !parsed.empty()) {
      held_ = std::move(parsed);
      loaded_ = true;
    }
  }
  return held_;
}

int64_t Progression::max_level() { return curve_value("max_level", DEFAULT_MAX_LEVEL); }

int64_t Progression::xp_for_level(int64_t level) {
  if (level >= max_level()) return 0;
  // The cost grows linearly, and levels below 1 cost the same as level 1. With the defaults, level
  // 1 asks 1000, level 2 asks 3000 and level 3 asks 5000.
  return curve_value("level_base", DEFAULT_LEVEL_BASE) +
         curve_value("level_step", DEFAULT_LEVEL_STEP) * (std::max<int64_t>(1, level) - 1);
}

Value Progression::describe(int64_t total_xp) {
  const int64_t total = std::max<int64_t>(0, total_xp);
  int64_t rest = total;
  int64_t level = 1;
  const int64_t top = max_level();
  // Each level passed takes its cost from the rest. With the defaults, 4500 pays 1000 and 3000,
  // leaving 500 of the 5000 that level 3 asks. At the top level the need is 0 and xp_in_level is
  // reported as 0.
  while (level < top) {
    const int64_t ask = xp_for_level(level);
    // A curve that asks nothing would never end the walk.
    if (rest < ask || ask <= 0) break;
    rest -= ask;
    ++level;
  }
  const int64_t need = xp_for_level(level);
  return Value{{"level", level}, {"xp", total}, {"xp_in_level", need == 0 ? 0 : rest}, {"xp_for_level", need}};
}

Value Progression::of(const Value& payload) {
  const Value& block = member(payload, "progression");
  if (block.is_object() && !block.empty()) return block;
  return describe(read_whole(payload, "xp", 0));
}

int64_t Progression::grade_of(int64_t rating) {
  int64_t grade = 0;
  const Value& thresholds = member(config(), "grade_thresholds");
  if (!thresholds.is_array()) return 0;
  for (size_t i = 0; i < thresholds.size(); ++i) {
    // The loop does not stop at a miss, so the last threshold reached wins: a rating of 1500
    // against 0, 1000, 2000 gives grade 1. INT64_MAX as the fallback keeps an unreadable threshold
    // out of reach of ordinary ratings.
    if (rating >= whole_of(thresholds[i], INT64_MAX)) grade = static_cast<int64_t>(i);
  }
  return grade;
}

const std::vector<std::string>& Progression::TIERS() {
  static const std::vector<std::string> t{"bronze", "silver", "gold", "master"};
  return t;
}

std::string Progression::tier_suffix(const Value& grade) {
  if (grade.is_null()) return "";
  const int64_t g = whole_of(grade, 0);
  // Grade 7 gives 7 / 3 = 2, "gold"; the clamp puts negative grades in "bronze" and those from 9
  // up in "master".
  const int64_t at = std::clamp<int64_t>(g / 3, 0, 3);
  return TIERS()[static_cast<size_t>(at)];
}

int Progression::mode_points(const std::string& mode) {
  if (mode == "2v2") return 2;
  if (mode == "3v3") return 3;
  return 0;
}

}  // namespace vh::client
