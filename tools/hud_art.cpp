#include "tools/hud_art.h"

#include <cmath>
#include <string>

#include "tools/cairo_shapes.h"
#include "tools/palette.h"

namespace vh::tools {

namespace {

using palette::ui::BLUE, palette::ui::BLUE_DARK, palette::ui::GOLD, palette::ui::GOLD_DARK, palette::ui::RED,
    palette::ui::RED_DARK, palette::ui::WHITE, palette::ui::WOOD, palette::ui::WOOD_DARK;
// The match panels' own shades: carved stone, steel, ink lines.
constexpr Rgb STONE{0.62, 0.61, 0.6}, STONE_DARK{0.3, 0.3, 0.32}, STEEL{0.8, 0.82, 0.86}, INK{0.1, 0.07, 0.05};

struct Tier {
  const char* name;
  Rgb colour;
  int pips;  // marks on the card frame's top edge; the master tier wears a crown
};
const Tier TIERS[4] = {{"bronze", {0.85, 0.54, 0.28}, 1},
                       {"silver", {0.8, 0.83, 0.88}, 2},
                       {"gold", {1.0, 0.79, 0.22}, 3},
                       {"master", {0.62, 0.42, 0.98}, 0}};

struct UnitCard {
  const char* type;
  Rgb colour;
};
const UnitCard CARDS[4] = {{"fighter", {0.62, 0.22, 0.17}},
                           {"shooter", {0.22, 0.48, 0.24}},
                           {"rider", {0.22, 0.33, 0.62}},
                           {"ram", {0.52, 0.38, 0.2}}};

/// The current path filled with a vertical gradient and outlined in ink.
void shade(cairo_t* cr, const Rgb& c, double y0, double y1, double outline) {
  vgrad(cr, y0, y1, c.mixed(WHITE, 0.3), c.scaled(0.72));
  cairo_fill_preserve(cr);
  set(cr, INK, 0.85);
  cairo_set_line_width(cr, outline);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

/// A soft white gloss band across the top of a face.
void gloss(cairo_t* cr, double x, double y, double w, double h, double a = 0.25) {
  rounded(cr, x, y, w, h, h / 2);
  set(cr, WHITE, a);
  cairo_fill(cr);
}

void radial_glow(cairo_t* cr, double cx, double cy, double r, const Rgb& c, double a) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, a);
  cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// --- unit cards -------------------------------------------------------------------------------

/// A card's background: the type's colour, lit behind the figure, with a
/// darker band along the bottom where the name sits.
void card_background(cairo_t* cr, double w, double h, const Rgb& c) {
  rounded(cr, 0, 0, w, h, w * 0.1);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  vgrad(cr, 0, h, c.mixed(WHITE, 0.25), c.scaled(0.5));
  cairo_fill(cr);
  radial_glow(cr, w / 2, h * 0.42, w * 0.62, c.mixed(WHITE, 0.6), 0.55);
  // Faint diagonal bands, like a banner's weave.
  set(cr, WHITE, 0.06);
  diagonal_bands(cr, h, w / 6, w / 14, h * 0.4, -6, 12);
  cairo_fill(cr);
  cairo_rectangle(cr, 0, h * 0.77, w, h * 0.23);
  set(cr, c.scaled(0.3), 0.55);
  cairo_fill(cr);
  cairo_restore(cr);
}

/// A card's frame in a tier's metal, open in the middle, with the tier's
/// marks on the top edge: one to three studs, or a crown for the master tier.
void card_frame(cairo_t* cr, double w, double h, const Tier& t) {
  const double band = w * 0.065, r = w * 0.1;
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  rounded(cr, 1, 1, w - 2, h - 2, r);
  rounded(cr, band, band, w - 2 * band, h - 2 * band, r - band * 0.6);
  vgrad(cr, 0, h, t.colour.mixed(WHITE, 0.45), t.colour.scaled(0.6));
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  set(cr, t.colour.scaled(0.35));
  cairo_set_line_width(cr, 3);
  rounded(cr, 1.5, 1.5, w - 3, h - 3, r);
  cairo_stroke(cr);
  rounded(cr, band, band, w - 2 * band, h - 2 * band, r - band * 0.6);
  cairo_stroke(cr);
  // A bright line along the band's middle.
  set(cr, WHITE, 0.35);
  cairo_set_line_width(cr, 2);
  rounded(cr, band * 0.5, band * 0.5, w - band, h - band, r - band * 0.3);
  cairo_stroke(cr);
  // Rivets in the four corners.
  for (double x : {band * 0.55, w - band * 0.55})
    for (double y : {band * 0.55 + h * 0.04, h - band * 0.55 - h * 0.04}) {
      cairo_new_path(cr);
      cairo_arc(cr, x, y, band * 0.3, 0, 2 * M_PI);
      shade(cr, t.colour.mixed(WHITE, 0.2), y - band * 0.3, y + band * 0.3, 1.5);
    }
  if (t.pips == 0) {
    crown(cr, w * 0.36, -1 + band * 0.1, w * 0.28, band * 1.6, 0.3, 0.62);
    shade(cr, GOLD, 0, band * 1.6, 2.5);
    cairo_new_path(cr);
    cairo_arc(cr, w * 0.5, band * 1.0, band * 0.28, 0, 2 * M_PI);
    set(cr, Rgb{1.0, 0.35, 0.8});
    cairo_fill(cr);
    return;
  }
  for (int i = 0; i < t.pips; ++i) {
    const double cx = w / 2 + (i - (t.pips - 1) / 2.0) * band * 1.5, cy = band * 0.5;
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy - band * 0.55);
    cairo_line_to(cr, cx + band * 0.55, cy);
    cairo_line_to(cr, cx, cy + band * 0.55);
    cairo_line_to(cr, cx - band * 0.55, cy);
    cairo_close_path(cr);
    shade(cr, t.colour.mixed(WHITE, 0.5), cy - band * 0.55, cy + band * 0.55, 1.5);
  }
}

// --- the castle block -------------------------------------------------------------------------

/// A slab of carved grey stone with a bevelled edge and a few chips.
void stone_gauge(cairo_t* cr, double w, double h) {
  rounded(cr, 2, 2, w - 4, h - 4, h * 0.22);
  vgrad(cr, 0, h, STONE.mixed(WHITE, 0.2), STONE.scaled(0.62));
  cairo_fill_preserve(cr);
  set(cr, STONE_DARK.scaled(0.6));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  rounded(cr, 9, 9, w - 18, h - 18, h * 0.16);
  set(cr, WHITE, 0.22);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // Chips and cracks, always the same.
  set(cr, STONE_DARK, 0.35);
  cairo_set_line_width(cr, 1.5);
  for (int i = 0; i < 9; ++i) {
    const double x = w * (0.06 + 0.105 * i + 0.03 * std::sin(i * 2.3)), y = h * (0.25 + 0.5 * std::fabs(std::sin(i * 1.7)));
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + 6 + 3 * std::cos(i), y + 4 * std::sin(i * 3.1));
    cairo_line_to(cr, x + 10, y + 2);
  }
  cairo_stroke(cr);
}

