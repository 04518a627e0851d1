#pragma once
// The map's pictures of one assets folder: assets/map/<name>.png (then .jpg,
// .webp), each decoded once and shared by every view and panel that asks;
// a name without a picture is remembered as missing.

#include <map>
#include <memory>
#include <string>

#include "platform/Texture.h"
#include "platform/TextureBank.h"

namespace vh::client {

class MapArt {
 public:
  /// The pictures of that assets folder (the packaged one when empty).
  explicit MapArt(const std::string& assets_dir = {});
  MapArt(const MapArt&) = delete;
  MapArt& operator=(const MapArt&) = delete;

  /// The picture of that name, or null; the answer, found or not, is kept.
  std::shared_ptr<ui::Texture> get(const std::string& name);

 private:
  std::string dir_;
  std::map<std::string, std::shared_ptr<ui::Texture>> found_;  // null: looked up and missing
  ui::TextureBank bank_;
};

}  // namespace vh::client
