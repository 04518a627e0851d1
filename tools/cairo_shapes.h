#pragma once
// Path helpers shared by the art generators: shapes that each drawing fills
// or strokes as it likes.

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace vh::tools {

/// A rounded rectangle as a new sub-path (the radius at most half a side).
inline void rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min(r, std::min(w, h) / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

/// A crown in the box (x, y, w, h) as a new path: its sides end at
/// `shoulder` and its two notches at `notch` (fractions of the height from
/// the top); its middle point touches the top.
inline void crown(cairo_t* cr, double x, double y, double w, double h, double shoulder, double notch) {
  cairo_new_path(cr);
  cairo_move_to(cr, x, y + h);
  cairo_line_to(cr, x, y + h * shoulder);
  cairo_line_to(cr, x + w * 0.25, y + h * notch);
  cairo_line_to(cr, x + w * 0.5, y);
  cairo_line_to(cr, x + w * 0.75, y + h * notch);
  cairo_line_to(cr, x + w, y + h * shoulder);
  cairo_line_to(cr, x + w, y + h);
  cairo_close_path(cr);
}

/// Slanted bands across a w × h picture, as sub-paths: band i starts at
/// x = i × step along the top, is `band` wide and leans `slant` to the
/// right over the height (i from `first` up to, not including, `last`).
inline void diagonal_bands(cairo_t* cr, double h, double step, double band, double slant, int first, int last) {
  for (int i = first; i < last; ++i) {
    cairo_move_to(cr, i * step, 0);
    cairo_line_to(cr, i * step + band, 0);
    cairo_line_to(cr, i * step + band + slant, h);
    cairo_line_to(cr, i * step + slant, h);
    cairo_close_path(cr);
  }
}

/// A five-pointed star centred on (cx, cy), its points at radius r and its
/// inner corners at 0.45 r, the first point up, as a new sub-path.
inline void star(cairo_t* cr, double cx, double cy, double r) {
  for (int i = 0; i < 10; ++i) {
    const double a = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? r * 0.45 : r;
    if (i == 0) {
      cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    } else {
      cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
  }
  cairo_close_path(cr);
}

/// An ellipse centred on (cx, cy) with radii rx and ry, as a new sub-path.
inline void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

}  // namespace vh::tools
