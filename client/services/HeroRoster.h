#pragma once
// The client's hero roster: the entries of data/heroes.json (names, stats,
// slots, prices) by id, in file order, and the default hero. Read at first
// use; a missing or unreadable file is tried again at the next use.

#include <string>
#include <vector>

#include "core/Value.h"

namespace vh::client {

class HeroRoster {
 public:
  /// Reads that file (the packaged heroes.json when empty).
  explicit HeroRoster(std::string path = {});

  bool has_hero(const std::string& hero_id);
  /// The entry's display_fr, else the id.
  std::string display_name(const std::string& hero_id);
  std::string default_hero();
  /// The ids in file order.
  std::vector<std::string> ids();
  /// The hero's entry; an empty object for an id the roster lacks.
  const Value& entry(const std::string& hero_id);
  /// The whole data file (an empty object when it did not load).
  const Value& file();
  /// Reads another file from now on (tests); forgets the roster.
  void set_file(const std::string& path);

 private:
  std::string path_;
  Value file_ = Value::object();
};

}  // namespace vh::client
