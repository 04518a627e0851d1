#pragma once
#include "platform/Signal.h"
#include "platform/Transform2.h"

namespace vh::ui {

/// How the window maps the canvas onto itself: `Keep` shows the canvas
/// whole at its aspect with bands along the extra dimension; `Expand`
/// keeps the canvas's size along the window's shorter relative dimension
/// and shows more canvas along the other.
enum class StretchAspect { Keep, Expand };

/// What the platform does for window requests (the SDL window, or nothing
/// when headless).
class WindowBackend {
 public:
  virtual ~WindowBackend() = default;
  virtual void set_fullscreen(bool on) = 0;
  virtual void resize(int w, int h) = 0;
};

/// The window as the interface sees it: its size in pixels, the canvas
/// (size in canvas units and stretch mode), the mapping between the two,
/// fullscreen, and the resize notice.
class Window {
 public:
  int width() const { return w_; }
  int height() const { return h_; }
  /// Records a new size in pixels (the platform calls it); emits `resized`
  /// when it changed.
  void set_pixel_size(int w, int h);
  /// Asks the platform for a new size; headless, the size is taken at once.
  void request_size(int w, int h);

  Vec2 canvas_size() const { return canvas_; }
  void set_canvas_size(Vec2 s) { canvas_ = s; }
  StretchAspect aspect() const { return aspect_; }
  void set_aspect(StretchAspect a) { aspect_ = a; }

  /// Window pixels per canvas unit.
  float canvas_scale() const;
  /// The visible part of the canvas, in canvas units.
  Vec2 viewport_size() const;
  /// Canvas units to window pixels.
  Transform2 canvas_to_pixels() const;
  Vec2 pixels_to_canvas(Vec2 p) const { return canvas_to_pixels().inverse_apply(p); }

  bool fullscreen() const { return fullscreen_; }
  void set_fullscreen(bool on);

  void set_backend(WindowBackend* b) { backend_ = b; }
  Signal<> resized;

 private:
  int w_ = 1920, h_ = 1080;
  Vec2 canvas_{1920, 1080};
  StretchAspect aspect_ = StretchAspect::Expand;
  bool fullscreen_ = false;
  WindowBackend* backend_ = nullptr;
};

}  // namespace vh::ui
