// The shop handlers on a client root whose backend is a loopback listener
// that answers only when told: one catalogue fetch per arrival and never
// two at once, a failed fetch that keeps what the shop shows and arms its
// retry, what each purchase reply writes into the account and the wallets,
// the chest window, and the toast of every refusal.
#include <gtest/gtest.h>

#include "tests/ClientShellSupport.h"

namespace vh {
namespace {

using namespace client;
using namespace testing_support;

const char* const CATALOGUE = R"({"balances":{"gold":700,"gems":9,"trophy":31},"expires_in":600,
  "packs":[{"id":"coffre_bois.5","name":"Coffre de bois","prices":{"gold":250},"limit":3,"bought":0}],
  "outfits":[{"id":"king_noble","name":"Le Noble","prices":{"gold":900,"trophy":40},"owned":false}],
  "gem_bundles":[]})";
const char* const ME = R"({"user":{"pseudo":"Aldric","balances":{"gold":450,"gems":12,"trophy":31}}})";

class ShopFlowTest : public HeldBackendTest {
 protected:
  void SetUp() override {
    start_signed_in(Value{{"pseudo", "Aldric"}, {"balances", Value{{"gold", 700}, {"gems", 9}, {"trophy", 31}}}});
    // The first notification poll of a logged-in client asks for the counts
    // and then the queue; the next one is 20 s away.
    serve("GET /api/notifications", 200, R"({"total":0})");
    serve("GET /api/queue", 200, R"({"status":"idle"})");
  }
};

TEST_F(ShopFlowTest, OneFetchPerArrivalAndNeverTwoAtOnce) {
  // The gem banner from the home page: the arrival fetches, "open_shop"
  // adds nothing.
  c->_on_ui_action("open_shop", Value("gems"));
  EXPECT_EQ(menus().current_page, "shop");
  EXPECT_EQ(menus().shop_page->section(), "gems");
  ASSERT_TRUE(wait_requests(1));
  // Asked again while the fetch is out: nothing more goes out now...
  c->_on_ui_action("open_shop", Value("packs"));
  c->_on_ui_action("page_shown", Value("shop"));
  for (int i = 0; i < 10; ++i) h.frame();
  EXPECT_EQ(server.requests_seen(), 1);
  // ...and one more fetch follows the reply.
  server.answer_all(200, CATALOGUE);
  serve("GET /api/shop", 200, CATALOGUE);
  for (int i = 0; i < 10; ++i) h.frame();
  EXPECT_EQ(server.requests_seen(), 0) << "the asks made meanwhile gave one fetch";
  EXPECT_EQ(menus().shop_page->pack_cards().size(), 1u);
  EXPECT_FALSE(menus().shop_page->note()->visible());
  EXPECT_EQ(menus().wallets().front()->amount("gold"), "700");
  // On the shop already, "open_shop" fetches once.
  c->_on_ui_action("open_shop", Value("workshop"));
  serve("GET /api/shop", 200, CATALOGUE);
  EXPECT_EQ(menus().shop_page->section(), "workshop");
}

TEST_F(ShopFlowTest, AFailedFetchKeepsTheShopAndTriesOnceMoreAfterFourSeconds) {
  menus().show_page("shop");
  serve("GET /api/shop", 200, CATALOGUE);
  c->_on_ui_action("open_shop", Value("packs"));
  serve("GET /api/shop", 503, R"({"error":"en maintenance"})");
  EXPECT_EQ(menus().shop_page->note()->text(), "Boutique indisponible, nouvelle tentative…");
  EXPECT_FALSE(menus().shop_page->note()->visible()) << "the cards stay";
  EXPECT_EQ(menus().shop_page->pack_cards().size(), 1u);
  EXPECT_EQ(menus().wallets().front()->amount("gold"), "700");
  EXPECT_EQ(c->polls().retry_what(), "shop");
  // The retry, 4 s later on the same page.
  for (int i = 0; i < 60 * 3; ++i) h.frame();
  EXPECT_EQ(server.requests_seen(), 0);
  serve("GET /api/shop", 200, R"({"packs":[]})");
  EXPECT_EQ(menus().shop_page->note()->text(), "Aucun coffre en vente pour le moment.");
  EXPECT_TRUE(menus().shop_page->note()->visible());
  EXPECT_EQ(c->polls().retry_what(), "");
  // Logged out: the prompt and an empty shop, and no request.
  c->session().logout();
  c->_on_ui_action("open_shop", Value("packs"));
  EXPECT_EQ(menus().shop_page->note()->text(), "Connecte-toi pour voir la boutique.");
  EXPECT_TRUE(menus().shop_page->pack_cards().empty());
  EXPECT_EQ(menus().wallets().front()->amount("gold"), "0");
  EXPECT_EQ(c->api().in_flight(), 0);
}

