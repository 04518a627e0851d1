// The shop: the catalogue (packs of the running rotation with what the
// account bought of them, the ready-made kings with what it owns and
// wears, the gem bundles shown), buying a pack or a ready-made king with
// one of the currencies, and wearing a ready-made king. Every purchase reads
// the wallet and writes it back inside one transaction, so two presses or
// two connections at once never spend or give twice.

#include <algorithm>
#include <set>

#include "backend/Crypto.h"
#include "backend/ServiceSupport.h"
#include "core/CosmeticCatalog.h"
#include "core/SplitMix64.h"

namespace vh::backend {

using cosmetics::CosmeticCatalog;

const std::vector<BackendService::Route>& BackendService::shop_routes() {
  static const std::vector<Route> routes{
      {"GET", "shop", true, &BackendService::route_shop},
      {"POST", "shop/buy", true, &BackendService::route_buy_skin},
      {"POST", "shop/buy-pack", true, &BackendService::route_buy_pack},
      {"POST", "skins/equip", true, &BackendService::route_equip_skin},
  };
  return routes;
}

namespace {

/// The wallet of a currency.
int64_t& wallet(Account& a, const std::string& currency) {
  if (currency == "gems") return a.gems;
  if (currency == "trophy") return a.trophy;
  return a.gold;
}

const char* broke_text(const std::string& currency) {
  if (currency == "gems") return "pas assez de diamants";
  if (currency == "trophy") return "pas assez de trophées";
  return "pas assez d'or";
}

std::string currency_field(const Value& body) {
  const std::string currency = text_field(body, "currency");
  if (std::find(CURRENCIES.begin(), CURRENCIES.end(), currency) == CURRENCIES.end())
    throw ApiError{400, "devise inconnue : " + echoed(currency)};
  return currency;
}

/// Takes the price in that currency from the wallet; refuses a currency
/// the article is not sold in (400) and a wallet too light (402).
void pay(Account& a, const std::map<std::string, int64_t>& prices, const std::string& currency) {
  const auto it = prices.find(currency);
  if (it == prices.end()) throw ApiError{400, "ne s'achète pas avec cette devise : " + currency};
  int64_t& w = wallet(a, currency);
  if (w < it->second) throw ApiError{402, broke_text(currency)};
  w -= it->second;
}

/// A fresh seed for the draws of one pack.
uint64_t fresh_seed() { return std::stoull(random_hex(8), nullptr, 16); }

}  // namespace

std::string BackendService::worn_skin(const Account& a) const {
  if (!a.equipped_skin.empty()) return a.equipped_skin;
  // An account that never chose a king wears the default one.
  return a.king.empty() ? default_skin_ : "";
}

Value BackendService::route_shop(Ctx& c) {
  const Account& a = *c.me;
  const double now = clock_();
  const int64_t rotation = shop_.rotation_at(now);
  // The catalogue's parts that do not change are values made when the
  // service started; only the account's counts and flags are added here.
  const std::map<std::string, int64_t> bought = store_.packs_bought_by(a.id);
  Value packs = Value::array();
  for (const Offer& o : shop_.offers(rotation)) {
    Value p = Value::object();
    p.emplace("id", o.id);
    p.emplace("pack", o.pack->id);
    for (const auto& [key, value] : o.pack->shown.items()) p.emplace(key, Value(value));
    const auto it = bought.find(o.id);
    p.emplace("bought", it == bought.end() ? 0 : it->second);
    p.emplace("new", o.fresh);
    packs.push_back(std::move(p));
  }
  const std::vector<std::string> skins = store_.items_of(a.id, "skin");
  const std::string worn = worn_skin(a);
  Value outfits = Value::array();
  for (const Outfit& o : shop_.outfits()) {
    Value e = o.shown;
    e.emplace("owned", o.free() || std::find(skins.begin(), skins.end(), o.id) != skins.end());
    e.emplace("equipped", o.id == worn);
    outfits.push_back(std::move(e));
  }
  Value out = Value::object();
  out.emplace("balances", balances_of(a));
  out.emplace("expires_in", shop_.expires_in(now));
  out.emplace("packs", std::move(packs));
  out.emplace("outfits", std::move(outfits));
  out.emplace("gem_bundles", Value(shop_.gem_bundles_shown()));
  out.emplace("equipped_skin", worn);
  return out;
}

Value BackendService::route_buy_skin(Ctx& c) {
  const std::string id = text_field(c.body, "skin_id");
  const std::string currency = currency_field(c.body);
  const Outfit* outfit = shop_.outfit(id);
  if (!outfit) throw ApiError{400, "tenue inconnue : " + echoed(id)};
  Account a;
  bool already = false;
  store_.transaction([&] {
    a = store_.account_by_id(c.me->id).value_or(*c.me);
    const std::vector<std::string> skins = store_.items_of(a.id, "skin");
    already = outfit->free() || std::find(skins.begin(), skins.end(), id) != skins.end();
    if (already) return true;
    pay(a, outfit->prices, currency);
    store_.update_account(a);
    store_.add_item(a.id, "skin", id);
    // A ready-made king bought is also the pieces it wears, so that it can
    // be put together again piece by piece.
    const CosmeticCatalog& cat = *king_catalog_;
    if (const auto* preset = cat.preset_normalized(id))
      for (size_t k = 0; k < cat.keys().size(); ++k)
        if (cat.slot(cat.keys()[k]) && !(*preset)[k].empty() && cat.price(cat.keys()[k], (*preset)[k]) > 0)
          give_piece(a.id, KING_LOOK, cat.keys()[k], (*preset)[k]);
    return true;
  });
  return Value{{"skin_id", id},
               {"already_owned", already},
               {"gold", a.gold},
               {"balances", balances_of(a)},
               {"king_pieces", owned_pieces(a.id, KING_LOOK)}};
}

Value BackendService::route_equip_skin(Ctx& c) {
  const std::string id = text_field(c.body, "skin_id");
  const Outfit* outfit = shop_.outfit(id);
  const auto* preset = king_catalog_->preset_normalized(id);
  if (!outfit || !preset) throw ApiError{400, "tenue inconnue : " + echoed(id)};
  Account a;
  store_.transaction([&] {
    a = store_.account_by_id(c.me->id).value_or(*c.me);
    const std::vector<std::string> skins = store_.items_of(a.id, "skin");
    if (!outfit->free() && std::find(skins.begin(), skins.end(), id) == skins.end())
      throw ApiError{403, "tenue non possédée"};
    a.equipped_skin = id;
    a.king = king_catalog_->packed(*preset);
    store_.update_account(a);
    return true;
  });
  return Value{{"equipped_skin", id}, {"king", king_catalog_->to_value(*preset)}, {"user", user_record(a)}};
}

Value BackendService::route_buy_pack(Ctx& c) {
  const std::string offer_id = text_field(c.body, "pack_id");
  const std::string currency = currency_field(c.body);
  const int64_t rotation = shop_.rotation_at(clock_());
  bool known = false;
  const std::optional<Offer> offer = shop_.offer(offer_id, rotation, known);
  if (!known) throw ApiError{400, "coffre inconnu : " + echoed(offer_id)};
  if (!offer) throw ApiError{409, "ce coffre n'est plus en vente"};
  const Pack& pack = *offer->pack;
  Account a;
  int64_t bought = 0;
  Value contents = Value::array();
  SplitMix64 rng(fresh_seed());
  store_.transaction([&] {
    a = store_.account_by_id(c.me->id).value_or(*c.me);
    bought = store_.packs_bought(a.id, offer->id);
    if (bought >= pack.limit) throw ApiError{409, "ce coffre a déjà été pris"};
    pay(a, pack.prices, currency);
    store_.add_pack_bought(a.id, offer->id, rotation);
    ++bought;
    for (const PackLine& line : pack.contents) {
      if (line.type == "gold" || line.type == "gems") {
        const int64_t amount = line.min + rng.below(line.max - line.min + 1);
        wallet(a, line.type) += amount;
        contents.push_back(Value{{"type", line.type}, {"amount", amount}});
        continue;
      }
      // A piece of that rarity the account does not own yet; when it owns
      // them all, gold instead.
      const Look& look = line.family == "standard" ? STANDARD_LOOK : KING_LOOK;
      const CosmeticCatalog& cat = catalog_of(look);
      const std::vector<std::string> list = store_.items_of(a.id, look.piece_kind);
      const std::set<std::string> items(list.begin(), list.end());
      std::vector<std::pair<std::string, std::string>> candidates;
      for (const std::string& key : cat.keys())
        if (const auto* pieces = cat.slot(key))
          for (const cosmetics::Piece& p : *pieces)
            if (p.price > 0 && read_text(p.raw, "rarity") == line.rarity && !items.count(key + ":" + p.id))
              candidates.emplace_back(key, p.id);
      if (candidates.empty()) {
        const int64_t amount = shop_.duplicate_gold(line.rarity);
        a.gold += amount;
        contents.push_back(Value{{"type", "gold"}, {"amount", amount}, {"instead_of", line.rarity}});
        continue;
      }
      const auto& [slot, piece] = candidates[static_cast<size_t>(rng.below(static_cast<int64_t>(candidates.size())))];
      give_piece(a.id, look, slot, piece);
      contents.push_back(Value{{"type", "piece"}, {"family", look.name}, {"slot", slot}, {"piece", piece},
                               {"rarity", line.rarity}, {"amount", 1}});
    }
    store_.update_account(a);
    return true;
  });
  return Value{{"pack_id", offer->id},
               {"contents", contents},
               {"bought", bought},
               {"limit", pack.limit},
               {"gold", a.gold},
               {"balances", balances_of(a)},
               {"king_pieces", owned_pieces(a.id, KING_LOOK)},
               {"standard_pieces", owned_pieces(a.id, STANDARD_LOOK)}};
}

}  // namespace vh::backend
