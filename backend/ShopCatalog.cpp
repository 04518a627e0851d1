/*
 * Builds the shop's catalogue from parsed JSON and answers, from a time or a rotation number, what
 * is on sale. `read` fills everything and collects problems in `errors` instead of throwing, so a
 * returned catalogue may be partial and only that list tells. The queries build on one another:
 * rotation_at gives the number, on_sale works out the draw for it, offers lists the packs that
 * pass, and offer searches that list. No draw is stored; the same number and the same packs give
 * the same result. Offers and outfits are handed out as pointers into the catalogue's own vectors,
 * which must outlive them unchanged.
 */
#include "backend/ShopCatalog.h"

#include <algorithm>
#include <cmath>

#include "core/CosmeticCatalog.h"
#include "core/SplitMix64.h"

namespace vh::backend {

namespace {

const std::vector<std::string> ARTS{"chest", "coin", "gem"};

bool is_currency(const std::string& c) { return std::find(CURRENCIES.begin(), CURRENCIES.end(), c) != CURRENCIES.end(); }

/// Prices as written: currency -> whole amount of 0 or more.
std::map<std::string, int64_t> read_prices(const Value& v, const std::string& where, std::vector<std::string>& errors) {
  std::map<std::string, int64_t> out;
  if (!v.is_object()) {
    // Missing prices are not an error at this level: an outfit without them is free, while the
    // caller reports a pack without them.
    if (!v.is_null()) errors.push_back(where + ": prices must be an object");
    return out;
  }
  for (const auto& [currency, amount] : v.items()) {
    if (!is_currency(currency)) {
      errors.push_back(where + ": unknown currency " + currency);
    } else if (!amount.is_number_integer() || amount.get<int64_t>() < 0) {
      errors.push_back(where + ": the price in " + currency + " must be a whole number, 0 or more");
    } else {
      out[currency] = amount.get<int64_t>();
    }
  }
  return out;
}

/// Whether a family's catalogue has a piece of that rarity with a price:
/// one a pack can give.
bool has_rarity(const cosmetics::CosmeticCatalog& cat, const std::string& rarity) {
  // The test on price and rarity matches the one route_buy_pack uses to gather candidates. If they
  // drift apart, a pack accepted here could have no piece to give.
  for (const std::string& key : cat.keys())
    if (const auto* pieces = cat.slot(key))
      for (const cosmetics::Piece& p : *pieces)
        if (p.price > 0 && read_text(p.raw, "rarity") == rarity) return true;
  return false;
}

}  // namespace

Value prices_value(const std::map<std::string, int64_t>& prices) {
  Value out = Value::object();
  // Walking CURRENCIES instead of the map sets the order: the map would give gems before gold.
  // Currencies without a price are left out.
  for (const std::string& c : CURRENCIES)
    if (auto it = prices.find(c); it != prices.end()) out[c] = it->second;
  return out;
}

bool Outfit::free() const {
  // all_of is true for an empty map, so an outfit without prices is free.
  return std::all_of(prices.begin(), prices.end(), [](const auto& p) { return p.second <= 0; });
}

ShopCatalog ShopCatalog::read(const Value& shop, const Value& skins, const cosmetics::CosmeticCatalog& king,
                              const cosmetics::CosmeticCatalog& standard, std::vector<std::string>& errors) {
  ShopCatalog out;
  const std::string file = "shop.json";
  if (!shop.is_object()) {
    errors.push_back(file + ": not a JSON object");
    return out;
  }
  out.rotation_s_ = read_whole(shop, "rotation_s", 0);
  if (out.rotation_s_ < 60) errors.push_back(file + ": rotation_s must be a whole number of seconds, 60 or more");
  // Raised to 60 even after the error is recorded, because rotation_at divides by this value and
  // must never meet 0.
  out.rotation_s_ = std::max<int64_t>(60, out.rotation_s_);
  out.per_rotation_ = std::max<int64_t>(0, read_whole(shop, "offers_per_rotation", 3));

  const Value& packs = member(shop, "packs");
  if (!packs.is_array()) errors.push_back(file + ": packs must be an array");
  for (const Value& p : packs.is_array() ? packs : Value::array()) {
    Pack pack;
    pack.id = read_text(p, "id");
    const std::string where = file + ": pack " + pack.id;
    // Ids go back and forth in requests and are joined to a rotation
    // number with a dot: letters, digits and '_' only.
    if (pack.id.empty() || !std::all_of(pack.id.begin(), pack.id.end(), [](char c) {
          return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        })) {
      errors.push_back(where + ": the id must be lower-case letters, digits or _");
      // Without a usable id the pack is dropped. A bad price, art or limit is only recorded, and
      // the pack stays in the catalogue.
      continue;
    }
    pack.name = read_text(p, "name", pack.id);
    pack.art = read_text(p, "art", "chest");
    if (std::find(ARTS.begin(), ARTS.end(), pack.art) == ARTS.end()) errors.push_back(where + ": unknown art " + pack.art);
    for (const Value& line : member(p, "lines").is_array() ? member(p, "lines") : Value::array())
      if (line.is_string()) pack.lines.push_back(line.get<std::string>());
    pack.prices = read_prices(member(p, "prices"), where, errors);
    if (pack.prices.empty() || std::all_of(pack.prices.begin(), pack.prices.end(), [](auto& q) { return q.second <= 0; }))
      errors.push_back(where + ": a pack needs a price above 0");
    pack.limit = read_whole(p, "limit", 1);
    if (pack.limit < 1) errors.push_back(where + ": limit must be 1 or more");
    pack.always = read_bool(p, "always", false);
    for (const Value& c : member(p, "contents").is_array() ? member(p, "contents") : Value::array()) {
      PackLine line;
      line.type = read_text(c, "type");
      if (line.type == "piece") {
        line.family = read_text(c, "family", "king");
        line.rarity = read_text(c, "rarity");
        const cosmetics::CosmeticCatalog* cat =
            line.family == "king" ? &king : line.family == "standard" ? &standard : nullptr;
        if (!cat) {
          errors.push_back(where + ": unknown piece family " + line.family);
          continue;
        }
        if (!has_rarity(*cat, line.rarity)) {
          errors.push_back(where + ": the " + line.family + " catalogue has no priced piece of rarity " + line.rarity);
          continue;
        }
      } else if (line.type == "gold" || line.type == "gems") {
        // The default of -1 makes a missing `min` fail the check below, as does a missing `max`.
        // The check also keeps the draw's range at 1 or more: min 100 and max 300 make
        // route_buy_pack call below(201) and add 100.
        line.min = read_whole(c, "min", -1);
        line.max = read_whole(c, "max", -1);
        if (line.min < 0 || line.max < line.min) {
          errors.push_back(where + ": a " + line.type + " line needs whole min and max, 0 <= min <= max");
          continue;
        }
      } else {
        errors.push_back(where + ": unknown content type " + line.type);
        continue;
      }
      pack.contents.push_back(line);
    }
    if (pack.contents.empty()) errors.push_back(where + ": a pack must give something");
    Value lines = Value::array();
    for (const std::string& l : pack.lines) lines.push_back(l);
    // Made once here so that route_shop only adds the account's own counts and flags for each
    // request.
    pack.shown = Value{{"name", pack.name}, {"art", pack.art}, {"lines", lines}, {"prices", prices_value(pack.prices)},
                       {"limit", pack.limit}};
    out.packs_.push_back(std::move(pack));
  }

  const Value& names = member(skins, "skins");
  for (const Value& o : member(shop, "outfits").is_array() ? member(shop, "outfits") : Value::array()) {
    Outfit outfit;
    outfit.id = read_text(o, "id");
    const std::string where = file + ": outfit " + outfit.id;
    // Wearing an outfit needs its king preset, so an entry without one is dropped rather than
    // offered for sale.
    if (!king.preset(outfit.id)) {
      errors.push_back(where + ": no king preset of that id");
      continue;
    }
    outfit.name = read_text(member(names, outfit.id), "name", outfit.id);
    outfit.prices = read_prices(member(o, "prices"), where, errors);
    outfit.shown = Value{{"id", outfit.id}, {"name", outfit.name}, {"prices", prices_value(outfit.prices)}};
    out.outfits_.push_back(std::move(outfit));
  }

  for (const Value& b : member(shop, "gem_bundles").is_array() ? member(shop, "gem_bundles") : Value::array())
    out.bundles_.push_back(GemBundle{read_text(b, "id"), read_text(b, "name"), read_whole(b, "gems", 0)});
  for (const GemBundle& b : out.bundles_)
    out.bundles_shown_.push_back(Value{{"id", b.id}, {"name", b.name}, {"gems", b.gems}});

  const Value& dup = member(shop, "duplicate_gold");
  // Negative amounts become 0, so a replacement for an owned piece can never take gold away.
  if (dup.is_object())
    for (const auto& [rarity, gold] : dup.items()) out.duplicate_gold_[rarity] = std::max<int64_t>(0, whole_of(gold, 0));
  return out;
}

int64_t ShopCatalog::rotation_at(double now) const {
  // With rotations of 21600 s, time 100000 gives 4.63 and so rotation 4. floor rounds down for
  // negative times too, where a plain cast would round toward 0.
  return static_cast<int64_t>(std::floor(now / static_cast<double>(rotation_s_)));
}

int64_t ShopCatalog::expires_in(double now) const {
  // The end is the start of the next rotation: at time 100000, 5 * 21600 = 108000, which leaves
  // 8000 s.
  const double end = static_cast<double>(rotation_at(now) + 1) * static_cast<double>(rotation_s_);
  return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(end - now)));
}

