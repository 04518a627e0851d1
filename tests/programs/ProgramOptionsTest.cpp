// Every program of the binary folder, run as a child process: `--help` and
// `-h` print its options and exit 0 without writing anything, the backend
// refuses a bad command line, naming the option, before it opens or serves
// anything, and start-up errors name their cause.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/ChildProcess.h"

namespace vh::testing_support {
namespace {

namespace fs = std::filesystem;

/// Whether a folder holds anything (files or folders, at any depth).
bool holds_anything(const std::string& dir) {
  // The error_code overload keeps a missing or unreadable folder from throwing: the iterator then
  // equals the end iterator, so such a folder counts as empty. Looking at the top level is enough,
  // since a nested file needs a folder there.
  std::error_code ec;
  return fs::directory_iterator(dir, ec) != fs::directory_iterator();
}

// One row of the help table. Options are written without dashes, because the test adds "  --"
// before and a space after each. An empty list still checks the usage line, the exit code and the
// untouched folders.
struct HelpCase {
  const char* program;
  std::vector<std::string> options;  ///< options the help must list
};
// GoogleTest finds this overload by argument-dependent lookup and prints the program's name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.program; }

class ProgramHelp : public ::testing::TestWithParam<HelpCase> {};

TEST_P(ProgramHelp, ListsItsOptionsAndExitsWithoutWritingAnything) {
  const HelpCase& c = GetParam();
  for (const std::string flag : {"--help", "-h"}) {
    SCOPED_TRACE(flag);
    // Fresh folders for each spelling, so that a file left by the --help pass cannot be blamed on
    // the -h pass.
    ScratchDir cwd, home;
    // The output folder argument of the generators is given too: help wins.
    Child child(c.program, {flag, cwd.file("out")},
                ChildOptions{{{"HOME", home.str()}, {"XDG_DATA_HOME", home.str()}, {"SDL_VIDEODRIVER", "dummy"}},
                             cwd.str(),
                             20.0});
    // An ASSERT, because the output checks below mean little when the program failed or hung. It
    // leaves the whole test, so -h is not tried after --help has failed.
    ASSERT_EQ(child.wait(), 0) << child.describe();
    const std::string out = child.out();
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // test: nothing may be printed before the usage line.
    EXPECT_EQ(out.rfind(std::string("usage: ") + c.program, 0), 0u) << child.describe();
    EXPECT_NE(out.find("--help, -h"), std::string::npos) << child.describe();
    // The surrounding spaces pin the whole name: "  --match-port " does not match the line of
    // --match-ports, where an "s" follows instead of a space. The count of 1 also catches an
    // option listed twice.
    for (const std::string& o : c.options)
      EXPECT_EQ(count_lines_containing(out, "  --" + o + " "), 1) << o << "\n" << child.describe();
    EXPECT_EQ(child.err(), "");
    // The "out" argument lies inside this folder, so a generator that took it as its output folder
    // and created it would show up here.
    EXPECT_FALSE(holds_anything(cwd.str())) << "wrote into its working folder";
    EXPECT_FALSE(holds_anything(home.str())) << "wrote into the user's folder";
  }
}

// The last argument turns the program name into the test name. GoogleTest wants these unique and
// made of letters, digits and underscores, so a program can have one row in this table.
INSTANTIATE_TEST_SUITE_P(
    Table, ProgramHelp,
    ::testing::Values(
        HelpCase{"match_server",
                 {"port", "players", "map", "time-scale", "linger", "abandon-timeout", "wait-timeout", "match-id",
                  "report-url", "report-secret", "report-retry-for", "seats-file"}},
        HelpCase{"bot_runner", {"url", "role", "name", "timeout", "token", "drop-after"}},
        HelpCase{"balance_runner", {"map", "runs", "comps", "seed", "max-sim-minutes", "out", "port"}},
        HelpCase{"replay_tool", {"map", "ticks", "out", "data"}},
        HelpCase{"data_check", {"data"}},
        HelpCase{"backend_server",
                 {"port", "db", "pow-bits", "pow-ttl", "auto-verify", "outbox", "run-dir", "match-server",
                  "match-port", "match-ports", "match-time-scale", "match-wait-timeout", "match-abandon-timeout",
                  "match-linger", "match-report-retry", "bot-warmup", "starting-gold", "placement-games", "season-name", "season-end"}},
        HelpCase{"ui_gallery", {"screenshot", "size", "font", "page"}},
        HelpCase{"vh_screenshot", {"out", "scene", "size", "locale"}},
        HelpCase{"asset_gen", {}},
        HelpCase{"sound_gen", {}},
        HelpCase{"contact_sheet", {"out", "columns", "width"}}),
    [](const ::testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.program); });

// The table above is registered as Table/ProgramHelp, so this plain suite can share the name
// ProgramHelp without a clash of fixture classes.
TEST(ProgramHelp, TrainingBotsGiveANewcomerTwoMinutesByDefault) {
  Child backend("backend_server", {"--help"});
  ASSERT_EQ(backend.wait(), 0) << backend.describe();
  // The leading newline and two spaces tie the match to the option's own line. Both "120" and
  // "120.0" are accepted, so the way the default is formatted may change but its value may not.
  EXPECT_TRUE(std::regex_search(backend.out(), std::regex(R"(\n  --bot-warmup 120(\.0)? +head start)")))
      << backend.describe();
}

TEST(ProgramHelp, AnOptionsValueSpelledHelpIsAValue) {
  // "--name -h" names the bot "-h": the lenient programs keep their parsing.
  Child bot("bot_runner", {"--name", "-h", "--url", "nowhere"});
  // Taking -h as a request for help would exit with 0. The exit code 1, together with the "[-h]"
  // prefix on the next line, shows that it became the bot's name.
  EXPECT_EQ(bot.wait(), 1) << bot.describe();
  EXPECT_TRUE(has_line(bot.err(), "[-h] cannot open nowhere (error 1)")) << bot.describe();
}

// One refused command line. The test appends the newline to the message and compares the complete
// error stream, so an additional warning fails the case as well.
struct BadOptionCase {
  const char* name;
  std::vector<std::string> args;
  const char* says;  ///< the whole error line
};
void PrintTo(const BadOptionCase& c, std::ostream* os) { *os << c.name; }

class BackendBadOption : public ::testing::TestWithParam<BadOptionCase> {};

TEST_P(BackendBadOption, StopsBeforeOpeningAnythingAndNamesTheOption) {
  const BadOptionCase& c = GetParam();
  ScratchDir dir, home;
  // The valid arguments come first and the case's own last. That lets "missing_value" end the
  // command line with a bare --pow-bits, and lets "port_past_65535" repeat --port with a bad value
  // after the good one.
  std::vector<std::string> args{"--port", "0", "--db", dir.file("db.sqlite3")};
  args.insert(args.end(), c.args.begin(), c.args.end());
  Child backend("backend_server", args,
                ChildOptions{{{"HOME", home.str()}, {"XDG_DATA_HOME", home.str()}}, dir.str(), 20.0});
  // A bad command line exits with 2, unlike the start-up errors of the StartError table, which
  // exit with 1.
  EXPECT_EQ(backend.wait(), 2) << backend.describe();
  EXPECT_EQ(backend.err(), std::string(c.says) + "\n") << backend.describe();
  EXPECT_EQ(backend.out(), "") << "nothing served";
  // The folder is both the working folder and the place named by --db, so this one look covers
  // relative paths as well as the database.
  EXPECT_FALSE(holds_anything(dir.str())) << "no database, outbox or run folder";
  EXPECT_FALSE(holds_anything(home.str()));
}

// The rows for --pow-bits try 27, 257 and -1 around the range 0 to 26. In
// "match_ports_past_the_last_port" each value is acceptable alone, but 65000 + 600 = 65600 lies
// past 65535, so the two options have to be checked together.
INSTANTIATE_TEST_SUITE_P(
    Table, BackendBadOption,
    ::testing::Values(
        BadOptionCase{"unknown_option", {"--pow", "8"}, "[backend] unknown option --pow (--help lists the options)"},
        BadOptionCase{"stray_value", {"8"}, "[backend] unknown option 8 (--help lists the options)"},
        BadOptionCase{"missing_value", {"--pow-bits"}, "[backend] --pow-bits needs a value"},
        BadOptionCase{"word_for_a_whole_number", {"--pow-bits", "many"},
                      "[backend] --pow-bits takes a whole number (got \"many\")"},
        BadOptionCase{"fraction_for_a_whole_number", {"--starting-gold", "2.5"},
                      "[backend] --starting-gold takes a whole number (got \"2.5\")"},
        BadOptionCase{"trailing_text_on_a_number", {"--match-time-scale", "2x"},
                      "[backend] --match-time-scale takes a number (got \"2x\")"},
        BadOptionCase{"pow_bits_above_what_a_client_solves", {"--pow-bits", "27"},
                      "[backend] --pow-bits must lie between 0 and 26 (a client must solve it in seconds) (got 27)"},
        BadOptionCase{"pow_bits_past_the_digest", {"--pow-bits", "257"},
                      "[backend] --pow-bits must lie between 0 and 26 (a client must solve it in seconds) (got 257)"},
        BadOptionCase{"negative_pow_bits", {"--pow-bits", "-1"},
                      "[backend] --pow-bits must lie between 0 and 26 (a client must solve it in seconds) (got -1)"},
        BadOptionCase{"auto_verify_2", {"--auto-verify", "2"}, "[backend] --auto-verify must be 0 or 1 (got 2)"},
        BadOptionCase{"auto_verify_yes", {"--auto-verify", "yes"},
                      "[backend] --auto-verify takes a whole number (got \"yes\")"},
        BadOptionCase{"port_past_65535", {"--port", "65536"},
                      "[backend] --port must lie between 0 and 65535 (got 65536)"},
        BadOptionCase{"zero_challenge_lifetime", {"--pow-ttl", "0"}, "[backend] --pow-ttl must be above 0 (got 0.0)"},
        BadOptionCase{"match_ports_past_the_last_port", {"--match-port", "65000", "--match-ports", "600"},
                      "[backend] --match-port and --match-ports reach past port 65535"},
        BadOptionCase{"season_end_not_a_date", {"--season-end", "2026-13-01"},
                      "[backend] --season-end must be a date written YYYY-MM-DD (got 2026-13-01)"}),
    [](const ::testing::TestParamInfo<BadOptionCase>& info) { return std::string(info.param.name); });

TEST(BackendBadOption, ADatabaseThatIsAFolderIsRefused) {
  ScratchDir dir;
  // The folder must exist before the start, since it is the existing folder that makes the path
  // unusable as a database file.
  fs::create_directories(dir.file("db"));
  Child backend("backend_server", {"--port", "0", "--db", dir.file("db")});
  EXPECT_EQ(backend.wait(), 2) << backend.describe();
  EXPECT_EQ(backend.err(), "[backend] --db must name a database file, not the folder " + dir.file("db") + "\n");
  // The refusal must come before anything is created, so the folder named by --db has to stay
  // empty.
  EXPECT_FALSE(holds_anything(dir.file("db")));
}

// A start that fails after the command line was read. The message may span several lines and
// leaves out the last newline, which the test adds.
struct StartErrorCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  const char* says;  ///< the whole error output
};
void PrintTo(const StartErrorCase& c, std::ostream* os) { *os << c.name; }

