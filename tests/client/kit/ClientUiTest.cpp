// The widget kit: its vocabulary, picture and font lookups, the controls it
// builds (sizes, pictures, named children, the click), the life bar's
// painting, and the packaged pictures and fonts it relies on.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>

#include "client/services/ClientSettings.h"
#include "client/cosmetics/KingAvatar.h"
#include "client/cosmetics/KitGallery.h"
#include "client/services/Emotes.h"
#include "client/services/I18n.h"
#include "client/kit/LanguageBinding.h"
#include "client/kit/LifeBar.h"
#include "client/kit/UiTheme.h"
#include "platform/Display.h"
#include "platform/DrawList.h"
#include "platform/SceneTree.h"
#include "platform/Theme.h"
#include "platform/LineEdit.h"
#include "core/Utf8.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using namespace client;
using namespace vh::ui;
namespace fs = std::filesystem;
using testing_support::ScratchDir;
using testing_support::read_text_file;

// The pictures and fonts come from the build's output folder, while the catalogues and JSON files
// are read from the source data folder, so these tests need the asset build to have run first.
const std::string ASSETS = std::string(VH_BUILD_DIR) + "/assets";

// GoogleTest builds a fresh fixture for each test, so a language applied or a picture looked up in
// one test does not reach the next. The member order matters: settings takes its folder from dir,
// and i18n is given settings, so each must be constructed before the one that uses it.
class WidgetKit : public ::testing::Test {
 protected:
  ScratchDir dir;
  ClientSettings settings{dir.str()};
  I18n i18n{VH_SOURCE_DATA_DIR, settings};
  UiTheme theme{ASSETS};
};

// Grades go by threes, with the numeral counting down inside a tier: 3 is silver III, 4 silver II
// and 5 silver I. From 9 upward the tier stays master, whose labels carry no numeral although
// roman() still answers "I". A negative grade gives bronze I. Until a language is applied the
// upper-case labels come out in French.
TEST_F(WidgetKit, GradesTiersShadesAndModes) {
  struct Case {
    int64_t grade;
    const char *tier, *roman, *label, *upper;
  };
  const Case cases[] = {
      {0, "bronze", "III", "Bronze III", "BRONZE III"}, {2, "bronze", "I", "Bronze I", "BRONZE I"},
      {3, "silver", "III", "Argent III", "ARGENT III"}, {8, "gold", "I", "Or I", "OR I"},
      {9, "master", "I", "Maître", "MAÎTRE"},          {12, "master", "I", "Maître", "MAÎTRE"},
      {-1, "bronze", "I", "Bronze I", "BRONZE I"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grade);
    EXPECT_EQ(UiTheme::tier_of(c.grade), c.tier);
    EXPECT_EQ(UiTheme::roman(c.grade), c.roman);
    EXPECT_EQ(UiTheme::grade_label(c.grade), c.label);
    EXPECT_EQ(UiTheme::grade_label_upper(i18n, c.grade), c.upper);
  }
  i18n.apply("en", false);
  EXPECT_EQ(UiTheme::grade_label_upper(i18n, 4), "SILVER II");
  EXPECT_EQ(UiTheme::grade_label(4), "Argent II") << "the plain label stays French";
  // The letter gives the side, "a" for friendly and "e" otherwise, and the rank is clamped to
  // 0..2: 5 ends as "e2" and -1 as "a0".
  EXPECT_EQ(UiTheme::shade_suffix(5, false), "e2");
  EXPECT_EQ(UiTheme::shade_suffix(-1, true), "a0");
  EXPECT_EQ(UiTheme::shade_suffix(1, true), "a1");
  EXPECT_EQ(UiTheme::mode_ranked("2v2"), "Duo");
  // A mode with no name of its own comes back unchanged.
  EXPECT_EQ(UiTheme::mode_ranked("9v9"), "9v9");
  const Color gold = UiTheme::grade_color(7);
  EXPECT_FLOAT_EQ(gold.g, 0.79f);
}

