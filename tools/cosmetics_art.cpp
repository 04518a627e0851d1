// The cosmetic pieces: every layer picture and thumbnail that the king and
// banner catalogues name, and the portraits of the ready-made kings.
//
// The catalogues (data/king_pieces.json, data/standard.json) are the one
// source of ids, colours, picture paths and offsets: each piece is drawn in
// composition-canvas coordinates, shifted by its variant's offset, onto a
// picture the size of its slot's box. Coloured slots are drawn as light
// masks (white where the colour shows fully, greys for shading) and
// multiplied by each colour's "tint"; details that keep their own colours
// (buttons, ermine, trims) are drawn after the tint. A piece id without a
// drawing stops the generator, so art and catalogue cannot drift apart.

#include "tools/cosmetics_art.h"
#include "tools/cairo_shapes.h"
#include "tools/palette.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>

#include "core/KingModel.h"
#include "core/StandardModel.h"
#include "core/ProgramPaths.h"
#include "core/WholeFile.h"

namespace vh::tools {

namespace {

namespace fs = std::filesystem;
using vh::KingModel;
using vh::StandardModel;
using cosmetics::CosmeticCatalog;

using namespace palette::pieces;

// In a mask, the level is the share of the tint that survives: the tint step multiplies the
// channels, so 0.45 under a red of 200 comes out near 90. In a detail, which is drawn after the
// tint, the same call gives a plain neutral grey.
void grey(cairo_t* cr, double level, double a = 1.0) { cairo_set_source_rgba(cr, level, level, level, a); }

/// Fills the current path as a mask: white in the middle, a soft grey rim,
/// and a darker outline so the shape reads on any background.
void mask_fill(cairo_t* cr, double cx, double cy, double radius, double outline = 4) {
  // The gradient measures from the given centre and not from the path, so the caller picks a
  // radius that suits the shape. Up to 62 per cent of the radius the fill stays pure white, then
  // it falls to 0.8 at the rim; parts of the path beyond the radius keep 0.8, because a cairo
  // gradient repeats its end colour by default.
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
  cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(p, 0.62, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.8, 0.8, 0.8);
  cairo_set_source(cr, p);
  // The context holds its own reference once the pattern is its source, so dropping ours here
  // leaks nothing and the fill below still works. The same order is used for the other gradients
  // in these drawings.
  cairo_pattern_destroy(p);
  // The path must survive the fill because the outline is stroked along it. The stroke then clears
  // it, so a caller can start its next shape with an empty path, and must rebuild the path if it
  // wants to use it again.
  cairo_fill_preserve(cr);
  grey(cr, 0.45);
  cairo_set_line_width(cr, outline);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

/// Fills the current path with a vertical gradient from `top` (at y0) to
/// `bottom` (at y1), then strokes it with `line`.
void shaded_fill(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, Rgb line, double line_w) {
  // The gradient is vertical and uses the coordinates of the transform in force here. Callers that
  // mirror a shape therefore restore the context first, and y0 and y1 should be the shape's own
  // top and bottom rows; outside them the end colours simply continue.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
  cairo_fill_preserve(cr);
  set(cr, line);
  cairo_set_line_width(cr, line_w);
  cairo_stroke(cr);
}

// The name covers the defaults only: steel, silver and wood parts pass their own two colours. The
// outline stays the same dark brown, 3 wide, whatever colours are passed, so a part that needs
// another edge has to call shaded_fill itself.
void gold_fill(cairo_t* cr, double y0, double y1, Rgb top = {1.0, 0.9, 0.45}, Rgb bottom = GOLD_DARK) {
  shaded_fill(cr, y0, y1, top, bottom, {0.4, 0.25, 0.03}, 3);
}

/// A small deterministic generator for scattered details (stubble, freckles).
struct Lcg {
  // The whole state is this one word, set by the caller as a seed. A fixed seed gives the same
  // sequence on each run, so regenerating the art does not shuffle the dots.
  uint32_t s;
  double next() {
    // The unsigned arithmetic wraps at 32 bits, which is well defined and serves as the
    // generator's modulus.
    s = s * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves a 24-bit number, and dividing by 2^24 puts it in the range
    // from 0 up to but not including 1. Callers rely on that range when they scale the result to
    // angles and distances.
    return (s >> 8) / double(1 << 24);
  }
};

/// How to draw one piece: the mask (tinted for coloured slots) and the
/// details drawn over it in their own colours.
struct Drawing {
  // Either function may be empty, and draw_catalog tests both before calling. A part that must
  // follow the player's colour belongs in the mask; anything put there of another colour would be
  // multiplied by the tint as well.
  std::function<void(cairo_t*)> mask;
  // Runs in a fresh context after the tint, so it inherits no source, line width or path from the
  // mask. Pieces that take no tint put their whole drawing here.
  std::function<void(cairo_t*)> detail;
};

// --- king pieces, in canvas coordinates (600 x 800) ------------------------------------------

void face_path(cairo_t* cr, int shape) {
  // The old path is dropped first because ellipse and rounded only add a sub-path; without this,
  // leftovers would be filled along with the face.
  cairo_new_path(cr);
  switch (shape) {
    case 1: ellipse(cr, 300, 305, 120, 145); break;
    case 2:  // oval with a narrow chin
      cairo_move_to(cr, 300, 158);
      cairo_curve_to(cr, 380, 158, 412, 230, 410, 300);
      cairo_curve_to(cr, 408, 390, 350, 455, 300, 455);
      // The control point sits at the same height as the end point (455), so both halves meet at
      // the bottom with a level tangent and the chin stays round.
      cairo_curve_to(cr, 250, 455, 192, 390, 190, 300);
      cairo_curve_to(cr, 188, 230, 220, 158, 300, 158);
      cairo_close_path(cr);
      break;
    case 3: rounded(cr, 182, 162, 236, 290, 70); break;
    default:  // long, with a pointed chin
      cairo_move_to(cr, 300, 155);
      cairo_curve_to(cr, 372, 155, 402, 220, 400, 300);
      // Here the last control point is at 440 while the curve ends at 458. The two sides arrive at
      // a slope and meet in a corner, which makes the point of the chin.
      cairo_curve_to(cr, 398, 380, 345, 440, 300, 458);
      cairo_curve_to(cr, 255, 440, 202, 380, 200, 300);
      cairo_curve_to(cr, 198, 220, 228, 155, 300, 155);
      cairo_close_path(cr);
  }
}

/// The tunic: shoulders, chest and a hem just above the knees.
void tunic_path(cairo_t* cr) {
  cairo_new_path(cr);
  // The outline runs from the lower left corner over the left shoulder to the neck at (300, 490),
  // then mirrors itself about x = 300: 200 pairs with 400 and 128 with 472. Change both halves
  // together to keep the figure even.
  cairo_move_to(cr, 128, 872);
  cairo_curve_to(cr, 116, 700, 120, 560, 200, 515);
  cairo_curve_to(cr, 240, 496, 270, 490, 300, 490);
  cairo_curve_to(cr, 330, 490, 360, 496, 400, 515);
  cairo_curve_to(cr, 480, 560, 484, 700, 472, 872);
  cairo_curve_to(cr, 400, 890, 200, 890, 128, 872);
  cairo_close_path(cr);
}

/// The legs as a mask in a dark grey, so that the tint gives a darker shade
/// of the outfit; drawn before the tunic, whose hem covers their tops.
void king_legs(cairo_t* cr) {
  cairo_new_path(cr);
  // Both legs go into one path and are filled in one go. They span 226 to 286 and 314 to 374, so
  // each lies 14 from the centre line x = 300, and the boots in king_limbs are placed to match.
  for (const double x : {226.0, 314.0}) rounded(cr, x, 840, 60, 200, 22);
  shaded_fill(cr, 840, 1040, {0.42, 0.42, 0.42}, {0.58, 0.58, 0.58}, {0.28, 0.28, 0.28}, 4);
}

/// The sleeves hanging beside the tunic, a little darker than its front.
void king_sleeves(cairo_t* cr) {
  for (const int side : {-1, 1}) {
    // One sleeve is described to the left of x = 0; moving the origin to 300 and scaling x by side
    // draws it once as it is and once mirrored. With side 1 the point -118 lands at 182, with side
    // -1 at 418.
    cairo_save(cr);
    cairo_translate(cr, 300, 0);
    cairo_scale(cr, side, 1);
    cairo_new_path(cr);
    cairo_move_to(cr, -118, 526);
    cairo_curve_to(cr, -178, 548, -212, 610, -214, 700);
    cairo_line_to(cr, -216, 790);
    cairo_curve_to(cr, -200, 806, -160, 806, -146, 792);
    cairo_line_to(cr, -138, 660);
    cairo_close_path(cr);
    // Cairo keeps the path in device space, so it stays where it was built after the restore.
    // Restoring before the fill keeps the stroke and gradient free of the mirrored transform.
    cairo_restore(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    shaded_fill(cr, 526, 800, {0.95, 0.95, 0.95}, {0.78, 0.78, 0.78}, {0.45, 0.45, 0.45}, 4);
  }
}

/// Gloves at the ends of the sleeves and boots under the legs, in their own
/// colours: every outfit shows the king standing on his feet.
void king_limbs(cairo_t* cr) {
  const Rgb leather{0.38, 0.22, 0.1}, leather_dark{0.18, 0.09, 0.04}, glove{0.96, 0.93, 0.85};
  for (const int side : {-1, 1}) {
    // The gloves are centred at x = 118 and 482, over the lower ends of the sleeves, which finish
    // near y = 800. They have to be drawn after the sleeves to hide those ends, and as a detail
    // they are.
    ellipse(cr, 300 + side * 182, 808, 27, 24);
    set(cr, glove);
    cairo_fill_preserve(cr);
    grey(cr, 0.5);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // A boot: the shaft over the ankle, the foot pointing outwards.
    cairo_save(cr);
    // The boot is described for the right foot, with its toe at x = 140 from the centre line, and
    // mirrored for the left one in the same way as the sleeves.
    cairo_translate(cr, 300, 0);
    cairo_scale(cr, side, 1);
    cairo_new_path(cr);
    cairo_move_to(cr, 18, 1000);
    cairo_line_to(cr, 82, 1000);
    cairo_line_to(cr, 84, 1062);
    cairo_curve_to(cr, 120, 1066, 142, 1080, 140, 1100);
    cairo_line_to(cr, 16, 1104);
    cairo_close_path(cr);
    cairo_restore(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The boot starts at row 1000 while the legs run on to 1040, so it covers their lower 40 rows.
    // Its upper colour is the leather made 1.3 times lighter, for instance red 0.38 becomes 0.494.
    shaded_fill(cr, 1000, 1104, {leather.r * 1.3, leather.g * 1.3, leather.b * 1.3}, leather, leather_dark, 4);
    // A gold cuff at the top of the boot.
    rounded(cr, side < 0 ? 300 - 86 : 300 + 14, 994, 72, 16, 5);
    // The cuff is placed without the mirror, so its left edge depends on the side: it spans 214 to
    // 286 on the left and 314 to 386 on the right, the same distances from x = 300.
    gold_fill(cr, 994, 1010);
  }
}

// Builds the table that draw_catalog searches by slot name, a slash and piece id. The slot is part
// of the key because ids repeat between slots: hair_2 exists both as front hair and as the part
// behind the head. A new catalogue piece needs an entry here before the generator will run
// through.
std::map<std::string, Drawing> king_drawings() {
  std::map<std::string, Drawing> d;
  for (int i = 1; i <= 4; ++i)
    d["face/face_" + std::to_string(i)] = {[i](cairo_t* cr) {
                                             // The number is captured by value, since these
                                             // functions run long after the loop that made them
                                             // has ended.
                                             face_path(cr, i);
                                             mask_fill(cr, 300, 290, 160);
                                           },
                                           nullptr};
  d["ears/ears_1"] = {[](cairo_t* cr) {
                        for (double x : {182.0, 418.0}) {
                          ellipse(cr, x, 310, 26, 40);
                          mask_fill(cr, x, 310, 40, 3);
                          // A smaller ellipse at 0.72 grey shades the inside of the ear. It is
                          // part of the mask, so it becomes a darker tone of the skin colour and
                          // not a fixed grey.
                          ellipse(cr, x, 312, 12, 24);
                          grey(cr, 0.72);
                          cairo_fill(cr);
                        }
                      },
                      nullptr};
  d["neck/neck_1"] = {[](cairo_t* cr) {
                        cairo_rectangle(cr, 262, 420, 76, 100);
                        // The gradient ends at row 470 although the neck goes on to 520: the
                        // shadow under the chin fades out in the first 50 rows and the rest keeps
                        // the light end tone.
                        cairo_pattern_t* p = cairo_pattern_create_linear(0, 420, 0, 470);
                        cairo_pattern_add_color_stop_rgb(p, 0, 0.7, 0.7, 0.7);
                        cairo_pattern_add_color_stop_rgb(p, 1, 0.95, 0.95, 0.95);
                        cairo_set_source(cr, p);
                        cairo_pattern_destroy(p);
                        cairo_fill(cr);
                      },
                      nullptr};
  // Bodies: the whole figure below the neck. Tunic and sleeves in the
  // outfit colour, the legs in a darker shade of it; gloves and boots keep
  // their own colours (king_limbs).
  auto torso = [](cairo_t* cr) {
    // The order gives the overlaps: the tunic covers the tops of the legs, and the sleeves lie
    // over the tunic's sides. The piece functions below copy this helper into themselves, because
    // they are returned in the map and outlive the local variable; a reference capture would
    // dangle.
    king_legs(cr);
    tunic_path(cr);
    mask_fill(cr, 300, 640, 330, 5);
    king_sleeves(cr);
  };
  auto vneck = [](cairo_t* cr) {
    // Starts with a move and no new path, which works because the helper before it ended in a
    // stroke and left the path empty. The wedge is a 0.55 grey in the mask, so it reads as a
    // deeper shade of the outfit.
    cairo_move_to(cr, 262, 492);
    cairo_line_to(cr, 300, 560);
    cairo_line_to(cr, 338, 492);
    cairo_close_path(cr);
    grey(cr, 0.55);
    cairo_fill(cr);
  };
  d["body/body_1"] = {[=](cairo_t* cr) {
                        torso(cr);
                        vneck(cr);
                        // The belt spans rows 700 to 734. The buckle in the detail below covers
                        // 702 to 732 and so sits inside it; move the two together.
                        cairo_rectangle(cr, 110, 700, 380, 34);  // belt
                        grey(cr, 0.5);
                        cairo_fill(cr);
                      },
                      [](cairo_t* cr) {
                        king_limbs(cr);
                        for (double y : {600.0, 650.0}) {
                          // An arc begins with a straight line from the current point if there is
                          // one. None is left here, because king_limbs and gold_fill both finish
                          // with a stroke that clears the path.
                          cairo_arc(cr, 300, y, 9, 0, 2 * M_PI);
                          gold_fill(cr, y - 9, y + 9);
                        }
                        rounded(cr, 280, 702, 40, 30, 5);  // buckle
                        gold_fill(cr, 702, 732);
                      }};
  d["body/body_2"] = {[=](cairo_t* cr) {
                        torso(cr);
                        for (double x : {200.0, 400.0}) {  // folds
                          // Both folds are collected in one path and stroked together after the
                          // loop, with the line width set only once.
                          cairo_move_to(cr, x, 580);
                          cairo_curve_to(cr, x - 10, 680, x + 10, 780, x, 878);
                        }
                        grey(cr, 0.75);
                        cairo_set_line_width(cr, 5);
                        cairo_stroke(cr);
                      },
                      [](cairo_t* cr) {
                        king_limbs(cr);
                        // Ermine collar: white fur with black tails.
                        cairo_move_to(cr, 150, 560);
                        // The two curves share their ends at (150, 560) and (450, 560); one bulges
                        // up and the other down, which gives a lens-shaped collar lying over the
                        // shoulders.
                        cairo_curve_to(cr, 220, 490, 380, 490, 450, 560);
                        cairo_curve_to(cr, 380, 600, 220, 600, 150, 560);
                        cairo_close_path(cr);
                        set(cr, {0.97, 0.96, 0.93});
                        cairo_fill_preserve(cr);
                        grey(cr, 0.6);
                        cairo_set_line_width(cr, 3);
                        cairo_stroke(cr);
                        set(cr, INK);
                        for (double x = 185; x <= 415; x += 38) {
                          // Feeding x straight into the sine, in radians, moves each tail up or
                          // down by at most 8 pixels without an obvious pattern. The loop places
                          // seven tails, from x = 185 to 413 in steps of 38.
                          ellipse(cr, x, 560 + 8 * std::sin(x), 4, 8);
                          cairo_fill(cr);
                        }
                      }};
  d["body/body_3"] = {[=](cairo_t* cr) {
                        torso(cr);
                        grey(cr, 0.62);
                        cairo_set_line_width(cr, 4);
                        for (double y : {600.0, 660.0, 720.0}) {
                          cairo_move_to(cr, 120, y);
                          cairo_curve_to(cr, 220, y + 18, 380, y + 18, 480, y);
                        }
                        cairo_stroke(cr);
                      },
                      [](cairo_t* cr) {
                        king_limbs(cr);
                        // Steel pauldrons with gold rims, a steel gorget.
                        for (int side : {-1, 1}) {
                          const double cx = 300 + side * 175;
                          ellipse(cr, cx, 560, 78, 52);
                          // The gradient runs over rows 508 to 612, which is the pauldron's centre
                          // at 560 plus and minus its radius of 52. The colours are fixed steel,
                          // so this has to stay in the detail, out of reach of the tint.
                          cairo_pattern_t* p = cairo_pattern_create_linear(0, 508, 0, 612);
                          cairo_pattern_add_color_stop_rgb(p, 0, 0.9, 0.92, 0.95);
                          cairo_pattern_add_color_stop_rgb(p, 1, 0.45, 0.47, 0.52);
                          cairo_set_source(cr, p);
                          cairo_pattern_destroy(p);
                          cairo_fill_preserve(cr);
                          set(cr, GOLD_DARK);
                          cairo_set_line_width(cr, 5);
                          cairo_stroke(cr);
                        }
                        rounded(cr, 250, 488, 100, 40, 14);
                        set(cr, SILVER);
                        cairo_fill_preserve(cr);
                        set(cr, IRON);
                        cairo_set_line_width(cr, 3);
                        cairo_stroke(cr);
                      }};
  d["body/body_4"] = {[=](cairo_t* cr) {
                        torso(cr);
                        vneck(cr);
                      },
                      [](cairo_t* cr) {
                        king_limbs(cr);
                        // A gold chain with a medallion.
                        cairo_move_to(cr, 215, 515);
                        // At its middle the curve reaches only a quarter of the end height and
                        // three quarters of the control height: 0.25 x 515 + 0.75 x 600 = 578.75.
                        // The medallion below has its top at 576, so it covers the lowest point of
                        // the chain.
                        cairo_curve_to(cr, 240, 600, 360, 600, 385, 515);
                        set(cr, GOLD_DARK);
                        cairo_set_line_width(cr, 9);
                        // The same path is stroked twice, 9 wide in the dark gold and then 5 wide
                        // in the bright one. That leaves a dark edge of 2 pixels on either side;
                        // the first stroke must keep the path for the second.
                        cairo_stroke_preserve(cr);
                        set(cr, GOLD);
                        cairo_set_line_width(cr, 5);
                        cairo_stroke(cr);
                        cairo_arc(cr, 300, 600, 24, 0, 2 * M_PI);
                        gold_fill(cr, 576, 624);
                        cairo_arc(cr, 300, 600, 9, 0, 2 * M_PI);
                        set(cr, {0.8, 0.1, 0.15});
                        cairo_fill(cr);
                      }};

  // Eyes: untinted.
  struct EyeStyle {
    Rgb iris;
    // A factor on the eye's height. The value 0 chooses a separate drawing and is compared
    // exactly, which is sound because it comes from the literal in the table and not from a
    // calculation.
    double open;  // 1 open, 0.55 narrowed, 0 closed
    double size;
  };
  const EyeStyle eyes[5] = {{{0.35, 0.2, 0.08}, 1, 1},
                            {{0.2, 0.45, 0.85}, 1, 1},
                            {{0.25, 0.6, 0.25}, 0.55, 1},
                            {{0.4, 0.3, 0.2}, 0, 1},
                            {{0.85, 0.6, 0.1}, 1, 1.2}};
  for (int i = 0; i < 5; ++i) {
    const EyeStyle e = eyes[i];
    // The style is copied into each function, as the table of styles is local and gone by the time
    // the eye is drawn.
    d["eyes/eyes_" + std::to_string(i + 1)] = {nullptr, [e](cairo_t* cr) {
                                                 for (double x : {255.0, 345.0}) {
                                                   const double rx = 22 * e.size, ry = 14 * e.size;
                                                   // A closed eye must leave before the ellipse helper
                                                   // is reached: a height of 0 would scale by zero,
                                                   // cairo treats that as an invalid matrix, and the
                                                   // context would draw nothing more after it.
                                                   if (e.open == 0) {
                                                     // Angles grow clockwise on screen because y points
                                                     // down, so 0.15 pi to 0.85 pi is the lower part of
                                                     // the circle and the lid line sags in the middle.
                                                     cairo_arc(cr, x, 292, rx, 0.15 * M_PI, 0.85 * M_PI);
                                                     set(cr, INK);
                                                     cairo_set_line_width(cr, 5);
                                                     cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                                                     cairo_stroke(cr);
                                                     continue;
                                                   }
                                                   ellipse(cr, x, 295, rx, ry * e.open);
                                                   set(cr, WHITE);
                                                   cairo_fill_preserve(cr);
                                                   set(cr, INK);
                                                   cairo_set_line_width(cr, 3);
                                                   cairo_stroke(cr);
                                                   cairo_save(cr);
                                                   // The stroke above consumed the outline, so it is
                                                   // built again for the clip. The clip is what makes
                                                   // the narrowed eye work: its half height is 14 x
                                                   // 0.55 = 7.7, less than the iris radius of 10, and
                                                   // the iris is cut off at the lids.
                                                   ellipse(cr, x, 295, rx, ry * e.open);
                                                   cairo_clip(cr);
                                                   cairo_arc(cr, x, 295, 10 * e.size, 0, 2 * M_PI);
                                                   set(cr, e.iris);
                                                   cairo_fill(cr);
                                                   cairo_arc(cr, x, 295, 5 * e.size, 0, 2 * M_PI);
                                                   set(cr, {0, 0, 0});
                                                   cairo_fill(cr);
                                                   cairo_arc(cr, x + 3, 291, 2.5 * e.size, 0, 2 * M_PI);
                                                   set(cr, WHITE);
                                                   cairo_fill(cr);
                                                   // Lifts the clip. Without this the second eye would
                                                   // be drawn inside the outline of the first, which
                                                   // does not overlap it, and would vanish.
                                                   cairo_restore(cr);
                                                 }
                                               }};
  }
  // Eyebrows: hair-coloured masks.
  for (int i = 1; i <= 4; ++i)
    d["eyebrow/eyebrow_" + std::to_string(i)] = {[i](cairo_t* cr) {
                                                   for (int side : {-1, 1}) {
                                                     const double cx = 300 + side * 45;
                                                     cairo_new_path(cr);
                                                     const double thick = i == 2 ? 5 : i == 4 ? 14 : 9;
                                                     // A tilt of 10 lowers the inner end of the brow from
                                                     // row 262 to 272 and raises the outer end from 260
                                                     // to 256, which gives a frown. The other styles keep
                                                     // both ends nearly level.
                                                     const double tilt = i == 3 ? 10 : 0;
                                                     // Every x offset carries the side as a factor, so
                                                     // the one description serves both brows. For the
                                                     // right brow, centred at 345, it starts at the inner
                                                     // end, x = 317, and goes out to 375.
                                                     cairo_move_to(cr, cx - side * 28, 262 + tilt);
                                                     cairo_curve_to(cr, cx - side * 10, i == 2 ? 244 : 250,
                                                                    cx + side * 10, 250, cx + side * 30,
                                                                    260 - tilt * 0.4);
                                                     // The way back runs along the lower edge, and the
                                                     // thickness pushes its control points down from row
                                                     // 256. Thin brows use 5, heavy ones 14; both edges
                                                     // meet at the outer end, so the brow tapers there.
                                                     cairo_curve_to(cr, cx + side * 10, 256 + thick,
                                                                    cx - side * 10, 256 + thick,
                                                                    cx - side * 28, 262 + tilt + thick * 0.5);
                                                     cairo_close_path(cr);
                                                     mask_fill(cr, cx, 258, 34, 2);
                                                   }
                                                 },
                                                 nullptr};
  // Noses: soft shading lines, untinted.
  for (int i = 1; i <= 4; ++i)
    d["nose/nose_" + std::to_string(i)] = {nullptr, [i](cairo_t* cr) {
                                             set(cr, {0.45, 0.22, 0.12}, 0.55);
                                             cairo_set_line_width(cr, 4);
                                             cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                                             // Style 3 is the broad nose and style 2 the long one.
                                             // The width only spaces the nostrils, at 0.7 of it
                                             // from the centre: 9.8 pixels as a rule and 15.4 for
                                             // the broad nose.
                                             const double w = i == 3 ? 22 : 14, len = i == 2 ? 60 : 48;
                                             if (i == 3) {
                                               // A faint patch suggests the wide tip. Filling it
                                               // changes the source to a much lower opacity, so the
                                               // stronger colour is set again afterwards for the
                                               // bridge and the nostrils.
                                               ellipse(cr, 300, 350, 22, 16);
                                               set(cr, {0.45, 0.22, 0.12}, 0.18);
                                               cairo_fill(cr);
                                               set(cr, {0.45, 0.22, 0.12}, 0.55);
                                             }
                                             cairo_move_to(cr, 298, 305);
                                             if (i == 4) {
                                               cairo_curve_to(cr, 318, 320, 326, 345, 312, 352 + (len - 48));
                                             } else {
                                               cairo_curve_to(cr, 302, 330, 306, 300 + len - 8, 304, 300 + len);
                                             }
                                             cairo_stroke(cr);
                                             for (int side : {-1, 1}) {
                                               // The nostrils sit 4 rows below the end of the
                                               // bridge, at 352 for a length of 48 and 364 for a
                                               // length of 60, so they follow the nose when its
                                               // length changes.
                                               cairo_arc(cr, 300 + side * w * 0.7, 300 + len + 4, 3.5, 0, 2 * M_PI);
                                               cairo_fill(cr);
                                             }
                                           }};
  // Mouths: untinted.
  for (int i = 1; i <= 4; ++i)
    d["mouth/mouth_" + std::to_string(i)] = {nullptr, [i](cairo_t* cr) {
                                               cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                                               const Rgb lip{0.62, 0.2, 0.17};
                                               if (i == 2) {
                                                 cairo_move_to(cr, 262, 388);
                                                 cairo_curve_to(cr, 280, 420, 320, 420, 338, 388);
                                                 cairo_close_path(cr);
                                                 set(cr, {0.35, 0.07, 0.07});
                                                 cairo_fill_preserve(cr);
                                                 set(cr, lip);
                                                 cairo_set_line_width(cr, 4);
                                                 cairo_stroke(cr);
                                                 // The teeth come after the lip stroke and overlap
                                                 // the lower half of its top edge. Drawn earlier,
                                                 // they would be partly hidden by that 4 pixel line,
                                                 // which reaches down to row 390.
                                                 cairo_rectangle(cr, 272, 389, 56, 8);
                                                 set(cr, WHITE);
                                                 cairo_fill(cr);
                                                 // The open mouth is complete at this point; going on
                                                 // would lay the closed lip line of the other styles
                                                 // across it.
                                                 return;
                                               }
                                               set(cr, lip);
                                               cairo_set_line_width(cr, i == 4 ? 5 : 6);
                                               // The smile's depth is three quarters of this value,
                                               // since both control points are lowered by it: 16
                                               // brings the middle from 392 down to 404, and 0
                                               // gives a straight mouth.
                                               const double curve = i == 1 ? 16 : i == 3 ? 0 : 8;
                                               const double half = i == 4 ? 24 : 36;
                                               cairo_move_to(cr, 300 - half, 392);
                                               cairo_curve_to(cr, 300 - half * 0.4, 392 + curve, 300 + half * 0.4,
                                                              392 + curve, 300 + half, 392);
                                               cairo_stroke(cr);
                                               if (i == 4) {
                                                 // The small mouth sags to 398 in the middle (392 +
                                                 // 0.75 x 8), so this lower lip, covering rows 400 to
                                                 // 408, sits just beneath the line.
                                                 ellipse(cr, 300, 404, 12, 4);
                                                 set(cr, lip, 0.6);
                                                 cairo_fill(cr);
                                               }
                                             }};
  // Beards: hair-coloured masks; the stubble keeps its own grey.
  auto moustache = [](cairo_t* cr) {
    cairo_new_path(cr);
    // The path is symmetrical about x = 300, from 234 to 366. The beards below call this last, so
    // that the moustache and its outline lie on top of the beard.
    cairo_move_to(cr, 300, 366);
    cairo_curve_to(cr, 330, 356, 360, 362, 366, 386);
    cairo_curve_to(cr, 345, 378, 320, 380, 300, 378);
    cairo_curve_to(cr, 280, 380, 255, 378, 234, 386);
    cairo_curve_to(cr, 240, 362, 270, 356, 300, 366);
    cairo_close_path(cr);
    mask_fill(cr, 300, 370, 60, 3);
  };
  auto chin_beard = [](cairo_t* cr, double bottom, bool pointed) {
    cairo_new_path(cr);
    cairo_move_to(cr, 182, 330);
    // Only the bottom row is a parameter; the beard's upper ends stay at row 330 beside the face.
    // The curve closes along row 372 in the middle, which leaves the nose and cheeks above it
    // uncovered.
    cairo_curve_to(cr, 176, 430, 230, bottom - 20, 300, bottom);
    if (pointed) cairo_line_to(cr, 300, bottom);
    cairo_curve_to(cr, 370, bottom - 20, 424, 430, 418, 330);
    cairo_curve_to(cr, 405, 395, 360, 372, 300, 372);
    cairo_curve_to(cr, 240, 372, 195, 395, 182, 330);
    cairo_close_path(cr);
    mask_fill(cr, 300, 420, 150, 4);
    grey(cr, 0.78);  // strands
    cairo_set_line_width(cr, 3);
    // Seven strands start at x = 220 to 376 and lean together, because each ends halfway between
    // its own x and 300: the first goes from 220 to 260. They stop 24 rows above the beard's lower
    // end, so they stay inside it for any length used here.
    for (double x = 220; x <= 380; x += 26) {
      cairo_move_to(cr, x, 410);
      cairo_curve_to(cr, x + 4, 440, x - 4, bottom - 50, (x + 300) / 2, bottom - 24);
    }
    cairo_stroke(cr);
  };
  d["beard/beard_1"] = {[=](cairo_t* cr) {
                          chin_beard(cr, 500, false);
                          moustache(cr);
                        },
                        nullptr};
  d["beard/beard_2"] = {[=](cairo_t* cr) {
                          cairo_new_path(cr);
                          // Only a tuft on the chin, so it is drawn directly and not through the
                          // beard helper, whose upper ends are fixed at the sides of the face.
                          cairo_move_to(cr, 272, 412);
                          cairo_curve_to(cr, 276, 450, 290, 470, 300, 478);
                          cairo_curve_to(cr, 310, 470, 324, 450, 328, 412);
                          cairo_close_path(cr);
                          mask_fill(cr, 300, 440, 50, 3);
                          moustache(cr);
                        },
                        nullptr};
  d["beard/beard_3"] = {[=](cairo_t* cr) {
                          chin_beard(cr, 556, true);
                          moustache(cr);
                        },
                        nullptr};
  d["beard/beard_4"] = {[=](cairo_t* cr) {
                          chin_beard(cr, 480, false);
                          for (int side : {-1, 1}) {  // two braids
                            for (int k = 0; k < 4; ++k) {
                              // The beads are 24 high but only 19 apart, so each covers 5 rows of
                              // the one above. They are filled one at a time to keep each outline
                              // visible; as one shape the braid would lose its segments.
                              ellipse(cr, 300 + side * 26, 482 + k * 19, 13, 12);
                              mask_fill(cr, 300 + side * 26, 482 + k * 19, 14, 2);
                            }
                          }
                          moustache(cr);
                        },
                        [](cairo_t* cr) {
                          for (int side : {-1, 1}) {
                            // The last bead is centred at row 539 and ends at 551, so a ring over
                            // rows 548 to 556 closes the braid. It is a detail because it must
                            // stay gold whatever the hair colour is.
                            rounded(cr, 300 + side * 26 - 9, 548, 18, 8, 3);
                            gold_fill(cr, 548, 556);
                          }
                        }};
  d["beard/hairiness_1"] = {nullptr, [](cairo_t* cr) {
                              Lcg rng{20};
                              set(cr, {0.25, 0.2, 0.18}, 0.35);
                              for (int k = 0; k < 260; ++k) {
                                // The angle covers a half circle and the radius factor 0.78 to
                                // 0.98, so the dots lie in a band 87 to 110 pixels from (300, 340)
                                // along the jaw, and the middle of the face stays clear. The two
                                // draws are separate declarators and so happen in this order;
                                // swapping them would change the picture.
                                const double t = rng.next() * M_PI, r = 0.78 + 0.2 * rng.next();
                                const double x = 300 - std::cos(t) * 112 * r, y = 340 + std::sin(t) * 112 * r;
                                if (y < 340 || (y < 400 && std::fabs(x - 300) < 40)) continue;
                                cairo_arc(cr, x, y, 1.6, 0, 2 * M_PI);
                                cairo_fill(cr);
                              }
                            }};

  // Hair: the crown rests 44 px under the top row of each style (its crown_y).
  auto cap = [](cairo_t* cr, double top, double side_bottom, double fringe) {
    cairo_new_path(cr);
    // The outline goes from the left side over the dome to the right side and returns along the
    // hairline. Top, side_bottom and fringe are the rows of the dome, of the two side ends and of
    // the fringe corners; the fringe sags 13.5 rows below its corners in the middle, so 196 gives
    // 209.5 there.
    cairo_move_to(cr, 176, side_bottom);
    cairo_curve_to(cr, 160, 220, 214, top, 300, top);
    cairo_curve_to(cr, 386, top, 440, 220, 424, side_bottom);
    cairo_curve_to(cr, 412, 250, 398, fringe + 10, 372, fringe);
    cairo_curve_to(cr, 340, fringe + 18, 260, fringe + 18, 228, fringe);
    cairo_curve_to(cr, 202, fringe + 10, 188, 250, 176, side_bottom);
    cairo_close_path(cr);
    // The light is centred 60 rows below the top, so it moves with the height of the style and
    // stays on the upper part of the hair.
    mask_fill(cr, 300, top + 60, 170, 4);
  };
  auto strands = [](cairo_t* cr, double top) {
    grey(cr, 0.74);
    cairo_set_line_width(cr, 3);
    // Five strands, at x = 230 to 370. They hang between 14 and 82 rows below the top passed in,
    // so callers hand over the same top as they gave to the cap.
    for (double x = 230; x <= 370; x += 35) {
      cairo_move_to(cr, x, top + 14);
      cairo_curve_to(cr, x + 10, top + 40, x - 6, top + 60, x + 4, top + 82);
    }
    cairo_stroke(cr);
  };
  d["hair/hair_1"] = {[=](cairo_t* cr) {  // short crop
                        // The strands have to follow the cap, whose opaque fill would cover them.
                        // The top is written twice, and both numbers need the same change.
                        cap(cr, 140, 262, 196);
                        strands(cr, 140);
                      },
                      nullptr};
  d["hair/hair_2"] = {[=](cairo_t* cr) {  // long, falling to the shoulders
                        cap(cr, 118, 350, 200);
                        strands(cr, 118);
                      },
                      nullptr};
  d["hair/hair_3"] = {[=](cairo_t* cr) {  // spiky
                        cairo_new_path(cr);
                        cairo_move_to(cr, 176, 270);
                        const double xs[] = {190, 222, 248, 276, 300, 324, 352, 378, 410};
                        const double ys[] = {150, 110, 140, 100, 96, 100, 140, 110, 150};
                        for (int k = 0; k < 9; ++k) {
                          cairo_line_to(cr, xs[k], ys[k]);
                          // Between two tips the line drops to row 160 halfway across, for example
                          // at x = 206 between 190 and 222. The ninth tip has no neighbour, and
                          // the test stops the code from reading past the end of xs.
                          if (k < 8) cairo_line_to(cr, (xs[k] + xs[k + 1]) / 2, 160);
                        }
                        cairo_line_to(cr, 424, 270);
                        cairo_curve_to(cr, 410, 230, 390, 205, 360, 200);
                        cairo_curve_to(cr, 320, 212, 280, 212, 240, 200);
                        cairo_curve_to(cr, 210, 205, 190, 230, 176, 270);
                        cairo_close_path(cr);
                        mask_fill(cr, 300, 170, 160, 4);
                      },
                      nullptr};
  d["hair/hair_4"] = {[=](cairo_t* cr) {  // side part, the default
                        cap(cr, 128, 280, 192);
                        // The fringe is a shape of its own over the finished cap, so its outline
                        // shows as the parting. Added to the cap's path it could not have its own
                        // shading.
                        cairo_new_path(cr);  // fringe swept to one side
                        cairo_move_to(cr, 250, 150);
                        cairo_curve_to(cr, 300, 170, 360, 190, 404, 240);
                        cairo_curve_to(cr, 360, 215, 300, 208, 236, 214);
                        cairo_close_path(cr);
                        mask_fill(cr, 320, 190, 90, 3);
                      },
                      nullptr};
  d["hair/hair_5"] = {[=](cairo_t* cr) {  // big curls
                        cap(cr, 110, 300, 196);
                        const double cx[] = {196, 236, 276, 324, 364, 404, 180, 420};
                        const double cy[] = {170, 132, 118, 118, 132, 170, 230, 230};
                        for (int k = 0; k < 8; ++k) {
                          cairo_arc(cr, cx[k], cy[k], 26, 0, 2 * M_PI);
                          // Each curl is lit from a point 6 pixels up and to the left of its
                          // centre, which makes it look round. Filling them one after another lets
                          // each overlap its neighbour with a full outline.
                          mask_fill(cr, cx[k] - 6, cy[k] - 6, 30, 3);
                        }
                      },
                      nullptr};
  d["hair_back/hair_2"] = {[](cairo_t* cr) {
                             // This half lies behind the head and the style's front half is drawn
                             // under the hair slot, so a change to the length or width of one
                             // should be checked against the other.
                             rounded(cr, 168, 190, 264, 360, 110);
                             mask_fill(cr, 300, 300, 260, 4);
                           },
                           nullptr};
  d["hair_back/hair_5"] = {[](cairo_t* cr) {
                             for (int k = 0; k < 10; ++k) {
                               // The angle runs from 0.05 pi to 0.95 pi, and dividing by 9 makes
                               // the tenth curl land exactly on the end. The first curl sits near
                               // (174, 319); the sine is positive throughout, so the curls hang in
                               // an arc below row 300 from one side to the other.
                               const double a = M_PI * (0.05 + 0.9 * k / 9.0);
                               cairo_arc(cr, 300 - std::cos(a) * 128, 300 + std::sin(a) * 120, 40, 0, 2 * M_PI);
                               mask_fill(cr, 300 - std::cos(a) * 128 - 8, 300 + std::sin(a) * 120 - 8, 46, 3);
                             }
                           },
                           nullptr};

  // Marks and accessories: untinted.
  d["marks/marks_1"] = {nullptr, [](cairo_t* cr) {  // scar across the left cheek
                          cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                          set(cr, {0.55, 0.15, 0.15}, 0.8);
                          cairo_set_line_width(cr, 5);
                          cairo_move_to(cr, 226, 262);
                          cairo_line_to(cr, 272, 352);
                          cairo_stroke(cr);
                          cairo_set_line_width(cr, 2.5);
                          // Gives four stitches, at 0.2, 0.4, 0.6 and 0.8 of the scar. The limit
                          // lies midway to the next step, so small rounding errors in the sum
                          // cannot add or drop one.
                          for (double t = 0.2; t < 0.9; t += 0.2) {
                            // The factors 46 and 90 are the scar's own width and height, from
                            // (226, 262) to (272, 352), which keeps the stitches on the line. They
                            // change with its end points.
                            const double x = 226 + 46 * t, y = 262 + 90 * t;
                            cairo_move_to(cr, x - 9, y + 4);
                            cairo_line_to(cr, x + 9, y - 4);
                          }
                          cairo_stroke(cr);
                        }};
  d["marks/marks_2"] = {nullptr, [](cairo_t* cr) {  // war paint
                          set(cr, {0.15, 0.35, 0.85}, 0.85);
                          for (int side : {-1, 1})
                            for (int k = 0; k < 2; ++k) {
                              cairo_move_to(cr, 300 + side * 52, 330 + k * 18);
                              cairo_line_to(cr, 300 + side * 98, 322 + k * 18);
                              cairo_line_to(cr, 300 + side * 98, 332 + k * 18);
                              cairo_line_to(cr, 300 + side * 52, 338 + k * 18);
                              cairo_close_path(cr);
                              cairo_fill(cr);
                            }
                        }};
  d["marks/marks_3"] = {nullptr, [](cairo_t* cr) {  // freckles
                          Lcg rng{7};
                          set(cr, {0.6, 0.35, 0.2}, 0.6);
                          for (int side : {-1, 1})
                            for (int k = 0; k < 14; ++k) {
                              // The freckles fall 50 to 90 pixels either side of the centre, in
                              // rows 325 to 353, with radii from 2 to 3.5. One generator serves
                              // both cheeks, so the second is not a mirror image of the first.
                              cairo_arc(cr, 300 + side * (50 + 40 * rng.next()), 325 + 28 * rng.next(),
                                        2 + 1.5 * rng.next(), 0, 2 * M_PI);
                              cairo_fill(cr);
                            }
                        }};
  d["accessory/acc_1"] = {nullptr, [](cairo_t* cr) {  // monocle
                            // Centred on the right eye's own centre, (345, 295), so moving the
                            // eyes means moving this too.
                            cairo_arc(cr, 345, 295, 26, 0, 2 * M_PI);
                            set(cr, {0.8, 0.9, 1.0}, 0.25);
                            cairo_fill_preserve(cr);
                            set(cr, GOLD_DARK);
                            cairo_set_line_width(cr, 6);
                            // The dark and bright strokes share one path, which leaves a dark edge
                            // around a lighter middle. The earring below builds its rim in the
                            // same way.
                            cairo_stroke_preserve(cr);
                            set(cr, GOLD);
                            cairo_set_line_width(cr, 3);
                            cairo_stroke(cr);
                            // The cord starts about 26 pixels from the lens centre (23 across, 13
                            // down), which puts it on the rim.
                            cairo_move_to(cr, 368, 308);
                            cairo_curve_to(cr, 390, 340, 380, 370, 396, 396);
                            set(cr, GOLD_DARK);
                            cairo_set_line_width(cr, 2);
                            cairo_stroke(cr);
                          }};
  d["accessory/acc_2"] = {nullptr, [](cairo_t* cr) {  // earring
                            // The ear's outline ends at row 350, and the ring's top is 362 - 12 =
                            // 350, so it hangs from the lobe of the left ear.
                            cairo_arc(cr, 182, 362, 12, 0, 2 * M_PI);
                            set(cr, GOLD_DARK);
                            cairo_set_line_width(cr, 6);
                            cairo_stroke_preserve(cr);
                            set(cr, GOLD);
                            cairo_set_line_width(cr, 3);
                            cairo_stroke(cr);
                          }};
  d["accessory/acc_3"] = {nullptr, [](cairo_t* cr) {  // eye patch
                            cairo_move_to(cr, 176, 262);
                            cairo_line_to(cr, 424, 250);
                            set(cr, {0.08, 0.06, 0.05});
                            cairo_set_line_width(cr, 5);
                            cairo_stroke(cr);
                            // The patch shares the left eye's x and measures 28 by 22, more than
                            // the largest eye at 26.4 by 16.8, so nothing of the eye shows beside
                            // it.
                            ellipse(cr, 255, 296, 28, 22);
                            cairo_fill(cr);
                          }};
  return d;
}

/// Crowns, drawn in their own picture (CROWN_W wide, their height below): the
/// lower edge is the row that rests on the hair.
constexpr int CROWN_W = 136;

// A crown brings its own height because it has no entry in the box table. The height also places
// the crown on the hair, so changing it changes how far the crown rises.
struct CrownArt {
  int height;
  std::function<void(cairo_t*, double w, double h)> draw;
};

// Crowns are keyed by the bare piece id, without the slot name used for the other pieces, and have
// no mask, so their colours are final. Each function is given the picture's width and height and
// measures from the lower edge for the band and its stones.
std::map<std::string, CrownArt> crowns() {
  std::map<std::string, CrownArt> c;
  auto points = [](cairo_t* cr, double w, double h, int n, double base) {
    cairo_new_path(cr);
    cairo_move_to(cr, 6, h - 4);
    cairo_line_to(cr, 6, h * base);
    for (int k = 0; k < n; ++k) {
      // Divides the width between the two 6 pixel margins evenly among the points. With a width of
      // 136 and three points, the first goes from x = 6 to 47.3 with its tip at 26.7, and the last
      // ends exactly at 130.
      const double x0 = 6 + (w - 12) * k / n, x1 = 6 + (w - 12) * (k + 1) / n;
      cairo_line_to(cr, (x0 + x1) / 2, 6);
      // The base is the depth of the notches as a fraction of the height from the top: 0.5 of a 70
      // high crown puts them on row 35. Larger values make longer points.
      cairo_line_to(cr, x1, h * base);
    }
    cairo_line_to(cr, w - 6, h - 4);
    cairo_close_path(cr);
  };
  auto gem = [](cairo_t* cr, double x, double y, double r, Rgb col) {
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    set(cr, col);
    cairo_fill_preserve(cr);
    set(cr, WHITE, 0.6);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  };
  // The helpers are captured by value for the same reason as in the king's pieces: the map leaves
  // this function with the drawings in it. The band comes after the points and hides their
  // straight lower edge, and the stones come last.
  c["crown_1"] = {70, [=](cairo_t* cr, double w, double h) {
                    points(cr, w, h, 3, 0.5);
                    gold_fill(cr, 0, h);
                    rounded(cr, 4, h - 22, w - 8, 18, 4);
                    gold_fill(cr, h - 22, h - 4, GOLD, GOLD_DARK);
                    gem(cr, w / 2, h - 13, 6, {0.85, 0.1, 0.15});
                    gem(cr, w * 0.25, h - 13, 4, {0.15, 0.4, 0.9});
                    gem(cr, w * 0.75, h - 13, 4, {0.15, 0.4, 0.9});
                  }};
  c["crown_2"] = {90, [=](cairo_t* cr, double w, double h) {
                    // The cap is drawn first so that the gold points stand in front of it. Its top
                    // is at 45 - 30.6 = 14.4, above the foot of the cross at 24, so the cross
                    // touches it and does not float.
                    ellipse(cr, w / 2, h * 0.5, w * 0.36, h * 0.34);  // velvet cap
                    set(cr, {0.65, 0.08, 0.12});
                    cairo_fill(cr);
                    points(cr, w, h, 4, 0.62);
                    gold_fill(cr, 0, h);
                    cairo_rectangle(cr, w / 2 - 4, 0, 8, 24);  // the cross on top
                    // The two bars overlap in one path. Both are wound the same way, so cairo's
                    // default winding rule fills the crossing and leaves no hole in it.
                    cairo_rectangle(cr, w / 2 - 11, 6, 22, 7);
                    gold_fill(cr, 0, 24);
                    rounded(cr, 4, h - 24, w - 8, 20, 5);
                    gold_fill(cr, h - 24, h - 4, GOLD, GOLD_DARK);
                    // Five stones from x = 20 to 116, 24 apart. The factor k is multiplied in
                    // before the division, in floating point, so the last one lands exactly on the
                    // right end.
                    for (int k = 0; k < 5; ++k) gem(cr, 20 + (w - 40) * k / 4, h - 14, 4.5, {0.1, 0.6, 0.3});
                  }};
  c["crown_3"] = {50, [=](cairo_t* cr, double w, double h) {  // a silver circlet
                    cairo_move_to(cr, 8, h - 6);
                    cairo_curve_to(cr, 40, h - 24, w - 40, h - 24, w - 8, h - 6);
                    cairo_line_to(cr, w - 8, h - 18);
                    cairo_curve_to(cr, w - 40, h - 36, 40, h - 36, 8, h - 18);
                    cairo_close_path(cr);
                    gold_fill(cr, h - 36, h, {0.95, 0.96, 1.0}, {0.5, 0.52, 0.58});
                    // The stone spans rows 4 to 34 at the height of 50. The band's middle lies
                    // between about 18.5 and 30.5, so the stone covers it and sticks out at both
                    // ends.
                    cairo_move_to(cr, w / 2, 4);
                    cairo_line_to(cr, w / 2 + 14, h - 26);
                    cairo_line_to(cr, w / 2, h - 16);
                    cairo_line_to(cr, w / 2 - 14, h - 26);
                    cairo_close_path(cr);
                    set(cr, {0.55, 0.85, 1.0});
                    cairo_fill_preserve(cr);
                    set(cr, {0.2, 0.35, 0.6});
                    cairo_set_line_width(cr, 2);
                    cairo_stroke(cr);
                  }};
  c["crown_4"] = {80, [=](cairo_t* cr, double w, double h) {  // iron spikes
                    points(cr, w, h, 5, 0.55);
                    // Reuses the gold helper with dark metal colours; only the brown outline
                    // remains from the gold.
                    gold_fill(cr, 0, h, {0.55, 0.56, 0.6}, {0.18, 0.18, 0.22});
                    rounded(cr, 4, h - 20, w - 8, 16, 3);
                    gold_fill(cr, h - 20, h - 4, {0.45, 0.45, 0.5}, {0.15, 0.15, 0.18});
                    gem(cr, w / 2, h - 12, 5, {0.75, 0.05, 0.05});
                  }};
  return c;
}

// --- banner pieces, in canvas coordinates (560 x 950) ----------------------------------------

void cloth_path(cairo_t* cr, int shape) {
  cairo_new_path(cr);
  // The shapes share this top edge from x = 100 to 520 and differ in how they return from right to
  // left. The middle is x = 310, which the emblems also use as their centre.
  cairo_move_to(cr, 100, 80);
  cairo_line_to(cr, 520, 80);
  switch (shape) {
    case 1:
      cairo_line_to(cr, 520, 640);
      cairo_line_to(cr, 100, 640);
      break;
    case 2:  // swallowtail
      cairo_line_to(cr, 520, 680);
      cairo_line_to(cr, 310, 540);
      cairo_line_to(cr, 100, 680);
      break;
    case 3:  // pennant
      cairo_line_to(cr, 520, 460);
      cairo_line_to(cr, 310, 690);
      cairo_line_to(cr, 100, 460);
      break;
    case 4:  // rounded, like a shield
      cairo_line_to(cr, 520, 470);
      cairo_curve_to(cr, 520, 600, 420, 670, 310, 690);
      cairo_curve_to(cr, 200, 670, 100, 600, 100, 470);
      break;
    default:  // three tails
      cairo_line_to(cr, 520, 680);
      cairo_line_to(cr, 450, 600);
      cairo_line_to(cr, 380, 680);
      cairo_line_to(cr, 310, 600);
      cairo_line_to(cr, 240, 680);
      cairo_line_to(cr, 170, 600);
      cairo_line_to(cr, 100, 680);
  }
  cairo_close_path(cr);
}

// The counterpart of king_drawings for the banner catalogue, with the same kind of key. Only the
// cloth has a mask; poles and emblems are pure details in fixed colours.
std::map<std::string, Drawing> banner_drawings() {
  std::map<std::string, Drawing> d;
  for (int i = 1; i <= 5; ++i)
    d["flag/flag_" + std::to_string(i)] = {[i](cairo_t* cr) {
                                             cloth_path(cr, i);
                                             // Folds: light bands across the cloth.
                                             cairo_pattern_t* p = cairo_pattern_create_linear(100, 0, 520, 0);
                                             // Seven stops alternate white and 0.9 grey, 70 pixels
                                             // apart: the darkest lines fall at x = 170, 310 and
                                             // 450. The step must be divided as a floating-point
                                             // number, or all but the last stop would land on 0.
                                             for (int k = 0; k <= 6; ++k)
                                               cairo_pattern_add_color_stop_rgb(p, k / 6.0, k % 2 ? 0.9 : 1,
                                                                                k % 2 ? 0.9 : 1, k % 2 ? 0.9 : 1);
                                             cairo_set_source(cr, p);
                                             cairo_pattern_destroy(p);
                                             cairo_fill_preserve(cr);
                                             grey(cr, 0.5);
                                             cairo_set_line_width(cr, 5);
                                             cairo_stroke(cr);
                                           },
                                           [i](cairo_t* cr) {
                                             // A gold trim inside the edge, the rod above.
                                             cairo_save(cr);
                                             // The same outline is built twice because setting the
                                             // clip consumes it. The 18 wide stroke is centred on
                                             // the edge and the clip removes its outer half, so a
                                             // 9 pixel trim remains, set inside the cloth and
                                             // following whichever shape it has.
                                             cloth_path(cr, i);
                                             cairo_clip(cr);
                                             cloth_path(cr, i);
                                             set(cr, GOLD);
                                             cairo_set_line_width(cr, 18);
                                             cairo_stroke(cr);
                                             cairo_restore(cr);
                                             // Drawn after the clip is lifted, because the rod is
                                             // wider than the cloth (92 to 528) and starts above
                                             // it. It covers rows 62 to 84 and hides the cloth's
                                             // top edge at row 80.
                                             rounded(cr, 92, 62, 436, 22, 10);
                                             cairo_pattern_t* p = cairo_pattern_create_linear(0, 62, 0, 84);
                                             cairo_pattern_add_color_stop_rgb(p, 0, 0.6, 0.4, 0.22);
                                             cairo_pattern_add_color_stop_rgb(p, 1, 0.3, 0.17, 0.07);
                                             cairo_set_source(cr, p);
                                             cairo_pattern_destroy(p);
                                             cairo_fill(cr);
                                           }};
  struct PoleStyle {
    // For the shaft, the first colour is the left side and the second the right, since its
    // gradient runs across. Only the knob uses the pair from top to bottom.
    Rgb top, bottom;
    // The last drawing branch takes every value other than 0 and 1, so a new tip needs a branch of
    // its own before that one.
    int tip;  // 0 knob, 1 spear, 2 three spikes
    bool stripes;
  };
  const PoleStyle poles[4] = {{{0.62, 0.42, 0.24}, {0.36, 0.22, 0.1}, 0, false},
                              {{1.0, 0.88, 0.45}, {0.7, 0.5, 0.1}, 1, false},
                              {{0.55, 0.56, 0.62}, {0.22, 0.23, 0.27}, 2, false},
                              {{0.96, 0.94, 0.9}, {0.75, 0.72, 0.68}, 1, true}};
  for (int i = 0; i < 4; ++i) {
    const PoleStyle s = poles[i];
    d["pole/pole_" + std::to_string(i + 1)] = {nullptr, [s](cairo_t* cr) {
                                                 cairo_rectangle(cr, 58, 44, 24, 906);
                                                 cairo_pattern_t* p = cairo_pattern_create_linear(58, 0, 82, 0);
                                                 cairo_pattern_add_color_stop_rgb(p, 0, s.top.r, s.top.g, s.top.b);
                                                 cairo_pattern_add_color_stop_rgb(p, 1, s.bottom.r, s.bottom.g,
                                                                                  s.bottom.b);
                                                 cairo_set_source(cr, p);
                                                 cairo_pattern_destroy(p);
                                                 cairo_fill(cr);
                                                 if (s.stripes) {
                                                   set(cr, {0.8, 0.12, 0.12});
                                                   // Fifteen stripes, from y = 60 to 900. Each is 18
                                                   // high and climbs 22 rows from the shaft's left edge
                                                   // to its right edge, so they seem to wind around the
                                                   // pole.
                                                   for (double y = 60; y < 950; y += 60) {
                                                     cairo_move_to(cr, 58, y);
                                                     cairo_line_to(cr, 82, y - 22);
                                                     cairo_line_to(cr, 82, y - 4);
                                                     cairo_line_to(cr, 58, y + 18);
                                                     cairo_close_path(cr);
                                                     cairo_fill(cr);
                                                   }
                                                 }
                                                 if (s.tip == 0) {
                                                   // The knob reaches down to row 52 and the shaft
                                                   // begins at 44; the overlap leaves no gap between
                                                   // them. The spear and the spikes also end below row
                                                   // 44 for that reason.
                                                   cairo_arc(cr, 70, 32, 20, 0, 2 * M_PI);
                                                   gold_fill(cr, 12, 52, s.top, s.bottom);
                                                 } else if (s.tip == 1) {
                                                   cairo_move_to(cr, 70, 2);
                                                   cairo_curve_to(cr, 94, 30, 88, 46, 70, 56);
                                                   cairo_curve_to(cr, 52, 46, 46, 30, 70, 2);
                                                   gold_fill(cr, 2, 56, {0.95, 0.96, 1.0}, {0.5, 0.52, 0.58});
                                                 } else {
                                                   for (int k = -1; k <= 1; ++k) {
                                                     // The middle spike reaches row 4 and the outer two
                                                     // row 18, with their tips leaning outwards: tips are
                                                     // 20 apart while the bases are 14 apart. All three
                                                     // go into one path and share a single fill.
                                                     cairo_move_to(cr, 70 + k * 20, 4 + std::abs(k) * 14);
                                                     cairo_line_to(cr, 78 + k * 14, 52);
                                                     cairo_line_to(cr, 62 + k * 14, 52);
                                                     cairo_close_path(cr);
                                                   }
                                                   gold_fill(cr, 4, 52, {0.75, 0.76, 0.82}, {0.25, 0.26, 0.3});
                                                 }
                                               }};
  }
  d["emblem/emblem_star"] = {nullptr, [](cairo_t* cr) {
                               cairo_new_path(cr);
                               for (int k = 0; k < 10; ++k) {
                                 const double a = -M_PI / 2 + k * M_PI / 5, r = k % 2 ? 38 : 92;
                                 // On an empty path the first line acts as a move, so no special
                                 // case is needed for k = 0. The radii alternate 92 and 38,
                                 // starting straight up at -pi/2, which puts the top tip on row
                                 // 224, where the gradient begins.
                                 cairo_line_to(cr, 310 + r * std::cos(a), 316 + r * std::sin(a));
                               }
                               cairo_close_path(cr);
                               gold_fill(cr, 224, 400);
                             }};
  d["emblem/emblem_skull"] = {nullptr, [](cairo_t* cr) {
                                ellipse(cr, 310, 290, 70, 66);
                                // Skull and jaw are two overlapping sub-paths filled together.
                                // Both are traced in the same direction, so the overlap stays
                                // solid; the stroke still follows each outline, including where
                                // they cross.
                                rounded(cr, 270, 320, 80, 64, 16);
                                set(cr, {0.97, 0.95, 0.9});
                                cairo_fill_preserve(cr);
                                set(cr, INK);
                                cairo_set_line_width(cr, 5);
                                cairo_stroke(cr);
                                for (int side : {-1, 1}) {
                                  ellipse(cr, 310 + side * 28, 296, 20, 22);
                                  cairo_fill(cr);
                                }
                                cairo_move_to(cr, 310, 318);
                                cairo_line_to(cr, 320, 338);
                                cairo_line_to(cr, 300, 338);
                                cairo_close_path(cr);
                                cairo_fill(cr);
                                cairo_set_line_width(cr, 4);
                                // Four tooth lines, the last near x = 329.9. The step is slightly
                                // less than a third of 40, so rounding cannot push the fourth line
                                // past the limit.
                                for (double x = 290; x <= 330; x += 13.3) {
                                  cairo_move_to(cr, x, 356);
                                  cairo_line_to(cr, x, 384);
                                }
                                cairo_stroke(cr);
                              }};
  d["emblem/emblem_lion"] = {nullptr, [](cairo_t* cr) {
                               cairo_new_path(cr);
                               for (int k = 0; k < 24; ++k) {
                                 // Twenty-four corners 15 degrees apart, alternating between
                                 // radius 94 and 76, give a mane of twelve tufts. The gradient
                                 // rows 216 and 404 are 310 plus and minus the larger radius.
                                 const double a = k * M_PI / 12, r = k % 2 ? 76 : 94;
                                 cairo_line_to(cr, 310 + r * std::cos(a), 310 + r * std::sin(a));
                               }
                               cairo_close_path(cr);
                               gold_fill(cr, 216, 404, {0.95, 0.6, 0.2}, {0.55, 0.28, 0.05});
                               ellipse(cr, 310, 316, 56, 60);
                               gold_fill(cr, 256, 376);
                               set(cr, INK);
                               for (int side : {-1, 1}) {
                                 ellipse(cr, 310 + side * 20, 300, 7, 9);
                                 cairo_fill(cr);
                               }
                               cairo_move_to(cr, 296, 330);
                               cairo_line_to(cr, 324, 330);
                               cairo_line_to(cr, 310, 346);
                               cairo_close_path(cr);
                               cairo_fill(cr);
                               cairo_move_to(cr, 292, 360);
                               cairo_curve_to(cr, 300, 368, 320, 368, 328, 360);
                               cairo_set_line_width(cr, 4);
                               cairo_stroke(cr);
                             }};
  d["emblem/emblem_sword"] = {nullptr, [](cairo_t* cr) {
                                cairo_move_to(cr, 310, 214);
                                cairo_line_to(cr, 324, 244);
                                cairo_line_to(cr, 324, 350);
                                cairo_line_to(cr, 296, 350);
                                cairo_line_to(cr, 296, 244);
                                cairo_close_path(cr);
                                gold_fill(cr, 214, 350, {0.97, 0.98, 1.0}, {0.55, 0.57, 0.62});
                                rounded(cr, 250, 350, 120, 16, 6);
                                gold_fill(cr, 350, 366);
                                rounded(cr, 302, 366, 16, 26, 4);
                                gold_fill(cr, 366, 392, {0.5, 0.3, 0.15}, {0.3, 0.15, 0.05});
                                // The pommel covers rows 388 to 408 and overlaps the grip's end at
                                // 392, so it is drawn last. Guard and grip join exactly at their
                                // shared rows, 350 and 366.
                                cairo_arc(cr, 310, 398, 10, 0, 2 * M_PI);
                                gold_fill(cr, 388, 408);
                              }};
  return d;
}

// --- writing ---------------------------------------------------------------------------------

/// Box sizes of the layer pictures per slot; a picture covers the canvas
/// from its variant's offset over that box.
const std::map<std::string, std::pair<int, int>>& boxes() {
  // Built once and handed out by reference. The caller looks a slot up with at(), which throws for
  // a name not listed, so a new slot needs a row here as well as its drawings. Crowns are absent
  // on purpose of the lookup: they carry their own height. Anything drawn outside the box is cut
  // off.
  static const std::map<std::string, std::pair<int, int>> b = {
      {"hair_back", {340, 410}}, {"body", {480, 640}},     {"neck", {100, 100}}, {"ears", {320, 100}},
      {"face", {260, 310}},      {"marks", {260, 310}},    {"beard", {270, 230}}, {"mouth", {110, 45}},
      {"nose", {60, 70}},        {"eyes", {170, 50}},      {"eyebrow", {180, 35}}, {"hair", {320, 270}},
      {"accessory", {300, 170}}, {"flag", {440, 640}},     {"pole", {80, 950}},  {"emblem", {200, 200}}};
  return b;
}

/// A crown's picture: its drawing over a pale rim a few pixels wide around
/// its silhouette, so that dark metal still reads against a dark sky.
cairo_surface_t* crown_picture(const CrownArt& art) {
  constexpr double RIM = 5;
  cairo_surface_t* drawn = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, CROWN_W, art.height);
  cairo_t* cr = cairo_create(drawn);
  // The crown is first drawn alone, because its silhouette is needed as a mask before the finished
  // picture can be put together.
  art.draw(cr, CROWN_W, art.height);
  cairo_destroy(cr);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, CROWN_W, art.height);
  cr = cairo_create(s);
  set(cr, {1.0, 0.97, 0.86}, 0.95);
  for (int k = 0; k < 24; ++k) {
    const double a = k * M_PI / 12;
    // Only the alpha of the drawn crown counts here: the pale colour is laid down in its shape 24
    // times, shifted 5 pixels in a new direction each time. The copies merge into a rim around the
    // outline.
    cairo_mask_surface(cr, drawn, RIM * std::cos(a), RIM * std::sin(a));
  }
  // The crown itself goes over the pale copies at no shift, so that only the part outside its
  // silhouette remains visible.
  cairo_set_source_surface(cr, drawn, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(drawn);
  // The caller owns the returned surface and has to destroy it.
  return s;
}

/// Multiplies the colour channels (premultiplied) by a tint.
void tint(cairo_surface_t* s, cosmetics::Rgba8 c) {
  // Cairo requires a flush before its pixels are touched directly, and the matching mark at the
  // end, or it may work from stale contents.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s),
            stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    // The rows are found by the stride, which may be larger than four bytes times the width.
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = row[x];
      // The format stores each pixel as one native 32-bit number with alpha on top, so shifts give
      // the right channels on any byte order.
      const uint32_t a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      // Adding 127 rounds to the nearest value: 200 under a tint of 128 gives (25600 + 127) / 255
      // = 100. A tint of 255 returns the channel unchanged. Alpha is kept, and since no channel
      // grows it stays within alpha, as premultiplied pixels need.
      row[x] = (a << 24) | ((r * c.r + 127) / 255 << 16) | ((g * c.g + 127) / 255 << 8) | ((b * c.b + 127) / 255);
    }
  }
  cairo_surface_mark_dirty(s);
}

// Carries the output folder and the running result through all drawing steps. The count includes
// thumbnails and portraits, and once a write has failed the flag stays false.
struct Writer {
  fs::path root;
  int written = 0;
  bool ok = true;

