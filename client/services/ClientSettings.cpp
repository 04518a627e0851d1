/*
 * Keeps settings as one JSON object in memory, filled from the file at the first read or write of
 * a key. Reads fall back to a table of defaults, and writes go to memory first and then to disk.
 */
#include "client/services/ClientSettings.h"

#include <filesystem>

#include "core/AtomicFile.h"
#include "core/ProgramPaths.h"
#include "core/WholeFile.h"

namespace vh::client {

namespace fs = std::filesystem;

namespace {

const Value DEFAULT_VALUES{{"music_volume", 0.8}, {"sfx_volume", 1.0}, {"fullscreen", false}, {"locale", ""}};

}  // namespace

ClientSettings::ClientSettings(const std::string& folder)
    : path_((fs::path(folder.empty() ? user_data_dir() : folder) / FILE_NAME).string()) {}

void ClientSettings::load() {
  loaded_ = true;  // a failed load is not retried
  values_ = Value::object();
  const std::optional<std::string> text = read_whole_file(path_);
  if (!text) return;
  Value v = parse_json(*text);
  if (v.is_object()) values_ = std::move(v);
}

const Value& ClientSettings::DEFAULTS() { return DEFAULT_VALUES; }

// A stored value wins even when it is null; "music_volume" gives 0.8 until one is stored.
Value ClientSettings::value(const std::string& key) {
  if (!loaded_) load();
  if (values_.contains(key)) return values_.at(key);
  if (DEFAULTS().contains(key)) return DEFAULTS().at(key);
  return nullptr;
}

void ClientSettings::set_value(const std::string& key, const Value& v) {
  // Without this, the write below would drop the keys already in the file.
  if (!loaded_) load();
  values_[key] = v;
  write_file_atomically(path_, values_.dump(), 0644);  // in memory only when it fails
}

}  // namespace vh::client
