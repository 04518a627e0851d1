// The game in a real window: `vh` runs under a private X server (Xvfb), and
// a capture of the screen shows its home screen. Skipped, with the reason,
// where no X server can be started.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>

#include <cstring>
#include <regex>

#include "client/hud/MatchHud.h"
#include "client/pages/EndPage.h"
#include "client/pages/HomePage.h"
#include "client/pages/LobbyPage.h"
#include "client/screens/MenuScreens.h"
#include "platform/Image.h"
#include "platform/UiScale.h"
#include "tests/ChildProcess.h"
#include "tests/ClientShellSupport.h"
#include "tests/HttpTestClient.h"
#include "tests/TestSupport.h"

extern char** environ;

namespace vh {
namespace {

namespace fs = std::filesystem;
using testing_support::ScratchDir;
using testing_support::read_text_file;

/// A process started with an argument vector and extra environment, ended
/// by its own pid.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env,
          const std::string& log_path) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    pid_ = ::fork();
    if (pid_ == 0) {
      std::FILE* log = std::fopen(log_path.c_str(), "w");
      if (log) {
        ::dup2(fileno(log), 1);
        ::dup2(fileno(log), 2);
      }
      std::vector<char*> a, e;
      std::vector<std::string> argv_copy = argv, env_copy = env;
      for (std::string& s : argv_copy) a.push_back(s.data());
      a.push_back(nullptr);
      for (std::string& s : env_copy) e.push_back(s.data());
      e.push_back(nullptr);
      ::execve(a[0], a.data(), e.data());
      ::_exit(127);
    }
  }
  ~Process() { stop(); }
  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exit_status_ = status;
      pid_ = -1;
      return false;
    }
    return true;
  }
  /// SIGTERM, then SIGKILL after `grace_s`; the exit status.
  int stop(double grace_s = 10.0) {
    if (pid_ <= 0) return exit_status_;
    ::kill(pid_, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(grace_s * 1000));
    while (std::chrono::steady_clock::now() < until) {
      if (!running()) return exit_status_;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &exit_status_, 0);
    pid_ = -1;
    return exit_status_;
  }

 private:
  pid_t pid_ = -1;
  int exit_status_ = -1;
};

