/*
 * Maps command names to the Simulation methods that carry them out. run_command finds the entry by
 * name and calls its function with a CommandArgs, which reads loosely typed arguments and puts a
 * default in place of a missing or wrongly typed one. The cmd_ methods therefore get values of the
 * right type but must still judge their meaning.
 */
#include "sim/SimCommandTable.h"

#include "sim/Simulation.h"

namespace vh {

// A missing argument, or args that are not an array, gives the null value, so the typed readers
// need no bounds checks.
const Value& CommandArgs::at(size_t i) const {
  return args_.is_array() && i < args_.size() ? args_[i] : null_value();
}

std::string CommandArgs::text(size_t i) const {
  const Value& v = at(i);
  return v.is_string() ? v.get<std::string>() : "";
}

int64_t CommandArgs::whole(size_t i) const { return whole_of(at(i), 0); }

// May return a reference to the shared empty object, so the result is for reading only.
const Value& CommandArgs::dict(size_t i) const {
  const Value& v = at(i);
  return v.is_object() ? v : empty_object();
}

// Built once, on first use, and kept until the program ends, so pointers from find_command stay
// valid. The kinds listed must match the reader and position used in each function.
const std::vector<CommandSpec>& command_table() {
  using K = ArgKind;
  using A = const CommandArgs&;
  static const std::vector<CommandSpec> table = {
      {"create_units", {K::TEXT, K::WHOLE},
       [](Simulation& s, int64_t p, A a) { return s.cmd_create_units(p, a.text(0), a.whole(1)); }},
      {"send_group", {K::WHOLE, K::TEXT},
       [](Simulation& s, int64_t p, A a) { return s.cmd_send_group(p, a.whole(0), a.text(1)); }},
      {"split", {K::WHOLE, K::DICT, K::TEXT},
       [](Simulation& s, int64_t p, A a) { return s.cmd_split(p, a.whole(0), a.dict(1), a.text(2)); }},
      {"upgrade_unit", {K::TEXT},
       [](Simulation& s, int64_t p, A a) { return s.cmd_upgrade_unit(p, a.text(0)); }},
      {"upgrade_building", {K::TEXT},
       [](Simulation& s, int64_t p, A a) { return s.cmd_upgrade_building(p, a.text(0)); }},
      {"build", {K::TEXT, K::TEXT},
       [](Simulation& s, int64_t p, A a) { return s.cmd_build(p, a.text(0), a.text(1)); }},
      {"send_hero", {K::TEXT},
       [](Simulation& s, int64_t p, A a) { return s.cmd_send_hero(p, a.text(0)); }},
      {"send_king", {K::TEXT},
       [](Simulation& s, int64_t p, A a) { return s.cmd_send_king(p, a.text(0)); }},
      {"cast_hero", {},
       [](Simulation& s, int64_t p, A) { return s.cmd_cast_hero(p); }},
      {"summon_dragon", {K::TEXT},
       [](Simulation& s, int64_t p, A a) { return s.cmd_summon_dragon(p, a.text(0)); }},
  };
  return table;
}

// Names must match exactly; nullptr means there is no such command.
const CommandSpec* find_command(std::string_view name) {
  for (const CommandSpec& c : command_table())
    if (name == c.name) return &c;
  return nullptr;
}

Value run_command(Simulation& sim, int64_t player, const std::string& name, const Value& args) {
  const CommandSpec* spec = find_command(name);
  // An unknown name gives an ordinary failed result, and the match is left untouched.
  if (!spec) return Simulation::_fail("unknown command: " + name);
  return spec->run(sim, player, CommandArgs(args));
}

}  // namespace vh
