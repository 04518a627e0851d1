#pragma once
// The king, hero and dragon controls of the HUD's left block: the king
// button with the king's life bar, the hero's portrait frame with his life
// bar, respawn countdown, mana bar and level badge, the skill button, and
// the dragon strike button with its charges (shown only while there are
// charges). Refreshed from my hero and king entries of each snapshot.

#include <string>

#include "client/kit/LifeBar.h"
#include "client/match/MatchSnapshot.h"
#include "client/services/ClientContext.h"
#include "platform/Button.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "platform/ProgressBar.h"
#include "platform/TextureRect.h"
#include "sim/SimData.h"

namespace vh::client {

class HeroControls : public ui::Control {
 public:
  static constexpr ui::Color MANA_BLUE{0.25f, 0.55f, 0.95f, 1};
  static constexpr ui::Color DEAD_TINT{0.35f, 0.35f, 0.4f, 1};
  static constexpr ui::Color DRAGON_PINK{1.0f, 0.62f, 0.9f, 1};
  static constexpr ui::Color SKILL_PURPLE{0.4f, 0.2f, 0.6f, 1};
  /// The block's design size.
  static constexpr ui::Vec2 SIZE{416, 200};

  explicit HeroControls(ClientContext& ctx);
  /// Redraws every control from my entries; `shade` is my life-bar shade.
  void refresh(const MatchSnapshot& s, const SnapshotPlayer& me, const SimData* data, const std::string& shade);

  // --- the parts, for the checks -------------------------------------------------------------
  ui::Button* king_button() const { return king_; }
  ui::Button* hero_button() const { return hero_; }
  ui::Button* skill_button() const { return skill_; }
  ui::Control* dragon_box() const { return dragon_box_; }
  ui::Button* dragon_button() const { return dragon_; }
  const ui::Label* dragon_charges() const { return charges_; }
  const ui::Label* level_badge() const { return level_; }
  const ui::Label* respawn() const { return respawn_; }
  const ui::ProgressBar* mana_bar() const { return mana_; }
  double mana_max() const { return mana_max_; }
  const LifeBar* hero_life() const { return hero_life_; }
  const LifeBar* king_life() const { return king_life_; }
  const ui::TextureRect* portrait() const { return portrait_; }

 private:
  ClientContext& ctx_;
  void refresh_hero(const SnapshotTraveller& hero, const SimData* data, const std::string& shade);
  void refresh_king(const SnapshotTraveller& king, const std::string& shade);

  ui::Button* king_ = nullptr;
  LifeBar* king_life_ = nullptr;
  ui::Button* hero_ = nullptr;
  ui::TextureRect* portrait_ = nullptr;
  LifeBar* hero_life_ = nullptr;
  ui::Label* respawn_ = nullptr;
  ui::ProgressBar* mana_ = nullptr;
  ui::Label* level_ = nullptr;
  ui::Button* skill_ = nullptr;
  ui::Control* dragon_box_ = nullptr;
  ui::Button* dragon_ = nullptr;
  ui::Label* charges_ = nullptr;
  double mana_max_ = 1.0;
};

}  // namespace vh::client
