#pragma once
// The banner model: the banner catalogue of data/standard.json (loaded once
// per process), the banner config (flag shape, cloth colour, pole, optional
// emblem), its normalisation and the packed banner text. The rules are the
// king's (KingModel) except that the empty value of an optional key is
// valid before any other test, only the flag is tinted (by the cloth) and
// there are no presets: a text is always read as a packed banner text.
//
// Pure C++ on Value (no pictures): the backend can link it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/CosmeticCatalog.h"
#include "core/CosmeticModel.h"
#include "core/Value.h"

namespace vh {

class StandardModel : public CosmeticModel<StandardModel> {
 public:
  static Value groups();
  /// The cloth colour entries.
  static Value colors();
  /// "cloth" for the flag, "" for every other slot.
  static std::string color_key(std::string_view slot);
  /// The accent of the config's cloth colour; transparent when it has none.
  static cosmetics::Rgba8 accent(const Value& config);
  /// The config of any banner source: a config, "" or a packed text.
  static Value config_of(const Value& source);

  // --- for composition ---------------------------------------------------------------------
  static cosmetics::Normalized normalized_of(const Value& source);
  /// The variant the layer `slot` draws for a normalised config (null: not drawn).
  static const cosmetics::Variant* layer_variant(std::string_view slot, const cosmetics::Normalized& config);

  /// The banner catalogue's store (data/standard.json).
  static cosmetics::CatalogStore& store();
};

}  // namespace vh
