/*
 * Keeps a position and a scale that map view points to the screen as `pos_` + point × `scale_`,
 * and changes them from input events. Wheel and pinch both end in `zoom`, drags shift the position
 * directly, and each of these paths finishes in `clamp`. The viewport and view sizes must be set
 * beforehand, because the limits are computed from them.
 */
#include "client/match/MapCamera.h"

#include <algorithm>
#include <cmath>

namespace vh::client {

using namespace vh::ui;

namespace {
float distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

float MapCamera::fit_scale() const {
  if (!has_view()) return 0;
  return std::min(viewport_.x / view_.x, viewport_.y / view_.y);
}

float MapCamera::clamp_scale(float s) const {
  if (!has_view()) return s;
  // The upper bound is raised when needed, since std::clamp requires low <= high. A 960 by 540
  // view in a 1920 by 1080 viewport fits at 2, so both bounds become 1.7.
  return std::clamp(s, fit_scale() * 0.85f, std::max(ZOOM_MAX, fit_scale() * 0.85f));
}

void MapCamera::zoom(float factor, Vec2 pivot) {
  const float old = scale_;
  const float next = clamp_scale(old * factor);
  // The division below needs a positive scale.
  if (old <= 0) return;
  // Keep the map point under the pivot where it is.
  const Vec2 under = (pivot - pos_) / old;
  scale_ = next;
  pos_ = pivot - under * next;
  clamp();
}

void MapCamera::fit() {
  if (!has_view()) return;
  scale_ = fit_scale() * 0.92f;
  pos_ = (viewport_ - view_ * scale_) * 0.5f;
  clamp();
}

void MapCamera::center_on(Vec2 view_pos) {
  scale_ = clamp_scale(viewport_.x / CENTER_WIDTH);
  pos_ = viewport_ * 0.5f - view_pos * scale_;
  clamp();
}

void MapCamera::clamp() {
  if (!has_view()) return;
  const Vec2 shown = view_ * scale_;
  auto axis = [](float& p, float port, float size) {
    // A view of 3000 in a port of 1920 may sit between -1080 and 0; one of 1000 is centred at 460.
    if (size >= port) p = std::clamp(p, port - size, 0.f);
    else p = (port - size) / 2;
  };
  axis(pos_.x, viewport_.x, shown.x);
  axis(pos_.y, viewport_.y, shown.y);
}

Vec2 MapCamera::to_view(Vec2 screen) const { return (screen - pos_) / std::max(scale_, 0.0001f); }

std::optional<Vec2> MapCamera::handle(const InputEvent& e) {
  switch (e.type) {
    case InputType::MouseButton:
      if (e.button == kButtonLeft) {
        if (e.pressed) {
          left_down_ = true;
          left_dragging_ = false;
          left_from_ = e.pos;
        } else {
          const bool click = left_down_ && !left_dragging_;
          left_down_ = left_dragging_ = false;
          if (click) return e.pos;
        }
      }
      return std::nullopt;
    case InputType::MouseMotion:
      // With two fingers down, `TouchDrag` moves the map, so mouse motion must not move it too.
      if (touches_.size() >= 2) return std::nullopt;
      if ((e.button_mask & mask_of(kButtonLeft)) && left_down_) {
        // Once past the threshold it stays a drag until release, even if the pointer returns to
        // its start.
        if (!left_dragging_ && distance(e.pos, left_from_) > DRAG_THRESHOLD) left_dragging_ = true;
        if (left_dragging_) {
          pos_ = pos_ + e.relative;
          clamp();
        }
      } else if (e.button_mask & (mask_of(kButtonMiddle) | mask_of(kButtonRight))) {
        pos_ = pos_ + e.relative;
        clamp();
      }
      return std::nullopt;
    case InputType::Wheel:
      if (e.wheel.y > 0) zoom(ZOOM_STEP, e.pos);
      else if (e.wheel.y < 0) zoom(1 / ZOOM_STEP, e.pos);
      return std::nullopt;
    case InputType::TouchDown:
      touches_[e.finger] = e.pos;
      if (touches_.size() == 2) left_down_ = left_dragging_ = false;  // a second finger never clicks
      return std::nullopt;
    case InputType::TouchUp:
      touches_.erase(e.finger);
      return std::nullopt;
    case InputType::TouchDrag: {
      auto it = touches_.find(e.finger);
      if (it == touches_.end()) return std::nullopt;
      if (touches_.size() < 2) {
        it->second = e.pos;
        return std::nullopt;
      }
      // The two lowest fingers lead; another finger moves nothing.
      auto a = touches_.begin(), b = std::next(a);
      // Both old positions are read before the moved finger's is overwritten.
      const Vec2 old_a = a->second, old_b = b->second;
      it->second = e.pos;
      if (it != a && it != b) return std::nullopt;
      const Vec2 old_mid = (old_a + old_b) * 0.5f, mid = (a->second + b->second) * 0.5f;
      pos_ = pos_ + (mid - old_mid);
      clamp();
      // The floor of 1 pixel prevents a division by zero when the fingers meet. Spreading from 100
      // to 150 pixels zooms by 1.5.
      const float before = std::max(distance(old_a, old_b), 1.f), after = std::max(distance(a->second, b->second), 1.f);
      zoom(after / before, mid);
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace vh::client
