/*
 * Answers questions about heroes from one cached JSON file. The lookups go through file(), which
 * loads on demand, and fall back to the id or a fixed default where the data has no answer.
 */
#include "client/services/HeroRoster.h"

#include "core/ProgramPaths.h"
#include "core/WholeFile.h"

namespace vh::client {

namespace {
const Value& heroes_of(const Value& file) { return object_at(file, "heroes"); }
}  // namespace

HeroRoster::HeroRoster(std::string path) : path_(std::move(path)) {}

const Value& HeroRoster::file() {
  // The cache counts as loaded once it has at least one hero; a file without heroes is read again
  // each time.
  if (!heroes_of(file_).empty()) return file_;
  // Missing or unreadable: tried again at the next use.
  const std::optional<std::string> text =
      read_whole_file(path_.empty() ? packaged_data_dir() + "/heroes.json" : path_);
  if (!text) return file_;
  Value v = parse_json(*text);
  if (v.is_object()) file_ = std::move(v);
  return file_;
}

void HeroRoster::set_file(const std::string& path) {
  path_ = path;
  file_ = Value::object();
}

// For a hero in the roster the reference points into file_, so it must not be kept across
// set_file.
const Value& HeroRoster::entry(const std::string& hero_id) { return object_at(heroes_of(file()), hero_id); }

bool HeroRoster::has_hero(const std::string& hero_id) {
  const Value& h = heroes_of(file());
  return !hero_id.empty() && h.contains(hero_id);
}

std::string HeroRoster::display_name(const std::string& hero_id) {
  const std::string name = read_text(entry(hero_id), "display_fr");
  return name.empty() ? hero_id : name;
}

std::string HeroRoster::default_hero() { return read_text(file(), "default_hero", "melee"); }

std::vector<std::string> HeroRoster::ids() {
  std::vector<std::string> ids;
  for (const auto& [id, v] : heroes_of(file()).items()) ids.push_back(id);
  return ids;
}

}  // namespace vh::client
