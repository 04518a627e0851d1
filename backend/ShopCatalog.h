#pragma once
// The shop's offer, read once from data/shop.json (with the ready-made
// kings' names from data/skins.json) and checked against the king and
// banner catalogues: packs that rotate, the ready-made kings ("outfits")
// and the gem bundles shown. Which packs are on sale follows from the time
// alone: time is cut into rotations of `rotation_s` seconds, the packs
// marked "always" are on sale in every rotation, and a fixed number of the
// others is drawn for each rotation from its number. A pack on sale is an
// offer whose id names the pack and the rotation ("coffre_fer.81234"), so
// an offer of a rotation that has ended can be told from the next one.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Value.h"

namespace vh::cosmetics {
class CosmeticCatalog;
}

namespace vh::backend {

inline const std::vector<std::string> CURRENCIES{"gold", "gems", "trophy"};

/// Prices as the catalogue shows them: {currency: amount} in the order of
/// CURRENCIES.
Value prices_value(const std::map<std::string, int64_t>& prices);

/// One line of a pack's contents: a piece of a rarity from one family, or
/// an amount of gold or gems drawn between two bounds.
struct PackLine {
  std::string type;    // "piece", "gold" or "gems"
  std::string family;  // "king" or "standard", for a piece
  std::string rarity;  // for a piece
  int64_t min = 0, max = 0;
};

struct Pack {
  std::string id;
  std::string name;
  std::string art;
  std::vector<std::string> lines;
  std::map<std::string, int64_t> prices;  // currency -> amount
  int64_t limit = 1;                      // purchases per account and rotation
  bool always = false;
  std::vector<PackLine> contents;
  Value shown;  // name, art, lines, prices and limit as the catalogue shows them
};

struct Outfit {
  std::string id;    // a king preset id
  std::string name;
  std::map<std::string, int64_t> prices;  // empty or all 0: free
  Value shown;  // id, name and prices as the catalogue shows them
  bool free() const;
};

struct GemBundle {
  std::string id, name;
  int64_t gems = 0;
};

/// A pack on sale in one rotation.
struct Offer {
  std::string id;  // "<pack>.<rotation>"
  const Pack* pack = nullptr;
  bool fresh = false;  // not on sale in the rotation before
};

class ShopCatalog {
 public:
  /// Reads the shop; every problem is appended to `errors`.
  static ShopCatalog read(const Value& shop, const Value& skins, const cosmetics::CosmeticCatalog& king,
                          const cosmetics::CosmeticCatalog& standard, std::vector<std::string>& errors);

  int64_t rotation_s() const { return rotation_s_; }
  /// The rotation running at Unix time `now`.
  int64_t rotation_at(double now) const;
  /// Whole seconds until that rotation ends (at least 1).
  int64_t expires_in(double now) const;
  /// The packs on sale in a rotation, in file order.
  std::vector<Offer> offers(int64_t rotation) const;
  /// The offer of that id when it is on sale in `rotation`. `known` tells
  /// whether the id names a pack at all (of this rotation or another).
  std::optional<Offer> offer(const std::string& offer_id, int64_t rotation, bool& known) const;

  const std::vector<Outfit>& outfits() const { return outfits_; }
  const Outfit* outfit(const std::string& id) const;
  const std::vector<GemBundle>& gem_bundles() const { return bundles_; }
  /// The bundles as the catalogue shows them.
  const Value& gem_bundles_shown() const { return bundles_shown_; }
  /// Gold given instead of a piece of that rarity when every such piece
  /// is owned already.
  int64_t duplicate_gold(const std::string& rarity) const;

 private:
  bool on_sale(const Pack& p, int64_t rotation) const;

  int64_t rotation_s_ = 21600;
  int64_t per_rotation_ = 3;
  std::vector<Pack> packs_;
  std::vector<Outfit> outfits_;
  std::vector<GemBundle> bundles_;
  Value bundles_shown_ = Value::array();
  std::map<std::string, int64_t> duplicate_gold_;
};

}  // namespace vh::backend
