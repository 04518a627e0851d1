#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Rect2.h"

namespace vh::ui {

/// Integer pixel rectangle inside an image.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

/// One RGBA pixel, straight (not premultiplied) alpha.
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(Rgba, Rgba) = default;
};

/// A CPU-side RGBA picture used for composition (portraits, banners):
/// blending with clipping, region copies, tinting, trimming and scaling.
class Image {
 public:
  Image() = default;
  Image(int w, int h, Rgba fill = {});

  int width() const { return w_; }
  int height() const { return h_; }
  bool empty() const { return w_ <= 0 || h_ <= 0; }
  Rgba at(int x, int y) const { return px_[size_t(y) * w_ + x]; }
  void set(int x, int y, Rgba c) { px_[size_t(y) * w_ + x] = c; }
  const std::vector<Rgba>& pixels() const { return px_; }
  std::vector<Rgba>& pixels() { return px_; }

  /// Loads PNG, JPEG or WebP; an empty image when the file cannot be read.
  static Image load(const std::string& path);
  /// Writes a PNG; false when it could not be written, with the writer's
  /// own reason in `error` when one is given.
  bool save_png(const std::string& path, std::string* error = nullptr) const;

  /// A copy of the region (clipped to the image).
  Image region(PixelRect r) const;
  /// Draws `src` with its top-left at (x, y), alpha-blended over this image,
  /// clipped to both images.
  void blend(const Image& src, int x, int y);
  /// Multiplies every pixel by the colour (components 0..1).
  void tint(Color c);
  /// Sets every pixel to its grey level (luminance), keeping alpha.
  void grey_out();
  /// The smallest rectangle holding every pixel with alpha above
  /// `threshold`; empty when the image is fully transparent.
  PixelRect opaque_bounds(uint8_t threshold = 0) const;
  /// A copy cut to `opaque_bounds`.
  Image trimmed(uint8_t threshold = 0) const;
  /// A resized copy, filtered with a Lanczos-3 kernel (on premultiplied
  /// colours, so transparent borders do not darken).
  Image scaled(int new_w, int new_h) const;
  /// A white shape of the opaque pixels grown by `grow` pixels on every
  /// side, on a canvas enlarged by `grow` around the image.
  Image silhouette(int grow, Rgba color = {255, 255, 255, 255}) const;

 private:
  int w_ = 0, h_ = 0;
  std::vector<Rgba> px_;
};

}  // namespace vh::ui