TEST_F(WidgetKit, PicturesAreLookedUpOnceFoundOrNot) {
  // A private asset folder holding a single picture lets the test add a file later without
  // touching the built assets.
  ScratchDir assets;
  fs::create_directories(assets.file("ui"));
  fs::copy_file(ASSETS + "/ui/hg_plate.png", assets.file("ui/hg_plate.png"));
  UiTheme scratch(assets.str());
  const auto plate = scratch.tex("hg_plate");
  ASSERT_TRUE(plate);
  EXPECT_EQ(plate->width(), 182);
  EXPECT_EQ(scratch.tex("hg_plate").get(), plate.get()) << "the same picture object";
  EXPECT_FALSE(scratch.tex("nothing_here"));
  // The file now exists, yet the second lookup must still fail: the first miss was remembered, so
  // a picture added while the theme lives is not picked up.
  fs::copy_file(ASSETS + "/ui/hg_plate.png", assets.file("ui/nothing_here.png"));
  EXPECT_FALSE(scratch.tex("nothing_here")) << "a missing picture is not looked up again";
  // Both names were asked for twice and appear once each, in the order of the first request.
  // Misses are listed too, which the gallery test relies on to find absent pictures.
  EXPECT_EQ(scratch.asked_pictures(), (std::vector<std::string>{"hg_plate", "nothing_here"}));
}

TEST_F(WidgetKit, BuildersUseTheirPicturesAndProportions) {
  auto plate = theme.plate();
  EXPECT_FLOAT_EQ(plate->patch_margin(0), 52);
  EXPECT_FLOAT_EQ(theme.plate(true)->patch_margin(3), 40);
  auto band = theme.modal_band();
  EXPECT_FLOAT_EQ(band->patch_margin(0), 40);
  EXPECT_FLOAT_EQ(band->patch_margin(1), 0);

  auto crest = theme.crest(4, "e1", 44);
  // The caller gives the height and the width follows from the picture's proportions: 44 x 112 /
  // 129 is about 38.2. The background is then placed relative to that width, at about 6.5, and is
  // 31.68 high.
  EXPECT_NEAR(crest->size().x, 44 * 112.0 / 129.0, 1e-3);
  auto* bg = crest->find<TextureRect>("bg");
  ASSERT_TRUE(bg && bg->texture());
  EXPECT_EQ(bg->texture()->name().find("ig_crest_bg_e1") != std::string::npos, true) << bg->texture()->name();
  EXPECT_NEAR(bg->position().x, crest->size().x * 0.17, 1e-3);
  EXPECT_NEAR(bg->size().y, 44 * 0.72, 1e-3);
  auto* rank = crest->find<Label>("Rank");
  ASSERT_TRUE(rank);
  EXPECT_EQ(rank->text(), "II");
  EXPECT_EQ(rank->font_size(), 16);  // 44 x 0.38, whole part

  auto pill = theme.pill("7", {10, 20}, 46);
  // 46 x 95 / 115 makes the pill 38 wide.
  EXPECT_NEAR(pill->size().x, 46 * 95.0 / 115.0, 1e-3);
  EXPECT_EQ(pill->position().x, 10);
  ASSERT_TRUE(pill->find<Label>("Value"));
  EXPECT_EQ(pill->find<Label>("Value")->text(), "7");

  auto field = theme.field("Rechercher", 300, 56);
  auto* edit = field->find<LineEdit>("Edit");
  ASSERT_TRUE(edit);
  EXPECT_NEAR(edit->position().x, 42, 1e-3);
  // The text area is what the 300 wide field leaves after 42 on the left and 14 on the right, so
  // 244.
  EXPECT_NEAR(edit->size().x, 300 - 42 - 14, 1e-3);

  CosmeticArt art(ASSETS);
  KingAvatar kings(art, std::string(VH_SOURCE_DATA_DIR) + "/king_pieces.json");
  auto avatar = kings.framed_avatar(theme, Value(), 12, 100);
  ASSERT_TRUE(avatar->find<Label>("Level"));
  EXPECT_EQ(avatar->find<Label>("Level")->text(), "12");
  // An empty Value as the king's description still yields a head picture.
  EXPECT_TRUE(avatar->find<TextureRect>("head")->texture());
  EXPECT_FALSE(kings.framed_avatar(theme, Value(), 0, 100)->find_child("Level")) << "no shield at level 0";

  auto tab = theme.skin_tab("hg_emote_gg");
  // The arrow is a child from the start and selecting the tab only shows it, so code can look it
  // up in either state.
  ASSERT_TRUE(tab->find_child("arrow"));
  EXPECT_FALSE(tab->find_child("arrow")->visible());
  theme.skin_tab_state(tab.get(), "hg_emote_sad", true);
  EXPECT_TRUE(tab->find_child("arrow")->visible());
  theme.skin_tab_state(nullptr, "x", true);  // ignored

  auto pill_tab = theme.pill_tab("Solo");
  EXPECT_EQ(pill_tab->style(ButtonLook::Normal).kind, StyleBox::Kind::Empty) << "built in the off state";
  theme.pill_tab_state(pill_tab.get(), true);
  EXPECT_EQ(pill_tab->style(ButtonLook::Normal).kind, StyleBox::Kind::Texture);
  // Hover brightens the picture by a factor above 1, and the pressed look of the plate button
  // below darkens it with one under 1.
  EXPECT_FLOAT_EQ(pill_tab->style(ButtonLook::Hover).modulate.r, 1.12f);

  auto pb = theme.plate_button("JOUER", 28);
  EXPECT_FLOAT_EQ(pb->custom_minimum_size().y, 56);
  EXPECT_FLOAT_EQ(pb->style(ButtonLook::Normal).patch_margin[0], 28);
  EXPECT_FLOAT_EQ(pb->style(ButtonLook::Pressed).modulate.g, 0.85f);

  const StyleBox ps = UiTheme::panel_style();
  EXPECT_FLOAT_EQ(ps.border[3], 5);
  EXPECT_FLOAT_EQ(ps.border[1], 3);
}

