#pragma once
#include <cstdint>
#include <vector>

#include "core/SplitMix64.h"
#include "platform/Node2D.h"

namespace vh::ui {

/// A seeded emitter of soft discs in world space (dust under marching
/// groups): the same seed gives the same particles. Particles drift with
/// a velocity, grow and fade over their life.
class Particles : public Node2D {
 public:
  explicit Particles(std::string name = {}, uint32_t seed = 1) : Node2D(std::move(name)), rng_(seed) {}
  void set_rate(double per_second) { rate_ = per_second; }
  void set_lifetime(double s) { life_ = s; }
  /// Particles start within `radius` of the emitter.
  void set_spread(float radius) { spread_ = radius; }
  /// Velocity: a base and a random part of up to `jitter` per axis.
  void set_velocity(Vec2 base, float jitter) { vel_ = base, jitter_ = jitter; }
  void set_size(float from, float to) { size0_ = from, size1_ = to; }
  void set_color(Color c) { color_ = c; }
  void set_emitting(bool on) { emitting_ = on; }
  /// Where new particles are born, in the emitter's coordinates; moving it
  /// leaves the living particles where they are (a trail).
  void set_origin(Vec2 o) { origin_ = o; }
  size_t alive() const { return parts_.size(); }
  /// A particle as of now, in the emitter's coordinates.
  struct Particle {
    Vec2 pos, vel;
    double age = 0;
  };
  const std::vector<Particle>& particles() const { return parts_; }

 protected:
  void on_frame(double dt) override;
  void draw(DrawList& d) override;

 private:
  SplitMix64 rng_;  // the same particles from a seed on every standard library
  double rate_ = 20, life_ = 1.2, carry_ = 0;
  float spread_ = 10, jitter_ = 10;
  Vec2 vel_{0, -20};
  Vec2 origin_{0, 0};
  float size0_ = 6, size1_ = 14;
  Color color_{0.8f, 0.7f, 0.55f, 0.5f};
  bool emitting_ = true;
  std::vector<Particle> parts_;
};

}  // namespace vh::ui
