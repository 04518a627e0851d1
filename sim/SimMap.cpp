/*
 * Turns a parsed map document into a checked graph of nodes and roads and answers lookups on it.
 * from_dict reads nodes before edges, because an edge takes its end positions and radii from them,
 * and it collects problems in `errors` while it goes on building what it can. Queries go from an
 * id through node_index_ or edge_index_ to a place in the matching vector. A road's polyline is
 * pushed out of the end footprints, measured, then given a travel band; locate maps gameplay
 * distance onto that band for edge_point and edge_direction.
 */
#include "sim/SimMap.h"

#include <algorithm>
#include <cmath>

#include "core/TextFormat.h"
#include "core/WholeFile.h"

namespace vh {

namespace {

struct V2 {
  double x, y;
};
// Both subtractions run in double, so the differences are not rounded back to 32 bits before
// hypot.
double dist(Vec2f a, Vec2f b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }

// Reads [x, y] with two numbers into `out`.
bool read_point(const Value& v, Vec2f& out) {
  // Exactly two numbers are required; on failure `out` keeps its old value.
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
  out = {static_cast<float>(num_of(v[0], 0.0)), static_cast<float>(num_of(v[1], 0.0))};
  return true;
}

// Crossing parameters of segment p0 -> p1 with the circle (c, r): entry when
// `exit` is false, exit otherwise; clamped to [0, 1]. Without a crossing the
// segment never is inside the circle: it "leaves" it at its start (0) and
// "enters" it only past its end (1), so a footprint the polyline misses (a
// zero radius with an end point a little off the centre) takes no road.
double circle_crossing(Vec2f p0, Vec2f p1, Vec2f c, double r, bool exit) {
  // Solves |f + t*d| = r for t, where d is the segment and f runs from the centre to p0. This
  // gives qa*t^2 + qb*t + qc = 0; as qa is positive, the smaller root is the entry and the larger
  // the exit. Example: from (0,0) to (10,0) with a circle of radius 4 around (0,0), qa = 100, qb =
  // 0, qc = -16, so s = 80 and the exit is 80 / 200 = 0.4.
  V2 d{double(p1.x) - p0.x, double(p1.y) - p0.y};
  V2 f{double(p0.x) - c.x, double(p0.y) - c.y};
  double qa = d.x * d.x + d.y * d.y;
  double qb = 2.0 * (f.x * d.x + f.y * d.y);
  double qc = f.x * f.x + f.y * f.y - r * r;
  const double none = exit ? 0.0 : 1.0;
  // Coinciding end points have no direction, and the division by 2 * qa below would be by zero.
  if (qa == 0.0) return none;
  double disc = qb * qb - 4.0 * qa * qc;
  if (disc < 0.0) return none;
  double s = std::sqrt(disc);
  double t = exit ? (-qb + s) / (2.0 * qa) : (-qb - s) / (2.0 * qa);
  // The roots belong to the endless line through the segment, so a crossing before p0 or beyond p1
  // is pulled back to the nearer end.
  return std::clamp(t, 0.0, 1.0);
}

// Sets arc_lo where the polyline leaves A's footprint for the last time and arc_hi where it first
// enters B's. Needs at least two waypoints and a wp_cum of the same size with a total above zero.
// Both results are arc lengths on the drawn polyline, not gameplay distances.
void compute_band(MapEdge& e, Vec2f A, double ra, Vec2f B, double rb) {
  const auto& p = e.waypoints;
  const auto& c = e.wp_cum;
  const size_t n = p.size();
  const double T = c[n - 1];
  double lo = T, hi = 0.0;
  size_t j = 0;
  // The last waypoint inside A counts, so a polyline that leaves the circle and returns starts at
  // its final exit. With none inside, j stays 0 and the first segment is tested.
  for (size_t i = 0; i < n; ++i)
    if (dist(p[i], A) < ra) j = i;
  // If even the last waypoint is inside A there is no segment after it; lo then stays at T and the
  // minimum band below takes over.
  if (j < n - 1) lo = c[j] + circle_crossing(p[j], p[j + 1], A, ra, true) * (double(c[j + 1]) - c[j]);
  size_t k = n - 1;
  for (size_t i = 0; i < n; ++i)
    if (dist(p[i], B) < rb) {
      k = i;
      break;
    }
  if (k > 0)
    hi = c[k - 1] + circle_crossing(p[k - 1], p[k], B, rb, false) * (double(c[k]) - c[k - 1]);
  // Footprints may take at most MAX_FOOTPRINT_SHARE of the road; otherwise a centred band replaces
  // the computed one. Example: a straight road of 1000 between radii 800 and 215 gives lo = 800
  // and hi = 785. That is less than the band of 400, so the result is 300 to 700.
  double band = T * (1.0 - SimMap::MAX_FOOTPRINT_SHARE);
  if (hi - lo < band) {
    lo = T / 2.0 - band / 2.0;
    hi = T / 2.0 + band / 2.0;
  }
  e.arc_lo = lo;
  e.arc_hi = hi;
}

// Moves interior waypoints that lie inside (centre, r + margin) out to that distance.
void push_out(std::vector<Vec2f>& pts, Vec2f centre, double r) {
  if (r <= 0.0) return;
  const double target = r + SimMap::PUSH_OUT_MARGIN;
  // The first and last waypoints stay put, because they mark the node centres.
  for (size_t i = 1; i + 1 < pts.size(); ++i) {
    double d = dist(pts[i], centre);
    // A point practically on the centre has no usable direction to be pushed in. Others are scaled
    // along their ray: with r = 215 the target is 227, so a point 100 away moves out by a factor
    // of 2.27.
    if (d > 0.001 && d < target) {
      double k = target / d;
      pts[i] = {static_cast<float>(centre.x + (double(pts[i].x) - centre.x) * k),
                static_cast<float>(centre.y + (double(pts[i].y) - centre.y) * k)};
    }
  }
}

// A whole number of at least 0 (a whole-valued real counts), else nothing.
std::optional<int64_t> read_index(const Value& v) {
  if (!is_whole_number(v)) return std::nullopt;
  int64_t i = whole_of(v, -1);
  if (i < 0) return std::nullopt;
  return i;
}

}  // namespace

float SimMap::footprint_radius_of(std::string_view type) {
  if (type == "castle") return 800.0f;
  if (type == "camp") return 215.0f;
  if (type == "lair") return 210.0f;
  return 0.0f;
}

SimMap SimMap::load_from_file(const std::string& path) {
  JsonFile file = read_json_file(path);
  // A document whose root is not an object gets the same fault as unreadable JSON, so both leave
  // through the one error path below with an otherwise empty map.
  if (file.ok() && !file.value.is_object()) file.fault = JsonFile::Fault::NOT_JSON;
  if (!file.ok()) {
    SimMap m;
    m.errors.push_back(file.error());
    return m;
  }
  return from_dict(file.value);
}

// Never stops at the first problem: a record that cannot be used is reported and skipped, while a
// lesser fault is reported and the record kept. A caller therefore has to look at `errors` before
// relying on the result.
SimMap SimMap::from_dict(const Value& d) {
  SimMap m;
  m.id = read_text(d, "id");
  if (m.id.empty()) m.errors.push_back("map: missing id");
  const Value& ws = member(d, "world_size");
  if (ws.is_array() && ws.size() == 2)
    m.world_size = {static_cast<float>(num_of(ws[0], 0.0)), static_cast<float>(num_of(ws[1], 0.0))};

  // Holds every id met, including those of nodes dropped later for a bad position, so a second
  // record with that id is still reported as a duplicate.
  std::unordered_map<std::string, bool> seen_nodes;
  const Value& nodes = member(d, "nodes");
  if (nodes.is_array()) {
    for (const Value& nv : nodes) {
      std::string nid = read_text(nv, "id");
      if (nid.empty()) {
        m.errors.push_back("map: node without id");
        continue;
      }
      if (seen_nodes.count(nid)) {
        m.errors.push_back("map: duplicate node id: " + nid);
        continue;
      }
      seen_nodes[nid] = true;
      MapNode n;
      n.id = nid;
      n.type = read_text(nv, "type");
      if (n.type != "castle" && n.type != "camp" && n.type != "lair")
        m.errors.push_back(format_text("map: node '%s' has invalid type '%s'", {nid, n.type}));
      if (!read_point(member(nv, "pos"), n.pos)) {
        m.errors.push_back(format_text("map: node '%s' has invalid pos", {nid}));
        continue;
      }
      // An unusable slot becomes -1, which the castle check after the edges reports as a missing
      // start_slot.
      if (has_key(nv, "start_slot")) n.start_slot = read_index(member(nv, "start_slot")).value_or(-1);
      const Value& garrison = object_at(nv, "garrison");
      n.garrison = garrison;
      for (auto it = garrison.begin(); it != garrison.end(); ++it)
        if (whole_of(it.value(), 0) < 1)
          m.errors.push_back(
              format_text("map: node '%s' garrison '%s' must be >= 1", {nid, it.key()}));
      if ((n.type == "castle" || n.type == "lair") && !garrison.empty())
        m.errors.push_back(format_text("map: %s '%s' must not have a garrison", {n.type, nid}));
      const Value& radius = member(nv, "radius");
      // A numeric radius in the record wins over the type's default, even when it is 0.
      n.radius = radius.is_number() ? static_cast<float>(num_of(radius, 0.0))
                                    : footprint_radius_of(n.type);
      // Written as a negated comparison so that NaN is caught along with negative values.
      if (!(n.radius >= 0.0f)) n.radius = 0.0f;
      if (has_key(nv, "team")) {
        if (n.type != "castle") {
          m.errors.push_back(format_text("map: node '%s' declares a team but is not a castle", {nid}));
        } else if (auto team = read_index(member(nv, "team"))) {
          n.team = *team;
        } else {
          m.errors.push_back(format_text("map: castle '%s' has invalid team", {nid}));
        }
      }
      // The index is taken before the push. node_index_, nodes_ and adjacency_ must grow together,
      // since one index serves both vectors.
      m.node_index_[nid] = static_cast<int>(m.nodes_.size());
      m.nodes_.push_back(std::move(n));
      m.adjacency_.emplace_back();
    }
  }

  const Value& edges = member(d, "edges");
  if (edges.is_array()) {
    for (const Value& ev : edges) {
      std::string eid = read_text(ev, "id");
      if (eid.empty()) {
        m.errors.push_back("map: edge without id");
        continue;
      }
      // Only accepted edges are in edge_index_, so unlike a node id, the id of a rejected edge can
      // be used again by a later record.
      if (m.edge_index_.count(eid)) {
        m.errors.push_back("map: duplicate edge id: " + eid);
        continue;
      }
      std::string a = read_text(ev, "a"), b = read_text(ev, "b");
      // These pointers lead into nodes_ and stay valid because no node is added while edges are
      // read. A missing end reads as an empty id, which no node has, and so counts as unknown.
      const MapNode* na = m.node(a);
      const MapNode* nb = m.node(b);
      if (!na || !nb) {
        m.errors.push_back(format_text("map: edge '%s' references unknown node", {eid}));
        continue;
      }
      if (a == b) {
        m.errors.push_back(format_text("map: edge '%s' is a self-loop", {eid}));
        continue;
      }
      // Keeps at most one road per pair, in either direction, because an accepted road is listed
      // at both ends. edge_between relies on this when it returns a single id.
      if (!m.edge_between(a, b).empty()) {
        m.errors.push_back(format_text("map: duplicate road between '%s' and '%s'", {a, b}));
        continue;
      }
      double length = read_num(ev, "length", 0.0);
      if (!(length > 0.0)) {
        m.errors.push_back(format_text("map: edge '%s' must have length > 0", {eid}));
        continue;
      }
      MapEdge e;
      e.id = eid;
      e.a = a;
      e.b = b;
      e.a_idx = m.node_index(a);
      e.b_idx = m.node_index(b);
      e.length = length;
      const Value& wps = member(ev, "waypoints");
      // Without waypoints the road is a straight line between the two centres.
      if (!wps.is_array() || wps.empty()) {
        e.waypoints = {na->pos, nb->pos};
      } else if (wps.size() == 1) {
        m.errors.push_back(format_text("map: edge '%s' needs >= 2 waypoints", {eid}));
        continue;
      } else {
        bool malformed = false;
        for (const Value& wp : wps) {
          Vec2f p;
          if (!read_point(wp, p)) {
            malformed = true;
            break;
          }
          e.waypoints.push_back(p);
        }
        if (malformed) {
          m.errors.push_back(format_text("map: edge '%s' has a malformed waypoint", {eid}));
          continue;
        }
        // Ends may be up to 1 unit off the node centres and are not snapped to them.
        if (dist(e.waypoints.front(), na->pos) > 1.0 || dist(e.waypoints.back(), nb->pos) > 1.0) {
          m.errors.push_back(
              format_text("map: edge '%s' waypoints must start at '%s' and end at '%s'", {eid, a, b}));
          continue;
        }
      }
      // Has to come before the lengths are summed, as wp_cum and the travel band must describe the
      // moved polyline.
      push_out(e.waypoints, na->pos, na->radius);
      push_out(e.waypoints, nb->pos, nb->radius);
      double total = 0.0;
      // The leading 0 gives wp_cum one entry per waypoint. The sum is kept in double and only the
      // stored copies are rounded, so rounding does not build up along the road.
      e.wp_cum.push_back(0.0f);
      for (size_t i = 1; i < e.waypoints.size(); ++i) {
        total += dist(e.waypoints[i - 1], e.waypoints[i]);
        e.wp_cum.push_back(static_cast<float>(total));
      }
      if (e.wp_cum.back() <= 0.0f) {
        m.errors.push_back(format_text("map: edge '%s' waypoints have zero total length", {eid}));
        continue;
      }
      compute_band(e, na->pos, na->radius, nb->pos, nb->radius);
      for (const char* key : {"tower_slots", "rampart_slots"}) {
        auto& slots = std::string_view(key) == "tower_slots" ? e.tower_slots : e.rampart_slots;
        const Value& list = member(ev, key);
        if (!list.is_array()) continue;
        for (const Value& sv : list) {
          double s = num_of(sv, 0.0);
          // Slots are gameplay distances and must lie strictly between the two ends. A bad one is
          // dropped with an error, but the road stays.
          if (s <= 0.0 || s >= length) {
            m.errors.push_back(format_text("map: edge '%s' %s %s out of range", {eid, key, sv.dump()}));
            continue;
          }
          slots.push_back(static_cast<float>(s));
        }
      }
      int idx = static_cast<int>(m.edges_.size());
      m.edge_index_[eid] = idx;
      m.adjacency_[static_cast<size_t>(m.node_index(a))].push_back(eid);
      m.adjacency_[static_cast<size_t>(m.node_index(b))].push_back(eid);
      m.edges_.push_back(std::move(e));
    }
  }

  if (m.nodes_.empty()) m.errors.push_back("map: no nodes");

  // Start slots and teams.
  const int castles = m.start_slot_count();
  std::vector<std::pair<int64_t, int>> team_sizes;  // in order of first appearance
  int declaring = 0;
  std::vector<int64_t> recorded;
  for (const MapNode& n : m.nodes_) {
    if (n.type != "castle") continue;
    if (n.start_slot < 0) {
      m.errors.push_back(format_text("map: castle '%s' has no start_slot", {n.id}));
    } else if (std::find(recorded.begin(), recorded.end(), n.start_slot) != recorded.end()) {
      m.errors.push_back(format_text("map: duplicate start_slot %d", {n.start_slot}));
    } else {
      recorded.push_back(n.start_slot);
    }
    if (n.team) {
      ++declaring;
      auto it = std::find_if(team_sizes.begin(), team_sizes.end(),
                             [&](const auto& p) { return p.first == *n.team; });
      if (it == team_sizes.end())
        team_sizes.emplace_back(*n.team, 1);
      else
        ++it->second;
    }
  }
  // Slots must be exactly 0 to castles - 1. Two castles that both claim slot 0 give two errors:
  // the duplicate 0 above and the missing 1 here.
  for (int64_t slot = 0; slot < castles; ++slot)
    if (std::find(recorded.begin(), recorded.end(), slot) == recorded.end())
      m.errors.push_back(format_text("map: missing start_slot %d (castle slots must cover 0..%d)",
                                     {slot, castles - 1}));
  if (declaring > 0) {
    // Teams are all or nothing, at least two, and equal in size: castles with teams 1, 1, 2, 2
    // pass, while 1, 1, 2 fail with sizes 2 and 1.
    if (declaring != castles) {
      m.errors.push_back("map: either every castle declares a team or none does");
    } else if (team_sizes.size() < 2) {
      m.errors.push_back("map: at least two teams are required");
    } else {
      for (const auto& t : team_sizes)
        if (t.second != team_sizes.front().second) {
          m.errors.push_back("map: teams must have the same number of castles");
          break;
        }
    }
  }
  return m;
}

// The pointer leads into nodes_, so it must not outlive this map; the same holds for edge() and
// edges_.
const MapNode* SimMap::node(std::string_view node_id) const {
  int i = node_index(node_id);
  return i < 0 ? nullptr : &nodes_[static_cast<size_t>(i)];
}

const MapEdge* SimMap::edge(std::string_view edge_id) const {
  int i = edge_index(edge_id);
  return i < 0 ? nullptr : &edges_[static_cast<size_t>(i)];
}

int SimMap::node_index(std::string_view node_id) const {
  auto it = node_index_.find(node_id);
  return it == node_index_.end() ? -1 : it->second;
}

int SimMap::edge_index(std::string_view edge_id) const {
  auto it = edge_index_.find(edge_id);
  return it == edge_index_.end() ? -1 : it->second;
}

const std::vector<std::string>& SimMap::adjacent_edges(std::string_view node_id) const {
  // Shared by all lookups of unknown ids, so the returned reference stays valid without a list of
  // its own.
  static const std::vector<std::string> none;
  int i = node_index(node_id);
  return i < 0 ? none : adjacency_[static_cast<size_t>(i)];
}

std::vector<std::string> SimMap::neighbors(std::string_view node_id) const {
  std::vector<std::string> out;
  for (const std::string& eid : adjacent_edges(node_id)) out.push_back(edge_other_end(eid, node_id));
  return out;
}

// An empty string means no road. It cannot be mistaken for a real id, because from_dict rejects
// empty ones.
std::string SimMap::edge_between(std::string_view a, std::string_view b) const {
  for (const std::string& eid : adjacent_edges(a))
    if (edge_other_end(eid, a) == b) return eid;
  return "";
}

bool SimMap::is_adjacent(std::string_view a, std::string_view b) const {
  return !edge_between(a, b).empty();
}

std::string SimMap::edge_other_end(std::string_view edge_id, std::string_view node_id) const {
  const MapEdge* e = edge(edge_id);
  if (!e) return "";
  if (node_id == e->a) return e->b;
  if (node_id == e->b) return e->a;
  return "";
}

bool SimMap::is_edge_adjacent_to(std::string_view edge_id, std::string_view node_id) const {
  return !edge_other_end(edge_id, node_id).empty();
}

double SimMap::edge_length(std::string_view edge_id) const {
  const MapEdge* e = edge(edge_id);
  return e ? e->length : 0.0;
}

double SimMap::node_footprint(std::string_view node_id) const {
  const MapNode* n = node(node_id);
  return n ? n->radius : 0.0;
}

std::string SimMap::node_type(std::string_view node_id) const {
  const MapNode* n = node(node_id);
  return n ? n->type : "";
}

const Value& SimMap::garrison_of(std::string_view node_id) const {
  const MapNode* n = node(node_id);
  return n ? n->garrison : empty_object();
}

std::string SimMap::castle_of_slot(int64_t slot) const {
  for (const MapNode& n : nodes_)
    if (n.type == "castle" && n.start_slot == slot) return n.id;
  return "";
}

int SimMap::start_slot_count() const {
  return static_cast<int>(
      std::count_if(nodes_.begin(), nodes_.end(), [](const MapNode& n) { return n.type == "castle"; }));
}

// A slot without a declared team is its own team, so castles 0, 1 and 2 without teams form sides
// 0, 1 and 2.
int64_t SimMap::team_of_slot(int64_t slot) const {
  const MapNode* n = node(castle_of_slot(slot));
  return n && n->team ? *n->team : slot;
}

std::vector<std::string> SimMap::camp_ids() const {
  std::vector<std::string> out;
  for (const MapNode& n : nodes_)
    if (n.type == "camp") out.push_back(n.id);
  return out;
}

std::string SimMap::lair_id() const {
  for (const MapNode& n : nodes_)
    if (n.type == "lair") return n.id;
  return "";
}

// Walks depth-first from node 0 and compares the number of nodes reached with the total. from_dict
// does not run this test, so a split map carries no error for it. An empty map counts as not
// connected.
bool SimMap::graph_is_connected() const {
  if (nodes_.empty()) return false;
  std::vector<bool> seen(nodes_.size(), false);
  std::vector<size_t> stack{0};
  seen[0] = true;
  size_t reached = 1;
  while (!stack.empty()) {
    size_t i = stack.back();
    stack.pop_back();
    for (const std::string& eid : adjacency_[i]) {
      int j = node_index(edge_other_end(eid, nodes_[i].id));
      if (j >= 0 && !seen[static_cast<size_t>(j)]) {
        // Marked when pushed, not when popped, so a node with several roads enters the stack and
        // the count once.
        seen[static_cast<size_t>(j)] = true;
        ++reached;
        stack.push_back(static_cast<size_t>(j));
      }
    }
  }
  return reached == nodes_.size();
}

// Scales progress over the declared length to a place in the travel band. The place lies between
// waypoints seg - 1 and seg, at share t. Example: length 60, band 800 to 3785, progress 15: from a
// the arc is 800 + 2985 * 0.25 = 1546.25, from b it is 3038.75. Only e is set when the edge is
// unknown.
bool SimMap::locate(std::string_view edge_id, std::string_view from_node, double progress,
                    const MapEdge*& e, size_t& seg, double& t, bool& from_b) const {
  e = edge(edge_id);
  if (!e) return false;
  // Any from_node other than b is treated as a.
  from_b = from_node == e->b;
  double fraction = std::clamp(progress / std::max(e->length, 0.001), 0.0, 1.0);
  if (from_b) fraction = 1.0 - fraction;
  double arc = e->arc_lo + (e->arc_hi - e->arc_lo) * fraction;
  const auto& c = e->wp_cum;
  // Falls back to the last segment if rounding to float leaves arc slightly above the final entry
  // of wp_cum. seg is at least 1, so seg - 1 is a valid index.
  seg = c.size() - 1;
  for (size_t i = 1; i < c.size(); ++i)
    if (arc <= c[i]) {
      seg = i;
      break;
    }
  double s = double(c[seg]) - c[seg - 1];
  // Coinciding neighbours form a segment of no length; t = 0 avoids dividing by it.
  t = s <= 0.0 ? 0.0 : (arc - c[seg - 1]) / s;
  return true;
}

Vec2f SimMap::edge_point(std::string_view edge_id, std::string_view from_node, double progress) const {
  const MapEdge* e;
  size_t i;
  double t;
  bool from_b;
  if (!locate(edge_id, from_node, progress, e, i, t, from_b)) return {};
  Vec2f p0 = e->waypoints[i - 1], p1 = e->waypoints[i];
  return {static_cast<float>(p0.x + (double(p1.x) - p0.x) * t),
          static_cast<float>(p0.y + (double(p1.y) - p0.y) * t)};
}

// Gives a unit vector in the direction of travel. The polyline is stored from a to b, hence the
// sign flip for a traveller from b. An unknown edge or a segment without length gives (0, 0), so
// callers can't count on length 1.
Vec2f SimMap::edge_direction(std::string_view edge_id, std::string_view from_node,
                             double progress) const {
  const MapEdge* e;
  size_t i;
  double t;
  bool from_b;
  if (!locate(edge_id, from_node, progress, e, i, t, from_b)) return {};
  double dx = double(e->waypoints[i].x) - e->waypoints[i - 1].x;
  double dy = double(e->waypoints[i].y) - e->waypoints[i - 1].y;
  double len = std::hypot(dx, dy);
  if (len <= 0.0) return {};
  double sign = from_b ? -1.0 : 1.0;
  return {static_cast<float>(sign * dx / len), static_cast<float>(sign * dy / len)};
}

// Picks the slot nearest the middle, as a gameplay distance from a. On a tie the earlier slot
// stays: with length 100 and slots 30 and 70, the result is 30. Any building id other than "tower"
// uses the rampart slots, and without slots the middle itself is returned.
double SimMap::road_build_pos(std::string_view edge_id, std::string_view building_id) const {
  const MapEdge* e = edge(edge_id);
  if (!e) return 0.0;
  double middle = e->length / 2.0;
  const auto& slots = building_id == "tower" ? e->tower_slots : e->rampart_slots;
  if (slots.empty()) return middle;
  double best = slots[0];
  for (float s : slots)
    if (std::abs(s - middle) < std::abs(best - middle)) best = s;
  return best;
}

}  // namespace vh