// The kit connects its click inside the builder, before the caller holds the button, so it runs
// ahead of any handler added afterwards. The close button gets the same click with no caller
// handler, which accounts for the third entry.
TEST_F(WidgetKit, ButtonsClickBeforeTheCallersHandlerAndDisplaysLetTheMouseThrough) {
  std::vector<std::string> order;
  theme.click_sound() = [&] { order.push_back("click"); };
  auto b = theme.button("OK", 20);
  b->pressed.connect([&] { order.push_back("caller"); });
  b->pressed.emit();
  auto close = theme.close_button();
  close->pressed.emit();
  EXPECT_EQ(order, (std::vector<std::string>{"click", "caller", "click"}));
  EXPECT_EQ(theme.label("x", 12)->mouse_filter(), MouseFilter::Ignore);
  EXPECT_EQ(theme.crest(0)->mouse_filter(), MouseFilter::Ignore);
}

TEST_F(WidgetKit, TheLifeBarCutsItsFillAtTheRatio) {
  LifeBar bar(theme, "castle", "a0");
  bar.set_size({720, 60});  // twice the empty picture (360 x 30)
  bar.set_ratio(0.5);
  DrawList d;
  bar.draw(d);
  // The empty picture is painted first and the fill over it, so the order of the two commands
  // matters.
  ASSERT_EQ(d.commands().size(), 2u);
  const DrawCommand& empty = d.commands()[0];
  EXPECT_EQ(empty.rect.size.x, 720);
  const DrawCommand& fill = d.commands()[1];
  const auto fill_tex = theme.tex("ig_bar_castle_a0");
  // The bar is twice the size of its empty picture, and the fill is scaled by that same factor
  // rather than stretched to the bar's own size.
  const float fw = fill_tex->width() * 2.0f, fh = fill_tex->height() * 2.0f;
  EXPECT_NEAR(fill.rect.pos.x, (720 - fw) / 2, 1e-3) << "centred in the empty bar";
  EXPECT_NEAR(fill.rect.pos.y, (60 - fh) / 2, 1e-3);
  EXPECT_NEAR(fill.rect.size.x, fw * 0.5, 1e-3);
  // The source and the destination widths are both halved, so the scale stays at 2 and the art
  // keeps its shape.
  EXPECT_NEAR(fill.src.size.x, fill_tex->width() * 0.5, 1e-3) << "cut, not squeezed";

  // A ratio below zero is held at 0, and an empty life then paints the empty picture alone, with
  // no zero-width fill command.
  bar.set_ratio(-3);
  EXPECT_EQ(bar.ratio(), 0);
  DrawList zero;
  bar.draw(zero);
  EXPECT_EQ(zero.commands().size(), 1u);
  LifeBar unknown(theme, "nofamily");
  DrawList none;
  unknown.draw(none);
  EXPECT_TRUE(none.empty()) << "a missing picture paints nothing";
}

