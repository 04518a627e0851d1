#include "client/services/Emotes.h"


#include "core/ProgramPaths.h"
#include "core/WholeFile.h"

namespace vh::client {

namespace {
struct Cache {
  std::string path;
  Value list = Value::array();
};
Cache& cache() {
  static Cache c;
  return c;
}
}  // namespace

Value Emotes::all() {
  Cache& c = cache();
  if (!c.list.empty()) return c.list;
  const std::optional<std::string> text =
      read_whole_file(c.path.empty() ? packaged_data_dir() + "/emotes.json" : c.path);
  if (!text) return Value::array();
  const Value v = parse_json(*text);
  if (!v.is_object()) return Value::array();
  const Value& list = member(v, "emotes");
  if (list.is_array()) c.list = list;
  return c.list;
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
  cache().path = path;
  cache().list = Value::array();
}

}  // namespace vh::client
