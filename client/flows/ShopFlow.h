#pragma once
// The shop handlers of the root controller: the catalogue fetched when the
// shop page arrives, on "open_shop", after every purchase and equip and on
// its retry; buying a pack (the chest window then shows what it held) or a
// ready-made king in one of its currencies, and wearing one. Each calls the
// backend and reports through the screen host and the page host; every
// other account, skin and hero operation is handed to `rest`.
//
// One catalogue fetch is out at a time: a fetch asked for meanwhile is made
// once more when it returns, so replies never arrive out of order and
// failures never arm more than the one retry the root keeps.
//
// Every routine holds a weak handle to the root and looks the screen host up
// again after each wait, so a reply never lands in a freed node.

#include <memory>
#include <string>

#include "client/flows/ShellHandlers.h"
#include "client/services/Task.h"

namespace vh::client {

class ClientRoot;
class I18n;
struct ApiResult;

class ShopFlow final : public ForwardingAccountHandlers {
 public:
  /// `rest`: the handlers of everything that is not the shop.
  ShopFlow(ClientRoot& root, std::unique_ptr<AccountHandlers> rest);

  /// The shop page's arrival fetches the catalogue; other pages go on.
  void page_shown(const std::string& page) override;
  void open_shop(const std::string& section) override;
  void refresh_shop() override { run_fetch(); }
  void buy_skin(const std::string& skin_id, const std::string& currency) override { run_buy_skin(skin_id, currency); }
  void buy_pack(const std::string& pack_id, const std::string& currency) override { run_buy_pack(pack_id, currency); }
  void equip_skin(const std::string& skin_id) override { run_equip(skin_id); }

  /// The toast of a refusal for want of that currency (status 402).
  static std::string broke_text(const I18n& i18n, const std::string& currency);

  // The routines, each ending when its replies are shown (open to the checks).
  Task<bool> run_fetch();
  Task<bool> run_buy_skin(std::string skin_id, std::string currency);
  Task<bool> run_buy_pack(std::string pack_id, std::string currency);
  Task<bool> run_equip(std::string skin_id);
  /// A catalogue fetch is out.
  bool fetching() const { return fetching_; }

 private:
  /// The toast of a failed purchase.
  std::string refusal(const ApiResult& r, const std::string& currency) const;
  /// After a purchase or an equip: the account, then the shop, as the
  /// backend has them.
  Task<bool> refresh_after();

  ClientRoot& root_;
  bool fetching_ = false;
  bool fetch_again_ = false;
};

}  // namespace vh::client
