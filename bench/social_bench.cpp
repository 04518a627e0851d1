// Speed of the social page, headless (SDL's software renderer into a
// 1920 × 1080 surface), on the packaged data and assets.
//
//   BM_SocialFrame         one frame of the running client on the social page:
//                          18 friends, 3 squads (a duo open with its members),
//                          the duo's thread of 100 messages drawn
//   BM_SocialPollApplied   one social poll's replies applied to that page: the
//                          unchanged thread, the friends list and the squad
//                          list pushed again (no frame, no drawing)
//   BM_SocialNewMessage    the same with one more message in the thread, so the
//                          list of bubbles is built again
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/RunningClient.h"
#include "client/app/ClientMain.h"
#include "client/pages/SocialPage.h"
#include "platform/Display.h"
#include "platform/SceneTree.h"

using namespace vh;
using namespace vh::client;

namespace {

std::string scratch() {
  static const std::string dir = bench::scratch_dir("social_bench");
  return dir;
}

/// A running client on a headless 1920 × 1080 display, offline, on its social page.
struct Running : bench::RunningClient {
  Running() : RunningClient(scratch()) {}
};

const char* const KINGS[] = {"king_valiant", "king_dread", "king_sun", "king_wise", "king_noble"};
const char* const STATUSES[] = {"online", "queued", "ranked", "friendly", "training", "offline"};

Value friends_list() {
  Value friends = Value::array();
  for (int i = 0; i < 18; ++i)
    friends.push_back(Value{{"id", 100 + i},
                            {"pseudo", "Ami_" + std::to_string(i)},
                            {"online", i % 3 != 0},
                            {"status", STATUSES[i % 6]},
                            {"level", 1 + i},
                            {"skin", KINGS[i % 5]},
                            {"favourite", i < 3},
                            {"unread", i % 4 == 0 ? i : 0}});
  return Value{{"friends", friends}, {"incoming", Value::array()}, {"outgoing", Value::array()},
               {"blocked", Value::array()}, {"unread_total", 20}, {"max", 18}};
}

Value squad(int64_t id, const char* name, int size, bool complete) {
  Value members = Value::array();
  members.push_back(Value{{"pseudo", "Moi"}, {"level", 12}, {"king", "king_valiant"}, {"leader", true}, {"me", true}});
  for (int i = 1; i < (complete ? size : size - 1); ++i)
    members.push_back(Value{{"pseudo", "Ami_" + std::to_string(i)}, {"level", i}, {"king", KINGS[i % 5]},
                            {"status", "online"}});
  return Value{{"id", id},           {"name", name},      {"mode", size == 2 ? "2v2" : "3v3"}, {"is_leader", true},
               {"complete", complete}, {"members", members}, {"wins", 4},                       {"losses", 2}};
}

Value squad_list() {
  return Value{{"sections",
                Value::array({Value{{"size", 2}, {"max", 3},
                                    {"squads", Value::array({squad(1, "Les Lames", 2, true), squad(2, "Duo B", 2, false)})}},
                              Value{{"size", 3}, {"max", 3}, {"squads", Value::array({squad(3, "Trio", 3, true)})}}})}};
}

Value thread(int n) {
  Value messages = Value::array();
  for (int i = 0; i < n; ++i)
    messages.push_back(Value{{"id", i},
                             {"mine", i % 2 == 1},
                             {"from", i % 2 ? "Moi" : "Ami_1"},
                             {"at", "2026-01-05T21:07:33+01:00"},
                             {"body", i % 10 == 9 ? ":gg:" : "Un message de la conversation, numéro " + std::to_string(i)},
                             {"emote", i % 10 == 9 ? "gg" : ""}});
  return Value{{"squad", 1}, {"messages", messages}};
}

/// The page shown with its lists and the duo's thread of 100 messages.
void stage(Running& r) {
  MenuScreens* m = r.menus();
  m->show_page("social");
  m->show_social(friends_list());
  m->show_squads(squad_list());
  m->open_squad(1);
  m->show_squad_thread(thread(100));
  for (int i = 0; i < 10; ++i) r.frame();
}

bool staged(Running& r) {
  SocialPage* p = r.menus()->social_page;
  return p && p->is_visible_in_tree() && p->squad_open() == 1 && p->bubbles()->child_count() == 100;
}

void BM_SocialFrame(benchmark::State& state) {
  Running r;
  stage(r);
  if (!staged(r)) state.SkipWithError("the social page is not showing its thread");
  for (auto _ : state) r.frame();
}

void poll(benchmark::State& state, bool new_message) {
  Running r;
  stage(r);
  if (!staged(r)) state.SkipWithError("the social page is not showing its thread");
  const Value friends = friends_list();
  const Value squads = squad_list();
  const Value same = thread(100);
  const Value more = thread(101);
  MenuScreens* m = r.menus();
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    m->show_squad_thread(new_message ? (flip ? more : same) : same);
    m->show_social(friends);
    m->show_squads(squads);
    // The rows replaced are freed as the next frame would free them.
    state.PauseTiming();
    ui::Node::flush_free_queue();
    state.ResumeTiming();
  }
}

void BM_SocialPollApplied(benchmark::State& state) { poll(state, false); }
void BM_SocialNewMessage(benchmark::State& state) { poll(state, true); }

}  // namespace

BENCHMARK(BM_SocialFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SocialPollApplied)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SocialNewMessage)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
