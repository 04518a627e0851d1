// The option parser every program declares its options to: each value is
// typed by the kind of its default (whole number, real, text), unknown
// options, stray values and a trailing option without value are logged and
// skipped alone (or handed back), and a later occurrence wins; the strict
// parse refuses them, naming the option, and keeps a program's operands.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/CliArgs.h"
#include "core/Value.h"

namespace vh {
namespace {

/// Captures what is written to std::cerr while it lives.
class CerrCapture {
 public:
  // The swap happens in the member initialiser: rdbuf installs buffer_ as the target of cerr and
  // returns the previous target, which old_ keeps for the destructor.
  CerrCapture() : old_(std::cerr.rdbuf(buffer_.rdbuf())) {}
  // The body runs before the members are destroyed, so cerr has its old buffer back before buffer_
  // goes away. Captures that overlap must end in reverse order of creation, as nested scopes do.
  ~CerrCapture() { std::cerr.rdbuf(old_); }
  // Splits a copy of the captured text, so it can be called repeatedly while the capture goes on.
  // A final newline adds no empty last line, and an untouched capture gives an empty vector.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::istringstream in(buffer_.str());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

 private:
  // Must stay declared before old_: members are initialised in declaration order, and the
  // initialiser of old_ already uses buffer_.
  std::ostringstream buffer_;
  std::streambuf* old_;
};

/// One default of each kind.
Value defaults() { return {{"port", int64_t{8910}}, {"scale", 1.0}, {"map", "map_1v1"}}; }

/// The defaults with some keys replaced.
Value with(const Value& changes) {
  // Assigning by key overwrites a default, but a key the defaults lack would be added. A misspelt
  // key in a table row therefore shows up as a failed comparison.
  Value v = defaults();
  for (auto it = changes.begin(); it != changes.end(); ++it) v[it.key()] = it.value();
  return v;
}

// The start of a log line, up to and including the space before the argument. Whole lines are
// compared, so a change of wording in the parser has to be made here too.
const std::string UNKNOWN = "unknown option or missing value: ";

struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  // The complete result, not just the changed keys, so a row also proves that the other options
  // kept their defaults.
  Value expected;
  std::vector<std::string> logged;  ///< arguments reported as unknown, in order
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class CliArgsParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CliArgsParse, TypesByTheDefaultAndLogsWhatItSkips) {
  const ParseCase& c = GetParam();
  Value got;
  std::vector<std::string> lines;
  {
    // The capture lives just for the parse. Its lines have to be copied out inside this block, and
    // cerr is normal again before the expectations run.
    CerrCapture capture;
    got = CliArgs::parse(defaults(), c.args);
    lines = capture.lines();
  }
  EXPECT_TRUE(same_value(got, c.expected)) << "got " << got.dump() << "\nwant " << c.expected.dump();
  std::vector<std::string> want;
  // One log line is expected per skipped argument, in argument order: "--bogus 5" gives two lines,
  // one ending in --bogus and one ending in 5.
  for (const std::string& a : c.logged) want.push_back(UNKNOWN + a);
  EXPECT_EQ(lines, want);
}

// The lambda at the end turns each row's name into part of the test name, so names must be unique
// and made of letters, digits and underscores. Two rows fix how arguments pair up. In "--bogus
// --port 7" the unknown option claims nothing after it, so port still becomes 7. In "--map --port
// 5" the map takes the text "--port", and the 5 is left over.
INSTANTIATE_TEST_SUITE_P(
    Table, CliArgsParse,
    ::testing::Values(
        ParseCase{"nothing_keeps_the_defaults", {}, defaults(), {}},
        ParseCase{"whole_number", {"--port", "9000"}, with({{"port", int64_t{9000}}}), {}},
        ParseCase{"negative_whole_number", {"--port", "-1"}, with({{"port", int64_t{-1}}}), {}},
        ParseCase{"text_for_a_whole_number_gives_0", {"--port", "abc"}, with({{"port", int64_t{0}}}), {}},
        ParseCase{"empty_value_for_a_whole_number_gives_0", {"--port", ""}, with({{"port", int64_t{0}}}), {}},
        ParseCase{"whole_value_for_a_real_stays_a_real", {"--scale", "2"}, with({{"scale", 2.0}}), {}},
        ParseCase{"real", {"--scale", "-0.25"}, with({{"scale", -0.25}}), {}},
        ParseCase{"text_for_a_real_gives_0", {"--scale", "fast"}, with({{"scale", 0.0}}), {}},
        ParseCase{"number_for_a_text_stays_a_text", {"--map", "42"}, with({{"map", "42"}}), {}},
        ParseCase{"empty_text", {"--map", ""}, with({{"map", ""}}), {}},
        ParseCase{"every_kind_at_once",
                  {"--map", "map_2v2", "--scale", "0.5", "--port", "1"},
                  with({{"map", "map_2v2"}, {"scale", 0.5}, {"port", int64_t{1}}}),
                  {}},
        ParseCase{"later_occurrence_wins", {"--port", "1", "--port", "2"}, with({{"port", int64_t{2}}}), {}},
        ParseCase{"unknown_option_with_value_logs_both", {"--bogus", "5"}, defaults(), {"--bogus", "5"}},
        ParseCase{"unknown_option_then_known_one",
                  {"--bogus", "--port", "7"},
                  with({{"port", int64_t{7}}}),
                  {"--bogus"}},
        ParseCase{"names_are_case_sensitive", {"--PORT", "5"}, defaults(), {"--PORT", "5"}},
        ParseCase{"one_dash_is_not_an_option", {"-port", "5"}, defaults(), {"-port", "5"}},
        ParseCase{"two_dashes_alone", {"--"}, defaults(), {"--"}},
        ParseCase{"trailing_option_without_value", {"--scale", "3", "--port"}, with({{"scale", 3.0}}), {"--port"}},
        ParseCase{"stray_value_is_skipped_alone", {"stray", "--port", "5"}, with({{"port", int64_t{5}}}), {"stray"}},
        ParseCase{"value_is_the_next_argument_whatever_it_looks_like",
                  {"--map", "--port", "5"},
                  with({{"map", "--port"}}),
                  {"5"}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(CliArgsParseArgv, SkipsTheProgramName) {
  std::vector<std::string> storage{"/usr/bin/match_server", "--port", "4000", "--map", "map_3v3"};
  std::vector<char*> argv;
  // The pointers refer to the characters inside storage, which must not grow or be reassigned
  // until the parse is done. The non-const data() supplies the char* that an argv needs.
  for (std::string& s : storage) argv.push_back(s.data());
  // The null entry follows the convention for argv and is not counted: argc is 5 here while the
  // array has 6 entries.
  argv.push_back(nullptr);
  CerrCapture capture;
  const Value got = CliArgs::parse(defaults(), static_cast<int>(storage.size()), argv.data());
  EXPECT_TRUE(same_value(got, with({{"port", int64_t{4000}}, {"map", "map_3v3"}}))) << got.dump();
  // A program name treated as an argument would have been logged as a stray value.
  EXPECT_TRUE(capture.lines().empty());
}

TEST(CliArgsParseArgv, KeepsTheKeyOrderOfTheDefaults) {
  CerrCapture capture;
  // The options come in the opposite order to the defaults (map, then port), so a result built in
  // argument order would fail the comparison below.
  const Value got = CliArgs::parse(defaults(), {"--map", "x", "--port", "1"});
  std::vector<std::string> keys;
  for (auto it = got.begin(); it != got.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"port", "scale", "map"}));
}

// --- the declared table: help and the strict parse ----------------------------------------------

const CliTable TABLE{{"port", int64_t{8910}, "port to listen on"},
                     {"scale", 1.0, "time scale"},
                     {"map", "map_1v1", "map to play"}};

// Whether "--help" asks for help depends on the arguments before it. In "--port 1 -h" the port has
// taken the 1, so -h stands where an option is expected. In "--map --help" the map takes it as its
// value. An unknown option takes no value, so "--bogus --help" still asks.
TEST(CliArgsTable, HelpIsAskedOnlyWhereAnOptionIsExpected) {
  const struct {
    std::vector<std::string> args;
    bool help;
  } cases[] = {
      {{"--help"}, true},
      {{"-h"}, true},
      {{"--port", "1", "-h"}, true},
      {{"--bogus", "--help"}, true},
      {{"--map", "--help"}, false},  // the map's value
      {{"--map", "-h", "--port", "2"}, false},
      {{}, false},
      {{"-help"}, false},
  };
  for (const auto& c : cases) {
    std::string joined;
    // These rows have no name, so the joined arguments identify the failing one.
    for (const std::string& a : c.args) joined += a + " ";
    EXPECT_EQ(CliArgs::wants_help(TABLE, c.args), c.help) << joined;
  }
}

TEST(CliArgsTable, HelpListsEveryOptionWithItsDefaultOnOneLine) {
  const std::string help = CliArgs::help_text("prog [--option value]...", "Does a thing.", TABLE);
  // The description column follows the widest entry: --map with its quoted default takes 15
  // characters, and two spaces come after it. The other entries are padded to the same column, so
  // a longer option or default in TABLE moves all four lines. Texts are shown in quotes, and the
  // real keeps its ".0".
  EXPECT_EQ(help,
            "usage: prog [--option value]...\n"
            "Does a thing.\n"
            "\n"
            "options (default shown):\n"
            "  --port 8910      port to listen on\n"
            "  --scale 1.0      time scale\n"
            "  --map \"map_1v1\"  map to play\n"
            "  --help, -h       print this help and exit\n");
  // Ties TABLE to defaults(). The expected values below come from with(), which starts from
  // defaults(), while the parses read TABLE, so the two must change together.
  EXPECT_TRUE(same_value(CliArgs::defaults_of(TABLE), defaults()));
}

// A value must be a number from its first to its last character, so "12abc" and " 1" are refused.
// The row of twenty nines lies beyond the int64_t maximum of 9223372036854775807 and is refused
// rather than clamped or wrapped.
TEST(CliArgsTable, TheStrictParseRefusesWhatTheLenientOneSkips) {
  const struct {
    std::vector<std::string> args;
    Value expected;      ///< when accepted
    const char* error;   ///< empty when accepted
  } cases[] = {
      {{"--port", "1", "--scale", "2.5", "--map", "x"}, with({{"port", int64_t{1}}, {"scale", 2.5}, {"map", "x"}}), ""},
      {{"--scale", "3"}, with({{"scale", 3.0}}), ""},
      {{"--port", "-4"}, with({{"port", int64_t{-4}}}), ""},
      {{"--bogus", "1"}, Value(), "unknown option --bogus (--help lists the options)"},
      {{"stray"}, Value(), "unknown option stray (--help lists the options)"},
      {{"--port"}, Value(), "--port needs a value"},
      {{"--port", "abc"}, Value(), "--port takes a whole number (got \"abc\")"},
      {{"--port", "12abc"}, Value(), "--port takes a whole number (got \"12abc\")"},
      {{"--port", "1.5"}, Value(), "--port takes a whole number (got \"1.5\")"},
      {{"--port", " 1"}, Value(), "--port takes a whole number (got \" 1\")"},
      {{"--port", "99999999999999999999"}, Value(), "--port takes a whole number (got \"99999999999999999999\")"},
      {{"--scale", ""}, Value(), "--scale takes a number (got \"\")"},
      {{"--scale", "nan"}, Value(), "--scale takes a number (got \"nan\")"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    std::string error;
    const Value got = CliArgs::parse_strict(TABLE, c.args, error);
    EXPECT_EQ(error, c.error) << joined;
    // A refused parse returns the untouched defaults, so the Value() in the refused rows is a
    // filler that is not compared.
    EXPECT_TRUE(same_value(got, error.empty() ? c.expected : defaults())) << joined << got.dump();
  }
}

// A known option with a bad value does not count as skipped: "--port abc" sets port to 0 and hands
// nothing back.
TEST(CliArgsTable, TheLenientParseOnATableHandsBackWhatItSkips) {
  const struct {
    std::vector<std::string> args;
    Value expected;
    std::vector<std::string> skipped;
  } cases[] = {
      {{}, defaults(), {}},
      {{"--map", "x", "--port", "abc"}, with({{"map", "x"}, {"port", int64_t{0}}}), {}},
      {{"--fullscreen"}, defaults(), {"--fullscreen"}},
      {{"--port"}, defaults(), {"--port"}},
      {{"--colour", "red", "--scale", "2"}, with({{"scale", 2.0}}), {"--colour", "red"}},
      {{"-h", "--map"}, defaults(), {"-h", "--map"}},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    // The vector starts with an entry of its own, so the comparison fails if the parse appends to
    // it instead of replacing its content.
    std::vector<std::string> skipped{"left over"};
    CerrCapture capture;
    const Value got = CliArgs::parse(TABLE, c.args, skipped);
    EXPECT_TRUE(same_value(got, c.expected)) << joined << got.dump();
    EXPECT_EQ(skipped, c.skipped) << joined;
    // This overload reports through the vector alone; the same arguments must not also appear on
    // cerr.
    EXPECT_TRUE(capture.lines().empty()) << "nothing reported: " << joined;
  }
}

TEST(CliArgsTable, TheStrictParseWithOperandsKeepsThemInOrder) {
  const struct {
    std::vector<std::string> args;
    Value expected;                       ///< when accepted
    std::vector<std::string> operands;    ///< when accepted
    const char* error;                    ///< empty when accepted
  } cases[] = {
      {{}, defaults(), {}, ""},
      {{"out"}, defaults(), {"out"}, ""},
      {{"a.png", "--port", "2", "b.png"}, with({{"port", int64_t{2}}}), {"a.png", "b.png"}, ""},
      {{"check", "replay.json", "--map", "m"}, with({{"map", "m"}}), {"check", "replay.json"}, ""},
      // A value is the next argument even when it has no dashes.
      {{"--map", "out", "data"}, with({{"map", "out"}}), {"data"}, ""},
      // One dash is no option: "-" (a stream) and "-x" are operands.
      {{"-", "-x"}, defaults(), {"-", "-x"}, ""},
      {{"out", "--bogus"}, Value(), {}, "unknown option --bogus (--help lists the options)"},
      {{"out", "--"}, Value(), {}, "unknown option -- (--help lists the options)"},
      {{"a.png", "--port"}, Value(), {}, "--port needs a value"},
      {{"a.png", "--port", "x"}, Value(), {}, "--port takes a whole number (got \"x\")"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    // Both outputs start filled: a successful parse has to empty the error, and a refused one has
    // to empty the operands.
    std::string error = "left over";
    std::vector<std::string> operands{"left over"};
    const Value got = CliArgs::parse_strict(TABLE, c.args, error, operands);
    EXPECT_EQ(error, c.error) << joined;
    EXPECT_TRUE(same_value(got, error.empty() ? c.expected : defaults())) << joined << got.dump();
    // In "out --bogus" the operand comes before the fault, yet the caller must get an empty list
    // and not the part gathered so far.
    EXPECT_EQ(operands, error.empty() ? c.operands : std::vector<std::string>{}) << joined;
  }
}

}  // namespace
}  // namespace vh
