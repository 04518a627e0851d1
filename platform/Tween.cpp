/*
 * Plays animation steps stored as groups: groups run in sequence, steps within a group run
 * together. The builder methods append through add(), and advance() drives the current group until
 * its longest step ends, then moves on.
 */
#include "platform/Tween.h"

#include <algorithm>

namespace vh::ui {

namespace {
float lerp(float a, float b, double t) { return float(a + (b - a) * t); }
}  // namespace

Tween::Step& Tween::add(Step s) {
  // A parallel() request lasts for one add; with no group yet there is nothing to join, so the
  // step starts one.
  if (join_next_ && !groups_.empty()) groups_.back().push_back(std::move(s));
  else groups_.push_back({std::move(s)});
  join_next_ = false;
  return groups_.back().back();
}

Tween& Tween::property(std::function<void(float)> set, float from, float to, double duration) {
  add({0, duration, [=](double t) { set(lerp(from, to, t)); }, {}});
  return *this;
}

Tween& Tween::property(std::function<void(Vec2)> set, Vec2 from, Vec2 to, double duration) {
  add({0, duration, [=](double t) { set({lerp(from.x, to.x, t), lerp(from.y, to.y, t)}); }, {}});
  return *this;
}

Tween& Tween::property(std::function<void(Color)> set, Color from, Color to, double duration) {
  add({0, duration,
       [=](double t) {
         set({lerp(from.r, to.r, t), lerp(from.g, to.g, t), lerp(from.b, to.b, t), lerp(from.a, to.a, t)});
       },
       {}});
  return *this;
}

Tween& Tween::callback(std::function<void()> fn) {
  add({0, 0, {}, std::move(fn)});
  return *this;
}

Tween& Tween::interval(double seconds) {
  add({0, seconds, {}, {}});
  return *this;
}

Tween& Tween::delay(double seconds) {
  if (!groups_.empty()) groups_.back().back().delay = seconds;
  return *this;
}

Tween& Tween::parallel() {
  join_next_ = true;
  return *this;
}

bool Tween::advance(double dt) {
  if (killed_ || done_) return false;
  // The flag separates a tween that never had an owner, which keeps running, from one whose owner
  // is gone.
  if (has_owner_ && !owner_) {
    killed_ = true;
    return false;
  }
  elapsed_ += dt;
  while (group_ < groups_.size()) {
    // Copy the steps' callables: a callback may free the tween's owner.
    auto& steps = groups_[group_];
    double length = 0;
    for (auto& s : steps) {
      length = std::max(length, s.delay + s.duration);
      double local = elapsed_ - s.delay;
      if (local < 0) continue;
      // Clamped so that a long frame still ends at progress 1; a step without duration goes
      // straight there.
      double t = s.duration > 0 ? std::min(1.0, local / s.duration) : 1.0;
      if (s.apply) s.apply(t);
      // The group is visited again while longer steps run, so the flag keeps the callback from
      // repeating.
      if (s.call && !s.called) {
        s.called = true;
        auto fn = s.call;
        fn();
      }
      if (killed_) return false;
    }
    if (elapsed_ < length) return true;
    // Leftover time carries over: 0.5 s elapsed in a 0.3 s group starts the next one at 0.2 s in
    // this same call.
    elapsed_ -= length;
    ++group_;
  }
  done_ = true;
  finished_signal.emit();
  return false;
}

}  // namespace vh::ui
