#pragma once
// Options of the headless programs: two dashes, the option's name, then its
// value as the next argument, typed by the kind of the option's default
// (whole number, real, or text). Unknown options and options without a
// value are reported and skipped; a later occurrence overrides an earlier one.

#include <string>
#include <vector>

#include "core/Value.h"

namespace vh {

/// The option parser.
class CliArgs {
 public:
  /// The defaults overridden by `args` (the user arguments, without the
  /// program name). A value that does not read as a number gives 0.
  static Value parse(const Value& defaults, const std::vector<std::string>& args);
  static Value parse(const Value& defaults, int argc, char** argv);
};

}  // namespace vh
