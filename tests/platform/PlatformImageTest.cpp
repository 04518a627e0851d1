// CPU pictures for composition: blending with clipping, regions, tint,
// grey-out, trimming, high-quality scaling, silhouettes; the texture bank's
// identity and remembered failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Image.h"
#include "platform/TextureBank.h"

using namespace vh::ui;

namespace {
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kClear{0, 0, 0, 0};
}  // namespace

TEST(ImageTest, BlendClipsAndMixesByAlpha) {
  Image dst(4, 4, kBlue);
  Image src(3, 3, {255, 0, 0, 128});
  dst.blend(src, 2, -1);  // hangs over the right and top edges
  EXPECT_EQ(dst.at(1, 0), kBlue);
  Rgba mixed = dst.at(2, 0);
  EXPECT_NEAR(mixed.r, 128, 1);
  EXPECT_NEAR(mixed.b, 127, 1);
  EXPECT_EQ(mixed.a, 255);
  EXPECT_EQ(dst.at(3, 1), dst.at(2, 0));
  EXPECT_EQ(dst.at(3, 2), kBlue);
  // Over transparency the source colour stays and alpha adds up.
  Image empty(2, 2, kClear);
  empty.blend(Image(2, 2, {10, 20, 30, 100}), 0, 0);
  EXPECT_EQ(empty.at(0, 0), (Rgba{10, 20, 30, 100}));
}

TEST(ImageTest, RegionTintGreyAndTrim) {
  Image img(6, 5, kClear);
  img.set(2, 1, kRed);
  img.set(4, 3, {0, 255, 0, 40});
  EXPECT_EQ(img.opaque_bounds(), (PixelRect{2, 1, 3, 3}));
  EXPECT_EQ(img.opaque_bounds(50), (PixelRect{2, 1, 1, 1}));
  Image t = img.trimmed();
  EXPECT_EQ(t.width(), 3);
  EXPECT_EQ(t.at(0, 0), kRed);
  EXPECT_TRUE(Image(3, 3, kClear).opaque_bounds().empty());
  EXPECT_EQ(img.region({-2, -2, 5, 4}).width(), 3);  // clipped to the image

  Image tinted(1, 1, {200, 100, 50, 255});
  tinted.tint({0.5f, 1, 2, 0.5f});
  EXPECT_EQ(tinted.at(0, 0), (Rgba{100, 100, 100, 128}));
  Image grey(1, 1, kRed);
  grey.grey_out();
  EXPECT_EQ(grey.at(0, 0), (Rgba{76, 76, 76, 255}));
}

TEST(ImageTest, ScalingKeepsFlatColoursAndTransparentEdgesClean) {
  Image img(8, 8, kClear);
  for (int y = 2; y < 6; ++y)
    for (int x = 0; x < 8; ++x) img.set(x, y, kRed);
  Image down = img.scaled(4, 4);
  ASSERT_EQ(down.width(), 4);
  ASSERT_EQ(down.height(), 4);
  // Inside the band: pure red; near its edge the alpha falls but the
  // colour stays red (no dark fringe from the transparent pixels).
  EXPECT_EQ(down.at(1, 1).r, 255);
  EXPECT_GT(down.at(1, 1).a, 200);
  for (int y = 0; y < 4; ++y)
    if (down.at(1, y).a > 20) {
      EXPECT_GT(down.at(1, y).r, 240) << y;
    }
  Image up = Image(2, 2, kBlue).scaled(7, 5);
  for (const auto& p : up.pixels()) EXPECT_EQ(p, kBlue);
  EXPECT_TRUE(img.scaled(0, 3).empty());
}

TEST(ImageTest, SilhouetteGrowsTheOpaqueShape) {
  Image img(3, 3, kClear);
  img.set(1, 1, kRed);
  Image s = img.silhouette(2);
  ASSERT_EQ(s.width(), 7);
  EXPECT_EQ(s.at(3, 3), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(s.at(3, 1), (Rgba{255, 255, 255, 255}));  // 2 above
  EXPECT_EQ(s.at(1, 1).a, 0);                          // beyond the radius diagonally
  EXPECT_EQ(s.at(3, 0).a, 0);
}

TEST(ImageTest, AWriteThatFailsTellsTheWritersReason) {
  std::string why;
  EXPECT_FALSE(Image(2, 2, kRed).save_png("/nonexistent-folder/pic.png", &why));
  EXPECT_NE(why.find("/nonexistent-folder/pic.png"), std::string::npos) << why;
  why.clear();
  EXPECT_FALSE(Image().save_png("/tmp/never.png", &why));
  EXPECT_EQ(why, "the image is empty");
  EXPECT_FALSE(Image(1, 1, kRed).save_png("/nonexistent-folder/pic.png")) << "the reason is optional";
}

TEST(TextureBankTest, SameNameSameObjectAndMissesRemembered) {
  auto dir = std::filesystem::temp_directory_path() / ("vh_bank_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "pic.png").string();
  ASSERT_TRUE(Image(3, 2, kRed).save_png(path));
  TextureBank bank;
  auto a = bank.get(path);
  auto b = bank.get(path);
  ASSERT_TRUE(a);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->size(), (Vec2{3, 2}));
  EXPECT_EQ(a->image().at(0, 0), kRed);
  std::string missing = (dir / "none.png").string();
  EXPECT_FALSE(bank.get(missing));
  EXPECT_TRUE(bank.knows(missing));
  // Created afterwards, it is still a miss: nothing is retried.
  ASSERT_TRUE(Image(1, 1, kRed).save_png(missing));
  EXPECT_FALSE(bank.get(missing));
  std::filesystem::remove_all(dir);
}
