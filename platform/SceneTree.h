#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/Control.h"
#include "platform/InputEvent.h"
#include "platform/Node.h"
#include "platform/Tween.h"
#include "platform/Window.h"

namespace vh::ui {

/// The scene tree: the root node, the window and canvas, the clock, and
/// the services run around the tree each frame (frame callbacks, next-
/// frame calls, timers, tweens, deferred freeing, layout) and the routing
/// of input: controls get positional events first (the top-most control
/// under the pointer, then up through its parents as mouse filters allow);
/// keys go to the focused control and up its parents; whatever no control
/// uses goes to `unhandled_input` (the map). A press that no control used
/// keeps the pointer for the map until it is released.
class SceneTree {
 public:
  SceneTree();
  ~SceneTree();
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  Node& root() { return *root_; }
  Window& window() { return window_; }
  const Window& window() const { return window_; }
  Vec2 viewport_size() const { return window_.viewport_size(); }

  /// The clock that timers and tweens read; a steady clock by default.
  void set_clock(const Clock* c);
  const Clock& clock() const { return *clock_; }
  double now() const { return clock_->now(); }

  // --- Frames -----------------------------------------------------------
  /// One frame, `dt` taken from the clock since the previous frame.
  void frame();
  /// One frame of `dt` seconds: frame callbacks in tree order, next-frame
  /// calls queued during the previous frame, due timers, tweens, deferred
  /// freeing, then layout.
  void frame(double dt);
  /// Both layout passes over the whole tree for the current viewport,
  /// again (at most twice more) when a width-dependent minimum changed.
  void layout();
  void request_relayout() { relayout_ = true; }
  /// Frees the nodes queued with `queue_free`.
  void flush_frees() { Node::flush_free_queue(); }

  // --- Input ------------------------------------------------------------
  /// Routes an event whose positions are in canvas units.
  void input(InputEvent ev);
  /// Routes an event whose positions are in window pixels.
  void input_pixels(InputEvent ev);
  Signal<const InputEvent&> unhandled_input;
  /// Finger 0 also acts as the left mouse button (on by default).
  void set_touch_emulates_mouse(bool on) { touch_mouse_ = on; }

  Control* focused() const { return focus_.get(); }
  void set_focus(Control* c);
  Control* hovered() const { return hover_.get(); }
  /// The top-most control that would receive a press at this canvas point.
  Control* control_at(Vec2 canvas) const;
  Vec2 mouse_position() const { return mouse_; }
  /// The tooltip of the hovered control (or its nearest ancestor with one),
  /// once the pointer has rested on it for `TOOLTIP_DELAY` seconds.
  std::string tooltip_text() const;
  static constexpr double TOOLTIP_DELAY = 0.5;
  /// Whether the pointer is over a control that shows the hand cursor.
  bool hand_cursor() const;

  // --- Scheduling -------------------------------------------------------
  /// Runs `fn` during the next frame, only when `target` still exists then.
  void call_next_frame(Node* target, std::function<void()> fn);
  /// Runs `fn` once after `seconds` of the clock (skipped when `owner` is
  /// freed first); the result identifies the timer for `cancel_timer`.
  int after(double seconds, std::function<void()> fn, Node* owner = nullptr);
  void cancel_timer(int id);
  /// A new tween, stopped when `owner` is freed.
  std::shared_ptr<Tween> create_tween(Node* owner = nullptr);
  size_t tween_count() const { return tweens_.size(); }

  // --- Process-wide named flags -----------------------------------------
  void set_flag(std::string_view name, bool on);
  bool flag(std::string_view name) const;

  /// Sends a notice to every node (the window's resize sends `Resized`).
  void notify(Notice n) { root_->propagate_notice(n); }

  Clipboard& clipboard() { return *clipboard_; }
  void set_clipboard(std::unique_ptr<Clipboard> c);

 private:
  bool intercepted(Control* target, InputEvent ev);
  /// Offers the event up the chain from `target`; false when no control
  /// used it (it then went to `unhandled_input`).
  bool dispatch(Control* target, InputEvent ev, bool bubble_all);
  void update_hover(Vec2 canvas);
  void route_mouse(InputEvent ev);

  std::unique_ptr<Node> root_;
  Window window_;
  std::unique_ptr<Clock> own_clock_;
  const Clock* clock_;
  double last_frame_ = -1;
  NodeRef<Control> focus_;
  NodeRef<Control> hover_;
  NodeRef<Control> capture_;
  double hover_since_ = 0;
  Vec2 mouse_{-1, -1};
  int buttons_ = 0;
  bool touch_mouse_ = true;
  std::set<int> touches_on_controls_;  // fingers that came down on a control
  bool relayout_ = false;
  bool world_drag_ = false;
  struct NextCall {
    NodeRef<Node> target;
    bool has_target;
    std::function<void()> fn;
  };
  std::vector<NextCall> next_calls_;
  struct Timer {
    int id;
    double due;
    NodeRef<Node> owner;
    bool has_owner;
    std::function<void()> fn;
  };
  std::vector<Timer> timers_;
  int next_timer_ = 1;
  std::vector<std::shared_ptr<Tween>> tweens_;
  std::map<std::string, bool, std::less<>> flags_;
  std::unique_ptr<Clipboard> clipboard_;
};

}  // namespace vh::ui
