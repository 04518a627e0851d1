/*
 * Turns anchors and offsets into boxes and carries layout down the tree. fit_anchored() works out
 * a box from the parent's size, widens it to the minimum size and hands it to fit(), which stores
 * it and calls arrange() for the children. The setters for position and size change the offsets
 * along with the stored box, because the next anchored pass computes the box afresh from anchors
 * and offsets.
 */
#include "platform/Control.h"

#include <algorithm>
#include <cmath>

#include "platform/Layout.h"
#include "platform/SceneTree.h"

namespace vh::ui {

namespace {
std::array<float, 4> preset_anchors(Preset p) {
  switch (p) {
    case Preset::TopLeft: return {0, 0, 0, 0};
    case Preset::TopRight: return {1, 0, 1, 0};
    case Preset::BottomLeft: return {0, 1, 0, 1};
    case Preset::BottomRight: return {1, 1, 1, 1};
    case Preset::CenterLeft: return {0, 0.5f, 0, 0.5f};
    case Preset::CenterTop: return {0.5f, 0, 0.5f, 0};
    case Preset::CenterRight: return {1, 0.5f, 1, 0.5f};
    case Preset::CenterBottom: return {0.5f, 1, 0.5f, 1};
    case Preset::Center: return {0.5f, 0.5f, 0.5f, 0.5f};
    case Preset::LeftWide: return {0, 0, 0, 1};
    case Preset::TopWide: return {0, 0, 1, 0};
    case Preset::RightWide: return {1, 0, 1, 1};
    case Preset::BottomWide: return {0, 1, 1, 1};
    case Preset::VCenterWide: return {0, 0.5f, 1, 0.5f};
    case Preset::HCenterWide: return {0.5f, 0, 0.5f, 1};
    case Preset::FullRect: return {0, 0, 1, 1};
  }
  return {0, 0, 0, 0};
}

// Offsets of one axis for anchors (a0, a1) and a box of length `len`.
std::pair<float, float> preset_offsets(float a0, float a1, float len, float margin) {
  // A stretched axis is inset by the margin at both ends and ignores len. With len 100 and margin
  // 10, anchor 0 gives (10, 110), anchor 1 gives (-110, -10), and 0.5 gives (-50, 50) without
  // using the margin.
  if (a0 != a1) return {margin, -margin};
  if (a0 == 0) return {margin, margin + len};
  if (a0 == 1) return {-margin - len, -margin};
  float half = std::floor(len / 2);
  return {-half, len - half};
}

Grow preset_grow(float a0, float a1) {
  if (a0 != a1) return Grow::End;
  if (a0 == 1) return Grow::Begin;
  if (a0 == 0) return Grow::End;
  return Grow::Both;
}

// Widens [lo, hi] to at least `min` in the direction `g`.
void grow_axis(float& lo, float& hi, float min, Grow g) {
  float len = hi - lo;
  // A box is never shrunk here. For [10, 30] and a minimum of 50, End gives [10, 60], Begin [-20,
  // 30] and Both [-5, 45].
  if (len >= min) return;
  float extra = min - len;
  switch (g) {
    case Grow::End: hi += extra; break;
    case Grow::Begin: lo -= extra; break;
    case Grow::Both: lo -= extra / 2, hi += extra / 2; break;
  }
}
}  // namespace

Control::Control(std::string name) : CanvasItem(std::move(name)) {}

void Control::set_anchors_preset(Preset p) {
  anchors_ = preset_anchors(p);
  grow_h_ = preset_grow(anchors_[kLeft], anchors_[kRight]);
  grow_v_ = preset_grow(anchors_[kTop], anchors_[kBottom]);
}

void Control::set_anchors_and_offsets_preset(Preset p, float margin) {
  set_anchors_preset(p);
  Vec2 min = minimum_size();
  Vec2 sz{std::max(rect_.size.x, min.x), std::max(rect_.size.y, min.y)};
  auto [l, r] = preset_offsets(anchors_[kLeft], anchors_[kRight], sz.x, margin);
  auto [t, b] = preset_offsets(anchors_[kTop], anchors_[kBottom], sz.y, margin);
  offsets_ = {l, t, r, b};
}

void Control::set_position(Vec2 p) {
  Vec2 d = p - rect_.pos;
  offsets_[kLeft] += d.x, offsets_[kRight] += d.x;
  offsets_[kTop] += d.y, offsets_[kBottom] += d.y;
  rect_.pos = p;
}

void Control::set_size(Vec2 s) {
  // With stretched anchors the size also depends on the parent's box.
  Vec2 parent{0, 0};
  if (auto* pc = dynamic_cast<Control*>(this->parent())) parent = pc->size();
  else if (tree()) parent = tree()->viewport_size();
  // Solves the edge formulas of fit_anchored() for the far offset. With anchors 0 and 1, a parent
  // 200 wide, a left offset of 10 and a wanted width of 150, the right offset becomes -40, so the
  // edges fall at 10 and 160.
  offsets_[kRight] = offsets_[kLeft] + s.x - (anchors_[kRight] - anchors_[kLeft]) * parent.x;
  offsets_[kBottom] = offsets_[kTop] + s.y - (anchors_[kBottom] - anchors_[kTop]) * parent.y;
  rect_.size = s;
}

void Control::set_rect(const Rect2& r) {
  anchors_ = {0, 0, 0, 0};
  offsets_ = {r.pos.x, r.pos.y, r.pos.x + r.size.x, r.pos.y + r.size.y};
  rect_ = r;
}

Vec2 Control::minimum_size() const {
  Vec2 c = content_minimum_size();
  return {std::max(c.x, custom_min_.x), std::max(c.y, custom_min_.y)};
}

Transform2 Control::local_transform() const {
  // Keeps the pivot in place while scaling: at position 10 with pivot 50 and scale 2 the offset is
  // -40, and local 50 still maps to 60.
  Vec2 off = rect_.pos + pivot_ - pivot_ * scale_;
  return {scale_, off};
}

void Control::grab_focus() {
  if (tree() && focus_mode_ != FocusMode::None) tree()->set_focus(this);
}

void Control::release_focus() {
  if (tree() && has_focus()) tree()->set_focus(nullptr);
}

bool Control::has_focus() const { return tree() && tree()->focused() == this; }

bool Control::gui_input(const InputEvent& ev) {
  bool used = false;
  gui_input_signal.emit(ev, used);
  return used;
}

void Control::fit_anchored(Vec2 parent) {
  float l = anchors_[kLeft] * parent.x + offsets_[kLeft];
  float r = anchors_[kRight] * parent.x + offsets_[kRight];
  float t = anchors_[kTop] * parent.y + offsets_[kTop];
  float b = anchors_[kBottom] * parent.y + offsets_[kBottom];
  Vec2 min = minimum_size();
  grow_axis(l, r, min.x, grow_h_);
  grow_axis(t, b, min.y, grow_v_);
  fit({{l, t}, {r - l, b - t}});
}

void Control::fit(const Rect2& r) {
  bool resized_now = r.size != rect_.size;
  // Has to run before rect_ is overwritten, since it compares with the old width. The minimum size
  // was measured at that width, so another pass is needed to use the new one.
  if (r.size.x != rect_.size.x && minimum_follows_width() && tree()) tree()->request_relayout();
  rect_ = r;
  if (resized_now) {
    queue_redraw();
    resized.emit();
  }
  // Runs even when the size is unchanged, so changes among the children still get laid out.
  arrange();
}

void Control::arrange() { arrange_anchored_children(rect_.size); }

void Control::arrange_anchored_children(Vec2 area) { layout_children(*this, area); }

}  // namespace vh::ui
