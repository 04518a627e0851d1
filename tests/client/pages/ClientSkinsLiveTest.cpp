// The skins page against the real backend service as a child process: a
// guest buys a king piece and a banner piece with the gold it starts with,
// every wallet shows the gold left, the pieces are worn and the home stage
// and the play page's seat show them; a piece too dear is refused with the
// backend's text and stays locked.
#include <gtest/gtest.h>

#include "client/cosmetics/KingAvatar.h"
#include "client/cosmetics/StandardBanner.h"
#include "client/screens/WalletRibbon.h"
#include "tests/ClientShellSupport.h"
#include "tests/LiveBackend.h"

namespace vh {
namespace {

using namespace client;
using namespace testing_support;

/// Presses the editor's cell for `slot` = `value`; false when it has none.
bool press(PieceEditor* e, const std::string& slot, const std::string& value) {
  const PieceEditor::Cell* c = e->cell(slot, value);
  if (!c) return false;
  c->button->pressed.emit();
  return true;
}

bool wallets_show(MenuScreens* m, const std::string& gold) {
  for (WalletRibbon* w : m->wallets())
    if (w->amount("gold") != gold) return false;
  return !m->wallets().empty();
}

TEST(ClientLiveSkins, AGuestBuysAndWearsAKingPieceAndABannerPiece) {
  LiveBackend backend(25800, "12", {"--starting-gold", "1000"});
  ASSERT_NE(backend.port(), 0) << backend.describe();
  ShellHarness h(backend.url(), false, true);
  ClientMain* c = h.start(false);
  ASSERT_TRUE(run_until(h, 30, [&] { return c->api().logged_in() && h.ui().account_state() == "guest"; }))
      << backend.describe();
  MenuScreens* m = h.ui().menus();
  ASSERT_TRUE(run_until(h, 10, [&] { return wallets_show(m, "1000"); }));
  m->show_page("skins");
  KingEditor* king = m->king_editor;
  ASSERT_TRUE(king->owned_known()) << "the page's arrival hands over the account's pieces";
  king->select_tab("coupe");
  h.tree.frame();
  ASSERT_NE(king->cell("hair", "hair_1"), nullptr);
  ASSERT_TRUE(king->cell("hair", "hair_1")->locked) << "a new account owns only the free pieces";
  EXPECT_FALSE(king->cell("hair", "hair_4")->locked);

  // A king piece: bought, then worn.
  const int64_t hair_price = c->context().kings->price("hair", "hair_1");
  const std::string gold_left = std::to_string(1000 - hair_price);
  ASSERT_TRUE(press(king, "hair", "hair_1"));
  ASSERT_TRUE(run_until(h, 20, [&] { return h.ui().toast_label()->text() == "Pièce débloquée !"; }))
      << h.ui().toast_label()->text();
  EXPECT_TRUE(wallets_show(m, gold_left)) << "every wallet shows the gold left";
  h.tree.frame();
  ASSERT_FALSE(king->cell("hair", "hair_1")->locked);
  ASSERT_TRUE(press(king, "hair", "hair_1"));
  ASSERT_TRUE(run_until(h, 20, [&] { return read_text(member(c->api().user_data, "king"), "hair") == "hair_1"; }))
      << c->api().user_data.dump();
  const Value worn_king = member(c->api().user_data, "king");
  EXPECT_EQ(h.ui().home()->scene()->figure("king")->texture(),
            c->context().kings->body_texture(c->context().kings->config_of(worn_king), 0));
  EXPECT_EQ(m->lobby_page->seat("blue", 0).avatar->texture(), c->context().kings->head_of(worn_king));
  // The backend keeps it: a fresh record wears it too.
  ASSERT_TRUE(run_until(h, 20, [&] {
    return read_text(member(member(backend.get("/me", c->api().token), "user"), "king"), "hair") == "hair_1";
  }));

  // A banner piece likewise.
  m->_select_skins_tab("etendard");
  StandardEditor* banner = m->standard_editor;
  banner->select_group("flag");
  h.tree.frame();
  const int64_t flag_price = c->context().banners->price("flag", "flag_2");
  const std::string gold_after = std::to_string(1000 - hair_price - flag_price);
  ASSERT_TRUE(banner->cell("flag", "flag_2")->locked);
  h.ui().toast_label()->set_text("");
  ASSERT_TRUE(press(banner, "flag", "flag_2"));
  ASSERT_TRUE(run_until(h, 20, [&] { return h.ui().toast_label()->text() == "Pièce débloquée !"; }));
  EXPECT_TRUE(wallets_show(m, gold_after));
  h.tree.frame();
  ASSERT_TRUE(press(banner, "flag", "flag_2"));
  ASSERT_TRUE(run_until(h, 20,
                        [&] { return read_text(member(c->api().user_data, "standard"), "flag") == "flag_2"; }));
  const Value worn_banner = member(c->api().user_data, "standard");
  EXPECT_EQ(h.ui().home()->scene()->figure("standard")->texture(), c->context().banners->texture_of(worn_banner, 0));
  EXPECT_EQ(m->lobby_page->seat("blue", 0).standard->texture(), c->context().banners->texture_of(worn_banner, 300));

  // Too dear: refused with the backend's text, still locked, the gold kept.
  h.ui().toast_label()->set_text("");
  ASSERT_TRUE(press(banner, "flag", "flag_5"));
  ASSERT_TRUE(run_until(h, 20, [&] { return !h.ui().toast_label()->text().empty(); }));
  EXPECT_EQ(h.ui().toast_label()->text(), "Achat impossible : pas assez d'or");
  h.tree.frame();
  EXPECT_TRUE(banner->cell("flag", "flag_5")->locked);
  EXPECT_TRUE(wallets_show(m, gold_after));
  EXPECT_EQ(read_text(banner->config(), "flag"), "flag_2");
}

}  // namespace
}  // namespace vh
