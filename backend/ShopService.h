#pragma once
// The shop and the looks: packs, ready-made kings and gem bundles bought
// with the currencies, and the king and the banner put together from the
// pieces the account owns.

#include <cstdint>
#include <string>
#include <vector>

#include "backend/ServiceContext.h"

namespace vh::backend {

class ShopService : public DomainService {
 public:
  using DomainService::DomainService;
  void bind(Router& router) override;

  /// The king's or the banner's catalogue and where an account keeps them.
  struct Look {
    const char* name;              ///< "king" or "standard": the config's field
    const char* piece_kind;        ///< the owned item kind of its pieces ("slot:piece")
    const char* pieces_key;        ///< "king_pieces" or "standard_pieces"
    std::string Account::*config;  ///< the packed config in the account
  };
  static const Look KING_LOOK, STANDARD_LOOK;

  /// The ready-made king the account wears ("" for none).
  std::string worn_skin(const Account& a) const;
  /// The account's config of a look, as a complete config.
  Value look_config(const Account& a, const Look& look) const;
  /// Slot -> owned piece ids, in catalogue order, for every slot of the
  /// look: the free pieces always, then the ones bought or won.
  Value owned_pieces(int64_t account_id, const Look& look);
  /// The same from the account's items of the look's kind.
  Value pieces_value(const std::vector<std::string>& items, const Look& look) const;
  /// Puts the account's king and banner, packed, into a seat of the seats file.
  void add_looks(Value& seat, const Account& a) const;

 private:
  Value route_shop(Ctx& c);
  Value route_buy_skin(Ctx& c);
  Value route_buy_pack(Ctx& c);
  Value route_equip_skin(Ctx& c);
  Value route_save_king(Ctx& c);
  Value route_save_standard(Ctx& c);
  Value route_buy_king_piece(Ctx& c);
  Value route_buy_standard_piece(Ctx& c);

  const cosmetics::CosmeticCatalog& catalog_of(const Look& look) const;
  Value save_look(Ctx& c, const Look& look);
  Value buy_piece(Ctx& c, const Look& look);
  /// Gives the account a piece (inside the caller's transaction).
  void give_piece(int64_t account_id, const Look& look, const std::string& slot, const std::string& piece);
};

}  // namespace vh::backend
