/*
 * Paints the ladder, medal, season cup, level bar and grade pictures with cairo, building each
 * from plain paths, gradients and strokes. The one entry point hands an adder a name, a size in
 * pixels and a drawing callback for each picture. Callbacks lay their shapes back to front, so the
 * order of the steps inside one decides what stays visible. Two helpers hold the shapes that recur
 * in several colours, and the callbacks share no state beyond constant colours.
 */
#include "tools/meta_art.h"

#include <cmath>
#include <string>

#include "tools/cairo_shapes.h"
#include "tools/palette.h"

namespace vh::tools {

namespace {

using namespace palette::pages;

/// The tiers' metals and the blue-grey of a tier not reached yet.
constexpr Rgb SILVER{0.78, 0.81, 0.86}, BRONZE{0.85, 0.54, 0.28}, MASTER{0.55, 0.85, 1.0}, OFF{0.56, 0.62, 0.86};

/// A medal: a ribbon behind a round disc of the metal with a star.
void medal(cairo_t* cr, double w, double h, const Rgb& metal) {
  // The ribbon goes first because the disc must cover its lower ends: the strips reach down to
  // 0.52 h, while the disc starts at 0.28 h.
  cairo_move_to(cr, w * 0.3, 0);
  cairo_line_to(cr, w * 0.46, h * 0.5);
  cairo_line_to(cr, w * 0.34, h * 0.52);
  cairo_close_path(cr);
  cairo_move_to(cr, w * 0.7, 0);
  cairo_line_to(cr, w * 0.54, h * 0.5);
  cairo_line_to(cr, w * 0.66, h * 0.52);
  cairo_close_path(cr);
  set(cr, RED);
  cairo_fill(cr);
  // cairo_arc draws a line from any current point to its start, so the disc relies on the fill
  // above having emptied the path.
  cairo_arc(cr, w / 2, h * 0.62, w * 0.34, 0, 2 * M_PI);
  // The gradient spans the disc exactly, 0.62 - 0.34 to 0.62 + 0.34, which holds only for a square
  // picture since the radius comes from w.
  vgrad(cr, h * 0.28, h * 0.96, metal.scaled(1.3), metal.scaled(0.7));
  cairo_fill_preserve(cr);
  stroke(cr, metal.scaled(0.45), w * 0.06);
  cairo_new_path(cr);
  for (int i = 0; i < 10; ++i) {
    // Ten corners 36 degrees apart, starting straight up, alternate between the outer and inner
    // radius and give five points. At 64 px the radii are 11.52 and about 5.18.
    const double a = -M_PI / 2 + i * M_PI / 5, rr = (i % 2 ? 0.45 : 1.0) * w * 0.18;
    const double x = w / 2 + rr * std::cos(a), y = h * 0.62 + rr * std::sin(a);
    if (i == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  set(cr, WHITE, 0.85);
  cairo_fill(cr);
}

/// A grade tab: a rounded bar in the tier's colour, or the blue-tinted one.
void grade_tab(cairo_t* cr, double w, double h, const Rgb& body, bool lit) {
  rounded(cr, 1, 1, w - 2, h - 2, h * 0.4);
  // An unlit tab ignores `body` altogether, so the "_off" pictures of all tiers come out alike.
  if (lit) vgrad(cr, 0, h, body.scaled(1.15), body.scaled(0.75));
  else vgrad(cr, 0, h, OFF.scaled(1.12), OFF.scaled(0.9));
  cairo_fill_preserve(cr);
  stroke(cr, lit ? body.scaled(0.45) : OFF.scaled(0.6), 2.5);
  rounded(cr, 5, 4, w - 10, h * 0.34, h * 0.2);
  set(cr, WHITE, lit ? 0.25 : 0.12);
  cairo_fill(cr);
}

}  // namespace

void meta_pictures(const PictureAdder& add) {
  add("hg_ladder_bg", 1280, 780, [](cairo_t* cr, double w, double h) {
    rounded(cr, 4, 4, w - 8, h - 8, 36);
    vgrad(cr, 0, h, BLUE.scaled(1.05), BLUE_DARK);
    cairo_fill_preserve(cr);
    stroke(cr, GOLD_DARK, 10);
    rounded(cr, 14, 14, w - 28, h - 28, 28);
    stroke(cr, GOLD, 3, 0.7);
    // The darker panel runs from y = 150 to 680, leaving 150 px free above it and 100 px below.
    rounded(cr, 40, 150, w - 80, h - 250, 20);
    set(cr, BLUE_DARK, 0.55);
    cairo_fill(cr);
  });
  add("hg_ladder_row", 920, 80, [](cairo_t* cr, double w, double h) {
    rounded(cr, 2, 2, w - 4, h - 4, 14);
    // Pale slate, so the player's own row multiplied towards gold reads gold.
    vgrad(cr, 0, h, Rgb{0.56, 0.62, 0.8}, Rgb{0.36, 0.42, 0.64});
    cairo_fill_preserve(cr);
    stroke(cr, Rgb{0.72, 0.78, 0.95}, 3, 0.9);
  });
  add("hg_medal_gold", 64, 64, [](cairo_t* cr, double w, double h) { medal(cr, w, h, GOLD); });
  add("hg_medal_silver", 64, 64, [](cairo_t* cr, double w, double h) { medal(cr, w, h, SILVER); });
  add("hg_medal_bronze", 64, 64, [](cairo_t* cr, double w, double h) { medal(cr, w, h, BRONZE); });
  add("hg_title_banner", 560, 100, [](cairo_t* cr, double w, double h) {
    // The tails come before the body, which starts at 0.08 w and so hides their inner ends at 0.12
    // w. They hang lower than the body, to 0.95 h against 0.82 h.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, h * 0.25);
    cairo_line_to(cr, w * 0.12, h * 0.25);
    cairo_line_to(cr, w * 0.12, h * 0.95);
    cairo_line_to(cr, w * 0.04, h * 0.95);
    cairo_line_to(cr, w * 0.07, h * 0.6);
    cairo_close_path(cr);
    cairo_move_to(cr, w, h * 0.25);
    cairo_line_to(cr, w * 0.88, h * 0.25);
    cairo_line_to(cr, w * 0.88, h * 0.95);
    cairo_line_to(cr, w * 0.96, h * 0.95);
    cairo_line_to(cr, w * 0.93, h * 0.6);
    cairo_close_path(cr);
    set(cr, RED_DARK);
    cairo_fill(cr);
    rounded(cr, w * 0.08, h * 0.06, w * 0.84, h * 0.76, 10);
    vgrad(cr, 0, h, RED.scaled(1.2), RED.scaled(0.8));
    cairo_fill_preserve(cr);
    stroke(cr, GOLD, 4);
  });
  add("hg_season_cup", 160, 160, [](cairo_t* cr, double w, double h) {
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.24, h * 0.12);
    cairo_line_to(cr, w * 0.76, h * 0.12);
    cairo_curve_to(cr, w * 0.76, h * 0.5, w * 0.62, h * 0.6, w * 0.56, h * 0.62);
    cairo_line_to(cr, w * 0.56, h * 0.78);
    cairo_line_to(cr, w * 0.7, h * 0.88);
    cairo_line_to(cr, w * 0.3, h * 0.88);
    cairo_line_to(cr, w * 0.44, h * 0.78);
    cairo_line_to(cr, w * 0.44, h * 0.62);
    cairo_curve_to(cr, w * 0.38, h * 0.6, w * 0.24, h * 0.5, w * 0.24, h * 0.12);
    cairo_close_path(cr);
    vgrad(cr, 0, h, GOLD.scaled(1.2), GOLD_DARK);
    cairo_fill_preserve(cr);
    stroke(cr, INK, 4, 0.6);
    for (int side : {-1, 1}) {
      // The handles are whole rings laid over the finished bowl. On the left, the ring spans x =
      // 16 to 48 and crosses the rim's corner at 38.4.
      cairo_arc(cr, w / 2 + side * w * 0.3, h * 0.28, w * 0.1, 0, 2 * M_PI);
      stroke(cr, GOLD_DARK, 6);
    }
    cairo_rectangle(cr, w * 0.26, h * 0.88, w * 0.48, h * 0.08);
    set(cr, GOLD_DARK);
    cairo_fill(cr);
  });
  add("hg_gear_small", 48, 48, [](cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2;
    cairo_new_path(cr);
    for (int i = 0; i < 16; ++i) {
      const double a = i * M_PI / 8, r = (i % 2 ? 0.36 : 0.46) * w;
      // On an empty path cairo_line_to acts as a move, so the first corner needs no special case
      // as long as the path is cleared beforehand. Sixteen corners at radii of 22.08 and 17.28 px
      // make eight teeth.
      cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
    set(cr, BLUE_DARK);
    cairo_fill_preserve(cr);
    stroke(cr, WHITE, 3);
    cairo_arc(cr, cx, cy, w * 0.14, 0, 2 * M_PI);
    set(cr, WHITE);
    cairo_fill(cr);
  });
  add("hg_pencil", 48, 48, [](cairo_t* cr, double w, double h) {
    cairo_move_to(cr, w * 0.2, h * 0.8);
    cairo_line_to(cr, w * 0.75, h * 0.25);
    stroke(cr, INK, w * 0.26);
    // The same line again, narrower: 7.68 px of gold over 12.48 px of ink leaves a 2.4 px dark
    // edge along each side.
    cairo_move_to(cr, w * 0.2, h * 0.8);
    cairo_line_to(cr, w * 0.75, h * 0.25);
    stroke(cr, GOLD, w * 0.16);
    cairo_move_to(cr, w * 0.12, h * 0.88);
    cairo_line_to(cr, w * 0.22, h * 0.78);
    stroke(cr, INK, w * 0.1);
  });
  add("hg_lvl_bar_empty", 400, 40, [](cairo_t* cr, double w, double h) {
    rounded(cr, 1, 1, w - 2, h - 2, h / 2);
    set(cr, BLUE_DARK, 0.95);
    cairo_fill_preserve(cr);
    stroke(cr, GOLD_DARK, 3);
  });
  add("hg_lvl_bar_full", 400, 40, [](cairo_t* cr, double w, double h) {
    // With no outline to make room for, this shape fills the picture to its edges, unlike the
    // empty bar.
    rounded(cr, 0, 0, w, h, h / 2);
    vgrad(cr, 0, h, Rgb{0.55, 0.95, 0.4}, Rgb{0.2, 0.6, 0.15});
    cairo_fill(cr);
  });
  struct Tier {
    const char* key;
    Rgb color;
  };
  const Tier tiers[] = {{"bronze", BRONZE}, {"silver", SILVER}, {"gold", GOLD}, {"master", MASTER}};
  for (const Tier& t : tiers) {
    // Capturing a copy of the colour keeps the callbacks independent of the local `tiers` array,
    // even if one runs after this function returns.
    const Rgb c = t.color;
    add(std::string("hg_grade_") + t.key, 240, 40, [c](cairo_t* cr, double w, double h) { grade_tab(cr, w, h, c, true); });
    add(std::string("hg_grade_") + t.key + "_off", 240, 40,
        [c](cairo_t* cr, double w, double h) { grade_tab(cr, w, h, c, false); });
    add(std::string("hg_grade_fill_") + t.key, 800, 26, [c](cairo_t* cr, double w, double h) {
      // The 3 px inset keeps the fill inside the outline of hg_grade_bar, which has the same size
      // and whose 2 px line covers only the outermost 2 px.
      rounded(cr, 3, 3, w - 6, h - 6, (h - 6) / 2);
      vgrad(cr, 0, h, c.scaled(1.2), c.scaled(0.7));
      cairo_fill(cr);
    });
  }
  add("hg_grade_bar", 800, 26, [](cairo_t* cr, double w, double h) {
    rounded(cr, 1, 1, w - 2, h - 2, (h - 2) / 2);
    set(cr, BLUE_DARK, 0.9);
    cairo_fill_preserve(cr);
    stroke(cr, Rgb{0.4, 0.55, 0.95}, 2);
  });
}

}  // namespace vh::tools
