/*
 * Finds road paths and orders the later roads of a march one at a time as snapshots come in.
 * `advance` goes over the stored plans after a snapshot and sends the next hop of those whose
 * marchers stand ready. For troops, `on_result` ties a sent split to the group it made, and
 * `marchers_of` then looks for that group in later snapshots. A troop plan therefore cannot take a
 * further step until the answer to its last split has been passed in.
 */
#include "client/match/MarchPlanner.h"

#include <algorithm>
#include <map>

namespace vh::client {

// Dijkstra's search with a plain list scanned for the nearest open node. With roads A-B 10, B-C 10
// and A-C 30, C is first reached at 30 from A, then improved to 20 through B, so the result is A,
// B, C.
std::vector<std::string> MarchPlanner::shortest_path(const SimMap* map, const std::string& from,
                                                     const std::string& to) {
  if (!map || from == to || !map->has_node(from) || !map->has_node(to)) return {};
  std::map<std::string, double> dist{{from, 0.0}};
  std::map<std::string, std::string> prev;
  std::vector<std::string> open{from};
  std::vector<std::string> done;
  while (!open.empty()) {
    size_t best = 0;
    for (size_t i = 1; i < open.size(); ++i)
      if (dist[open[i]] < dist[open[best]]) best = i;
    const std::string cur = open[best];
    open.erase(open.begin() + static_cast<std::ptrdiff_t>(best));
    // A node is pushed again whenever its distance drops, so stale duplicates can come up later
    // and are skipped here.
    if (std::find(done.begin(), done.end(), cur) != done.end()) continue;
    done.push_back(cur);
    if (cur == to) break;
    for (const std::string& edge_id : map->adjacent_edges(cur)) {
      const std::string other = map->edge_other_end(edge_id, cur);
      if (other.empty()) continue;
      const double d = dist[cur] + map->edge_length(edge_id);
      auto it = dist.find(other);
      if (it == dist.end() || d < it->second) {
        dist[other] = d;
        prev[other] = cur;
        open.push_back(other);
      }
    }
  }
  // An unreached target has no predecessor. Without this test the walk back would keep inserting
  // empty names through operator[] and never arrive at `from`.
  if (!prev.count(to)) return {};
  std::vector<std::string> path{to};
  while (path.back() != from) path.push_back(prev[path.back()]);
  std::reverse(path.begin(), path.end());
  return path;
}

bool MarchPlanner::plan_can_leave(const MatchSnapshot& s, const SimMap* map, const std::string& node, int64_t my_id,
                                  int64_t my_team) {
  const SnapshotNode* n = s.node(node);
  if (!n) return false;  // out of sight
  // Tested before ownership, because a lair with a dead dragon may be left even while it is
  // neutral.
  if (map && node == map->lair_id() && s.dragon_present && !s.dragon_alive) return true;
  if (n->owner < 0) return false;
  if (n->owner == my_id) return true;
  const SnapshotPlayer* p = s.player(n->owner);
  // The check on `my_team` keeps an unknown team of -1 from matching a player whose team was also
  // read as -1.
  return p && my_team >= 0 && p->team == my_team;
}

UnitCounts MarchPlanner::clamp_counts(const UnitCounts& counts, const SnapshotGroup* group) {
  UnitCounts out;
  if (!group) return out;
  for (const auto& [type, want] : counts) {
    // Wanting 10 fighters and 5 shooters from a group of 6 fighters gives just 6 fighters, since
    // an absent type counts as 0 and is dropped.
    const int64_t n = std::min(want, group->count_of(type));
    if (n > 0) out.emplace_back(type, n);
  }
  return out;
}

Value MarchPlanner::counts_value(const UnitCounts& counts) {
  Value v = Value::object();
  for (const auto& [type, n] : counts) v[type] = n;
  return v;
}

UnitCounts MarchPlanner::counts_from(const Value& counts) {
  UnitCounts out;
  if (!counts.is_object()) return out;
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    const int64_t n = whole_of(it.value(), 0);
    if (n > 0) out.emplace_back(it.key(), n);
  }
  return out;
}

void MarchPlanner::drop_plans_at(const std::string& node, bool hero) {
  std::erase_if(plans_, [&](const MarchPlan& p) { return p.hero == hero && p.node == node; });
}

bool MarchPlanner::owns(int64_t seq) const {
  // A plan that has sent nothing holds -1, which must not match a caller's -1.
  return seq >= 0 && std::any_of(plans_.begin(), plans_.end(), [&](const MarchPlan& p) { return !p.hero && p.seq == seq; });
}

