// The skins page on the packaged catalogues, headless: the king and banner
// editors (what a press emits, locked and owned pieces, the none cell,
// favourites, statistics, the grid in both layouts), the unit and building
// skins sections, the hub's rail and actions; then the skin handlers on a
// client root whose backend answers only when told.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/services/ClientSettings.h"
#include "client/services/I18n.h"
#include "client/cosmetics/KingAvatar.h"
#include "client/cosmetics/StandardBanner.h"
#include "client/kit/UiTheme.h"
#include "client/screens/WalletRibbon.h"
#include "client/pages/HomePage.h"
#include "client/pages/SkinsPage.h"
#include "client/screens/GameUi.h"
#include "platform/SceneTree.h"
#include "platform/UiScale.h"
#include "tests/ClientShellSupport.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using namespace client;
using namespace vh::ui;
using testing_support::ScratchDir;

/// Every signal of an editor or section, as "kind arg".
struct Heard {
  // Signals in the order they came, whichever watched object sent them. One Heard can watch
  // several objects, and their order among each other is kept.
  std::vector<std::string> list;
  // The overload follows the pointer's static type: editors are heard through changed and buy,
  // sections through info, and the hub through action. The connections keep a pointer to this
  // Heard, so it must still exist whenever a watched object emits.
  void watch(PieceEditor* e) {
    // changed carries the whole look and not just the new piece, so expected texts are built from
    // a full configuration, usually with with().
    e->changed.connect([this](const Value& c) { list.push_back("changed " + c.dump()); });
    e->buy.connect([this](const std::string& s, const std::string& p) { list.push_back("buy " + s + " " + p); });
  }
  void watch(SkinSection* s) {
    s->info.connect([this](const std::string& t) { list.push_back("info " + t); });
  }
  // For the hub, whose actions carry either a string or an object. A string goes in bare and an
  // object as JSON, for example king_buy {"slot":"hair","piece":"hair_1"}.
  void watch(Node* page) {
    page->action.connect([this](const std::string& kind, const Value& arg) {
      list.push_back(kind + " " + (arg.is_string() ? arg.get<std::string>() : arg.dump()));
    });
  }
};

// Fixture for single pages on a bare scene tree, without a client around them. Nothing answers a
// buy or changed signal here, so ownership changes only when a test calls set_config or show_king
// itself. The handler tests further down use a full ShellHarness instead.
class Skins : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests begin in the wide layout; compact() switches from there.
    tree.window().set_pixel_size(1920, 1080);
  }
  // Members are destroyed in reverse order, so ctx, the theme and the king and banner art go
  // before the tree. Clearing the tree here makes sure that no page outlives the objects its
  // context points to.
  void TearDown() override { tree.root().clear_children(); }
  template <class T>
  T* page() {
    // The tree owns the page, so the pointer is good until its children are cleared. Calls add up:
    // a test may have a king and a banner editor side by side, sharing the same settings.
    T* p = nullptr;
    p = tree.root().make_child<T>(ctx);
    p->build();
    settle();
    return p;
  }
  // Runs one frame of a sixtieth of a second and then carries out pending frees. Look cells up
  // again afterwards instead of keeping pointers, as a changed group or favourite redraws the
  // grid.
  void settle() {
    tree.frame(1.0 / 60);
    tree.flush_frees();
  }
  /// Presses the cell that sets `value` under `slot`.
  void press(PieceEditor* e, const std::string& slot, const std::string& value) {
    // The cell must belong to the group on show, so select the tab or group first. A failed ASSERT
    // leaves only this helper and the calling test runs on, which is why the message names the
    // slot and value.
    const PieceEditor::Cell* c = e->cell(slot, value);
    ASSERT_NE(c, nullptr) << slot << "=" << value;
    c->button->pressed.emit();
    settle();
  }
  void star(PieceEditor* e, const std::string& slot, const std::string& value) {
    const PieceEditor::Cell* c = e->cell(slot, value);
    ASSERT_NE(c, nullptr) << slot << "=" << value;
    // Not each cell has a star, so this is checked apart from the cell itself.
    ASSERT_NE(c->star, nullptr);
    c->star->pressed.emit();
    settle();
  }
  // Switches the window between landscape and portrait and tells one page about it. No client
  // passes the change on here, so with two pages in the tree each needs its own call.
  void compact(bool on, Control* page) {
    if (on) {
      tree.window().set_pixel_size(1080, 1920);
    } else {
      tree.window().set_pixel_size(1920, 1080);
    }
    // The scale is worked out from the new window size and a frame is run before layout_changed,
    // so the page arranges itself by the new measures and not the old ones.
    UiScale::apply(&tree.window());
    settle();
    if (auto* k = dynamic_cast<PieceEditor*>(page)) k->layout_changed();
    if (auto* s = dynamic_cast<SkinSection*>(page)) s->layout_changed();
    if (auto* h = dynamic_cast<SkinsPage*>(page)) h->layout_changed();
    settle();
  }
  // Must stay above settings, which is built from its path. A scratch folder per test means that
  // favourites starred in one test are not found by the next.
  ScratchDir dir;
  ClientSettings settings{dir.str()};
  I18n i18n{VH_SOURCE_DATA_DIR, settings};
  SceneTree tree;
  SpriteBank sprites{std::string(VH_BUILD_DIR) + "/assets"};
  CosmeticArt art{std::string(VH_BUILD_DIR) + "/assets"};
  // Pictures come from the build's assets and catalogues from the source data folder; kings and
  // banners share the one art object declared above them.
  KingAvatar kings{art, std::string(VH_SOURCE_DATA_DIR) + "/king_pieces.json"};
  StandardBanner banners{art, std::string(VH_SOURCE_DATA_DIR) + "/standard.json"};
  PageData page_data{VH_SOURCE_DATA_DIR};
  UiTheme theme{std::string(VH_BUILD_DIR) + "/assets"};
  // Holds plain pointers and owns nothing, so it is declared after what it points to.
  ClientContext ctx{.data_dir = VH_SOURCE_DATA_DIR,
                    .assets_dir = std::string(VH_BUILD_DIR) + "/assets",
                    .settings = &settings,
                    .i18n = &i18n,
                    .page_data = &page_data,
                    .cosmetic_art = &art,
                    .kings = &kings,
                    .banners = &banners,
                    .sprites = &sprites,
                    .theme = &theme};
};

