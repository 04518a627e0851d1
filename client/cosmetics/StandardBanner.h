#pragma once
// The banner as a picture: pole, flag in its cloth colour and emblem,
// layered from the banner catalogue's pictures in its layer order, trimmed
// and sized. One instance per run, handed on through the client context:
// finished pictures are kept under their normalised config and height in a
// cache bounded by entry count (least recently used dropped first). The
// model operations come from StandardModel, read from the catalogue file
// it is built from.

#include <memory>

#include "client/cosmetics/CosmeticArt.h"
#include "core/LruCache.h"
#include "core/StandardModel.h"
#include "platform/Color.h"
#include "platform/Image.h"
#include "platform/Texture.h"
#include "core/Value.h"

namespace vh::client {

class StandardBanner : public StandardModel {
 public:
  /// The default height of `texture_of`.
  static constexpr int BANNER_PX = 220;
  static constexpr size_t CACHE_BOUND = 64;

  /// Pictures layered from that art's piece pictures, for the banner
  /// catalogue of that file.
  StandardBanner(CosmeticArt& art, const std::string& catalog_file);
  StandardBanner(const StandardBanner&) = delete;
  StandardBanner& operator=(const StandardBanner&) = delete;

  std::shared_ptr<ui::Texture> thumb(std::string_view slot, std::string_view piece_id, std::string_view colour = "");
  /// The accent of the config's cloth colour; transparent when it has none.
  ui::Color accent(const Value& config) const;
  /// The canvas with every layer of the config drawn.
  ui::Image compose(const Value& config);
  /// The banner trimmed, `height` rows high (0: natural size); null without
  /// a catalogue.
  std::shared_ptr<ui::Texture> texture(const Value& config, int height = 0);
  /// `texture` of any banner source.
  std::shared_ptr<ui::Texture> texture_of(const Value& source, int height = BANNER_PX);
  void clear_cache();
  void set_cache_bound(size_t bound);
  size_t cache_size() const;

 private:
  ui::Image compose_normalized(const cosmetics::Normalized& config);
  std::shared_ptr<ui::Texture> texture_normalized(const cosmetics::Normalized& n, int height);

  CosmeticArt& art_;
  LruCache<std::shared_ptr<ui::Texture>> textures_{CACHE_BOUND};
};

}  // namespace vh::client
