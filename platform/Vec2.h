#pragma once

namespace vh::ui {

/// A 2D point or size in canvas units (or pixels where stated).
struct Vec2 {
  float x = 0;
  float y = 0;

  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float k) { return {a.x * k, a.y * k}; }
  friend Vec2 operator*(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
  friend Vec2 operator/(Vec2 a, float k) { return {a.x / k, a.y / k}; }
  friend bool operator==(Vec2 a, Vec2 b) = default;
};

}  // namespace vh::ui