  bool write(cairo_surface_t* s, const std::string& rel) {
    const fs::path path = root / rel;
    std::error_code ec;
    // The error code is not examined: if the folder could not be made, the write below fails and
    // reports the path.
    fs::create_directories(path.parent_path(), ec);
    const cairo_status_t st = cairo_surface_write_to_png(s, path.string().c_str());
    if (st != CAIRO_STATUS_SUCCESS) {
      std::cerr << "asset_gen: cannot write " << path.string() << ": " << cairo_status_to_string(st) << "\n";
      ok = false;
      return false;
    }
    ++written;
    return true;
  }
  /// The layer fitted into a 96 x 96 thumbnail around its opaque part.
  void thumb(cairo_surface_t* layer, const std::string& rel) {
    // An empty path means that the variant has no thumbnail, which is not an error.
    if (rel.empty()) return;
    const int w = cairo_image_surface_get_width(layer), h = cairo_image_surface_get_height(layer);
    // The smaller ratio keeps the proportions, and 88 leaves a margin of at least 4 pixels. A 260
    // x 310 face scales by 88 / 310 = 0.284 to about 74 x 88. The size of the whole layer decides,
    // transparent edges included.
    const double k = std::min(88.0 / w, 88.0 / h);
    cairo_surface_t* t = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 96, 96);
    cairo_t* cr = cairo_create(t);
    // The shift comes before the scale, so it is measured in thumbnail pixels and centres the
    // result.
    cairo_translate(cr, (96 - w * k) / 2, (96 - h * k) / 2);
    cairo_scale(cr, k, k);
    cairo_set_source_surface(cr, layer, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The result is not passed on; a failure is remembered in the writer's flag, which
    // draw_catalog returns at its end.
    write(t, rel);
    cairo_surface_destroy(t);
  }
};

// Looks a colour id up in its family. An unknown id or a tint that does not parse falls back to
// opaque white, which leaves the mask as drawn and does not stop the run.
cosmetics::Rgba8 tint_of(const CosmeticCatalog& cat, const std::string& family, const std::string& colour) {
  for (const Value& e : cat.colors(family))
    if (read_text(e, "id") == colour) {
      auto c = cosmetics::parse_color(read_text(e, "tint"));
      if (c) return *c;
    }
  return {255, 255, 255, 255};
}

/// Draws every variant of every piece of a catalogue; false on a piece
/// without a drawing or a file that cannot be written.
bool draw_catalog(const CosmeticCatalog& cat, const std::map<std::string, Drawing>& drawings,
                  const std::map<std::string, CrownArt>& crown_art, Writer& out,
                  std::map<std::string, cairo_surface_t*>& layers) {
  for (const auto& [slot_name, slot_v] : object_at(cat.root(), "slots").items()) {
    const std::vector<cosmetics::Piece>* pieces = cat.slot(slot_name);
    if (!pieces) continue;
    const std::string family = cat.color_family(slot_name);
    for (const cosmetics::Piece& p : *pieces) {
      // This is the key the drawing tables are built with, so the strings there must match the
      // catalogue's slot and piece names to the letter.
      const std::string name = slot_name + "/" + p.id;
      const bool crown = slot_name == "crown";
      auto dr = drawings.find(name);
      auto cr_art = crown_art.find(p.id);
      // Both tables were searched, but only the one that applies is tested. The other iterator may
      // well be the end, and must not be followed.
      if (crown ? cr_art == crown_art.end() : dr == drawings.end()) {
        std::cerr << "asset_gen: no drawing for the piece " << name << "\n";
        return false;
      }
      for (const cosmetics::Variant& v : p.variants) {
        cairo_surface_t* s;
        if (crown) {
          s = crown_picture(cr_art->second);
        } else {
          const auto box = boxes().at(slot_name);
          s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.first, box.second);
          cairo_t* cr = cairo_create(s);
          // Turns canvas coordinates into picture coordinates. With an offset of (170, 150), for
          // example, a point at (300, 305) lands on (130, 155).
          cairo_translate(cr, -v.off_x, -v.off_y);
          if (dr->second.mask) dr->second.mask(cr);
          cairo_destroy(cr);
          // Must happen between mask and detail: it works on all pixels of the picture, so details
          // drawn earlier would be recoloured too. A variant without a colour, or a slot without a
          // colour family, keeps the mask's greys.
          if (!v.colour.empty() && !family.empty()) tint(s, tint_of(cat, family, v.colour));
          if (dr->second.detail) {
            // A new context starts with a clean state and no transform, so the shift has to be
            // applied again.
            cr = cairo_create(s);
            cairo_translate(cr, -v.off_x, -v.off_y);
            dr->second.detail(cr);
            cairo_destroy(cr);
          }
        }
        if (!out.write(s, v.tex)) {
          // The surface is not in the map yet, so it has to be freed here. Those already stored
          // stay with the caller, who frees them on failure as well.
          cairo_surface_destroy(s);
          return false;
        }
        out.thumb(s, v.thumb);
        // The map owns its surfaces. When two variants name the same picture path, the later one
        // replaces the earlier, which has to be destroyed first or it would leak.
        if (layers.count(v.tex)) cairo_surface_destroy(layers[v.tex]);
        layers[v.tex] = s;
      }
    }
  }
  // Catches failed thumbnails, which do not stop the loop.
  return out.ok;
}

/// The share of a portrait's height that the client takes as the head.
constexpr double HEAD_SHARE = 0.62;

/// The ready-made kings' portraits: each preset layered on the canvas by the
/// same rules as the client, at half size.
bool draw_portraits(const KingModel& kings, const fs::path& data, std::map<std::string, cairo_surface_t*>& layers,
                    Writer& out) {
  const CosmeticCatalog& cat = kings.catalog();
  const Value skins = read_json_file((data / "skins.json").string()).value;
  for (const auto& [id, entry] : object_at(skins, "skins").items()) {
    const std::string path = read_text(entry, "portrait");
    if (path.empty()) continue;
    const cosmetics::Normalized config = kings.normalized_of(Value(id));
    // A portrait is the bust: the canvas down to where the head region ends
    // HEAD_SHARE of the way, so that its top part shows the head.
    const auto [cw, ch] = cat.canvas();
    const cosmetics::Region head = cat.head();
    // If the head region ended at row 465, the bust would be 465 / 0.62 = 750 rows high, so that
    // the head fills the upper 62 per cent. The canvas height is the upper limit.
    const int bust_h = std::min(ch, static_cast<int>(std::lround((head.y + head.h) / HEAD_SHARE)));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cw / 2, bust_h / 2);
    cairo_t* cr = cairo_create(s);
    // From here on positions are given in canvas units and the context halves them, which matches
    // the halved surface above.
    cairo_scale(cr, 0.5, 0.5);
    // Looked up before the loop because the crown's height depends on the hair, wherever the two
    // stand in the layer order.
    const cosmetics::Variant* hair = kings.layer_variant("hair", config);
    for (const std::string& layer : cat.layers()) {
      const cosmetics::Variant* v = kings.layer_variant(layer, config);
      // A layer with no variant in this configuration, or whose picture was not drawn in this run,
      // is left out of the portrait.
      if (!v || !layers.count(v->tex)) continue;
      cairo_surface_t* pic = layers[v->tex];
      double y = v->off_y;
      // Puts the crown's lower edge on the row named by the hair: with crown_y at 160 and a crown
      // 70 high, the picture starts at row 90. Without hair, or when the hair names no row, the
      // crown keeps its variant's own offset.
      if (layer == "crown" && hair && hair->crown_y) y = *hair->crown_y - cairo_image_surface_get_height(pic);
      cairo_set_source_surface(cr, pic, v->off_x, y);
      cairo_paint(cr);
    }
    cairo_destroy(cr);
    const bool ok = out.write(s, path);
    cairo_surface_destroy(s);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// Returns the number of pictures written, or -1 on any failure. Pictures written before a failure
// stay on disk.
int draw_cosmetics(const fs::path& assets, const fs::path& data) {
  const KingModel kings((data / KingModel::FILE_NAME).string());
  const StandardModel standards((data / StandardModel::FILE_NAME).string());
  if (!kings.ready() || !standards.ready()) {
    std::cerr << "asset_gen: cannot read the cosmetic catalogues in " << data.string() << "\n";
    return -1;
  }
  // Catalogues that loaded but reported problems are refused as well, before anything is drawn.
  for (const auto& errors : {kings.load_errors(), standards.load_errors()})
    if (!errors.empty()) {
      std::cerr << "asset_gen: the cosmetic catalogues have problems (listed above)\n";
      return -1;
    }
  Writer out{assets};
  std::map<std::string, cairo_surface_t*> layers;
  // The portraits are put together from the surfaces that draw_catalog leaves in the map, so the
  // order matters; if the first call fails, the second does not run.
  bool ok = draw_catalog(kings.catalog(), king_drawings(), crowns(), out, layers) &&
            draw_portraits(kings, data, layers, out);
  // Banner layers get a map of their own, as portraits need only the king's pictures. The empty
  // crown table is enough as long as the banner catalogue has no crown slot.
  std::map<std::string, cairo_surface_t*> banner_layers;
  ok = ok && draw_catalog(standards.catalog(), banner_drawings(), {}, out, banner_layers);
  // Both maps are emptied of their surfaces before the result is tested, so a failed run releases
  // them too.
  for (auto& [path, s] : layers) cairo_surface_destroy(s);
  for (auto& [path, s] : banner_layers) cairo_surface_destroy(s);
  if (!ok) return -1;
  std::cout << "[assets] " << out.written << " king and banner pictures in " << assets.string() << "\n";
  return out.written;
}

}  // namespace vh::tools
