#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Image.h"
#include "platform/Vec2.h"

namespace vh::ui {

/// A picture that can be drawn: CPU pixels, uploaded to the renderer
/// lazily (again after each change of the pixels). Textures are shared by
/// pointer; `TextureBank` gives the same object for the same name.
class Texture {
 public:
  Texture(std::string name, Image image);

  const std::string& name() const { return name_; }
  int width() const { return image_.width(); }
  int height() const { return image_.height(); }
  Vec2 size() const { return {float(width()), float(height())}; }
  const Image& image() const { return image_; }
  /// Replaces the pixels; the renderer uploads them again.
  void set_image(Image image);
  /// A number unique to this texture for the whole run (renderer caches).
  uint64_t id() const { return id_; }
  /// Increases with every change of the pixels.
  uint64_t version() const { return version_; }

  static std::shared_ptr<Texture> from_image(std::string name, Image image) {
    return std::make_shared<Texture>(std::move(name), std::move(image));
  }

 private:
  std::string name_;
  Image image_;
  uint64_t id_;
  uint64_t version_ = 1;
};

}  // namespace vh::ui
