#pragma once
// Levels and grades outside a match: the experience curve and the grade
// thresholds of data/progression.json turn an account's experience total
// into a level and a place inside it, and a grade index into a tier. A
// progression block sent by the backend always wins over the one computed
// here. One instance per data folder; the file is read at first use and
// kept once it parsed to a non-empty object (while it is missing, the
// defaults serve and the file is looked for again at the next use).

#include <cstdint>
#include <string>
#include <vector>

#include "core/Value.h"

namespace vh::client {

class Progression {
 public:
  static constexpr int64_t DEFAULT_LEVEL_BASE = 1000;
  static constexpr int64_t DEFAULT_LEVEL_STEP = 2000;
  static constexpr int64_t DEFAULT_MAX_LEVEL = 50;

  /// Reads <data_dir>/progression.json (the packaged data folder when empty).
  explicit Progression(std::string data_dir = {});

  /// The file's object; an empty object when it is missing or not one.
  const Value& config();
  int64_t max_level();
  /// The experience `level` asks for; 0 at or above the highest level.
  int64_t xp_for_level(int64_t level);
  /// {"level", "xp", "xp_in_level", "xp_for_level"} of a total.
  Value describe(int64_t total_xp);
  /// The payload's own non-empty "progression" block, else `describe` of
  /// its "xp".
  Value of(const Value& payload);
  /// The highest grade index whose threshold the rating reaches; 0 below all.
  int64_t grade_of(int64_t rating);
  /// The tiers the grades fall in, three grades each, lowest first.
  static const std::vector<std::string>& TIERS();
  /// "" for a null grade, else "bronze", "silver", "gold" or "master".
  static std::string tier_suffix(const Value& grade);
  /// The ornament dots of a ranked mode: 2 for "2v2", 3 for "3v3", else 0.
  static int mode_points(const std::string& mode);

  /// Where the file is read from now on (the packaged data folder when
  /// empty); forgets what was kept.
  void set_data_dir(const std::string& dir);

 private:
  int64_t curve_value(const char* key, int64_t def);

  std::string dir_;
  Value held_ = Value::object();
  bool loaded_ = false;
};

}  // namespace vh::client
