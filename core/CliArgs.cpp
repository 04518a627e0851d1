/*
 * Turns command-line arguments into an object of option values and prints help from the same
 * option table. Both walks start from the defaults and overwrite them from left to right. The
 * lenient one hands what it cannot use to a callback, while the strict one stops at the first
 * problem and returns the bare defaults. The public parse methods are thin wrappers over these two
 * walks, and nothing is kept between calls.
 */
#include "core/CliArgs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>

namespace vh {

namespace {

// The longest leading number of the text, as strtod/strtoll read it; 0 when none.
Value convert(const Value& def, const std::string& text) {
  // Reading stops at the first character that does not fit, so with a whole-number default "12abc"
  // gives 12 and "1e3" gives 1.
  if (def.is_number_integer()) {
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

// The value when the whole text reads as a number of the default's kind
// (or any text for a text option); a discarded value otherwise.
Value convert_whole(const Value& def, const std::string& text) {
  if (!def.is_number()) return text;
  // strtoll and strtod skip leading white space, and an empty text would pass the end test below
  // as 0, so both are refused first.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return Value::value_t::discarded;
  const char* s = text.c_str();
  char* end = nullptr;
  // The conversions set errno on a range error but do not clear it on success, so an older ERANGE
  // would refuse a good number.
  errno = 0;
  if (def.is_number_integer()) {
    const long long v = std::strtoll(s, &end, 10);
    if (*end != '\0' || errno == ERANGE) return Value::value_t::discarded;
    return static_cast<int64_t>(v);
  }
  const double v = std::strtod(s, &end);
  // v != v holds only for NaN, which strtod reads from the text "nan".
  if (*end != '\0' || errno == ERANGE || v != v) return Value::value_t::discarded;
  return v;
}

const CliOption* find_option(const CliTable& table, const std::string& arg) {
  // A bare "--" has no name and therefore matches no option. The pointer returned below refers
  // into the caller's table.
  if (arg.size() <= 2 || arg.compare(0, 2, "--") != 0) return nullptr;
  for (const CliOption& o : table)
    if (o.name == arg.substr(2)) return &o;
  return nullptr;
}

std::string shown_default(const Value& v) {
  if (v.is_string()) return v.dump();  // quoted
  if (v.is_number_float()) {
    std::ostringstream s;
    s << v.get<double>();
    std::string text = s.str();
    // Keeps a real default recognisable as one: 2.0 streams as "2" and is shown as "2.0", while
    // "0.5" and "1e+06" stay as they are.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
  }
  return v.dump();
}

// The lenient walk: each argument it skips goes to `skip`.
Value parse_lenient(const Value& defaults, const std::vector<std::string>& args,
                    const std::function<void(const std::string&)>& skip) {
  Value out = defaults;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The next argument is taken as the value whatever it looks like, so "-5" or a text with
    // dashes works. A known option at the very end has no value and goes to skip.
    if (a.size() > 2 && a.compare(0, 2, "--") == 0 && has_key(defaults, a.substr(2)) && i + 1 < args.size()) {
      const std::string key = a.substr(2);
      out[key] = convert(defaults[key], args[i + 1]);
      ++i;
      continue;
    }
    // Only this one argument is skipped; what follows an unknown option is then looked at by
    // itself.
    skip(a);
  }
  return out;
}

// The strict walk; `operands` null when the program takes none.
Value parse_refusing(const CliTable& table, const std::vector<std::string>& args, std::string& error,
                     std::vector<std::string>* operands) {
  Value defaults = Value::object();
  for (const CliOption& o : table) defaults[o.name] = o.fallback;
  // Kept apart from the defaults so that an error late in the line can discard the values already
  // read.
  Value out = defaults;
  error.clear();
  if (operands) operands->clear();
  for (size_t i = 0; i < args.size(); ++i) {
    // Reached only where an option is expected, because a value is consumed together with its
    // option below. A single dash does not make an option, so "-v" is an operand here.
    if (operands && args[i].compare(0, 2, "--") != 0) {
      operands->push_back(args[i]);
      continue;
    }
    const CliOption* o = find_option(table, args[i]);
    if (!o) {
      error = "unknown option " + args[i] + " (--help lists the options)";
      break;
    }
    if (i + 1 >= args.size()) {
      error = args[i] + " needs a value";
      break;
    }
    const std::string& text = args[++i];
    Value v = convert_whole(o->fallback, text);
    if (v.is_discarded()) {
      error = "--" + o->name + " takes " + (o->fallback.is_number_integer() ? "a whole number" : "a number") +
              " (got \"" + text + "\")";
      break;
    }
    out[o->name] = std::move(v);
  }
  if (error.empty()) return out;
  if (operands) operands->clear();
  return defaults;
}

}  // namespace

Value CliArgs::parse(const Value& defaults, const std::vector<std::string>& args) {
  return parse_lenient(defaults, args, [](const std::string& a) { std::cerr << "unknown option or missing value: " << a << "\n"; });
}

Value CliArgs::parse(const Value& defaults, int argc, char** argv) { return parse(defaults, args_of(argc, argv)); }

Value CliArgs::parse(const CliTable& table, const std::vector<std::string>& args, std::vector<std::string>& skipped) {
  skipped.clear();
  return parse_lenient(defaults_of(table), args, [&](const std::string& a) { skipped.push_back(a); });
}

Value CliArgs::defaults_of(const CliTable& table) {
  Value out = Value::object();
  for (const CliOption& o : table) out[o.name] = o.fallback;
  return out;
}

Value CliArgs::parse_strict(const CliTable& table, const std::vector<std::string>& args, std::string& error) {
  return parse_refusing(table, args, error, nullptr);
}

Value CliArgs::parse_strict(const CliTable& table, const std::vector<std::string>& args, std::string& error,
                            std::vector<std::string>& operands) {
  return parse_refusing(table, args, error, &operands);
}

bool CliArgs::wants_help(const CliTable& table, const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") return true;
    // Steps over the value as the parsers do, so a "--help" given as the value of a known option
    // does not ask for help.
    if (find_option(table, args[i]) && i + 1 < args.size()) ++i;  // skip the option's value
  }
  return false;
}

std::string CliArgs::help_text(const std::string& usage, const std::string& summary, const CliTable& table) {
  size_t width = std::string("--help, -h").size();
  // The 2 is for the dashes and the 1 for the space between name and default, matching the text
  // padded below.
  for (const CliOption& o : table) width = std::max(width, o.name.size() + 2 + 1 + shown_default(o.fallback).size());
  auto pad = [&](std::string left) {
    left.resize(std::max(left.size(), width), ' ');
    return left;
  };
  std::string out = "usage: " + usage + "\n" + summary + "\n\noptions (default shown):\n";
  for (const CliOption& o : table) out += "  " + pad("--" + o.name + " " + shown_default(o.fallback)) + "  " + o.help + "\n";
  out += "  " + pad("--help, -h") + "  print this help and exit\n";
  return out;
}

bool CliArgs::answer_help(const CliTable& table, const std::vector<std::string>& args, const std::string& usage,
                          const std::string& summary) {
  if (!wants_help(table, args)) return false;
  std::cout << help_text(usage, summary, table);
  return true;
}

std::vector<std::string> CliArgs::args_of(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

}  // namespace vh
