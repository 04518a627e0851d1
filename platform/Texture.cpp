/*
 * Numbers textures from one shared counter and tracks replacements of their pixels.
 */
#include "platform/Texture.h"

namespace vh::ui {

namespace {
uint64_t next_texture_id() {
  static uint64_t next = 1;
  return next++;
}
}  // namespace

Texture::Texture(std::string name, Image image)
    : name_(std::move(name)), image_(std::move(image)), id_(next_texture_id()) {}

void Texture::set_image(Image image) {
  // The id stays the same, so a cache must compare versions to notice new pixels.
  image_ = std::move(image);
  ++version_;
}

}  // namespace vh::ui
