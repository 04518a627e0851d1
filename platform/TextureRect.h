#pragma once
#include <memory>

#include "platform/Control.h"
#include "platform/Texture.h"

namespace vh::ui {

/// How a picture fills its box.
enum class Stretch {
  Scale,               // stretched to the box
  Tile,                // repeated at its own size
  Keep,                // its own size at the top-left
  KeepCentered,        // its own size in the middle
  KeepAspect,          // as large as fits, at its aspect, top-left
  KeepAspectCentered,  // as large as fits, at its aspect, centred
  KeepAspectCovered,   // covering the box at its aspect, cut to it
};

/// The destination and source rectangles for drawing a picture region of
/// `src` in a box of `box` by `mode`; false when nothing is drawn.
bool stretch_rects(Stretch mode, Vec2 box, const Rect2& src, Rect2& out_dst, Rect2& out_src);

/// A picture (or a region of it, e.g. frame 0 of a sprite sheet), drawn by
/// a stretch mode, optionally flipped on either axis. Its minimum size is
/// the picture's size unless told to ignore it.
class TextureRect : public Control {
 public:
  explicit TextureRect(std::string name = {}, std::shared_ptr<Texture> t = nullptr);
  const std::shared_ptr<Texture>& texture() const { return tex_; }
  void set_texture(std::shared_ptr<Texture> t) {
    tex_ = std::move(t);
    queue_redraw();
  }
  void set_stretch(Stretch s) {
    stretch_ = s;
    queue_redraw();
  }
  Stretch stretch() const { return stretch_; }
  /// Part of the picture to show, in its pixels; empty for all of it.
  void set_region(const Rect2& r) {
    region_ = r;
    queue_redraw();
  }
  bool flip_h() const { return flip_h_; }
  void set_flip(bool h, bool v) {
    flip_h_ = h, flip_v_ = v;
    queue_redraw();
  }
  void set_ignore_texture_size(bool on) { ignore_size_ = on; }

  Vec2 content_minimum_size() const override;

 protected:
  void draw(DrawList& d) override;

 private:
  Rect2 source() const;
  std::shared_ptr<Texture> tex_;
  Stretch stretch_ = Stretch::Scale;
  Rect2 region_;
  bool flip_h_ = false, flip_v_ = false;
  bool ignore_size_ = false;
};

}  // namespace vh::ui
