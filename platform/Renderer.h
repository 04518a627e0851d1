#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Color.h"
#include "platform/DrawList.h"
#include "platform/Image.h"
#include "platform/Transform2.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace vh::ui {

class CanvasItem;
class Node;
class SceneTree;

/// Draws the scene tree with an SDL renderer (a window's, or a software
/// renderer on a surface when headless). Pictures are uploaded once per
/// change; shapes (discs, rings, arcs, polylines, polygons, flat style
/// boxes) are rasterised with cairo at their pixel size into cached
/// textures; text is rasterised at the window's scale, so it stays sharp,
/// and cached. Entries unused for a while are dropped. The first items of a
/// frame that draw as they did in the frame before are kept as one picture
/// of the target, copied while they hold still; only what follows them is
/// drawn again.
class Renderer {
 public:
  explicit Renderer(SDL_Renderer* r);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Clears the target and draws every visible item of the tree, the
  /// canvas mapped onto the window's pixels.
  void render(SceneTree& tree, Color clear = kBlack);
  /// Draws one list through `to_pixels` with a modulation, inside `clip`
  /// (pixels; empty for no clipping).
  void draw(const DrawList& list, const Transform2& to_pixels, Color modulate, const Rect2& clip = {});
  /// The pixels of the target as drawn so far (read before presenting).
  Image read_pixels() const;

  size_t texture_cache_size() const { return textures_.size(); }
  size_t shape_cache_size() const { return shapes_.size(); }
  size_t text_cache_size() const { return texts_.size(); }
  size_t scaled_cache_size() const { return scaled_.size(); }
  /// How many frames copied a kept backdrop instead of drawing it.
  uint64_t backdrop_reuses() const { return backdrop_.reuses; }
  /// How many frames copied the kept pixels of everything drawn up to an
  /// item that ends the backdrop (see `CanvasItem::set_ends_backdrop`).
  uint64_t scene_backdrop_reuses() const { return scene_.reuses; }
  /// How many frames copied the kept pixels of their first items that held
  /// still since the frame before (the static layers of a page: backdrop,
  /// columns, texts), drawing only what follows them.
  uint64_t kept_reuses() const { return kept_.reuses; }
  /// How many items the kept picture of a frame's first items holds (0
  /// while none is ready).
  size_t kept_items() const { return kept_.ready ? kept_.count : 0; }
  /// Off: every backdrop and every item is drawn again each frame (to
  /// compare the two).
  void set_backdrop_cache(bool on) { backdrop_on_ = on; }
  /// Scaled tiles kept of large pictures (a zoomed map background).
  size_t tile_cache_size() const;

 private:
  struct Cached {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    int ox = 0, oy = 0;  // where the texture's top-left sits from the anchor
    uint64_t version = 0;
    uint64_t last_used = 0;
    /// Large shapes are kept as tiles, fully transparent ones left out.
    struct Tile {
      SDL_Texture* tex;
      int x, y, w, h;
    };
    std::vector<Tile> tiles;
  };
  static void release(Cached& c);

