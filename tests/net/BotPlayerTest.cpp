// The bot player in whole matches played in this process over loopback
// connections (a match server on a free port and one connector per seat,
// polled with one tick per iteration; no real time is read). The wave
// composition, the random source and the plans are in BotPlanTest.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/BotPlayer.h"
#include "net/MatchServer.h"
#include "net/NetClient.h"
#include "sim/SimMap.h"
#include "tests/SimFixtures.h"
#include "tests/TestSupport.h"

namespace vh {

// Phases print by name in failure messages.
[[maybe_unused]] static void PrintTo(BotPlayer::AttackPhase p, std::ostream* os) { *os << BotPlayer::phase_name(p); }

namespace {

using Status = NetClient::Status;
using Phase_ = BotPlayer::AttackPhase;
using testing_support::ScratchDir;

constexpr double TICK = Simulation::DT;

std::shared_ptr<const SimData> shipped_data() {
  static const auto data = std::make_shared<const SimData>(SimData::load_from_dir(VH_SOURCE_DATA_DIR));
  return data;
}

std::string url_of(const MatchServer& s) { return "ws://127.0.0.1:" + std::to_string(s.port()) + "/"; }

// --- matches in this process -----------------------------------------------------------

/// A match server on a free port with one connector per seat, seated in
/// seat order, and the bots that play through some of them.
class LoopbackMatch {
 public:
  explicit LoopbackMatch(const std::string& data_dir = VH_SOURCE_DATA_DIR) { server.data_dir = data_dir; }

  void start(const std::string& map, const std::map<std::string, int64_t>& tokens = {}) {
    server.seats = tokens;
    ASSERT_EQ(server.start(0, 0, map), StartResult::OK) << server.last_error;
    ASSERT_NE(server.port(), 0);
  }
  /// Dials a connector and polls until it is seated.
  NetClient& seat(const std::string& name, const std::string& token = "") {
    clients.push_back(std::make_unique<NetClient>());
    NetClient& c = *clients.back();
    c.name = name;
    c.join_token = token;
    EXPECT_EQ(c.connect_to(url_of(server)), "");
    EXPECT_TRUE(wait_for([&] { return c.status >= Status::WAITING; })) << name << " never seated";
    return c;
  }
  BotPlayer& bot(NetClient& c, const std::string& role, std::shared_ptr<const SimData> data = shipped_data()) {
    bots.push_back(std::make_unique<BotPlayer>(c, role, std::move(data)));
    return *bots.back();
  }
  /// One iteration: the server advances `dt`, every connector polls, every bot thinks.
  void poll(double dt = TICK, bool think = true) {
    server.poll(dt);
    for (auto& c : clients) c->poll();
    if (think)
      for (auto& b : bots) b->think();
    std::this_thread::yield();
  }
  /// Polls until `done`, for at most `max_polls` (a bound in match time when `dt` is a tick).
  bool poll_until(const std::function<bool()>& done, int max_polls, double dt = TICK, bool think = true) {
    for (int i = 0; i < max_polls && !done(); ++i) poll(dt, think);
    return done();
  }
  /// Polls until `done`, for at most the loopback wait of real time.
  bool wait_for(const std::function<bool()>& done, double dt = TICK, bool think = true) {
    return testing_support::wait_until(done, [&] { poll(dt, think); });
  }
  const SimPlayer& player(int64_t seat) const { return server.sim->players[static_cast<size_t>(seat)]; }
  int64_t tick() const { return server.sim->tick; }

