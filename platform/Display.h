#pragma once
#include <memory>
#include <string>

#include "platform/Clipboard.h"
#include "platform/Image.h"
#include "platform/Window.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Cursor;

namespace vh::ui {

class Renderer;
class SceneTree;

/// How to open the display.
struct DisplayOptions {
  int width = 1920;
  int height = 1080;
  /// No window: a software renderer drawing into a surface, no video
  /// driver, no display needed (tests, CI, the screenshot tool).
  bool headless = true;
  std::string title = "Vh";
  bool fullscreen = false;
};

/// The platform's driver: a desktop window with its renderer, or a
/// headless surface; turns SDL events into input events for the tree,
/// draws frames, and captures the rendered frame.
class Display : public WindowBackend {
 public:
  /// Opens the display; null (with the reason in `error`) on failure.
  static std::unique_ptr<Display> open(const DisplayOptions& opt, std::string* error = nullptr);
  ~Display() override;

  bool headless() const { return window_ == nullptr; }
  /// Ties the tree's window to this display: its size and requests.
  void attach(SceneTree& tree);
  /// Hands pending events to the attached tree; false once quit was asked.
  bool pump();
  /// Draws the attached tree (not yet shown).
  void render();
  /// Shows the drawn frame (a window only).
  void present();
  /// The pixels of the drawn frame.
  Image capture() const;
  /// Writes the drawn frame as PNG; success judged by return codes, the
  /// writer's reason for a failure in `error` when one is given.
  bool save_png(const std::string& path, std::string* error = nullptr) const;
  Renderer& renderer() { return *renderer_; }
  /// The system clipboard with a window, an in-memory one headless.
  std::unique_ptr<Clipboard> make_clipboard() const;

  void set_fullscreen(bool on) override;
  void resize(int w, int h) override;

 private:
  Display() = default;
  bool make_renderer(int w, int h, std::string* error);

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // headless target
  SDL_Renderer* sdl_renderer_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  SceneTree* tree_ = nullptr;
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* hand_ = nullptr;
  int buttons_ = 0;
  int windowed_w_ = 0, windowed_h_ = 0;
  bool video_ = false;
};

}  // namespace vh::ui