  /// One item a frame draws, where and how.
  struct Drawn {
    const DrawList* list;
    Transform2 t;
    Color modulate;  // its own modulation included
    Rect2 clip;
  };
  /// A picture of the first items of a frame drawn over the cleared
  /// target: `count` items, whose key (see `plan_frame`) was `key`.
  struct Kept;
  /// What a frame copies from a kept picture (its first `copied` items) and
  /// draws into one (up to item `record_to`, whose key is `key`).
  struct Plan {
    Kept* kept = nullptr;
    size_t copied = 0;
    size_t record_to = 0;
    uint64_t key = 0;
  };
  /// Lists in drawing order what the visible tree draws.
  void flatten(Node* n, const Transform2& parent_px, Color modulate, const Rect2& clip);
  Plan plan_frame();
  /// Makes `k` the target: cleared, or holding its items when `extend`.
  bool begin_keeping(Kept& k, bool extend);
  /// Back to the window's target, which gets the kept picture's pixels.
  void end_keeping(uint64_t key, size_t count);
  void draw_item(const Drawn& d);
  void clear_target();
  /// The target's whole pixels from `tex`, unblended.
  void copy_whole(SDL_Texture* tex);
  void set_clip(const Rect2& clip);
  /// Draws the backdrop of `list` (see `DrawList::mark_backdrop`) from the
  /// pixels kept of it, or into them; the number of commands drawn that
  /// way, 0 when the caller must draw them itself.
  size_t draw_backdrop(const DrawList& list, const Transform2& t, Color mod, const Rect2& clip);
  void draw_command(const DrawCommand& d, const Transform2& t, Color mod, const Rect2& clip);
  void fill_rect(const Rect2& px, Color c);
  void blit(SDL_Texture* tex, const Rect2* src, const Rect2& dst, Color c, bool flip_h, bool flip_v,
            bool opaque = false);
  SDL_Texture* texture_of(const Texture& t);
  /// Draws a region of a picture into `dst` (pixels); scaled copies of
  /// interface-sized pictures are made once and cached.
  void blit_texture(const Texture& t, const Rect2& src, const Rect2& dst, Color c, bool flip_h, bool flip_v);
  /// A large scaled copy drawn from tiles scaled once per zoom level and
  /// kept while the picture is drawn at that level; false when the copy
  /// does not suit (flipped, or its level is new this frame).
  bool blit_tiled(const Texture& t, const Rect2& src, const Rect2& dst, Color c);
  void draw_shape(const DrawCommand& d, const Transform2& t, Color c);
  void draw_text(const DrawCommand& d, const Transform2& t, Color mod);
  void evict();

  SDL_Renderer* r_;
  uint64_t frame_ = 0;
  std::unordered_map<uint64_t, Cached> textures_;
  std::unordered_map<std::string, Cached> shapes_;
  std::unordered_map<std::string, Cached> texts_;
  std::unordered_map<std::string, Cached> scaled_;
  /// The tiles of one large picture at one zoom level.
  struct TileSet {
    uint64_t version = 0;
    uint64_t last_used = 0;
    struct Entry {
      SDL_Texture* tex = nullptr;
      int x = 0, y = 0, w = 0, h = 0;  // pixels from the picture's origin
      bool opaque = false;
    };
    std::unordered_map<uint64_t, Entry> tiles;  // by source tile column and row
  };
  static void release(TileSet& set);
  /// By texture id and level: the quantised scale and the source pixels
  /// the copy may show.
  using TileLevel = std::pair<uint64_t, std::array<int64_t, 6>>;
  std::map<TileLevel, TileSet> tiled_;
  Rect2 viewport_px_;
  Rect2 clip_px_;  // the clip set last (pixels)
  uint32_t clear_rgba_ = 0;  // the clear colour of the frame, 8 bits a channel
  bool blank_ = false;       // nothing drawn yet since the target was cleared
  /// The kept backdrop: its digest, the frame it was last asked for and
  /// its pixels (the whole target) once drawn.
  struct Backdrop {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    uint64_t key = 0;
    uint64_t seen = 0;
    bool ready = false;
    uint64_t reuses = 0;
  } backdrop_;
  bool backdrop_on_ = true;
  struct Kept : Backdrop {
    size_t count = 0;
    /// The levels of large pictures drawn into it: kept ready while it is
    /// copied, as if the pictures were drawn.
    std::vector<TileLevel> levels;
  };
  /// The kept pixels of the frame up to the item ending the backdrop (the
  /// same rules as `backdrop_`).
  Kept scene_;
  /// The kept pixels of the first items that held still, when no item ends
  /// the backdrop.
  Kept kept_;
  Kept* keeping_ = nullptr;  // the picture drawn into, while it is
  std::vector<Drawn> drawn_;
  static constexpr size_t kNoScene = size_t(-1);
  size_t scene_count_ = kNoScene;  // items up to the one ending the backdrop
  std::vector<uint64_t> keys_, last_keys_;  // this frame's keys, the last frame's
};

}  // namespace vh::ui
