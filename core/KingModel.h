#pragma once
// The king model: the king catalogue of data/king_pieces.json (loaded once
// per process and shared by every caller), the king config that says which
// piece and colour a king wears, its normalisation, the variant and price
// lookups, the accent colour and the packed king text that carries a king
// through the backend, the match server's seats and every snapshot.
//
// Static operations over static state; none fails: without a catalogue they
// give empty values. Pure C++ on Value (no pictures): the backend can link it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/CosmeticCatalog.h"
#include "core/CosmeticModel.h"
#include "core/Value.h"

namespace vh {

class KingModel : public CosmeticModel<KingModel> {
 public:
  static Value tabs();
  /// The colour entries of a family ("skin", "hair", "outfit").
  static Value colors(std::string_view family);
  static std::string color_family(std::string_view slot);
  static std::string color_key(std::string_view slot);
  /// The preset as stored; the default king when the id is no preset.
  static Value preset(std::string_view preset_id);
  /// The variant the layer `slot` draws for a config ({}: nothing to draw).
  static Value variant(std::string_view slot, const Value& config);
  /// The accent of the config's outfit colour; transparent when it has none.
  static cosmetics::Rgba8 accent(const Value& config);
  /// The config of any king source: a config, "", a packed text or a preset id.
  static Value config_of(const Value& source);

  // --- for composition and other readers of the catalogue ---------------------------------
  /// `config_of` in the catalogue's key order.
  static cosmetics::Normalized normalized_of(const Value& source);
  /// The layer variant of a slot for a normalised config (null: not drawn):
  /// ears and neck draw their slot's first piece, hair_back the piece of the
  /// worn hair's id, the beard "hairiness_1" is never tinted.
  static const cosmetics::Variant* layer_variant(std::string_view slot, const cosmetics::Normalized& config);

  /// The king catalogue's store (data/king_pieces.json).
  static cosmetics::CatalogStore& store();
};

}  // namespace vh
