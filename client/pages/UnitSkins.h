#pragma once
// The army section of the skins page: the four base units. On the left the
// selected unit standing large, its numbers at the selected tier and the
// row of four tier shields; on the right the parchment with one tab per
// unit and its base skin (SkinSection). The numbers come from the rules
// data's units file, read once when the section is built.

#include <string>
#include <vector>

#include "client/pages/SkinSection.h"
#include "client/services/ClientContext.h"
#include "client/services/PageData.h"
#include "platform/Label.h"
#include "platform/TextureRect.h"

namespace vh::client {

class UnitSkins : public SkinSection {
 public:
  static constexpr const char* FAV_KEY = "unit_favourites";
  static const std::vector<std::string>& UNITS();
  /// One statistics row: icon, caption and stat key.
  struct Stat {
    const char* icon;
    const char* caption;
    const char* key;
  };
  static const std::vector<Stat>& STATS();
  /// The grade index a tier shows: min(3 t, 9).
  static int grade_of_tier(int tier);
  /// The text of a stat for a unit entry at a tier ("—" for none).
  static std::string stat_text(const Value& unit, int tier, const std::string& key);

  /// Reads the units from the units file of the context's data folder and
  /// shows them with its sprite bank.
  explicit UnitSkins(const ClientContext& ctx);
  void build();
  void select_unit(const std::string& unit_id);
  void select_tier(int index);
  /// The text shown for a stat key of the selected unit at the selected tier.
  std::string _stat_value(const std::string& key) const;
  const std::string& unit() const { return unit_; }
  int tier() const { return tier_; }

  // --- the parts, for the checks ---------------------------------------------------------
  const std::vector<ui::Label*>& stat_labels() const { return stat_labels_; }
  ui::TextureRect* art() const { return art_; }
  ui::TextureRect* preview() const { return preview_; }
  ui::Control* preview_box() const { return preview_box_; }
  ui::Control* plate() const { return plate_; }
  const std::vector<ui::TextureButton*>& shields() const { return shields_; }
  /// The selection ring behind each shield (null where the shield has no picture).
  const std::vector<ui::TextureRect*>& rings() const { return rings_; }

 protected:
  std::string subject() const override { return unit_; }
  void paint_base(ui::TextureRect* picture) const override;
  void tab_pressed(const std::string& id) override { select_unit(id); }
  void place_own(bool compact) override;

 private:
  void fill_stats();
  const Value& entry() const;

  const PageData& data_;
  SpriteBank& sprites_;
  Value units_ = Value::object();
  std::vector<std::string> order_;
  std::string unit_ = "fighter";
  int tier_ = 0;
  ui::Control* title_row_ = nullptr;
  ui::Control* plate_ = nullptr;
  ui::Control* stats_ = nullptr;
  std::vector<ui::Label*> stat_labels_;
  ui::TextureRect* art_ = nullptr;
  ui::Control* preview_box_ = nullptr;
  ui::TextureRect* preview_ = nullptr;
  ui::Control* tier_row_ = nullptr;
  std::vector<ui::TextureButton*> shields_;
  std::vector<ui::TextureRect*> rings_;
  ui::Vec2 info_size_;
};

}  // namespace vh::client
