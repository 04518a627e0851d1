/*
 * Builds a column of stat widgets once and refills them from a user record. The constructor makes
 * the labels and containers and ends in the empty look; fill and fill_empty then write into them,
 * while the cells of the ranked strip are rebuilt each time. Both go through fill_strip, which
 * also returns the sums that fill uses for the totals and the best rating. The static functions
 * turn plain values into sums or translated text and touch no widget.
 */
#include "client/pages/ProfileStats.h"

#include "client/kit/UiTheme.h"
#include "client/pages/HeroPage.h"
#include "client/pages/ModalFrame.h"
#include "client/services/HeroRoster.h"
#include "client/services/I18n.h"
#include "core/TextFormat.h"

namespace vh::client {

using namespace vh::ui;

// Only the modes listed by UiTheme::MODES count; other keys are ignored. Two modes with 3 wins, 2
// losses, rating 1200 and 1 win, 4 losses, rating 1350 give 4 wins, 6 losses and the second mode
// with 1350.
ProfileStats::StripRecord ProfileStats::sum_ratings(const Value& ratings) {
  StripRecord r;
  const Value& all = ratings.is_object() ? ratings : empty_object();
  for (const std::string& mode : UiTheme::MODES()) {
    const Value& m = object_at(all, mode);
    r.wins += read_whole(m, "wins", 0);
    r.losses += read_whole(m, "losses", 0);
    const int64_t rating = read_whole(m, "rating", 0);
    // The comma joins both assignments under the one condition, so the mode and its rating change
    // together. A mode rated 0 is not taken, which leaves best_mode empty when none is rated.
    if (rating > 0 && rating > r.best_rating) r.best_mode = mode, r.best_rating = rating;
  }
  return r;
}

// The singular has a translation key of its own; 3 left goes through the plural key, "encore 3
// parties" before translation.
std::string ProfileStats::placement_text(const I18n& i18n, int64_t left) {
  if (left <= 0) return "";
  if (left == 1) return i18n.t("encore 1 partie");
  return format_text(i18n.t("encore %d parties"), {left});
}

std::string ProfileStats::best_rating_text(const I18n& i18n, const StripRecord& r) {
  if (r.best_rating <= 0) return i18n.t("NON CLASSÉ");
  return format_text(i18n.t("Meilleure cote : %s · %d"), {i18n.t(UiTheme::mode_ranked(r.best_mode)), r.best_rating});
}

std::string ProfileStats::best_season_text(const I18n& i18n, const Value& best) {
  // A null, a non-object and an empty object all read as no finished season.
  if (!best.is_object() || best.empty()) return i18n.t("Aucune saison terminée");
  return format_text(i18n.t("Meilleure saison : %s, #%d en %s"),
                     {read_text(best, "season_name"), read_whole(best, "rank", 0),
                      i18n.t(UiTheme::mode_ranked(read_text(best, "mode")))});
}

ProfileStats::ProfileStats(ClientContext& ctx) : VBoxContainer("ProfileStats"), ctx_(ctx) {
  set_mouse_filter(MouseFilter::Ignore);
  set_spacing(10);
  auto* scores = make_child<HBoxContainer>("Scores");
  scores->set_mouse_filter(MouseFilter::Ignore);
  scores->set_spacing(10);
  wins_ = score_plate(scores, "VICTOIRES", UiTheme::GREEN);
  losses_ = score_plate(scores, "DÉFAITES", UiTheme::RED);
  Label* ranked = add(ctx_.theme->label("RANKED", 20, "lilita_one", ACCENT));
  ranked->set_align(HAlign::Center, VAlign::Center);
  auto* strip_plate = add(ctx_.theme->plate(true));
  strip_plate->set_custom_minimum_size({0, 92});
  strip_ = strip_plate->make_child<HBoxContainer>("Strip");
  strip_->set_mouse_filter(MouseFilter::Ignore);
  strip_->set_anchors_preset(Preset::FullRect);
  strip_->set_offsets(10, 6, -10, -6);
  strip_->set_spacing(6);
  // The favourite hero card.
  auto* card = add(ctx_.theme->plate(true));
  card->set_custom_minimum_size({0, 84});
  auto* window = card->make_child<Control>("HeroWindow");
  window->set_mouse_filter(MouseFilter::Ignore);
  // The picture covers the 68 by 68 window and keeps its proportions, so what sticks out has to be
  // clipped.
  window->set_clip_contents(true);
  window->set_rect({{10, 8}, {68, 68}});
  hero_art_ = window->make_child<TextureRect>("HeroArt");
  hero_art_->set_mouse_filter(MouseFilter::Ignore);
  hero_art_->set_ignore_texture_size(true);
  hero_art_->set_stretch(Stretch::KeepAspectCovered);
  hero_art_->set_anchors_preset(Preset::FullRect);
  Label* head = card->add(ctx_.theme->label("Héros favori", 16, "plz", Color{1, 1, 1, 0.8f}, 3));
  head->set_anchors(0, 0, 1, 0.5f);
  head->set_offsets(90, 6, -10, 0);
  head->set_align(HAlign::Left, VAlign::Bottom);
  hero_name_ = card->add(ctx_.theme->label("Aucun", 22, "lilita_one", ACCENT));
  hero_name_->set_anchors(0, 0.5f, 1, 1);
  hero_name_->set_offsets(90, 0, -10, -6);
  hero_name_->set_align(HAlign::Left, VAlign::Top);
  hero_name_->set_overrun(Overrun::Ellipsis);
  // The facts block: best rating, then the season cup with the best season.
  auto* facts = make_child<VBoxContainer>("Facts");
  facts->set_mouse_filter(MouseFilter::Ignore);
  facts->set_spacing(6);
  facts_ = facts;
  best_rating_ = ModalFrame::shown_as_is(*ctx_.theme, facts, "", 18, "lilita_one", ACCENT, 3);
  best_rating_->set_autowrap(true);
  auto* season = facts->make_child<HBoxContainer>("Season");
  season->set_mouse_filter(MouseFilter::Ignore);
  season->set_spacing(8);
  auto* cup = season->add(ctx_.theme->sprite("hg_season_cup", {0, 0}, {40, 40}));
  cup->set_custom_minimum_size({40, 40});
  best_season_ = ModalFrame::shown_as_is(*ctx_.theme, season, "", 17, "lilita_one", ACCENT, 3);
  best_season_->set_autowrap(true);
  best_season_->set_size_flags_h(kSizeFill | kSizeExpand);
  // These two calls come last because they write through pointers that the lines above set.
  set_wide(true);
  fill_empty();
}

// Returns only the value label, the part that changes later; the caption is fixed here and its
// text also names the plate.
Label* ProfileStats::score_plate(Control* parent, const std::string& title, Color value_color) {
  auto* plate = parent->add(ctx_.theme->plate(true));
  plate->set_name(title);
  plate->set_custom_minimum_size({0, 84});
  plate->set_size_flags_h(kSizeFill | kSizeExpand);
  Label* head = plate->add(ctx_.theme->label(title, 16, "lilita_one", Color{1, 1, 1, 0.85f}, 3));
  head->set_anchors(0, 0, 1, 0.45f);
  head->set_offsets(6, 6, -6, 0);
  head->set_align(HAlign::Center, VAlign::Center);
  Label* value = ModalFrame::shown_as_is(*ctx_.theme, plate, "—", 30, "luckiest_guy", value_color);
  value->set_anchors(0, 0.45f, 1, 1);
  value->set_offsets(6, 0, -6, -8);
  value->set_align(HAlign::Center, VAlign::Center);
  return value;
}

// Puts a separator before each cell except the first, so three modes would give five children. The
// strip must be empty at the start, as the child count decides whether a separator is due.
ProfileStats::StripRecord ProfileStats::fill_strip(const Value& ratings) {
  strip_->clear_children();
  const Value& all = ratings.is_object() ? ratings : empty_object();
  for (const std::string& mode : UiTheme::MODES()) {
    if (strip_->child_count() > 0) {
      auto* sep = strip_->add(ctx_.theme->sprite("hg_sep_white", {0, 0}, {4, 56}));
      sep->set_name("Separator");
      sep->set_custom_minimum_size({4, 56});
      sep->set_stretch(Stretch::Scale);
      sep->set_size_flags_v(kSizeShrinkCenter);
    }
    const Value& m = object_at(all, mode);
    ranked_cell(mode, read_whole(m, "rating", 0), read_whole(m, "placement_left", 0));
  }
  return sum_ratings(ratings);
}

// The rating and the placement line are independent: rating 0 with 3 matches left shows a faded
// dash above "encore 3 parties", and a mode with none left gets no third line.
void ProfileStats::ranked_cell(const std::string& mode, int64_t rating, int64_t placement_left) {
  auto* cell = strip_->make_child<VBoxContainer>("Cell_" + mode);
  cell->set_mouse_filter(MouseFilter::Ignore);
  cell->set_size_flags_h(kSizeFill | kSizeExpand);
  cell->set_alignment(BoxAlign::Center);
  cell->set_spacing(0);
  Label* name = cell->add(ctx_.theme->label(UiTheme::mode_ranked(mode), 17, "lilita_one"));
  name->set_align(HAlign::Center, VAlign::Center);
  Label* value = ModalFrame::shown_as_is(*ctx_.theme, cell, rating > 0 ? std::to_string(rating) : "—", 24,
                                         "luckiest_guy", rating > 0 ? kWhite : Color{1, 1, 1, 0.45f});
  value->set_align(HAlign::Center, VAlign::Center);
  if (placement_left > 0) {
    Label* left = ModalFrame::shown_as_is(*ctx_.theme, cell, placement_text(*ctx_.i18n, placement_left), 13, "plz",
                                          PLACEMENT_INK, 2);
    left->set_align(HAlign::Center, VAlign::Center);
  }
}

// Falls back to no hero when the roster is absent or does not know the id. The picture is cleared
// too, so the previous player's hero does not linger.
void ProfileStats::fill_hero(const std::string& hero_id) {
  if (ctx_.heroes && ctx_.heroes->has_hero(hero_id)) {
    hero_name_->set_text(ctx_.heroes->display_name(hero_id));
    hero_art_->set_texture(HeroPage::art_of(ctx_, hero_id));
  } else {
    hero_name_->set_text("Aucun");
    hero_art_->set_texture(nullptr);
  }
}

void ProfileStats::fill(const Value& user) {
  const StripRecord r = fill_strip(member(user, "ratings"));
  // The sums of the modes; top-level totals of the record are not read.
  wins_->set_text(std::to_string(r.wins));
  losses_->set_text(std::to_string(r.losses));
  best_rating_->set_text(best_rating_text(*ctx_.i18n, r));
  fill_hero(read_text(user, "favourite_hero"));
  best_season_->set_text(best_season_text(*ctx_.i18n, member(user, "best_season")));
}

void ProfileStats::fill_empty() {
  // A null value counts as no ratings, so the cells show dashes. The zero sums it returns are
  // dropped: the dashes below tell an empty record from a player with 0 wins.
  fill_strip(Value());
  wins_->set_text("—");
  losses_->set_text("—");
  best_rating_->set_text("");
  best_season_->set_text("");
  fill_hero("");
}

void ProfileStats::set_wide(bool wide) {
  // A minimum of 0 lets the column fit a narrower parent. The hidden facts are still filled, so
  // going back to wide needs no new record.
  set_custom_minimum_size({wide ? WIDE_MIN_WIDTH : 0.0f, 0});
  facts_->set_visible(wide);
}

}  // namespace vh::client
