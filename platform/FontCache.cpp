/*
 * Opens each face on first request and hands out the same pointer afterwards; the cache owns it,
 * so callers must not close it.
 */
#include "platform/FontCache.h"

#include <SDL_ttf.h>

namespace vh::ui {

FontCache& FontCache::instance() {
  static FontCache cache;
  return cache;
}

FontCache::FontCache() { started_ = TTF_WasInit() > 0 || TTF_Init() == 0; }

FontCache::~FontCache() {
  for (auto& [key, f] : faces_)
    if (f) TTF_CloseFont(f);
  faces_.clear();
  if (started_) TTF_Quit();
}

TTF_Font* FontCache::face(const std::string& path, int size, int outline) {
  if (!started_ || size <= 0) return nullptr;
  auto key = std::make_tuple(path, size, outline);
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(path.c_str(), size);
  if (f) {
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    // The outline is a setting of the face itself, hence part of the key: the unoutlined face
    // stays unaffected.
    if (outline > 0) TTF_SetFontOutline(f, outline);
  }
  // Failures are stored as null, so a file that does not open is tried once per key.
  faces_.emplace(key, f);
  return f;
}

}  // namespace vh::ui
