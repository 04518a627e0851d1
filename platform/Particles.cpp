/*
 * Ages, moves and expires the living particles before adding new ones, so a newborn ends its first
 * step unmoved and at age 0.
 */
#include "platform/Particles.h"

#include <algorithm>

namespace vh::ui {

void Particles::on_frame(double dt) {
  if (dt <= 0) return;
  for (auto& p : parts_) {
    p.age += dt;
    p.pos = p.pos + p.vel * float(dt);
  }
  std::erase_if(parts_, [this](const Particle& p) { return p.age >= life_; });
  if (emitting_) {
    auto unit = [this] { return float(rng_.between(-1.0, 1.0)); };
    // The fraction carries over: at rate 20 and dt 0.125 this gives 2.5, so two are born and 0.5
    // waits.
    carry_ += rate_ * dt;
    while (carry_ >= 1) {
      carry_ -= 1;
      Particle p;
      // Braces evaluate left to right, which fixes the random draw each axis gets.
      p.pos = origin_ + Vec2{unit() * spread_, unit() * spread_};
      p.vel = vel_ + Vec2{unit() * jitter_, unit() * jitter_};
      parts_.push_back(p);
    }
  }
  if (!parts_.empty() || emitting_) queue_redraw();
}

void Particles::draw(DrawList& d) {
  for (const auto& p : parts_) {
    float t = float(std::clamp(p.age / life_, 0.0, 1.0));
    d.draw_disc(p.pos, size0_ + (size1_ - size0_) * t, color_.with_alpha(color_.a * (1 - t)));
  }
}

}  // namespace vh::ui
