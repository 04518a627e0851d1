#pragma once
// The catalogue of chat faces (data/emotes.json) and the chat token that
// stands for a face in a message: ":" + id + ":".

#include <string>

#include "core/Value.h"

namespace vh::client {

/// The emote catalogue (static).
class Emotes {
 public:
  /// The catalogue's entries {"id", "label"}; [] without a readable file.
  static Value all();
  static std::string token(const std::string& id) { return ":" + id + ":"; }
  /// The label of the first entry with that id; the id when none has it.
  static std::string label_of(const std::string& id);
  /// Whether the id is one of the catalogue's (ids from outside become
  /// picture names only then).
  static bool known(const std::string& id);
  /// The catalogue file (the packaged one unless set); forgets the cache.
  static void set_path(const std::string& path);
};

}  // namespace vh::client
