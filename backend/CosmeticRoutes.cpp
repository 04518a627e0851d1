// The king and the banner: the stored configurations, checked against the
// catalogues (unknown pieces and pieces not owned are refused), the pieces
// bought with gold, and the owned pieces of an account, which always list
// the free ones.

#include <algorithm>
#include <set>

#include "backend/ServiceSupport.h"
#include "core/CosmeticCatalog.h"

namespace vh::backend {

using cosmetics::CosmeticCatalog;

// The four fields are the look's name in request and reply bodies, the kind its pieces are stored
// under, the reply key of the owned list, and the Account member holding the packed configuration.
// The shared code takes a Look and needs no branch per route.
const BackendService::Look BackendService::KING_LOOK{"king", "king_piece", "king_pieces", &Account::king};
const BackendService::Look BackendService::STANDARD_LOOK{"standard", "standard_piece", "standard_pieces",
                                                         &Account::standard};

const std::vector<BackendService::Route>& BackendService::cosmetic_routes() {
  // save_look and buy_piece dereference c.me without a test, so these routes may run only once the
  // session's account is set.
  static const std::vector<Route> routes{
      {"POST", "king", true, &BackendService::route_save_king},
      {"POST", "king/buy", true, &BackendService::route_buy_king_piece},
      {"POST", "standard", true, &BackendService::route_save_standard},
      {"POST", "standard/buy", true, &BackendService::route_buy_standard_piece},
  };
  return routes;
}

const CosmeticCatalog& BackendService::catalog_of(const Look& look) const {
  // The look is recognised by its address, not its contents: a copy of KING_LOOK would get the
  // banner catalogue. Pass the two constants by reference only.
  return &look == &KING_LOOK ? *king_catalog_ : *standard_catalog_;
}

namespace {

// This "slot:piece" form is the stored key; owns looks it up and pieces_value takes it apart by
// position, so all three must change together.
std::string item_of(const std::string& slot, const std::string& piece) { return slot + ":" + piece; }

/// Whether the account owns a piece: the empty piece and free pieces are
/// everyone's, the others when bought or won.
bool owns(const std::set<std::string>& items, const CosmeticCatalog& cat, const std::string& slot,
          const std::string& piece) {
  return piece.empty() || cat.price(slot, piece) <= 0 || items.count(item_of(slot, piece)) > 0;
}

}  // namespace

Value BackendService::look_config(const Account& a, const Look& look) const {
  const CosmeticCatalog& cat = catalog_of(look);
  // The stored text goes through the catalogue both ways, so the reply holds the catalogue's
  // reading of it, not the raw column.
  return cat.to_value(cat.unpacked(a.*look.config));
}

Value BackendService::owned_pieces(int64_t account_id, const Look& look) {
  return pieces_value(store_.items_of(account_id, look.piece_kind), look);
}

Value BackendService::pieces_value(const std::vector<std::string>& items, const Look& look) const {
  const CosmeticCatalog& cat = catalog_of(look);
  // Read at every account record: the owned items are compared in place
  // ("slot:piece"), without building keys.
  auto bought = [&items](std::string_view slot, std::string_view piece) {
    // The length test comes first, so the index of the colon is always in range. For slot "hat"
    // and piece "crown" the item must have 3 + 1 + 5 = 9 characters, with ':' at index 3 and the
    // piece from index 4.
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
    // Walking the catalogue rather than the items keeps its order, and leaves out a stored item
    // whose piece the catalogue no longer lists.
    for (const cosmetics::Piece& p : *pieces)
      if (p.price <= 0 || bought(key, p.id)) ids.push_back(p.id);
    out.emplace(key, std::move(ids));
  }
  return out;
}

void BackendService::give_piece(int64_t account_id, const Look& look, const std::string& slot,
                                const std::string& piece) {
  store_.add_item(account_id, look.piece_kind, item_of(slot, piece));
}

void BackendService::add_looks(Value& seat, const Account& a) const {
  // The packed texts the match server hands on in its snapshots.
  seat["king"] = king_catalog_->packed(king_catalog_->unpacked(a.king));
  seat["standard"] = standard_catalog_->packed(standard_catalog_->unpacked(a.standard));
}

Value BackendService::route_save_king(Ctx& c) { return save_look(c, KING_LOOK); }
Value BackendService::route_save_standard(Ctx& c) { return save_look(c, STANDARD_LOOK); }
Value BackendService::route_buy_king_piece(Ctx& c) { return buy_piece(c, KING_LOOK); }
Value BackendService::route_buy_standard_piece(Ctx& c) { return buy_piece(c, STANDARD_LOOK); }

Value BackendService::save_look(Ctx& c, const Look& look) {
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
  // From here on the configuration is a list parallel to cat.keys(), which the ownership loop and
  // the preset comparison both rely on.
  const cosmetics::Normalized normalized = cat.normalized(config);
  Account a;
  store_.transaction([&] {
    // The account is read again inside the transaction because update_account writes a whole
    // record back; the session's copy serves only when the row is not found.
    a = store_.account_by_id(c.me->id).value_or(*c.me);
    const std::vector<std::string> list = store_.items_of(a.id, look.piece_kind);
    const std::set<std::string> items(list.begin(), list.end());
    for (size_t k = 0; k < cat.keys().size(); ++k) {
      const std::string& key = cat.keys()[k];
      // Colours have no slot list and so need no ownership. The check runs on the normalised
      // pieces, so defaults filled in for missing keys are covered too.
      if (cat.slot(key) && !owns(items, cat, key, normalized[k])) throw ApiError{403, "pièce non possédée : " + normalized[k]};
    }
    a.*look.config = cat.packed(normalized);
    if (&look == &KING_LOOK) {
      // The ready-made king worn is the one this config is, if any.
      a.equipped_skin.clear();
      for (const Outfit& o : shop_.outfits())
        if (const auto* preset = cat.preset_normalized(o.id); preset && *preset == normalized) {
          a.equipped_skin = o.id;
          break;
        }
    }
    store_.update_account(a);
    return true;
  });
  return Value{{look.name, cat.to_value(normalized)}, {"user", user_record(a)}};
}

Value BackendService::buy_piece(Ctx& c, const Look& look) {
  const CosmeticCatalog& cat = catalog_of(look);
  const std::string slot = text_field(c.body, "slot");
  const std::string piece = text_field(c.body, "piece");
  // A colour key passes key_index but has no slot list, so it is refused here as something that
  // cannot be bought.
  if (cat.key_index(slot) < 0 || !cat.slot(slot)) throw ApiError{400, "emplacement inconnu : " + echoed(slot)};
  if (!cat.piece(slot, piece)) throw ApiError{400, "pièce inconnue : " + echoed(slot + "=" + piece)};
  Account a;
  bool already = false;
  store_.transaction([&] {
    a = store_.account_by_id(c.me->id).value_or(*c.me);
    const std::vector<std::string> list = store_.items_of(a.id, look.piece_kind);
    already = owns(std::set<std::string>(list.begin(), list.end()), cat, slot, piece);
    // A repeated purchase, or one of a free piece, succeeds without charging gold or storing an
    // item; the reply then says already_owned.
    if (already) return true;
    const int64_t price = cat.price(slot, piece);
    // Gold equal to the price is enough: 50 gold for a piece at 50 leaves 0. The charge and the
    // new item share one transaction, so neither is meant to be stored alone.
    if (a.gold < price) throw ApiError{402, "pas assez d'or"};
    a.gold -= price;
    store_.update_account(a);
    give_piece(a.id, look, slot, piece);
    return true;
  });
  // The gold and balances come from the copy changed above, while the owned pieces are read again
  // from the store and so include the new one.
  return Value{{"slot", slot},
               {"piece", piece},
               {"already_owned", already},
               {"gold", a.gold},
               {"balances", balances_of(a)},
               {look.pieces_key, owned_pieces(a.id, look)}};
}

}  // namespace vh::backend
