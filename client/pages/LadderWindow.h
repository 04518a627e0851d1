#pragma once
// The ranked ladder of one mode, in a window over the home pages: the
// season's name and the days left in it, one row a ranked player (a medal
// or "#n", the pseudo, the matches played, the rating), the player's own
// standing in the footer and one tab a mode. It asks nothing of the
// backend: a tab emits ("open_ladder", mode) and the rows that come back
// are shown by `show_ladder`; a row emits ("open_player", pseudo).

#include <array>
#include <string>

#include "client/pages/ModalFrame.h"
#include "platform/Button.h"
#include "platform/Label.h"
#include "platform/TextureRect.h"
#include "platform/VBoxContainer.h"
#include "core/Value.h"

namespace vh::client {

class I18n;

class LadderWindow : public ModalFrame {
 public:
  static constexpr ui::Vec2 DESIGN{1280, 780};
  static constexpr ui::Color ACCENT{1, 0.9f, 0.55f, 1};
  /// The factors of the player's own row's art.
  static constexpr ui::Color OWN_TINT{1.6f, 1.35f, 0.7f, 1};
  static constexpr float ROW_HEIGHT = 64;
  static constexpr float ROWS_MIN_WIDTH = 920;

  /// The footer's text for the player's standing (`my_rank` 0: not ranked).
  static std::string footer_text(const I18n& i18n, const std::string& mode, int64_t my_rank, int64_t my_rating,
                                 const std::string& my_pseudo, int64_t placement_left);
  /// The days-left line of a season with that many whole days left.
  static std::string days_left_text(const I18n& i18n, int64_t days);
  /// The medal of a rank, or "" for a rank shown as "#n".
  static std::string medal_of(int64_t rank);
  /// A row with a pseudo becomes a hand-pointer target whose left press
  /// emits ("open_player", pseudo) on `emitter`'s action; an empty pseudo
  /// leaves it inert.
  static void row_opens_profile(ui::Control* row, const std::string& pseudo, ui::Node* emitter);

  explicit LadderWindow(const ClientContext& ctx);

  void show_ladder(const std::string& mode, const Value& rows, const std::string& my_pseudo,
                   const Value& season = Value::object(), int64_t placement_left = 0);
  /// Compact screens hide the trophies.
  void relayout(bool compact);

  ui::VBoxContainer* rows() const { return rows_; }
  ui::Button* tab(size_t i) const { return tabs_[i]; }
  ui::Label* season_title() const { return season_title_; }
  ui::Label* days_left() const { return days_left_; }
  ui::Label* empty_note() const { return empty_; }
  ui::Label* footer() const { return footer_; }
  ui::TextureRect* trophy(size_t i) const { return trophies_[i]; }
  ui::Control* close() const { return close_; }
  const std::string& mode() const { return mode_; }

 private:
  ui::Control* make_row(int64_t rank, const std::string& pseudo, int64_t rating, int64_t games, bool own);

  const I18n& i18n_;
  std::array<ui::Button*, 3> tabs_{};
  std::array<ui::TextureRect*, 2> trophies_{};
  ui::Label* season_title_ = nullptr;
  ui::Label* days_left_ = nullptr;
  ui::Label* empty_ = nullptr;
  ui::Label* footer_ = nullptr;
  ui::VBoxContainer* rows_ = nullptr;
  ui::Control* close_ = nullptr;
  std::string mode_;
};

}  // namespace vh::client
