// The shop and the looks: the catalogue (packs of the running rotation
// with what the account bought of them, the ready-made kings with what it
// owns and wears, the gem bundles shown), buying a pack or a ready-made king
// with one of the currencies, wearing a ready-made king; and the king and
// the banner, whose configs are checked against the catalogues and whose
// pieces are bought with gold. Every purchase reads the wallet and writes it
// back inside one transaction, so two presses or two connections at once
// never spend or give twice.

#include <algorithm>
#include <set>

#include "backend/AccountService.h"
#include "backend/Crypto.h"
#include "backend/Router.h"
#include "backend/ServiceSupport.h"
#include "backend/ShopService.h"
#include "core/CosmeticCatalog.h"
#include "core/SplitMix64.h"

namespace vh::backend {

using cosmetics::CosmeticCatalog;

void ShopService::bind(Router& router) {
  router.bind("shop", this, &ShopService::route_shop);
  router.bind("buy_skin", this, &ShopService::route_buy_skin);
  router.bind("buy_pack", this, &ShopService::route_buy_pack);
  router.bind("equip_skin", this, &ShopService::route_equip_skin);
  router.bind("save_king", this, &ShopService::route_save_king);
  router.bind("buy_king_piece", this, &ShopService::route_buy_king_piece);
  router.bind("save_standard", this, &ShopService::route_save_standard);
  router.bind("buy_standard_piece", this, &ShopService::route_buy_standard_piece);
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

std::string ShopService::worn_skin(const Account& a) const {
  if (!a.equipped_skin.empty()) return a.equipped_skin;
  // An account that never chose a king wears the default one.
  return a.king.empty() ? data_.default_skin : "";
}

Value ShopService::route_shop(Ctx& c) {
  const Account& a = *c.me;
  const double now = clock_();
  const int64_t rotation = data_.shop.rotation_at(now);
  // The catalogue's parts that do not change are values made when the
  // service started; only the account's counts and flags are added here.
  const std::map<std::string, int64_t> bought = store_.packs_bought_by(a.id);
  Value packs = Value::array();
  for (const Offer& o : data_.shop.offers(rotation)) {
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
  for (const Outfit& o : data_.shop.outfits()) {
    Value e = o.shown;
    e.emplace("owned", o.free() || std::find(skins.begin(), skins.end(), o.id) != skins.end());
    e.emplace("equipped", o.id == worn);
    outfits.push_back(std::move(e));
  }
  Value out = Value::object();
  out.emplace("balances", balances_of(a));
  out.emplace("expires_in", data_.shop.expires_in(now));
  out.emplace("packs", std::move(packs));
  out.emplace("outfits", std::move(outfits));
  out.emplace("gem_bundles", Value(data_.shop.gem_bundles_shown()));
  out.emplace("equipped_skin", worn);
  return out;
}

Value ShopService::route_buy_skin(Ctx& c) {
  const std::string id = text_field(c.body, "skin_id");
  const std::string currency = currency_field(c.body);
  const Outfit* outfit = data_.shop.outfit(id);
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
    const CosmeticCatalog& cat = *data_.king_catalog;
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

Value ShopService::route_equip_skin(Ctx& c) {
  const std::string id = text_field(c.body, "skin_id");
  const Outfit* outfit = data_.shop.outfit(id);
  const auto* preset = data_.king_catalog->preset_normalized(id);
  if (!outfit || !preset) throw ApiError{400, "tenue inconnue : " + echoed(id)};
  Account a;
  store_.transaction([&] {
    a = store_.account_by_id(c.me->id).value_or(*c.me);
    const std::vector<std::string> skins = store_.items_of(a.id, "skin");
    if (!outfit->free() && std::find(skins.begin(), skins.end(), id) == skins.end())
      throw ApiError{403, "tenue non possédée"};
    a.equipped_skin = id;
    a.king = data_.king_catalog->packed(*preset);
    store_.update_account(a);
    return true;
  });
  return Value{{"equipped_skin", id}, {"king", data_.king_catalog->to_value(*preset)}, {"user", accounts().user_record(a)}};
}

Value ShopService::route_buy_pack(Ctx& c) {
  const std::string offer_id = text_field(c.body, "pack_id");
  const std::string currency = currency_field(c.body);
  const int64_t rotation = data_.shop.rotation_at(clock_());
  bool known = false;
  const std::optional<Offer> offer = data_.shop.offer(offer_id, rotation, known);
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
        const int64_t amount = data_.shop.duplicate_gold(line.rarity);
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

// --- king and banner ------------------------------------------------------------------------

const ShopService::Look ShopService::KING_LOOK{"king", "king_piece", "king_pieces", &Account::king};
const ShopService::Look ShopService::STANDARD_LOOK{"standard", "standard_piece", "standard_pieces",
                                                         &Account::standard};


const CosmeticCatalog& ShopService::catalog_of(const Look& look) const {
  return &look == &KING_LOOK ? *data_.king_catalog : *data_.standard_catalog;
}

namespace {

std::string item_of(const std::string& slot, const std::string& piece) { return slot + ":" + piece; }

/// Whether the account owns a piece: the empty piece and free pieces are
/// everyone's, the others when bought or won.
bool owns(const std::set<std::string>& items, const CosmeticCatalog& cat, const std::string& slot,
          const std::string& piece) {
  return piece.empty() || cat.price(slot, piece) <= 0 || items.count(item_of(slot, piece)) > 0;
}

}  // namespace

Value ShopService::look_config(const Account& a, const Look& look) const {
  const CosmeticCatalog& cat = catalog_of(look);
  return cat.to_value(cat.unpacked(a.*look.config));
}

Value ShopService::owned_pieces(int64_t account_id, const Look& look) {
  return pieces_value(store_.items_of(account_id, look.piece_kind), look);
}

Value ShopService::pieces_value(const std::vector<std::string>& items, const Look& look) const {
  const CosmeticCatalog& cat = catalog_of(look);
  // Read at every account record: the owned items are compared in place
  // ("slot:piece"), without building keys.
  auto bought = [&items](std::string_view slot, std::string_view piece) {
    for (const std::string& item : items)
      if (item.size() == slot.size() + 1 + piece.size() && item.compare(0, slot.size(), slot) == 0 &&
          item[slot.size()] == ':' && item.compare(slot.size() + 1, std::string::npos, piece) == 0)
        return true;
    return false;
  };
  Value out = Value::object();
  for (const std::string& key : cat.keys()) {
    const auto* pieces = cat.slot(key);
    if (!pieces) continue;  // a colour
    Value ids = Value::array();
    for (const cosmetics::Piece& p : *pieces)
      if (p.price <= 0 || bought(key, p.id)) ids.push_back(p.id);
    out.emplace(key, std::move(ids));
  }
  return out;
}

void ShopService::give_piece(int64_t account_id, const Look& look, const std::string& slot,
                                const std::string& piece) {
  store_.add_item(account_id, look.piece_kind, item_of(slot, piece));
}

void ShopService::add_looks(Value& seat, const Account& a) const {
  // The packed texts the match server hands on in its snapshots.
  seat["king"] = data_.king_catalog->packed(data_.king_catalog->unpacked(a.king));
  seat["standard"] = data_.standard_catalog->packed(data_.standard_catalog->unpacked(a.standard));
}

Value ShopService::route_save_king(Ctx& c) { return save_look(c, KING_LOOK); }
Value ShopService::route_save_standard(Ctx& c) { return save_look(c, STANDARD_LOOK); }
Value ShopService::route_buy_king_piece(Ctx& c) { return buy_piece(c, KING_LOOK); }
Value ShopService::route_buy_standard_piece(Ctx& c) { return buy_piece(c, STANDARD_LOOK); }

Value ShopService::save_look(Ctx& c, const Look& look) {
  const CosmeticCatalog& cat = catalog_of(look);
  const Value& config = field(c.body, look.name);
  if (!config.is_object()) throw ApiError{400, std::string("champ invalide : ") + look.name};
  // Every key sent must be a key of the catalogue with a value it knows;
  // keys left out keep the default.
  for (const auto& [key, value] : config.items()) {
    if (cat.key_index(key) < 0) throw ApiError{400, "pièce inconnue : " + echoed(key)};
    if (!value.is_string() || !cat.valid(key, value.get<std::string>()))
      throw ApiError{400, "pièce inconnue : " +
                           echoed(key + "=" + (value.is_string() ? value.get<std::string>() : value.dump()))};
  }
  const cosmetics::Normalized normalized = cat.normalized(config);
  Account a;
  store_.transaction([&] {
    a = store_.account_by_id(c.me->id).value_or(*c.me);
    const std::vector<std::string> list = store_.items_of(a.id, look.piece_kind);
    const std::set<std::string> items(list.begin(), list.end());
    for (size_t k = 0; k < cat.keys().size(); ++k) {
      const std::string& key = cat.keys()[k];
      if (cat.slot(key) && !owns(items, cat, key, normalized[k])) throw ApiError{403, "pièce non possédée : " + normalized[k]};
    }
    a.*look.config = cat.packed(normalized);
    if (&look == &KING_LOOK) {
      // The ready-made king worn is the one this config is, if any.
      a.equipped_skin.clear();
      for (const Outfit& o : data_.shop.outfits())
        if (const auto* preset = cat.preset_normalized(o.id); preset && *preset == normalized) {
          a.equipped_skin = o.id;
          break;
        }
    }
    store_.update_account(a);
    return true;
  });
  return Value{{look.name, cat.to_value(normalized)}, {"user", accounts().user_record(a)}};
}

Value ShopService::buy_piece(Ctx& c, const Look& look) {
  const CosmeticCatalog& cat = catalog_of(look);
  const std::string slot = text_field(c.body, "slot");
  const std::string piece = text_field(c.body, "piece");
  if (cat.key_index(slot) < 0 || !cat.slot(slot)) throw ApiError{400, "emplacement inconnu : " + echoed(slot)};
  if (!cat.piece(slot, piece)) throw ApiError{400, "pièce inconnue : " + echoed(slot + "=" + piece)};
  Account a;
  bool already = false;
  store_.transaction([&] {
    a = store_.account_by_id(c.me->id).value_or(*c.me);
    const std::vector<std::string> list = store_.items_of(a.id, look.piece_kind);
    already = owns(std::set<std::string>(list.begin(), list.end()), cat, slot, piece);
    if (already) return true;
    const int64_t price = cat.price(slot, piece);
    if (a.gold < price) throw ApiError{402, "pas assez d'or"};
    a.gold -= price;
    store_.update_account(a);
    give_piece(a.id, look, slot, piece);
    return true;
  });
  return Value{{"slot", slot},
               {"piece", piece},
               {"already_owned", already},
               {"gold", a.gold},
               {"balances", balances_of(a)},
               {look.pieces_key, owned_pieces(a.id, look)}};
}

}  // namespace vh::backend
