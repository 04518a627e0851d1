#pragma once
// The king model: the king catalogue of a king_pieces.json (loaded on first
// use and kept by the model), the king config that says which
// piece and colour a king wears, its normalisation, the variant and price
// lookups, the accent colour and the packed king text that carries a king
// through the backend, the match server's seats and every snapshot.
//
// One object per catalogue file, built by the program that reads it and
// handed to its readers; no operation fails: without a catalogue they give
// empty values. Pure C++ on Value (no pictures): the backend can link it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/CosmeticCatalog.h"
#include "core/CosmeticModel.h"
#include "core/Value.h"

namespace vh {

class KingModel : public CosmeticModel {
 public:
  /// The file name of the king catalogue in a data folder.
  static constexpr const char* FILE_NAME = "king_pieces.json";
  /// The king catalogue of that file, read on first use (an empty path:
  /// the packaged data folder's).
  explicit KingModel(const std::string& catalog_file);

  Value tabs() const;
  /// The colour entries of a family ("skin", "hair", "outfit").
  Value colors(std::string_view family) const;
  std::string color_family(std::string_view slot) const;
  std::string color_key(std::string_view slot) const;
  /// The preset as stored; the default king when the id is no preset.
  Value preset(std::string_view preset_id) const;
  /// The variant the layer `slot` draws for a config ({}: nothing to draw).
  Value variant(std::string_view slot, const Value& config) const;
  /// The accent of the config's outfit colour; transparent when it has none.
  cosmetics::Rgba8 accent(const Value& config) const;
  /// The config of any king source: a config, "", a packed text or a preset id.
  Value config_of(const Value& source) const;

  // --- for composition and other readers of the catalogue ---------------------------------
  /// `config_of` in the catalogue's key order.
  cosmetics::Normalized normalized_of(const Value& source) const;
  /// The layer variant of a slot for a normalised config (null: not drawn):
  /// ears and neck draw their slot's first piece, hair_back the piece of the
  /// worn hair's id, the beard "hairiness_1" is never tinted.
  const cosmetics::Variant* layer_variant(std::string_view slot, const cosmetics::Normalized& config) const;
};

}  // namespace vh
