#pragma once
// The map's camera and the input that moves it: the view's position on the
// screen (pixels of its origin) and its uniform scale, fitted, centred,
// zoomed about a point and kept on the map; the mouse (click, drag, middle
// or right drag, wheel) and the fingers (one finger as the mouse, two to
// pan and pinch) that the interface did not use.

#include <algorithm>
#include <map>
#include <optional>

#include "platform/InputEvent.h"
#include "platform/Vec2.h"

namespace vh::client {

class MapCamera {
 public:
  static constexpr float ZOOM_MAX = 1.5f;
  static constexpr float ZOOM_STEP = 1.15f;
  static constexpr float DRAG_THRESHOLD = 12;
  static constexpr float TOUCH_HIT_MIN_PX = 40;
  static constexpr float CENTER_WIDTH = 3600;  // view units across the screen when centred on a node

  void set_viewport(ui::Vec2 size) { viewport_ = size; }
  ui::Vec2 viewport() const { return viewport_; }
  /// The map view's size (zero without a map).
  void set_view_size(ui::Vec2 size) { view_ = size; }

  ui::Vec2 position() const { return pos_; }
  float scale() const { return scale_; }
  void set(ui::Vec2 position, float scale) { pos_ = position, scale_ = scale; }

  /// The smaller of viewport over view size on each axis; 0 without a view.
  float fit_scale() const;
  /// Zooms by `factor` about a screen point, held between 0.85 × the fit
  /// scale and ZOOM_MAX (unheld without a map), then keeps the view on screen.
  void zoom(float factor, ui::Vec2 pivot);
  /// The whole map a little inside the viewport.
  void fit();
  /// A view position at the viewport's centre at the node scale, held
  /// between the same bounds as the wheel and the pinch.
  void center_on(ui::Vec2 view_pos);
  /// No empty border shows where the view covers the viewport; centred on
  /// an axis where it is smaller.
  void clamp();

  ui::Vec2 to_view(ui::Vec2 screen) const;
  ui::Vec2 to_screen(ui::Vec2 view_pos) const { return pos_ + view_pos * scale_; }
  /// The hit radius floor in view units: a fingertip at any zoom.
  float hit_floor() const { return TOUCH_HIT_MIN_PX / std::max(scale_, 0.0001f); }

  /// Handles one event the interface did not use; a map click gives its
  /// screen position.
  std::optional<ui::Vec2> handle(const ui::InputEvent& e);
  size_t touches() const { return touches_.size(); }
  bool click_pending() const { return left_down_; }

 private:
  bool has_view() const { return view_.x > 0 && view_.y > 0; }
  float clamp_scale(float s) const;

  ui::Vec2 viewport_{1920, 1080};
  ui::Vec2 view_{0, 0};
  ui::Vec2 pos_{0, 0};
  float scale_ = 1;
  bool left_down_ = false, left_dragging_ = false;
  ui::Vec2 left_from_;
  std::map<int, ui::Vec2> touches_;
};

}  // namespace vh::client
