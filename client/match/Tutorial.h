#pragma once
// The tutorial of a training match: a script of steps read from
// data/tutorial.json, each with a title, an instruction and a goal. A goal
// is a click on the banner's continue button or a condition on the player's
// own team snapshot, read from its records on every snapshot; the tutorial
// moves on by itself when the condition holds. Finishing or skipping it is remembered
// in the setting "tutorial_done"; its texts are shown in the client's language.

#include <cstdint>
#include <string>
#include <vector>

#include "client/match/MatchSnapshot.h"
#include "core/Value.h"

namespace vh::client {

class ClientSettings;
class I18n;

/// The tutorial script and where the player is in it.
class Tutorial {
 public:
  static constexpr const char* DATA_PATH = "data/tutorial.json";
  static constexpr const char* DONE_KEY = "tutorial_done";

  /// Remembered in `settings`, shown in `i18n`'s language (both outlive it).
  Tutorial(ClientSettings& settings, const I18n& i18n);

  bool was_completed();
  void mark_completed(bool done = true);
  /// Whether a goal of that type is met by the snapshot for that player.
  static bool goal_met(const Value& goal, const MatchSnapshot& state, int64_t my_id);

  /// Loads the script; false when it has no step. Else starts at step 0.
  bool start();
  void stop() { running = false; }
  void skip();
  void advance();
  Value current() const;
  std::string title() const;
  std::string text() const;
  std::string progress_text() const;
  bool waits_for_click() const;
  /// Moves past every step whose goal the snapshot already meets; true when
  /// at least one step fell.
  bool on_snapshot(const MatchSnapshot& state, int64_t my_id);

  /// The script file (the packaged one unless set).
  std::string script_path;

  std::vector<Value> steps;
  int64_t index = 0;
  bool running = false;

 private:
  ClientSettings& settings_;
  const I18n& i18n_;
};

}  // namespace vh::client