// Gathers names from literal tex("...") calls in the client sources, then adds by hand those put
// together at run time, which the pattern cannot see. A builder that composes a new name needs an
// entry here, or its picture goes unchecked.
TEST_F(WidgetKit, EveryPictureTheClientAsksForWasMadeByTheBuild) {
  std::vector<std::string> names;
  // The kit's lookups, not the map pictures' own (under assets/map).
  const std::regex call(R"((?:^|[^_A-Za-z0-9])tex\(\"([A-Za-z0-9_]+)\"\))");
  for (const auto& e : fs::recursive_directory_iterator(std::string(VH_SOURCE_DATA_DIR) + "/../client")) {
    // The text needs a named variable: the regex iterators keep pointing into it for the whole
    // inner loop.
    const std::string text = read_text_file(e.path().string());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it)
      names.push_back((*it)[1].str());
  }
  // Names the kit composes: its builders' pictures and the families.
  for (const char* n : {"hg_plate", "hg_plate_small", "btn_blue_gold", "hg_btn_red", "hg_btn_blue", "hg_btn_red_empty",
                        "hg_close_white", "hg_search", "badge_blue", "avatar_bg", "avatar_frame", "avatar_lvl",
                        "hg_cell_icon_bg", "hg_arrow_sel", "hg_tab_pill", "hg_modal_band", "hg_group_dot", "hg_cell"})
    names.push_back(n);
  for (const std::string& tier : UiTheme::TIERS()) names.push_back("ig_crest_" + tier);
  for (bool friendly : {true, false})
    for (int rank = 0; rank < 3; ++rank) {
      // Two sides and three ranks make six shades, each with one crest background and three bars:
      // 24 names.
      const std::string shade = UiTheme::shade_suffix(rank, friendly);
      names.push_back("ig_crest_bg_" + shade);
      for (const char* family : {"small", "castle", "camp"}) names.push_back(std::string("ig_bar_") + family + "_" + shade);
    }
  for (const char* family : {"small", "castle", "camp"}) names.push_back(std::string("ig_bar_") + family + "_empty");
  Emotes emotes(std::string(VH_SOURCE_DATA_DIR) + "/emotes.json");
  for (const Value& e : emotes.all()) names.push_back("hg_emote_" + read_text(e, "id"));
  // Repeated names are kept, so this counts mentions and not distinct pictures.
  EXPECT_GT(names.size(), 50u);
  // Looks at the files directly, and a miss does not stop the loop, so one run reports every
  // absent picture.
  for (const std::string& n : names) EXPECT_TRUE(fs::exists(ASSETS + "/ui/" + n + ".png")) << n;
}

TEST_F(WidgetKit, TheFontsCoverEveryCharacterOfTheTexts) {
  for (const char* name : {"lilita_one", "luckiest_guy", "plz"}) {
    ASSERT_TRUE(theme.font(name)) << name;
    EXPECT_TRUE(theme.font(name)->valid()) << name;
  }
  const auto& fallbacks = theme.font("plz")->fallbacks();
  EXPECT_NE(std::find(fallbacks.begin(), fallbacks.end(), theme.font("lilita_one")), fallbacks.end())
      << "plz falls back on lilita_one";
  // A font listed among its own fallbacks could send a recursive glyph search round without end.
  for (const auto& f : theme.font("lilita_one")->fallbacks())
    EXPECT_NE(f, theme.font("lilita_one")) << "lilita_one does not fall back on itself";
  const Value en = parse_json(read_text_file(std::string(VH_SOURCE_DATA_DIR) + "/i18n/en.json"));
  std::string all;
  // The keys are the French source texts and the values their English translations, so joining
  // both covers the two languages in one pass.
  for (const auto& [k, v] : en.items()) all += k + (v.is_string() ? v.get<std::string>() : "");
  const auto plz = theme.font("plz");
  const auto lilita = theme.font("lilita_one");
  for (char32_t cp : utf8::decode(all)) {
    if (cp == '\n' || cp == ' ') continue;
    // Either font will do, since plz falls back on lilita_one. The cast makes a failure print the
    // code point as a hexadecimal number.
    EXPECT_TRUE(plz->has_glyph(cp) || lilita->has_glyph(cp)) << "U+" << std::hex << static_cast<uint32_t>(cp);
  }
}

/// Counts the tree's language notices.
struct LanguageWatcher : Node {
  explicit LanguageWatcher(int* count) : Node("Watcher"), count_(count) {}
  void notice(Notice n) override {
    if (n == Notice::LanguageChanged) ++*count_;
  }
  // Borrowed, not owned: the counter must outlive the node, which is why the test declares its
  // counters before the tree.
  int* count_;
};

TEST_F(WidgetKit, AChangeOfLanguageIsNoticedInTheTreeOnly) {
  int relabelled = 0;
  int outside = 0;
  SceneTree tree;
  tree.root().make_child<LanguageWatcher>(&relabelled);
  auto* leaving = tree.root().make_child<LanguageWatcher>(&outside);
  // detach() hands over the node, and holding it here keeps the watcher alive, so a zero count
  // means it was not notified and not that it was destroyed.
  auto gone = leaving->detach();
  EXPECT_TRUE(change_language(i18n, &tree, "en", false));
  EXPECT_TRUE(change_language(i18n, &tree, "fr", false));
  EXPECT_FALSE(change_language(i18n, &tree, "de", false)) << "a locale not offered is ignored";
  // Two accepted changes give two notices; the refused "de" adds none.
  EXPECT_EQ(relabelled, 2);
  EXPECT_EQ(outside, 0) << "a node that left the tree is told nothing";
}

