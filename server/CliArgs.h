#pragma once
// Options of the headless programs: two dashes, the option's name, then its
// value as the next argument, typed by the kind of the option's default
// (whole number, real, or text). Unknown options and options without a
// value are reported and skipped; a later occurrence overrides an earlier one.
//
// A program declares its options once, as a table of name, default and one
// line of help; the parser, the strict parser and the `--help` text all read
// that table.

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
  /// program name). A value that does not read as a number gives 0.
  static Value parse(const Value& defaults, const std::vector<std::string>& args);
  static Value parse(const Value& defaults, int argc, char** argv);

  /// The table's defaults as one object, in table order.
  static Value defaults_of(const CliTable& table);

  /// Like `parse`, but refuses instead of skipping: an unknown option, a
  /// missing value or a value that is not wholly a number of the option's
  /// kind leaves `error` naming the option (the result is then the defaults).
  static Value parse_strict(const CliTable& table, const std::vector<std::string>& args, std::string& error);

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