TEST_F(ShopFlowTest, APackBoughtShowsItsChestAndTheNewWalletEverywhere) {
  menus().show_page("shop");
  serve("GET /api/shop", 200, CATALOGUE);
  c->_on_ui_action("buy_pack", Value::array({"coffre_bois.5", "gold"}));
  serve("POST /api/shop/buy-pack", 200, R"({"pack_id":"coffre_bois.5","contents":[
      {"type":"piece","family":"king","slot":"hair","piece":"hair_1","rarity":"rare"},
      {"type":"piece","family":"standard","slot":"emblem","piece":"emblem_lion","rarity":"rare"},
      {"type":"gold","amount":75}],
      "gold":525,"balances":{"gold":525,"gems":9,"trophy":31},
      "king_pieces":{"hair":["hair_1","hair_4"]},"standard_pieces":{"emblem":["emblem_lion"]}})");
  const Value& user = c->api().user_data;
  EXPECT_EQ(read_whole(object_at(user, "balances"), "gold", -1), 525);
  EXPECT_EQ(read_whole(user, "gold", -1), 525);
  EXPECT_EQ(object_at(user, "king_pieces").dump(), R"({"hair":["hair_1","hair_4"]})");
  EXPECT_EQ(object_at(user, "standard_pieces").dump(), R"({"emblem":["emblem_lion"]})");
  for (WalletRibbon* r : menus().wallets()) EXPECT_EQ(r->amount("gold"), "525");
  EXPECT_EQ(h.ui().home()->banner_amount("gold"), "525");
  ChestWindow* chest = menus().pack_reward_modal();
  ASSERT_TRUE(chest);
  ASSERT_EQ(chest->tiles().size(), 3u);
  EXPECT_EQ(chest->tiles()[1].caption->text(), "Emblème · Rare");
  // Then the account, then the shop, as the backend has them.
  serve("GET /api/me", 200, ME);
  EXPECT_EQ(h.ui().home()->banner_amount("gold"), "450");
  serve("GET /api/shop", 200, CATALOGUE);
  EXPECT_TRUE(menus().pack_reward_modal()) << "the catalogue that follows leaves the chest open";
}

TEST_F(ShopFlowTest, AnOutfitBoughtOrWornIsToldInGreenWithItsName) {
  struct Case {
    const char* what;
    const char* kind;
    Value arg;
    const char* path;
    std::string reply;
    std::string toast;
    std::string gold;  // the ribbons' gold afterwards, before the account comes back
  } cases[] = {
      {"bought", "buy_skin", Value::array({"king_noble", "gold"}), "POST /api/shop/buy",
       R"({"skin_id":"king_noble","already_owned":false,"gold":100,"balances":{"gold":100,"gems":9,"trophy":31}})",
       "« Le Noble » acheté !", "100"},
      {"already owned", "buy_skin", Value("king_noble"), "POST /api/shop/buy", R"({"already_owned":true})",
       "Tu possèdes déjà « Le Noble »", "700"},
      {"worn", "equip_skin", Value("king_noble"), "POST /api/skins/equip", R"({"equipped_skin":"king_noble"})",
       "« Le Noble » équipé", "700"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    menus().set_wallet(Value{{"gold", 700}});
    c->api().user_data = Value{{"pseudo", "Aldric"}, {"balances", Value{{"gold", 700}}}};
    c->_on_ui_action(k.kind, k.arg);
    serve(k.path, 200, k.reply);
    EXPECT_EQ(h.ui().toast_label()->text(), k.toast);
    EXPECT_EQ(h.ui().toast_label()->color(), GameUi::TOAST_OK);
    EXPECT_EQ(menus().wallets().front()->amount("gold"), k.gold);
    EXPECT_EQ(h.ui().home()->banner_amount("gold"), k.gold);
    serve("GET /api/me", 200, ME);
    serve("GET /api/shop", 200, CATALOGUE);
  }
}

TEST_F(ShopFlowTest, EveryRefusalHasItsTextAndIsFollowedByTheAccountAndTheShop) {
  struct Case {
    const char* kind;
    Value arg;
    int status;
    std::string reply;
    std::string toast;
  } cases[] = {
      {"buy_pack", Value::array({"p", "gems"}), 402, R"({"error":"pas assez de diamants"})",
       "Pas assez de diamants : ils se trouvent dans les coffres"},
      {"buy_pack", Value::array({"p", "gold"}), 402, R"({"error":"x"})",
       "Pas assez d'or : gagne des parties pour en obtenir"},
      {"buy_pack", Value::array({"p", "gold"}), 409, R"({"error":"ce coffre a déjà été pris"})",
       "Ce coffre a déjà été pris"},
      {"buy_pack", Value::array({"p", "gold"}), 400, R"({"error":"coffre inconnu : p"})",
       "Achat impossible : coffre inconnu : p"},
      {"buy_skin", Value::array({"king_sun", "trophy"}), 402, R"({"error":"x"})",
       "Pas assez de trophées : gagne des parties classées"},
      {"buy_skin", Value::array({"king_sun", "gems"}), 402, R"({"error":"x"})",
       "Pas assez de diamants : ils se trouvent dans les coffres"},
      {"buy_skin", Value("king_sun"), 402, R"({"error":"x"})", "Pas assez d'or : gagne des parties pour en obtenir"},
      {"buy_skin", Value::array({"king_sun", "gold"}), 409, R"({"error":"occupé"})", "Achat impossible : occupé"},
      {"equip_skin", Value("king_sun"), 403, R"({"error":"tenue non possédée"})",
       "Équipement impossible : tenue non possédée"},
  };
  menus().show_page("shop");
  serve("GET /api/shop", 200, CATALOGUE);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.toast);
    const Value before = c->api().user_data;
    c->_on_ui_action(k.kind, k.arg);
    serve("POST", k.status, k.reply);
    EXPECT_EQ(h.ui().toast_label()->text(), k.toast);
    EXPECT_EQ(h.ui().toast_label()->color(), GameUi::TOAST_BAD);
    EXPECT_TRUE(same_value(c->api().user_data, before)) << "a refusal writes nothing";
    EXPECT_FALSE(menus().pack_reward_modal());
    serve("GET /api/me", 200, ME);
    serve("GET /api/shop", 200, CATALOGUE);
    c->api().user_data = before;
  }
}

}  // namespace
}  // namespace vh
