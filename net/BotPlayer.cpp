/*
 * Drives a scripted attacker one decision at a time: think() takes each new snapshot once, lets
 * hero and dragon orders run on their own, then settles the main order before act() moves the
 * phase machine on. Snapshot helpers read the client's current state, and order helpers send
 * commands and keep the sequence number each one returned. The number in pending_ holds back
 * further main orders until its result arrives, and create_queue_ is emptied before act() runs
 * again. The route comes from a constant table, and leg is the position on it, kept through a
 * rebuild so the march resumes where it failed.
 */
#include "net/BotPlayer.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <string_view>

#include "core/TextFormat.h"

namespace vh {

namespace {

using Legs = std::vector<PlanLeg>;

// What read_text gives (the text, or "" when absent or not a text), without
// copying it: the bot compares node ids of every group at every step.
std::string_view text_at(const Value& obj, std::string_view key) {
  // The view borrows the string held inside obj, so it must not be kept once that object changes.
  const Value& v = member(obj, key);
  return v.is_string() ? std::string_view(v.get_ref<const std::string&>()) : std::string_view();
}

// The position in a map's vector is the start slot, so reordering entries hands players another
// route. Each entry's last leg has an empty camp name, which act() reads as the road into the
// enemy castle. The table is built on the first call and never changes, so pointers into it stay
// valid while the bot runs.
const std::map<std::string, std::vector<AttackPlan>>& plans() {
  static const std::map<std::string, std::vector<AttackPlan>> table = {
      {"map_1v1",
       {
           {"camp_2", "r_s2",
            Legs{{"r_2_3", "camp_3"}, {"r_3_8", "camp_8"}, {"r_8_13", "camp_13"}, {"r_21_13", "camp_21"},
                 {"r_16_21", "camp_16"}, {"r_15_16", "camp_15"}, {"r_n15", ""}}},
           {"camp_15", "r_n15",
            Legs{{"r_15_16", "camp_16"}, {"r_16_21", "camp_21"}, {"r_21_13", "camp_13"}, {"r_8_13", "camp_8"},
                 {"r_3_8", "camp_3"}, {"r_2_3", "camp_2"}, {"r_s2", ""}}},
       }},
      {"map_2v2",
       {
           {"camp_1", "r_sw1",
            Legs{{"r_1_4", "camp_4"}, {"r_4_9", "camp_9"}, {"r_7_9", "camp_7"}, {"r_7_11", "camp_11"},
                 {"r_20_11", "camp_20"}, {"r_20_22", "camp_22"}, {"r_17_22", "camp_17"}, {"r_nw17", ""}}},
           {"camp_2", "r_se2",
            Legs{{"r_2_3", "camp_3"}, {"r_3_8", "camp_8"}, {"r_8_13", "camp_13"}, {"r_21_13", "camp_21"},
                 {"r_16_21", "camp_16"}, {"r_ne16", ""}}},
           {"camp_14", "r_nw14",
            Legs{{"r_14_17", "camp_17"}, {"r_17_22", "camp_22"}, {"r_20_22", "camp_20"}, {"r_20_11", "camp_11"},
                 {"r_7_11", "camp_7"}, {"r_7_9", "camp_9"}, {"r_4_9", "camp_4"}, {"r_sw4", ""}}},
           {"camp_15", "r_ne15",
            Legs{{"r_15_16", "camp_16"}, {"r_16_21", "camp_21"}, {"r_21_13", "camp_13"}, {"r_8_13", "camp_8"},
                 {"r_3_8", "camp_3"}, {"r_se3", ""}}},
       }},
      {"map_3v3",
       {
           {"camp_4", "r_s1_4",
            Legs{{"r_4_9", "camp_9"}, {"r_7_9", "camp_7"}, {"r_7_11", "camp_11"}, {"r_20_11", "camp_20"},
                 {"r_20_22", "camp_22"}, {"r_17_22", "camp_17"}, {"r_n1_17", ""}}},
           {"camp_1", "r_s2_1",
            Legs{{"r_1_5", "camp_5"}, {"r_5_7", "camp_7"}, {"r_7_10", "camp_10"}, {"r_10_12", "camp_12"},
                 {"r_23_12", "camp_23"}, {"r_20_23", "camp_20"}, {"r_18_20", "camp_18"}, {"r_14_18", "camp_14"},
                 {"r_n2_14", ""}}},
           {"camp_3", "r_s3_3",
            Legs{{"r_3_8", "camp_8"}, {"r_8_13", "camp_13"}, {"r_21_13", "camp_21"}, {"r_16_21", "camp_16"},
                 {"r_n3_16", ""}}},
           {"camp_17", "r_n1_17",
            Legs{{"r_17_22", "camp_22"}, {"r_20_22", "camp_20"}, {"r_20_11", "camp_11"}, {"r_7_11", "camp_7"},
                 {"r_7_9", "camp_9"}, {"r_4_9", "camp_4"}, {"r_s1_4", ""}}},
           {"camp_14", "r_n2_14",
            Legs{{"r_14_18", "camp_18"}, {"r_18_20", "camp_20"}, {"r_20_23", "camp_23"}, {"r_23_12", "camp_12"},
                 {"r_10_12", "camp_10"}, {"r_7_10", "camp_7"}, {"r_5_7", "camp_5"}, {"r_1_5", "camp_1"},
                 {"r_s2_1", ""}}},
           {"camp_16", "r_n3_16",
            Legs{{"r_16_21", "camp_21"}, {"r_21_13", "camp_13"}, {"r_8_13", "camp_8"}, {"r_3_8", "camp_3"},
                 {"r_s3_3", ""}}},
       }},
  };
  return table;
}

}  // namespace

// The switch has no default, so a compiler can warn when a new phase lacks a name; a value outside
// the enum gives "?".
const char* BotPlayer::phase_name(AttackPhase p) {
  switch (p) {
    case AttackPhase::WAVE_1: return "WAVE_1";
    case AttackPhase::LAUNCH_1: return "LAUNCH_1";
    case AttackPhase::TAKE_STAGING: return "TAKE_STAGING";
    case AttackPhase::WAVE_2: return "WAVE_2";
    case AttackPhase::LAUNCH_2: return "LAUNCH_2";
    case AttackPhase::REGROUP: return "REGROUP";
    case AttackPhase::MARCHING: return "MARCHING";
    case AttackPhase::MARCHING_WAIT: return "MARCHING_WAIT";
    case AttackPhase::AWAIT_VICTORY: return "AWAIT_VICTORY";
    case AttackPhase::REBUILD: return "REBUILD";
  }
  return "?";
}

// The slot is checked while still signed, so a negative one gives nullptr instead of becoming a
// huge index after the cast.
const AttackPlan* BotPlayer::plan_for(const std::string& map_id, int64_t slot) {
  auto it = plans().find(map_id);
  if (it == plans().end() || slot < 0 || slot >= static_cast<int64_t>(it->second.size())) return nullptr;
  return &it->second[static_cast<size_t>(slot)];
}

// Only a reference to the client is kept, so the client must outlive the bot; the game data is
// shared.
BotPlayer::BotPlayer(NetClient& client, std::string role, std::shared_ptr<const SimData> data)
    : client_(client), role_(std::move(role)), data_(std::move(data)) {}

// --- snapshot helpers -------------------------------------------------------------

const Value& BotPlayer::me() const {
  // The function returns a reference, so the fallback needs static storage. With no matching
  // player the callers read an empty object and get their own defaults, such as 0 gold.
  static const Value none = Value::object();
  const Value& players = member(client_.snapshot, "players");
  if (players.is_array())
    for (const Value& p : players)
      if (read_whole(p, "id", -2) == client_.player_id) return p;
  return none;
}

std::string BotPlayer::castle() const { return read_text(me(), "castle"); }

// Gives -1 both for a player who isn't in the snapshot and for one without a team.
int64_t BotPlayer::team_of_player(int64_t player) const {
  const Value& players = member(client_.snapshot, "players");
  if (players.is_array())
    for (const Value& p : players)
      if (read_whole(p, "id", -2) == player) return read_whole(p, "team", -1);
  return -1;
}

// A camp held by an ally counts too. The test for a non-negative owner keeps an unowned node from
// matching through the -1 that team_of_player gives for unknown players.
bool BotPlayer::team_owns(const std::string& node) const {
  std::optional<int64_t> owner = client_.node_owner(node);
  return owner && *owner >= 0 && team_of_player(*owner) == client_.team;
}

// Adds up the counts of every unit type: 3 of one and 2 of another give 5. A count that isn't a
// whole number adds 0.
int64_t BotPlayer::unit_count(const Value& group) {
  int64_t n = 0;
  const Value& units = object_at(group, "units");
  for (auto it = units.begin(); it != units.end(); ++it) n += whole_of(it.value(), 0);
  return n;
}

// Considers only the bot's own groups in state 0 at this node; on equal size the first one stays.
// The result points into the current snapshot, so use it within the same step and don't store it.
const Value* BotPlayer::biggest_stationed(const std::string& node) const {
  const Value* best = nullptr;
  int64_t best_count = 0;
  const Value& groups = member(client_.snapshot, "groups");
  if (!groups.is_array()) return nullptr;
  for (const Value& g : groups) {
    if (read_whole(g, "owner", -2) != client_.player_id || read_whole(g, "state", -1) != 0 ||
        text_at(g, "node") != node)
      continue;
    const int64_t count = unit_count(g);
    if (!best || count > best_count) {
      best = &g;
      best_count = count;
    }
  }
  return best;
}

// Lists (node, road out of it) pairs from the castle to the front, the front last. For slot 0 of
// map_1v1, chain(1) gives the castle with r_s2, camp_2 with r_2_3 and camp_3 with r_3_8. A leg's
// road starts at the camp of the leg before, hence the i - 1 for the camp.
std::vector<std::pair<std::string, std::string>> BotPlayer::chain(int64_t up_to_leg) const {
  std::vector<std::pair<std::string, std::string>> links{{castle(), plan_->staging_road}};
  if (up_to_leg >= 0 && !plan_->legs.empty()) links.emplace_back(plan_->staging_camp, plan_->legs[0].road);
  for (int64_t i = 1; i <= up_to_leg && i < static_cast<int64_t>(plan_->legs.size()); ++i)
    links.emplace_back(plan_->legs[static_cast<size_t>(i - 1)].camp, plan_->legs[static_cast<size_t>(i)].road);
  return links;
}

// --- orders --------------------------------------------------------------------------

int64_t BotPlayer::send(const std::string& name, Value args) { return client_.send_cmd(name, args); }

// True means nothing is outstanding any more. A negative seq returns true without touching result;
// an empty reply means keep waiting. Once the reply is taken, seq goes back to -1, so each result
// is handled once.
bool BotPlayer::result_arrived(int64_t& seq, Value* result) {
  if (seq < 0) return true;
  Value r = client_.result_of(seq);
  if (r.empty()) return false;
  if (result) *result = std::move(r);
  seq = -1;
  return true;
}

// Draws 0 to 4 steps of waiting, which think() counts down. Without a generator the bot doesn't
// wait.
void BotPlayer::pause() {
  if (rng) pause_left_ = rng->below(5);
}

// Splits the budget by weight, rounds each count down, then spends what is left on the cheapest
// type. With budget 100, equal weights and costs 30 and 20, the shares of 50 buy 1 and 2 units for
// 70; the remaining 30 buys one more of the cheaper type, giving 1 and 3.
std::vector<std::pair<std::string, int64_t>> BotPlayer::_wave_batch(double budget) const {
  std::vector<std::pair<std::string, double>> types = comp;
  // Sorting a copy by name makes the batch, and the choice between equally cheap types,
  // independent of the order in comp.
  std::sort(types.begin(), types.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  double sum = 0.0;
  for (const auto& [type, w] : types) sum += w;
  std::vector<std::pair<std::string, int64_t>> batch;
  if (sum <= 0.0) return batch;
  std::string cheapest;
  int64_t cheapest_cost = 0;
  double spent = 0.0;
  for (const auto& [type, w] : types) {
    const int64_t cost = data_->bravery_cost(type);
    // A type without a positive cost is skipped, which also keeps the division below from dividing
    // by zero. Its weight stays in sum, so its share falls to the cheapest type.
    if (cost <= 0) continue;
    const int64_t count = truncate_real(w / sum * budget / static_cast<double>(cost));
    if (count > 0) {
      batch.emplace_back(type, count);
      spent += static_cast<double>(count * cost);
    }
    if (cheapest.empty() || cost < cheapest_cost) {
      cheapest = type;
      cheapest_cost = cost;
    }
  }
  if (!cheapest.empty() && budget - spent >= static_cast<double>(cheapest_cost)) {
    const int64_t extra = truncate_real((budget - spent) / static_cast<double>(cheapest_cost));
    auto it = std::find_if(batch.begin(), batch.end(), [&](const auto& p) { return p.first == cheapest; });
    if (it != batch.end())
      it->second += extra;
    else
      batch.emplace_back(cheapest, extra);
  }
  return batch;
}

// Queues a whole wave or nothing. Free population also limits the budget: with 200 allowed and 150
// in use, a budget of 100 shrinks to 50. False means there was nothing to buy or too little
// bravery yet, and callers simply try again on a later step.
bool BotPlayer::queue_wave(double budget) {
  const Value& p = me();
  const double headroom = read_num(data_->game, "pop_max", 0.0) - read_num(p, "pop", 0.0);
  budget = std::min(budget, headroom);
  auto batch = _wave_batch(budget);
  if (batch.empty()) return false;
  double cost = 0.0;
  for (const auto& [type, n] : batch) cost += static_cast<double>(data_->bravery_cost(type) * n);
  if (cost > read_num(p, "bravery", 0.0)) return false;
  create_queue_.assign(batch.begin(), batch.end());
  // The new units are not in a snapshot yet, so the count of army-less steps starts over;
  // otherwise the next phase could take the bot for wiped out at once.
  wipe_streak_ = 0;
  return true;
}

// Moves one group per call, trying the node nearest the front first. False means no listed node
// holds an army, which callers take as the moment to reinforce.
bool BotPlayer::flush(const std::vector<std::pair<std::string, std::string>>& links) {
  for (auto it = links.rbegin(); it != links.rend(); ++it) {
    const Value* army = biggest_stationed(it->first);
    if (!army) continue;
    pending_ = send("send_group", {read_whole(*army, "id", -1), it->second});
    pending_split_ = false;
    pause();
    return true;
  }
  return false;
}

void BotPlayer::reinforce() {
  const Value& p = me();
  const double cap = read_num(data_->game, "bravery_cap", 0.0);
  // Waits until bravery is within 0.5 of the cap, so reinforcements come as full waves instead of
  // a trickle of units.
  if (read_num(p, "bravery", 0.0) < cap - 0.5) return;
  const double headroom = read_num(data_->game, "pop_max", 0.0) - read_num(p, "pop", 0.0);
  if (headroom <= 0.0) return;
  queue_wave(std::min(cap, headroom));
}

// Returns true while a build order is outstanding or was just sent, which makes try_upgrade() hold
// its own order back. False leaves the gold to upgrades.
bool BotPlayer::try_build_market() {
  if (pending_build_ >= 0) {
    if (!result_arrived(pending_build_)) return true;
  }
  const Value& p = me();
  const int64_t grade = read_whole(object_at(p, "building_grades"), "market", 0);
  const double cost = read_num(data_->building_grade("market", grade), "build_cost", 0.0);
  if (read_num(p, "gold", 0.0) < cost || !plan_) return false;
  // The staging camp comes first, then the camps in marching order. The pointers refer to strings
  // in the constant plan table.
  std::vector<const std::string*> candidates{&plan_->staging_camp};
  for (const PlanLeg& l : plan_->legs)
    if (!l.camp.empty()) candidates.push_back(&l.camp);
  const Value& buildings = member(client_.snapshot, "buildings");
  for (const std::string* candidate : candidates) {
    const std::string& camp = *candidate;
    if (market_tried_.count(camp)) continue;
    bool built = false;
    if (buildings.is_array())
      for (const Value& b : buildings)
        if (text_at(b, "node") == camp) {
          built = true;
          break;
        }
    // Needs the bot's own ownership, unlike team_owns(); an ally's camp is passed over.
    if (built || client_.node_owner(camp) != client_.player_id) continue;
    // Marked when the order goes out, not when it succeeds, so a refused camp isn't asked for
    // again at every step.
    market_tried_.insert(camp);
    pending_build_ = send("build", {"market", camp});
    return true;
  }
  return false;
}

void BotPlayer::try_upgrade() {
  if (try_build_market()) return;
  if (pending_upgrade_ >= 0 && !result_arrived(pending_upgrade_)) return;
  // The check for an empty comp also protects the modulo below from a zero divisor.
  if (read_num(me(), "gold", 0.0) < UPGRADE_GOLD_FLOOR || comp.empty()) return;
  std::vector<std::string> types;
  for (const auto& [type, w] : comp) types.push_back(type);
  std::sort(types.begin(), types.end());
  // Takes the types in turn by name: with two types the orders go first, second, first. The
  // counter moves on with each order sent, whatever its result.
  pending_upgrade_ = send("upgrade_unit", {types[next_upgrade_++ % types.size()]});
}

void BotPlayer::try_hero() {
  if (pending_hero_ >= 0) {
    Value r;
    if (!result_arrived(pending_hero_, &r)) return;
    // Casts and moves share pending_hero_, so a successful reply counts as a cast only when it
    // carries "hits".
    if (read_bool(r, "ok", false) && has_key(r, "hits")) ++casts_succeeded;
  }
  const Value* hero = nullptr;
  const Value& heroes = member(client_.snapshot, "heroes");
  if (heroes.is_array())
    for (const Value& h : heroes)
      if (read_whole(h, "player", -2) == client_.player_id) hero = &h;
  if (!hero) return;
  const int64_t state = read_whole(*hero, "state", -1);
  if (state != 0) return;  // dead or on a road
  const std::string node = read_text(*hero, "node");
  const Value& skill = data_->hero_skill(read_text(*hero, "archetype"));
  bool hostile_here = false;
  const Value& groups = member(client_.snapshot, "groups");
  if (groups.is_array())
    for (const Value& g : groups) {
      const int64_t owner = read_whole(g, "owner", -2);
      if (read_whole(g, "state", -1) == 1 || text_at(g, "node") != node) continue;
      // Groups with owner -1 count as hostile here, along with those of other teams; a group
      // without an owner field reads as -2 and doesn't.
      if (owner == -1 || (owner >= 0 && team_of_player(owner) != client_.team)) hostile_here = true;
    }
  // A cast is preferred over moving on. When the skill is cooling down, mana is short or no
  // hostile group is present, the hero may take the next road, but only from the node where that
  // road's entry starts.
  if (read_num(*hero, "skill_cooldown", 0.0) <= 0.0 &&
      read_num(*hero, "mana", 0.0) >= read_num(skill, "mana_cost", 0.0) && hostile_here) {
    pending_hero_ = send("cast_hero", Value::array());
  } else if (!hero_route_.empty() && hero_route_.front().second == node) {
    pending_hero_ = send("send_hero", {hero_route_.front().first});
    hero_route_.pop_front();
  }
}

// Strikes the largest enemy group standing at a node. Groups on a road, at the dragon's own node
// or with a negative owner are left out, and a lone unit isn't worth a charge: the target needs at
// least 2 units.
void BotPlayer::try_dragon() {
  if (pending_dragon_ >= 0) {
    Value r;
    if (!result_arrived(pending_dragon_, &r)) return;
    if (read_bool(r, "ok", false)) ++dragon_strikes;
  }
  if (read_whole(me(), "dragon_charges", 0) < 1) return;
  const std::string lair = read_text(object_at(client_.snapshot, "dragon"), "node");
  const Value* target = nullptr;
  const Value& groups = member(client_.snapshot, "groups");
  int64_t target_count = 0;
  if (groups.is_array())
    for (const Value& g : groups) {
      const int64_t owner = read_whole(g, "owner", -2);
      const std::string_view node = text_at(g, "node");
      if (read_whole(g, "state", -1) == 1 || node.empty() || node == lair) continue;
      if (owner < 0 || team_of_player(owner) == client_.team) continue;
      const int64_t count = unit_count(g);
      if (!target || count > target_count) {
        target = &g;
        target_count = count;
      }
    }
  if (target && target_count >= 2) pending_dragon_ = send("summon_dragon", {read_text(*target, "node")});
}

// --- one decision step -----------------------------------------------------------------

void BotPlayer::think() {
  if (role_ != ROLE_ATTACKER || client_.status != NetClient::Status::PLAYING) return;
  if (client_.dial_count != last_dial_) {
    // A new connection: results of orders sent before it are gone for good,
    // and snapshot counts start again.
    if (last_dial_ >= 0) {
      pending_ = pending_upgrade_ = pending_build_ = pending_hero_ = pending_dragon_ = -1;
      pending_split_ = false;
    }
    last_dial_ = client_.dial_count;
    last_snapshot_ = 0;
  }
  // Makes one decision per snapshot however often the frame loop calls; orders sent in reply to
  // the same snapshot would otherwise repeat.
  if (client_.snapshot_count == 0 || client_.snapshot_count == last_snapshot_) return;
  if (warmup_ticks > 0 && read_whole(client_.snapshot, "tick", 0) < warmup_ticks) return;
  last_snapshot_ = client_.snapshot_count;

  plan_ = plan_for(client_.map_id, client_.player_id);
  if (!plan_) {
    if (!warned_no_plan_) {
      std::cerr << format_text("bot: no attack plan for %s slot %d — idling", {client_.map_id, client_.player_id})
                << "\n";
      warned_no_plan_ = true;
    }
    return;
  }
  // These run before the check of pending_ and keep their own sequence numbers, so a slow main
  // order or a pause doesn't hold them up.
  try_hero();
  try_dragon();

  if (pending_ >= 0) {
    Value r;
    if (!result_arrived(pending_, &r)) return;
    if (pending_split_ && read_bool(r, "ok", false)) ++splits_succeeded;
    pending_split_ = false;
  }
  // Each unit type is a separate order, sent after the result of the one before. Returning here
  // also keeps the wipe count still while a wave is being created.
  if (!create_queue_.empty()) {
    auto [type, count] = create_queue_.front();
    create_queue_.pop_front();
    pending_ = send("create_units", {type, count});
    pending_split_ = false;
    return;
  }
  const Value& groups = member(client_.snapshot, "groups");
  bool any_own = false;
  if (groups.is_array())
    for (const Value& g : groups)
      if (read_whole(g, "owner", -2) == client_.player_id) any_own = true;
  // Counts steps in a row without any group of the bot's own, and groups on a road count as
  // present. This comes before the pause check, so losses are noticed during a pause too.
  wipe_streak_ = any_own ? 0 : wipe_streak_ + 1;
  if (pause_left_ > 0) {
    --pause_left_;
    return;
  }
  act();
}

void BotPlayer::act() {
  const bool wiped = wipe_streak_ >= WIPE_STREAK;
  const double cap = read_num(data_->game, "bravery_cap", 0.0);
  // Must be read right after queue_wave() succeeds, since think() removes entries as it sends
  // them.
  auto queued_units = [&]() {
    int64_t n = 0;
    for (const auto& [type, count] : create_queue_) n += count;
    return n;
  };
  const auto& legs = plan_->legs;
  switch (phase) {
    case AttackPhase::WAVE_1:
      if (queue_wave(cap)) {
        units_created_ += queued_units();
        phase = AttackPhase::LAUNCH_1;
      }
      return;
    case AttackPhase::LAUNCH_1:
    case AttackPhase::LAUNCH_2: {
      const Value* army = biggest_stationed(castle());
      if (!army) return;
      pending_ = send("send_group", {read_whole(*army, "id", -1), plan_->staging_road});
      pending_split_ = false;
      if (phase == AttackPhase::LAUNCH_1) {
        // Only the first launch gives the hero this road; the second wave follows without adding a
        // repeat of it.
        hero_route_.emplace_back(plan_->staging_road, castle());
        phase = AttackPhase::TAKE_STAGING;
      } else {
        phase = AttackPhase::REGROUP;
      }
      pause();
      return;
    }
    case AttackPhase::TAKE_STAGING:
      if (team_owns(plan_->staging_camp))
        phase = AttackPhase::WAVE_2;
      else if (wiped)
        phase = AttackPhase::REBUILD;
      return;
    case AttackPhase::WAVE_2:
      if (queue_wave(WAVE_2_RATIO * cap)) {
        units_created_ += queued_units();
        phase = AttackPhase::LAUNCH_2;
      }
      return;
    case AttackPhase::REGROUP: {
      const Value* army = biggest_stationed(plan_->staging_camp);
      if (!army) {
        if (wiped) phase = AttackPhase::REBUILD;
        return;
      }
      ++regroup_checks_;
      const int64_t size = unit_count(*army);
      // Waits for three quarters of the units from both waves, rounded up: 17 created need 13 at
      // the camp. After 60 checks with an army present it marches with what is there.
      if (static_cast<double>(size) < std::ceil(REGROUP_SHARE * static_cast<double>(units_created_)) &&
          regroup_checks_ < REGROUP_PATIENCE)
        return;
      phase = AttackPhase::MARCHING;
      std::string type;
      int64_t most = 0;
      const Value& units = object_at(*army, "units");
      for (auto it = units.begin(); it != units.end(); ++it)
        if (whole_of(it.value(), 0) > most) {
          most = whole_of(it.value(), 0);
          type = it.key();
        }
      // The largest type must exceed the vanguard of 2, so the split leaves at least one unit
      // behind. leg stays 0, and the main body follows on the same road in MARCHING.
      if (most > VANGUARD_SIZE && !legs.empty()) {
        pending_ = send("split", {read_whole(*army, "id", -1), {{type, VANGUARD_SIZE}}, legs[0].road});
        pending_split_ = true;
        pause();
      }
      return;
    }
    case AttackPhase::MARCHING: {
      try_upgrade();
      const auto links = chain(leg);
      // Goes from the front back to the castle, so the foremost army moves first. The decrement in
      // the condition lets the unsigned index stop after 0.
      for (size_t i = links.size(); i-- > 0;) {
        const Value* army = biggest_stationed(links[i].first);
        if (!army) continue;
        pending_ = send("send_group", {read_whole(*army, "id", -1), links[i].second});
        pending_split_ = false;
        pause();
        // Only an army leaving the front node completes a leg; a group further back just moves up
        // one link and the phase stays. At leg 1 of slot 0 on map_1v1, the army at camp_3 takes
        // r_3_8, leg becomes 2 and the bot waits for camp_8.
        if (i + 1 == links.size() && leg < static_cast<int64_t>(legs.size())) {
          hero_route_.emplace_back(links[i].second, links[i].first);
          if (legs[static_cast<size_t>(leg)].camp.empty()) {
            phase = AttackPhase::AWAIT_VICTORY;
          } else {
            ++leg;
            phase = AttackPhase::MARCHING_WAIT;
          }
        }
        return;
      }
      if (wiped) phase = AttackPhase::REBUILD;
      return;
    }
    case AttackPhase::MARCHING_WAIT: {
      try_upgrade();
      // MARCHING has already advanced leg, so the camp under attack belongs to leg - 1, and leg is
      // at least 1 here.
      const std::string& camp = legs[static_cast<size_t>(leg - 1)].camp;
      if (team_owns(camp)) {
        phase = AttackPhase::MARCHING;
      } else if (wiped) {
        // Steps back so the rebuilt army tries the same camp again.
        --leg;
        phase = AttackPhase::REBUILD;
      } else if (!flush(chain(leg - 1))) {
        reinforce();
      }
      return;
    }
    // leg still names the final road, so chain(leg) sends later groups into the castle as well,
    // and a rebuild comes back to this same leg.
    case AttackPhase::AWAIT_VICTORY:
      try_upgrade();
      if (wiped)
        phase = AttackPhase::REBUILD;
      else if (!flush(chain(leg)))
        reinforce();
      return;
    // Goes straight to MARCHING with leg unchanged: the new army starts at the castle and is
    // passed along the chain to the front, without a second staging.
    case AttackPhase::REBUILD:
      if (queue_wave(cap)) {
        phase = AttackPhase::MARCHING;
        ++rebuilds;
      }
      return;
  }
}

}  // namespace vh
