// The shop handlers against the real backend service as a child process: a
// guest opens the shop, buys a pack (its pieces then owned in the account's
// skins data, the new wallet on every ribbon), is refused the same pack past
// its limit and outfits too dear for his trophies and gems, then buys a
// ready-made king and wears it on the home stage.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/cosmetics/KingAvatar.h"
#include "tests/LiveBackend.h"

namespace vh {
namespace {

using namespace client;
using namespace testing_support;

/// The offer of the catalogue whose id names `pack` (the backend names its
/// offers "<pack>.<rotation>").
std::string offer_of(const Value& shop, const std::string& pack) {
  for (const Value& p : member(shop, "packs"))
    if (read_text(p, "id").rfind(pack + ".", 0) == 0) return read_text(p, "id");
  return "";
}

bool owns(const Value& pieces, const std::string& slot, const std::string& piece) {
  const Value& list = member(pieces, slot);
  return list.is_array() && std::find(list.begin(), list.end(), Value(piece)) != list.end();
}

TEST(ClientShopLive, AGuestBuysAPackIsRefusedThenBuysAndWearsAKing) {
  LiveBackend backend(25720, "12", {"--starting-gold", "3000"});
  ASSERT_NE(backend.port(), 0) << backend.describe();
  ShellHarness h(backend.url(), /*manual_clock=*/false, /*auto_guest=*/true);
  ClientMain* c = h.start(/*recording=*/false);
  ASSERT_TRUE(run_until(h, 60, [&] { return c->api().logged_in(); })) << backend.describe();
  MenuScreens* menus = h.ui().menus();
  ShopPage* page = menus->shop_page;
  auto settle = [&] {
    return run_until(h, 20, [&] { return c->api().in_flight() == 0 && c->frames().waiting() == 0; });
  };
  auto gold_everywhere = [&](const std::string& gold) {
    for (WalletRibbon* r : menus->wallets()) EXPECT_EQ(r->amount("gold"), gold);
    EXPECT_EQ(h.ui().home()->banner_amount("gold"), gold);
  };

  // The gem banner opens the shop on its gems.
  c->_on_ui_action("open_shop", Value("gems"));
  ASSERT_TRUE(settle());
  EXPECT_EQ(menus->current_page, "shop");
  EXPECT_EQ(page->section(), "gems");
  EXPECT_FALSE(page->pack_cards().empty());
  EXPECT_EQ(page->bundle_cards().size(), 3u);
  EXPECT_EQ(page->outfit_cards().size(), 6u);
  gold_everywhere("3000");
  const std::string chest = offer_of(page->last_shop(), "coffre_bois");
  const std::string purse = offer_of(page->last_shop(), "bourse_diamants");
  ASSERT_FALSE(chest.empty()) << page->last_shop().dump();
  ASSERT_FALSE(purse.empty());

  // A wooden chest: its pieces become the account's, and every ribbon shows
  // the wallet the purchase left.
  c->_on_ui_action("buy_pack", Value::array({chest, "gold"}));
  ASSERT_TRUE(settle());
  ChestWindow* window = menus->pack_reward_modal();
  ASSERT_TRUE(window) << h.ui().toast_label()->text();
  ASSERT_EQ(window->tiles().size(), 3u) << "two pieces and gold";
  const Value record = member(backend.get("/me", c->api().token), "user");
  int pieces = 0;
  for (const auto& [slot, list] : object_at(c->api().user_data, "king_pieces").items())
    for (const Value& piece : list)
      if (piece.is_string() && owns(object_at(record, "king_pieces"), slot, piece.get<std::string>())) ++pieces;
  EXPECT_GE(pieces, 2) << "the client's record lists the backend's pieces";
  for (const auto& t : window->tiles()) EXPECT_FALSE(t.caption->text().empty());
  const int64_t gold = read_whole(object_at(record, "balances"), "gold", -1);
  EXPECT_GT(gold, 3000 - 250) << "the chest gave some gold back";
  gold_everywhere(std::to_string(gold));
  menus->show_page("home");
  EXPECT_FALSE(menus->pack_reward_modal());

  // The purse twice, then once more past its limit.
  menus->show_page("shop");
  ASSERT_TRUE(settle());
  for (int i = 0; i < 2; ++i) {
    c->_on_ui_action("buy_pack", Value::array({purse, "gold"}));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(menus->pack_reward_modal()) << h.ui().toast_label()->text();
  }
  c->_on_ui_action("buy_pack", Value::array({purse, "gold"}));
  ASSERT_TRUE(settle());
  EXPECT_EQ(h.ui().toast_label()->text(), "Ce coffre a déjà été pris");
  for (PackCard* card : page->pack_cards()) {
    if (card->pack_id() == purse) {
      EXPECT_TRUE(card->sold_out()) << "the catalogue came back after the refusal";
    }
  }
  ASSERT_LT(read_whole(object_at(c->api().user_data, "balances"), "gems", -1), 60)
      << "two purses give fewer gems than the Sun King costs";

  // Too dear: the text of the currency asked for.
  const std::pair<std::string, std::string> dear[] = {
      {"trophy", "Pas assez de trophées : gagne des parties classées"},
      {"gems", "Pas assez de diamants : ils se trouvent dans les coffres"},
  };
  for (const auto& [currency, text] : dear) {
    c->_on_ui_action("buy_skin", Value::array({"king_sun", currency}));
    ASSERT_TRUE(settle());
    EXPECT_EQ(h.ui().toast_label()->text(), text);
  }

  // The Noble for gold, then worn: the home stage wears him.
  c->_on_ui_action("buy_skin", Value::array({"king_noble", "gold"}));
  ASSERT_TRUE(settle());
  EXPECT_EQ(h.ui().toast_label()->text(), "« Le Noble » acheté !");
  auto noble = [&]() -> OutfitCard* {
    for (OutfitCard* o : page->outfit_cards())
      if (o->outfit_id() == "king_noble") return o;
    return nullptr;
  };
  ASSERT_TRUE(noble());
  ASSERT_TRUE(noble()->equip_button()) << "owned now, not worn yet";
  noble()->equip_button()->pressed.emit();
  ASSERT_TRUE(settle());
  EXPECT_EQ(h.ui().toast_label()->text(), "« Le Noble » équipé");
  ASSERT_TRUE(noble());
  EXPECT_EQ(noble()->state_label()->text(), "ÉQUIPÉ");
  EXPECT_EQ(h.ui().home()->scene()->figure("king")->texture(),
            c->context().kings->body_texture(c->context().kings->config_of(Value("king_noble")), 0));
}

}  // namespace
}  // namespace vh
