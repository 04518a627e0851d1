// The shop page headless on a manual clock inside a started client: the
// countdown's texts and its run to zero, what each card offers for each
// state of its entry and what its presses emit, the wide and compact
// shelves, the rail, the note, the chest window's captions and life, and
// the page host's shop operations.
#include <gtest/gtest.h>

#include "client/cosmetics/KingAvatar.h"
#include "client/pages/ChestWindow.h"
#include "client/pages/ShopPage.h"
#include "tests/ClientShellSupport.h"

namespace vh {
namespace {

using namespace client;
using namespace testing_support;

// Fixture that starts a whole client on the harness's manual clock and keeps two records. The list
// out holds what the menus emit as actions, and h.log.calls holds what reached the shop handlers.
// A test can so tell a button that emits nothing from an action that gets no handler.
class Shop : public ::testing::Test {
 protected:
  // The listener is connected after the start and one frame, so whatever the client emits while it
  // starts is not in out.
  void SetUp() override {
    h.start();
    h.frame();
    menus().action.connect([this](const std::string& k, const Value& a) {
      // A null argument adds nothing, a string goes in bare and other values go in as JSON. An
      // array of p1 and gold emitted with buy_pack is recorded as buy_pack ["p1","gold"].
      out.push_back(k + (a.is_null() ? "" : " " + (a.is_string() ? a.get<std::string>() : a.dump())));
    });
  }
  MenuScreens& menus() { return *h.ui().menus(); }
  ShopPage& page() { return *menus().shop_page; }
  I18n& i18n() { return *h.root->context().i18n; }
  // Canvas and window get the same numbers, so sizes read from controls compare directly with the
  // width passed here. A switch between wide and compact rebuilds the cards, so fetch card
  // pointers again after a call.
  void resize(int w, int hgt) {
    h.tree.window().set_pixel_size(w, hgt);
    h.tree.window().set_canvas_size({float(w), float(hgt)});
    h.ui().layout_changed();
    h.frame();
  }
  /// Shows the shop page and clears what its arrival emitted.
  void on_shop() {
    menus().show_page("shop");
    // Showing the page emits page_shown itself, so both records are emptied after it. Tests can
    // then compare them whole with what their own steps cause.
    out.clear();
    h.log.calls.clear();
  }

