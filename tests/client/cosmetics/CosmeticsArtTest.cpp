// King portraits and banners composed from the generated piece pictures:
// pixel probes (tinted masks, the crown on its hair, the head region), the
// sizes asked by callers, the cache (same object, bounded, least recently
// used dropped first), the ready-made kings and a missing catalogue.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "client/cosmetics/CosmeticArt.h"
#include "client/cosmetics/KingAvatar.h"
#include "client/cosmetics/KingSkins.h"
#include "client/cosmetics/KitGallery.h"
#include "client/cosmetics/StandardBanner.h"
#include "client/kit/UiTheme.h"
#include "platform/Display.h"
#include "platform/SceneTree.h"
#include "platform/TextureRect.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using namespace client;
using namespace vh::ui;

const std::string ASSETS = std::string(VH_BUILD_DIR) + "/assets";
const std::string DATA = VH_SOURCE_DATA_DIR;

class Portraits : public ::testing::Test {
 protected:
  void SetUp() override {
    UiTheme::set_assets_dir(ASSETS);
  }

  Value king_with(std::initializer_list<std::pair<const char*, const char*>> changes) const {
    Value c = kings.default_config();
    for (const auto& [k, v] : changes) c[k] = v;
    return c;
  }
  /// Every layer of the king catalogue but those kept.
  std::vector<std::string> all_but(std::initializer_list<const char*> kept) const {
    std::vector<std::string> skip;
    for (const std::string& l : kings.catalog().layers())
      if (std::find(kept.begin(), kept.end(), l) == kept.end()) skip.push_back(l);
    return skip;
  }
  /// The "tint" of a colour entry: the colour its masks are drawn in.
  static Rgba tint_of(const Value& colours, const std::string& id) {
    for (const Value& e : colours)
      if (read_text(e, "id") == id) {
        auto c = cosmetics::parse_color(read_text(e, "tint"));
        if (c) return {c->r, c->g, c->b, c->a};
      }
    ADD_FAILURE() << "no tint for " << id;
    return {};
  }
  static bool near(Rgba a, Rgba b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
           std::abs(a.a - b.a) <= tol;
  }
  CosmeticArt art{ASSETS};
  KingAvatar kings{art, DATA + "/king_pieces.json"};
  StandardBanner banners{art, DATA + "/standard.json"};
  KingSkins skins{art, DATA + "/skins.json"};
  static int count_near(const Image& img, Rgba c, int tol) {
    int n = 0;
    for (const Rgba& p : img.pixels()) n += p.a == 255 && near(p, c, tol);
    return n;
  }
};

TEST_F(Portraits, TintedMasksTakeTheirColour) {
  // The middle of the face shows the skin colour itself, for every skin and face.
  for (const Value& skin : kings.colors("skin"))
    for (const Value& face : kings.pieces("face")) {
      const std::string id = read_text(skin, "id");
      SCOPED_TRACE(id + " " + read_text(face, "id"));
      const Image img = kings.compose(king_with({{"skin", id.c_str()}, {"face", read_text(face, "id").c_str()}}),
                                            all_but({"face"}));
      EXPECT_TRUE(near(img.at(300, 300), tint_of(kings.colors("skin"), id), 4));
    }
  // The flag shows its cloth, shaded by its folds but never another colour.
  for (const Value& cloth : banners.colors()) {
    const std::string id = read_text(cloth, "id");
    SCOPED_TRACE(id);
    const Rgba want = tint_of(banners.colors(), id);
    const Image img = banners.compose(Value{{"cloth", id}, {"emblem", ""}});
    for (int x : {140, 250, 330, 470}) {
      const Rgba p = img.at(x, 300);
      EXPECT_EQ(p.a, 255);
      for (auto [got, full] : {std::pair{p.r, want.r}, std::pair{p.g, want.g}, std::pair{p.b, want.b}}) {
        EXPECT_LE(got, full + 3) << "x " << x;
        EXPECT_GE(got, full * 0.88 - 3) << "x " << x;
      }
    }
  }
}

