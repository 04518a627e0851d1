#pragma once
// Reading a file whole: as bytes, or as one JSON value with the reason it
// could not be had.

#include <optional>
#include <string>

#include "core/Value.h"

namespace vh {

/// The file's bytes, or nothing when it cannot be opened or read through
/// (a folder cannot be read).
std::optional<std::string> read_whole_file(const std::string& path);

/// A JSON file as read by `read_json_file`.
struct JsonFile {
  enum class Fault { NONE, MISSING, UNREADABLE, NOT_JSON };
  std::string path;
  Fault fault = Fault::NONE;
  Value value;  ///< the parsed value (of any kind); discarded on a fault

  bool ok() const { return fault == Fault::NONE; }
  /// "" when read, else the reason and the path: "missing file: <path>",
  /// "unreadable file: <path>" or "invalid JSON: <path>".
  std::string error() const;
};

/// Reads and parses the file; a path that is no regular file is MISSING.
JsonFile read_json_file(const std::string& path);

}  // namespace vh