TEST_F(WidgetKit, ALabelsFixedTextFollowsTheLanguage) {
  SceneTree tree;
  // The binding must live as long as the labels are to be translated, since it is what connects
  // the controls to this i18n.
  LanguageBinding binding(i18n);
  // The label keeps its French source text and translates it when shown, which is how it can
  // return to "REJOINDRE" after English.
  auto* label = tree.root().make_child<Label>("join", "REJOINDRE");
  EXPECT_EQ(label->shown_text(), "REJOINDRE");
  change_language(i18n, &tree, "en", false);
  EXPECT_EQ(label->shown_text(), "JOIN");
  change_language(i18n, &tree, "fr", false);
  EXPECT_EQ(label->shown_text(), "REJOINDRE");
  label->set_auto_translate(false);
  change_language(i18n, &tree, "en", false);
  EXPECT_EQ(label->shown_text(), "REJOINDRE") << "a label that does not translate keeps its text";
}

TEST_F(WidgetKit, LanguageBindingsMayEndInAnyOrder) {
  // Two clients' services in English with catalogues of their own: while a
  // binding lives the controls translate through its service; once none
  // does, they show the source text, never a translation of a service gone.
  fs::create_directories(dir.file("i18n"));
  // The unnamed stream closes at the end of this statement, so the catalogue is fully written
  // before the second service reads it.
  std::ofstream(dir.file("i18n/en.json")) << R"({"REJOINDRE": "ENTER"})";
  i18n.apply("en", false);
  for (bool first_ends_first : {false, true}) {
    SCOPED_TRACE(first_ends_first ? "the first binding ends first" : "the last binding ends first");
    // Built anew in each round and declared ahead of the bindings, so it outlives the one that
    // uses it. Its different word, "ENTER" against "JOIN", shows which service answered.
    I18n other_service(dir.str(), settings);
    other_service.apply("en", false);
    auto first = std::make_unique<LanguageBinding>(i18n);
    auto last = std::make_unique<LanguageBinding>(other_service);
    EXPECT_EQ(Theme::translate("REJOINDRE"), "ENTER") << "the last binding translates";
    if (first_ends_first) {
      first.reset();
      EXPECT_EQ(Theme::translate("REJOINDRE"), "ENTER") << "the living binding stays";
      last.reset();
    } else {
      last.reset();
      EXPECT_EQ(Theme::translate("REJOINDRE"), "JOIN") << "the one it replaced comes back";
      first.reset();
    }
    EXPECT_EQ(Theme::translate("REJOINDRE"), "REJOINDRE");
  }
}

TEST_F(WidgetKit, TheKitsGalleryPageRendersEveryBuilderHeadless) {
  auto display = Display::open({1920, 1080, true});
  ASSERT_TRUE(display);
  SceneTree tree;
  display->attach(tree);
  Emotes emotes(std::string(VH_SOURCE_DATA_DIR) + "/emotes.json");
  CosmeticArt art(ASSETS);
  KingAvatar kings(art, std::string(VH_SOURCE_DATA_DIR) + "/king_pieces.json");
  // The context holds plain pointers to these locals and to the fixture's members, which therefore
  // have to stay alive while the page is in use.
  ClientContext context;
  context.emotes = &emotes;
  context.cosmetic_art = &art;
  context.kings = &kings;
  context.theme = &theme;
  context.i18n = &i18n;
  KitGallery::build(tree, context);
  // Runs one frame with no time passing before the page is rendered and captured.
  tree.frame(0);
  display->render();
  const Image img = display->capture();
  std::set<uint32_t> seen;
  // Sampling one pixel in seven each way keeps the scan short; at 1920 x 1080 that is 275 x 155
  // points, still plenty to count colours.
  for (int y = 0; y < img.height(); y += 7)
    for (int x = 0; x < img.width(); x += 7) {
      const Rgba p = img.at(x, y);
      // Packs red, green and blue into one number and leaves alpha out, so only visible colour
      // differences count.
      seen.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
    }
  EXPECT_GT(seen.size(), 300u) << "the page shows the kit's art, not a blank canvas";
  auto* cards = tree.root().get_node("kit/page/scroll/cards");
  ASSERT_NE(cards, nullptr);
  EXPECT_EQ(cards->child_count(), 7u);
  // Every picture the page asked for exists.
  for (const std::string& name : theme.asked_pictures()) EXPECT_TRUE(theme.tex(name)) << name;
}

}  // namespace
}  // namespace vh
