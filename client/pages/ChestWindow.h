#pragma once
// The chest window: what a bought pack held, one tile per entry (a piece
// with its slot and rarity, or an amount of gold or gems), over a dimmed
// page that takes every press. Only its SUPERBE button closes it (it frees
// itself); the page host frees it on any page switch and when the next
// chest opens.

#include <string>
#include <vector>

#include "client/services/ClientContext.h"
#include "platform/Button.h"
#include "platform/Control.h"
#include "platform/GridContainer.h"
#include "platform/Label.h"
#include "platform/NinePatchRect.h"
#include "platform/TextureRect.h"
#include "core/Value.h"

namespace vh::client {

class ChestWindow : public ui::Control {
 public:
  static constexpr ui::Vec2 PANEL{860, 580};
  static constexpr ui::Vec2 TILE{226, 122};
  static constexpr int COLUMNS = 3;

  /// The French name of a piece slot ("Pièce" for a slot of no catalogue).
  static std::string PIECE_SLOT_FR(const std::string& slot);
  /// The French name of a rarity (empty for any other).
  static std::string RARITY_FR(const std::string& rarity);
  /// The caption of one content entry, translated.
  static std::string caption_of(const I18n& i18n, const Value& content);

  /// `contents`: the pack's contents in the order given.
  /// The pieces' pictures come from the context's king and banner pictures.
  ChestWindow(ClientContext& ctx, std::string pack_id, const Value& contents);

  const std::string& pack_id() const { return pack_id_; }
  /// The panel, refitted by the host when the layout changes.
  ui::NinePatchRect* panel() const { return panel_; }
  ui::Button* close_button() const { return close_; }
  struct Tile {
    ui::TextureRect* picture = nullptr;
    ui::Label* caption = nullptr;
  };
  const std::vector<Tile>& tiles() const { return tiles_; }

 private:
  std::string pack_id_;
  ui::NinePatchRect* panel_ = nullptr;
  ui::Button* close_ = nullptr;
  std::vector<Tile> tiles_;
};

}  // namespace vh::client
