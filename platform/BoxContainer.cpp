/*
 * Measures and places visible children along one main axis, chosen by `vertical_`, with the same
 * code for rows and columns. Sizes come first: children that don't expand take their minimum and
 * the rest is shared by ratio. Positions follow from the running sum of sizes and spacing.
 */
#include "platform/BoxContainer.h"

#include <algorithm>

namespace vh::ui {

namespace {
float main_of(Vec2 v, bool vertical) { return vertical ? v.y : v.x; }
float cross_of(Vec2 v, bool vertical) { return vertical ? v.x : v.y; }
}  // namespace

Vec2 BoxContainer::content_minimum_size() const {
  float main = 0, cross = 0;
  auto kids = visible_controls();
  for (Control* c : kids) {
    Vec2 m = c->minimum_size();
    main += main_of(m, vertical_);
    cross = std::max(cross, cross_of(m, vertical_));
  }
  // Spacing falls between children only: minimums of 10, 20 and 30 with spacing 4 need 68.
  if (kids.size() > 1) main += spacing_ * float(kids.size() - 1);
  return vertical_ ? Vec2{cross, main} : Vec2{main, cross};
}

void BoxContainer::arrange() {
  auto kids = visible_controls();
  const size_t n = kids.size();
  std::vector<float> len(n);
  std::vector<bool> expands(n);
  float total_main = main_of(size(), vertical_);
  float cross = cross_of(size(), vertical_);
  float available = total_main - (n > 1 ? spacing_ * float(n - 1) : 0);
  float ratio_sum = 0;
  for (size_t i = 0; i < n; ++i) {
    len[i] = main_of(kids[i]->minimum_size(), vertical_);
    int flags = vertical_ ? kids[i]->size_flags_v() : kids[i]->size_flags_h();
    expands[i] = (flags & kSizeExpand) != 0;
    if (expands[i]) ratio_sum += kids[i]->stretch_ratio();
    else available -= len[i];
  }
  // Expanding children share what is left by ratio; one whose minimum is
  // above its share keeps its minimum and leaves the sharing.
  bool any_expand = ratio_sum > 0;
  if (any_expand) {
    std::vector<bool> fixed(n, false);
    bool again = true;
    // A child that leaves takes more than its share, which shrinks the others' shares, so those
    // already passed must be checked again. With 100 to share at equal ratios and minimums 70 and
    // 10, the first keeps 70 and the second gets 30. Each repeat fixes at least one child, so the
    // loop ends.
    while (again) {
      again = false;
      for (size_t i = 0; i < n; ++i) {
        if (!expands[i] || fixed[i]) continue;
        float share = available * kids[i]->stretch_ratio() / ratio_sum;
        if (len[i] > share) {
          fixed[i] = true;
          available -= len[i];
          ratio_sum -= kids[i]->stretch_ratio();
          again = true;
        }
      }
    }
    for (size_t i = 0; i < n; ++i)
      if (expands[i] && !fixed[i] && ratio_sum > 0) len[i] = available * kids[i]->stretch_ratio() / ratio_sum;
  }
  float used = 0;
  for (float l : len) used += l;
  if (n > 1) used += spacing_ * float(n - 1);
  float at = 0;
  // Alignment needs spare room; when children overflow, they start at 0. With 101 available and 60
  // used, Center starts at 20 and End at 41.
  if (!any_expand && used < total_main) {
    if (align_ == BoxAlign::Center) at = std::floor((total_main - used) / 2);
    if (align_ == BoxAlign::End) at = total_main - used;
  }
  for (size_t i = 0; i < n; ++i) {
    Rect2 area = vertical_ ? Rect2{{0, at}, {cross, len[i]}} : Rect2{{at, 0}, {len[i], cross}};
    fit_child(kids[i], area);
    at += len[i] + spacing_;
  }
  arrange_others();
}

}  // namespace vh::ui
