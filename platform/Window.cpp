/*
 * Tracks the window's pixel size and derives the canvas scale, viewport and canvas-to-pixel
 * mapping from it.
 */
#include "platform/Window.h"

#include <algorithm>

namespace vh::ui {

void Window::set_pixel_size(int w, int h) {
  if (w == w_ && h == h_) return;
  w_ = w, h_ = h;
  resized.emit();
}

void Window::request_size(int w, int h) {
  if (backend_) backend_->resize(w, h);
  else set_pixel_size(w, h);
}

float Window::canvas_scale() const {
  if (canvas_.x <= 0 || canvas_.y <= 0) return 1;
  return std::min(float(w_) / canvas_.x, float(h_) / canvas_.y);
}

Vec2 Window::viewport_size() const {
  if (aspect_ == StretchAspect::Keep) return canvas_;
  float s = canvas_scale();
  if (s <= 0) return canvas_;
  // A 1920x1080 canvas in a 960x1080 window has scale 0.5, so the viewport grows to 1920x2160.
  return {float(w_) / s, float(h_) / s};
}

Transform2 Window::canvas_to_pixels() const {
  float s = canvas_scale();
  Vec2 off{0, 0};
  // Keep centres the canvas, splitting the leftover pixels equally between opposite sides.
  if (aspect_ == StretchAspect::Keep) off = {(float(w_) - canvas_.x * s) / 2, (float(h_) - canvas_.y * s) / 2};
  return {{s, s}, off};
}

void Window::set_fullscreen(bool on) {
  fullscreen_ = on;
  if (backend_) backend_->set_fullscreen(on);
}

}  // namespace vh::ui
