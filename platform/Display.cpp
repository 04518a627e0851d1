/*
 * Connects a SceneTree to SDL, drawing into a window or, when headless, into a memory surface
 * through a software renderer. After open(), attach() has to come before events or frames reach a
 * tree: until then pump() drops input and render() returns at once. Each pump() turns queued SDL
 * events into input in renderer pixels, render() draws the tree and picks the cursor, and
 * present() shows the frame. A resize may rebuild the renderer, so renderer_ and sdl_renderer_ are
 * replaced together.
 */
#include "platform/Display.h"

#include <SDL.h>
#include <SDL_image.h>

#include <string>

#include "platform/MemoryClipboard.h"
#include "platform/Renderer.h"
#include "platform/SceneTree.h"
#include "platform/SdlClipboard.h"

namespace vh::ui {

namespace {
int key_of(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE: return kKeyEscape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return kKeyEnter;
    case SDLK_BACKSPACE: return kKeyBackspace;
    case SDLK_DELETE: return kKeyDelete;
    case SDLK_TAB: return kKeyTab;
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_UP: return kKeyUp;
    case SDLK_DOWN: return kKeyDown;
    case SDLK_HOME: return kKeyHome;
    case SDLK_END: return kKeyEnd;
    case SDLK_PAGEUP: return kKeyPageUp;
    case SDLK_PAGEDOWN: return kKeyPageDown;
    case SDLK_F11: return kKeyF11;
    // ASCII keycodes pass through unchanged, so SDLK_a gives 97; other keys without a case above
    // become kKeyUnknown.
    default: return k > 0 && k < 128 ? int(k) : kKeyUnknown;
  }
}

int mods_of(Uint16 m) {
  return ((m & KMOD_SHIFT) ? kModShift : 0) | ((m & KMOD_CTRL) ? kModCtrl : 0) | ((m & KMOD_ALT) ? kModAlt : 0);
}

int button_of(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return kButtonLeft;
    case SDL_BUTTON_RIGHT: return kButtonRight;
    case SDL_BUTTON_MIDDLE: return kButtonMiddle;
    default: return int(b);
  }
}
}  // namespace

std::unique_ptr<Display> Display::open(const DisplayOptions& opt, std::string* error) {
  std::unique_ptr<Display> d(new Display());
  if (!opt.headless) {
    // Otherwise SDL would also report a touch as mouse events, and one tap would reach the tree
    // twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // the tree emulates the mouse itself
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      if (error) *error = SDL_GetError();
      return nullptr;
    }
    // Set before the window is created, so that if this fails the destructor still shuts the
    // subsystem down.
    d->video_ = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (opt.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    d->window_ = SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt.width,
                                  opt.height, flags);
    if (!d->window_) {
      if (error) *error = SDL_GetError();
      return nullptr;
    }
    SDL_StartTextInput();
  }
  // SDL reads this hint when a texture is created, so it is set before there is a renderer to
  // create one.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  if (!d->make_renderer(opt.width, opt.height, error)) return nullptr;
  return d;
}

bool Display::make_renderer(int w, int h, std::string* error) {
  // The wrapper was built on sdl_renderer_, so it goes before the SDL renderer is destroyed.
  renderer_.reset();
  if (sdl_renderer_) SDL_DestroyRenderer(sdl_renderer_);
  sdl_renderer_ = nullptr;
  if (window_) {
    // Without a display (offscreen or dummy video) only the software
    // renderer draws at the window's size.
    const char* driver = SDL_GetCurrentVideoDriver();
    bool virtual_video = driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy");
    if (!virtual_video)
      sdl_renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Reached for virtual video and also when no accelerated renderer could be created.
    if (!sdl_renderer_) sdl_renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  } else {
    if (surface_) SDL_FreeSurface(surface_);
    // A width or height below 1 is raised to 1, so the surface is never empty.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) sdl_renderer_ = SDL_CreateSoftwareRenderer(surface_);
  }
  if (!sdl_renderer_) {
    if (error) *error = SDL_GetError();
    return false;
  }
  renderer_ = std::make_unique<Renderer>(sdl_renderer_);
  return true;
}

Display::~Display() {
  // Teardown runs from user to used: the wrapper, the SDL renderer, then the surface or window it
  // draws into, and the video subsystem after them. An attached tree must still be alive here, as
  // its window is told to drop this backend.
  renderer_.reset();
  if (sdl_renderer_) SDL_DestroyRenderer(sdl_renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  if (arrow_) SDL_FreeCursor(arrow_);
  if (hand_) SDL_FreeCursor(hand_);
  if (window_) SDL_DestroyWindow(window_);
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (tree_) tree_->window().set_backend(nullptr);
}

void Display::attach(SceneTree& tree) {
  tree_ = &tree;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_renderer_, &w, &h);
  tree.window().set_backend(this);
  tree.window().set_pixel_size(w, h);
  // A headless display leaves the tree's clipboard as it was.
  if (window_) tree.set_clipboard(make_clipboard());
}

