/*
 * Turns a banner configuration into a picture by stacking the catalogue's layers on one canvas,
 * trimming the result and scaling it to a height. The public texture calls differ only in how they
 * obtain a normalised configuration; both then go through texture_normalized, which looks in the
 * cache before composing. Calling compose bypasses that cache and draws afresh. The art object is
 * held by reference, so it must outlive this one.
 */
#include "client/cosmetics/StandardBanner.h"

#include "client/cosmetics/CosmeticArt.h"
#include "core/LruCache.h"

namespace vh::client {

using namespace vh::ui;
using cosmetics::CosmeticCatalog;
using cosmetics::Normalized;

StandardBanner::StandardBanner(CosmeticArt& art, const std::string& catalog_file)
    : StandardModel(catalog_file), art_(art) {}

Image StandardBanner::compose_normalized(const Normalized& config) {
  const CosmeticCatalog& c = StandardModel::catalog();
  const auto [w, h] = c.canvas();
  Image out(w, h);
  for (const std::string& layer : c.layers()) {
    const cosmetics::Variant* v = StandardModel::layer_variant(layer, config);
    // A layer with no variant for this configuration is skipped, and so is one whose picture is
    // null, so an incomplete configuration still yields an image of the full canvas size.
    if (!v) continue;
    if (const PiecePicture* pic = art_.picture(v->tex))
      CosmeticArt::blend_layer(out, {0, 0, w, h}, w, h, *pic, v->off_x, v->off_y);
  }
  return out;
}

std::shared_ptr<Texture> StandardBanner::texture_normalized(const Normalized& n, int height) {
  if (!StandardModel::ready()) return nullptr;
  // The height is part of the key: one configuration at 220 and at 660 rows takes two entries.
  std::string key = "banner:" + std::to_string(height) + ":" + StandardModel::catalog().key_text(n);
  if (auto* hit = textures_.find(key)) return *hit;
  auto tex = Texture::from_image(key, CosmeticArt::to_height(CosmeticArt::trim(compose_normalized(n)), height));
  textures_.put(std::move(key), tex);
  return tex;
}

std::shared_ptr<Texture> StandardBanner::thumb(std::string_view slot, std::string_view piece_id,
                                               std::string_view colour) {
  const cosmetics::Variant* v = catalog().variant_of(slot, piece_id, colour);
  if (!v || v->thumb.empty()) return nullptr;
  return art_.texture(v->thumb);
}

Color StandardBanner::accent(const Value& config) const { return CosmeticArt::color(StandardModel::accent(config)); }

Image StandardBanner::compose(const Value& config) { return compose_normalized(catalog().normalized(config)); }

std::shared_ptr<Texture> StandardBanner::texture(const Value& config, int height) {
  if (!ready()) return nullptr;
  return texture_normalized(catalog().normalized(config), height);
}

std::shared_ptr<Texture> StandardBanner::texture_of(const Value& source, int height) {
  if (!ready()) return nullptr;
  return texture_normalized(normalized_of(source), height);
}

void StandardBanner::clear_cache() {
  textures_.clear();
  // The art object is passed in from outside, so this clear also reaches whatever else draws from
  // it.
  art_.clear();
}

void StandardBanner::set_cache_bound(size_t bound) { textures_.set_bound(bound); }
size_t StandardBanner::cache_size() const { return textures_.size(); }

}  // namespace vh::client