// Takes the configuration by value, so the caller's copy stays as it is and calls can be nested:
// one sets the cloth, the outer one empties the emblem. Overwriting a key the configuration
// already has keeps its place, so the dumped texts can be compared.
Value with(Value config, const std::string& key, const std::string& value) {
  config[key] = value;
  return config;
}

// --- the king editor --------------------------------------------------------------------------

TEST_F(Skins, AKingEditorPressEmitsChangedOncePerNewValueAndBuyForALockedPiece) {
  const Value king = kings.default_config();
  // Lists the paid pieces but not hair_4, the one the default king wears. Free pieces can be worn
  // without being in the map.
  const Value paid_hair{{"hair", {"hair_1", "hair_2", "hair_3", "hair_5"}}};
  struct Case {
    // The owned value has three meanings: null for ownership not known, an empty object for the
    // free pieces alone, and a map for these pieces besides the free ones. hair_after shows
    // whether the press changed the look, so a locked piece must leave it at hair_4.
    const char* what;
    Value owned;  // null: nothing given
    const char* tab;
    const char* group;  // "" keeps the tab's first group
    std::string slot, value;
    std::vector<std::string> heard;
    std::string hair_after;
  };
  const std::vector<Case> cases{
      {"an owned paid piece is worn", paid_hair, "coupe", "", "hair", "hair_3",
       {"changed " + with(king, "hair", "hair_3").dump()}, "hair_3"},
      {"the worn piece emits nothing", paid_hair, "coupe", "", "hair", "hair_4", {}, "hair_4"},
      {"a piece the map does not list asks to buy", Value{{"hair", {"hair_4"}}}, "coupe", "", "hair", "hair_1",
       {"buy hair hair_1"}, "hair_4"},
      {"unknown ownership: a paid piece is locked", Value(), "coupe", "", "hair", "hair_5", {"buy hair hair_5"},
       "hair_4"},
      {"only the free pieces: a paid piece is locked", Value::object(), "coupe", "", "hair", "hair_2",
       {"buy hair hair_2"}, "hair_4"},
      {"only the free pieces: a free piece is worn", Value::object(), "visage", "eyes", "eyes", "eyes_2",
       {"changed " + with(king, "eyes", "eyes_2").dump()}, "hair_4"},
      {"the none cell empties the beard", Value::object(), "coupe", "beard", "beard", "",
       {"changed " + with(king, "beard", "").dump()}, "hair_4"},
      {"colours are free", Value::object(), "coupe", "hair_color", "hair_color", "noir",
       {"changed " + with(king, "hair_color", "noir").dump()}, "hair_4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new editor for each case, since both ownership and the selected group would otherwise
    // carry over from the one before.
    tree.root().clear_children();
    auto* e = page<KingEditor>();
    Heard heard;
    heard.watch(e);
    e->set_config(king, c.owned);
    e->select_tab(c.tab);
    if (*c.group) e->select_group(c.group);
    settle();
    // An empty map counts as known; only null leaves ownership open. In both cases a paid piece
    // stays locked.
    EXPECT_EQ(e->owned_known(), !c.owned.is_null());
    press(e, c.slot, c.value);
    EXPECT_EQ(heard.list, c.heard);
    EXPECT_EQ(read_text(e->config(), "hair"), c.hair_after);
    // The same press again: the value is worn now, or still locked.
    heard.list.clear();
    press(e, c.slot, c.value);
    // Tests for the prefix "buy ". A worn piece leaves the list empty and a locked one asks to buy
    // again, so any other entry means the same look was reported twice.
    for (const std::string& h : heard.list) EXPECT_EQ(h.rfind("buy ", 0), 0u) << "changed twice: " << h;
  }
}

TEST_F(Skins, SetConfigEmitsNothingAndAMissingOwnedMapKeepsThePreviousOne) {
  auto* e = page<KingEditor>();
  Heard heard;
  heard.watch(e);
  // Starts from a king other than the default. Otherwise the fallback after the next call would
  // look just like a call that did nothing.
  e->set_config(kings.preset("king_valiant"), Value{{"hair", {"hair_1"}}});
  e->set_config("not a king");
  EXPECT_EQ(e->config(), kings.default_config()) << "a value that is not a dictionary shows the default king";
  e->select_tab("coupe");
  settle();
  EXPECT_TRUE(e->owns("hair", "hair_1")) << "no second argument keeps the owned pieces";
  // Leaving the second argument out and passing an empty map differ: the first keeps hair_1 owned,
  // the second takes it away. Free pieces such as hair_4 stay owned without an entry.
  e->set_config(kings.default_config(), Value::object());
  EXPECT_FALSE(e->owns("hair", "hair_1")) << "an empty map owns only the free pieces";
  EXPECT_TRUE(e->owns("hair", "hair_4"));
  EXPECT_TRUE(heard.list.empty());
}

TEST_F(Skins, ALockedCellShowsItsPadlockPriceAndGreyAndAnOwnedOneDoesNot) {
  auto* e = page<KingEditor>();
  // Gives one cell of each state: hair_1 is paid and not owned, hair_2 is owned but not worn, and
  // hair_4 is free and worn.
  e->set_config(kings.default_config(), Value{{"hair", {"hair_2"}}});
  e->select_tab("coupe");
  settle();
  const PieceEditor::Cell* locked = e->cell("hair", "hair_1");
  const PieceEditor::Cell* owned = e->cell("hair", "hair_2");
  const PieceEditor::Cell* worn = e->cell("hair", "hair_4");
  ASSERT_TRUE(locked && owned && worn);
  EXPECT_TRUE(locked->locked);
  EXPECT_NE(locked->button->find_child("hg_padlock", false), nullptr);
  ASSERT_NE(locked->price, nullptr);
  EXPECT_EQ(locked->price->text(), std::to_string(kings.price("hair", "hair_1")));
  EXPECT_EQ(locked->button->self_modulate(), PieceEditor::LOCKED);
  EXPECT_FALSE(owned->locked);
  EXPECT_EQ(owned->button->find_child("hg_padlock", false), nullptr);
  // The price label exists only on locked cells, so code that reads it has to check for null
  // first.
  EXPECT_EQ(owned->price, nullptr);
  EXPECT_TRUE(worn->selected);
  EXPECT_FALSE(owned->selected);
  // The worn cell is marked by its own frame picture, not by a tint; the tint stands for locked.
  EXPECT_EQ(worn->button->texture(ButtonState::Normal), theme.tex("hg_cell_sel"));
  EXPECT_EQ(owned->button->texture(ButtonState::Normal), theme.tex("hg_cell"));
  EXPECT_NE(locked->star, nullptr) << "locked pieces can be favourites too";
}

TEST_F(Skins, EveryTabAndGroupOfTheCataloguesShowsAPickableCell) {
  auto* k = page<KingEditor>();
  k->set_config(kings.default_config(), Value::object());
  // Goes through the catalogue's own tabs, so a tab added there is covered as well. With an empty
  // map only free pieces are unlocked, so the group a tab opens on needs at least one.
  for (const Value& tab : kings.tabs()) {
    k->select_tab(read_text(tab, "id"));
    settle();
    bool pickable = false;
    for (const PieceEditor::Cell& c : k->cells()) pickable = pickable || !c.locked;
    EXPECT_TRUE(pickable) << read_text(tab, "id");
    EXPECT_EQ(k->title()->text(), read_text(tab, "label"));
  }
  auto* b = page<StandardEditor>();
  b->set_config(banners.default_config(), Value::object());
  for (const Value& g : banners.groups()) {
    const std::string slot = read_text(g, "slot");
    b->select_group(slot);
    settle();
    bool pickable = false;
    for (const PieceEditor::Cell& c : b->cells()) pickable = pickable || !c.locked;
    EXPECT_TRUE(pickable) << slot;
    // For optional slots the first cell holds the empty value, which takes the piece off. The size
    // is asserted first because front() on an empty vector is undefined.
    if (banners.optional(slot)) {
      ASSERT_FALSE(b->cells().empty());
      EXPECT_EQ(b->cells().front().value, "") << "an optional slot starts with the none cell";
    }
  }
  EXPECT_EQ(b->title()->text(), "Étendard");
}

TEST_F(Skins, AStarredPieceShowsUnderFavouritesOnEveryTabAndUnstarringLeavesNone) {
  auto* e = page<KingEditor>();
  e->set_config(kings.default_config(), Value::object());
  e->select_tab("coupe");
  settle();
  star(e, "hair", "hair_2");
  star(e, "hair", "hair_5");
  // Stored as a map from slot to piece ids, in the order they were starred; the favourites group
  // shows them in the same order.
  EXPECT_EQ(settings.value("king_favourites"), (Value{{"hair", {"hair_2", "hair_5"}}}));
  // A set star is fully opaque and an unset one faint at 0.22. The star object exists in both
  // states.
  EXPECT_EQ(e->cell("hair", "hair_2")->star->modulate().a, 1.0f);
  EXPECT_FLOAT_EQ(e->cell("hair", "hair_1")->star->modulate().a, 0.22f);
  for (const char* tab : {"visage", "coupe", "tenue"}) {
    SCOPED_TRACE(tab);
    e->select_tab(tab);
    e->select_group(PieceEditor::FAV_GROUP);
    settle();
    ASSERT_EQ(e->cells().size(), 2u);
    EXPECT_EQ(e->cells()[0].value, "hair_2");
    EXPECT_EQ(e->cells()[1].value, "hair_5");
    EXPECT_TRUE(e->cells()[1].locked) << "a favourite is locked as in its own group";
    EXPECT_FALSE(e->hint()->visible());
  }
  // Pressing a favourite wears it in its own slot, whatever the tab.
  Heard heard;
  heard.watch(e);
  // Sets the look while the favourites group is open. hair_2 turns from locked to owned in place,
  // so the press that follows wears it instead of asking to buy.
  e->set_config(kings.default_config(), Value{{"hair", {"hair_2"}}});
  settle();
  press(e, "hair", "hair_2");
  EXPECT_EQ(heard.list, std::vector<std::string>{"changed " + with(kings.default_config(), "hair", "hair_2").dump()});
  star(e, "hair", "hair_2");
  star(e, "hair", "hair_5");
  EXPECT_TRUE(e->cells().empty());
  // Other groups are filled up with empty cells; the favourites group is not, so without
  // favourites the grid holds nothing at all.
  EXPECT_EQ(e->grid_size(), 0u) << "the hint shows alone";
  EXPECT_TRUE(e->hint()->visible());
  EXPECT_EQ(e->hint()->text(), PieceEditor::NO_FAVOURITE);
  // Removing the last star leaves an empty list under its slot and does not drop the slot. Code
  // that reads the setting must accept that.
  EXPECT_EQ(settings.value("king_favourites"), (Value{{"hair", Value::array()}}));
}

TEST_F(Skins, KingAndBannerFavouritesAreKeptApart) {
  auto* k = page<KingEditor>();
  auto* b = page<StandardEditor>();
  k->select_tab("coupe");
  settle();
  star(k, "hair", "hair_3");
  b->select_group("flag");
  settle();
  star(b, "flag", "flag_2");
  // Each editor writes under a key of its own, so a banner star cannot show up in the king's
  // favourites or the other way round.
  EXPECT_EQ(settings.value("king_favourites"), (Value{{"hair", {"hair_3"}}}));
  EXPECT_EQ(settings.value("standard_favourites"), (Value{{"flag", {"flag_2"}}}));
  b->select_group(PieceEditor::FAV_GROUP);
  k->select_group(PieceEditor::FAV_GROUP);
  settle();
  ASSERT_EQ(b->cells().size(), 1u);
  EXPECT_EQ(b->cells()[0].slot, "flag");
  ASSERT_EQ(k->cells().size(), 1u);
  EXPECT_EQ(k->cells()[0].slot, "hair");
  // A new editor reads them back from the settings; a stored value that is
  // not a dictionary is no favourites.
  settings.set_value("standard_favourites", Value("oops"));
  auto* again = page<StandardEditor>();
  again->select_group(PieceEditor::FAV_GROUP);
  settle();
  EXPECT_TRUE(again->cells().empty());
  // The king's key was not touched, so another new editor still finds its star while the banner's
  // value is unreadable.
  EXPECT_TRUE(page<KingEditor>()->is_favourite("hair", "hair_3"));
}

TEST_F(Skins, TheBannerEditorLocksPaidPiecesAndLeavesClothColoursFree) {
  auto* b = page<StandardEditor>();
  Heard heard;
  heard.watch(b);
  const Value banner = banners.default_config();
  // One map serves several slots. flag_3 and pole_3 are not in it and have to be bought, while
  // cloth and emblem have no entry and can still be changed.
  b->set_config(banner, Value{{"flag", {"flag_1"}}, {"pole", {"pole_1"}}});
  EXPECT_EQ(b->current_group(), "flag");
  press(b, "flag", "flag_3");
  b->select_group("pole");
  settle();
  press(b, "pole", "pole_3");
  b->select_group("cloth");
  settle();
  press(b, "cloth", "or");
  b->select_group("emblem");
  settle();
  press(b, "emblem", "");
  // Changes build on each other: the second changed text carries the gold cloth as well as the
  // empty emblem. The two buy requests left no trace in the look.
  EXPECT_EQ(heard.list, (std::vector<std::string>{"buy flag flag_3", "buy pole pole_3",
                                                   "changed " + with(banner, "cloth", "or").dump(),
                                                   "changed " + with(with(banner, "cloth", "or"), "emblem", "").dump()}));
  EXPECT_EQ(read_text(b->config(), "pole"), "pole_1");
  ASSERT_NE(b->banner()->texture(), nullptr);
  // The picture is compared with one made from the editor's present configuration, so it must have
  // followed both changes.
  EXPECT_EQ(b->banner()->texture(), banners.texture(b->config(), StandardEditor::BANNER_PX));
}

TEST_F(Skins, TheKingsStatisticsReadTheGameFileAsSignedPercentages) {
  struct Case {
    // Halves round away from zero: 0.125 is 12.5 percent and reads +13, and -0.125 reads -13. Zero
    // carries a plus sign.
    double change;
    const char* shown;
  } cases[] = {{0.2, "+20 %"}, {1 - 0.85, "+15 %"}, {0.0, "+0 %"}, {-0.05, "-5 %"}, {0.125, "+13 %"}, {-0.125, "-13 %"}};
  for (const Case& c : cases) EXPECT_EQ(KingEditor::signed_percent(c.change), c.shown) << c.change;
  EXPECT_EQ(KingEditor::stat_values(Value::object()), (std::vector<std::string>{"0", "+0 %", "+0 %", "—", "0", "—"}));
  // The attack ratio 1.2 is shown as its distance above 1, +20 %. Defence is turned round: 0.85
  // gives 1 - 0.85, so a lower ratio reads as a gain of +15 %. The speed 70.9 is cut to 70, not
  // rounded.
  const Value game{{"king_hp", 40000}, {"king_attack_ratio", 1.2}, {"king_defense_ratio", 0.85}, {"king_move_speed", 70.9}};
  EXPECT_EQ(KingEditor::stat_values(game), (std::vector<std::string>{"40000", "+20 %", "+15 %", "—", "70", "—"}));
  auto* e = page<KingEditor>();
  // The expected texts are worked out from the shipped file, so new game values do not break the
  // test; it checks that the page shows what that file says.
  const Value shipped = parse_json(testing_support::read_text_file(std::string(VH_SOURCE_DATA_DIR) + "/game.json"));
  const std::vector<std::string> want = KingEditor::stat_values(shipped);
  ASSERT_EQ(e->stat_labels().size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(e->stat_labels()[i]->text(), want[i]);
}

TEST_F(Skins, TheEditorsGridHoldsThreeRowsAndScrollsWhenACompactGroupHasMore) {
  auto* e = page<KingEditor>();
  e->set_config(kings.default_config(), Value::object());
  e->select_tab("coupe");
  settle();
  EXPECT_FALSE(e->compact());
  EXPECT_EQ(e->grid()->columns(), 6);
  // Wide is six columns by three rows, 18 cells; compact below is three by three, 9. The empty
  // cells are included in grid_size.
  EXPECT_EQ(e->grid_size(), 18u) << "five hair pieces and thirteen empty cells";
  EXPECT_EQ(e->parchment()->size(), PieceEditor::WIDE_PARCHMENT);
  EXPECT_TRUE(e->preview_box()->visible());
  ASSERT_NE(e->figure()->texture(), nullptr);
  EXPECT_EQ(e->figure()->texture(), kings.body_texture(e->config(), KingEditor::FIGURE_PX));
  EXPECT_EQ(e->preview_figure()->texture(), kings.body_texture(e->config(), KingEditor::PREVIEW_PX));
  compact(true, e);
  EXPECT_TRUE(e->compact());
  EXPECT_EQ(e->grid()->columns(), 3);
  EXPECT_EQ(e->grid_size(), 9u);
  // Place and size are compared together, since the compact layout moves the sheet as well as
  // resizing it.
  EXPECT_EQ(e->parchment()->rect(), (Rect2{PieceEditor::COMPACT_PARCHMENT_AT, PieceEditor::COMPACT_PARCHMENT}));
  EXPECT_FALSE(e->preview_box()->visible());
  EXPECT_FALSE(e->blurb()->visible());
  // Thirteen favourites in three columns: five rows, more than the sheet shows.
  for (const char* tab : {"visage", "coupe", "tenue"}) {
    e->select_tab(tab);
    settle();
    std::vector<std::pair<std::string, std::string>> pieces;
    for (const PieceEditor::Cell& c : e->cells())
      if (c.star) pieces.emplace_back(c.slot, c.value);
    // The pieces were copied out first because star() presses and redraws, which may replace the
    // cells that a loop over cells() would be standing on.
    for (const auto& [slot, id] : pieces) star(e, slot, id);
  }
  e->select_group(PieceEditor::FAV_GROUP);
  settle();
  // Nine cells fill the compact sheet, so the overflow checks below mean something only with more
  // than that.
  ASSERT_GT(e->cells().size(), 9u);
  settle();
  EXPECT_GT(e->grid()->size().y, e->grid_scroll()->size().y) << "the rows overflow the sheet";
  EXPECT_GT(e->grid_scroll()->max_scroll().y, 0) << "and scroll";
  EXPECT_TRUE(e->grid_scroll()->clip_contents());
  // The scroll area has to end inside the sheet; the rows that do not fit are reached by scrolling
  // and are not drawn past its edge.
  EXPECT_LE(e->grid_scroll()->rect().pos.y + e->grid_scroll()->size().y, e->parchment()->size().y);
}

// --- the unit and building skins sections ------------------------------------------------------

TEST_F(Skins, TheUnitsStatsFollowTheTierGrade) {
  const Value units = object_at(parse_json(testing_support::read_text_file(std::string(VH_SOURCE_DATA_DIR) + "/units.json")), "units");
  auto* s = page<UnitSkins>();
  ASSERT_EQ(s->tab_buttons().size(), 4u);
  for (const std::string& id : UnitSkins::UNITS()) {
    const Value& u = units[id];
    s->select_unit(id);
    EXPECT_EQ(s->title()->text(), read_text(u, "display_fr"));
    for (int t = 0; t < 4; ++t) {
      SCOPED_TRACE(id + " tier " + std::to_string(t));
      s->select_tier(t);
      // The four tiers show grades 0, 3, 6 and 9. Hit points and damage change with the grade,
      // while range and speed are read from the unit itself and are the same for every tier.
      const Value& g = u["grades"][std::min(3 * t, 9)];
      EXPECT_EQ(s->_stat_value("hp"), std::to_string(static_cast<int64_t>(read_num(g, "hp", 0))));
      EXPECT_EQ(s->_stat_value("damage"), std::to_string(static_cast<int64_t>(read_num(g, "damage", 0))));
      EXPECT_EQ(s->_stat_value("defense"), "—");
      EXPECT_EQ(s->_stat_value("attack_range"), std::to_string(static_cast<int64_t>(read_num(u, "attack_range", 0))));
      EXPECT_EQ(s->_stat_value("move_speed"), std::to_string(static_cast<int64_t>(read_num(u, "move_speed", 0))));
      EXPECT_EQ(s->_stat_value("luck"), "—");
      // _stat_value gives the computed text; this checks that the label on the page was written
      // again after the tier changed.
      EXPECT_EQ(s->stat_labels()[0]->text(), s->_stat_value("hp"));
    }
  }
  // Damage per second to the tenth, "—" without a period; grades beyond the list read 0.
  struct Case {
    Value unit;
    int tier;
    const char* hp;
    const char* dps;
  } cases[] = {
      {Value{{"attack_period", 1.5}, {"grades", {{{"hp", 91.9}, {"damage", 42}}}}}, 0, "91", "28.0"},
      {Value{{"attack_period", 0.6}, {"grades", {{{"hp", 1}, {"damage", 35}}}}}, 0, "1", "58.3"},
      {Value{{"attack_period", 2.0}, {"grades", {{{"hp", 1}, {"damage", 1.25}}}}}, 0, "1", "0.6"},
      {Value{{"attack_period", 0}, {"grades", {{{"hp", 1}, {"damage", 5}}}}}, 0, "1", "—"},
      {Value{{"grades", {{{"hp", 1}, {"damage", 5}}}}}, 0, "1", "—"},
      {Value{{"attack_period", 1}, {"grades", {{{"hp", 1}, {"damage", 5}}}}}, 3, "0", "0.0"},
      {Value::object(), 2, "0", "—"},
  };
  // Traced: 42 damage over 1.5 s is 28.0, 35 over 0.6 is 58.3, and 1.25 over 2 is 0.625, shown as
  // 0.6. A period of 0 gives the dash, so nothing is divided by it. Tier 3 asks for grade 9 of a
  // list of one and reads 0, while its period of 1 still gives a rate, 0.0.
  for (const Case& c : cases) {
    EXPECT_EQ(UnitSkins::stat_text(c.unit, c.tier, "hp"), c.hp) << c.unit.dump();
    EXPECT_EQ(UnitSkins::stat_text(c.unit, c.tier, "dps"), c.dps) << c.unit.dump();
  }
}

TEST_F(Skins, SelectTierClampsAndShowsOnlyItsRing) {
  auto* s = page<UnitSkins>();
  struct Case {
    int asked, tier;
  } cases[] = {{7, 3}, {-1, 0}, {2, 2}, {3, 3}};
  // 7 is brought down to 3 and -1 up to 0, so callers may pass any number. Ring and tier share
  // their index.
  for (const Case& c : cases) {
    s->select_tier(c.asked);
    EXPECT_EQ(s->tier(), c.tier) << c.asked;
    for (size_t i = 0; i < s->rings().size(); ++i) {
      ASSERT_NE(s->rings()[i], nullptr) << "every shield has a picture";
      EXPECT_EQ(s->rings()[i]->visible(), static_cast<int>(i) == c.tier) << c.asked << " ring " << i;
    }
  }
  EXPECT_EQ(UnitSkins::grade_of_tier(3), 9);
  // Three grades per tier, held at 9: tier 7 would be grade 21 and gives 9.
  EXPECT_EQ(UnitSkins::grade_of_tier(7), 9);
}

TEST_F(Skins, ASkinSectionsBaseCellStarAndFavouritesGroup) {
  auto* u = page<UnitSkins>();
  auto* b = page<BuildingSkins>();
  Heard heard;
  heard.watch(u);
  heard.watch(b);
  // Both sections are tested through their shared base class, which holds the cell, star, group
  // and note logic.
  for (SkinSection* s : {static_cast<SkinSection*>(u), static_cast<SkinSection*>(b)}) {
    SCOPED_TRACE(s->name());
    EXPECT_EQ(s->grid_size(), 18u);
    ASSERT_NE(s->base_cell(), nullptr);
    EXPECT_EQ(s->grid()->child(0), s->base_cell());
    EXPECT_FLOAT_EQ(s->base_star()->modulate().a, 0.22f);
    EXPECT_FALSE(s->note()->visible());
    s->select_group(SkinSection::FAV_GROUP);
    settle();
    EXPECT_EQ(s->grid_size(), 0u);
    EXPECT_EQ(s->note()->text(), SkinSection::NO_FAVOURITE);
    EXPECT_TRUE(s->note()->visible());
    // The main group has a different name in each: skin for the units, all for the buildings. The
    // star has to be pressed there, since the favourites group has no base cell yet.
    s->select_group(s == u ? "skin" : "all");
    settle();
    // base_star() is asked for anew before each press, because the changes of group in between
    // build the grid again.
    s->base_star()->pressed.emit();
    settle();
    s->select_group(SkinSection::FAV_GROUP);
    settle();
    ASSERT_NE(s->base_cell(), nullptr);
    EXPECT_EQ(s->base_star()->modulate().a, 1.0f);
    s->base_star()->pressed.emit();
    settle();
    EXPECT_EQ(s->grid_size(), 0u) << "unmarked: the favourites group is empty again";
  }
  // Unmarking writes false and keeps the key, here the unit's id or the tab's name. A reader must
  // look at the value and not only at whether the key exists.
  EXPECT_EQ(settings.value("unit_favourites"), (Value{{"fighter", false}}));
  EXPECT_EQ(settings.value("building_favourites"), (Value{{"buildings", false}}));
  // The favourite belongs to one unit; the selected group stays across units.
  u->select_group("skin");
  // Marks the fighter alone. The rider's favourites are then empty with the group still selected,
  // and going back to the fighter brings the cell back, so the mark was hidden and not lost.
  u->base_star()->pressed.emit();
  settle();
  u->select_group(SkinSection::FAV_GROUP);
  u->select_unit("rider");
  settle();
  EXPECT_EQ(u->current_group(), SkinSection::FAV_GROUP);
  EXPECT_EQ(u->grid_size(), 0u);
  u->select_unit("fighter");
  settle();
  EXPECT_NE(u->base_cell(), nullptr);
  // The castle's favourite is not the buildings'.
  b->select_tab("castle");
  b->select_group("all");
  settle();
  // Marks the castle only. Buildings was unmarked in the loop above, so its empty favourites show
  // that the two tabs keep separate marks.
  b->base_star()->pressed.emit();
  b->select_group(SkinSection::FAV_GROUP);
  settle();
  EXPECT_NE(b->base_cell(), nullptr);
  b->select_tab("buildings");
  settle();
  EXPECT_EQ(b->grid_size(), 0u);
  EXPECT_EQ(b->note()->text(), SkinSection::NO_FAVOURITE);
  // Only the info buttons emit.
  EXPECT_TRUE(heard.list.empty());
  u->info_button()->pressed.emit();
  b->info_button()->pressed.emit();
  EXPECT_EQ(heard.list,
            (std::vector<std::string>{
                "info Les quatre grades d'une unité : ses chiffres montent à chaque palier payé au château.",
                "info Tu construis ces six familles sur les camps que tu tiens : leur skin habille toutes tes parties."}));
}

TEST_F(Skins, TheSectionsLayoutsAndTheBuildingTabs) {
  auto* u = page<UnitSkins>();
  auto* b = page<BuildingSkins>();
  EXPECT_NE(u->art()->texture(), nullptr);
  // The small preview uses the same texture as the large picture.
  EXPECT_EQ(u->preview()->texture(), u->art()->texture());
  EXPECT_TRUE(u->preview_box()->visible());
  EXPECT_EQ(b->title()->text(), "Bâtiments");
  EXPECT_TRUE(b->families()->visible());
  for (TextureRect* p : b->family_pictures()) EXPECT_NE(p->texture(), nullptr);
  b->select_tab("castle");
  settle();
  EXPECT_EQ(b->title()->text(), "Château");
  EXPECT_FALSE(b->families()->visible());
  EXPECT_EQ(b->base_text()->text(), "Le donjon d'où sortent tes unités et où vit ton roi. Sa chute finit la partie.");
  EXPECT_EQ(b->grid_size(), 18u);
  // compact() tells one section at a time, so both need a call before their compact sizes are
  // read.
  compact(true, u);
  compact(true, b);
  EXPECT_EQ(u->grid_size(), 9u);
  EXPECT_EQ(b->grid_size(), 9u);
  EXPECT_FALSE(u->preview_box()->visible());
  EXPECT_FALSE(u->plate()->visible());
  EXPECT_TRUE(u->info_button()->visible());
  EXPECT_EQ(u->info_button()->size(), (Vec2{32, 32}));
  EXPECT_EQ(u->shields()[0]->size(), (Vec2{54, 60}));
  EXPECT_EQ(b->parchment()->rect(), (Rect2{{500, 150}, {570, 900}}));
  EXPECT_EQ(b->families()->scale(), (Vec2{0.46f, 0.46f}));
  // Going back must restore the wide sizes in the same section, without building it again.
  compact(false, u);
  EXPECT_EQ(u->shields()[0]->size(), (Vec2{76, 84}));
  EXPECT_EQ(u->info_button()->size().y, 44);
}

// --- the hub -----------------------------------------------------------------------------------

TEST_F(Skins, TheRailShowsOneSectionAtATimeAndTheSignalsBecomeActions) {
  auto* hub = page<SkinsPage>();
  Heard heard;
  heard.watch(hub);
  // Joins the names of the visible sections with commas, so two at once cannot pass for one, and
  // an empty text means that none is shown.
  auto visible = [&] {
    std::string v;
    for (auto [name, c] : std::vector<std::pair<const char*, Control*>>{{"roi", hub->king_editor},
                                                                        {"etendard", hub->standard_editor},
                                                                        {"armee", hub->unit_skins},
                                                                        {"batiment", hub->building_skins}})
      if (c->visible()) v += std::string(v.empty() ? "" : ",") + name;
    return v;
  };
  EXPECT_EQ(hub->selected(), "roi");
  EXPECT_EQ(visible(), "roi");
  EXPECT_EQ(hub->_skins_tabs().at("roi").caption->text(), "ROI");
  EXPECT_EQ(hub->_skins_tabs().at("roi").button->texture(ButtonState::Normal), theme.tex("hg_skins_king_on"));
  // Follows the order of the rail, which ends on armee; the check after the loop relies on it.
  // Only the selected button has a caption, the others have an empty text.
  for (const SkinsPage::Entry& e : SkinsPage::RAIL()) {
    hub->_skins_tabs().at(e.name).button->pressed.emit();
    EXPECT_EQ(visible(), e.name);
    for (const auto& [name, t] : hub->_skins_tabs()) EXPECT_EQ(t.caption->text(), name == e.name ? e.title : "");
  }
  hub->open_skins_section("nowhere");
  EXPECT_EQ(visible(), "armee") << "a name outside the rail changes nothing";
  hub->open_skins_section("roi");
  EXPECT_EQ(visible(), "roi");
  // The two ways in differ on an unknown name: open_skins_section ignores it, while
  // _select_skins_tab hides every section. Pass names from outside to the first.
  hub->_select_skins_tab("nowhere");
  EXPECT_EQ(visible(), "");
  hub->_select_skins_tab("roi", "ignored");

  // The editors' signals and the sections' help texts.
  const Value king = kings.default_config();
  // Hands over a look and the owned pieces together. hair_1 is not among them, so pressing it
  // becomes a purchase, while the colour is free and becomes a save.
  hub->show_king(king, Value{{"hair", {"hair_4"}}});
  hub->king_editor->select_tab("coupe");
  settle();
  press(hub->king_editor, "hair", "hair_1");
  hub->king_editor->select_group("hair_color");
  settle();
  press(hub->king_editor, "hair_color", "blond");
  hub->show_standard(banners.default_config(), Value::object());
  // The banner editor opens on its flag group, so no group has to be chosen before this press.
  press(hub->standard_editor, "flag", "flag_2");
  hub->standard_editor->select_group("cloth");
  settle();
  press(hub->standard_editor, "cloth", "or");
  hub->unit_skins->info_button()->pressed.emit();
  // The hub turns the signals into actions: buy becomes king_buy or standard_buy with slot and
  // piece, changed becomes king_save or standard_save with the whole look, and a section's info
  // becomes a toast. The size check at the end rules out anything more.
  EXPECT_EQ(heard.list[0], R"(king_buy {"slot":"hair","piece":"hair_1"})");
  EXPECT_EQ(heard.list[1], "king_save " + with(king, "hair_color", "blond").dump());
  EXPECT_EQ(heard.list[2], R"(standard_buy {"slot":"flag","piece":"flag_2"})");
  EXPECT_EQ(heard.list[3], "standard_save " + with(banners.default_config(), "cloth", "or").dump());
  EXPECT_EQ(heard.list[4].rfind("toast Les quatre grades", 0), 0u) << heard.list[4];
  EXPECT_EQ(heard.list.size(), 5u);
}

TEST_F(Skins, TheCompactRailShrinksItsButtonsAndHidesTheCaptions) {
  auto* hub = page<SkinsPage>();
  // A copy of the size the button was built with. The compact layout resizes the button but not
  // this stored value, which is what the return to wide restores.
  const Vec2 built = hub->_skins_tabs().at("roi").size;
  EXPECT_EQ(built.y, SkinsPage::RAIL_BUTTON_HEIGHT);
  compact(true, hub);
  for (const auto& [name, t] : hub->_skins_tabs()) {
    EXPECT_EQ(t.button->size(), (Vec2{66, 66})) << name;
    EXPECT_FALSE(t.caption->visible()) << name;
  }
  compact(false, hub);
  // Each button gets its own built size back, so the stored size has to be kept per button.
  for (const auto& [name, t] : hub->_skins_tabs()) EXPECT_EQ(t.button->size(), t.size) << name;
  EXPECT_TRUE(hub->_skins_tabs().at("roi").caption->visible());
  EXPECT_EQ(hub->_skins_tabs().at("roi").caption->text(), "ROI");
}


// --- the skin handlers ---------------------------------------------------------------------------

using testing_support::HeldServer;
using testing_support::ShellHarness;

// The search goes on one character after each match, so overlapping matches count too: aa is found
// twice in aaa.
int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

/// Frames until the held server has seen `n` requests (or 60 frames pass).
void until_requests(ShellHarness& h, HeldServer& server, int n) {
  // The wait is bounded and does not fail by itself; the caller's checks have to notice a request
  // that never came. Answered requests leave the count, so after answer_all the same call waits
  // for the next one.
  for (int i = 0; i < 60 && server.requests_seen() < n; ++i) h.frame();
}

void until_idle(ShellHarness& h, ClientMain* c) {
  // Runs until no call is open, for 60 frames at most, and then one frame more, so that the page
  // has been updated with the reply before it is looked at.
  for (int i = 0; i < 60 && c->api().in_flight() > 0; ++i) h.frame();
  h.frame();
}

TEST(SkinHandlers, SavesGoOutOneAtATimeTheLastChoiceWinsAndALateReplyChangesNothing) {
  // The same steps run for both kinds, each with a new server and client, because king and banner
  // saves follow the same rules under different names and paths.
  for (const char* kind : {"king", "standard"}) {
    SCOPED_TRACE(kind);
    const bool king = std::string(kind) == "king";
    HeldServer server;
    ShellHarness h(server.url());
    ClientMain* c = h.start(false);
    for (int i = 0; i < 3; ++i) h.frame();
    MenuScreens* m = h.ui().menus();
    const Value base = king ? c->context().kings->default_config() : c->context().banners->default_config();
    const char* slot = king ? "hair_color" : "cloth";
    // Three colours of the slot, none of them its default.
    const std::vector<std::string> picks = king ? std::vector<std::string>{"noir", "blanc", "roux"}
                                                : std::vector<std::string>{"rouge", "vert", "blanc"};
    const Value first = with(base, slot, picks[0]), second = with(base, slot, picks[1]),
                third = with(base, slot, picks[2]);
    const std::string save = king ? "king_save" : "standard_save";
    const std::string path = king ? "POST /api/king " : "POST /api/standard ";
    // Three choices without a frame between them. The first goes out, the second waits, and the
    // third takes its place in the waiting spot, so no queue builds up.
    for (const Value& v : {first, second, third}) c->_on_ui_action(save, v);
    until_requests(h, server, 1);
    // These frames give a second request the time to appear; without them, a count of one could
    // just mean that the next was not sent yet.
    for (int i = 0; i < 5; ++i) h.frame();
    EXPECT_EQ(server.requests_seen(), 1) << "one save at a time";
    EXPECT_EQ(occurrences(server.received_text(), path), 1) << server.received_text();
    // The quotes make this match the whole JSON string and not part of a longer word.
    EXPECT_NE(server.received_text().find("\"" + picks[0] + "\""), std::string::npos);
    // While saves are out, the page's arrival gives the editor the newest choice.
    m->show_page("skins");
    const Value shown = king ? m->king_editor->config() : m->standard_editor->config();
    EXPECT_EQ(read_text(shown, slot), picks[2]);
    // The first reply comes back late: the record does not take it, and the
    // last choice goes out (the second never does).
    server.answer_all(200, Value{{kind, first}}.dump());
    until_requests(h, server, 1);
    for (int i = 0; i < 5; ++i) h.frame();
    // The record had no look before. It still has none after a successful reply, because that
    // reply answers the first choice while a newer one is waiting.
    EXPECT_FALSE(member(c->api().user_data, kind).is_object()) << c->api().user_data.dump();
    EXPECT_EQ(server.requests_seen(), 1);
    EXPECT_NE(server.received_text().find("\"" + picks[2] + "\""), std::string::npos) << server.received_text();
    EXPECT_EQ(server.received_text().find("\"" + picks[1] + "\""), std::string::npos) << "only the latest waiting change";
    // This reply answers the newest choice and nothing waits behind it, so now the record takes
    // the look over.
    server.answer_all(200, Value{{kind, third}}.dump());
    until_idle(h, c);
    EXPECT_EQ(member(c->api().user_data, kind), third);
    EXPECT_EQ(server.requests_seen(), 0) << "two saves for three changes";
    // A refused save keeps the record and says so.
    c->_on_ui_action(save, first);
    until_requests(h, server, 1);
    // The backend's error text follows a prefix of the client's own, which differs for king and
    // banner. The refused look is not written into the record.
    server.answer_all(403, R"({"error": "pièce non possédée : x"})");
    until_idle(h, c);
    EXPECT_EQ(member(c->api().user_data, kind), third);
    EXPECT_EQ(h.ui().toast_label()->text(),
              std::string(king ? "Roi non enregistré : " : "Étendard non enregistré : ") + "pièce non possédée : x");
    // Back at rest, the page's arrival shows the record's look again.
    m->show_page("home");
    // With no save under way, the editor is filled from the record. The refused first colour is
    // gone and the third is back.
    m->show_page("skins");
    EXPECT_EQ((king ? m->king_editor : static_cast<PieceEditor*>(m->standard_editor))->config(), third);
  }
}

TEST(SkinHandlers, APieceBoughtWritesGoldIntoTheBalancesAndUnlocksTheCell) {
  HeldServer server;
  ShellHarness h(server.url());
  ClientMain* c = h.start(false);
  for (int i = 0; i < 3; ++i) h.frame();
  // Set by hand in place of a login. The gold is held twice, at the top and inside balances, and
  // both places must stay equal after a purchase.
  c->api().user_data = Value{{"gold", 900}, {"balances", {{"gold", 900}, {"gems", 7}}}, {"king", c->context().kings->default_config()},
                            {"king_pieces", {{"hair", {"hair_4"}}}}};
  h.ui().set_account(c->api().user_data);
  MenuScreens* m = h.ui().menus();
  m->show_page("skins");
  m->king_editor->select_tab("coupe");
  h.frame();
  ASSERT_TRUE(m->king_editor->cell("hair", "hair_1")->locked);
  c->_on_ui_action("king_buy", Value{{"slot", "hair"}, {"piece", "hair_1"}});
  until_requests(h, server, 1);
  EXPECT_NE(server.received_text().find("POST /api/king/buy "), std::string::npos);
  // The reply's two gold figures differ: 650 at the top, still 900 in balances. The top one
  // counts, so the client has to write 650 into the balances it keeps, and the gems stay 7.
  server.answer_all(200, R"({"gold": 650, "balances": {"gold": 900, "gems": 7}, "king_pieces": {"hair": ["hair_4", "hair_1"]}})");
  until_idle(h, c);
  EXPECT_EQ(h.ui().toast_label()->text(), "Pièce débloquée !");
  EXPECT_EQ(member(c->api().user_data, "gold"), 650);
  EXPECT_EQ(member(member(c->api().user_data, "balances"), "gold"), 650);
  EXPECT_EQ(member(member(c->api().user_data, "balances"), "gems"), 7);
  // The ribbons must show 650 as well; taking over the reply's balances unchanged would leave them
  // at 900.
  for (WalletRibbon* w : m->wallets()) EXPECT_EQ(w->amount("gold"), "650");
  EXPECT_FALSE(m->king_editor->cell("hair", "hair_1")->locked) << "the bought piece is pickable";
  EXPECT_EQ(read_text(m->king_editor->config(), "hair"), "hair_4") << "but not worn";
  // A refusal changes nothing.
  c->_on_ui_action("standard_buy", Value{{"slot", "flag"}, {"piece", "flag_5"}});
  until_requests(h, server, 1);
  server.answer_all(402, R"({"error": "pas assez d'or"})");
  until_idle(h, c);
  EXPECT_EQ(h.ui().toast_label()->text(), "Achat impossible : pas assez d'or");
  EXPECT_EQ(member(c->api().user_data, "gold"), 650);
  // The record had no standard_pieces before the refusal, and a refused purchase must not create
  // the key.
  EXPECT_FALSE(c->api().user_data.contains("standard_pieces"));
}

TEST(SkinHandlers, EditKingShowsTheSkinsPageOnItsKingSection) {
  ShellHarness h;
  ClientMain* c = h.start();
  h.frame();
  MenuScreens* m = h.ui().menus();
  // Moves the hub off the king section first, so that roi at the end can only come from edit_king.
  m->_select_skins_tab("armee");
  c->_on_ui_action("edit_king", Value(""));
  EXPECT_EQ(m->current_page, "skins");
  EXPECT_EQ(m->skins_page->selected(), "roi");
  EXPECT_TRUE(m->king_editor->visible());
  EXPECT_EQ(h.log.last(), "page_shown('skins')");
}

TEST(ClientDataFolder, TheSkinsAndNewsPagesShowTheDataFolderTheClientWasGiven) {
  // The packaged data with the king's life, the fighter's name and first
  // grade and the news changed.
  ScratchDir data;
  // The client needs the complete folder, so the whole of it is copied and three files are then
  // overwritten in the copy. The source data itself stays unchanged.
  std::filesystem::copy(VH_SOURCE_DATA_DIR, data.str(), std::filesystem::copy_options::recursive);
  Value game = parse_json(testing_support::read_text_file(data.file("game.json")));
  // Values made up for this test, so a page that reads the packaged folder instead of the given
  // one shows something else and fails.
  game["king_hp"] = 12345;
  testing_support::write_json_file(data.file("game.json"), game);
  Value units = parse_json(testing_support::read_text_file(data.file("units.json")));
  units["units"]["fighter"]["display_fr"] = "Bretteur";
  units["units"]["fighter"]["grades"][0]["hp"] = 777;
  testing_support::write_json_file(data.file("units.json"), units);
  testing_support::write_json_file(
      data.file("news.json"), Value{{"entries", Value::array({Value{{"date", "2/3"}, {"title", "Essai"}, {"body", "Un."}}})}});

  ShellHarness h;
  // Has to be set before start(), where the client is created with these options.
  h.options.data_dir = data.str();
  h.start();
  h.frame();
  MenuScreens* m = h.ui().menus();
  m->show_page("skins");
  h.frame();
  m->king_editor->build();
  ASSERT_FALSE(m->king_editor->stat_labels().empty());
  EXPECT_EQ(m->king_editor->stat_labels()[0]->text(), "12345");
  m->unit_skins->build();
  m->unit_skins->select_unit("fighter");
  // Tier 0 shows the first grade, the one given 777 above; a higher tier would read grade 3 or
  // beyond.
  m->unit_skins->select_tier(0);
  EXPECT_EQ(m->unit_skins->title()->text(), "Bretteur");
  EXPECT_EQ(m->unit_skins->_stat_value("hp"), "777");
  h.ui()._show_news();
  const NewsDialog& news = *h.ui().home()->news_dialog();
  ASSERT_EQ(news.entries().size(), 1u);
  // The heading puts date and title together with a dot between them. The given file has one
  // entry, so a second would have come from elsewhere.
  EXPECT_EQ(news.entries()[0].heading(), "2/3 · Essai");
}

}  // namespace
}  // namespace vh
