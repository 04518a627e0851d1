/*
 * Keeps the settings as one JSON object in memory, read from disk at the first access and written
 * back whole at each set. A lookup goes from the stored values to the defaults and then to null.
 * The functions share one process-wide store that takes no lock, so calls must not overlap across
 * threads.
 */
#include "client/ClientSettings.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "net/ProgramPaths.h"

namespace vh::client {

namespace fs = std::filesystem;

namespace {
struct Store {
  std::string folder;
  // Tells a folder chosen as the empty string from no choice at all.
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
  std::ifstream in(ClientSettings::path(), std::ios::binary);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  Value v = parse_json(text.str());
  // JSON of another type, such as an array, leaves the values empty, so the defaults answer.
  if (v.is_object()) s.values = std::move(v);
}

/// Replaces the file through a temporary one beside it; false when it
/// cannot be written (the value then lives in memory only).
bool write_whole(const std::string& path, const std::string& text) {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  const std::string tmp = path + ".tmp";
  fs::remove(tmp, ec);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (::close(fd) != 0 || !ok) {
    fs::remove(tmp, ec);
    return false;
  }
  fs::rename(tmp, path, ec);
  if (ec) fs::remove(tmp, ec);
  return !ec;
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
  // With no stored music_volume this gives 0.8.
  if (DEFAULTS().contains(key)) return DEFAULTS().at(key);
  return nullptr;
}

void ClientSettings::set_value(const std::string& key, const Value& v) {
  // The whole object is written below, so setting a key before loading would drop the others from
  // the file.
  if (!store().loaded) load();
  store().values[key] = v;
  write_whole(path(), store().values.dump());
}

void ClientSettings::set_folder(const std::string& dir) {
  store().folder = dir;
  store().folder_set = true;
  // Values read from the previous folder must go; the next access loads from the new one.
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
