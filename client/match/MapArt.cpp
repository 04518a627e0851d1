/*
 * Joins a folder prefix fixed at construction with a name and an extension, and keeps the result
 * of the first search.
 */
#include "client/match/MapArt.h"

#include <filesystem>

#include "core/ProgramPaths.h"

namespace vh::client {

MapArt::MapArt(const std::string& assets_dir)
    : dir_((assets_dir.empty() ? packaged_assets_dir() : assets_dir) + "/map/") {}

std::shared_ptr<ui::Texture> MapArt::get(const std::string& name) {
  auto it = found_.find(name);
  if (it != found_.end()) return it->second;
  std::shared_ptr<ui::Texture> tex;
  for (const char* ext : {".png", ".jpg", ".webp"}) {
    const std::string path = dir_ + name + ext;
    // Extensions are tried in order, so a .png hides a .jpg of the same name.
    if (!std::filesystem::exists(path)) continue;
    tex = bank_.get(path);
    break;
  }
  found_.emplace(name, tex);
  return tex;
}

}  // namespace vh::client
