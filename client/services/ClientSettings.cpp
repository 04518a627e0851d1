#include "client/services/ClientSettings.h"

#include <filesystem>

#include "core/AtomicFile.h"
#include "core/ProgramPaths.h"
#include "core/WholeFile.h"

namespace vh::client {

namespace fs = std::filesystem;

namespace {
struct Store {
  std::string folder;
  bool folder_set = false;
  bool loaded = false;
  Value values = Value::object();
};
Store& store() {
  static Store s;
  return s;
}

void load() {
  Store& s = store();
  s.loaded = true;  // a failed load is not retried
  s.values = Value::object();
  const std::optional<std::string> text = read_whole_file(ClientSettings::path());
  if (!text) return;
  Value v = parse_json(*text);
  if (v.is_object()) s.values = std::move(v);
}

}  // namespace

const Value& ClientSettings::DEFAULTS() {
  static const Value d{{"music_volume", 0.8}, {"sfx_volume", 1.0}, {"fullscreen", false}, {"locale", ""}};
  return d;
}

Value ClientSettings::value(const std::string& key) {
  if (!store().loaded) load();
  const Value& values = store().values;
  if (values.contains(key)) return values.at(key);
  if (DEFAULTS().contains(key)) return DEFAULTS().at(key);
  return nullptr;
}

void ClientSettings::set_value(const std::string& key, const Value& v) {
  if (!store().loaded) load();
  store().values[key] = v;
  write_file_atomically(path(), store().values.dump(), 0644);  // in memory only when it fails
}

void ClientSettings::set_folder(const std::string& dir) {
  store().folder = dir;
  store().folder_set = true;
  reset();
}

std::string ClientSettings::path() {
  const Store& s = store();
  return (fs::path(s.folder_set ? s.folder : user_data_dir()) / FILE_NAME).string();
}

void ClientSettings::reset() {
  store().loaded = false;
  store().values = Value::object();
}

}  // namespace vh::client