void MarchPlanner::on_result(int64_t seq, bool ok, int64_t group_id) {
  for (auto it = plans_.begin(); it != plans_.end(); ++it) {
    if (it->hero || it->seq != seq) continue;
    if (!ok) {
      plans_.erase(it);
      return;
    }
    it->answered = true;
    it->group_id = group_id;
    return;
  }
}

// Besides finding the group, this records in the plan where it was last seen. Those two flags are
// what later tells a merge at the node from a loss on the way, once the group's id is gone from
// the snapshot.
const SnapshotGroup* MarchPlanner::marchers_of(MarchPlan& plan, const MatchSnapshot& s, const SimMap* map,
                                               int64_t my_id) const {
  const SnapshotGroup* standing = nullptr;
  for (const SnapshotGroup& g : s.groups)
    if (g.owner == my_id && !g.on_road() && g.node == plan.node) {
      standing = &g;
      break;
    }
  // A plan from before the answers (none sent yet) follows whoever stands there.
  if (plan.seq < 0) return standing;
  if (!plan.answered) return nullptr;
  for (const SnapshotGroup& g : s.groups) {
    if (g.id != plan.group_id) continue;
    plan.group_seen = true;
    if (g.on_road()) {
      const double len = map ? map->edge_length(g.edge) : 0.0;
      // On a road of length 1000 towards the node, progress 870 is past 850 and counts as near the
      // end, while 800 does not. A group heading elsewhere never counts.
      plan.group_near_end = g.to == plan.node && g.progress > len - ARRIVE_MARGIN;
      return nullptr;
    }
    plan.group_near_end = g.node == plan.node;
    return g.node == plan.node ? &g : nullptr;
  }
  // Gone: merged into the group that stands at the node when it was last
  // seen reaching it; otherwise it fell on the way and nobody marches on.
  if (plan.group_seen && plan.group_near_end) return standing;
  return nullptr;
}

void MarchPlanner::advance(const MatchSnapshot& s, const SimMap* map, int64_t my_id, int64_t my_team, int64_t now,
                           const Sender& send) {
  if (plans_.empty()) return;
  std::vector<MarchPlan> kept;
  // `send` runs inside this loop, so it must not add or drop plans: that would upset the
  // iteration, and the final assignment would overwrite the change.
  for (MarchPlan& plan : plans_) {
    if (now > plan.deadline || plan.path.empty()) continue;
    const std::string hop = plan.path.front();
    const std::string road = map ? map->edge_between(plan.node, hop) : std::string();
    if (road.empty()) continue;
    int64_t seq = -1;
    if (plan.hero) {
      const SnapshotTraveller& h = MatchSnapshot::entry_of(s.heroes, my_id);
      if (h.present && h.state != 1 && h.state != 2 && h.edge.empty() && h.node == plan.node &&
          plan_can_leave(s, map, plan.node, my_id, my_team))
        seq = send("send_hero", Value::array({road}), "Héros");
    } else {
      // Must run before the flags are tested below, as it refreshes them from this snapshot.
      const SnapshotGroup* g = marchers_of(plan, s, map, my_id);
      // A troop plan whose group vanished far from its node has no troops left.
      if (plan.answered && plan.group_seen && !plan.group_near_end) {
        bool still_there = false;
        // A group still in mid-road shows the same flags as a lost one; only its id in the
        // snapshot tells them apart, and its plan is kept waiting.
        for (const SnapshotGroup& x : s.groups) still_there = still_there || x.id == plan.group_id;
        if (!still_there) continue;
      }
      if (g && plan_can_leave(s, map, plan.node, my_id, my_team)) {
        const UnitCounts counts = clamp_counts(plan.counts, g);
        if (counts.empty()) continue;
        seq = send("split", Value::array({g->id, counts_value(counts), road}), "Envoi");
        if (seq != -1) {
          plan.seq = seq;
          // The new split will make a new group, so what was known of the previous one must be
          // forgotten.
          plan.answered = false;
          plan.group_id = -1;
          plan.group_seen = false;
          plan.group_near_end = false;
        }
      }
    }
    // When nothing was sent the plan stays unchanged and is tried again on the next pass.
    if (seq != -1) {
      plan.node = hop;
      plan.path.erase(plan.path.begin());
      // The time limit restarts with each ordered hop: 180000 ms is three minutes per road, not
      // for the whole march.
      plan.deadline = now + MARCH_PLAN_TTL_MS;
      // With the last road ordered the plan is dropped at once, so `owns` no longer recognises
      // that final split's number.
      if (plan.path.empty()) continue;
    }
    kept.push_back(std::move(plan));
  }
  plans_ = std::move(kept);
}

}  // namespace vh::client
