#pragma once
#include <memory>
#include <vector>

#include "platform/Node2D.h"
#include "platform/Texture.h"

namespace vh::ui {

/// A sprite playing frames cut from a sheet at a rate, looping or stopping
/// on the last frame. Its tint colours the sprite only, not its children.
class AnimatedSprite : public Node2D {
 public:
  explicit AnimatedSprite(std::string name = {}) : Node2D(std::move(name)) {}
  /// The sheet and its frames (regions in its pixels), in playing order.
  void set_frames(std::shared_ptr<Texture> sheet, std::vector<Rect2> frames);
  /// Frames of a grid sheet, row by row: `count` cells of `cell` pixels.
  static std::vector<Rect2> grid_frames(Vec2 sheet_size, Vec2 cell, int count);
  void set_fps(double fps) { fps_ = fps; }
  void set_loop(bool on) { loop_ = on; }
  /// Drawn with its centre (or its top-left) at the position.
  void set_centered(bool on) { centered_ = on; }
  /// Drawn size; the frame's own size when zero.
  void set_size(Vec2 s) { size_ = s; }
  void set_tint(Color c) { set_self_modulate(c); }
  void set_flip(bool h) { flip_h_ = h; }
  void play() { playing_ = true; }
  void stop() { playing_ = false; }
  bool playing() const { return playing_; }
  /// Back to the first frame.
  void restart();
  int frame() const { return frame_; }
  int frame_count() const { return int(frames_.size()); }

  /// Emitted once when a non-looping animation reaches its last frame.
  Signal<> finished;

 protected:
  void on_frame(double dt) override;
  void draw(DrawList& d) override;

 private:
  std::shared_ptr<Texture> sheet_;
  std::vector<Rect2> frames_;
  double fps_ = 10;
  bool loop_ = true;
  bool centered_ = true;
  bool flip_h_ = false;
  bool playing_ = true;
  Vec2 size_{0, 0};
  double time_ = 0;
  int frame_ = 0;
};

}  // namespace vh::ui
