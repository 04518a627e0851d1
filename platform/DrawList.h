#pragma once
#include <vector>

#include "platform/DrawCommand.h"

namespace vh::ui {

/// A recording canvas: the draw calls of one item, kept as commands and
/// replayed by the renderer every frame until the item asks for a redraw.
/// Tests read the commands directly.
class DrawList {
 public:
  void clear() {
    commands_.clear();
    backdrop_end_ = 0;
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
  void mark_backdrop() { backdrop_end_ = commands_.size(); }
  /// The number of commands of the backdrop; 0 without one.
  size_t backdrop_end() const { return backdrop_end_; }

 private:
  std::vector<DrawCommand> commands_;
  size_t backdrop_end_ = 0;
};

}  // namespace vh::ui
