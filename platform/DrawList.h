#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/DrawCommand.h"

namespace vh::ui {

/// FNV-1a over the bytes of values: the digests the renderer compares to
/// tell whether what it kept of a frame is still what the frame draws.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void add(const T& v) {
    bytes(&v, sizeof v);
  }
  void add(const Rect2& r) { add(r.pos.x), add(r.pos.y), add(r.size.x), add(r.size.y); }
  void add(const Color& c) { add(c.r), add(c.g), add(c.b), add(c.a); }
  void add(const std::string& s) {
    add(s.size());
    bytes(s.data(), s.size());
  }
};

/// Adds everything a command's pixels depend on, the version of its picture
/// (which may change while the command stays) included.
void digest_command(Digest& g, const DrawCommand& d);

/// A recording canvas: the draw calls of one item, kept as commands and
/// replayed by the renderer every frame until the item asks for a redraw.
/// Tests read the commands directly.
class DrawList {
 public:
  void clear() {
    commands_.clear();
    backdrop_end_ = 0;
    digested_ = false;
  }
  const std::vector<DrawCommand>& commands() const { return commands_; }
  bool empty() const { return commands_.empty(); }

  void draw_rect(const Rect2& r, Color c, bool filled = true, float width = 1);
  void draw_texture(std::shared_ptr<Texture> t, Vec2 pos, Color modulate = kWhite);
  /// The texture (or its `src` region, when not empty) stretched or tiled into `dst`.
  void draw_texture_rect(std::shared_ptr<Texture> t, const Rect2& dst, Color modulate = kWhite,
                         bool flip_h = false, bool flip_v = false, Rect2 src = {}, bool tile = false);
  /// A nine-patch: corners kept, edges and centre stretched.
  void draw_nine_patch(std::shared_ptr<Texture> t, const Rect2& dst, std::array<float, 4> margins,
                       Color modulate = kWhite, Rect2 src = {}, bool draw_center = true);
  void draw_style_box(const StyleBox& s, const Rect2& r);
  void draw_disc(Vec2 center, float radius, Color c);
  /// An arc of a circle `width` wide, from `start` to `end` radians; a full
  /// turn draws a ring.
  void draw_arc(Vec2 center, float radius, float start, float end, Color c, float width);
  void draw_ring(Vec2 center, float radius, float width, Color c);
  /// A line through the points `width` wide with round joins: overlapping
  /// parts of a translucent line are painted once.
  void draw_polyline(std::vector<Vec2> points, Color c, float width, bool closed = false);
  void draw_polygon(std::vector<Vec2> points, Color c);
  /// Text with its baseline starting at `baseline`, with an optional outline
  /// under the fill.
  void draw_text(std::shared_ptr<Font> font, int size, Vec2 baseline, std::string text, Color c,
                 float outline = 0, Color outline_color = kBlack);

  /// Marks everything recorded so far as the item's backdrop: the first
  /// pixels of its frame, drawn over the cleared target and depending on
  /// those commands alone. While they, the item's transform and its clip
  /// stay the same, the renderer may copy the backdrop's pixels kept from
  /// an earlier frame instead of drawing it again (a map's background and
  /// vignette, the same from one frame to the next).
  void mark_backdrop() {
    backdrop_end_ = commands_.size();
    digested_ = false;
  }
  /// The number of commands of the backdrop; 0 without one.
  size_t backdrop_end() const { return backdrop_end_; }

  /// A digest of everything the commands' pixels depend on but the versions
  /// of their pictures (see `digest_versions`): made once per recording.
  uint64_t digest() const;
  /// Adds the current version of every picture the commands draw.
  void digest_versions(Digest& g) const;

 private:
  void push(DrawCommand&& d) {
    commands_.push_back(std::move(d));
    digested_ = false;
  }

  std::vector<DrawCommand> commands_;
  size_t backdrop_end_ = 0;
  mutable uint64_t digest_ = 0;
  mutable bool digested_ = false;
};

}  // namespace vh::ui
