/*
 * Looks up chat faces in a JSON list that is cached once it has entries. Both lookups go through
 * all(), which does the reading, and set_path empties the cache so that the next lookup reads the
 * new file.
 */
#include "client/services/Emotes.h"


#include "core/ProgramPaths.h"
#include "core/WholeFile.h"

namespace vh::client {

Emotes::Emotes(std::string path) : path_(std::move(path)) {}

Value Emotes::all() {
  // An empty cache counts as not loaded, so a missing file is tried again at each call.
  if (!list_.empty()) return list_;
  const std::optional<std::string> text =
      read_whole_file(path_.empty() ? packaged_data_dir() + "/emotes.json" : path_);
  if (!text) return Value::array();
  const Value v = parse_json(*text);
  if (!v.is_object()) return Value::array();
  const Value& list = member(v, "emotes");
  if (list.is_array()) list_ = list;
  return list_;
}

std::string Emotes::label_of(const std::string& id) {
  for (const Value& e : all())
    if (e.is_object() && read_text(e, "id") == id) return has_key(e, "label") ? read_text(e, "label", id) : id;
  return id;
}

bool Emotes::known(const std::string& id) {
  for (const Value& e : all())
    if (e.is_object() && read_text(e, "id") == id) return true;
  return false;
}

void Emotes::set_path(const std::string& path) {
  path_ = path;
  list_ = Value::array();
}

}  // namespace vh::client
