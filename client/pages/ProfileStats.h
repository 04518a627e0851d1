#pragma once
// The stats column of the profile window: the win and loss totals, the
// ranked strip with one column a mode (rating, placement matches left), the
// favourite hero, the best rating and the best finished season. All of it
// is filled from one profile record and computes nothing beyond sums and a
// maximum.

#include <cstdint>
#include <string>

#include "client/services/ClientContext.h"
#include "platform/Color.h"
#include "platform/HBoxContainer.h"
#include "platform/Label.h"
#include "platform/TextureRect.h"
#include "platform/VBoxContainer.h"
#include "core/Value.h"

namespace vh::client {

class ProfileStats : public ui::VBoxContainer {
 public:
  static constexpr ui::Color ACCENT{1, 0.9f, 0.55f, 1};
  static constexpr ui::Color PLACEMENT_INK{1, 0.85f, 0.45f, 1};
  static constexpr float WIDE_MIN_WIDTH = 340;

  /// What the ranked strip adds up.
  struct StripRecord {
    int64_t wins = 0;
    int64_t losses = 0;
    std::string best_mode;  ///< empty when no mode has a rating
    int64_t best_rating = 0;
  };
  /// The sums and the best mode of a "ratings" value (anything but a
  /// dictionary counts as no ratings); on equal ratings the earlier mode wins.
  static StripRecord sum_ratings(const Value& ratings);
  /// "encore 1 partie", "encore %d parties", or "" for nothing left.
  static std::string placement_text(const I18n& i18n, int64_t left);
  static std::string best_rating_text(const I18n& i18n, const StripRecord& r);
  /// The best-season line of a "best_season" value.
  static std::string best_season_text(const I18n& i18n, const Value& best);

  explicit ProfileStats(ClientContext& ctx);
  /// Fills everything from a non-empty profile record.
  void fill(const Value& user);
  /// The placeholders of an empty record.
  void fill_empty();
  /// The wide look shows the facts block and keeps the column's width.
  void set_wide(bool wide);

  ui::Label* wins() const { return wins_; }
  ui::Label* losses() const { return losses_; }
  ui::HBoxContainer* strip() const { return strip_; }
  ui::Label* hero_name() const { return hero_name_; }
  ui::TextureRect* hero_art() const { return hero_art_; }
  ui::Control* facts() const { return facts_; }
  ui::Label* best_rating() const { return best_rating_; }
  ui::Label* best_season() const { return best_season_; }

 private:
  ui::Label* score_plate(ui::Control* parent, const std::string& title, ui::Color value_color);
  StripRecord fill_strip(const Value& ratings);
  void ranked_cell(const std::string& mode, int64_t rating, int64_t placement_left);
  void fill_hero(const std::string& hero_id);

  ClientContext& ctx_;
  ui::Label* wins_ = nullptr;
  ui::Label* losses_ = nullptr;
  ui::HBoxContainer* strip_ = nullptr;
  ui::TextureRect* hero_art_ = nullptr;
  ui::Label* hero_name_ = nullptr;
  ui::Control* facts_ = nullptr;
  ui::Label* best_rating_ = nullptr;
  ui::Label* best_season_ = nullptr;
};

}  // namespace vh::client
