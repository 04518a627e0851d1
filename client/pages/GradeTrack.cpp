/*
 * Shows four tier tabs over a rail and turns a grade into lit tabs and a fill length. build()
 * makes the children once, and a grade set before that is dropped. set_grade() derives the tier
 * index, swaps textures and inks from it, then lays out. arrange() runs the same layout again, so
 * the fill follows the track's width without a new grade.
 */
#include "client/pages/GradeTrack.h"

#include <algorithm>

#include "client/kit/UiTheme.h"
#include "client/services/Progression.h"

namespace vh::client {

using namespace vh::ui;

namespace {

/// The blue that tints an unreached tier's name.
constexpr Color FRIEZE_BLUE{0.0f, 0.169f, 0.761f, 1};

float hard_light(float b, float s) { return s <= 0.5f ? 2 * b * s : 1 - (1 - b) * (2 - 2 * s); }

}  // namespace

// Both inks start from the halved colour. For a channel value of 0.8, halved to 0.4, the blue
// blend gives 0 in red, about 0.135 in green and about 0.713 in blue.
Color GradeTrack::ink(const std::string& tier, bool reached) {
  const Color c = UiTheme::TIER_COLOR(tier);
  const Color dark{c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a};
  if (reached) return dark;
  return {hard_light(dark.r, FRIEZE_BLUE.r), hard_light(dark.g, FRIEZE_BLUE.g), hard_light(dark.b, FRIEZE_BLUE.b),
          dark.a};
}

// Three grades share a tier: 0 to 2 give 0, 7 gives 2, and 12 or more stays at 3. A negative
// number gives 0, while a value that is no number counts as unplaced.
int GradeTrack::reached_of(const Value& grade) {
  if (grade.is_null() || !is_number(grade)) return -1;
  return int(std::clamp<int64_t>(whole_of(grade, 0) / 3, 0, 3));
}

GradeTrack::GradeTrack(const ClientContext& ctx) : Control("GradeTrack"), theme_(*ctx.theme) {
  set_mouse_filter(MouseFilter::Ignore);
  set_custom_minimum_size({0, MIN_HEIGHT});
}

void GradeTrack::build() {
  if (built_) return;
  built_ = true;
  const auto& tiers = Progression::TIERS();
  for (size_t i = 0; i < tabs_.size(); ++i) {
    tabs_[i] = make_child<TextureRect>("Tab_" + tiers[i]);
    tabs_[i]->set_ignore_texture_size(true);
    tabs_[i]->set_stretch(Stretch::Scale);
    tabs_[i]->set_mouse_filter(MouseFilter::Ignore);
    names_[i] = add(theme_.label(UiTheme::TIER_FR_UPPER(tiers[i]), 17, "lilita_one", kWhite, 3));
    names_[i]->set_name("Name_" + tiers[i]);
    names_[i]->set_align(HAlign::Center, VAlign::Center);
  }
  rail_ = make_child<TextureRect>("Rail", theme_.tex("hg_grade_bar"));
  rail_->set_ignore_texture_size(true);
  rail_->set_stretch(Stretch::Scale);
  rail_->set_mouse_filter(MouseFilter::Ignore);
  clip_ = make_child<Control>("FillClip");
  clip_->set_clip_contents(true);
  clip_->set_mouse_filter(MouseFilter::Ignore);
  fill_ = clip_->make_child<TextureRect>("Fill");
  fill_->set_ignore_texture_size(true);
  fill_->set_stretch(Stretch::Scale);
  fill_->set_mouse_filter(MouseFilter::Ignore);
  set_grade(Value());
}

void GradeTrack::set_grade(const Value& grade) {
  if (!built_) return;
  reached_index_ = reached_of(grade);
  const auto& tiers = Progression::TIERS();
  for (size_t i = 0; i < tabs_.size(); ++i) {
    const bool lit = int(i) <= reached_index_;
    tabs_[i]->set_texture(theme_.tex("hg_grade_" + tiers[i] + (lit ? "" : "_off")));
    names_[i]->set_color(ink(tiers[i], lit));
    names_[i]->set_outline_color(Color{0, 0, 0, lit ? 0.85f : 0.45f});
  }
  reached_ = reached_index_ < 0 ? "" : tiers[size_t(reached_index_)];
  fill_->set_texture(reached_.empty() ? nullptr : theme_.tex("hg_grade_fill_" + reached_));
  clip_->set_visible(!reached_.empty());
  lay_out();
}

// With a width of 436 each tab is 100 wide, so index 2 stops at 2 * 112 + 50 = 274.
float GradeTrack::fill_stop() const {
  if (reached_index_ < 0) return 0;
  const float tab_w = (size().x - GAP * 3) / 4;
  return float(reached_index_) * (tab_w + GAP) + tab_w / 2;
}

void GradeTrack::arrange() {
  lay_out();
  Control::arrange();
}

void GradeTrack::lay_out() {
  if (!built_ || size().x <= 0) return;
  const float tab_w = (size().x - GAP * 3) / 4;
  for (size_t i = 0; i < tabs_.size(); ++i) {
    const Rect2 box{{float(i) * (tab_w + GAP), 0}, {tab_w, TAB_HEIGHT}};
    tabs_[i]->set_rect(box);
    names_[i]->set_rect(box);
  }
  rail_->set_rect({{0, RAIL_TOP}, {size().x, RAIL_HEIGHT}});
  clip_->set_rect({{0, RAIL_TOP}, {fill_stop(), RAIL_HEIGHT}});
  // The fill keeps the whole rail's width and the clip cuts it, so its picture is never squeezed
  // to the reached length.
  fill_->set_rect({{0, 0}, {size().x, RAIL_HEIGHT}});
}

}  // namespace vh::client
