// The per-team snapshot and the event filter: what each team is told about
// players, nodes, groups, heroes, kings, buildings and the dragon, with every
// key in its order and of its kind, and which events reach it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "net/NetProtocol.h"
#include "net/NetSnapshot.h"
#include "sim/SimVision.h"
#include "tests/SimFixtures.h"

using namespace vh;
using namespace vh::test;

namespace {

using Ids = std::vector<std::string>;
using Nums = std::vector<int64_t>;

//   c0 --r0a-- camp_a --rab-- camp_b --rb1-- c1
//                 |              |
//              r_lair           rbf
//                 |              |
//                lair          camp_f
//
// Garrisons: camp_a 2 x neutral_1 (group 1), camp_b 1 x neutral_1 (group 2),
// camp_f 1 x neutral_tank (group 3). The lair hangs off camp_a; camp_f is
// deep in the fog for both players at the start.
std::shared_ptr<const SimMap> snap_map(bool with_lair = true) {
  // The order of the calls fixes the ids the tests use: garrisons are numbered as the camps are
  // added, camp_a, camp_b, camp_f, so they take ids 1 to 3 and the first group a test spawns is
  // group 4.
  MapBuilder b("snap");
  b.castle("c0", 0, 0, 0)
      .camp("camp_a", 1000, 0, {{"neutral_1", 2}})
      .camp("camp_b", 2000, 0, {{"neutral_1", 1}})
      .castle("c1", 1, 3000, 0);
  if (with_lair) b.lair("lair", 1000, 600);
  b.camp("camp_f", 2000, 800, {{"neutral_tank", 1}})
      .road("r0a", "c0", "camp_a", 1000)
      .road("rab", "camp_a", "camp_b", 1000, {500}, {400, 600})
      .road("rb1", "camp_b", "c1", 1000)
      .road("rbf", "camp_b", "camp_f", 1000);
  // Added last, so the roads of camp_a run r0a, rab, r_lair. The expected nodes of the busy match
  // follow that order and put camp_b before lair; moving this call up would swap them.
  if (with_lair) b.road("r_lair", "camp_a", "lair", 500);
  return b.build();
}

// Puts a new group on the road `edge`, heading away from `from`, which has to be one of the two
// ends. The snapshot reports `progress` back next to `from`: 250.0 from camp_b on rab is expected
// as from camp_b, to camp_a, progress 250.0.
SimGroup& road_group(Simulation& sim, int64_t owner, const std::string& edge, const std::string& from,
                     double progress, const std::string& unit = "fighter", int64_t count = 1) {
  // A group can only be spawned at a node here, so it starts at `from` and is then moved: first
  // the state, then the place on the road.
  SimGroup& g = sim.spawn_group(owner, from, unit, count);
  g.state = GroupState::ON_ROAD;
  put_on_road(sim, g, edge, from, progress);
  return g;
}

// Gives the keys in the order the object iterates them, so comparing two results checks key order
// as well as the set of keys. That rests on objects keeping insertion order; the expected records,
// such as tick before match_over, are not alphabetical.
Ids keys_of(const Value& dict) {
  Ids out;
  for (auto it = dict.begin(); it != dict.end(); ++it) out.push_back(it.key());
  return out;
}

// The whole-number field `key` of every record of an array.
Nums field_of(const Value& records, const char* key) {
  Nums out;
  // A record without the key makes at() throw, which fails the test at once instead of yielding a
  // shorter or padded list. The order of the records is kept, so comparing the result also checks
  // how the array is sorted.
  for (const Value& r : records) out.push_back(r.at(key).get<int64_t>());
  return out;
}

// Returns a pointer into `records`, or null when no record has the id. The pointer lives no longer
// than the array, so a caller that goes on to read the record must keep the snapshot in a
// variable; on a temporary the result can only be compared with null inside the same expression.
const Value* find_record(const Value& records, const char* key, int64_t id) {
  for (const Value& r : records)
    if (r.at(key).get<int64_t>() == id) return &r;
  return nullptr;
}

// Where two values first differ, kinds and key order included ("" when equal).
std::string first_difference(const Value& a, const Value& b, const std::string& path = "$") {
  // Walks both values together and stops at the first mismatch, growing the path on the way down,
  // so a wrong gold of the second player is reported as $.players[1].gold followed by both values.
  if (a.is_object() && b.is_object()) {
    const Ids ka = keys_of(a), kb = keys_of(b);
    // Differing key lists are reported for the object as a whole before its values are compared.
    // Past this line both objects have the same keys, so b.at(k) below cannot throw.
    if (ka != kb) return path + ": keys " + Value(ka).dump() + " vs " + Value(kb).dump();
    for (const std::string& k : ka) {
      std::string d = first_difference(a.at(k), b.at(k), path + "." + k);
      if (!d.empty()) return d;
    }
    return "";
  }
  if (a.is_array() && b.is_array()) {
    // The sizes must agree before the elements are visited, because the loop indexes both arrays
    // with the bounds of the first.
    if (a.size() != b.size())
      return path + ": " + std::to_string(a.size()) + " vs " + std::to_string(b.size()) + " elements";
    for (size_t i = 0; i < a.size(); ++i) {
      std::string d = first_difference(a[i], b[i], path + "[" + std::to_string(i) + "]");
      if (!d.empty()) return d;
    }
    return "";
  }
  // Reached by plain values and also by pairs of different structure, such as an object against an
  // array, which then count as a difference.
  if (same_value(a, b)) return "";
  // type_name() says "number" for whole and real numbers alike, so the extra " real" is what tells
  // them apart: 1 against 1.0 reads as "1 (number) vs 1.0 (number real)".
  return path + ": " + a.dump() + " (" + a.type_name() + (a.is_number_float() ? " real" : "") + ") vs " +
         b.dump() + " (" + b.type_name() + (b.is_number_float() ? " real" : "") + ")";
}

// --- the shape of every record ------------------------------------------------------------

enum class Kind { WHOLE, REAL, BOOL, TEXT, ARRAY, DICT };
using Schema = std::vector<std::pair<std::string, Kind>>;

// The two number kinds exclude each other: 200.0 is REAL and not WHOLE, even though its value is
// whole, while 200 is WHOLE whether it is stored signed or unsigned. This is how the schemas catch
// a field that changes kind when its value happens to be round.
bool has_kind(const Value& v, Kind k) {
  switch (k) {
    case Kind::WHOLE: return v.is_number_integer();
    case Kind::REAL: return v.is_number_float();
    case Kind::BOOL: return v.is_boolean();
    case Kind::TEXT: return v.is_string();
    case Kind::ARRAY: return v.is_array();
    case Kind::DICT: return v.is_object();
  }
  // Each enumerator returns above, so this is reached only by a value outside the enum.
  return false;
}

// Appends the fields of `b` after those of `a`. Since `a` is a copy, the shared schema constants
// stay as they are, and the order of the operands matters because the result is compared as an
// ordered key list.
Schema operator+(Schema a, const Schema& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Checks one record against a schema in two steps: first the exact key list, in which a missing,
// extra or misplaced key is an error, then the kind of each key present.
void expect_schema(const Value& record, const Schema& schema, const std::string& where) {
  // A failed ASSERT leaves only this helper, not the test that called it, so the caller carries on
  // with its next record.
  ASSERT_TRUE(record.is_object()) << where;
  Ids expected_keys;
  for (const auto& [key, kind] : schema) expected_keys.push_back(key);
  EXPECT_EQ(keys_of(record), expected_keys) << where;
  for (const auto& [key, kind] : schema) {
    // A missing key has already been reported by the key list comparison; without this test at()
    // would throw and hide the remaining fields.
    if (record.contains(key)) {
      EXPECT_TRUE(has_kind(record.at(key), kind)) << where << "." << key << " = " << record.at(key).dump();
    }
  }
}

// For dictionaries whose keys depend on the match, such as unit_grades with {"shooter": 1}, where
// no fixed schema can apply. An empty dictionary passes.
void expect_whole_values(const Value& dict, const std::string& where) {
  for (auto it = dict.begin(); it != dict.end(); ++it)
    EXPECT_TRUE(it.value().is_number_integer()) << where << "." << it.key();
}

// The schemas list keys in the order a record must have them. In TOP, nodes is a dictionary keyed
// by node id while the other collections are arrays, and dragon is a dictionary that may be empty.
const Schema TOP = {{"tick", Kind::WHOLE},    {"match_over", Kind::BOOL}, {"winner_team", Kind::WHOLE},
                    {"players", Kind::ARRAY}, {"nodes", Kind::DICT},      {"groups", Kind::ARRAY},
                    {"heroes", Kind::ARRAY},  {"kings", Kind::ARRAY},     {"buildings", Kind::ARRAY},
                    {"dragon", Kind::DICT}};
// The identity part, which each team receives for each player, seen or not. The castle id stays
// even after that player is eliminated.
const Schema PLAYER = {{"id", Kind::WHOLE},     {"team", Kind::WHOLE},   {"alive", Kind::BOOL},
                       {"castle", Kind::TEXT},  {"king", Kind::TEXT},    {"standard", Kind::TEXT},
                       {"pseudo", Kind::TEXT},  {"hero", Kind::TEXT},    {"level", Kind::WHOLE}};
// Follows PLAYER in the records of the viewer's own team and is absent, not zeroed, in those of
// opponents. Gold and bravery must be real numbers even when their value is round.
const Schema ECONOMY = {{"gold", Kind::REAL},           {"bravery", Kind::REAL},
                        {"pop", Kind::WHOLE},           {"dragon_charges", Kind::WHOLE},
                        {"unit_grades", Kind::DICT},    {"building_grades", Kind::DICT}};
const Schema NODE = {{"owner", Kind::WHOLE}, {"hp", Kind::REAL}, {"hp_max", Kind::REAL}};
// Shared by groups, heroes and kings. At a node, `node` is filled and the road fields are "" with
// progress 0.0; on a road, `node` is "" and the others are filled; a dead hero or king has them
// all empty. It must be defined before GROUP, HERO and KING, since constants in one source file
// are initialised in order of definition.
const Schema POSITION = {{"node", Kind::TEXT}, {"edge", Kind::TEXT}, {"from", Kind::TEXT},
                         {"to", Kind::TEXT},   {"progress", Kind::REAL}};
const Schema GROUP = Schema{{"id", Kind::WHOLE}, {"owner", Kind::WHOLE}, {"state", Kind::WHOLE}} + POSITION +
                     Schema{{"units", Kind::DICT}, {"hp_ratio", Kind::REAL}};
const Schema HERO = Schema{{"player", Kind::WHOLE}, {"archetype", Kind::TEXT}, {"state", Kind::WHOLE}} +
                    POSITION + Schema{{"level", Kind::WHOLE}, {"hp", Kind::REAL}, {"hp_max", Kind::REAL}};
// Comes after hp_max in a hero of the viewer's own team. A hero of another team must lack these
// keys altogether, even when he stands in plain sight.
const Schema HERO_PRIVATE = {{"respawn_in", Kind::REAL}, {"xp", Kind::REAL},
                             {"mana", Kind::REAL},       {"mana_max", Kind::REAL},
                             {"skill_cooldown", Kind::REAL}, {"shield", Kind::REAL}};
const Schema KING = Schema{{"player", Kind::WHOLE}, {"alive", Kind::BOOL}, {"state", Kind::WHOLE}} + POSITION +
                    Schema{{"hp", Kind::REAL}, {"hp_max", Kind::REAL}};
// `site` tells which fields hold the place: "camp" goes with a filled `node`, an empty `edge` and
// pos 0.0, and "road" with an empty `node`, a filled `edge` and pos as the place along it.
const Schema BUILDING = {{"id", Kind::WHOLE},   {"type", Kind::TEXT}, {"owner", Kind::WHOLE},
                         {"site", Kind::TEXT},  {"node", Kind::TEXT}, {"edge", Kind::TEXT},
                         {"pos", Kind::REAL},   {"hp", Kind::REAL},   {"hp_max", Kind::REAL}};
const Schema DRAGON = {{"alive", Kind::BOOL}, {"node", Kind::TEXT}, {"hp", Kind::REAL}, {"hp_max", Kind::REAL}};

// Every record of a snapshot has its keys in order and of their kinds; the
// private keys appear exactly for the own team.
void expect_snapshot_schema(const Simulation& sim, const Value& s, int64_t team) {
  // Looks only at shape. Which records should be present, and with which values, is left to the
  // visibility tests, so this check can run on a match in any state.
  expect_schema(s, TOP, "snapshot");
  for (const Value& p : s["players"]) {
    const std::string where = "player " + p["id"].dump();
    // Ownership is decided by team and not by player, so the economy of an ally is expected as
    // well.
    const bool own = sim.team_of(p["id"].get<int64_t>()) == team;
    expect_schema(p, own ? PLAYER + ECONOMY : PLAYER, where);
    if (own) {
      expect_whole_values(p["unit_grades"], where);
      expect_whole_values(p["building_grades"], where);
    }
  }
  for (auto it = s["nodes"].begin(); it != s["nodes"].end(); ++it) expect_schema(it.value(), NODE, "node " + it.key());
  for (const Value& g : s["groups"]) {
    expect_schema(g, GROUP, "group " + g["id"].dump());
    expect_whole_values(g["units"], "group " + g["id"].dump());
  }
  for (const Value& h : s["heroes"]) {
    const bool own = sim.team_of(h["player"].get<int64_t>()) == team;
    expect_schema(h, own ? HERO + HERO_PRIVATE : HERO, "hero " + h["player"].dump());
  }
  for (const Value& k : s["kings"]) expect_schema(k, KING, "king " + k["player"].dump());
  for (const Value& b : s["buildings"]) expect_schema(b, BUILDING, "building " + b["id"].dump());
  // An empty dictionary is valid: it stands for a map without a lair and for a lair the team
  // cannot see. Once anything is in it, the full schema applies.
  if (!s["dragon"].empty()) expect_schema(s["dragon"], DRAGON, "dragon");
}

// A match on the snap map with something of every kind, seen by team 0:
// player 0 holds camp_a (and so sees camp_b and the lair).
Simulation busy_match() {
  // One entry per player, in player order. Bob's entry leaves out all but the name, so his hero,
  // king and standard are expected as "" and his level as 0, while the hero he plays is of
  // archetype "melee".
  const Value loadout = Value::array({{{"hero", "tank"}, {"king", "crown:3"}, {"standard", "flag:1"},
                                       {"name", "Ana"}, {"level", 12}},
                                      {{"name", "Bob"}}});
  Simulation sim = make_sim(snap_map(), make_data(), -1, loadout);
  // Set by hand, as nothing here advances the match: positions, cooldowns and hit points stay
  // exactly as written, which lets the expected record be spelled out in full.
  sim.tick = 1234;
  // Must come before the spawns below. Taking the camp removes group 1, so the groups seen by team
  // 0 begin with 2, but the number is not used again and the next group is still 4.
  sim.set_node_owner("camp_a", 0);  // its garrison (group 1) goes
  SimPlayer& p0 = sim.players[0];
  p0.gold = 150.5;
  p0.bravery = 80.25;
  p0.dragon_charges = 1;
  // Shooter is graded before fighter on purpose of the check: the expected unit_grades list them
  // in that same order, which is not alphabetical.
  p0.set_grade("shooter", 1);
  p0.set_grade("fighter", 2);
  p0.set_building_grade("rampart", 2);

  // A neutral_1 has 50 hit points, so with 10 lost the expected ratio is 40 / 50 = 0.8.
  sim.get_group(2)->units[0]->hp_lost = 10.0;  // camp_b's garrison, visible
  SimGroup& own = sim.spawn_group(0, "camp_a", "shooter", 1);  // 4
  // Together with the shooter this gives a population of 15 + 3 * 10 = 45. The hit points are 66 +
  // 3 * 120 = 426 at the grades set above, and with 6 lost the ratio is 420 / 426.
  own.add_units("fighter", 3);
  own.units[0]->hp_lost = 6.0;
  // Visible because team 0 owns camp_a, one end of rab. Without the change of owner above, this
  // group would be hidden although camp_a itself is in sight.
  road_group(sim, 1, "rab", "camp_b", 250.0, "fighter", 2);                    // 5: on a road out of camp_a
  sim.spawn_group(1, "camp_f", "rider", 1).state = GroupState::AT_NODE;  // 6: in the fog

  SimHero& hero = sim.hero_of(0);
  // This experience puts the hero at level 1, which raises his maximum from 2000 to 2200; with 100
  // lost he shows 2100. The level of 12 in the player record comes from the loadout and is a
  // separate number.
  hero.xp = 150.0;
  hero.hp_lost = 100.0;
  hero.mana = 30.0;
  hero.skill_cooldown = 2.5;
  hero.shield = 50.0;
  // On r0a, between two nodes of team 0, so he is in sight, but he must appear without the private
  // keys.
  SimHero& enemy_hero = sim.hero_of(1);
  enemy_hero.state = HeroState::ON_ROAD;
  put_on_road(sim, enemy_hero, "r0a", "camp_a", 400.0);

  put_building(sim, "market", 0, "camp_a");                            // 1
  // At building grade 2 the rampart has 1200 hit points, so 200 lost leaves the expected 1000. The
  // ids run in the order of these calls, and id 3 is missing from the expected list because rb1
  // has no end owned by team 0.
  put_building(sim, "rampart", 0, "", "rab", 400.0).hp_lost = 200.0;  // 2
  put_building(sim, "tower", 1, "", "rb1", 500.0);                     // 3: out of sight
  put_building(sim, "tower", 1, "", "rab", 500.0);                     // 4
  return sim;
}

}  // namespace

TEST(NetSnapshotMaps, FixtureMapsAreValid) {
  // An error in a fixture map shows up here under its own name, instead of as odd failures in the
  // tests that use the map.
  EXPECT_EQ(snap_map()->errors, Ids{});
  EXPECT_EQ(snap_map(false)->errors, Ids{});
  EXPECT_EQ(teams_of_two_map()->errors, Ids{});
}

// --- the whole record -----------------------------------------------------------------------

TEST(NetSnapshotBuild, EveryKeyInOrderWithItsKind) {
  const Simulation sim = busy_match();
  // In a braced list the JSON library turns pairs that start with a string into an object. The
  // lists of records are therefore written with Value::array, which also keeps a list of one
  // record, such as kings, an array.
  const Value expected = {
      {"tick", 1234},
      {"match_over", false},
      {"winner_team", -1},
      {"players",
       Value::array({{{"id", 0}, {"team", 0}, {"alive", true}, {"castle", "c0"}, {"king", "crown:3"},
                      {"standard", "flag:1"}, {"pseudo", "Ana"}, {"hero", "tank"}, {"level", 12},
                      {"gold", 150.5}, {"bravery", 80.25}, {"pop", 15 + 3 * 10}, {"dragon_charges", 1},
                      {"unit_grades", {{"shooter", 1}, {"fighter", 2}}}, {"building_grades", {{"rampart", 2}}}},
                     {{"id", 1}, {"team", 1}, {"alive", true}, {"castle", "c1"}, {"king", ""},
                      {"standard", ""}, {"pseudo", "Bob"}, {"hero", ""}, {"level", 0}}})},
      // Owned nodes in map order, each followed by its neighbours in road order.
      {"nodes",
       {{"c0", {{"owner", 0}, {"hp", 5000.0}, {"hp_max", 5000.0}}},
        {"camp_a", {{"owner", 0}, {"hp", 1000.0}, {"hp_max", 1000.0}}},
        {"camp_b", {{"owner", -1}, {"hp", 1000.0}, {"hp_max", 1000.0}}},
        {"lair", {{"owner", -1}, {"hp", 1000.0}, {"hp_max", 1000.0}}}}},
      {"groups",
       Value::array({{{"id", 2}, {"owner", -1}, {"state", 0}, {"node", "camp_b"}, {"edge", ""}, {"from", ""},
                      {"to", ""}, {"progress", 0.0}, {"units", {{"neutral_1", 1}}}, {"hp_ratio", 40.0 / 50.0}},
                     // shooter at grade 1 (66 hp, 6 lost), fighters at grade 2 (120 hp)
                     {{"id", 4}, {"owner", 0}, {"state", 0}, {"node", "camp_a"}, {"edge", ""}, {"from", ""},
                      {"to", ""}, {"progress", 0.0}, {"units", {{"shooter", 1}, {"fighter", 3}}},
                      {"hp_ratio", 420.0 / 426.0}},
                     {{"id", 5}, {"owner", 1}, {"state", 1}, {"node", ""}, {"edge", "rab"}, {"from", "camp_b"},
                      {"to", "camp_a"}, {"progress", 250.0}, {"units", {{"fighter", 2}}}, {"hp_ratio", 1.0}}})},
      {"heroes",
       Value::array({{{"player", 0}, {"archetype", "tank"}, {"state", 0}, {"node", "c0"}, {"edge", ""},
                      {"from", ""}, {"to", ""}, {"progress", 0.0}, {"level", 1}, {"hp", 2000.0 * 1.1 - 100.0},
                      {"hp_max", 2000.0 * 1.1}, {"respawn_in", 0.0}, {"xp", 150.0}, {"mana", 30.0},
                      {"mana_max", 100.0}, {"skill_cooldown", 2.5}, {"shield", 50.0}},
                     {{"player", 1}, {"archetype", "melee"}, {"state", 1}, {"node", ""}, {"edge", "r0a"},
                      {"from", "camp_a"}, {"to", "c0"}, {"progress", 400.0}, {"level", 0}, {"hp", 1000.0},
                      {"hp_max", 1000.0}}})},
      {"kings",
       Value::array({{{"player", 0}, {"alive", true}, {"state", 0}, {"node", "c0"}, {"edge", ""}, {"from", ""},
                      {"to", ""}, {"progress", 0.0}, {"hp", 500.0}, {"hp_max", 500.0}}})},
      {"buildings",
       Value::array({{{"id", 1}, {"type", "market"}, {"owner", 0}, {"site", "camp"}, {"node", "camp_a"},
                      {"edge", ""}, {"pos", 0.0}, {"hp", 500.0}, {"hp_max", 500.0}},
                     {{"id", 2}, {"type", "rampart"}, {"owner", 0}, {"site", "road"}, {"node", ""},
                      {"edge", "rab"}, {"pos", 400.0}, {"hp", 1000.0}, {"hp_max", 1200.0}},
                     {{"id", 4}, {"type", "tower"}, {"owner", 1}, {"site", "road"}, {"node", ""},
                      {"edge", "rab"}, {"pos", 500.0}, {"hp", 800.0}, {"hp_max", 800.0}}})},
      {"dragon", {{"alive", true}, {"node", "lair"}, {"hp", 2000.0}, {"hp_max", 2000.0}}},
  };
  // The opponent's king stands at c1, outside the nodes seen, so kings holds one record; groups 3
  // and 6 at camp_f are missing for the same reason.
  const Value got = NetSnapshot::build(sim, 0);
  // Names the place of the first mismatch on failure. The line after it compares the two whole
  // values directly, so the result does not rest on the walk in first_difference alone.
  EXPECT_EQ(first_difference(got, expected), "");
  EXPECT_TRUE(same_value(got, expected));
}

TEST(NetSnapshotBuild, KindsHoldForEveryTeamAndState) {
  struct Case {
    const char* label;
    void (*change)(Simulation&);
  };
  // Each case changes a fresh busy match, picked to bring out values that could lose their kind or
  // records that could lose keys.
  const std::vector<Case> cases = {
      {"busy match", [](Simulation&) {}},
      {"dead heroes and a damaged dragon",
       [](Simulation& s) {
         // With both heroes dead, each team still gets its own hero, now with an empty position
         // and a running respawn time, and all his keys must remain.
         s.kill_hero(s.hero_of(0));
         s.kill_hero(s.hero_of(1));
         s.dragon->hp_lost = 250.0;
       }},
      {"a player eliminated", [](Simulation& s) { s.kill_king(s.king_of(1), 0); }},
      {"an empty group and whole-valued economy",
       [](Simulation& s) {
         // A group without units has to give an empty dictionary for units, not null or an array,
         // and a real number for hp_ratio, though there are no hit points to divide by.
         s.spawn_group(0, "c0", "fighter", 0);
         // 200.0 and 0.0 have no fraction, so they would show up if round amounts were written as
         // whole numbers.
         s.players[0].gold = 200.0;
         s.players[1].bravery = 0.0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Simulation sim = busy_match();
    c.change(sim);
    for (int64_t team : {0, 1}) {
      SCOPED_TRACE("team " + std::to_string(team));
      expect_snapshot_schema(sim, NetSnapshot::build(sim, team), team);
    }
  }
}

TEST(NetSnapshotBuild, BuildingReadsTheMatchWithoutChangingIt) {
  Simulation sim = busy_match();
  // The digest is taken before any reading and compared after two builds and one call of the event
  // filter. A read that altered the match would make its course depend on who is being sent
  // snapshots.
  const uint64_t before = sim.state_digest();
  const Value first = NetSnapshot::build(sim, 0);
  // The result is dropped, since here only a possible effect on the match matters.
  NetSnapshot::build(sim, 1);
  NetSnapshot::visible_events(sim, 0, 0);
  EXPECT_EQ(sim.state_digest(), before);
  // A later change does not reach a snapshot already built.
  sim.players[0].set_grade("rider", 4);
  // The snapshot holds its own copies, so the old 150.5 must still be in it after this assignment.
  sim.players[0].gold = 1.0;
  EXPECT_TRUE(same_value(first["players"][0]["unit_grades"], Value{{"shooter", 1}, {"fighter", 2}}));
  EXPECT_EQ(first["players"][0]["gold"].get<double>(), 150.5);
}

// --- what each team sees ------------------------------------------------------------------------

TEST(NetSnapshotVisibility, StartOfMatch) {
  Simulation sim = make_sim(snap_map());
  // The opposing groups are alike, so the two teams' views mirror each other: each sees its
  // castle, the camp next to it, that camp's garrison and its own group.
  sim.spawn_group(0, "c0", "fighter", 5);  // 4
  sim.spawn_group(1, "c1", "fighter", 5);  // 5
  struct Case {
    int64_t team;
    Ids nodes;
    Nums groups, heroes, kings;
  };
  // A node is seen when the team owns it or it is one road from an owned one. From c0 that reaches
  // camp_a and stops, since seeing a neutral camp does not extend the view to camp_b.
  const std::vector<Case> cases = {
      {0, {"c0", "camp_a"}, {1, 4}, {0}, {0}},
      {1, {"c1", "camp_b"}, {2, 5}, {1}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("team " + std::to_string(c.team));
    const Value s = NetSnapshot::build(sim, c.team);
    EXPECT_EQ(s["tick"].get<int64_t>(), 0);
    EXPECT_FALSE(s["match_over"].get<bool>());
    EXPECT_EQ(s["winner_team"].get<int64_t>(), -1);
    EXPECT_EQ(field_of(s["players"], "id"), (Nums{0, 1}));  // everybody, visible or not
    EXPECT_EQ(keys_of(s["nodes"]), c.nodes);
    EXPECT_EQ(field_of(s["groups"], "id"), c.groups);
    EXPECT_EQ(field_of(s["heroes"], "player"), c.heroes);
    EXPECT_EQ(field_of(s["kings"], "player"), c.kings);
    EXPECT_TRUE(s["buildings"].empty());
    EXPECT_TRUE(same_value(s["dragon"], Value::object()));  // the lair is beyond camp_a
    // The neutral garrison seen is the one of the visible camp.
    const Value& garrison = s["groups"][0];
    // Garrisons have lower ids than spawned groups, so the first record is the garrison, and the
    // second node in the expected list is the camp it stands at.
    EXPECT_EQ(garrison["owner"].get<int64_t>(), NEUTRAL);
    EXPECT_EQ(garrison["node"], c.nodes[1]);
    for (const auto& [id, node] : s["nodes"].items()) {
      EXPECT_TRUE(same_value(node["hp"], node["hp_max"])) << id;
    }
  }
  const Value s0 = NetSnapshot::build(sim, 0);
  EXPECT_TRUE(same_value(s0["nodes"]["c0"], Value{{"owner", 0}, {"hp", 5000.0}, {"hp_max", 5000.0}}));
  EXPECT_TRUE(same_value(s0["nodes"]["camp_a"], Value{{"owner", -1}, {"hp", 1000.0}, {"hp_max", 1000.0}}));
  EXPECT_TRUE(same_value(s0["groups"][0]["units"], Value{{"neutral_1", 2}}));
}

TEST(NetSnapshotVisibility, NodeHitPointsShowTheDamageTaken) {
  Simulation sim = make_sim(snap_map());
  sim.set_node_damage("c0", 1250.5);
  sim.set_node_owner("camp_a", 0);
  // Applied after the change of owner, so the expected 1000 - 300 = 700 does not depend on what
  // taking a camp does to earlier damage. For c0 the expected value is 5000 - 1250.5 = 3749.5.
  sim.set_node_damage("camp_a", 300.0);
  const Value nodes = NetSnapshot::build(sim, 0)["nodes"];
  EXPECT_TRUE(same_value(nodes["c0"], Value{{"owner", 0}, {"hp", 5000.0 - 1250.5}, {"hp_max", 5000.0}}));
  EXPECT_TRUE(same_value(nodes["camp_a"], Value{{"owner", 0}, {"hp", 700.0}, {"hp_max", 1000.0}}));
}

TEST(NetSnapshotVisibility, GroupsAtNodesAndOnRoads) {
  struct Case {
    const char* label;
    int64_t owner;
    std::string node;        // standing at a node, or
    std::string edge, from;  // on a road
    bool camp_a_taken;       // team 0 holds camp_a
    bool team0;
  };
  // Own groups are seen anywhere. An enemy at a node is seen if the node is visible, but an enemy
  // on a road only if one end is owned. So rab is dark at first, although camp_a at its end is
  // visible, and becomes lit once team 0 takes camp_a.
  const std::vector<Case> cases = {
      {"own group deep in the fog", 0, "camp_f", "", "", false, true},
      {"enemy group deep in the fog", 1, "camp_f", "", "", false, false},
      {"enemy group at a visible neutral camp", 1, "camp_a", "", "", false, true},
      {"own group on a far road", 0, "", "rbf", "camp_b", false, true},
      {"enemy on a road touching own castle", 1, "", "r0a", "camp_a", false, true},
      {"enemy between two unowned nodes, one visible", 1, "", "rab", "camp_b", false, false},
      {"enemy on the lair road out of a visible camp", 1, "", "r_lair", "lair", false, false},
      {"enemy on a far road", 1, "", "rb1", "c1", false, false},
      {"enemy on a road out of a taken camp", 1, "", "rab", "camp_b", true, true},
      {"enemy on the lair road out of a taken camp", 1, "", "r_lair", "lair", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Simulation sim = make_sim(snap_map());
    // Done before the group is created, so that taking the camp, which removes the group standing
    // there, cannot affect the one under test.
    if (c.camp_a_taken) sim.set_node_owner("camp_a", 0);
    // Both branches give a reference to a group inside the match, so the change of state below
    // reaches the real group and not a copy.
    SimGroup& g = c.edge.empty() ? sim.spawn_group(c.owner, c.node, "fighter", 1)
                                 : road_group(sim, c.owner, c.edge, c.from, 100.0);
    if (c.edge.empty()) g.state = GroupState::AT_NODE;
    const int64_t id = g.id;
    const Value s = NetSnapshot::build(sim, 0);
    // The comparison is with the expected flag in both directions: a hidden group that leaks fails
    // just as a visible one that is missing.
    EXPECT_EQ(find_record(s["groups"], "id", id) != nullptr, c.team0);
    // Its owner's team always has it.
    EXPECT_NE(find_record(NetSnapshot::build(sim, sim.team_of(c.owner))["groups"], "id", id), nullptr);
  }
}

TEST(NetSnapshotVisibility, TravellersAndBuildingsFollowTheSameRules) {
  Simulation sim = make_sim(snap_map());
  // Enemy hero at a visible camp, enemy king on a dark road next to it.
  sim.hero_of(1).node_id = "camp_a";
  SimKing& king = sim.king_of(1);
  king.state = KingState::ON_ROAD;
  // Neither c0 nor any other node of team 0 is an end of rab, so this king stays hidden even
  // though camp_a, the end he is heading for, is visible.
  put_on_road(sim, king, "rab", "camp_b", 300.0);
  put_building(sim, "market", 1, "camp_a");          // 1: on a visible camp
  put_building(sim, "tower", 1, "", "rab", 500.0);   // 2: on a dark road
  put_building(sim, "rampart", 1, "", "r0a", 400.0); // 3: on a road out of c0
  put_building(sim, "market", 0, "camp_f");          // 4: own, deep in the fog
  const Value s = NetSnapshot::build(sim, 0);
  EXPECT_EQ(field_of(s["heroes"], "player"), (Nums{0, 1}));
  EXPECT_EQ(field_of(s["kings"], "player"), (Nums{0}));
  EXPECT_EQ(field_of(s["buildings"], "id"), (Nums{1, 3, 4}));
  // Team 1 gets its own three, including those near the enemy castle. Building 4 is missing:
  // camp_f is two roads from c1, and camp_b between them is not owned.
  EXPECT_EQ(field_of(NetSnapshot::build(sim, 1)["buildings"], "id"), (Nums{1, 2, 3}));
}

TEST(NetSnapshotVisibility, AlliesShareTheEconomyOpponentsDoNot) {
  Simulation sim = make_sim(teams_of_two_map());
  ASSERT_EQ(sim.players.size(), 4u);
  // Set on the ally, not on player 0, so that the checks at the end show his figures passing
  // through to a team mate.
  sim.players[2].gold = 321.5;
  sim.players[2].set_grade("rider", 3);
  sim.players[3].gold = 999.0;
  sim.spawn_group(2, "c2", "rider", 2);
  sim.hero_of(1).node_id = "k0";  // an enemy hero in sight
  Ids identity, with_economy;
  // The expected key lists are taken from the schemas, so a key added to a schema is checked here
  // too, in the same position.
  for (const auto& [key, kind] : PLAYER) identity.push_back(key);
  with_economy = identity;
  for (const auto& [key, kind] : ECONOMY) with_economy.push_back(key);
  Ids hero_keys, hero_private_keys;
  for (const auto& [key, kind] : HERO) hero_keys.push_back(key);
  hero_private_keys = hero_keys;
  for (const auto& [key, kind] : HERO_PRIVATE) hero_private_keys.push_back(key);

  struct Case {
    int64_t team;
    std::vector<bool> economy;  // by player index
  };
  // The flags go by player index: players 0 and 2 form team 0, players 1 and 3 form team 1.
  for (const Case& c : std::vector<Case>{{0, {true, false, true, false}}, {1, {false, true, false, true}}}) {
    SCOPED_TRACE("team " + std::to_string(c.team));
    const Value s = NetSnapshot::build(sim, c.team);
    ASSERT_EQ(s["players"].size(), 4u);
    for (size_t i = 0; i < 4; ++i)
      EXPECT_EQ(keys_of(s["players"][i]), c.economy[i] ? with_economy : identity) << "player " << i;
    for (const Value& h : s["heroes"]) {
      const bool own = c.economy[static_cast<size_t>(h["player"].get<int64_t>())];
      EXPECT_EQ(keys_of(h), own ? hero_private_keys : hero_keys) << "hero " << h["player"];
    }
  }
  const Value s0 = NetSnapshot::build(sim, 0);
  EXPECT_EQ(s0["players"][2]["gold"].get<double>(), 321.5);
  // Two riders at 20 population each, from the group spawned for player 2 above.
  EXPECT_EQ(s0["players"][2]["pop"].get<int64_t>(), 40);
  EXPECT_TRUE(same_value(s0["players"][2]["unit_grades"], Value{{"rider", 3}}));
  // Hero 1 is there because he stands on k0, which is in sight; hero 3 is not. The ally's hero 2
  // is listed as a matter of course.
  EXPECT_EQ(field_of(s0["heroes"], "player"), (Nums{0, 1, 2}));
  EXPECT_EQ(keys_of(s0["nodes"]), (Ids{"c0", "k0", "c2", "k2"}));
}

TEST(NetSnapshotVisibility, Dragon) {
  const Value fresh = {{"alive", true}, {"node", "lair"}, {"hp", 2000.0}, {"hp_max", 2000.0}};
  struct Case {
    const char* label;
    bool lair;
    void (*change)(Simulation&);
    Value team0, team1;
  };
  // In the first case camp_a is owned, so a lair would be in view; the empty result can then only
  // come from the map having none. The other cases move the ownership of camp_a, the lair's one
  // neighbour, to switch the view from team to team.
  const std::vector<Case> cases = {
      {"no lair on the map", false, [](Simulation& s) { s.set_node_owner("camp_a", 0); }, Value::object(),
       Value::object()},
      {"lair out of sight", true, [](Simulation&) {}, Value::object(), Value::object()},
      {"next to an owned camp", true, [](Simulation& s) { s.set_node_owner("camp_a", 0); }, fresh,
       Value::object()},
      {"damaged", true,
       [](Simulation& s) {
         s.set_node_owner("camp_a", 1);
         // 2000 - 312.5 = 1687.5, a fraction that shows the hit points are not rounded.
         s.dragon->hp_lost = 312.5;
       },
       Value::object(), {{"alive", true}, {"node", "lair"}, {"hp", 1687.5}, {"hp_max", 2000.0}}},
      {"killed, still listed", true,
       [](Simulation& s) {
         s.set_node_owner("camp_a", 0);
         // The damage is set before the kill so that hp is expected as exactly 0.0. The record
         // stays, with alive false, as long as the lair is in view.
         s.dragon->hp_lost = 2000.0;
         s.kill_dragon(0);
       },
       {{"alive", false}, {"node", "lair"}, {"hp", 0.0}, {"hp_max", 2000.0}}, Value::object()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Simulation sim = make_sim(snap_map(c.lair));
    c.change(sim);
    EXPECT_EQ(first_difference(NetSnapshot::build(sim, 0)["dragon"], c.team0), "");
    EXPECT_EQ(first_difference(NetSnapshot::build(sim, 1)["dragon"], c.team1), "");
  }
}

// --- heroes and kings ---------------------------------------------------------------------------

TEST(NetSnapshotHeroes, OnlyTheOwnHeroCarriesItsPrivateKeys) {
  Simulation sim = make_sim(snap_map());
  sim.hero_of(1).node_id = "camp_a";  // in sight of team 0
  // Given a value that differs from hero 0's, so that there is something to hide and a mix-up of
  // the two heroes would show in the mana check below.
  sim.hero_of(1).mana = 77.0;
  sim.hero_of(0).mana = 12.0;
  const Value s = NetSnapshot::build(sim, 0);
  // Has to be an ASSERT: the lines after it index both records, and going on with a shorter list
  // would read past its end.
  ASSERT_EQ(field_of(s["heroes"], "player"), (Nums{0, 1}));
  const Value& own = s["heroes"][0];
  const Value& enemy = s["heroes"][1];
  for (const auto& [key, kind] : HERO_PRIVATE) {
    EXPECT_TRUE(own.contains(key)) << key;
    EXPECT_FALSE(enemy.contains(key)) << key;
  }
  EXPECT_EQ(own["mana"].get<double>(), 12.0);
  EXPECT_TRUE(same_value(own["mana_max"], Value(100.0)));
  EXPECT_EQ(enemy["node"], "camp_a");
}

TEST(NetSnapshotHeroes, DeadHeroesAreSeenOnlyByTheirTeamWithoutAPosition) {
  Simulation sim = make_sim(snap_map());
  SimHero& hero = sim.hero_of(0);
  hero.state = HeroState::ON_ROAD;
  // Leaves the hero with a road, a direction and a progress at the moment of death, so the empty
  // position expected below has to come from his being dead.
  put_on_road(sim, hero, "r0a", "c0", 300.0);  // killed on the road
  sim.kill_hero(hero);
  sim.hero_of(1).node_id = "camp_a";
  // He dies at camp_a, which team 0 can see and where a living hero would be listed, so his
  // absence is due to his death alone.
  sim.kill_hero(sim.hero_of(1));

  const Value own = NetSnapshot::build(sim, 0)["heroes"];
  ASSERT_EQ(field_of(own, "player"), (Nums{0}));
  // A dead hero shows full hit points, 1000 of 1000, so state 2 and respawn_in have to be read to
  // know that he is dead; hp will not tell.
  EXPECT_EQ(first_difference(own[0], Value{{"player", 0}, {"archetype", "melee"}, {"state", 2}, {"node", ""},
                                           {"edge", ""}, {"from", ""}, {"to", ""}, {"progress", 0.0},
                                           {"level", 0}, {"hp", 1000.0}, {"hp_max", 1000.0},
                                           {"respawn_in", 20.0}, {"xp", 0.0}, {"mana", 0.0},
                                           {"mana_max", 100.0}, {"skill_cooldown", 0.0}, {"shield", 0.0}}),
            "");
  EXPECT_EQ(field_of(NetSnapshot::build(sim, 1)["heroes"], "player"), (Nums{1}));
}

TEST(NetSnapshotKings, EliminationAndTheEndOfTheMatch) {
  Simulation sim = make_sim(snap_map());
  SimKing& king = sim.king_of(1);
  king.state = KingState::ON_ROAD;
  put_on_road(sim, king, "rb1", "c1", 200.0);
  // With two players, the loss of one king ends the match, which the ASSERT below makes sure of
  // before the final snapshot is examined.
  sim.kill_king(king, 0);
  ASSERT_TRUE(sim.match_over);

  const Value s0 = NetSnapshot::build(sim, 0);
  EXPECT_TRUE(s0["match_over"].get<bool>());
  EXPECT_TRUE(same_value(s0["winner_team"], Value(0)));
  EXPECT_FALSE(s0["players"][1]["alive"].get<bool>());
  EXPECT_EQ(s0["players"][1]["castle"], "c1");  // kept after the castle falls
  EXPECT_EQ(field_of(s0["kings"], "player"), (Nums{0}));
  EXPECT_EQ(field_of(s0["heroes"], "player"), (Nums{0}));

  // The losing team still gets its own dead king, while the winner's snapshot no longer lists him.
  // His position is blank although he fell on a road, and hp_max keeps its 500.
  const Value s1 = NetSnapshot::build(sim, 1);
  ASSERT_EQ(field_of(s1["kings"], "player"), (Nums{1}));
  const Value& dead = s1["kings"][0];
  EXPECT_FALSE(dead["alive"].get<bool>());
  for (const char* key : {"node", "edge", "from", "to"}) EXPECT_EQ(dead[key], "") << key;
  EXPECT_TRUE(same_value(dead["progress"], Value(0.0)));
  EXPECT_TRUE(same_value(dead["hp_max"], Value(500.0)));
  EXPECT_TRUE(s1["nodes"].empty());  // everything went to the winner
}

TEST(NetSnapshotKings, ForfeitWinners) {
  // A forfeit with -1 leaves no winner. As winner_team is also -1 while a match is running,
  // match_over is the field that tells the two apart. The braces give both values the same type,
  // so the loop can deduce it.
  for (int64_t winner : {int64_t{-1}, int64_t{1}}) {
    SCOPED_TRACE(winner);
    Simulation sim = make_sim(snap_map());
    sim.forfeit(winner);
    const Value s = NetSnapshot::build(sim, 0);
    EXPECT_TRUE(s["match_over"].get<bool>());
    EXPECT_TRUE(same_value(s["winner_team"], Value(winner)));
  }
}

// --- groups' contents --------------------------------------------------------------------------

TEST(NetSnapshotGroups, UnitsAndHealth) {
  // A case either damages garrison 1 or creates the first new group, which is number 4; `id` says
  // which record to look at.
  struct Case {
    const char* label;
    void (*setup)(Simulation&);  // makes group 4 (or changes garrison 1)
    int64_t id;
    Value units;
    double hp_ratio;
  };
  // The ratio is remaining over maximum hit points of the whole group. For the garrison that is 2
  // * 50 = 100, less 10 on one unit, so 90 / 100.
  const std::vector<Case> cases = {
      {"garrison at neutral hit points", [](Simulation& s) { s.get_group(1)->units[1]->hp_lost = 10.0; }, 1,
       {{"neutral_1", 2}}, 90.0 / 100.0},
      {"types in the order they first occur from the front",
       [](Simulation& s) {
         SimGroup& g = s.spawn_group(0, "c0", "rider", 1);
         g.add_units("fighter", 2);
         // A second batch of riders joins the first entry: the expected units are rider 2, fighter
         // 2, shooter 1, with rider kept in front where it first occurred.
         g.add_units("rider", 1);
         g.add_units("shooter", 1);
       },
       4, {{"rider", 2}, {"fighter", 2}, {"shooter", 1}}, 1.0},
      {"damaged at grade 0", [](Simulation& s) { s.spawn_group(0, "c0", "fighter", 1).units[0]->hp_lost = 50.0; }, 4,
       {{"fighter", 1}}, 50.0 / 100.0},
      {"an upgrade raises the ratio",
       [](Simulation& s) {
         // The loss is kept as an amount, so an upgrade heals in effect: 100 - 50 gives 50 / 100,
         // and at grade 1 the maximum of 110 gives 60 / 110.
         s.spawn_group(0, "c0", "fighter", 1).units[0]->hp_lost = 50.0;
         s.players[0].set_grade("fighter", 1);
       },
       4, {{"fighter", 1}}, 60.0 / 110.0},
      {"enemy units at their owner's grade",
       [](Simulation& s) {
         // At grade 3 a fighter has 130 hit points, and 130 - 13 = 117. Using the viewer's own
         // grade 0 would give 87 / 100 instead.
         s.spawn_group(1, "camp_a", "fighter", 1).units[0]->hp_lost = 13.0;
         s.players[1].set_grade("fighter", 3);
       },
       4, {{"fighter", 1}}, 117.0 / 130.0},
      {"an empty group", [](Simulation& s) { s.spawn_group(0, "c0", "fighter", 0); }, 4, Value::object(), 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Simulation sim = make_sim(snap_map());
    c.setup(sim);
    // Kept in a variable because find_record returns a pointer into it, which is read several
    // times below.
    const Value snapshot = NetSnapshot::build(sim, 0);
    const Value* g = find_record(snapshot["groups"], "id", c.id);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(first_difference((*g)["units"], c.units), "");
    // The comparison is exact, with no tolerance. The expected ratios are therefore written as
    // divisions, so that they round the same way as the computed ones.
    EXPECT_TRUE(same_value((*g)["hp_ratio"], Value(c.hp_ratio))) << (*g)["hp_ratio"];
  }
}

// --- events ------------------------------------------------------------------------------------

TEST(NetSnapshotEvents, FarCaptureIsWithheldHeroKilledReachesEveryone) {
  Simulation sim = make_sim(snap_map());
  // Makes a real event with a place, where the next line makes one that reaches both teams. Team 1
  // sees camp_b but not camp_a, so its list must hold just the second.
  sim.apply_node_capture("camp_a", 0);  // two roads from c1
  sim.kill_hero(sim.hero_of(1));        // at his castle, out of team 0's sight
  ASSERT_EQ(sim.events.size(), 2u);
  ASSERT_EQ(sim.events[0]["type"], "node_captured");
  ASSERT_EQ(sim.events[1]["type"], "hero_killed");

  const Value to0 = NetSnapshot::visible_events(sim, 0, 0);
  const Value to1 = NetSnapshot::visible_events(sim, 1, 0);
  EXPECT_TRUE(same_value(to0, Value::array({sim.events[0], sim.events[1]})));
  EXPECT_TRUE(same_value(to1, Value::array({sim.events[1]})));
}

TEST(NetSnapshotEvents, UnitKilledInTheFogIsWithheldEvenFromItsOwner) {
  Simulation sim = make_sim(snap_map());
  sim.spawn_group(0, "camp_f", "fighter", 1).state = GroupState::AT_NODE;  // against the tank
  // Stays null until a matching event is found, which serves as the loop's stop signal and, after
  // it, as the sign that the fight never ended in a death.
  Value killed;
  // Bounded to 60 seconds of match time, so a fight that does not end fails the test instead of
  // hanging it.
  for (int t = 0; t < 60 * Simulation::TICK_RATE && killed.is_null(); ++t) {
    sim.step();
    for (const Value& e : sim.events)
      if (e["type"] == "unit_killed" && e["player"] == 0) killed = e;
  }
  ASSERT_FALSE(killed.is_null()) << "the fighter never died";
  ASSERT_EQ(killed["node"], "camp_f");
  auto contains = [&](const Value& list) {
    return std::any_of(list.begin(), list.end(), [&](const Value& e) { return same_value(e, killed); });
  };
  // Unlike a group, an event is not shown to a team because it concerns its player. Only the place
  // counts, and camp_f is visible to neither team.
  EXPECT_FALSE(contains(NetSnapshot::visible_events(sim, 0, 0)));
  EXPECT_FALSE(contains(NetSnapshot::visible_events(sim, 1, 0)));
  // Visibility is that of the moment of the call.
  sim.set_node_owner("camp_b", 1);
  // With camp_b owned, camp_f is one road away, and the event that was withheld before now passes.
  // The filter judges old events by the present view, not by the view when they happened.
  EXPECT_TRUE(contains(NetSnapshot::visible_events(sim, 1, 0)));
  EXPECT_FALSE(contains(NetSnapshot::visible_events(sim, 0, 0)));
}

TEST(NetSnapshotEvents, FilterRules) {
  // At the start team 0 sees c0 and camp_a, team 1 sees c1 and camp_b.
  struct Case {
    const char* label;
    Value event;
    bool team0, team1;
  };
  // An event with a node is judged by that node alone, one with only an edge by its ends, and one
  // with neither reaches both teams. For an edge it is enough that one end is visible, which is
  // looser than the rule for groups: an event on rab reaches both teams at the start, while an
  // enemy group there is hidden.
  const std::vector<Case> cases = {
      {"node owned", {{"type", "hero_cast"}, {"player", 0}, {"skill", "strike"}, {"node", "c0"}}, true, false},
      {"node next to an owned one", {{"type", "node_captured"}, {"node", "camp_b"}, {"by", 1}, {"from", -1}}, false,
       true},
      {"node two roads away", {{"type", "dragon_strike"}, {"player", 1}, {"node", "lair"}, {"hits", 0}}, false,
       false},
      {"node unknown", {{"type", "unit_killed"}, {"node", "nowhere"}}, false, false},
      {"node takes precedence over edge",
       {{"type", "unit_killed"}, {"player", 0}, {"unit", "fighter"}, {"by", -1}, {"node", "camp_f"},
        {"edge", "r0a"}},
       false, false},
      {"edge with one end visible to each team",
       {{"type", "unit_killed"}, {"player", 1}, {"unit", "fighter"}, {"by", 0}, {"edge", "rab"}, {"coord", 10.0}},
       true, true},
      {"edge out of a visible unowned camp",
       {{"type", "unit_killed"}, {"player", 1}, {"unit", "fighter"}, {"by", 0}, {"edge", "r_lair"}, {"coord", 1.0}},
       true, false},
      {"edge between two nodes team 0 cannot see", {{"type", "unit_killed"}, {"edge", "rbf"}, {"coord", 1.0}}, false, true},
      {"edge unknown", {{"type", "unit_killed"}, {"edge", "nope"}, {"coord", 1.0}}, false, false},
      {"match_over", {{"type", "match_over"}, {"winner_team", 0}}, true, true},
      {"player_eliminated",
       {{"type", "player_eliminated"}, {"player", 1}, {"by", 0}, {"castle_destroyed", true}}, true, true},
      {"king_killed", {{"type", "king_killed"}, {"player", 1}, {"by", 0}}, true, true},
      {"hero_killed", {{"type", "hero_killed"}, {"player", 1}}, true, true},
      {"hero_respawned", {{"type", "hero_respawned"}, {"player", 1}}, true, true},
      {"dragon_killed", {{"type", "dragon_killed"}, {"player", 1}}, true, true},
      {"building_destroyed",
       {{"type", "building_destroyed"}, {"building", "tower"}, {"player", 1}, {"reason", "combat"}}, true, true},
  };
  Simulation sim = make_sim(snap_map());
  // Emitted directly, with no play behind them, so the cases can include unknown nodes and edges,
  // which must be withheld from both teams.
  for (const Case& c : cases) sim._emit(c.event);
  ASSERT_EQ(sim.events.size(), cases.size());
  for (int64_t team : {0, 1}) {
    SCOPED_TRACE("team " + std::to_string(team));
    Value expected = Value::array();
    for (size_t i = 0; i < cases.size(); ++i) {
      const bool pass = team == 0 ? cases[i].team0 : cases[i].team1;
      // Event i belongs to case i because the cases were emitted in order into an empty list; the
      // size check above guards that pairing.
      EXPECT_EQ(NetSnapshot::event_visible(sim, sim.events[i], team), pass) << cases[i].label;
      if (pass) expected.push_back(sim.events[i]);
    }
    // The events that pass are the match's own records, unchanged and in order.
    EXPECT_EQ(first_difference(NetSnapshot::visible_events(sim, team, 0), expected), "");
  }
}

TEST(NetSnapshotEvents, StartIndex) {
  Simulation sim = make_sim(snap_map());
  // Besides making event 0, this widens team 0's view to camp_b and the lair. It still does not
  // reach c1, so event 3 remains hidden from it.
  sim.apply_node_capture("camp_a", 0);           // 0: team 0 only
  sim.kill_hero(sim.hero_of(1));                 // 1: everyone
  sim._emit({{"type", "unit_killed"}, {"edge", "rab"}, {"coord", 5.0}});            // 2: both
  sim._emit({{"type", "hero_cast"}, {"player", 1}, {"skill", "strike"}, {"node", "c1"}});  // 3: team 1 only
  sim.kill_hero(sim.hero_of(0));                 // 4: everyone
  ASSERT_EQ(sim.events.size(), 5u);
  struct Case {
    int64_t team;
    // Counts positions in the match's full event list, not in the filtered one. For team 0 a start
    // of 2 gives events 2 and 4; counted among the four it may see, it would have dropped event 1
    // as well but kept a different pair in other cases.
    size_t start;
    std::vector<size_t> indexes;
  };
  // A start equal to the number of events, or far past it as with 99, gives an empty array and not
  // an error.
  const std::vector<Case> cases = {
      {0, 0, {0, 1, 2, 4}}, {1, 0, {1, 2, 3, 4}}, {0, 2, {2, 4}}, {1, 3, {3, 4}},
      {0, 4, {4}},          {0, 5, {}},           {1, 5, {}},     {0, 99, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("team " + std::to_string(c.team) + " from " + std::to_string(c.start));
    Value expected = Value::array();
    for (size_t i : c.indexes) expected.push_back(sim.events[i]);
    EXPECT_EQ(first_difference(NetSnapshot::visible_events(sim, c.team, c.start), expected), "");
  }
}

// --- the snapshot message on the wire ------------------------------------------------------------

TEST(NetSnapshotMessage, WireBytesMatchTheBuiltMessage) {
  struct Case {
    const char* label;
    void (*change)(Simulation&);
  };
  const std::vector<Case> cases = {
      {"start of a match", [](Simulation&) {}},
      {"busy match with events",
       [](Simulation& s) {
         s.apply_node_capture("camp_b", 1);
         s.kill_hero(s.hero_of(1));
         s._emit({{"type", "unit_killed"}, {"player", 1}, {"unit", "fighter"}, {"by", 0}, {"edge", "rab"},
                  {"coord", 12.25}});
       }},
      {"after some play", [](Simulation& s) { s.run_seconds(3.0); }},
      {"the match is over", [](Simulation& s) { s.kill_king(s.king_of(1), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Simulation sim = busy_match();
    c.change(sim);
    for (int64_t team : {0, 1}) {
      // The start values ask for all events, for those after the first, and for none. The last is
      // computed from the match, since the cases produce different numbers of events.
      for (size_t start : {size_t{0}, size_t{1}, sim.events.size()}) {
        SCOPED_TRACE("team " + std::to_string(team) + " from " + std::to_string(start));
        // The order t, state, events matters, because the encoded bytes are compared and not just
        // the contents.
        const Value message = {{"t", "snapshot"},
                               {"state", NetSnapshot::build(sim, team)},
                               {"events", NetSnapshot::visible_events(sim, team, start)}};
        const std::string bytes = NetSnapshot::encode_message(sim, team, start);
        // encode_message has to give exactly the bytes of the message built step by step.
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole packets; the decode
        // check below then says where the contents differ.
        EXPECT_TRUE(bytes == NetProtocol::encode(message));
        EXPECT_EQ(first_difference(NetProtocol::decode(bytes), message), "");
      }
    }
  }
}

TEST(NetSnapshotMessage, ShippedMapsFitInOnePacketWhenCrowded) {
  auto data = std::make_shared<SimData>(SimData::load_from_dir(VH_SOURCE_DATA_DIR));
  ASSERT_EQ(data->errors, Ids{});
  const Ids unit_types = {"fighter", "shooter", "rider", "ram"};
  for (const char* id : {"map_1v1", "map_2v2", "map_3v3"}) {
    SCOPED_TRACE(id);
    auto map = std::make_shared<SimMap>(SimMap::load_from_file(std::string(VH_SOURCE_DATA_DIR) + "/maps/" + id + ".json"));
    ASSERT_EQ(map->errors, Ids{});
    Simulation sim = make_sim(map, data);
    const int64_t players = static_cast<int64_t>(sim.players.size());
    // Team 0 sees everything: player 0 holds every camp, and every node and
    // road carries a group of every unit type of some player.
    for (const std::string& camp : map->camp_ids()) sim.set_node_owner(camp, 0);
    // Runs on from the nodes into the roads, so the owners keep rotating through all players
    // instead of starting again with player 0.
    int64_t n = 0;
    for (const MapNode& node : map->nodes()) {
      SimGroup& g = sim.spawn_group(n++ % players, node.id, unit_types[0], 3);
      // The group already has 3 fighters, so it ends with 8 of them and 5 of each other type, 23
      // units under four keys. On the roads the default single fighter makes it 21.
      for (const std::string& t : unit_types) g.add_units(t, 5);
    }
    for (const MapEdge& e : map->edges()) {
      SimGroup& g = road_group(sim, n++ % players, e.id, e.a, e.length / 2);
      for (const std::string& t : unit_types) g.add_units(t, 5);
      // One event per road, so the events part of the packet grows with the map as the groups do.
      // Team 0 may see each of them, as the roads touch nodes in its view.
      sim._emit({{"type", "unit_killed"}, {"player", 0}, {"unit", "fighter"}, {"by", 1}, {"edge", e.id},
                 {"coord", e.length / 3}});
    }
    for (const std::string& camp : map->camp_ids()) put_building(sim, "market", 0, camp);
    for (int64_t p = 0; p < players; ++p) sim.players[static_cast<size_t>(p)].set_grade("fighter", 3);
    const std::string packet = NetSnapshot::encode_message(sim, 0, 0);
    // Asks for less than half of the limit, which leaves headroom for matches with more groups or
    // events than the ones built here.
    EXPECT_LT(packet.size(), NetProtocol::MAX_PACKET_SIZE / 2);
    // Shows that the bytes measured are a message that can be read back, so a small size cannot
    // come from an empty or broken packet.
    EXPECT_FALSE(NetProtocol::decode(packet).empty());
  }
}
