#pragma once
// What the king model and the banner model share: static operations over
// one catalogue file, loaded on first use and kept for the process. `Model`
// gives its catalogue store (`Model::store()`); each model adds what differs
// (presets, colour families, layer rules).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/CosmeticCatalog.h"
#include "core/Value.h"

namespace vh {

template <class Model>
class CosmeticModel {
 public:
  static const cosmetics::CosmeticCatalog& catalog() { return Model::store().get(); }
  /// Loads the catalogue if needed; true when it holds anything.
  static bool ready() { return catalog().loaded(); }
  /// The slot's piece entries in file order.
  static Value pieces(std::string_view slot) { return catalog().pieces(slot); }
  static bool optional(std::string_view slot) { return catalog().optional(slot); }
  static Value default_config() { return catalog().to_value(catalog().defaults()); }
  /// Any value made into a complete valid config.
  static Value normalize(const Value& config) { return catalog().to_value(catalog().normalized(config)); }
  /// The variant of a piece for a colour ({} when the slot holds no such piece).
  static Value variant_of(std::string_view slot, std::string_view piece_id, std::string_view colour) {
    const cosmetics::Variant* v = catalog().variant_of(slot, piece_id, colour);
    return v ? v->raw : Value::object();
  }
  static int64_t price(std::string_view slot, std::string_view piece_id) {
    return catalog().price(slot, piece_id);
  }
  /// The packed text of the normalised config.
  static std::string pack(const Value& config) { return catalog().packed(catalog().normalized(config)); }
  static Value unpack(std::string_view packed) { return catalog().to_value(catalog().unpacked(packed)); }
  /// Reads the catalogue from another file from now on (tests, tools); an
  /// empty path goes back to the packaged one.
  static void set_catalog_file(const std::string& path) { Model::store().set_path(path); }
  /// Problems found in the catalogue file when it was read.
  static std::vector<std::string> load_errors() {
    (void)catalog();
    return Model::store().errors();
  }

 protected:
  /// A source that is not a dictionary, read as text.
  static std::string source_text(const Value& source) {
    if (source.is_string()) return source.get<std::string>();
    if (source.is_null()) return "";
    return source.dump();
  }
};

}  // namespace vh
