/*
 * Walks a player through a list of JSON steps, comparing the active step's goal with match
 * snapshots. start() fills the list and sets running; from then on advance() moves the index, and
 * on_snapshot() calls it when goal_met() says yes. Moving past the last step ends the run and
 * stores the done flag, which skip() stores at once. Title, text and goal are read through
 * current(), which yields an empty object when no step is active.
 */
#include "client/match/Tutorial.h"

#include <iostream>

#include "client/services/ClientSettings.h"
#include "client/services/I18n.h"
#include "core/ProgramPaths.h"
#include "core/TextFormat.h"
#include "core/WholeFile.h"

namespace vh::client {

namespace {

template <typename List, typename F>
int64_t count_of(const List& list, F&& pred) {
  int64_t n = 0;
  for (const auto& e : list)
    if (pred(e)) ++n;
  return n;
}

bool any_grade_above_zero(const std::vector<std::pair<std::string, int64_t>>& grades) {
  for (const auto& [type, grade] : grades)
    if (grade > 0) return true;
  return false;
}

}  // namespace

Tutorial::Tutorial(ClientSettings& settings, const I18n& i18n) : settings_(settings), i18n_(i18n) {}

bool Tutorial::was_completed() {
  const Value v = settings_.value(DONE_KEY);
  // A stored value that is not a boolean counts as not completed.
  return v.is_boolean() && v.get<bool>();
}

void Tutorial::mark_completed(bool done) { settings_.set_value(DONE_KEY, done); }

// Judges this one snapshot and remembers nothing, so a condition that held earlier but has since
// lapsed is not met. A goal without a count needs 1.
bool Tutorial::goal_met(const Value& goal, const MatchSnapshot& state, int64_t my_id) {
  const std::string type = read_text(goal, "type");
  const int64_t count = read_whole(goal, "count", 1);
  const SnapshotPlayer* me = state.player(my_id);
  auto mine = [&](const auto& e) { return e.owner == my_id; };
  if (type == "garrison") {
    // A player absent from the snapshot gets an empty castle name and so 0 units. Otherwise the
    // units of the player's groups at the castle are summed: groups of 3 and 4 meet a count of 7.
    const std::string castle = me ? me->castle : std::string();
    int64_t units = 0;
    if (!castle.empty())
      for (const SnapshotGroup& g : state.groups)
        if (mine(g) && g.node == castle)
          for (const auto& [t, n] : g.units) units += n;
    return units >= count;
  }
  // The count is not read here: one such group is enough.
  if (type == "group_on_road")
    return count_of(state.groups, [&](const SnapshotGroup& g) { return mine(g) && g.state == 1; }) > 0;
  if (type == "nodes_owned") return count_of(state.nodes, mine) >= count;
  if (type == "building_owned") return count_of(state.buildings, mine) >= count;
  if (type == "any_upgrade") return me && (any_grade_above_zero(me->unit_grades) || any_grade_above_zero(me->building_grades));
  if (type == "match_over") return state.match_over;
  return false;  // "acknowledge" and anything unknown never fall on a snapshot
}

bool Tutorial::start() {
  const std::string path = script_path.empty() ? packaged_data_dir() + "/tutorial.json" : script_path;
  steps.clear();
  const std::optional<std::string> text = read_whole_file(path);
  if (!text) {
    std::cerr << format_text("tutorial: no script at %s", {path}) << "\n";
    return false;
  }
  const Value script = parse_json(*text);
  if (!script.is_object()) {
    std::cerr << format_text("tutorial: %s is not a JSON object", {path}) << "\n";
    return false;
  }
  const Value& list = member(script, "steps");
  // Entries lacking a title or a goal are dropped silently, so index and progress_text() count
  // only the kept steps.
  if (list.is_array())
    for (const Value& s : list)
      if (s.is_object() && has_key(s, "title") && has_key(s, "goal")) steps.push_back(s);
  if (steps.empty()) return false;
  index = 0;
  running = true;
  return true;
}

void Tutorial::skip() {
  stop();
  mark_completed(true);
}

void Tutorial::advance() {
  if (!running) return;
  ++index;
  // With 5 steps, advancing from index 4 gives 5, which ends the run.
  if (index >= static_cast<int64_t>(steps.size())) {
    running = false;
    mark_completed(true);
  }
}

Value Tutorial::current() const {
  if (!running || index < 0 || index >= static_cast<int64_t>(steps.size())) return Value::object();
  return steps[static_cast<size_t>(index)];
}

std::string Tutorial::title() const {
  const Value c = current();
  return c.empty() ? "" : i18n_.t(read_text(c, "title"));
}

std::string Tutorial::text() const {
  const Value c = current();
  return c.empty() ? "" : i18n_.t(read_text(c, "text"));
}

std::string Tutorial::progress_text() const {
  const int64_t n = static_cast<int64_t>(steps.size());
  // After the last step index equals n, so the minimum keeps the text at 5/5 instead of 6/5.
  return format_text("%d/%d", {std::min(index + 1, n), n});
}

bool Tutorial::waits_for_click() const { return read_text(object_at(current(), "goal"), "type") == "acknowledge"; }

bool Tutorial::on_snapshot(const MatchSnapshot& state, int64_t my_id) {
  if (!running || state.empty) return false;
  bool fell = false;
  // One snapshot can complete several steps in a row. The loop stops at the first unmet goal, at a
  // step waiting for a click, or when advance() ends the run.
  while (running && !waits_for_click() && goal_met(object_at(current(), "goal"), state, my_id)) {
    advance();
    fell = true;
  }
  return fell;
}

}  // namespace vh::client
