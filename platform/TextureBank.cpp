/*
 * Answers repeated requests for a path from a map instead of loading again.
 */
#include "platform/TextureBank.h"

namespace vh::ui {

std::shared_ptr<Texture> TextureBank::get(const std::string& path) {
  auto it = cache_.find(path);
  if (it != cache_.end()) return it->second;
  std::shared_ptr<Texture> tex;
  Image img = Image::load(path);
  if (!img.empty()) tex = Texture::from_image(path, std::move(img));
  // Null is stored too, so a failed path stays null until clear().
  cache_.emplace(path, tex);
  return tex;
}

}  // namespace vh::ui
