#include "sim/SimReplay.h"

#include <cstdio>

namespace vh {

namespace {
const Value& arg(const Value& args, size_t i) {
  return args.is_array() && i < args.size() ? args[i] : null_value();
}
std::string text_arg(const Value& args, size_t i) {
  const Value& v = arg(args, i);
  return v.is_string() ? v.get<std::string>() : "";
}
int64_t whole_arg(const Value& args, size_t i) { return whole_of(arg(args, i), 0); }
}  // namespace

CommandResult run_command(Simulation& sim, int64_t player, const std::string& name, const Value& args) {
  if (name == "create_units") return sim.cmd_create_units(player, text_arg(args, 0), whole_arg(args, 1));
  if (name == "send_group") return sim.cmd_send_group(player, whole_arg(args, 0), text_arg(args, 1));
  if (name == "split") {
    const Value& counts = arg(args, 1);
    return sim.cmd_split(player, whole_arg(args, 0), counts.is_object() ? counts : empty_object(),
                         text_arg(args, 2));
  }
  if (name == "upgrade_unit") return sim.cmd_upgrade_unit(player, text_arg(args, 0));
  if (name == "upgrade_building") return sim.cmd_upgrade_building(player, text_arg(args, 0));
  if (name == "build") return sim.cmd_build(player, text_arg(args, 0), text_arg(args, 1));
  if (name == "send_hero") return sim.cmd_send_hero(player, text_arg(args, 0));
  if (name == "send_king") return sim.cmd_send_king(player, text_arg(args, 0));
  if (name == "cast_hero") return sim.cmd_cast_hero(player);
  if (name == "summon_dragon") return sim.cmd_summon_dragon(player, text_arg(args, 0));
  return Simulation::_fail("unknown command: " + name);
}

std::string digest_hex(uint64_t digest) {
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
