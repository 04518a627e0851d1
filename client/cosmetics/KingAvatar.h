#pragma once
// The king as pictures: the full figure at any height and the head, with or
// without its crown, at any size, layered from the king catalogue's piece
// pictures in the catalogue's layer order; and any king's accent colour.
// The model operations (configs, packed texts, prices) come from KingModel,
// read from the catalogue file it is built from.
//
// One instance per run, handed on through the client context: finished
// pictures are kept under their normalised config and size in a cache
// bounded by entry count (least recently used dropped first), so the
// avatars that lists and seats ask for again on every refresh are cache
// hits; the decoded piece pictures of its art are shared by every config.

#include <memory>
#include <string>
#include <vector>

#include "client/cosmetics/CosmeticArt.h"
#include "core/KingModel.h"
#include "core/LruCache.h"
#include "platform/Color.h"
#include "platform/Control.h"
#include "platform/Image.h"
#include "platform/Texture.h"
#include "core/Value.h"

namespace vh::client {

class KingAvatar : public KingModel {
 public:
  /// The default side of a head picture.
  static constexpr int HEAD_PX = 192;
  /// How many finished pictures the cache keeps.
  static constexpr size_t CACHE_BOUND = 128;

  /// Pictures layered from that art's piece pictures, for the king
  /// catalogue of that file.
  KingAvatar(CosmeticArt& art, const std::string& catalog_file);
  KingAvatar(const KingAvatar&) = delete;
  KingAvatar& operator=(const KingAvatar&) = delete;

  /// The thumbnail of a piece in a colour; null when it has none.
  std::shared_ptr<ui::Texture> thumb(std::string_view slot, std::string_view piece_id,
                                     std::string_view colour = "");
  /// The accent of the config's outfit colour; transparent when it has none.
  ui::Color accent(const Value& config) const;
  /// The composition canvas with every layer of the config drawn, leaving
  /// out the layers named in `skip`.
  ui::Image compose(const Value& config, const std::vector<std::string>& skip = {});
  /// The full figure trimmed, `height` rows high (0: natural size); null
  /// without a catalogue.
  std::shared_ptr<ui::Texture> body_texture(const Value& config, int height = 0);
  /// The head region trimmed, its longer side `px` (0: natural size),
  /// without the crown when `bare`; null without a catalogue.
  std::shared_ptr<ui::Texture> head_texture(const Value& config, int px = HEAD_PX, bool bare = false);
  /// The head, crown included, of any king source.
  std::shared_ptr<ui::Texture> head_of(const Value& source, int px = HEAD_PX);
  /// The head of any king source in the avatar frame, with the level
  /// shield above level 0.
  std::unique_ptr<ui::Control> framed_avatar(const Value& source, int64_t level, float side);
  /// The accent of any king source.
  ui::Color accent_of(const Value& source) const;
  /// Empties the picture cache and the decoded piece pictures.
  void clear_cache();
  /// Changes how many finished pictures are kept (tests).
  void set_cache_bound(size_t bound);
  size_t cache_size() const;

 private:
  ui::Image compose_view(const cosmetics::Normalized& config, ui::PixelRect view, bool bare,
                         const std::vector<std::string>& skip);
  std::shared_ptr<ui::Texture> keep(std::string key, ui::Image img);

  CosmeticArt& art_;
  LruCache<std::shared_ptr<ui::Texture>> textures_{CACHE_BOUND};
};

}  // namespace vh::client
