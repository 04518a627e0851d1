#pragma once
// The screenshot tool's driver: a node that starts the whole client with no
// player and no backend login, stages one named scene with prepared data,
// lets the client draw on its own for a fixed number of frames, then says
// the picture may be taken. One run stages one scene.
//
// Frames are counted, not timed: frame 1 sets everything up, frame 9 starts
// the flashes of the "fx" scene, and the run ends after frame 10. The
// program around it (vh_screenshot.cpp) drives the frames on a fixed step
// and captures the rendered window.
//
// Match scenes show the match screen fed with one snapshot of a small demo
// match built on the rules engine; menu scenes show a page of the client
// around the match. Every scene is one row of `SCENES()`.

#include <memory>
#include <string>
#include <vector>

#include "platform/Node.h"
#include "sim/Simulation.h"

namespace vh::client {

class ClientMain;
class GameUi;
class MatchViewController;
class MenuScreens;

/// The tool's options, as read from the command line.
struct ScreenshotOptions {
  std::string out;
  std::string scene = "overview";
  std::string size;
  std::string locale;
};

class ScreenshotTool : public ui::Node {
 public:
  static constexpr int LAST_FRAME = 10;
  static constexpr int FX_FRAME = 9;
  static constexpr double FRAME_STEP = 1.0 / 60;
  static constexpr int MIN_SIDE = 64, MAX_SIDE = 8192;

  /// One scene of the tool: a row of `SCENES()`. A menu scene shows a page,
  /// window or dialog around the match and runs only `stage`; a match
  /// scene builds a demo match (the 2v2 one when `teams`), lets `change`
  /// alter it before its snapshot, runs `stage` once the match screen shows
  /// it, and `late` in frame 9. Any function may be null.
  struct Scene {
    const char* name;
    bool menu = false;
    bool teams = false;
    void (*change)(ScreenshotTool&, Simulation&) = nullptr;
    void (*stage)(ScreenshotTool&) = nullptr;
    void (*late)(ScreenshotTool&) = nullptr;
    /// Whether the tool stages it yet: every match scene does (the demo
    /// itself is the overview); a menu scene once it has its `stage`.
    bool staged() const { return !menu || stage; }
  };
  /// Every scene by name, the single list the tool, its help and its checks
  /// read (ScreenshotScenes.cpp). A name in no row runs like "overview".
  static const std::vector<Scene>& SCENES();
  /// The row of that name; null for a name in no row.
  static const Scene* scene(const std::string& name);
  static bool is_menu_scene(const std::string& name);

  /// Reads the width and height of a size text ("1280x720"); false when it
  /// holds no lower-case x (the window stays as it is).
  static bool read_size(const std::string& text, int& w, int& h);

  /// The client's settings lie in `settings_dir` (the user folder when
  /// empty); `system_language` empty: the environment's.
  ScreenshotTool(ScreenshotOptions options, std::string data_dir, std::string user_dir, std::string settings_dir = {},
                 std::string system_language = {});

  /// The frames run so far.
  int frame() const { return _frame; }
  bool finished() const { return _frame >= LAST_FRAME; }
  /// Why the staged picture would be wrong (a demo command refused); empty
  /// when all went well.
  const std::string& error() const { return error_; }
  const ScreenshotOptions& options() const { return options_; }
  ClientMain* main() const { return _main; }
  /// The client's screen host and its page host (null before they are built).
  GameUi* ui() const;
  MenuScreens* menus() const;
  MatchViewController* view_control() const;

  // --- demo matches ---------------------------------------------------------------------
  /// The 1v1 demo on map_1v1, 6 s in.
  Simulation _demo_sim();
  /// The 2v2 demo on map_2v2, 4 s in.
  Simulation _teams_sim();
  /// Runs a command of a demo; a refusal is kept as the run's error.
  void demo_check(const Value& result, const std::string& what);

 protected:
  void on_frame(double dt) override;

 private:
  void set_up();
  void _stage();

  ScreenshotOptions options_;
  std::string data_dir_;
  std::string user_dir_;
  std::string settings_dir_;
  std::string system_language_;
  ClientMain* _main = nullptr;
  int _frame = 0;
  std::string error_;
};

}  // namespace vh::client