TEST_F(Portraits, TheCrownRestsOnTheHairsRow) {
  for (const Value& hair : kings.pieces("hair"))
    for (const Value& crown : kings.pieces("crown")) {
      const std::string h = read_text(hair, "id"), c = read_text(crown, "id");
      SCOPED_TRACE(h + " " + c);
      const Value config = king_with({{"hair", h.c_str()}, {"crown", c.c_str()}});
      const Value hv = kings.variant("hair", config), cv = kings.variant("crown", config);
      ASSERT_TRUE(has_key(hv, "crown_y"));
      const int crown_y = int(read_whole(hv, "crown_y", 0));
      const PiecePicture* pic = art.picture(read_text(cv, "tex"));
      ASSERT_NE(pic, nullptr);
      const PixelRect box = kings.compose(config, all_but({"crown"})).opaque_bounds();
      // The picture's lower edge on the hair's row, whatever the crown's
      // height; across, the crown's own offset.
      const Image file = Image::load(ASSETS + "/" + read_text(cv, "tex"));
      const PixelRect own = file.opaque_bounds();
      const int off_x = int(whole_of(member(cv, "off")[0], 0));
      EXPECT_EQ(box, (PixelRect{off_x + own.x, crown_y - file.height() + own.y, own.w, own.h}));
      EXPECT_GE(own.y + own.h, file.height() - 4) << "the crown's art reaches its lower edge";
      EXPECT_EQ(pic->height, file.height());
    }
}

TEST_F(Portraits, EveryOutfitShowsTheWholeKingOnTwoFeet) {
  // Each body in each outfit colour: a figure much taller than wide, whose
  // lowest rows are two separate boots, not a bust cut flat.
  for (const Value& body : kings.pieces("body"))
    for (const Value& outfit : kings.colors("outfit")) {
      const std::string id = read_text(body, "id"), colour = read_text(outfit, "id");
      SCOPED_TRACE(id + " " + colour);
      const Image img = kings.compose(king_with({{"body", id.c_str()}, {"outfit", colour.c_str()}}));
      const PixelRect box = img.opaque_bounds();
      EXPECT_GT(box.h, box.w * 3 / 2);
      const int row = box.y + box.h - box.h / 50;
      int runs = 0, width = 0;
      for (int x = box.x; x < box.x + box.w; ++x) {
        const bool on = img.at(x, row).a > 128;
        width += on;
        runs += on && (x == box.x || img.at(x - 1, row).a <= 128);
      }
      EXPECT_EQ(runs, 2) << "two feet";
      EXPECT_LT(width, box.w * 2 / 3);
    }
}

TEST_F(Portraits, EveryCrownHasAPaleRim) {
  // Dark metal must still read against the evening sky: the pixels along
  // each crown's silhouette are pale.
  for (const Value& crown : kings.pieces("crown")) {
    SCOPED_TRACE(read_text(crown, "id"));
    const Image img = Image::load(ASSETS + "/" + read_text(member(member(crown, "variants"), ""), "tex"));
    ASSERT_GT(img.width(), 0);
    // The silhouette: opaque pixels beside a see-through one.
    int edge = 0, pale = 0;
    for (int y = 1; y + 1 < img.height(); ++y)
      for (int x = 1; x + 1 < img.width(); ++x) {
        const Rgba p = img.at(x, y);
        if (p.a < 128) continue;
        if (img.at(x - 1, y).a >= 128 && img.at(x + 1, y).a >= 128 && img.at(x, y - 1).a >= 128 &&
            img.at(x, y + 1).a >= 128)
          continue;
        ++edge;
        pale += (p.r + p.g + p.b) / 3 > 200;
      }
    EXPECT_GT(edge, 0);
    EXPECT_GT(pale, edge * 9 / 10);
  }
}

TEST_F(Portraits, TheHeadIsCutFromTheHeadRegion) {
  // A purple outfit: that colour is on the body and nowhere in the head.
  const Value config = king_with({{"outfit", "pourpre"}});
  const Rgba purple = tint_of(kings.colors("outfit"), "pourpre");
  auto head = kings.head_texture(config, 0);
  auto body = kings.body_texture(config, 0);
  ASSERT_TRUE(head && body);
  EXPECT_GT(count_near(body->image(), purple, 6), 1000);
  EXPECT_EQ(count_near(head->image(), purple, 6), 0);
  const cosmetics::Region r = kings.catalog().head();
  EXPECT_LE(head->width(), r.w);
  EXPECT_LE(head->height(), r.h);
  // Trimmed: every edge touches an opaque pixel.
  EXPECT_EQ(head->image().opaque_bounds(), (PixelRect{0, 0, head->width(), head->height()}));
  // The crowned head is the bare one with the crown above it.
  auto bare = kings.head_texture(config, 0, true);
  EXPECT_EQ(bare->width(), head->width());
  EXPECT_LT(bare->height(), head->height());
}

