// A hash over every field of the match state, in a fixed order, so that two
// runs can be compared tick by tick. The records' fields come from their
// `each_field` walks.
#include <cstring>
#include <type_traits>

#include "sim/Simulation.h"

namespace vh {

namespace {

// FNV-1a, 64 bits.
struct Hasher {
  uint64_t h = 0xcbf29ce484222325ull;
  void bytes(const void* p, size_t n) {
    const unsigned char* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= c[i];
      h *= 0x100000001b3ull;
    }
  }
  void i(int64_t v) { bytes(&v, sizeof v); }
  void b(bool v) { i(v ? 1 : 0); }
  void d(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bytes(&bits, sizeof bits);
  }
  void s(const std::string& v) {
    i(static_cast<int64_t>(v.size()));
    bytes(v.data(), v.size());
  }

  // One field of a record walk: numbers, flags, states and texts as such;
  // a list as its length, then its items; a record by its own walk.
  template <class T>
  void operator()(const char*, const T& v) {
    field(v);
  }
  template <class T>
  void field(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
      b(v);
    } else if constexpr (std::is_enum_v<T>) {
      i(static_cast<int64_t>(v));
    } else if constexpr (std::is_integral_v<T>) {
      i(v);
    } else if constexpr (std::is_floating_point_v<T>) {
      d(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
      s(v);
    } else {
      T::each_field(v, *this);
    }
  }
  template <class T>
  void field(const std::shared_ptr<T>& p) {
    field(*p);
  }
  template <class A, class B>
  void field(const std::pair<A, B>& kv) {
    field(kv.first);
    field(kv.second);
  }
  template <class T>
  void field(const std::vector<T>& list) {
    i(static_cast<int64_t>(list.size()));
    for (const T& item : list) field(item);
  }
};

}  // namespace

uint64_t Simulation::state_digest() const {
  Hasher x;
  x.i(tick);
  x.b(match_over);
  x.i(winner_team);
  x.i(_next_group_id);
  x.i(_next_building_id);
  x.field(players);
  // Groups and buildings by ascending id, each record holding its own id.
  x.i(static_cast<int64_t>(groups.size()));
  for (const auto& [id, g] : groups) x.field(g);
  x.i(static_cast<int64_t>(buildings.size()));
  for (const auto& [id, b] : buildings) x.field(b);
  // One hero and one king per player: their lists carry no length of their own.
  for (const SimHero& h : heroes) x.field(h);
  for (const SimKing& k : kings) x.field(k);
  x.b(dragon.has_value());
  if (dragon) x.field(*dragon);
  for (size_t n = 0; n < node_owners.size(); ++n) {
    x.i(node_owners[n]);
    x.d(node_hp_lost[n]);
  }
  x.i(static_cast<int64_t>(events.size()));
  x.i(static_cast<int64_t>(events_hash_));
  return x.h;
}

}  // namespace vh
