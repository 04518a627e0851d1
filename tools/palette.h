#pragma once
// The colour type of the art generators and every named colour they paint
// with, declared once. The gold, white and black are everyone's; each picture
// set keeps its own shades of the rest, in a namespace of its own that also
// holds the shared ones: `ui` (the interface kit), `pages` (a shade apart
// from the kit), `maps` and `pieces` (the king and banner pieces).

#include <cairo.h>

#include <algorithm>

namespace vh::tools {

/// A colour with channels from 0 to 1.
struct Rgb {
  double r, g, b;
  /// Each channel times `k`, at most 1.
  Rgb scaled(double k) const { return {std::min(1.0, r * k), std::min(1.0, g * k), std::min(1.0, b * k)}; }
  /// The colour a fraction `t` of the way to `o`.
  Rgb mixed(const Rgb& o, double t) const { return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t}; }
};

constexpr Rgb from255(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

/// The colour, with alpha `a`, as the source.
inline void set(cairo_t* cr, const Rgb& c, double a = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

/// A vertical gradient from `top` at `y0` to `bottom` at `y1`, with alpha `a`, as the source.
inline void vgrad(cairo_t* cr, double y0, double y1, const Rgb& top, const Rgb& bottom, double a = 1.0) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, a);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, a);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

/// Strokes the current path in the colour, `width` wide, with round caps and joins.
inline void stroke(cairo_t* cr, const Rgb& c, double width, double a = 1.0) {
  set(cr, c, a);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

namespace palette {

inline constexpr Rgb WHITE{1, 1, 1}, BLACK{0, 0, 0}, GOLD{1.0, 0.79, 0.22}, GOLD_DARK{0.62, 0.42, 0.08};

/// The interface kit: buttons, panels, badges and icons.
namespace ui {
using palette::WHITE, palette::BLACK, palette::GOLD, palette::GOLD_DARK;
inline constexpr Rgb WOOD{0.42, 0.26, 0.13}, WOOD_DARK{0.22, 0.12, 0.05}, BLUE{0.16, 0.36, 0.85},
    BLUE_DARK{0.06, 0.16, 0.45}, RED{0.86, 0.24, 0.2}, RED_DARK{0.45, 0.08, 0.06}, PARCHMENT{0.96, 0.88, 0.7};
inline constexpr Rgb ALLY[3] = {from255(36, 2, 255), from255(72, 145, 255), from255(123, 229, 255)};
inline constexpr Rgb ENEMY[3] = {from255(211, 0, 0), from255(255, 82, 115), from255(255, 158, 176)};
}  // namespace ui

/// The pages' pictures: the kit's dark wood and blue, their own other shades.
namespace pages {
using palette::WHITE, palette::BLACK, palette::GOLD, palette::GOLD_DARK;
inline constexpr Rgb WOOD_DARK = ui::WOOD_DARK, BLUE = ui::BLUE;
inline constexpr Rgb BLUE_DARK{0.05, 0.14, 0.42}, RED{0.84, 0.2, 0.17}, RED_DARK{0.42, 0.07, 0.05},
    WOOD{0.45, 0.28, 0.14}, PARCHMENT{0.96, 0.89, 0.72}, INK{0.12, 0.08, 0.05}, GREEN{0.3, 0.75, 0.3};
}  // namespace pages

/// The map: its woods, stones, grasses, cloths and skins, and the two teams.
namespace maps {
using palette::WHITE, palette::BLACK, palette::GOLD, palette::GOLD_DARK;
inline constexpr Rgb INK{0.14, 0.09, 0.06}, WOOD{0.52, 0.33, 0.17}, WOOD_DARK{0.3, 0.18, 0.08},
    STONE{0.76, 0.74, 0.69}, STONE_DARK{0.47, 0.45, 0.42}, EARTH{0.64, 0.52, 0.34}, GRASS{0.435, 0.62, 0.29},
    CLOTH{0.93, 0.9, 0.82}, STEEL{0.78, 0.8, 0.84}, SKIN{0.96, 0.77, 0.6}, LEATHER{0.55, 0.36, 0.2},
    TEAM_BLUE{0.2, 0.44, 0.92}, TEAM_RED{0.88, 0.24, 0.2};
}  // namespace maps

/// The king and banner pieces.
namespace pieces {
using palette::WHITE, palette::BLACK, palette::GOLD, palette::GOLD_DARK;
inline constexpr Rgb INK{0.2, 0.11, 0.06}, SILVER{0.82, 0.85, 0.9}, IRON{0.32, 0.33, 0.37};
}  // namespace pieces

/// The skins page: its rail, tabs, shields and plates.
namespace skins {
using palette::WHITE, palette::BLACK, palette::GOLD;
inline constexpr Rgb GOLD_DEEP{0.6, 0.41, 0.08}, NAVY{0.08, 0.17, 0.45}, SKY{0.3, 0.55, 1.0}, STEEL{0.62, 0.66, 0.74},
    SLATE{0.3, 0.33, 0.4}, BARK{0.45, 0.28, 0.14}, BARK_DEEP{0.22, 0.12, 0.05}, IVORY{1, 0.97, 0.9},
    GRASS{0.36, 0.62, 0.24}, SOIL{0.62, 0.5, 0.32};
}  // namespace skins

}  // namespace palette
}  // namespace vh::tools
