#pragma once
#include <functional>
#include <vector>

#include "platform/Color.h"
#include "platform/NodeRef.h"
#include "platform/Signal.h"
#include "platform/Vec2.h"

namespace vh::ui {

class Node;

/// An animation of properties over time: steps run one after another
/// unless joined with `parallel`; each step can wait a `delay` first.
/// Driven by the tree's clock each frame; it stops, without touching
/// anything more, when the node it belongs to is freed.
class Tween {
 public:
  explicit Tween(NodeRef<Node> owner = {}) : owner_(std::move(owner)), has_owner_(bool(owner_)) {}

  /// Moves a value from `from` to `to` linearly over `duration` seconds,
  /// handing each value to `set`.
  Tween& property(std::function<void(float)> set, float from, float to, double duration);
  Tween& property(std::function<void(Vec2)> set, Vec2 from, Vec2 to, double duration);
  Tween& property(std::function<void(Color)> set, Color from, Color to, double duration);
  /// Calls `fn` once when the step is reached.
  Tween& callback(std::function<void()> fn);
  /// Waits `seconds` as a step of its own.
  Tween& interval(double seconds);
  /// The last added step starts `seconds` after its group starts.
  Tween& delay(double seconds);
  /// The next step runs alongside the previous one.
  Tween& parallel();

  /// Advances by `dt` seconds; false once finished or killed.
  bool advance(double dt);
  void kill() { killed_ = true; }
  bool running() const { return !killed_ && !done_; }
  bool finished() const { return done_; }
  Signal<> finished_signal;

 private:
  struct Step {
    double delay = 0;
    double duration = 0;
    std::function<void(double)> apply;  // progress 0..1
    std::function<void()> call;
    bool called = false;
  };
  Step& add(Step s);

  NodeRef<Node> owner_;
  bool has_owner_;
  std::vector<std::vector<Step>> groups_;
  bool join_next_ = false;
  size_t group_ = 0;
  double elapsed_ = 0;
  bool killed_ = false;
  bool done_ = false;
};

}  // namespace vh::ui
