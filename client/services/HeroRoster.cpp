#include "client/services/HeroRoster.h"

#include <fstream>
#include <sstream>

#include "core/ProgramPaths.h"

namespace vh::client {

namespace {
const Value& heroes_of(const Value& file) { return object_at(file, "heroes"); }
}  // namespace

HeroRoster::HeroRoster(std::string path) : path_(std::move(path)) {}

const Value& HeroRoster::file() {
  if (!heroes_of(file_).empty()) return file_;
  // Missing or unreadable: tried again at the next use.
  std::ifstream in(path_.empty() ? packaged_data_dir() + "/heroes.json" : path_, std::ios::binary);
  if (!in) return file_;
  std::stringstream text;
  text << in.rdbuf();
  Value v = parse_json(text.str());
  if (v.is_object()) file_ = std::move(v);
  return file_;
}

void HeroRoster::set_file(const std::string& path) {
  path_ = path;
  file_ = Value::object();
}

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
