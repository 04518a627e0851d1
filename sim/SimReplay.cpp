/*
 * Converts recorded matches between JSON values and Replay records, and plays a record back on a
 * new Simulation. from_value checks the format mark and the order of the commands, and play_replay
 * relies on that order because it walks the list with a single forward cursor. The expected events
 * and digest are only carried along here: playback returns the finished match and leaves the
 * comparison to its caller.
 */
#include "sim/SimReplay.h"

#include <cstdio>

namespace vh {

std::string digest_hex(uint64_t digest) {
  // Sixteen digits and the terminating null; short values are padded with zeros, so 255 gives
  // 00000000000000ff.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(digest));
  return buf;
}

std::optional<Replay> Replay::from_value(const Value& v, std::string& error) {
  if (!v.is_object() || read_text(v, "format") != "vh-replay-1") {
    error = "not a replay record (format must be \"vh-replay-1\")";
    return std::nullopt;
  }
  Replay r;
  r.map_id = read_text(v, "map");
  r.players = read_whole(v, "players", 2);
  if (member(v, "loadout").is_array()) r.loadout = member(v, "loadout");
  r.ticks = read_whole(v, "ticks", 0);
  const Value& cmds = member(v, "commands");
  if (!cmds.is_array()) {
    error = "replay: \"commands\" must be a list";
    return std::nullopt;
  }
  int64_t last_tick = 0;
  for (const Value& c : cmds) {
    ReplayCommand rc;
    rc.tick = read_whole(c, "tick", -1);
    rc.player = read_whole(c, "player", -1);
    rc.name = read_text(c, "cmd");
    if (member(c, "args").is_array()) rc.args = member(c, "args");
    // Equal ticks pass, so several commands may share one. As last_tick starts at 0, the -1 read
    // for a missing tick is rejected too.
    if (rc.tick < last_tick || rc.tick > r.ticks) {
      error = "replay: command ticks must be in order and within \"ticks\"";
      return std::nullopt;
    }
    last_tick = rc.tick;
    r.commands.push_back(std::move(rc));
  }
  const Value& expect = object_at(v, "expect");
  if (member(expect, "events").is_array()) r.expect_events = member(expect, "events");
  r.expect_digest = read_text(expect, "digest");
  return r;
}

Value Replay::to_value() const {
  Value v = {{"format", "vh-replay-1"}, {"map", map_id}, {"players", players},
             {"loadout", loadout},      {"ticks", ticks}};
  Value cmds = Value::array();
  for (const ReplayCommand& c : commands)
    cmds.push_back({{"tick", c.tick}, {"player", c.player}, {"cmd", c.name}, {"args", c.args}});
  v["commands"] = std::move(cmds);
  v["expect"] = {{"events", expect_events}, {"digest", expect_digest}};
  return v;
}

Simulation play_replay(const Replay& replay, std::shared_ptr<const SimData> data,
                       std::shared_ptr<const SimMap> map) {
  Simulation sim = Simulation::create(std::move(data), std::move(map), replay.players, replay.loadout);
  size_t next = 0;
  // With ticks = 2 the loop visits t = 0, 1 and 2 but steps only twice, so a command stamped 2
  // still acts on the final state.
  for (int64_t t = 0; t <= replay.ticks; ++t) {
    while (next < replay.commands.size() && replay.commands[next].tick == t) {
      const ReplayCommand& c = replay.commands[next++];
      run_command(sim, c.player, c.name, c.args);
    }
    if (t < replay.ticks) sim.step();
  }
  return sim;
}

}  // namespace vh
