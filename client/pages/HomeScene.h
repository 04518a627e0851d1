#pragma once
// The tableau in the middle of the home screen: seven figures on one stage,
// four base units and three that wear the player's choices (his king, his
// banner and his hero). The stage is drawn in a fixed box of its own units
// and scaled as a whole into the free part of the screen, never enlarged.
// It ignores the pointer and emits nothing.

#include <string>
#include <vector>

#include "client/services/ClientContext.h"
#include "platform/Control.h"
#include "platform/TextureRect.h"
#include "core/Value.h"

namespace vh::client {

class HomeScene : public ui::Control {
 public:
  static constexpr ui::Vec2 BOX{1340, 780};
  static constexpr const char* DEFAULT_HERO = "melee";
  /// One figure: the middle of its feet on (x, base), h high, in stage units.
  struct Figure {
    const char* id;
    float x, base, h;
    const char* art;  ///< the unit picture; "" for the three the account dresses
  };
  static const std::vector<Figure>& CAST();

  /// Draws the king and banner with the context's pictures.
  explicit HomeScene(ClientContext& ctx);
  void build();
  bool built() const { return stage_ != nullptr; }
  /// King source, banner source and hero id ("" for the defaults).
  void set_player(const Value& king, const Value& standard, const std::string& hero_id);
  void layout_changed();

  /// The figure of a cast id (null before build or for an unknown id).
  ui::TextureRect* figure(const std::string& id) const;
  const std::string& hero_shown() const { return hero_shown_; }
  float factor() const { return factor_; }
  ui::Control* stage() const { return stage_; }

 private:
  ClientContext& ctx_;
  void place();

  ui::Control* stage_ = nullptr;
  std::vector<ui::TextureRect*> figures_;
  std::string hero_shown_;
  float factor_ = 1.0f;
};

}  // namespace vh::client
