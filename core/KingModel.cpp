/*
 * Adds the king's rules to the shared catalogue model: which config key colours which slot, and
 * how a source of any form becomes a config. Picture lookups normalise the config first, then
 * layer_variant picks the piece and colour of one slot.
 */
#include "core/KingModel.h"

namespace vh {

using cosmetics::CatalogRules;
using cosmetics::CosmeticCatalog;
using cosmetics::Normalized;
using cosmetics::Variant;

// The first table leads from a config key to its colour family, the second from a slot to a config
// key: "beard" gives "hair_color", which gives the family "hair".
KingModel::KingModel(const std::string& catalog_file)
    : CosmeticModel(
      CatalogRules{FILE_NAME,
                   {{"skin", "skin"}, {"hair_color", "hair"}, {"outfit", "outfit"}},
                   {{"face", "skin"},
                    {"ears", "skin"},
                    {"neck", "skin"},
                    {"hair", "hair_color"},
                    {"hair_back", "hair_color"},
                    {"eyebrow", "hair_color"},
                    {"beard", "hair_color"},
                    {"body", "outfit"}},
                   false,
                   {600, 800},
                   true,
                   true},
      FILE_NAME, "king_pieces.json missing: run tools/import_king_pieces.py", catalog_file) {}

namespace {

Value variant_value(const Variant* v) { return v ? v->raw : Value::object(); }

}  // namespace

Value KingModel::tabs() const {
  const Value& t = member(catalog().root(), "tabs");
  return t.is_array() ? t : Value::array();
}

Value KingModel::colors(std::string_view family) const { return catalog().colors(family); }
std::string KingModel::color_family(std::string_view slot) const { return catalog().color_family(slot); }
std::string KingModel::color_key(std::string_view slot) const { return catalog().color_key(slot); }

// A known preset comes back as written in the file, not normalised; an unknown id gives the
// default config.
Value KingModel::preset(std::string_view preset_id) const {
  const Value* p = catalog().preset(preset_id);
  return p ? *p : default_config();
}

Value KingModel::variant(std::string_view slot, const Value& config) const {
  return variant_value(layer_variant(slot, catalog().normalized(config)));
}

cosmetics::Rgba8 KingModel::accent(const Value& config) const {
  const CosmeticCatalog& c = catalog();
  return c.accent("outfit", c.value(c.normalized(config), "outfit"));
}

// The '~' test comes before the preset lookup, so a preset id holding '~' can't be reached here.
// Null reads as empty text and gives the default; the number 12 is looked up as preset "12".
Value KingModel::config_of(const Value& source) const {
  if (source.is_object()) return normalize(source);
  const std::string text = source_text(source);
  if (text.empty()) return default_config();
  if (text.find('~') != std::string::npos) return unpack(text);
  return preset(text);
}

// Takes the same decisions as config_of, but a preset comes from the normalised table, so the
// result is complete and valid for every kind of source.
Normalized KingModel::normalized_of(const Value& source) const {
  const CosmeticCatalog& c = catalog();
  if (source.is_object()) return c.normalized(source);
  if (source.is_string()) {
    const std::string& text = source.get_ref<const std::string&>();
    if (text.empty()) return c.defaults();
    if (text.find('~') != std::string::npos) return c.unpacked(text);
    const Normalized* p = c.preset_normalized(text);
    return p ? *p : c.defaults();
  }
  const std::string text = source_text(source);
  if (text.empty()) return c.defaults();
  if (text.find('~') != std::string::npos) return c.unpacked(text);
  const Normalized* p = c.preset_normalized(text);
  return p ? *p : c.defaults();
}

const Variant* KingModel::layer_variant(std::string_view slot, const Normalized& config) const {
  const CosmeticCatalog& c = catalog();
  std::string_view piece;
  // Ears and neck take the first piece of their slot, whatever the config says.
  if (slot == "ears" || slot == "neck") {
    const auto* pieces = c.slot(slot);
    if (!pieces || pieces->empty()) return nullptr;
    piece = pieces->front().id;
  } else if (slot == "hair_back") {
    // The back hair shares the id chosen for "hair"; when hair_back holds no piece of that id, the
    // result is null.
    piece = c.value(config, "hair");
  } else {
    piece = c.value(config, slot);
  }
  if (piece.empty()) return nullptr;
  const std::string key = c.color_key(slot);
  // An empty colour asks variant_of for the shared picture, or the first one if there is none;
  // "hairiness_1" thus ignores hair_color.
  const std::string_view colour =
      (slot == "beard" && piece == "hairiness_1") || key.empty() ? std::string_view() : c.value(config, key);
  return c.variant_of(slot, piece, colour);
}

}  // namespace vh
