/*
 * Loads piece and thumbnail pictures from one assets folder and offers the pixel steps that turn
 * pieces into a finished picture. Paths pass plain_path() before they are joined to the folder,
 * and both lookups remember their result, a failure included, until clear(). A composer takes
 * pieces from picture(), draws them with blend_layer(), then passes the result through trim() and
 * one of the sizing methods.
 */
#include "client/cosmetics/CosmeticArt.h"

#include <cmath>
#include <map>

#include "core/ProgramPaths.h"
#include "platform/TextureBank.h"

namespace vh::client {

using namespace vh::ui;

namespace {

/// Only plain relative paths below the assets folder.
bool plain_path(const std::string& p) {
  if (p.empty() || p.front() == '/' || p.find('\\') != std::string::npos) return false;
  size_t start = 0;
  // The bound is <= so that a trailing slash yields one last empty part: "a/" is refused at start
  // 2, just as "a//b" is at its middle part.
  while (start <= p.size()) {
    const size_t cut = p.find('/', start);
    const std::string part = p.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (cut == std::string::npos) break;
    start = cut + 1;
  }
  return true;
}

}  // namespace

CosmeticArt::CosmeticArt(const std::string& assets_dir)
    : assets_dir_(assets_dir.empty() ? packaged_assets_dir() : assets_dir) {}

const PiecePicture* CosmeticArt::picture(const std::string& asset_path) {
  auto it = pictures_.find(asset_path);
  if (it != pictures_.end()) return it->second.get();
  std::unique_ptr<PiecePicture> pic;
  if (plain_path(asset_path)) {
    Image loaded = Image::load(assets_dir_ + "/" + asset_path);
    if (!loaded.empty()) {
      // Kept without its transparent border: blending then skips no pixels.
      pic = std::make_unique<PiecePicture>();
      pic->width = loaded.width(), pic->height = loaded.height();
      const PixelRect box = loaded.opaque_bounds();
      // A fully transparent file still gives an entry with its width and height, but with an empty
      // image, which blend_layer() skips.
      if (!box.empty()) {
        pic->dx = box.x, pic->dy = box.y;
        pic->image = loaded.region(box);
      }
    }
  }
  // A null entry is stored as well, so a bad path is tried once. The pointer handed out stays
  // valid while other paths are added, but not past clear().
  return pictures_.emplace(asset_path, std::move(pic)).first->second.get();
}

std::shared_ptr<Texture> CosmeticArt::texture(const std::string& asset_path) {
  auto it = textures_.find(asset_path);
  if (it != textures_.end()) return it->second;
  std::shared_ptr<Texture> tex;
  if (plain_path(asset_path)) {
    Image img = Image::load(assets_dir_ + "/" + asset_path);
    if (!img.empty()) tex = Texture::from_image(asset_path, std::move(img));
  }
  textures_.emplace(asset_path, tex);
  return tex;
}

void CosmeticArt::clear() {
  pictures_.clear();
  textures_.clear();
}

void CosmeticArt::blend_layer(Image& target, PixelRect view, int canvas_w, int canvas_h, const PiecePicture& piece,
                              int x, int y) {
  const Image& img = piece.image;
  x += piece.dx, y += piece.dy;
  // The part of the piece inside the composition canvas.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + img.width(), canvas_w), y1 = std::min(y + img.height(), canvas_h);
  if (x0 >= x1 || y0 >= y1) return;
  // A piece wholly inside the canvas is blended directly, without copying a region first.
  if (x0 == x && y0 == y && x1 == x + img.width() && y1 == y + img.height()) {
    target.blend(img, x - view.x, y - view.y);
  } else {
    // With x = -10 and a piece 50 wide, columns 10 to 49 are cut out and drawn from canvas column
    // 0.
    target.blend(img.region({x0 - x, y0 - y, x1 - x0, y1 - y0}), x0 - view.x, y0 - view.y);
  }
}

Image CosmeticArt::trim(const Image& picture) {
  const PixelRect box = picture.opaque_bounds();
  if (box.empty() || box == PixelRect{0, 0, picture.width(), picture.height()}) return picture;
  return picture.region(box);
}

Image CosmeticArt::to_height(const Image& picture, int height) {
  if (height <= 0 || picture.empty()) return picture;
  // A 100 x 300 picture at height 50 gets round(16.67) = 17 columns; the floor of 1 keeps a very
  // narrow one from vanishing.
  const int w = std::max(1L, std::lround(double(picture.width()) * height / picture.height()));
  if (w == picture.width() && height == picture.height()) return picture;
  return picture.scaled(w, height);
}

Image CosmeticArt::to_longer_side(const Image& picture, int px) {
  if (px <= 0 || picture.empty()) return picture;
  const double f = double(px) / std::max(picture.width(), picture.height());
  const int w = std::max(1L, std::lround(picture.width() * f)), h = std::max(1L, std::lround(picture.height() * f));
  if (w == picture.width() && h == picture.height()) return picture;
  return picture.scaled(w, h);
}

}  // namespace vh::client
