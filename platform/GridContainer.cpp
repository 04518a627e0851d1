/*
 * Sizes columns and rows from the children's minimum sizes, then places the children row by row.
 * Both the minimum size and the arrangement start from measure; arrange then spreads spare space
 * over expanding columns and rows before it fits each child to its cell.
 */
#include "platform/GridContainer.h"

#include <algorithm>
#include <numeric>

namespace vh::ui {

void GridContainer::measure(std::vector<float>& widths, std::vector<float>& heights) const {
  auto kids = visible_controls();
  // Columns beyond the number of children are left out, so they cost no separation: 3 children in
  // 5 columns give 3 widths.
  size_t cols = std::min<size_t>(size_t(columns_), std::max<size_t>(kids.size(), 1));
  widths.assign(cols, 0);
  // Rounds up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows, and no children need none.
  heights.assign((kids.size() + size_t(columns_) - 1) / size_t(columns_), 0);
  for (size_t i = 0; i < kids.size(); ++i) {
    Vec2 m = kids[i]->minimum_size();
    size_t c = i % size_t(columns_), r = i / size_t(columns_);
    widths[c] = std::max(widths[c], m.x);
    heights[r] = std::max(heights[r], m.y);
  }
}

Vec2 GridContainer::content_minimum_size() const {
  std::vector<float> w, h;
  measure(w, h);
  float tw = std::accumulate(w.begin(), w.end(), 0.0f) + (w.size() > 1 ? h_sep_ * float(w.size() - 1) : 0);
  float th = std::accumulate(h.begin(), h.end(), 0.0f) + (h.size() > 1 ? v_sep_ * float(h.size() - 1) : 0);
  return {tw, th};
}

void GridContainer::arrange() {
  auto kids = visible_controls();
  std::vector<float> w, h;
  measure(w, h);
  std::vector<bool> col_expand(w.size(), false), row_expand(h.size(), false);
  for (size_t i = 0; i < kids.size(); ++i) {
    if (kids[i]->size_flags_h() & kSizeExpand) col_expand[i % size_t(columns_)] = true;
    if (kids[i]->size_flags_v() & kSizeExpand) row_expand[i / size_t(columns_)] = true;
  }
  // Splits what is left equally among the expanding entries and never shrinks below the minimum.
  // Lengths 50 and 30 with separation 4 use 84; of a total of 184, two expanding entries get 50
  // more each, a single one gets 100.
  auto share = [](std::vector<float>& lens, const std::vector<bool>& exp, float total, float sep) {
    float used = std::accumulate(lens.begin(), lens.end(), 0.0f) + (lens.size() > 1 ? sep * float(lens.size() - 1) : 0);
    int n = int(std::count(exp.begin(), exp.end(), true));
    if (n == 0 || used >= total) return;
    float extra = (total - used) / float(n);
    for (size_t i = 0; i < lens.size(); ++i)
      if (exp[i]) lens[i] += extra;
  };
  share(w, col_expand, size().x, h_sep_);
  share(h, row_expand, size().y, v_sep_);
  float y = 0;
  for (size_t r = 0; r < h.size(); ++r) {
    float x = 0;
    for (size_t c = 0; c < w.size(); ++c) {
      size_t i = r * size_t(columns_) + c;
      // The last row may be partly filled.
      if (i >= kids.size()) break;
      fit_child(kids[i], {{x, y}, {w[c], h[r]}});
      x += w[c] + h_sep_;
    }
    y += h[r] + v_sep_;
  }
  arrange_others();
}

}  // namespace vh::ui
