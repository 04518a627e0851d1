#pragma once
// The player's preferences on this device (volumes, fullscreen, language,
// what was already seen, editor favourites): one JSON object in
// settings.json of a settings folder (the per-user data folder in a run),
// read once, written whole and atomically on every change. The client's
// services own one instance, built from the folder the client was given.

#include <string>

#include "core/Value.h"

namespace vh::client {

/// The settings store.
class ClientSettings {
 public:
  static constexpr const char* FILE_NAME = "settings.json";
  /// The keys that have a default, with it.
  static const Value& DEFAULTS();

  /// The store of the file in `folder` (the per-user data folder when
  /// empty); nothing is read before the first value asked.
  explicit ClientSettings(const std::string& folder = {});
  ClientSettings(const ClientSettings&) = delete;
  ClientSettings& operator=(const ClientSettings&) = delete;

  /// The stored value of the key, else its default, else null.
  Value value(const std::string& key);
  /// Stores the value and writes the whole file.
  void set_value(const std::string& key, const Value& v);

  const std::string& path() const { return path_; }

 private:
  void load();

  std::string path_;
  bool loaded_ = false;
  Value values_ = Value::object();
};

}  // namespace vh::client
