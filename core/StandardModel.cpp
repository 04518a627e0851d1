#include "core/StandardModel.h"

namespace vh {

using cosmetics::CatalogRules;
using cosmetics::CatalogStore;
using cosmetics::CosmeticCatalog;
using cosmetics::Normalized;
using cosmetics::Variant;

CatalogStore& StandardModel::store() {
  static CatalogStore s(CatalogRules{"standard.json", {{"cloth", "cloth"}}, {{"flag", "cloth"}}, true, {560, 950}, false, false},
                        "standard.json", "standard.json missing: run tools/import_standard.py");
  return s;
}

Value StandardModel::groups() {
  const Value& g = member(catalog().root(), "groups");
  return g.is_array() ? g : Value::array();
}

Value StandardModel::colors() { return catalog().colors("cloth"); }
std::string StandardModel::color_key(std::string_view slot) { return slot == "flag" ? "cloth" : ""; }

cosmetics::Rgba8 StandardModel::accent(const Value& config) {
  const CosmeticCatalog& c = catalog();
  return c.accent("cloth", c.value(c.normalized(config), "cloth"));
}

Value StandardModel::config_of(const Value& source) {
  const CosmeticCatalog& c = catalog();
  return c.to_value(normalized_of(source));
}

Normalized StandardModel::normalized_of(const Value& source) {
  const CosmeticCatalog& c = catalog();
  if (source.is_object()) return c.normalized(source);
  const std::string text = source_text(source);
  if (text.empty()) return c.defaults();
  return c.unpacked(text);
}

const Variant* StandardModel::layer_variant(std::string_view slot, const Normalized& config) {
  const CosmeticCatalog& c = catalog();
  // A layer that is no config key draws nothing.
  if (c.key_index(slot) < 0) return nullptr;
  const std::string& piece = c.value(config, slot);
  if (piece.empty()) return nullptr;
  return c.variant_of(slot, piece, slot == "flag" ? std::string_view(c.value(config, "cloth")) : std::string_view());
}

}  // namespace vh
