/*
 * Copies the defaults, then walks the arguments and overwrites the options it recognises,
 * converting each value to the kind of its default.
 */
#include "server/CliArgs.h"

#include <cstdlib>
#include <iostream>

namespace vh {

namespace {

// The longest leading number of the text, as strtod/strtoll read it; 0 when none.
Value convert(const Value& def, const std::string& text) {
  if (def.is_number_integer()) {
    // Trailing text is ignored: "12abc" gives 12.
    const char* s = text.c_str();
    char* end = nullptr;
    long long v = std::strtoll(s, &end, 10);
    if (end == s) return int64_t{0};
    return static_cast<int64_t>(v);
  }
  if (def.is_number_float()) {
    const char* s = text.c_str();
    char* end = nullptr;
    double v = std::strtod(s, &end);
    if (end == s) return 0.0;
    return v;
  }
  return text;
}

}  // namespace

Value CliArgs::parse(const Value& defaults, const std::vector<std::string>& args) {
  Value out = defaults;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The next argument is taken as the value even if it starts with dashes. With a whole-number
    // `port`, "--port --map x" sets `port` to 0 and then reports "x".
    if (a.size() > 2 && a.compare(0, 2, "--") == 0 && has_key(defaults, a.substr(2)) && i + 1 < args.size()) {
      const std::string key = a.substr(2);
      out[key] = convert(defaults[key], args[i + 1]);
      ++i;
      continue;
    }
    std::cerr << "unknown option or missing value: " << a << "\n";
  }
  return out;
}

Value CliArgs::parse(const Value& defaults, int argc, char** argv) {
  std::vector<std::string> args;
  // Starts at 1 to leave out the program name.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return parse(defaults, args);
}

}  // namespace vh
