/*
 * Turns elapsed time into a frame index and records a drawing only when that index changes;
 * `restart` rewinds the clock but leaves `playing_` alone, so a finished one-shot also needs
 * `play`.
 */
#include "platform/AnimatedSprite.h"

#include <cmath>

namespace vh::ui {

void AnimatedSprite::set_frames(std::shared_ptr<Texture> sheet, std::vector<Rect2> frames) {
  sheet_ = std::move(sheet);
  frames_ = std::move(frames);
  restart();
}

std::vector<Rect2> AnimatedSprite::grid_frames(Vec2 sheet_size, Vec2 cell, int count) {
  std::vector<Rect2> out;
  if (cell.x <= 0 || cell.y <= 0) return out;
  int cols = int(sheet_size.x / cell.x);
  int rows = int(sheet_size.y / cell.y);
  // A 100x64 sheet with 32x32 cells holds 3 columns and 2 rows, so a count of 10 yields 6 frames.
  for (int i = 0; i < count && i < cols * rows; ++i)
    out.push_back({{float(i % cols) * cell.x, float(i / cols) * cell.y}, cell});
  return out;
}

void AnimatedSprite::restart() {
  time_ = 0;
  frame_ = 0;
  queue_redraw();
}

void AnimatedSprite::on_frame(double dt) {
  if (!playing_ || frames_.size() < 2 || fps_ <= 0) return;
  time_ += dt;
  int n = int(frames_.size());
  // The small addend stops rounding just below a boundary from holding back a frame. With 4
  // frames, step 6 loops to 2 or clamps to 3.
  int step = int(std::floor(time_ * fps_ + 1e-9));
  int next = loop_ ? step % n : std::min(step, n - 1);
  if (next != frame_) {
    frame_ = next;
    queue_redraw();
    if (!loop_ && frame_ == n - 1) {
      playing_ = false;
      finished.emit();
    }
  }
}

void AnimatedSprite::draw(DrawList& d) {
  if (!sheet_ || frames_.empty()) return;
  const Rect2& src = frames_[size_t(frame_)];
  Vec2 sz = size_.x > 0 && size_.y > 0 ? size_ : src.size;
  Vec2 at = centered_ ? sz * -0.5f : Vec2{0, 0};
  d.draw_texture_rect(sheet_, {at, sz}, kWhite, flip_h_, false, src);
}

}  // namespace vh::ui
