#pragma once
// The catalogue of chat faces (data/emotes.json) and the chat token that
// stands for a face in a message: ":" + id + ":".

#include <string>

#include "core/Value.h"

namespace vh::client {

/// The emote catalogue, read from its file at first use.
class Emotes {
 public:
  /// The catalogue file (the packaged one when empty).
  explicit Emotes(std::string path = {});
  /// The catalogue's entries {"id", "label"}; [] without a readable file.
  Value all();
  static std::string token(const std::string& id) { return ":" + id + ":"; }
  /// The label of the first entry with that id; the id when none has it.
  std::string label_of(const std::string& id);
  /// Whether the id is one of the catalogue's (ids from outside become
  /// picture names only then).
  bool known(const std::string& id);
  /// Another catalogue file from now on; forgets the cache.
  void set_path(const std::string& path);

 private:
  std::string path_;
  Value list_ = Value::array();
};

}  // namespace vh::client
