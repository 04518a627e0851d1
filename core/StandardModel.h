#pragma once
// The banner model: the banner catalogue of a standard.json (loaded on
// first use and kept by the model), the banner config (flag shape, cloth
// colour, pole, optional emblem), its normalisation and the packed banner
// text. The rules are the
// king's (KingModel) except that the empty value of an optional key is
// valid before any other test, only the flag is tinted (by the cloth) and
// there are no presets: a text is always read as a packed banner text.
//
// One object per catalogue file, built by the program that reads it and
// handed to its readers. Pure C++ on Value (no pictures): the backend can
// link it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/CosmeticCatalog.h"
#include "core/CosmeticModel.h"
#include "core/Value.h"

namespace vh {

class StandardModel : public CosmeticModel {
 public:
  /// The file name of the banner catalogue in a data folder.
  static constexpr const char* FILE_NAME = "standard.json";
  /// The banner catalogue of that file, read on first use (an empty path:
  /// the packaged data folder's).
  explicit StandardModel(const std::string& catalog_file);

  Value groups() const;
  /// The cloth colour entries.
  Value colors() const;
  /// "cloth" for the flag, "" for every other slot.
  std::string color_key(std::string_view slot) const;
  /// The accent of the config's cloth colour; transparent when it has none.
  cosmetics::Rgba8 accent(const Value& config) const;
  /// The config of any banner source: a config, "" or a packed text.
  Value config_of(const Value& source) const;

  // --- for composition ---------------------------------------------------------------------
  cosmetics::Normalized normalized_of(const Value& source) const;
  /// The variant the layer `slot` draws for a normalised config (null: not drawn).
  const cosmetics::Variant* layer_variant(std::string_view slot, const cosmetics::Normalized& config) const;
};

}  // namespace vh
