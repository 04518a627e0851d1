/*
 * Gives access to the catalogue of standards through static functions over one shared store.
 * Configurations arrive as objects, packed text or nothing, are brought to the catalogue's
 * normalized form, and leave as values, packed text or variants. The catalogue does the actual
 * checking and lookup; the functions here choose which of its operations fits the input.
 */
#include "client/StandardModel.h"

namespace vh::client {

using cosmetics::CatalogRules;
using cosmetics::CatalogStore;
using cosmetics::CosmeticCatalog;
using cosmetics::Normalized;
using cosmetics::Variant;

namespace {

CatalogStore& store() {
  // Built at the first call and kept for the whole run.
  static CatalogStore s(CatalogRules{"standard.json", {{"cloth", "cloth"}}, {{"flag", "cloth"}}, true, {560, 950}, false, false},
                        "standard.json", "standard.json missing: run tools/import_standard.py");
  return s;
}

// Null gives "", text comes back unquoted, and other types give their JSON text.
std::string source_text(const Value& source) {
  if (source.is_string()) return source.get<std::string>();
  if (source.is_null()) return "";
  return source.dump();
}

}  // namespace

const CosmeticCatalog& StandardModel::catalog() { return store().get(); }
void StandardModel::set_catalog_file(const std::string& path) { store().set_path(path); }
std::vector<std::string> StandardModel::load_errors() {
  (void)store().get();
  // The catalogue is requested first, so that errors from loading it on demand are in the list.
  return store().errors();
}

bool StandardModel::ready() { return catalog().loaded(); }

Value StandardModel::groups() {
  const Value& g = member(catalog().root(), "groups");
  return g.is_array() ? g : Value::array();
}

Value StandardModel::colors() { return catalog().colors("cloth"); }
Value StandardModel::pieces(std::string_view slot) { return catalog().pieces(slot); }
bool StandardModel::optional(std::string_view slot) { return catalog().optional(slot); }
// The flag takes its colour from the "cloth" key; an empty result means the slot has no colour
// key.
std::string StandardModel::color_key(std::string_view slot) { return slot == "flag" ? "cloth" : ""; }

Value StandardModel::default_config() {
  const CosmeticCatalog& c = catalog();
  return c.to_value(c.defaults());
}

Value StandardModel::normalize(const Value& config) {
  const CosmeticCatalog& c = catalog();
  return c.to_value(c.normalized(config));
}

Value StandardModel::variant_of(std::string_view slot, std::string_view piece_id, std::string_view colour) {
  const Variant* v = catalog().variant_of(slot, piece_id, colour);
  // An unknown variant becomes an empty object, so callers need no null check.
  return v ? v->raw : Value::object();
}

int64_t StandardModel::price(std::string_view slot, std::string_view piece_id) {
  return catalog().price(slot, piece_id);
}

cosmetics::Rgba8 StandardModel::accent(const Value& config) {
  const CosmeticCatalog& c = catalog();
  // Normalizing first means the colour is looked up in a normalized configuration, not in the raw
  // input.
  return c.accent("cloth", c.value(c.normalized(config), "cloth"));
}

std::string StandardModel::pack(const Value& config) {
  const CosmeticCatalog& c = catalog();
  return c.packed(c.normalized(config));
}

Value StandardModel::unpack(std::string_view packed) {
  const CosmeticCatalog& c = catalog();
  return c.to_value(c.unpacked(packed));
}

Value StandardModel::config_of(const Value& source) {
  const CosmeticCatalog& c = catalog();
  return c.to_value(normalized_of(source));
}

// The common entry for each kind of source: an object is normalized, null or "" gives the
// defaults, and other text is unpacked. A number 5 goes through as the text "5".
Normalized StandardModel::normalized_of(const Value& source) {
  const CosmeticCatalog& c = catalog();
  if (source.is_object()) return c.normalized(source);
  const std::string text = source_text(source);
  if (text.empty()) return c.defaults();
  return c.unpacked(text);
}

// Null means there is nothing to draw. The pointer belongs to the catalogue, so the caller must
// not delete it.
const Variant* StandardModel::layer_variant(std::string_view slot, const Normalized& config) {
  const CosmeticCatalog& c = catalog();
  // A layer that is no config key draws nothing.
  if (c.key_index(slot) < 0) return nullptr;
  const std::string& piece = c.value(config, slot);
  // An empty piece is a slot left bare.
  if (piece.empty()) return nullptr;
  // The flag is looked up in the cloth's colour; other slots pass an empty one.
  return c.variant_of(slot, piece, slot == "flag" ? std::string_view(c.value(config, "cloth")) : std::string_view());
}

}  // namespace vh::client