TEST_F(Portraits, SizesAndTheSameObjectForTheSameKing) {
  const Value dread = kings.preset("king_dread");
  auto a = kings.head_of(Value("king_dread"));
  ASSERT_TRUE(a);
  EXPECT_EQ(std::max(a->width(), a->height()), KingAvatar::HEAD_PX);
  EXPECT_EQ(kings.head_of(Value("king_dread")), a);
  EXPECT_EQ(kings.head_of(Value(kings.pack(dread))), a);
  EXPECT_EQ(kings.head_of(dread), a);
  EXPECT_EQ(kings.head_texture(dread), a);
  EXPECT_NE(kings.head_texture(dread, KingAvatar::HEAD_PX, true), a);
  // Unknown sources show the default king.
  EXPECT_EQ(kings.head_of(Value("nobody")), kings.head_of(Value("")));

  for (const int h : {0, 150, 300, 620}) {
    auto body = kings.body_texture(dread, h);
    ASSERT_TRUE(body);
    if (h > 0) {
      EXPECT_EQ(body->height(), h);
    } else {
      const PixelRect natural = kings.compose(dread).opaque_bounds();
      EXPECT_EQ(body->width(), natural.w);
      EXPECT_EQ(body->height(), natural.h);
    }
  }
  for (const auto& [id, preset] : object_at(kings.catalog().root(), "presets").items()) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(kings.body_texture(preset, 200));
    EXPECT_TRUE(kings.head_of(Value(id)));
    EXPECT_GT(kings.accent_of(Value(id)).a, 0);
  }
  // A beardless king composes without a beard: the chin shows the neck's skin.
  const Image bearded = kings.compose(kings.default_config());
  const Image beardless = kings.compose(king_with({{"beard", ""}}));
  const Rgba hair = tint_of(kings.colors("hair"), "chatain"), skin = tint_of(kings.colors("skin"), "clair");
  EXPECT_TRUE(near(bearded.at(300, 478), hair, 60));
  EXPECT_TRUE(near(beardless.at(300, 478), skin, 60));
  // Banners at the heights callers ask.
  for (const int h : {0, 220, 300, 660}) {
    auto b = banners.texture_of(Value("flag_2~vert~pole_3~emblem_lion"), h);
    ASSERT_TRUE(b);
    if (h > 0) {
      EXPECT_EQ(b->height(), h);
    }
  }
  for (const Value& flag : banners.pieces("flag"))
    for (const Value& cloth : banners.colors())
      EXPECT_TRUE(banners.texture(Value{{"flag", read_text(flag, "id")}, {"cloth", read_text(cloth, "id")}}))
          << read_text(flag, "id") << " " << read_text(cloth, "id");
}

TEST_F(Portraits, TheCacheIsBoundedAndDropsTheLeastRecentlyUsed) {
  kings.set_cache_bound(2);
  auto noble = kings.head_of(Value("king_noble"), 96);
  auto wise = kings.head_of(Value("king_wise"), 96);
  EXPECT_EQ(kings.head_of(Value("king_noble"), 96), noble);  // noble is now the most recent
  auto sun = kings.head_of(Value("king_sun"), 96);           // drops wise
  EXPECT_EQ(kings.cache_size(), 2u);
  EXPECT_EQ(kings.head_of(Value("king_noble"), 96), noble);
  EXPECT_EQ(kings.head_of(Value("king_sun"), 96), sun);
  auto wise_again = kings.head_of(Value("king_wise"), 96);
  EXPECT_NE(wise_again, wise);
  EXPECT_EQ(wise_again->image().pixels(), wise->image().pixels());

  banners.set_cache_bound(1);
  auto b1 = banners.texture_of(Value("flag_2~or"));
  EXPECT_EQ(banners.texture_of(Value{{"flag", "flag_2"}, {"cloth", "or"}}, StandardBanner::BANNER_PX), b1);
  banners.texture_of(Value("flag_3~or"));
  EXPECT_NE(banners.texture_of(Value("flag_2~or")), b1);
}