bool ShopCatalog::on_sale(const Pack& p, int64_t rotation) const {
  if (p.always) return true;
  // The rotating packs are shuffled with the rotation's number as the seed
  // and the first `per_rotation_` are on sale.
  std::vector<const Pack*> rotating;
  // Collected in file order, so adding, removing or moving a rotating pack in the file can change
  // what is drawn, even for the running rotation.
  for (const Pack& q : packs_)
    if (!q.always) rotating.push_back(&q);
  // The seed depends on nothing but the rotation number, so listing the offers and checking a
  // purchase later agree on the same draw.
  SplitMix64 rng(static_cast<uint64_t>(rotation) * 0x9e3779b97f4a7c15ull + 0x5eed);
  // With fewer rotating packs than places, all of them are on sale.
  const size_t chosen = std::min(rotating.size(), static_cast<size_t>(per_rotation_));
  for (size_t i = 0; i < chosen; ++i) {
    // Position i receives a pack from those at i or after, so a pack already drawn is not drawn
    // again. With 5 packs and 3 places the draws are below(5), below(4) and below(3); the rest
    // need no shuffling.
    const size_t j = i + static_cast<size_t>(rng.below(static_cast<int64_t>(rotating.size() - i)));
    std::swap(rotating[i], rotating[j]);
    // Compared by address, so `p` must be an element of `packs_` and not a copy; a copy would
    // never match.
    if (rotating[i] == &p) return true;
  }
  return false;
}

