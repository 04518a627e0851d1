/*
 * Holds a texture, a source region and four margins, and hands them to the draw list's nine-patch
 * call over the control's whole box. The setters request a redraw, and without a texture nothing
 * is drawn.
 */
#pragma once
#include <array>
#include <memory>

#include "platform/Control.h"
#include "platform/Texture.h"

namespace vh::ui {

/// A picture drawn as a nine-patch: corners kept at their size, edges and
/// centre stretched; margins per side in the picture's pixels.
class NinePatchRect : public Control {
 public:
  explicit NinePatchRect(std::string name = {}, std::shared_ptr<Texture> t = nullptr)
      : Control(std::move(name)), tex_(std::move(t)) {
    set_mouse_filter(MouseFilter::Pass);
  }
  void set_texture(std::shared_ptr<Texture> t) {
    tex_ = std::move(t);
    queue_redraw();
  }
  const std::shared_ptr<Texture>& texture() const { return tex_; }
  void set_patch_margins(float l, float t, float r, float b) {
    margins_ = {l, t, r, b};
    queue_redraw();
  }
  float patch_margin(int side) const { return margins_[side]; }
  void set_region(const Rect2& r) {
    region_ = r;
    queue_redraw();
  }
  void set_draw_center(bool on) {
    center_ = on;
    queue_redraw();
  }
  // The opposite margins add up to the least size at which the corners do not overlap: margins of
  // 8, 4, 8, 4 give 16 by 8. The texture plays no part, so the space is kept even without one.
  Vec2 content_minimum_size() const override { return {margins_[0] + margins_[2], margins_[1] + margins_[3]}; }

 protected:
  void draw(DrawList& d) override {
    if (tex_) d.draw_nine_patch(tex_, {{0, 0}, size()}, margins_, kWhite, region_, center_);
  }

 private:
  std::shared_ptr<Texture> tex_;
  // Order is left, top, right, bottom.
  std::array<float, 4> margins_{0, 0, 0, 0};
  Rect2 region_;
  bool center_ = true;
};

}  // namespace vh::ui