TEST_F(Portraits, TheGalleryPageShowsEveryKingAndBanner) {
  auto display = Display::open({1920, 1080, true});
  ASSERT_TRUE(display);
  SceneTree tree;
  display->attach(tree);
  ClientContext context;
  context.skins = &skins;
  context.cosmetic_art = &art;
  context.kings = &kings;
  context.banners = &banners;
  KitGallery::build_cosmetics(tree, context);
  tree.frame(0);
  display->render();
  auto* cards = tree.root().get_node("cosmetics/page/scroll/cards");
  ASSERT_NE(cards, nullptr);
  EXPECT_EQ(cards->child_count(), 3u);
  // Every picture cell holds a composed picture.
  int pictures = 0;
  std::function<void(Node*)> walk = [&](Node* n) {
    if (n->name() == "picture") {
      ++pictures;
      auto* t = dynamic_cast<TextureRect*>(n);
      ASSERT_NE(t, nullptr);
      EXPECT_TRUE(t->texture()) << "an empty picture cell";
    }
    for (size_t i = 0; i < n->child_count(); ++i) walk(n->child(i));
  };
  walk(cards);
  EXPECT_EQ(pictures, 6 + 4 + 6);  // six kings, four heads, six banners
}

TEST(CosmeticPictures, TrimmingAndSizing) {
  Image dot(40, 30);
  dot.set(12, 7, {10, 20, 30, 1});
  dot.set(20, 9, {10, 20, 30, 255});
  EXPECT_EQ(CosmeticArt::trim(dot).width(), 9);
  EXPECT_EQ(CosmeticArt::trim(dot).height(), 3);
  // A fully transparent picture is left whole, and still sized.
  const Image clear(40, 30);
  EXPECT_EQ(CosmeticArt::trim(clear).width(), 40);
  EXPECT_EQ(CosmeticArt::to_height(clear, 15).width(), 20);
  // Sides rounded half away from zero, never below one pixel.
  EXPECT_EQ(CosmeticArt::to_height(Image(5, 2), 1).width(), 3);
  EXPECT_EQ(CosmeticArt::to_longer_side(Image(1, 300), 100).width(), 1);
  EXPECT_EQ(CosmeticArt::to_longer_side(Image(1, 300), 100).height(), 100);
  EXPECT_EQ(CosmeticArt::to_longer_side(Image(7, 3), 0).width(), 7);
}

TEST_F(Portraits, ReadyMadeKingsAndAMissingCatalogue) {
  EXPECT_EQ(skins.default_skin(), "king_base");
  EXPECT_EQ(skins.display_name("king_sun"), "Le Roi Soleil");
  EXPECT_EQ(skins.display_name("king_unknown"), "king_unknown");
  EXPECT_FALSE(skins.known("../king_base"));
  EXPECT_EQ(skins.portrait("../king_base"), nullptr);
  for (const std::string& id : skins.ids()) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(kings.preset(id).empty());
    auto portrait = skins.portrait(id);
    ASSERT_TRUE(portrait);
    EXPECT_EQ(skins.portrait(id), portrait);
    auto head = skins.head(id);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->width(), portrait->width());
    EXPECT_EQ(head->height(), int(std::lround(portrait->height() * 0.62)));
    EXPECT_GT(skins.accent(id).a, 0);
  }

  testing_support::ScratchDir dir;
  KingAvatar no_kings(art, dir.file("king_pieces.json"));
  StandardBanner no_banners(art, dir.file("standard.json"));
  EXPECT_EQ(no_kings.head_of(Value("king_base")), nullptr);
  EXPECT_EQ(no_kings.body_texture(Value(), 300), nullptr);
  EXPECT_EQ(no_kings.accent_of(Value("king_base")), kTransparent);
  EXPECT_EQ(no_banners.texture_of(Value("flag_2~or")), nullptr);
  // The widget kit's avatar still builds, with an empty head.
  EXPECT_TRUE(no_kings.framed_avatar(Value("king_base"), 3, 96));
}

}  // namespace
}  // namespace vh