  ShellHarness h;
  // Actions in the order they were emitted, one text each. Tests compare the full list, so an
  // extra or repeated action fails them too.
  std::vector<std::string> out;
};

// A pack entry as the shop page reads it; prices maps a currency to its amount. By default it may
// be bought once, was not bought yet and is not new. The card is sold out once bought reaches
// limit, as with limit 3 and bought 3.
Value pack(const std::string& id, Value prices, int64_t limit = 1, int64_t bought = 0, bool fresh = false) {
  return Value{{"id", id}, {"name", "Coffre " + id}, {"lines", Value::array({"2 pièces", "40 or"})},
               {"prices", std::move(prices)}, {"limit", limit}, {"bought", bought}, {"new", fresh}};
}

// An outfit entry that is neither owned nor worn unless told otherwise. Use the id of a ready-made
// king where the card's figure is checked, since its picture comes from that id.
Value outfit(const std::string& id, Value prices, bool owned = false, bool equipped = false) {
  return Value{{"id", id}, {"name", "Le " + id}, {"prices", std::move(prices)}, {"owned", owned},
               {"equipped", equipped}};
}

// A whole catalogue around the given packs and outfits. The default 19500 seconds are 5 h 25 min,
// so the countdown cannot end by itself in a test that does not ask for a short one. The balances
// matter as well: the ribbons take them over, and one test reads back the 9 gems.
Value catalogue(Value packs, Value outfits = Value::array(), int64_t expires_in = 19500) {
  return Value{{"balances", Value{{"gold", 700}, {"gems", 9}, {"trophy", 31}}},
               {"expires_in", expires_in},
               {"packs", std::move(packs)},
               {"outfits", std::move(outfits)},
               {"gem_bundles", Value::array({Value{{"id", "g"}, {"name", "Poignée"}, {"gems", 80}}})}};
}

// Lists what a card offers, in button order. Hidden buttons are left out, so a card whose buttons
// were merely hidden counts as offering nothing.
std::vector<std::string> currencies(const std::vector<PriceButton*>& buttons) {
  std::vector<std::string> c;
  for (PriceButton* b : buttons)
    if (b->visible()) c.push_back(b->currency());
  return c;
}

// --- the countdown -----------------------------------------------------------------------------

TEST_F(Shop, TheCountdownTextTakesTheHoursFormFromOneHour) {
  // 3600 and 3599 sit on either side of the change of form: the first reads in hours and minutes,
  // the second in minutes and seconds. 19500 is 5 x 3600 + 25 x 60. Negative values read like
  // zero, so a deadline long past needs no special care from the caller.
  const std::pair<int64_t, const char*> cases[] = {
      {19500, "05h25min"}, {3600, "01h00min"}, {3599, "59min59s"}, {90, "01min30s"},
      {1, "00min01s"},     {0, "terminé"},     {-5, "terminé"},    {-1000000, "terminé"},
  };
  for (const auto& [s, text] : cases) EXPECT_EQ(ShopPage::_countdown_text(i18n(), s), text) << s;
  // The text comes from the I18n passed in at each call, so a change of language shows in the very
  // next one.
  i18n().apply("en", false);
  EXPECT_EQ(ShopPage::_countdown_text(i18n(), 0), "ended");
}

TEST_F(Shop, EveryPackShowsTheSharedCountdownAndALayoutChangeNeverMovesIt) {
  on_shop();
  menus().show_shop(catalogue(Value::array({pack("a", {{"gold", 1}}), pack("b", {{"gems", 2}})}), {}, 100));
  for (PackCard* c : page().pack_cards()) EXPECT_EQ(c->countdown()->text(), "01min40s") << "written at once";
  // The deadline is a point in time, not a number of seconds counted down. New cards can therefore
  // work out the same time left, and the relayout below must leave this value untouched.
  const double deadline = page().deadline_ms();
  // 69.5 of the 100 seconds are left and the label reads 70. A further 0.6 leaves 68.9, which
  // reads 69. Cutting the fraction off would give 69 and then 68.
  h.clock.advance(30.5);
  h.frame();
  EXPECT_EQ(page().pack_cards()[1]->countdown()->text(), "01min10s");
  // Compact, then wide again: the cards are new, the time left is the same.
  resize(1080, 1920);
  EXPECT_TRUE(page().compact());
  EXPECT_DOUBLE_EQ(page().deadline_ms(), deadline);
  EXPECT_EQ(page().pack_cards()[0]->countdown()->text(), "01min10s");
  resize(1920, 1080);
  EXPECT_EQ(page().pack_cards()[0]->countdown()->text(), "01min10s");
  h.clock.advance(0.6);
  h.frame();
  EXPECT_EQ(page().pack_cards()[0]->countdown()->text(), "01min09s");
  // Away from the shop the labels stand still.
  menus().show_page("home");
  const std::string shown = page().pack_cards()[0]->countdown()->text();
  h.clock.advance(20);
  h.frame();
  EXPECT_EQ(page().pack_cards()[0]->countdown()->text(), shown);
}

TEST_F(Shop, AtZeroThePacksGoOffSaleAndTheNextCatalogueIsAskedForOnce) {
  on_shop();
  // The shop is already the page shown, so choosing a section adds nothing to out. The exact
  // comparison after the countdown relies on that.
  menus().open_shop_section("workshop");
  menus().show_shop(catalogue(Value::array({pack("a", {{"gold", 1}, {"gems", 1}})}), {}, 3));
  PackCard* card = page().pack_cards()[0];
  EXPECT_EQ(currencies(card->price_buttons()), (std::vector<std::string>{"gems", "gold"}));
  // Five steps of one second against a countdown of three: frames go on being drawn after the end,
  // so a request repeated on every frame would show up as further entries in out.
  for (int i = 0; i < 5; ++i) {
    h.clock.advance(1.0);
    h.frame();
  }
  EXPECT_EQ(card->countdown()->text(), "terminé");
  EXPECT_TRUE(currencies(card->price_buttons()).empty()) << "an ended rotation's pack is not offered";
  EXPECT_EQ(out, std::vector<std::string>{"open_shop workshop"}) << "asked for once, with the section shown";
  EXPECT_EQ(h.log.calls, std::vector<std::string>{"open_shop('workshop')"}) << "it reaches the shop handlers";
  // A layout change keeps them off sale and asks nothing more.
  out.clear();
  // The relayout replaces the cards, so the ended state has to come from the page; buttons hidden
  // only on the old cards would be back on the new ones.
  resize(1080, 1920);
  EXPECT_TRUE(currencies(page().pack_cards()[0]->price_buttons()).empty());
  EXPECT_TRUE(out.empty());
  // A catalogue with no time left is shown ended and asks for nothing.
  menus().show_shop(catalogue(Value::array({pack("b", {{"gold", 1}})}), {}, 0));
  h.frame();
  EXPECT_EQ(page().pack_cards()[0]->countdown()->text(), "terminé");
  EXPECT_TRUE(currencies(page().pack_cards()[0]->price_buttons()).empty());
  EXPECT_TRUE(out.empty());
}

TEST_F(Shop, ACountdownEndingWhileTheShopIsNotShownAsksNothing) {
  on_shop();
  menus().show_shop(catalogue(Value::array({pack("a", {{"gold", 1}})}), {}, 2));
  menus().show_page("home");
  out.clear();
  // The 2 second countdown runs out here, with home on show. The comparison at the end covers both
  // chances to ask for a catalogue: this frame and the return to the shop.
  h.clock.advance(5);
  h.frame();
  menus().show_page("shop");
  EXPECT_EQ(out, std::vector<std::string>{"page_shown shop"}) << "the arrival fetches; the countdown asks nothing";
}

// --- the cards -----------------------------------------------------------------------------------

TEST_F(Shop, PackCardsFollowTheirEntry) {
  on_shop();
  // One entry and what its card must show. badge_count is read only where badge is true, since the
  // badge's parts are there only then.
  struct Case {
    const char* what;
    Value entry;
    std::vector<std::string> buttons;
    bool sold_out, badge;
    std::string badge_count;
    std::string picture;
  };
  // Sold out means bought at or above limit, so 4 of 1 counts like 3 of 3, and it removes the
  // buttons although the entry has a price. Buttons stand in the order gems, gold, trophy. The
  // entry without keys reads as limit 1 and bought 0, hence not sold out, and has no price to
  // offer.
  const std::vector<Case> cases{
      {"sold out: no button, greyed", pack("a", {{"gold", 250}}, 3, 3), {}, true, false, "", "hg_chest"},
      {"bought past its limit", pack("a", {{"gold", 250}}, 1, 4), {}, true, false, "", "hg_chest"},
      {"new: the badge with the limit", pack("a", {{"gold", 250}}, 2, 0, true), {"gold"}, false, true, "x2",
       "hg_chest"},
      {"gems before gold", pack("a", {{"gold", 900}, {"gems", 20}}), {"gems", "gold"}, false, false, "", "hg_chest"},
      {"every currency it has", pack("a", {{"trophy", 5}, {"gold", 9}}), {"gold", "trophy"}, false, false, "",
       "hg_chest"},
      {"an unknown currency gets no button", pack("a", {{"shells", 5}}), {}, false, false, "", "hg_chest"},
      {"missing keys: limit 1, not bought", Value{{"id", "x"}}, {}, false, false, "", "hg_chest"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    menus().show_shop(catalogue(Value::array({k.entry})));
    // One card after each catalogue shows that the previous case's card was replaced, so the
    // pointer has to be taken anew in each round.
    ASSERT_EQ(page().pack_cards().size(), 1u);
    PackCard* c = page().pack_cards()[0];
    EXPECT_EQ(currencies(c->price_buttons()), k.buttons);
    EXPECT_EQ(c->sold_out(), k.sold_out);
    EXPECT_EQ(c->sold_out_label() != nullptr, k.sold_out);
    if (k.sold_out) {
      EXPECT_EQ(c->sold_out_label()->text(), "DÉJÀ PRIS");
    }
    // Both sides are booleans: the picture must be grey when sold out and must not be grey
    // otherwise.
    EXPECT_EQ(c->picture()->self_modulate() == ui::Color(0.55f, 0.55f, 0.6f, 1), k.sold_out);
    EXPECT_EQ(c->badge() != nullptr, k.badge);
    if (k.badge) {
      EXPECT_EQ(c->badge_count()->text(), k.badge_count);
    }
  }
  // The art's picture, any unknown art a chest.
  for (const auto& [art, picture] : std::vector<std::pair<std::string, std::string>>{
           {"chest", "hg_chest"}, {"coin", "icon_money_gold"}, {"gem", "icon_money_gem"}, {"shell", "hg_chest"}})
    EXPECT_EQ(PackCard::PACK_ART(art), picture) << art;
}

TEST_F(Shop, PackPressesEmitTheirPurchaseAndTheInfoToast) {
  on_shop();
  menus().show_shop(catalogue(Value::array({pack("p1", {{"gold", 900}, {"gems", 20}}), pack("p2", {{"gems", 3}})})));
  PackCard* first = page().pack_cards()[0];
  // Gold is pressed before gems, against the order of the buttons. The two purchases in out then
  // prove that each button carries its own currency.
  first->price_buttons()[1]->pressed.emit();
  first->price_buttons()[0]->pressed.emit();
  first->info_button()->pressed.emit();
  EXPECT_EQ(out, (std::vector<std::string>{R"(buy_pack ["p1","gold"])", R"(buy_pack ["p1","gems"])",
                                           "toast Coffre p1 : 2 pièces, 40 or"}));
  EXPECT_EQ(first->info_button()->tooltip(), "Ce qu'il y a dedans");
  EXPECT_EQ(first->price_buttons()[0]->amount_label()->text(), "20");
  // The toast is in out but not here: of the three presses only the two purchases reach the logged
  // handlers.
  EXPECT_EQ(h.log.calls, (std::vector<std::string>{"buy_pack('p1','gold')", "buy_pack('p1','gems')"}));
}

TEST_F(Shop, OutfitCardsFollowOwnershipAndEveryPrice) {
  // The figures below are drawn from the king art. Stopping here tells a catalogue that did not
  // load apart from a card that shows the wrong thing.
  ASSERT_TRUE(menus().context().kings->ready());
  on_shop();
  struct Case {
    const char* what;
    Value entry;
    std::string state;  // "" for none
    bool equip;
    std::vector<std::string> buttons;
    std::vector<std::string> emitted;
  };
  // Outfit buttons stand in the order gold, trophy, gems, unlike those of the packs. A price of 0
  // is dropped beside a real one: gold 0, gems 80 and trophy 150 leave trophy and gems. When no
  // price is above 0 and the outfit is not owned, one gold button remains, so it can still be
  // taken.
  const std::vector<Case> cases{
      {"owned and worn", outfit("king_base", {}, true, true), "ÉQUIPÉ", false, {}, {}},
      {"owned, not worn", outfit("king_noble", {{"gold", 900}}, true, false), "POSSÉDÉ", true, {}, {"equip_skin king_noble"}},
      {"priced in gold and trophies", outfit("king_wise", {{"trophy", 30}, {"gold", 300}}), "", false,
       {"gold", "trophy"}, {R"(buy_skin ["king_wise","gold"])", R"(buy_skin ["king_wise","trophy"])"}},
      {"priced in gems alone: bought with gems", outfit("king_sun", {{"gems", 60}}), "", false, {"gems"},
       {R"(buy_skin ["king_sun","gems"])"}},
      {"every currency, a zero left out", outfit("king_dread", {{"gold", 0}, {"gems", 80}, {"trophy", 150}}), "",
       false, {"trophy", "gems"}, {R"(buy_skin ["king_dread","trophy"])", R"(buy_skin ["king_dread","gems"])"}},
      {"costs nothing, not owned: free and takeable", outfit("king_valiant", {{"gold", 0}, {"trophy", 0}}),
       "GRATUIT", false, {"gold"}, {R"(buy_skin ["king_valiant","gold"])"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    menus().show_shop(catalogue(Value::array(), Value::array({k.entry})));
    ASSERT_EQ(page().outfit_cards().size(), 1u);
    OutfitCard* c = page().outfit_cards()[0];
    EXPECT_EQ(c->state_label() ? c->state_label()->text() : "", k.state);
    EXPECT_EQ(c->equip_button() != nullptr, k.equip);
    EXPECT_EQ(currencies(c->price_buttons()), k.buttons);
    EXPECT_TRUE(c->figure()->texture()) << "the ready-made king's figure";
    out.clear();
    if (c->equip_button()) c->equip_button()->pressed.emit();
    // This presses hidden buttons as well, while currencies() counts visible ones. A button hidden
    // instead of left out would add an entry to out and fail the case.
    for (PriceButton* b : c->price_buttons()) b->pressed.emit();
    EXPECT_EQ(out, k.emitted);
  }
  // A free outfit's button shows the price it has: nothing.
  menus().show_shop(catalogue(Value::array(), Value::array({outfit("king_valiant", {})})));
  EXPECT_EQ(page().outfit_cards()[0]->price_buttons()[0]->amount_label()->text(), "0");
}

TEST_F(Shop, GemBundlesAreLockedAndAnEmptyCatalogueShowsTheNote) {
  on_shop();
  menus().show_shop(catalogue(Value::array({pack("a", {{"gold", 1}})})));
  ASSERT_EQ(page().bundle_cards().size(), 1u);
  EXPECT_EQ(page().bundle_cards()[0]->amount_label()->text(), "80 diamants");
  EXPECT_TRUE(page().bundle_cards()[0]->padlock()->texture());
  EXPECT_FALSE(page().note()->visible());
  // A note after a stocked catalogue changes the text only.
  menus().shop_note("Boutique indisponible, nouvelle tentative…");
  EXPECT_FALSE(page().note()->visible());
  EXPECT_EQ(page().pack_cards().size(), 1u);
  // show_shop also passes the catalogue's balances to the ribbons; 9 is the gem count set in
  // catalogue().
  EXPECT_EQ(menus().wallets().front()->amount("gems"), "9");
  // An object without keys is a valid catalogue. Its missing lists give empty shelves, and its
  // missing balances read 0 and overwrite the 700, 9 and 31 shown before.
  menus().show_shop(Value::object());
  EXPECT_TRUE(page().note()->visible());
  EXPECT_TRUE(page().pack_cards().empty());
  EXPECT_TRUE(page().outfit_cards().empty());
  EXPECT_TRUE(page().bundle_cards().empty());
  for (WalletRibbon* r : menus().wallets())
    for (const char* c : {"gold", "gems", "trophy"}) EXPECT_EQ(r->amount(c), "0");
  EXPECT_EQ(page().countdown_now(), "") << "no pack, no countdown";
}

// --- the shelves -----------------------------------------------------------------------------

TEST_F(Shop, WideShelvesStackPacksInColumnsOfTwoAndCompactOnesZoomOneARow) {
  on_shop();
  // An odd number of packs shows the fill order: the first column takes two and the second holds
  // the one left over.
  const Value three = Value::array({pack("a", {{"gold", 1}}), pack("b", {{"gold", 1}}), pack("c", {{"gold", 1}})});
  const Value outfits = Value::array({outfit("king_wise", {{"gold", 3}}), outfit("king_sun", {{"gold", 3}}),
                                      outfit("king_dread", {{"gold", 3}})});
  menus().show_shop(catalogue(three, outfits));
  h.frame();
  ui::Control* packs = page().pack_container();
  ASSERT_EQ(packs->child_count(), 2u) << "three packs make two columns";
  EXPECT_EQ(packs->child(0)->child_count(), 2u);
  EXPECT_EQ(packs->child(1)->child_count(), 1u);
  EXPECT_EQ(page().outfit_cards()[0]->scale(), ui::Vec2(1, 1)) << "wide cards keep their size";

  struct Case {
    int w, hgt;
    float pack_zoom, outfit_zoom;
  } cases[] = {{1080, 1920, (828.0f - 26) / 682, (828.0f - 52) / 660}, {1080, 1080, (828.0f - 26) / 682, (828.0f - 52) / 660}};
  // The square window is compact too, with the same zoom as the tall one, since both are 1080
  // wide. For packs it is 802 / 682, about 1.18, which makes a holder 802 wide; for outfits 776 /
  // 660 makes one about 388 wide.
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.w) + "x" + std::to_string(k.hgt));
    resize(k.w, k.hgt);
    packs = page().pack_container();
    ASSERT_EQ(packs->child_count(), 3u) << "one holder a pack";
    for (size_t i = 0; i < 3; ++i) {
      auto* holder = dynamic_cast<ui::Control*>(packs->child(i));
      EXPECT_NEAR(holder->size().x, 682 * k.pack_zoom, 0.5);
      EXPECT_LT(holder->size().x, 1080);
      // The right edge is checked besides the width, because a holder narrower than the window
      // could still stick out if it is placed too far right.
      EXPECT_LT(holder->canvas_rect().end().x, 1080.5f) << "inside the viewport";
    }
    ui::Control* row = page().outfit_container();
    auto* first = dynamic_cast<ui::Control*>(row->child(0));
    auto* second = dynamic_cast<ui::Control*>(row->child(1));
    auto* third = dynamic_cast<ui::Control*>(row->child(2));
    EXPECT_NEAR(first->size().x, 330 * k.outfit_zoom, 0.5);
    EXPECT_FLOAT_EQ(first->position().y, second->position().y) << "two outfits a row";
    EXPECT_GT(third->position().y, first->position().y);
  }
  // The zoom rule and its bounds.
  EXPECT_FLOAT_EQ(ShopPage::compact_zoom(828, 682, 1), (828.0f - 26) / 682);
  // The rule takes 26 off the width for each card in the row and divides by the cards' total
  // width. 500 gives 474 / 682, about 0.7, raised to 1. 3000 with two cards of 320 gives 2948 /
  // 640, about 4.6, cut to 1.6.
  EXPECT_FLOAT_EQ(ShopPage::compact_zoom(500, 682, 1), 1.0f) << "never below the card's size";
  EXPECT_FLOAT_EQ(ShopPage::compact_zoom(3000, 320, 2), 1.6f) << "nor above 1.6";
}

// --- the rail and the sections -----------------------------------------------------------------

TEST_F(Shop, TheRailSwitchesSectionsAndHerosLeavesForTheHeroPage) {
  on_shop();
  auto shown = [&] {
    // Joins the keys of the visible sections, so two sections shown at once give a text such as
    // packsgems that equals no single key.
    std::string s;
    for (const char* key : {"packs", "workshop", "gems"})
      if (page().section_control(key)->visible()) s += key;
    return s;
  };
  EXPECT_EQ(shown(), "packs");
  // Starts with gems because packs is already on show; in this order each press has to change the
  // section.
  for (const char* key : {"gems", "workshop", "packs"}) {
    page().rail_button(key)->pressed.emit();
    EXPECT_EQ(shown(), key);
    for (const char* other : {"packs", "workshop", "gems", "hero"})
      EXPECT_EQ(page().rail_button(other)->self_modulate() == ShopPage::RAIL_OFF, std::string(other) != key) << other;
  }
  page().rail_button("gems")->pressed.emit();
  // The hero button changes the page instead of a section. out holds this one entry, so the
  // section presses before it emitted nothing.
  page().rail_button("hero")->pressed.emit();
  EXPECT_EQ(menus().current_page, "hero");
  EXPECT_EQ(out, std::vector<std::string>{"page_shown hero"});
  // The section chosen stays; open_shop_section from elsewhere announces the shop.
  out.clear();
  menus().open_shop_section("workshop");
  EXPECT_EQ(menus().current_page, "shop");
  EXPECT_EQ(shown(), "workshop");
  EXPECT_EQ(out, std::vector<std::string>{"page_shown shop"});
  // The shop is already shown, so no second page_shown follows and out keeps its single entry.
  menus().open_shop_section("hero");
  EXPECT_EQ(shown(), "workshop") << "any other key only shows the page";
  EXPECT_EQ(out.size(), 1u);
}

// --- the chest window ------------------------------------------------------------------------

TEST_F(Shop, ChestCaptionsNameEverySlotAndRarity) {
  // A piece reads as slot name, dot, rarity. An unknown slot falls back to Pièce, an unknown
  // rarity is dropped with its dot, and a missing amount counts as 0. Keep the flag entry second:
  // the English check at the end picks it by its index.
  struct Case {
    Value content;
    std::string caption;
  } cases[] = {
      {Value{{"type", "piece"}, {"slot", "hair"}, {"piece", "hair_4"}, {"rarity", "common"}}, "Coupe · Commune"},
      {Value{{"type", "piece"}, {"family", "standard"}, {"slot", "flag"}, {"piece", "flag_4"}, {"rarity", "epic"}},
       "Drapeau · Épique"},
      {Value{{"type", "piece"}, {"family", "standard"}, {"slot", "emblem"}, {"rarity", "rare"}}, "Emblème · Rare"},
      {Value{{"type", "piece"}, {"slot", "hair_back"}, {"rarity", "legendary"}}, "Coupe · Légendaire"},
      {Value{{"type", "piece"}, {"slot", "wings"}, {"rarity", "rare"}}, "Pièce · Rare"},
      {Value{{"type", "piece"}, {"slot", "beard"}, {"rarity", "mythic"}}, "Barbe"},
      {Value{{"type", "gold"}, {"amount", 320}}, "+320"},
      {Value{{"type", "gems"}, {"amount", 2}}, "+2"},
      {Value{{"type", "shells"}}, "+0"},
  };
  for (const Case& k : cases) EXPECT_EQ(ChestWindow::caption_of(i18n(), k.content), k.caption) << k.content.dump();
  // Every slot of both catalogues has a name of its own.
  for (const char* slot : {"face", "ears", "neck", "eyes", "eyebrow", "nose", "mouth", "beard", "hair", "hair_back",
                           "crown", "body", "marks", "accessory", "flag", "pole", "emblem"})
    EXPECT_NE(ChestWindow::PIECE_SLOT_FR(slot), "Pièce") << slot;
  i18n().apply("en", false);
  EXPECT_EQ(ChestWindow::caption_of(i18n(), cases[1].content), "Flag · Epic");
}

TEST_F(Shop, TheChestWindowShowsTheContentsAndAnyPageSwitchFreesIt) {
  on_shop();
  const Value contents = Value::array({
      Value{{"type", "piece"}, {"slot", "hair"}, {"piece", "hair_4"}, {"rarity", "common"}},
      Value{{"type", "piece"}, {"family", "standard"}, {"slot", "flag"}, {"piece", "flag_4"}, {"rarity", "epic"}},
      Value{{"type", "gold"}, {"amount", 320}},
      Value{{"type", "gems"}, {"amount", 2}},
  });
  // The first argument comes back as pack_id(), which is how the test later tells this window from
  // its successor.
  menus().show_pack_reward("p1", contents);
  h.frame();
  ChestWindow* w = menus().pack_reward_modal();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->pack_id(), "p1");
  ASSERT_EQ(w->tiles().size(), 4u);
  std::vector<std::string> captions;
  for (const auto& t : w->tiles()) captions.push_back(t.caption->text());
  EXPECT_EQ(captions, (std::vector<std::string>{"Coupe · Commune", "Drapeau · Épique", "+320", "+2"}));
  for (const auto& t : w->tiles()) EXPECT_TRUE(t.picture->texture());
  EXPECT_EQ(w->panel()->size(), ChestWindow::PANEL);
  // The panel is refitted with the layout.
  resize(720, 500);
  // The limit is the window's width less 32, so 688 here, with half a unit for rounding. The
  // window is fetched from the menus again instead of through w.
  EXPECT_LE(menus().pack_reward_modal()->panel()->size().x, 720 - 32 + 0.5f);
  resize(1920, 1080);
  // The next chest replaces it; SUPERBE frees it; so does any page switch.
  menus().show_pack_reward("p2", Value::array());
  // A reward without contents still opens a window; only its list of tiles is empty.
  h.frame();
  ASSERT_TRUE(menus().pack_reward_modal());
  EXPECT_EQ(menus().pack_reward_modal()->pack_id(), "p2");
  menus().pack_reward_modal()->close_button()->pressed.emit();
  h.frame();
  EXPECT_FALSE(menus().pack_reward_modal());
  // The shop is the page already on show, so the first round proves that showing the same page
  // again closes the window too. The second round is a real change of page.
  for (const char* page : {"shop", "home"}) {
    menus().show_pack_reward("p3", contents);
    menus().show_page(page);
    h.frame();
    EXPECT_FALSE(menus().pack_reward_modal()) << page;
  }
}

}  // namespace
}  // namespace vh