bool Display::pump() {
  if (!video_) return true;
  bool running = true;
  SDL_Event e;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_renderer_, &w, &h);
  // Window coordinates to renderer pixels (high-density screens differ).
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  // With an 800 wide window and 1600 pixels of output kx is 2, so a mouse at x 100 is reported at
  // 200. The lower bound of 1 prevents a division by zero.
  float kx = float(w) / float(std::max(1, ww)), ky = float(h) / float(std::max(1, wh));
  while (SDL_PollEvent(&e)) {
    InputEvent ev;
    switch (e.type) {
      // The loop goes on after a quit request, so events queued behind it are still delivered
      // before false is returned.
      case SDL_QUIT: running = false; continue;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && tree_) {
          // A software renderer draws into the window's surface, which a
          // resize replaces: start it again on the new one.
          SDL_RendererInfo info;
          if (SDL_GetRendererInfo(sdl_renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
            make_renderer(e.window.data1, e.window.data2, nullptr);
          SDL_GetRendererOutputSize(sdl_renderer_, &w, &h);
          tree_->window().set_pixel_size(w, h);
        }
        continue;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) continue;
        ev.type = InputType::MouseButton;
        ev.button = button_of(e.button.button);
        ev.pressed = e.type == SDL_MOUSEBUTTONDOWN;
        ev.double_click = e.button.clicks >= 2;
        // A button event names just the button that changed, so the held set is kept across calls.
        // Pressing left, then right, then releasing left leaves the right bit set.
        buttons_ = ev.pressed ? (buttons_ | mask_of(ev.button)) : (buttons_ & ~mask_of(ev.button));
        ev.button_mask = buttons_;
        ev.pos = {e.button.x * kx, e.button.y * ky};
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) continue;
        ev.type = InputType::MouseMotion;
        ev.pos = {e.motion.x * kx, e.motion.y * ky};
        ev.relative = {e.motion.xrel * kx, e.motion.yrel * ky};
        ev.button_mask = buttons_;
        break;
      case SDL_MOUSEWHEEL: {
        ev.type = InputType::Wheel;
        ev.wheel = {float(e.wheel.x), float(e.wheel.y)};
        int mx = 0, my = 0;
        // The wheel event's x and y are scroll amounts, so the pointer position is asked for
        // separately and scaled like other mouse positions.
        SDL_GetMouseState(&mx, &my);
        ev.pos = {mx * kx, my * ky};
        ev.button_mask = buttons_;
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION:
        ev.type = e.type == SDL_FINGERDOWN ? InputType::TouchDown
                  : e.type == SDL_FINGERUP ? InputType::TouchUp
                                           : InputType::TouchDrag;
        ev.finger = int(e.tfinger.fingerId);
        ev.pressed = e.type != SDL_FINGERUP;
        // SDL gives finger positions as fractions of the window, so they are multiplied by the
        // output size rather than by kx and ky: 0.5 of 1600 pixels is 800.
        ev.pos = {e.tfinger.x * w, e.tfinger.y * h};
        ev.relative = {e.tfinger.dx * w, e.tfinger.dy * h};
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        ev.type = InputType::Key;
        ev.key = key_of(e.key.keysym.sym);
        ev.mods = mods_of(e.key.keysym.mod);
        ev.pressed = e.type == SDL_KEYDOWN;
        ev.echo = e.key.repeat != 0;
        break;
      case SDL_TEXTINPUT:
        ev.type = InputType::Text;
        ev.text = e.text.text;
        break;
      default:
        continue;
    }
    if (tree_) tree_->input_pixels(std::move(ev));
  }
  return running;
}

void Display::render() {
  if (!tree_) return;
  renderer_->render(*tree_);
  // Both cursors are created once on first use and kept until the destructor. If creating one
  // fails, the current cursor stays.
  if (window_) {
    // The pointing hand over buttons.
    if (!arrow_) arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (!hand_) hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    SDL_Cursor* want = tree_->hand_cursor() ? hand_ : arrow_;
    if (want && SDL_GetCursor() != want) SDL_SetCursor(want);
  }
}

void Display::present() {
  // Without a window there is nothing to show; the frame stays in the surface, where capture() can
  // read it.
  if (window_) SDL_RenderPresent(sdl_renderer_);
}

Image Display::capture() const { return renderer_->read_pixels(); }

bool Display::save_png(const std::string& path, std::string* error) const {
  return capture().save_png(path, error);
}

std::unique_ptr<Clipboard> Display::make_clipboard() const {
  if (window_) return std::make_unique<SdlClipboard>();
  return std::make_unique<MemoryClipboard>();
}

void Display::set_fullscreen(bool on) {
  if (!window_) return;
  bool is_full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (on == is_full) return;
  // Not every video driver gives the window its size back on leaving
  // fullscreen: restore the size it had.
  if (on) SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // The size is saved only when fullscreen is entered through this method, so a display opened in
  // fullscreen has none to restore on first leaving it.
  if (!on && windowed_w_ > 0) SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
}

void Display::resize(int w, int h) {
  if (window_) {
    SDL_SetWindowSize(window_, w, h);
    return;  // the size-changed event follows
  }
  // No window event will follow in headless mode, so the surface is rebuilt and the tree told of
  // its size directly.
  make_renderer(w, h, nullptr);
  if (tree_) tree_->window().set_pixel_size(w, h);
}

}  // namespace vh::ui