  MatchServer server;
  std::vector<std::unique_ptr<NetClient>> clients;
  std::vector<std::unique_ptr<BotPlayer>> bots;
};

std::vector<Value> events_of_type(const NetClient& c, const std::string& type) {
  std::vector<Value> out;
  for (const Value& e : c.events)
    if (read_text(e, "type") == type) out.push_back(e);
  return out;
}

bool is_expected_refusal(const std::string& error) {
  for (const char* known : {"not enough gold", "is already at max grade", "no target", "not enough mana",
                            "skill is recharging", "match is over"})
    if (error.find(known) != std::string::npos) return true;
  return false;
}

TEST(BotPlayerMatch, AttackerBeatsAnIdlePlayerOnTheDuelMap) {
  LoopbackMatch m;
  m.start("map_1v1");
  NetClient& red = m.seat("red");
  NetClient& idle = m.seat("idle");
  ASSERT_EQ(red.player_id, 0);
  ASSERT_EQ(idle.player_id, 1);
  BotPlayer& attacker = m.bot(red, BotPlayer::ROLE_ATTACKER);
  m.bot(idle, BotPlayer::ROLE_IDLE);

  const int limit_ticks = 20 * 60 * 20;  // 20 match minutes
  ASSERT_TRUE(m.poll_until([&] { return m.server.is_over(); }, limit_ticks))
      << "no end after " << m.tick() << " ticks, phase " << BotPlayer::phase_name(attacker.phase);
  for (int i = 0; i < 20; ++i) m.poll();

  EXPECT_EQ(m.server.sim->winner_team, red.team);
  EXPECT_EQ(red.status, Status::OVER);
  EXPECT_EQ(m.player(1).stats.bravery_spent, 0.0) << "the idle player acted";
  EXPECT_GE(attacker.splits_succeeded, 1);
  EXPECT_GE(attacker.casts_succeeded, 1);

  int captures = 0;
  for (const Value& e : events_of_type(red, "node_captured"))
    if (read_whole(e, "by", -2) == red.player_id) ++captures;
  EXPECT_GE(captures, 4);
  bool enemy_king_died = false;
  for (const Value& e : events_of_type(red, "king_killed"))
    if (read_whole(e, "player", -2) == idle.player_id) enemy_king_died = true;
  EXPECT_TRUE(enemy_king_died);
  EXPECT_FALSE(events_of_type(red, "hero_cast").empty());

  // Every refusal on the way is one the bot is built to meet.
  int results = 0;
  for (int64_t seq = 1; seq < 20000; ++seq) {
    const Value r = red.result_of(seq);
    if (r.empty()) continue;
    ++results;
    if (!read_bool(r, "ok", false)) {
      EXPECT_TRUE(is_expected_refusal(read_text(r, "error"))) << "seq " << seq << ": " << r.dump();
    }
  }
  EXPECT_GT(results, 10);
}

struct WarmupCase {
  const char* name;
  int64_t warmup_ticks;
  int64_t acting_by_tick;  ///< bravery spent by this tick
};
void PrintTo(const WarmupCase& c, std::ostream* os) { *os << c.name; }

class BotPlayerWarmup : public ::testing::TestWithParam<WarmupCase> {};

TEST_P(BotPlayerWarmup, SpendsNothingBeforeItsHeadStartEnds) {
  const WarmupCase& c = GetParam();
  LoopbackMatch m;
  m.start("map_1v1");
  NetClient& red = m.seat("red");
  m.seat("idle");
  BotPlayer& attacker = m.bot(red, BotPlayer::ROLE_ATTACKER);
  attacker.warmup_ticks = c.warmup_ticks;

  // The bot may act on the snapshot of the head start's last tick; the
  // server carries out its first order on the poll after it.
  while (m.tick() < c.acting_by_tick && m.player(0).stats.bravery_spent == 0.0) {
    m.poll();
    if (m.tick() < c.warmup_ticks) {
      ASSERT_EQ(attacker.phase, Phase_::WAVE_1) << "at tick " << m.tick();
    }
    if (m.tick() <= c.warmup_ticks) {
      ASSERT_EQ(m.player(0).stats.bravery_spent, 0.0) << "at tick " << m.tick();
    }
  }
  EXPECT_GT(m.player(0).stats.bravery_spent, 0.0) << "still idle at tick " << m.tick();
}

INSTANTIATE_TEST_SUITE_P(Table, BotPlayerWarmup,
                         ::testing::Values(WarmupCase{"no_head_start", 0, 40},
                                           WarmupCase{"head_start_of_30_s", 600, 700}),
                         [](const ::testing::TestParamInfo<WarmupCase>& info) { return std::string(info.param.name); });

TEST(BotPlayerNoPlan, WarnsOnceAndSendsNothing) {
  ScratchDir dir;
  const test::DataFiles f = test::fixture_data();
  testing_support::write_json_file(dir.file("units.json"), f.units);
  testing_support::write_json_file(dir.file("buildings.json"), f.buildings);
  testing_support::write_json_file(dir.file("heroes.json"), f.heroes);
  testing_support::write_json_file(dir.file("game.json"), f.game);
  std::filesystem::create_directories(dir.file("maps"));
  testing_support::write_json_file(dir.file("maps/plainfield.json"), test::MapBuilder("plainfield")
                                                                         .castle("c0", 0, 0, 0)
                                                                         .camp("mid", 1000, 0)
                                                                         .castle("c1", 1, 2000, 0)
                                                                         .road("r0", "c0", "mid", 1000)
                                                                         .road("r1", "mid", "c1", 1000)
                                                                         .dict());
  LoopbackMatch m(dir.str());
  m.start("plainfield");
  NetClient& red = m.seat("red");
  m.seat("idle");
  BotPlayer& attacker = m.bot(red, BotPlayer::ROLE_ATTACKER, test::make_data());

  std::ostringstream captured;
  std::streambuf* old = std::cerr.rdbuf(captured.rdbuf());
  for (int i = 0; i < 200; ++i) m.poll();
  std::cerr.rdbuf(old);

  ASSERT_EQ(red.status, Status::PLAYING);
  EXPECT_GE(red.snapshot_count, 50);
  EXPECT_EQ(captured.str(), "bot: no attack plan for plainfield slot 0 — idling\n");
  const SimStats& stats = m.player(0).stats;
  EXPECT_EQ(stats.bravery_spent, 0.0);
  EXPECT_EQ(stats.gold_spent, 0.0);
  EXPECT_EQ(m.server.sim->heroes[0].node_id, "c0");
  EXPECT_EQ(attacker.phase, Phase_::WAVE_1);
  // The connector numbers commands from 1: the bot never used a number.
  EXPECT_EQ(red.send_cmd("upgrade_unit", {"fighter"}), 1);
}

// The connector forgets the results of earlier orders when it dials again;
// the bot must not wait for them for ever. Its first step on the new
// connection may come on the first snapshot, or once several have come in
// (as when the server runs several ticks between two polls of the connector).
struct RedialCase {
  const char* name;
  int64_t snapshots_before_first_think;  ///< 0: the bot thinks after every poll from the redial on
};
void PrintTo(const RedialCase& c, std::ostream* os) { *os << c.name; }

class BotPlayerRedial : public ::testing::TestWithParam<RedialCase> {};

TEST_P(BotPlayerRedial, ResumesAfterTheResultOfItsOrderWasLost) {
  const RedialCase& c = GetParam();
  LoopbackMatch m;
  m.start("map_1v1", {{"tok_red", 0}, {"tok_idle", 1}});
  NetClient& red = m.seat("red", "tok_red");
  m.seat("idle", "tok_idle");
  BotPlayer& attacker = m.bot(red, BotPlayer::ROLE_ATTACKER);

  // Run until the server has carried out the bot's first order, then drop
  // the connector before it reads the result.
  bool executed = false;
  for (int i = 0; i < 400 && !executed; ++i) {
    m.server.poll(TICK);
    executed = m.player(0).stats.bravery_spent > 0.0;
    if (executed) break;
    for (auto& cl : m.clients) cl->poll();
    for (auto& b : m.bots) b->think();
  }
  ASSERT_TRUE(executed);
  ASSERT_EQ(attacker.phase, Phase_::LAUNCH_1);
  red.close();
  ASSERT_EQ(red.connect_to(url_of(m.server)), "");

  // Reconnect without ticks: the first snapshot is the one of the reconnection.
  ASSERT_TRUE(m.wait_for([&] { return red.status == Status::PLAYING && red.snapshot_count >= 1; }, 0.0,
                         c.snapshots_before_first_think == 0));
  if (c.snapshots_before_first_think > 0) {
    ASSERT_TRUE(m.poll_until([&] { return red.snapshot_count >= c.snapshots_before_first_think; }, 200, TICK,
                             false));
  }

  const int64_t redial_tick = m.tick();
  EXPECT_TRUE(m.poll_until([&] { return attacker.phase != Phase_::LAUNCH_1; }, 400))
      << "still waiting for a lost result " << (m.tick() - redial_tick) << " ticks after the redial";
  EXPECT_EQ(attacker.phase, Phase_::TAKE_STAGING);
}

INSTANTIATE_TEST_SUITE_P(Table, BotPlayerRedial,
                         ::testing::Values(RedialCase{"thinks_on_the_first_snapshot", 0},
                                           RedialCase{"several_snapshots_before_the_first_think", 4}),
                         [](const ::testing::TestParamInfo<RedialCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vh
