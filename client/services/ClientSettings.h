#pragma once
// The player's preferences on this device (volumes, fullscreen, language,
// what was already seen, editor favourites): one JSON object in
// settings.json of the per-user data folder, read once, written whole and
// atomically on every change. One store per process.

#include <string>

#include "core/Value.h"

namespace vh::client {

/// The settings store (static).
class ClientSettings {
 public:
  static constexpr const char* FILE_NAME = "settings.json";
  /// The keys that have a default, with it.
  static const Value& DEFAULTS();

  /// The stored value of the key, else its default, else null.
  static Value value(const std::string& key);
  /// Stores the value and writes the whole file.
  static void set_value(const std::string& key, const Value& v);

  /// The folder of the file (the per-user data folder unless set); setting
  /// it forgets what was loaded, so the next read loads from there.
  static void set_folder(const std::string& dir);
  static std::string path();
  /// Forgets what was loaded (the next read loads the file again).
  static void reset();
};

}  // namespace vh::client
