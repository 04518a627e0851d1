/*
 * Applies the shared cosmetic catalogue to banners: the constructor hands the banner rules to the
 * base class, and the lookups go through catalog(). A source of any form becomes a normalised
 * config in normalized_of. config_of turns that into a Value, while layer_variant takes such a
 * config and picks what one layer draws.
 */
#include "core/StandardModel.h"

namespace vh {

using cosmetics::CatalogRules;
using cosmetics::CosmeticCatalog;
using cosmetics::Normalized;
using cosmetics::Variant;

StandardModel::StandardModel(const std::string& catalog_file)
    : CosmeticModel(CatalogRules{FILE_NAME, {{"cloth", "cloth"}}, {{"flag", "cloth"}}, true, {560, 950}, false, false},
                    FILE_NAME, "standard.json missing: run tools/import_standard.py", catalog_file) {}

Value StandardModel::groups() const {
  // A missing or wrongly typed entry gives an empty array, so a caller can iterate without testing
  // the kind.
  const Value& g = member(catalog().root(), "groups");
  return g.is_array() ? g : Value::array();
}

Value StandardModel::colors() const { return catalog().colors("cloth"); }
std::string StandardModel::color_key(std::string_view slot) const { return slot == "flag" ? "cloth" : ""; }

cosmetics::Rgba8 StandardModel::accent(const Value& config) const {
  const CosmeticCatalog& c = catalog();
  return c.accent("cloth", c.value(c.normalized(config), "cloth"));
}

Value StandardModel::config_of(const Value& source) const {
  const CosmeticCatalog& c = catalog();
  return c.to_value(normalized_of(source));
}

Normalized StandardModel::normalized_of(const Value& source) const {
  const CosmeticCatalog& c = catalog();
  if (source.is_object()) return c.normalized(source);
  const std::string text = source_text(source);
  if (text.empty()) return c.defaults();
  return c.unpacked(text);
}

const Variant* StandardModel::layer_variant(std::string_view slot, const Normalized& config) const {
  const CosmeticCatalog& c = catalog();
  // A layer that is no config key draws nothing.
  if (c.key_index(slot) < 0) return nullptr;
  const std::string& piece = c.value(config, slot);
  // An empty value means that nothing is worn in this slot.
  if (piece.empty()) return nullptr;
  // The flag's variant depends on both its shape and the worn cloth; other slots pass an empty
  // colour.
  return c.variant_of(slot, piece, slot == "flag" ? std::string_view(c.value(config, "cloth")) : std::string_view());
}

}  // namespace vh