class StartError : public ::testing::TestWithParam<StartErrorCase> {};

TEST_P(StartError, NamesItsCause) {
  const StartErrorCase& c = GetParam();
  Child child(c.program, c.args);
  EXPECT_EQ(child.wait(), 1) << child.describe();
  EXPECT_EQ(child.err(), std::string(c.says) + "\n") << child.describe();
  EXPECT_EQ(child.out(), "");
}

// The cases need "/nonexistent" to be absent on the machine and use "/" as a path that is surely a
// folder. The unknown map prints two lines, the cause first and then the address as it was asked
// for, with port 0.
INSTANTIATE_TEST_SUITE_P(
    Table, StartError,
    ::testing::Values(
        StartErrorCase{"unknown_map", "match_server", {"--port", "0", "--map", "nosuch"},
                       "match server: invalid game data: unknown map 'nosuch' (packaged maps: map_1v1, map_2v2, map_3v3)\n"
                       "[server] cannot start on 127.0.0.1:0 (error 1)"},
        StartErrorCase{"missing_replay", "replay_tool", {"check", "/nonexistent/replay.json"},
                       "[replay] /nonexistent/replay.json: no such file"},
        StartErrorCase{"replay_that_is_a_folder", "replay_tool", {"check", "/"}, "[replay] /: not a file"},
        StartErrorCase{"unreadable_picture", "contact_sheet", {"--out", "/nonexistent/sheet.png", "/nonexistent/a.png"},
                       "contact_sheet: cannot read /nonexistent/a.png: file not found"}),
    [](const ::testing::TestParamInfo<StartErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vh::testing_support