/// The bravery groove: a dark rounded channel lit along its lower lip.
void bravery_groove(cairo_t* cr, double w, double h) {
  rounded(cr, 1, 1, w - 2, h - 2, h / 2 - 1);
  vgrad(cr, 0, h, Rgb{0.03, 0.04, 0.08}, Rgb{0.12, 0.13, 0.2});
  cairo_fill_preserve(cr);
  set(cr, INK);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  rounded(cr, 3, h * 0.55, w - 6, h * 0.35, h * 0.17);
  set(cr, WHITE, 0.08);
  cairo_fill(cr);
}

/// The bravery fill: blue courage, bright on top, with a shine and bubbles.
void bravery_fill(cairo_t* cr, double w, double h) {
  const Rgb liquid{0.3, 0.62, 1.0};
  rounded(cr, 2, 2, w - 4, h - 4, h / 2 - 2);
  vgrad(cr, 2, h - 2, liquid.mixed(WHITE, 0.45), BLUE_DARK.scaled(1.5));
  cairo_fill(cr);
  gloss(cr, h * 0.4, h * 0.18, w - h * 0.8, h * 0.22, 0.45);
  set(cr, WHITE, 0.35);
  for (int i = 0; i < 7; ++i) {
    cairo_new_path(cr);
    cairo_arc(cr, w * (0.1 + 0.13 * i), h * (0.55 + 0.12 * std::sin(i * 2.1)), h * (0.07 + 0.03 * (i % 2)), 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

/// The vial the gauge ends in: a round flask of blue courage with a cork.
void bravery_vial(cairo_t* cr, double w, double h) {
  const double cx = w / 2, cy = h * 0.6, r = w * 0.36;
  radial_glow(cr, cx, cy, r * 1.35, Rgb{0.4, 0.7, 1.0}, 0.5);
  // Neck and cork.
  rounded(cr, cx - w * 0.11, h * 0.1, w * 0.22, h * 0.22, 4);
  set(cr, Rgb{0.85, 0.92, 1.0}, 0.8);
  cairo_fill_preserve(cr);
  set(cr, INK, 0.8);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  rounded(cr, cx - w * 0.13, h * 0.03, w * 0.26, h * 0.12, 4);
  shade(cr, WOOD.mixed(GOLD, 0.3), h * 0.03, h * 0.15, 2.5);
  // The glass body, the liquid in its lower part, the shine.
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  set(cr, Rgb{0.85, 0.92, 1.0}, 0.55);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_arc(cr, cx, cy, r - 3, 0, 2 * M_PI);
  cairo_clip(cr);
  cairo_rectangle(cr, 0, cy - r * 0.45, w, h);
  vgrad(cr, cy - r * 0.45, cy + r, Rgb{0.45, 0.75, 1.0}, BLUE_DARK.scaled(1.3));
  cairo_fill(cr);
  cairo_rectangle(cr, 0, cy - r * 0.45, w, 3);
  set(cr, WHITE, 0.6);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  set(cr, INK, 0.85);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  cairo_new_path(cr);
  cairo_arc(cr, cx - r * 0.35, cy - r * 0.35, r * 0.2, 0, 2 * M_PI);
  set(cr, WHITE, 0.65);
  cairo_fill(cr);
}

/// The MAX label: a red ribbon with gold edges (its word is a label).
void max_label(cairo_t* cr, double w, double h) {
  cairo_new_path(cr);
  cairo_move_to(cr, 2, 3);
  cairo_line_to(cr, w - 2, 3);
  cairo_line_to(cr, w - 12, h / 2);
  cairo_line_to(cr, w - 2, h - 3);
  cairo_line_to(cr, 2, h - 3);
  cairo_line_to(cr, 12, h / 2);
  cairo_close_path(cr);
  vgrad(cr, 0, h, RED.mixed(WHITE, 0.2), RED_DARK);
  cairo_fill_preserve(cr);
  set(cr, GOLD);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

/// The castle button: a round blue medallion in a gold rim with the castle
/// in white; lighter when hovered, darker and pressed in when pressed.
void castle_button(cairo_t* cr, double w, double h, double light, double sink) {
  const double cx = w / 2, cy = h / 2 + sink;
  cairo_new_path(cr);
  cairo_arc(cr, cx, h / 2 + 2, w * 0.47, 0, 2 * M_PI);
  set(cr, INK, 0.35);
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, w * 0.45, 0, 2 * M_PI);
  vgrad(cr, cy - w * 0.45, cy + w * 0.45, GOLD.mixed(WHITE, 0.3).scaled(light), GOLD_DARK.scaled(light));
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, w * 0.37, 0, 2 * M_PI);
  vgrad(cr, cy - w * 0.37, cy + w * 0.37, BLUE.mixed(WHITE, 0.25).scaled(light), BLUE_DARK.scaled(light));
  cairo_fill(cr);
  // The castle: a wall with three towers and a gate.
  const double u = w * 0.05;
  set(cr, WHITE, 0.96);
  cairo_rectangle(cr, cx - 5 * u, cy - 1 * u, 10 * u, 5.2 * u);
  for (int t = -1; t <= 1; ++t) {
    const double tx = cx + t * 4.2 * u, top = t == 0 ? cy - 5 * u : cy - 3.6 * u;
    cairo_rectangle(cr, tx - 1.6 * u, top, 3.2 * u, cy + 4.2 * u - top);
    for (int m = -1; m <= 1; m += 2) cairo_rectangle(cr, tx + m * 1.1 * u - 0.5 * u, top - 1.1 * u, 1.0 * u, 1.2 * u);
  }
  cairo_fill(cr);
  set(cr, BLUE_DARK.scaled(light));
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy + 2 * u, 1.3 * u, M_PI, 2 * M_PI);
  cairo_rectangle(cr, cx - 1.3 * u, cy + 2 * u, 2.6 * u, 2.2 * u);
  cairo_fill(cr);
  gloss(cr, cx - w * 0.25, cy - w * 0.33, w * 0.5, w * 0.14, sink > 0 ? 0.12 : 0.25);
}

/// The loss badge behind its count: a red tag with a dark rim and a shine.
void loss_badge(cairo_t* cr, double w, double h) {
  rounded(cr, 2, 2, w - 4, h - 4, h * 0.4);
  set(cr, RED_DARK);
  cairo_fill(cr);
  rounded(cr, 6, 6, w - 12, h - 14, h * 0.32);
  vgrad(cr, 6, h - 8, RED.mixed(WHITE, 0.2), RED.scaled(0.75));
  cairo_fill(cr);
  gloss(cr, 12, 9, w - 24, h * 0.2, 0.3);
}

// --- the info windows -------------------------------------------------------------------------

/// The windows' frame, for a nine-patch with 64 px margins: dark wood with
/// a carved rim, a gold inner line and studs in the corners.
void window_frame(cairo_t* cr, double w, double h) {
  rounded(cr, 2, 2, w - 4, h - 4, 30);
  vgrad(cr, 0, h, WOOD.scaled(1.25), WOOD_DARK);
  cairo_fill_preserve(cr);
  set(cr, INK);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  rounded(cr, 16, 16, w - 32, h - 32, 18);
  vgrad(cr, 16, h - 16, Rgb{0.25, 0.16, 0.08}, Rgb{0.17, 0.1, 0.05});
  cairo_fill_preserve(cr);
  set(cr, GOLD_DARK.mixed(GOLD, 0.4));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  for (double x : {9.0, w - 9.0})
    for (double y : {9.0, h - 9.0}) {
      cairo_new_path(cr);
      cairo_arc(cr, x + (x < w / 2 ? 4 : -4), y + (y < h / 2 ? 4 : -4), 5, 0, 2 * M_PI);
      shade(cr, GOLD, y - 5, y + 5, 1.5);
    }
}

/// The arrow between the current and the next grade.
void compare_arrow(cairo_t* cr, double w, double h) {
  cairo_new_path(cr);
  cairo_move_to(cr, w * 0.06, h * 0.34);
  cairo_line_to(cr, w * 0.56, h * 0.34);
  cairo_line_to(cr, w * 0.56, h * 0.1);
  cairo_line_to(cr, w * 0.95, h * 0.5);
  cairo_line_to(cr, w * 0.56, h * 0.9);
  cairo_line_to(cr, w * 0.56, h * 0.66);
  cairo_line_to(cr, w * 0.06, h * 0.66);
  cairo_close_path(cr);
  shade(cr, GOLD, h * 0.1, h * 0.9, 4);
  gloss(cr, w * 0.12, h * 0.38, w * 0.4, h * 0.08, 0.4);
}

/// The stat icons, 64 px: a shield (defence), a heart (hit points), a sword
/// (attack), a winged boot (movement) and an hourglass (attack speed).
void stat_shield(cairo_t* cr, double w, double h) {
  cairo_new_path(cr);
  cairo_move_to(cr, w * 0.5, h * 0.06);
  cairo_curve_to(cr, w * 0.66, h * 0.14, w * 0.8, h * 0.14, w * 0.88, h * 0.13);
  cairo_line_to(cr, w * 0.88, h * 0.48);
  cairo_curve_to(cr, w * 0.88, h * 0.74, w * 0.68, h * 0.88, w * 0.5, h * 0.95);
  cairo_curve_to(cr, w * 0.32, h * 0.88, w * 0.12, h * 0.74, w * 0.12, h * 0.48);
  cairo_line_to(cr, w * 0.12, h * 0.13);
  cairo_curve_to(cr, w * 0.2, h * 0.14, w * 0.34, h * 0.14, w * 0.5, h * 0.06);
  cairo_close_path(cr);
  shade(cr, STEEL, h * 0.06, h * 0.95, 3);
  cairo_new_path(cr);
  cairo_move_to(cr, w * 0.5, h * 0.2);
  cairo_line_to(cr, w * 0.74, h * 0.26);
  cairo_line_to(cr, w * 0.72, h * 0.52);
  cairo_curve_to(cr, w * 0.7, h * 0.68, w * 0.6, h * 0.76, w * 0.5, h * 0.82);
  cairo_close_path(cr);
  set(cr, BLUE);
  cairo_fill(cr);
}

void stat_heart(cairo_t* cr, double w, double h) {
  cairo_new_path(cr);
  cairo_move_to(cr, w * 0.5, h * 0.9);
  cairo_curve_to(cr, w * 0.1, h * 0.62, w * 0.02, h * 0.36, w * 0.18, h * 0.2);
  cairo_curve_to(cr, w * 0.32, h * 0.06, w * 0.46, h * 0.14, w * 0.5, h * 0.28);
  cairo_curve_to(cr, w * 0.54, h * 0.14, w * 0.68, h * 0.06, w * 0.82, h * 0.2);
  cairo_curve_to(cr, w * 0.98, h * 0.36, w * 0.9, h * 0.62, w * 0.5, h * 0.9);
  cairo_close_path(cr);
  shade(cr, Rgb{0.92, 0.2, 0.25}, h * 0.1, h * 0.9, 3);
  cairo_new_path(cr);
  cairo_arc(cr, w * 0.3, h * 0.3, w * 0.07, 0, 2 * M_PI);
  set(cr, WHITE, 0.7);
  cairo_fill(cr);
}

void stat_sword(cairo_t* cr, double w, double h) {
  cairo_save(cr);
  cairo_translate(cr, w / 2, h / 2);
  cairo_rotate(cr, M_PI / 4);
  cairo_new_path(cr);
  cairo_move_to(cr, 0, -h * 0.46);
  cairo_line_to(cr, w * 0.08, -h * 0.36);
  cairo_line_to(cr, w * 0.08, h * 0.14);
  cairo_line_to(cr, -w * 0.08, h * 0.14);
  cairo_line_to(cr, -w * 0.08, -h * 0.36);
  cairo_close_path(cr);
  shade(cr, STEEL, -h * 0.46, h * 0.14, 2.5);
  rounded(cr, -w * 0.24, h * 0.13, w * 0.48, h * 0.09, 3);
  shade(cr, GOLD, h * 0.13, h * 0.22, 2);
  rounded(cr, -w * 0.05, h * 0.22, w * 0.1, h * 0.17, 2);
  shade(cr, WOOD.scaled(1.3), h * 0.22, h * 0.39, 2);
  cairo_new_path(cr);
  cairo_arc(cr, 0, h * 0.42, w * 0.06, 0, 2 * M_PI);
  shade(cr, GOLD, h * 0.36, h * 0.48, 2);
  cairo_restore(cr);
}

void stat_boot(cairo_t* cr, double w, double h) {
  // The wing behind the heel, then the boot.
  for (int i = 0; i < 3; ++i) {
    cairo_new_path(cr);
    const double y = h * (0.22 + 0.12 * i);
    cairo_move_to(cr, w * 0.4, y + h * 0.08);
    cairo_curve_to(cr, w * 0.28, y - h * 0.02, w * 0.16, y - h * 0.04, w * (0.04 + 0.04 * i), y);
    cairo_curve_to(cr, w * 0.16, y + h * 0.08, w * 0.3, y + h * 0.12, w * 0.4, y + h * 0.12);
    cairo_close_path(cr);
    shade(cr, WHITE, y - h * 0.04, y + h * 0.12, 2);
  }
  cairo_new_path(cr);
  cairo_move_to(cr, w * 0.38, h * 0.12);
  cairo_line_to(cr, w * 0.62, h * 0.12);
  cairo_line_to(cr, w * 0.62, h * 0.6);
  cairo_line_to(cr, w * 0.9, h * 0.72);
  cairo_line_to(cr, w * 0.9, h * 0.88);
  cairo_line_to(cr, w * 0.36, h * 0.88);
  cairo_close_path(cr);
  shade(cr, Rgb{0.55, 0.36, 0.2}, h * 0.12, h * 0.88, 3);
  cairo_rectangle(cr, w * 0.37, h * 0.16, w * 0.24, h * 0.07);
  set(cr, GOLD);
  cairo_fill(cr);
}

void stat_hourglass(cairo_t* cr, double w, double h) {
  cairo_new_path(cr);
  cairo_move_to(cr, w * 0.26, h * 0.16);
  cairo_line_to(cr, w * 0.74, h * 0.16);
  cairo_curve_to(cr, w * 0.74, h * 0.4, w * 0.54, h * 0.44, w * 0.54, h * 0.5);
  cairo_curve_to(cr, w * 0.54, h * 0.56, w * 0.74, h * 0.6, w * 0.74, h * 0.84);
  cairo_line_to(cr, w * 0.26, h * 0.84);
  cairo_curve_to(cr, w * 0.26, h * 0.6, w * 0.46, h * 0.56, w * 0.46, h * 0.5);
  cairo_curve_to(cr, w * 0.46, h * 0.44, w * 0.26, h * 0.4, w * 0.26, h * 0.16);
  cairo_close_path(cr);
  set(cr, Rgb{0.85, 0.93, 1.0}, 0.9);
  cairo_fill_preserve(cr);
  set(cr, INK, 0.85);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  // Sand: a heap below, a little left above, the thread between.
  set(cr, GOLD.scaled(0.95));
  cairo_move_to(cr, w * 0.32, h * 0.8);
  cairo_curve_to(cr, w * 0.4, h * 0.66, w * 0.6, h * 0.66, w * 0.68, h * 0.8);
  cairo_close_path(cr);
  cairo_move_to(cr, w * 0.36, h * 0.34);
  cairo_line_to(cr, w * 0.64, h * 0.34);
  cairo_line_to(cr, w * 0.5, h * 0.46);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_rectangle(cr, w * 0.49, h * 0.46, w * 0.02, h * 0.24);
  cairo_fill(cr);
  for (double y : {0.1, 0.84}) {
    rounded(cr, w * 0.18, h * y, w * 0.64, h * 0.08, 3);
    shade(cr, WOOD.scaled(1.35), h * y, h * (y + 0.08), 2);
  }
}

/// `draw` in the box less a 7 % border on every side.
void inset(cairo_t* cr, double w, double h, void (*draw)(cairo_t*, double, double)) {
  cairo_save(cr);
  cairo_translate(cr, w * 0.07, h * 0.07);
  cairo_scale(cr, 0.86, 0.86);
  draw(cr, w, h);
  cairo_restore(cr);
}

/// A white halo of `draw`: its silhouette grown by `grow` pixels, to lay
/// under the icon so that it reads on any background.
void halo(cairo_t* cr, double w, double h, void (*draw)(cairo_t*, double, double), double grow) {
  cairo_surface_t* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
  cairo_t* ic = cairo_create(icon);
  inset(ic, w, h, draw);
  cairo_destroy(ic);
  set(cr, WHITE);
  for (int i = 0; i < 16; ++i) {
    const double a = i * M_PI / 8;
    cairo_mask_surface(cr, icon, grow * std::cos(a), grow * std::sin(a));
  }
  cairo_mask_surface(cr, icon, 0, 0);
  cairo_surface_destroy(icon);
}

/// The king in the army grid and the camp panel: a bearded head under a
/// crown, on red shoulders.
void army_king(cairo_t* cr, double w, double h) {
  cairo_new_path(cr);
  cairo_arc(cr, w / 2, h * 1.02, w * 0.4, M_PI, 2 * M_PI);
  cairo_close_path(cr);
  shade(cr, RED, h * 0.62, h, 3);
  rounded(cr, w * 0.42, h * 0.66, w * 0.16, h * 0.3, 4);
  set(cr, WHITE, 0.85);
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_arc(cr, w / 2, h * 0.48, w * 0.2, 0, 2 * M_PI);
  shade(cr, Rgb{0.96, 0.77, 0.6}, h * 0.28, h * 0.68, 3);
  // The beard.
  cairo_new_path(cr);
  cairo_move_to(cr, w * 0.31, h * 0.5);
  cairo_curve_to(cr, w * 0.32, h * 0.76, w * 0.68, h * 0.76, w * 0.69, h * 0.5);
  cairo_curve_to(cr, w * 0.6, h * 0.6, w * 0.4, h * 0.6, w * 0.31, h * 0.5);
  cairo_close_path(cr);
  shade(cr, Rgb{0.62, 0.4, 0.22}, h * 0.5, h * 0.72, 2);
  set(cr, INK);
  for (double x : {0.43, 0.57}) {
    cairo_new_path(cr);
    cairo_arc(cr, w * x, h * 0.46, w * 0.025, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  crown(cr, w * 0.28, h * 0.08, w * 0.44, h * 0.26, 0.3, 0.62);
  shade(cr, GOLD, h * 0.08, h * 0.34, 3);
  for (double x : {0.38, 0.5, 0.62}) {
    cairo_new_path(cr);
    cairo_arc(cr, w * x, h * 0.29, w * 0.03, 0, 2 * M_PI);
    set(cr, x == 0.5 ? BLUE : RED);
    cairo_fill(cr);
  }
}

}  // namespace

void hud_pictures(const PictureAdder& add) {
  for (const UnitCard& c : CARDS)
    add(std::string("card_bg_") + c.type, 264, 352, [c](cairo_t* cr, double w, double h) { card_background(cr, w, h, c.colour); });
  for (const Tier& t : TIERS)
    add(std::string("card_frame_") + t.name, 264, 352, [t](cairo_t* cr, double w, double h) { card_frame(cr, w, h, t); });
  add("ig_stone_gauge", 880, 128, stone_gauge);
  // At the gauge's own size: a nine-patch's margins count in the picture's
  // pixels and in the gauge's units alike (11 each side: the round ends).
  add("bravery_bar_empty", 232, 22, bravery_groove);
  add("bravery_bar_full", 232, 22, bravery_fill);
  add("bravery_vial", 128, 128, bravery_vial);
  add("label_max", 112, 44, max_label);
  add("btn_castle", 172, 172, [](cairo_t* cr, double w, double h) { castle_button(cr, w, h, 1.0, 0); });
  add("btn_castle_hover", 172, 172, [](cairo_t* cr, double w, double h) { castle_button(cr, w, h, 1.18, 0); });
  add("btn_castle_pressed", 172, 172, [](cairo_t* cr, double w, double h) { castle_button(cr, w, h, 0.8, 3); });
  add("icon_minus_one", 120, 72, loss_badge);
  add("window_info", 240, 240, window_frame);
  add("ig_arrow_compare", 96, 72, compare_arrow);
  struct Stat {
    const char* name;
    void (*draw)(cairo_t*, double, double);
  };
  // The icons keep a small border free for their halo.
  for (const Stat s : {Stat{"stat_def", stat_shield}, Stat{"stat_hp", stat_heart}, Stat{"stat_atk", stat_sword},
                       Stat{"stat_spd", stat_boot}, Stat{"stat_dps", stat_hourglass}}) {
    add(s.name, 64, 64, [s](cairo_t* cr, double w, double h) { inset(cr, w, h, s.draw); });
    add(std::string(s.name) + "_w", 64, 64, [s](cairo_t* cr, double w, double h) { halo(cr, w, h, s.draw, 3); });
  }
  add("ig_army_king", 96, 96, army_king);
}

}  // namespace vh::tools
