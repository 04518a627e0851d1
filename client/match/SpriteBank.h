#pragma once
// The sprite-sheet bank: the walk animation of every unit, hero and neutral
// type, cut from its packaged sheet (assets/units/<folder>/meta.json and the
// picture it names) the first time a type is asked for and shared by every
// later caller, with the type's ground (frame height and foot line) that
// plants sprites on their feet. A type whose files are missing or describe
// no usable sheet is remembered as missing: one error line for the run.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Rect2.h"
#include "platform/Texture.h"

namespace vh::ui {
class AnimatedSprite;
}

namespace vh::client {

/// One animation: regions of one sheet picture, in playing order.
struct SpriteAnimation {
  std::shared_ptr<ui::Texture> sheet;
  std::vector<ui::Rect2> frames;
  double fps = 10;
  bool loop = true;
};

/// Named animations; the bank's sets hold one, "walk".
struct SpriteFrames {
  std::map<std::string, SpriteAnimation> animations;
  const SpriteAnimation* animation(const std::string& name) const {
    auto it = animations.find(name);
    return it == animations.end() ? nullptr : &it->second;
  }
  /// Gives the sprite that animation's sheet, frames, speed and loop flag.
  bool apply(const std::string& name, ui::AnimatedSprite& sprite) const;
};

/// The sprite-sheet bank of one assets folder.
class SpriteBank {
 public:
  /// The bank of that assets folder (the packaged one when empty).
  explicit SpriteBank(const std::string& assets_dir = {});
  SpriteBank(const SpriteBank&) = delete;
  SpriteBank& operator=(const SpriteBank&) = delete;

  struct SheetDir {
    const char* type;
    const char* folder;
  };
  /// Every type that has a sheet, with its folder under assets/units.
  static const std::vector<SheetDir>& SHEET_DIRS();

  /// The type's walk animation set, built on first use; null for a type
  /// without a sheet or whose files are missing or unusable.
  std::shared_ptr<const SpriteFrames> walk_frames(const std::string& unit_type);
  /// (frame height, foot line) of the type, loading it first; (0, 0) when
  /// it has none.
  std::pair<double, double> ground_of(const std::string& unit_type);

 private:
  std::string units_dir_;
  // Every type asked for, with its set; null when it could not be built.
  std::map<std::string, std::shared_ptr<const SpriteFrames>> frames_;
  std::map<std::string, std::pair<double, double>> grounds_;  // successes only
};

}  // namespace vh::client
