#pragma once
// What the king portraits and the banners share to turn catalogue layers
// into pictures: the decoded piece pictures of one assets folder (one per
// asset path, failures remembered), thumbnails, the layering of pieces on a
// canvas, and the trimming and Lanczos sizing of the result.

#include <map>
#include <memory>
#include <string>

#include "core/CosmeticCatalog.h"
#include "platform/Color.h"
#include "platform/Image.h"
#include "platform/Texture.h"

namespace vh::client {

/// A decoded piece picture, kept cut to its visible part: `image` is the
/// part of the `width` x `height` file picture that starts at (dx, dy).
struct PiecePicture {
  ui::Image image;
  int dx = 0, dy = 0;
  int width = 0, height = 0;
};

class CosmeticArt {
 public:
  /// The pictures of that assets folder (the packaged one when empty).
  explicit CosmeticArt(const std::string& assets_dir = {});
  CosmeticArt(const CosmeticArt&) = delete;
  CosmeticArt& operator=(const CosmeticArt&) = delete;

  /// The assets folder the paths are read under.
  const std::string& assets_dir() const { return assets_dir_; }
  /// The decoded picture of an asset path; null when the path is empty,
  /// leaves the assets folder or yields no picture. Kept for the run.
  const PiecePicture* picture(const std::string& asset_path);
  /// The texture of an asset path (same object for the same path); null
  /// when it yields no picture.
  std::shared_ptr<ui::Texture> texture(const std::string& asset_path);
  /// Forgets every decoded picture and texture.
  void clear();

  /// Draws a piece's picture on a canvas that shows the part `view` of the
  /// composition canvas `canvas_w` x `canvas_h`, with its top-left at
  /// (x, y) of the composition canvas; what falls outside the composition
  /// canvas is lost, as on the full canvas.
  static void blend_layer(ui::Image& target, ui::PixelRect view, int canvas_w, int canvas_h,
                          const PiecePicture& piece, int x, int y);
  /// Cut to the smallest rectangle holding every pixel that is not fully
  /// transparent; a fully transparent picture is left whole.
  static ui::Image trim(const ui::Image& picture);
  /// Exactly `height` rows, the width in proportion (at least 1 column).
  static ui::Image to_height(const ui::Image& picture, int height);
  /// The longer side `px`, proportions kept (each side at least 1).
  static ui::Image to_longer_side(const ui::Image& picture, int px);

  static ui::Color color(cosmetics::Rgba8 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

 private:
  std::string assets_dir_;
  std::map<std::string, std::unique_ptr<PiecePicture>, std::less<>> pictures_;  // null: no picture
  std::map<std::string, std::shared_ptr<ui::Texture>, std::less<>> textures_;
};

}  // namespace vh::client
