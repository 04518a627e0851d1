#pragma once
// A row of the three currency banners (gold, trophy, gems) that the page
// host hangs on its shop, skins and hero pages. In the compact layout it is
// one band at the top left under the page's header, packed from the left;
// in the wide layout it hangs from the top of its page, packed towards its
// anchored side.

#include <map>
#include <string>

#include "client/services/ClientContext.h"
#include "platform/HBoxContainer.h"
#include "platform/Label.h"
#include "core/Value.h"

namespace vh::client {

class WalletRibbon : public ui::HBoxContainer {
 public:
  static constexpr ui::Vec2 BANNER{220, 62};

  /// `x_offset` and `top` in the wide layout; `from_left`: anchored left.
  WalletRibbon(const ClientContext& ctx, float x_offset, float top, bool from_left);
  void set_wallet(const Value& balances);
  void place(bool compact);
  std::string amount(const std::string& key) const;

 private:
  float x_offset_, top_;
  bool from_left_;
  std::map<std::string, ui::Label*> amounts_;
};

}  // namespace vh::client
