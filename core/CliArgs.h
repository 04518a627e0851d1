#pragma once
// Options of every program: two dashes, the option's name, then its value
// as the next argument, typed by the kind of the option's default (whole
// number, real, or text). A later occurrence overrides an earlier one.
//
// A program declares its options once, as a table of name, default and one
// line of help; the parsers and the `--help` text all read that table. The
// lenient parse reports unknown options and options without a value and
// skips them; the strict parse refuses them, naming the option. Programs
// that take operands (folders, files, a mode) get them, in order, from the
// strict parse: every argument that does not start with two dashes.

#include <string>
#include <vector>

#include "core/Value.h"

namespace vh {

/// One option of a program: its name (without the dashes), its default
/// (whose kind types the value) and one line saying what it does.
struct CliOption {
  std::string name;
  Value fallback;
  std::string help;
};
using CliTable = std::vector<CliOption>;

/// The option parser.
class CliArgs {
 public:
  /// The defaults overridden by `args` (the user arguments, without the
  /// program name). A value that does not read as a number gives 0. Each
  /// skipped argument is reported on the error stream as "unknown option or
  /// missing value: ARG".
  static Value parse(const Value& defaults, const std::vector<std::string>& args);
  static Value parse(const Value& defaults, int argc, char** argv);

  /// Like `parse` on the table's defaults, but the skipped arguments are
  /// handed back in `skipped`, in order, instead of being reported.
  static Value parse(const CliTable& table, const std::vector<std::string>& args, std::vector<std::string>& skipped);

  /// The table's defaults as one object, in table order.
  static Value defaults_of(const CliTable& table);

  /// Like `parse`, but refuses instead of skipping: an unknown option, a
  /// missing value or a value that is not wholly a number of the option's
  /// kind leaves `error` naming the option (the result is then the defaults).
  static Value parse_strict(const CliTable& table, const std::vector<std::string>& args, std::string& error);

  /// Like `parse_strict`, but an argument that does not start with "--"
  /// where an option is expected is an operand, handed back in `operands`
  /// in order (empty when there is an error).
  static Value parse_strict(const CliTable& table, const std::vector<std::string>& args, std::string& error,
                            std::vector<std::string>& operands);

  /// True when "--help" or "-h" stands where an option is expected (not as
  /// the value of another option).
  static bool wants_help(const CliTable& table, const std::vector<std::string>& args);

  /// The help text: the usage line, the summary, then one line per option
  /// with its default.
  static std::string help_text(const std::string& usage, const std::string& summary, const CliTable& table);

  /// When `wants_help`, prints the help text to the standard output and
  /// gives true (the program then exits 0).
  static bool answer_help(const CliTable& table, const std::vector<std::string>& args, const std::string& usage,
                          const std::string& summary);

  /// The user arguments, without the program name.
  static std::vector<std::string> args_of(int argc, char** argv);
};

}  // namespace vh