uint32_t be32(const std::string& s, size_t at) {
  return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
         (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

/// A private X server (Xvfb, 1600 × 900 unless told) on a display number of our own:
/// the first free one from `first` plus a per-run offset, its log in
/// `xvfb.log` of `dir`; `up` once its socket is there.
struct PrivateX {
  PrivateX(const ScratchDir& dir, int first, const std::string& screen = "1600x900x24") {
    int display = first + int(::getpid() % 200);
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(display)) ||
           fs::exists("/tmp/.X" + std::to_string(display) + "-lock"))
      ++display;
    name = ":" + std::to_string(display);
    server = std::make_unique<Process>(
        std::vector<std::string>{"/usr/bin/Xvfb", name, "-screen", "0", screen, "-nolisten", "tcp"},
        std::vector<std::string>{}, dir.file("xvfb.log"));
    for (int i = 0; i < 250 && !up; ++i) {
      up = fs::exists("/tmp/.X11-unix/X" + std::to_string(display));
      if (!server->running()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::string name;
  std::unique_ptr<Process> server;
  bool up = false;
};

/// A 24- or 32-bit TrueColor XWD dump as an image; empty when it is not one.
/// Pixels take four bytes, or three when the dump says 24 bits per pixel.
ui::Image from_xwd(const std::string& d) {
  if (d.size() < 100) return {};
  const uint32_t header = be32(d, 0), depth = be32(d, 12), w = be32(d, 16), h = be32(d, 20);
  const uint32_t byte_order = be32(d, 28), bits_per_pixel = be32(d, 44), bytes_per_line = be32(d, 48);
  const uint32_t colours = be32(d, 76);
  if ((depth != 24 && depth != 32) || (bits_per_pixel != 32 && bits_per_pixel != 24) || w == 0 || h == 0 ||
      w > 16384 || h > 16384)
    return {};
  const uint32_t stride = bits_per_pixel / 8;
  if (bytes_per_line < w * stride) return {};
  const size_t start = size_t(header) + size_t(colours) * 12;
  if (d.size() < start + size_t(bytes_per_line) * h) return {};
  ui::Image img(static_cast<int>(w), static_cast<int>(h));
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const size_t at = start + size_t(y) * bytes_per_line + size_t(x) * stride;
      const uint8_t* p = reinterpret_cast<const uint8_t*>(d.data() + at);
      // LSB-first: B G R (X) in memory; MSB-first: (X) R G B.
      const uint8_t* rgb = byte_order == 0 || stride == 3 ? p : p + 1;
      const ui::Rgba c = byte_order == 0 ? ui::Rgba{rgb[2], rgb[1], rgb[0], 255} : ui::Rgba{rgb[0], rgb[1], rgb[2], 255};
      img.set(int(x), int(y), c);
    }
  return img;
}

bool near(ui::Rgba a, ui::Rgba b, int tol) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

/// The whole X screen of `display`, captured with `xwd` through a file in
/// `dir`; empty when the capture fails.
ui::Image grab_screen(const std::string& xwd, const std::string& display, const ScratchDir& dir) {
  const std::string xwd_path = dir.file("shot.xwd");
  const std::string cmd = "DISPLAY=" + display + " " + xwd + " -root -silent > " + xwd_path + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return ui::Image();
  return from_xwd(read_text_file(xwd_path));
}

/// `vh` as a returning player starts it (the first-start slides closed once,
/// so the home screen itself shows), on the backend at `api`, in the X
/// display `display`, its user folders under `dir`'s "home". The system's X
/// and D-Bus client libraries keep a few allocations for the life of the
/// process; the leak check of a sanitizer build would turn them into a failed
/// exit, so it is off here (the client's own memory is checked headless).
struct VhRun {
  std::vector<std::string> argv, env;
};
VhRun returning_player_vh(const std::string& display, const ScratchDir& dir, const std::string& api) {
  fs::create_directories(dir.file("home/vh"));
  testing_support::write_text_file(dir.file("home/vh/settings.json"), R"({"onboarding_done": true})");
  return {{std::string(VH_BIN_DIR) + "/vh", "--backend", api},
          {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null", "XDG_DATA_HOME=" + dir.file("home"),
           "HOME=" + dir.file("home"), "LSAN_OPTIONS=detect_leaks=0"}};
}

/// The port a backend child says it listens on; empty when it said nothing
/// of the kind.
std::string listening_port(testing_support::Child& backend) {
  std::vector<std::string> lines;
  const std::smatch port =
      testing_support::find_line(backend.out(), R"(\[backend\] listening on http://127\.0\.0\.1:(\d+)/api .*)", &lines);
  return port.empty() ? "" : port[1].str();
}

TEST(GameWindow, VhOpensItsWindowOnTheHomeScreen) {
  const std::string xvfb = "/usr/bin/Xvfb", xwd = "/usr/bin/xwd";
  if (!fs::exists(xvfb) || !fs::exists(xwd)) GTEST_SKIP() << "Xvfb or xwd is not installed (xvfb, x11-apps)";
  ScratchDir dir;
  PrivateX x(dir, 60);
  if (!x.up) GTEST_SKIP() << "no X server could start: " << read_text_file(dir.file("xvfb.log"));
  const std::string name = x.name;

  const VhRun run = returning_player_vh(name, dir, "http://127.0.0.1:9/api");
  Process game(run.argv, run.env, dir.file("vh.log"));
  // The home page's background art fills the window once the first frame is
  // up (the window opens at the screen's top-left): a blue sky above, green
  // hills below, around the home frame.
  auto sky = [](ui::Rgba c) { return c.b > c.r + 40 && c.b > c.g; };
  auto grass = [](ui::Rgba c) { return c.g > c.r + 30 && c.g > c.b + 30; };
  ui::Image shot;
  bool home = false;
  for (int i = 0; i < 120 && !home && game.running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    shot = grab_screen(xwd, name, dir);
    if (shot.empty()) continue;
    // Sampled where the home frame leaves the background open: the sky
    // right of the player card and under the currency banners, the grass
    // under the stage, left and right of the hero button and the road.
    int hits = 0;
    for (int x : {700, 800, 900, 1000, 1100, 1200, 1300}) hits += sky(shot.at(x, 140));
    for (int x : {200, 300, 400, 500, 1150, 1250, 1350}) hits += grass(shot.at(x, 886));
    home = hits >= 12;
  }
  ASSERT_FALSE(shot.empty()) << "no capture of the screen: " << read_text_file(dir.file("vh.log"));
  const std::string png = std::string(VH_BUILD_DIR) + "/vh_window_home.png";
  shot.save_png(png);
  ASSERT_TRUE(home) << "the capture (" << png << ") does not show the home screen; vh said: "
                    << read_text_file(dir.file("vh.log"));
  // The play button's orange in the bottom-right quarter.
  int orange = 0;
  for (int y = 450; y < 900; y += 4)
    for (int x = 800; x < 1600; x += 4) orange += near(shot.at(x, y), ui::Rgba{217, 140, 26, 255}, 30);
  EXPECT_GT(orange, 50) << png;
  const int status = game.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "vh ended with status " << status << ": "
                                                             << read_text_file(dir.file("vh.log"));
  x.server->stop();
}

TEST(GameWindow, VhAnswersHelpAndRefusesBadOptionsWithoutOpeningAWindow) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* said;
  };
  const Case cases[] = {
      {{"--help"}, 0, "--backend URL"},
      {{"-h"}, 0, "--backend URL"},
      {{"--backend"}, 2, "unknown option or missing value: --backend"},
      {{"--backend", "ftp://example.org/api"}, 2, "--backend needs an http:// address"},
      {{"--fullscreen"}, 2, "unknown option or missing value: --fullscreen"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.args[0]);
    ScratchDir dir;
    std::vector<std::string> argv{std::string(VH_BIN_DIR) + "/vh"};
    argv.insert(argv.end(), k.args.begin(), k.args.end());
    // No display at all: these end before any window would open.
    Process game(argv, {"DISPLAY=", "SDL_VIDEODRIVER=none", "XDG_DATA_HOME=" + dir.file("home")}, dir.file("vh.log"));
    for (int i = 0; i < 200 && game.running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    const int status = game.stop();
    const std::string said = read_text_file(dir.file("vh.log"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == k.exit_code) << status << " " << said;
    EXPECT_NE(said.find(k.said), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(dir.file("home/vh"))) << "nothing written";
  }
}

TEST(GameWindow, VhRefusesToStartOnBadGameDataOrABadFirstMap) {
  struct Case {
    const char* file;  ///< under data/, replaced by broken JSON
    const char* said;  ///< what the error stream must hold
  };
  const Case cases[] = {{"units.json", "vh: game data: "}, {"maps/map_1v1.json", "vh: map map_1v1: "}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    ScratchDir dir;
    // A packaged tree beside bin/ whose data folder has one broken file.
    fs::create_directories(dir.file("tree/bin"));
    fs::copy(std::string(VH_SOURCE_DATA_DIR), dir.file("tree/data"), fs::copy_options::recursive);
    std::ofstream(dir.file("tree/data/") + k.file) << "{ not json";
    fs::copy_file(std::string(VH_BIN_DIR) + "/vh", dir.file("tree/bin/vh"));
    fs::create_directories(dir.file("home"));
    Process game({dir.file("tree/bin/vh"), "--backend", "http://127.0.0.1:9/api"},
                 {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
                  "XDG_DATA_HOME=" + dir.file("home"), "HOME=" + dir.file("home")},
                 dir.file("vh.log"));
    for (int i = 0; i < 600 && game.running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int status = game.stop();
    const std::string said = read_text_file(dir.file("vh.log"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << " " << said;
    EXPECT_NE(said.find(k.said), std::string::npos) << said;
  }
}


/// Pointer presses through the X server's test extension, loaded at run time
/// (the libraries of any X desktop; no development files needed).
class FakePointer {
 public:
  explicit FakePointer(const std::string& display) {
    x11_ = ::dlopen("libX11.so.6", RTLD_NOW);
    xtst_ = ::dlopen("libXtst.so.6", RTLD_NOW);
    if (!x11_ || !xtst_) return;
    open_ = reinterpret_cast<void* (*)(const char*)>(::dlsym(x11_, "XOpenDisplay"));
    close_ = reinterpret_cast<int (*)(void*)>(::dlsym(x11_, "XCloseDisplay"));
    flush_ = reinterpret_cast<int (*)(void*)>(::dlsym(x11_, "XFlush"));
    motion_ = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(::dlsym(xtst_, "XTestFakeMotionEvent"));
    button_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(::dlsym(xtst_, "XTestFakeButtonEvent"));
    root_ = reinterpret_cast<unsigned long (*)(void*)>(::dlsym(x11_, "XDefaultRootWindow"));
    query_ = reinterpret_cast<int (*)(void*, unsigned long, unsigned long*, unsigned long*, unsigned long**, unsigned*)>(
        ::dlsym(x11_, "XQueryTree"));
    attributes_ = reinterpret_cast<int (*)(void*, unsigned long, void*)>(::dlsym(x11_, "XGetWindowAttributes"));
    resize_ = reinterpret_cast<int (*)(void*, unsigned long, int, int, unsigned, unsigned)>(
        ::dlsym(x11_, "XMoveResizeWindow"));
    free_ = reinterpret_cast<int (*)(void*)>(::dlsym(x11_, "XFree"));
    loaded_ = open_ && close_ && flush_ && motion_ && button_ && root_ && query_ && attributes_ && resize_ && free_;
    display_ = display;
  }
  ~FakePointer() {
    if (xtst_) ::dlclose(xtst_);
    if (x11_) ::dlclose(x11_);
  }
  bool ready() const { return loaded_; }
  /// One press and release at (x, y), on a connection of its own that
  /// closes at once (Xlib ends the process when a server it holds goes).
  bool click(int x, int y) {
    dpy_ = open_(display_.c_str());
    if (!dpy_) return false;
    motion_(dpy_, -1, x, y, 0);
    flush_(dpy_);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    button_(dpy_, 1, 1, 0);
    flush_(dpy_);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    button_(dpy_, 1, 0, 0);
    flush_(dpy_);
    close_(dpy_);
    dpy_ = nullptr;
    return true;
  }
  /// Resizes the top-level window of `from_w` by `from_h` pixels (the game's;
  /// no window manager stands between) and puts it at the screen's top-left,
  /// as a player dragging it would; false when there is none.
  bool resize(int from_w, int from_h, int w, int h) {
    dpy_ = open_(display_.c_str());
    if (!dpy_) return false;
    unsigned long root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool done = false;
    if (query_(dpy_, root_(dpy_), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !done; ++i) {
        // XWindowAttributes opens with x, y, width and height.
        alignas(16) unsigned char attrs[512] = {};
        if (!attributes_(dpy_, children[i], attrs)) continue;
        int xywh[4];
        std::memcpy(xywh, attrs, sizeof xywh);
        if (xywh[2] != from_w || xywh[3] != from_h) continue;
        resize_(dpy_, children[i], 0, 0, unsigned(w), unsigned(h));
        done = true;
      }
      if (children) free_(children);
    }
    flush_(dpy_);
    close_(dpy_);
    dpy_ = nullptr;
    return done;
  }

 private:
  void* x11_ = nullptr;
  void* xtst_ = nullptr;
  void* dpy_ = nullptr;
  bool loaded_ = false;
  std::string display_;
  void* (*open_)(const char*) = nullptr;
  int (*close_)(void*) = nullptr;
  int (*flush_)(void*) = nullptr;
  int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
  int (*button_)(void*, unsigned, int, unsigned long) = nullptr;
  unsigned long (*root_)(void*) = nullptr;
  int (*query_)(void*, unsigned long, unsigned long*, unsigned long*, unsigned long**, unsigned*) = nullptr;
  int (*attributes_)(void*, unsigned long, void*) = nullptr;
  int (*resize_)(void*, unsigned long, int, int, unsigned, unsigned) = nullptr;
  int (*free_)(void*) = nullptr;
};

/// Where the home page's play block lies in a 1600 by 900 window: the same
/// screen host laid out headless, its canvas mapped to the window's pixels.
ui::Vec2 play_block_in_window() {
  testing_support::ShellHarness h;
  h.tree.window().set_pixel_size(1600, 900);
  h.start();
  ui::UiScale::apply(&h.tree.window());
  h.ui().layout_changed();
  h.frame();
  const ui::Rect2 r = h.ui().menus()->home_page()->start_area()->canvas_rect();
  return h.tree.window().canvas_to_pixels().apply(r.pos + r.size * 0.5f);
}

TEST(GameWindow, VhGoesFromItsHomeScreenToThePlayPage) {
  const std::string xvfb = "/usr/bin/Xvfb", xwd = "/usr/bin/xwd";
  if (!fs::exists(xvfb) || !fs::exists(xwd)) GTEST_SKIP() << "Xvfb or xwd is not installed (xvfb, x11-apps)";
  const ui::Vec2 play_block = play_block_in_window();
  ScratchDir dir;
  PrivateX x(dir, 70);
  if (!x.up) GTEST_SKIP() << "no X server could start: " << read_text_file(dir.file("xvfb.log"));
  const std::string name = x.name;
  FakePointer pointer(name);
  if (!pointer.ready()) GTEST_SKIP() << "no X test extension to press with (libXtst.so.6)";

  // The real backend, so the window signs in as a guest as `scripts/play` has it.
  testing_support::Child backend(
      "backend_server",
      {"--port", "0", "--db", dir.file("db.sqlite3"), "--pow-bits", "8", "--auto-verify", "1", "--outbox",
       dir.file("outbox"), "--run-dir", dir.file("run"), "--report-port", "0"},
      testing_support::ChildOptions{{}, "", 120.0});
  ASSERT_TRUE(backend.wait_for_output("[backend] listening on http://127.0.0.1:")) << backend.describe();
  const std::string port = listening_port(backend);
  ASSERT_FALSE(port.empty()) << backend.describe();

  const VhRun run = returning_player_vh(name, dir, "http://127.0.0.1:" + port + "/api");
  Process game(run.argv, run.env, dir.file("vh.log"));
  auto capture = [&] { return grab_screen(xwd, name, dir); };
  auto sky = [](ui::Rgba c) { return c.b > c.r + 40 && c.b > c.g; };
  auto grass = [](ui::Rgba c) { return c.g > c.r + 30 && c.g > c.b + 30; };
  // The home screen, then the guest's session on it.
  ui::Image shot;
  bool home = false;
  for (int i = 0; i < 120 && !home && game.running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    shot = capture();
    if (shot.empty()) continue;
    int hits = 0;
    for (int x : {700, 800, 900, 1000, 1100, 1200, 1300}) hits += sky(shot.at(x, 140));
    for (int x : {200, 300, 400, 500, 1150, 1250, 1350}) hits += grass(shot.at(x, 886));
    home = hits >= 12;
  }
  const std::string home_png = std::string(VH_BUILD_DIR) + "/vh_window_start_home.png";
  if (!shot.empty()) shot.save_png(home_png);
  ASSERT_TRUE(home) << "no home screen (" << home_png << "): " << read_text_file(dir.file("vh.log"));
  ASSERT_TRUE(backend.wait_for_output("[backend] guest account")) << backend.describe();

  // A press on the play block: the play page, blue allies on the left and
  // red foes on the right, where the home screen has sky and grass.
  auto allies = [](ui::Rgba c) { return c.b > c.r + 50; };
  auto foes = [](ui::Rgba c) { return c.r > c.b + 50; };
  bool play = false;
  for (int attempt = 0; attempt < 3 && !play && game.running(); ++attempt) {
    pointer.click(int(play_block.x), int(play_block.y));
    for (int i = 0; i < 20 && !play; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      shot = capture();
      if (shot.empty()) continue;
      int hits = 0;
      for (int y : {400, 500, 600}) hits += allies(shot.at(160, y)) + foes(shot.at(1440, y));
      play = hits >= 5;
    }
  }
  const std::string play_png = std::string(VH_BUILD_DIR) + "/vh_window_play_page.png";
  if (!shot.empty()) shot.save_png(play_png);
  EXPECT_TRUE(play) << "the press at " << play_block.x << "," << play_block.y << " shows no play page (" << play_png
                    << "): " << read_text_file(dir.file("vh.log"));
  const int status = game.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "vh ended with status " << status;
  x.server->stop();
}

/// Where the presses of a training match land in a portrait window of
/// 720 by 1280: the same screen host laid out headless at that size, its
/// canvas mapped to the window's pixels.
struct PortraitPresses {
  ui::Vec2 play_block, foes_list, vs_ia, ready, fighter_card, end_home;
};

PortraitPresses portrait_presses() {
  testing_support::ShellHarness h;
  h.tree.window().set_pixel_size(720, 1280);
  h.start();
  h.frame();
  auto middle = [&](const ui::Control* c) {
    const ui::Rect2 r = c->canvas_rect();
    return h.tree.window().canvas_to_pixels().apply(r.pos + r.size * 0.5f);
  };
  PortraitPresses p;
  client::MenuScreens* menus = h.ui().menus();
  p.play_block = middle(menus->home_page()->start_area());
  menus->show_page("lobby");
  h.frame();
  client::LobbyPage* play = menus->lobby_page;
  p.foes_list = middle(play->_dropdowns["red"].head);
  play->_dropdowns["red"].head->pressed.emit();
  h.frame();
  ui::VBoxContainer* list = play->_dropdowns["red"].list;
  for (size_t i = 0; i < list->child_count(); ++i)
    if (list->child(i)->name() == "ia") p.vs_ia = middle(static_cast<ui::Control*>(list->child(i)));
  p.ready = middle(play->ready_button());
  h.ui().show_screen("game");
  h.frame();
  p.fighter_card = middle(h.ui().hud()->card("fighter").create);
  h.ui().podium()->show_podium(false, 0, {});
  h.frame();
  p.end_home = middle(h.ui().podium()->home_button());
  return p;
}

TEST(GameWindow, VhPlaysATrainingMatchInAPortraitWindowThroughPresses) {
  const std::string xvfb = "/usr/bin/Xvfb", xwd = "/usr/bin/xwd";
  if (!fs::exists(xvfb) || !fs::exists(xwd)) GTEST_SKIP() << "Xvfb or xwd is not installed (xvfb, x11-apps)";
  const PortraitPresses at = portrait_presses();
  ScratchDir dir;
  // A screen just larger than the portrait window (the captures are read
  // whole into memory).
  PrivateX x(dir, 80, "800x1300x24");
  if (!x.up) GTEST_SKIP() << "no X server could start: " << read_text_file(dir.file("xvfb.log"));
  const std::string name = x.name;
  FakePointer pointer(name);
  if (!pointer.ready()) GTEST_SKIP() << "no X test extension to press with (libXtst.so.6)";

  // Match servers on ports of this run's own (another run's may linger).
  const std::string match_port = std::to_string(27000 + int(::getpid() % 400) * 10);
  // The real backend and its match servers, the match run six times faster
  // than real time so that the idle player's defeat comes soon.
  testing_support::Child backend(
      "backend_server",
      {"--port", "0", "--db", dir.file("db.sqlite3"), "--pow-bits", "8", "--auto-verify", "1", "--outbox",
       dir.file("outbox"), "--run-dir", dir.file("run"), "--report-port", "0", "--match-time-scale", "6",
       "--match-linger", "2", "--bot-warmup", "0", "--match-port", match_port, "--match-ports", "10",
       "--match-wait-timeout", "20", "--match-report-retry", "20"},
      testing_support::ChildOptions{{}, "", 400.0});
  ASSERT_TRUE(backend.wait_for_output("[backend] listening on http://127.0.0.1:")) << backend.describe();
  const std::string port = listening_port(backend);
  ASSERT_FALSE(port.empty()) << backend.describe();
  const int backend_port = std::stoi(port);

  const VhRun run = returning_player_vh(name, dir, "http://127.0.0.1:" + port + "/api");
  Process game(run.argv, run.env, dir.file("vh.log"));
  auto grab = [&] { return grab_screen(xwd, name, dir); };
  auto capture = [&](const std::string& png) {
    const ui::Image shot = grab();
    if (!shot.empty()) shot.save_png(std::string(VH_BUILD_DIR) + "/" + png);
  };
  // Whether two captures differ in more than a few sampled places.
  auto differ = [](const ui::Image& a, const ui::Image& b) {
    if (a.empty() || b.empty() || a.width() != b.width() || a.height() != b.height()) return true;
    int n = 0;
    for (int y = 0; y < a.height(); y += 8)
      for (int x = 0; x < a.width(); x += 8) n += !near(a.at(x, y), b.at(x, y), 16);
    return n > 30;
  };
  auto wait_s = [](double s) { std::this_thread::sleep_for(std::chrono::milliseconds(int(s * 1000))); };
  // The window opens at 1600 by 900; the player makes it a portrait one.
  bool resized = false;
  for (int i = 0; i < 120 && !resized && game.running(); ++i) {
    wait_s(0.25);
    resized = pointer.resize(1600, 900, 720, 1280);
  }
  ASSERT_TRUE(resized) << "no game window to resize: " << read_text_file(dir.file("vh.log"));
  ASSERT_TRUE(backend.wait_for_output("[backend] guest account")) << backend.describe();
  // The guest's session, to read the match history as the profile does.
  std::string token;
  for (int i = 0; i < 100 && token.empty(); ++i) {
    wait_s(0.1);
    token = read_text(parse_json(read_text_file(dir.file("home/vh/session.json"))), "token");
  }
  ASSERT_FALSE(token.empty()) << "no session stored";
  wait_s(1.0);
  capture("vh_window_portrait_home.png");

  // The play block, the foes' list, VS IA, the ready button: a training match.
  auto matches = [&] {
    const testing_support::HttpReply r = testing_support::http_call(
        backend_port, "GET", "/api/matches", "", {{"Authorization", "Bearer " + token}});
    const Value list = member(parse_json(r.body), "matches");
    return list.is_array() ? list : Value::array();
  };
  // Each press is made again until the screen answers it; the ready button's
  // answer is the wait screen, then the match.
  for (const ui::Vec2 p : {at.play_block, at.foes_list, at.vs_ia, at.ready}) {
    const ui::Image before = grab();
    bool answered = false;
    for (int attempt = 0; attempt < 3 && !answered && game.running(); ++attempt) {
      pointer.click(int(p.x), int(p.y));
      for (int i = 0; i < 15 && !answered; ++i) {
        wait_s(0.2);
        answered = differ(before, grab());
      }
    }
    ASSERT_TRUE(answered) << "the press at " << p.x << "," << p.y << " changed nothing on the screen";
    if (p == at.vs_ia) capture("vh_window_portrait_play.png");
    wait_s(0.5);
  }
  // In the match: the fighter card, pressed a few times while the bot comes.
  wait_s(2.0);
  capture("vh_window_portrait_match.png");
  for (int i = 0; i < 3; ++i) {
    pointer.click(int(at.fighter_card.x), int(at.fighter_card.y));
    wait_s(0.5);
  }
  // The idle player loses; the end page shows, then takes the press home.
  Value match;
  for (int i = 0; i < 1500 && game.running(); ++i) {
    wait_s(0.2);
    const Value list = matches();
    match = list.empty() ? Value() : list[0];
    if (read_text(match, "status") == "finished") break;
  }
  ASSERT_EQ(read_text(match, "status"), "finished") << match.dump() << backend.describe();
  EXPECT_TRUE(read_bool(match, "training", false)) << match.dump();
  EXPECT_EQ(read_text(match, "result"), "loss") << match.dump();
  wait_s(3.0);
  capture("vh_window_portrait_end.png");
  pointer.click(int(at.end_home.x), int(at.end_home.y));
  wait_s(1.5);
  capture("vh_window_portrait_back_home.png");
  const int status = game.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "vh ended with status " << status;
  x.server->stop();
}

}  // namespace
}  // namespace vh
