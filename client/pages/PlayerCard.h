#pragma once
// The identity card at the top of the home screen: the king's head in a
// frame, the pseudo on a plate, the level on a shield, an experience bar with
// its numbers and a banderole with the grade, all dressed in the art of the
// player's tier. It only shows: it ignores the pointer and emits nothing.

#include "client/services/ClientContext.h"
#include <memory>
#include <string>

#include "platform/Control.h"
#include "platform/Label.h"
#include "platform/Texture.h"
#include "platform/TextureRect.h"
#include "core/Value.h"

namespace vh::client {

class PlayerCard : public ui::Control {
 public:
  static constexpr ui::Vec2 CARD_SIZE{600, 141};
  static constexpr float CARD_SCALE = 1.12f;
  /// The design layout's groove (in design units, before the scale).
  static constexpr float GROOVE_W = 330.0f;
  static constexpr float GROOVE_H = 22.0f;

  /// The ink of a tier key ("" for the unplaced state), 8-bit RGB.
  static ui::Color ink(const std::string& tier);
  /// The rim around a placed grade's text: pale around the dark inks, deep
  /// around master's pale one, so the grade reads on its banderole.
  static ui::Color halo(const std::string& tier);

  explicit PlayerCard(ClientContext& ctx);
  /// Creates the pieces once and shows the empty record.
  void build();
  bool built() const { return design_ != nullptr; }
  /// Repaints everything from a user record; {} shows the signed-out card.
  void set_player(const Value& user);
  /// The king's head; null keeps the current picture.
  void set_avatar(std::shared_ptr<ui::Texture> head);

  // What the card shows, for the checks.
  std::string pseudo_text() const { return pseudo_ ? pseudo_->text() : ""; }
  std::string level_text() const { return level_ ? level_->text() : ""; }
  std::string xp_text() const { return xp_text_ ? xp_text_->text() : ""; }
  std::string grade_text() const { return grade_ ? grade_->text() : ""; }
  ui::Color grade_color() const { return grade_ ? grade_->color() : ui::kWhite; }
  ui::Color grade_outline() const { return grade_ ? grade_->outline_color() : ui::kWhite; }
  const std::string& frame_art() const { return frame_art_; }
  const std::string& banderole_art() const { return banderole_art_; }
  const std::string& dot_art() const { return dot_art_; }
  int dots_shown() const;
  /// The experience clip's width and the groove's, in design units.
  float xp_clip_width() const { return xp_clip_ ? xp_clip_->size().x : 0; }
  std::shared_ptr<ui::Texture> avatar() const { return avatar_ ? avatar_->texture() : nullptr; }

 private:
  ClientContext& ctx_;
  ui::TextureRect* piece(const std::string& name, const std::string& art, float x, float y, float w, float h);

  ui::Control* design_ = nullptr;
  ui::TextureRect* banderole_shadow_ = nullptr;
  ui::TextureRect* banderole_ = nullptr;
  ui::Label* grade_ = nullptr;
  ui::Color unplaced_outline_;  ///< the kit's outline, kept for the white unplaced text
  ui::TextureRect* avatar_ = nullptr;
  ui::TextureRect* frame_shadow_ = nullptr;
  ui::TextureRect* frame_ = nullptr;
  ui::TextureRect* dots_[3] = {nullptr, nullptr, nullptr};
  ui::Label* pseudo_ = nullptr;
  ui::Control* xp_clip_ = nullptr;
  ui::Label* xp_text_ = nullptr;
  ui::Label* level_ = nullptr;
  std::string frame_art_, banderole_art_, dot_art_;
};

}  // namespace vh::client
