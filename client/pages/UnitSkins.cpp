/*
 * Shows one base unit at one tier: its picture, its numbers and the tier shields. build() reads
 * the units data, creates the controls and makes the first selection. Afterwards a tab press
 * reaches select_unit and a shield press reaches select_tier. Both store their choice and then
 * call fill_stats, which combines unit_ and tier_ through stat_text. place_own only moves and
 * hides controls that build() has created, so it must not run earlier.
 */
#include "client/pages/UnitSkins.h"

#include <algorithm>
#include <cmath>

#include "client/match/SpriteBank.h"
#include "client/kit/UiTheme.h"
#include "core/TextFormat.h"
#include "platform/HBoxContainer.h"

namespace vh::client {

using namespace vh::ui;

namespace {

// Cuts toward zero, so 12.9 gives "12". NaN and infinity give "0", because converting them to an
// integer is undefined.
std::string whole(double v) { return std::to_string(std::isfinite(v) ? static_cast<int64_t>(std::trunc(v)) : 0); }

/// Frame 0 of the unit's walk into a picture; nothing without a sheet.
void paint_unit(SpriteBank& sprites, TextureRect* picture, const std::string& unit) {
  // Cleared first, so a unit without a sheet or walk frames does not keep the previous unit's
  // picture.
  picture->set_texture(nullptr);
  auto frames = sprites.walk_frames(unit);
  const SpriteAnimation* walk = frames ? frames->animation("walk") : nullptr;
  if (!walk || walk->frames.empty()) return;
  picture->set_texture(walk->sheet);
  picture->set_region(walk->frames.front());
}

}  // namespace

// The order here is the tab order, and the first id also found in the units data becomes the
// starting selection.
const std::vector<std::string>& UnitSkins::UNITS() {
  static const std::vector<std::string> units{"fighter", "shooter", "rider", "ram"};
  return units;
}

// Row order matters: build() makes one label per entry and fill_stats() pairs label i with entry
// i. A key that stat_text() has no branch for shows the dash.
const std::vector<UnitSkins::Stat>& UnitSkins::STATS() {
  static const std::vector<Stat> stats{
      {"hg_stat_hp", "Point de vie", "hp"},           {"hg_stat_dmg", "Dégâts", "damage"},
      {"hg_stat_def", "Défense", "defense"},          {"hg_stat_range", "Portée", "attack_range"},
      {"hg_stat_speed", "Vitesse", "move_speed"},     {"hg_stat_dps", "Dégâts par sec", "dps"},
  };
  return stats;
}

// Tiers 0, 1, 2, 3 give grades 0, 3, 6, 9. A negative tier gives 0, and tier 5 would give 15 but
// is capped at 9.
int UnitSkins::grade_of_tier(int tier) { return std::min(std::max(tier, 0) * 3, 9); }

// Health and damage come from the grade and so follow the tier; range, speed and attack period are
// read from the unit itself and stay the same at every tier.
std::string UnitSkins::stat_text(const Value& unit, int tier, const std::string& key) {
  const Value& grades = member(unit, "grades");
  const size_t g = static_cast<size_t>(grade_of_tier(tier));
  static const Value none = Value::object();
  // A missing grade falls back to an empty object, so its numbers read as 0. The fallback is
  // static because grade is a reference and needs something that outlives the expression.
  const Value& grade = grades.is_array() && g < grades.size() ? grades[g] : none;
  if (key == "hp") return whole(read_num(grade, "hp", 0.0));
  if (key == "damage") return whole(read_num(grade, "damage", 0.0));
  if (key == "attack_range" || key == "move_speed") return whole(read_num(unit, key.c_str(), 0.0));
  if (key == "dps") {
    const double period = read_num(unit, "attack_period", 0.0);
    // Written as a negation so that NaN is caught along with zero, negative and missing periods,
    // before the division.
    if (!(period > 0)) return "—";
    // Rounds to one decimal: damage 25 over a period of 1.5 is 16.67, times 10 plus 0.5 is 167.2,
    // floored to 167, shown as 16.7.
    const double dps = std::floor(read_num(grade, "damage", 0.0) / period * 10.0 + 0.5) / 10.0;
    return format_text("%.1f", {dps});
  }
  return "—";
}

// Both context pointers are dereferenced here, so they must be set, and what they point to must
// outlive the section.
UnitSkins::UnitSkins(const ClientContext& ctx)
    : SkinSection(ctx, "UnitSkins", FAV_KEY, "skin", "SKIN", {630, 900}, {440, 150}, 430),
      data_(*ctx.page_data),
      sprites_(*ctx.sprites) {}

void UnitSkins::build() {
  // An existing parchment marks the section as built; a second run would append to order_, rings_
  // and shields_ again.
  if (parchment()) return;
  units_ = data_.units();
  std::vector<Tab> tabs;
  for (const std::string& id : UNITS()) {
    if (!units_.contains(id)) continue;
    order_.push_back(id);
    const std::string name = read_text(units_[id], "display_fr");
    tabs.push_back({id, name.empty() ? id : name});
  }
  build_parchment(tabs);

  title_row_ = skin_parts::title_row(theme_, this, "hg_skins_army_on", "UNITÉS");
  plate_ =
      skin_parts::blurb(theme_, this, "Plate",
                        "Tes quatre unités de base. Leurs chiffres montent avec le grade\nque tu paies au château.");
  std::vector<skin_parts::StatRow> rows;
  for (const Stat& s : STATS()) rows.push_back({s.icon, s.caption});
  stats_ = skin_parts::stats_plate(theme_, this, rows, stat_labels_);
  art_ = skin_parts::picture(this, "Art", nullptr, {{0, 0}, {10, 10}});
  const skin_parts::Preview preview = skin_parts::preview(theme_, this, 24, 20);
  preview_box_ = preview.box;
  preview_ = preview.picture;

  tier_row_ = make_child<Control>("Tiers");
  tier_row_->set_mouse_filter(MouseFilter::Ignore);
  const std::vector<std::string>& tiers = UiTheme::TIERS();
  for (size_t i = 0; i < tiers.size(); ++i) {
    const std::string name = "hg_shield_" + tiers[i];
    std::shared_ptr<Texture> shield = theme_.tex(name);
    TextureRect* ring = nullptr;
    if (shield) {
      // Made before its button so that it lies behind the shield: a one-colour silhouette of the
      // same picture, which place_own() draws slightly larger.
      ring = tier_row_->make_child<TextureRect>("ring", Texture::from_image(name + "_ring", shield->image().silhouette(0)));
      ring->set_ignore_texture_size(true);
      ring->set_stretch(Stretch::Scale);
      ring->set_mouse_filter(MouseFilter::Ignore);
      ring->hide();
    }
    // Pushed even when null, so that rings_[i] and shields_[i] belong to the same tier.
    rings_.push_back(ring);
    auto* b = tier_row_->make_child<TextureButton>(tiers[i], shield);
    b->set_ignore_texture_size(true);
    b->set_stretch(Stretch::KeepAspectCentered);
    b->set_tooltip(UiTheme::TIER_FR(tiers[i]));
    const int index = static_cast<int>(i);
    b->pressed.connect([this, index] { select_tier(index); });
    shields_.push_back(b);
  }
  // The button's natural size is kept because the compact layout shrinks it and the wide one has
  // to restore it.
  info_size_ = make_info_button(tier_row_, "Ce que change le grade",
                                "Les quatre grades d'une unité : ses chiffres montent à chaque palier payé au château.")
                   ->size();

  select_unit(order_.empty() ? "fighter" : order_.front());
  // tier_ is already 0, but this call is what makes the first ring visible.
  select_tier(0);
  layout_changed();
}

const Value& UnitSkins::entry() const { return object_at(units_, unit_); }

void UnitSkins::select_unit(const std::string& unit_id) {
  // Has to change first: entry(), fill_stats() and subject() all read it.
  unit_ = unit_id;
  mark_tabs(unit_id);
  const std::string name = read_text(entry(), "display_fr");
  set_title(name.empty() ? unit_id : name);
  fill_stats();
  paint_unit(sprites_, art_, unit_);
  paint_unit(sprites_, preview_, unit_);
  refill();
}

void UnitSkins::select_tier(int index) {
  // Out-of-range input lands on the nearest tier, so 7 selects 3.
  tier_ = std::clamp(index, 0, 3);
  for (size_t i = 0; i < rings_.size(); ++i)
    if (rings_[i]) rings_[i]->set_visible(static_cast<int>(i) == tier_);
  fill_stats();
}

std::string UnitSkins::_stat_value(const std::string& key) const { return stat_text(entry(), tier_, key); }

void UnitSkins::fill_stats() {
  for (size_t i = 0; i < stat_labels_.size(); ++i) stat_labels_[i]->set_text(_stat_value(STATS()[i].key));
}

void UnitSkins::paint_base(TextureRect* picture) const { paint_unit(sprites_, picture, unit_); }

void UnitSkins::place_own(bool compact) {
  const Vec2 shield = compact ? Vec2{54, 60} : Vec2{76, 84};
  const float gap = compact ? 14 : 16;
  for (size_t i = 0; i < shields_.size(); ++i) {
    // The 8 pixel margin leaves room for the ring around the first shield. In the wide layout
    // shield 1 starts at (76 + 16) * 1 + 8 = 100.
    const Vec2 at{(shield.x + gap) * static_cast<float>(i) + 8, 8};
    shields_[i]->set_rect({at, shield});
    if (rings_[i]) rings_[i]->set_rect({at - Vec2{8, 8}, shield + Vec2{16, 16}});
  }
  const float info_side = compact ? 32 : 44;
  if (TextureButton* info = info_button()) {
    info->set_custom_minimum_size(compact ? Vec2{info_side, info_side} : info_size_);
    // Takes the slot after the last shield, centred on its height: with four wide shields x is 92
    // * 4 + 8 = 376 and y is 8 + (84 - 44) / 2 = 28.
    info->set_rect({{(shield.x + gap) * static_cast<float>(shields_.size()) + 8, 8 + (shield.y - info_side) / 2},
                    compact ? Vec2{info_side, info_side} : info_size_});
  }
  // The blurb and the preview get no compact position because they are hidden below. The title's
  // scale is set in both branches, so switching back undoes the shrinking.
  if (compact) {
    title_row_->set_rect({{110, 176}, {320, 80}});
    title_row_->set_scale({0.8f, 0.8f});
    stats_->set_rect({{110, 240}, {320, 270}});
    art_->set_rect({{110, 530}, {320, 300}});
    tier_row_->set_rect({{110, 850}, {330, 80}});
  } else {
    title_row_->set_rect({{240, 100}, {640, 80}});
    title_row_->set_scale({1, 1});
    plate_->set_rect({{240, 190}, {660, 96}});
    stats_->set_rect({{240, 310}, {320, 330}});
    art_->set_rect({{580, 300}, {320, 420}});
    preview_box_->set_rect({{240, 670}, {240, 240}});
    tier_row_->set_rect({{480, 760}, {430, 110}});
  }
  plate_->set_visible(!compact);
  preview_box_->set_visible(!compact);
}

}  // namespace vh::client
