/*
 * Composes king pictures from catalogue layers and keeps the finished textures in a
 * least-recently-used cache. body_texture() and head_texture() normalise the config, look up a key
 * made of kind, size and normalised config, and on a miss run compose_view(), trim and resize
 * before keep() stores the result. compose() goes straight to compose_view() and bypasses that
 * cache. Piece pictures come from the art object, which is held by reference and must outlive this
 * one.
 */
#include "client/cosmetics/KingAvatar.h"

#include <algorithm>

#include "client/cosmetics/CosmeticArt.h"
#include "client/kit/UiTheme.h"
#include "core/LruCache.h"

namespace vh::client {

using namespace vh::ui;
using cosmetics::CosmeticCatalog;
using cosmetics::Normalized;

KingAvatar::KingAvatar(CosmeticArt& art, const std::string& catalog_file) : KingModel(catalog_file), art_(art) {}

/// The layers of a normalised config drawn on the part `view` of the canvas.
Image KingAvatar::compose_view(const Normalized& config, PixelRect view, bool bare,
                               const std::vector<std::string>& skip) {
  const CosmeticCatalog& c = KingModel::catalog();
  const auto [cw, ch] = c.canvas();
  Image out(view.w, view.h);
  const cosmetics::Variant* hair = KingModel::layer_variant("hair", config);
  // Catalogue order is drawing order, so a later layer covers an earlier one. A layer without a
  // variant or a picture is passed over and the rest are still drawn.
  for (const std::string& layer : c.layers()) {
    if (bare && layer == "crown") continue;
    if (std::find(skip.begin(), skip.end(), layer) != skip.end()) continue;
    const cosmetics::Variant* v = KingModel::layer_variant(layer, config);
    if (!v) continue;
    const PiecePicture* pic = art_.picture(v->tex);
    if (!pic) continue;
    // These offsets are for the uncut file picture; blend_layer() adds the cut border itself. The
    // crown therefore uses the full file height: crown row 120 and height 80 put it at y = 40.
    int x = v->off_x, y = v->off_y;
    // The crown's lower edge rests on the hair's crown row, whatever its height.
    if (layer == "crown" && hair && hair->crown_y) y = *hair->crown_y - pic->height;
    CosmeticArt::blend_layer(out, view, cw, ch, *pic, x, y);
  }
  return out;
}

std::shared_ptr<Texture> KingAvatar::keep(std::string key, Image img) {
  // The key is copied as the texture's name first; it is moved into the cache only after that.
  auto tex = Texture::from_image(key, std::move(img));
  textures_.put(std::move(key), tex);
  return tex;
}

std::shared_ptr<Texture> KingAvatar::thumb(std::string_view slot, std::string_view piece_id, std::string_view colour) {
  const cosmetics::Variant* v = catalog().variant_of(slot, piece_id, colour);
  if (!v || v->thumb.empty()) return nullptr;
  return art_.texture(v->thumb);
}

Color KingAvatar::accent(const Value& config) const { return CosmeticArt::color(KingModel::accent(config)); }

Image KingAvatar::compose(const Value& config, const std::vector<std::string>& skip) {
  const auto [w, h] = catalog().canvas();
  return compose_view(catalog().normalized(config), {0, 0, w, h}, false, skip);
}

std::shared_ptr<Texture> KingAvatar::body_texture(const Value& config, int height) {
  if (!ready()) return nullptr;
  const CosmeticCatalog& c = catalog();
  const Normalized n = c.normalized(config);
  // The requested height is part of the key, so the same king at two heights takes two entries.
  std::string key = "body:" + std::to_string(height) + ":" + c.key_text(n);
  if (auto* hit = textures_.find(key)) return *hit;
  const auto [w, h] = c.canvas();
  Image img = CosmeticArt::trim(compose_view(n, {0, 0, w, h}, false, {}));
  return keep(std::move(key), CosmeticArt::to_height(img, height));
}

std::shared_ptr<Texture> KingAvatar::head_texture(const Value& config, int px, bool bare) {
  if (!ready()) return nullptr;
  const CosmeticCatalog& c = catalog();
  const Normalized n = c.normalized(config);
  std::string key = "head:" + std::to_string(px) + (bare ? ":bare:" : ":full:") + c.key_text(n);
  if (auto* hit = textures_.find(key)) return *hit;
  // Only the head region is composed: the same pixels as cutting it out of
  // the whole canvas, where anything outside the canvas is transparent.
  const cosmetics::Region r = c.head();
  Image img = CosmeticArt::trim(compose_view(n, {r.x, r.y, r.w, r.h}, bare, {}));
  return keep(std::move(key), CosmeticArt::to_longer_side(img, px));
}

std::shared_ptr<Texture> KingAvatar::head_of(const Value& source, int px) {
  if (!ready()) return nullptr;
  const CosmeticCatalog& c = catalog();
  const Normalized n = normalized_of(source);
  // This text must match the key head_texture() builds for a full head, character for character,
  // or the lookup never hits. A hit spares turning the config back into a Value and normalising it
  // again.
  std::string key = "head:";
  key += std::to_string(px);
  key += ":full:";
  c.append_key_text(n, key);
  if (auto* hit = textures_.find(key)) return *hit;
  return head_texture(c.to_value(n), px, false);
}

std::unique_ptr<Control> KingAvatar::framed_avatar(const Value& source, int64_t level, float side) {
  // The head is made at HEAD_PX whatever `side` is, so frames of different sizes share one cache
  // entry.
  return UiTheme::framed_avatar(head_of(source), level, side);
}

Color KingAvatar::accent_of(const Value& source) const {
  const CosmeticCatalog& c = catalog();
  return CosmeticArt::color(c.accent("outfit", c.value(normalized_of(source), "outfit")));
}

void KingAvatar::clear_cache() {
  // The art object is emptied too: others using the same one load their pictures afresh, and
  // pointers from its picture() end here.
  textures_.clear();
  art_.clear();
}

void KingAvatar::set_cache_bound(size_t bound) { textures_.set_bound(bound); }
size_t KingAvatar::cache_size() const { return textures_.size(); }

}  // namespace vh::client
