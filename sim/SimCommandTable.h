#pragma once
// The player commands, one row each: the name, the kinds of its positional
// arguments and the call into the match. Replays are read, written and
// played by this table, and the match wire checks commands against it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Value.h"

namespace vh {

class Simulation;

/// The kind of one command argument.
enum class ArgKind { TEXT, WHOLE, DICT };

/// The positional arguments of one command, read by kind. An argument that
/// is absent or of another kind reads as its kind's default: "", 0 (the
/// whole part of a real), an empty record.
class CommandArgs {
 public:
  explicit CommandArgs(const Value& args) : args_(args) {}
  std::string text(size_t i) const;
  int64_t whole(size_t i) const;
  const Value& dict(size_t i) const;

 private:
  const Value& at(size_t i) const;
  const Value& args_;
};

/// One row of the command table.
struct CommandSpec {
  const char* name;
  std::vector<ArgKind> args;
  /// Calls the engine command `cmd_<name>` for `player`; returns its result record.
  Value (*run)(Simulation& sim, int64_t player, const CommandArgs& args);
};

/// The ten commands, in table order.
const std::vector<CommandSpec>& command_table();
/// The row named `name`, or nullptr.
const CommandSpec* find_command(std::string_view name);

/// Runs the command named `name` with positional arguments (see CommandArgs);
/// an unknown name is refused with "unknown command: " and the name.
Value run_command(Simulation& sim, int64_t player, const std::string& name, const Value& args);

}  // namespace vh
