#pragma once
// What the king model and the banner model share: operations over one
// catalogue file, loaded on first use and kept by the model object. Each
// model adds what differs (presets, colour families, layer rules); its
// owner (the backend's service context, the client's services, a tool or
// a test) builds it from the catalogue file and hands it to its readers.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/CosmeticCatalog.h"
#include "core/Value.h"

namespace vh {

class CosmeticModel {
 public:
  /// Loads the catalogue if needed (while it is empty every call tries the file again).
  const cosmetics::CosmeticCatalog& catalog() const { return store_.get(); }
  /// Loads the catalogue if needed; true when it holds anything.
  bool ready() const { return catalog().loaded(); }
  /// The slot's piece entries in file order.
  Value pieces(std::string_view slot) const { return catalog().pieces(slot); }
  bool optional(std::string_view slot) const { return catalog().optional(slot); }
  Value default_config() const { return catalog().to_value(catalog().defaults()); }
  /// Any value made into a complete valid config.
  Value normalize(const Value& config) const { return catalog().to_value(catalog().normalized(config)); }
  /// The variant of a piece for a colour ({} when the slot holds no such piece).
  Value variant_of(std::string_view slot, std::string_view piece_id, std::string_view colour) const {
    const cosmetics::Variant* v = catalog().variant_of(slot, piece_id, colour);
    return v ? v->raw : Value::object();
  }
  int64_t price(std::string_view slot, std::string_view piece_id) const { return catalog().price(slot, piece_id); }
  /// The packed text of the normalised config.
  std::string pack(const Value& config) const { return catalog().packed(catalog().normalized(config)); }
  Value unpack(std::string_view packed) const { return catalog().to_value(catalog().unpacked(packed)); }
  /// Problems found in the catalogue file when it was read.
  std::vector<std::string> load_errors() const {
    (void)catalog();
    return store_.errors();
  }

 protected:
  /// The catalogue of the file at `path` read with those rules.
  CosmeticModel(cosmetics::CatalogRules rules, std::string file_name, std::string missing_warning,
                const std::string& path)
      : store_(std::move(rules), std::move(file_name), std::move(missing_warning)) {
    store_.set_path(path);
  }

  /// A source that is not a dictionary, read as text.
  static std::string source_text(const Value& source) {
    if (source.is_string()) return source.get<std::string>();
    if (source.is_null()) return "";
    return source.dump();
  }

 private:
  // Loaded on the first read, which may come through a const reader.
  mutable cosmetics::CatalogStore store_;
};

}  // namespace vh