// A pack is fresh when the draw for the previous rotation left it out, so an "always" pack never
// is.
std::vector<Offer> ShopCatalog::offers(int64_t rotation) const {
  std::vector<Offer> out;
  for (const Pack& p : packs_)
    if (on_sale(p, rotation))
      out.push_back(Offer{p.id + "." + std::to_string(rotation), &p, !on_sale(p, rotation - 1)});
  return out;
}

std::optional<Offer> ShopCatalog::offer(const std::string& offer_id, int64_t rotation, bool& known) const {
  // Pack ids hold no dot, so the last one separates the rotation: "coffre_fer.81234" gives
  // "coffre_fer". Without a dot the whole text is taken as the pack's id; it may then be known but
  // yields no offer.
  const size_t dot = offer_id.rfind('.');
  const std::string pack_id = offer_id.substr(0, dot);
  known = std::any_of(packs_.begin(), packs_.end(), [&](const Pack& p) { return p.id == pack_id; });
  if (!known || dot == std::string::npos) return std::nullopt;
  for (const Offer& o : offers(rotation))
    if (o.id == offer_id) return o;
  return std::nullopt;
}

const Outfit* ShopCatalog::outfit(const std::string& id) const {
  for (const Outfit& o : outfits_)
    if (o.id == id) return &o;
  return nullptr;
}

int64_t ShopCatalog::duplicate_gold(const std::string& rarity) const {
  const auto it = duplicate_gold_.find(rarity);
  // A rarity the file does not list gives 0 gold.
  return it == duplicate_gold_.end() ? 0 : it->second;
}

}  // namespace vh::backend
