// The art generator: draws every interface picture the client asks for with
// cairo and writes them as PNG files under <out>/ui. The output depends only
// on this program, so every build makes the same pictures; the source tree
// holds the generator, never the images.
//
// Usage: asset_gen <out folder> [<data folder>]   (prints one line per family
// and a total). The king and banner pieces are drawn from the catalogues in
// the data folder (the packaged one when none is given): tools/cosmetics_art.

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include "tools/MapArt.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "core/CliArgs.h"
#include "core/ProgramPaths.h"
#include "tools/cairo_shapes.h"
#include "tools/cosmetics_art.h"
#include "tools/hud_art.h"
#include "tools/page_art.h"
#include "tools/meta_art.h"
#include "tools/palette.h"
#include "tools/skins_art.h"

namespace {

namespace fs = std::filesystem;

using vh::tools::from255;
using vh::tools::Rgb;
using vh::tools::rounded;
using vh::tools::set;
using vh::tools::vgrad;
using namespace vh::tools::palette::ui;

// The index is shared: TIERS, TIER_COLORS and the RIBBONS table in pictures() must keep the same
// order and length. The words end up in file names, and index 3 is the one that gets a gem on its
// crest.
const char* TIERS[4] = {"bronze", "silver", "gold", "master"};
const Rgb TIER_COLORS[4] = {{0.85, 0.54, 0.28}, {0.78, 0.81, 0.86}, {1.0, 0.79, 0.22}, {0.55, 0.85, 1.0}};

/// A glossy rounded button face: dark rim, gradient body, light top shine.
void button_face(cairo_t* cr, double w, double h, double radius, const Rgb& body, const Rgb& rim, double rim_w,
                 const Rgb* inner_rim = nullptr) {
  // The layers are painted back to front, each covering the middle of the one before, so a rim is
  // what the next layer leaves uncovered.
  rounded(cr, 1, 1, w - 2, h - 2, radius);
  set(cr, rim);
  cairo_fill(cr);
  if (inner_rim) {
    // Each corner radius shrinks by the same amount as its box is inset, which keeps the corners
    // concentric. With rim_w 10 and radius 26 this rim starts 4.5 px in with radius 21.5.
    rounded(cr, rim_w * 0.45, rim_w * 0.45, w - rim_w * 0.9, h - rim_w * 0.9, radius - rim_w * 0.45);
    set(cr, *inner_rim);
    cairo_fill(cr);
  }
  // The face is half a rim shorter than the space inside the rim, so the bottom edge looks thicker
  // and the button raised. A 110 px high button with rim_w 10 has a face 85 px high, with 10 px of
  // rim above it and 15 px below.
  rounded(cr, rim_w, rim_w, w - 2 * rim_w, h - 2 * rim_w - rim_w * 0.5, radius - rim_w);
  vgrad(cr, rim_w, h - rim_w, body.scaled(1.25), body.scaled(0.8));
  cairo_fill(cr);
  // The shine covers the upper 38% between the rims, 34.2 px for the same button. Its radius is
  // radius - 1.4 * rim_w, so callers need a radius larger than that product; here 26 - 14 leaves
  // 12.
  rounded(cr, rim_w * 1.6, rim_w * 1.4, w - 3.2 * rim_w, (h - 2 * rim_w) * 0.38, radius - rim_w * 1.4);
  set(cr, WHITE, 0.22);
  cairo_fill(cr);
}

/// A simple outline shield of the crest family, filling the box.
void shield_path(cairo_t* cr, double x, double y, double w, double h) {
  // Starts a new path, so an outline still waiting to be painted is lost; the caller fills or
  // strokes the result. The top middle touches y, the shoulders sit 6% lower and the tip touches y
  // + h. The left half mirrors the right, so a control point changed on one side needs its twin
  // changed too. Two nested calls make a rim: the counter badge has its outer tip at 112 and its
  // inner tip at 103.
  cairo_new_path(cr);
  cairo_move_to(cr, x + w * 0.5, y);
  cairo_curve_to(cr, x + w * 0.72, y + h * 0.08, x + w * 0.9, y + h * 0.08, x + w, y + h * 0.06);
  cairo_line_to(cr, x + w, y + h * 0.5);
  cairo_curve_to(cr, x + w, y + h * 0.78, x + w * 0.7, y + h * 0.92, x + w * 0.5, y + h);
  cairo_curve_to(cr, x + w * 0.3, y + h * 0.92, x, y + h * 0.78, x, y + h * 0.5);
  cairo_line_to(cr, x, y + h * 0.06);
  cairo_curve_to(cr, x + w * 0.1, y + h * 0.08, x + w * 0.28, y + h * 0.08, x + w * 0.5, y);
  cairo_close_path(cr);
}

// One PNG to make: the file name without its extension, the size in pixels and the function that
// paints it. draw receives that same size as doubles. It runs on a transparent canvas with a cairo
// context of its own, so it need not put back the line width, cap, fill rule or transform it
// changes.
struct Picture {
  std::string name;
  int w, h;
  std::function<void(cairo_t*, double, double)> draw;
};

// Builds the list without painting anything: main calls the draw functions after this one has
// returned. They must therefore capture colours, flags and helper lambdas by value, since a
// reference to a local would dangle by then. List order is writing order, and names must be unique
// because each one becomes a file name.
std::vector<Picture> pictures() {
  std::vector<Picture> out;
  // Holds out by reference, so add may be used just while pictures() runs. The picture families at
  // the end of the function receive it as a callback and append to the same list.
  auto add = [&](std::string name, int w, int h, std::function<void(cairo_t*, double, double)> f) {
    out.push_back(Picture{std::move(name), w, h, std::move(f)});
  };

  // The home background: an evening sky over rolling hills, a castle on the
  // far ridge and a road winding to the front. Screens tint it (the wait
  // screen darkens it) and cover the window with it at its aspect.
  add("home_bg", 1920, 1080, [](cairo_t* cr, double w, double h) {
    // The warm end of the gradient lies at 62% of the height, a little below the lowest point of
    // the ridge line, so the sky is close to its warmest where it meets the hills.
    vgrad(cr, 0, h * 0.62, from255(52, 86, 150), from255(236, 176, 120));
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    // Far ridge, then the castle standing on it.
    set(cr, from255(74, 92, 120));
    cairo_move_to(cr, 0, h * 0.58);
    // Seventeen points follow a sine between 52% and 58% of the height. The outline then runs down
    // to the bottom corners, so no sky can show between this ridge and the nearer hills painted
    // over it.
    for (int i = 0; i <= 16; ++i) cairo_line_to(cr, w * i / 16.0, h * (0.55 + 0.03 * std::sin(i * 1.3)));
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    cairo_fill(cr);
    // The king of the home stage stands on its wall.
    const double cx = w * 0.61, base = h * 0.6, u = h * 0.018;
    set(cr, from255(50, 58, 82));
    // The castle is measured in u, 1.8% of the height (19.44 px at 1080), and grows upwards from
    // base. The wall is 12 u wide and 5 u high. Its parts overlap freely because they are filled
    // together in one flat colour.
    cairo_rectangle(cr, cx - 6 * u, base - 5 * u, 12 * u, 5 * u);
    // t takes the values -1 and 1, giving a tower centred on each end of the wall; the right one
    // spans 4.5 u to 7.5 u from the middle.
    for (int t = -1; t <= 1; t += 2) cairo_rectangle(cr, cx + t * 6 * u - 1.5 * u, base - 8 * u, 3 * u, 8 * u);
    cairo_rectangle(cr, cx - 1.5 * u, base - 10 * u, 3 * u, 10 * u);
    // The battlements start every 2.2 u, and the last ends 6.2 u right of the middle, inside the
    // right tower. They reach 0.2 u down into the wall, so no seam shows.
    for (int m = 0; m < 6; ++m) cairo_rectangle(cr, cx - 6 * u + m * 2.2 * u, base - 6 * u, 1.2 * u, 1.2 * u);
    cairo_fill(cr);
    // Near hills in two greens.
    const Rgb greens[2] = {from255(70, 122, 64), from255(88, 150, 72)};
    for (int layer = 0; layer < 2; ++layer) {
      set(cr, greens[layer]);
      // The second layer starts lower (76% against 66%) and is painted later, so it reads as
      // nearer. Its faster wave and shifted phase keep the crests of the two layers from lining
      // up.
      const double top = h * (0.66 + 0.1 * layer);
      cairo_move_to(cr, 0, top);
      for (int i = 0; i <= 24; ++i)
        cairo_line_to(cr, w * i / 24.0, top + h * 0.035 * std::sin(i * (0.7 + 0.3 * layer) + layer * 2.0));
      cairo_line_to(cr, w, h);
      cairo_line_to(cr, 0, h);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    // The road from the front to the castle.
    set(cr, from255(196, 164, 112));
    cairo_set_line_width(cr, h * 0.035);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The road starts 2% below the bottom edge, which hides its round cap outside the picture. It
    // is painted after the hills so that it crosses both, and its upper cap ends about half a
    // pixel below the foot of the castle.
    cairo_move_to(cr, w * 0.42, h * 1.02);
    cairo_curve_to(cr, w * 0.6, h * 0.86, w * 0.5, h * 0.72, cx, base + u);
    cairo_stroke(cr);
  });

  // Plates: wooden frames around parchment, nine-patch margins 52/182 and 40/152.
  auto plate = [](double margin) {
    // Returns a painter with its own copy of margin, as the parameter is gone when the painter
    // runs. For margin 52 the parchment starts 21.84 px in with a corner radius of 15.6, so its
    // curves end at about 37 px. That is inside the 52 px corner of the nine-patch: the strips
    // that get stretched hold straight edges. Change the factors 0.42 and 0.3 with that limit in
    // mind.
    return [margin](cairo_t* cr, double w, double h) {
      rounded(cr, 2, 2, w - 4, h - 4, margin * 0.6);
      vgrad(cr, 0, h, WOOD.scaled(1.2), WOOD.scaled(0.8));
      // The preserving fill keeps the outline for the stroke that follows; a plain fill would
      // clear the path and leave nothing to stroke. The same pairing is used in many pictures
      // below.
      cairo_fill_preserve(cr);
      set(cr, WOOD_DARK);
      cairo_set_line_width(cr, 4);
      cairo_stroke(cr);
      const double in = margin * 0.42;
      rounded(cr, in, in, w - 2 * in, h - 2 * in, margin * 0.3);
      vgrad(cr, in, h - in, PARCHMENT, PARCHMENT.scaled(0.9));
      cairo_fill_preserve(cr);
      set(cr, GOLD_DARK, 0.8);
      cairo_set_line_width(cr, 2.5);
      cairo_stroke(cr);
    };
  };
  add("hg_plate", 182, 182, plate(52));
  add("hg_plate_small", 152, 152, plate(40));

  // Buttons.
  add("btn_blue_gold", 300, 110, [](cairo_t* cr, double w, double h) {
    const Rgb inner = GOLD;
    button_face(cr, w, h, 26, BLUE, GOLD_DARK, 10, &inner);
  });
  add("hg_btn_red", 240, 88, [](cairo_t* cr, double w, double h) { button_face(cr, w, h, 22, RED, RED_DARK, 8); });
  add("hg_btn_blue", 128, 128, [](cairo_t* cr, double w, double h) { button_face(cr, w, h, 30, BLUE, BLUE_DARK, 9); });
  add("hg_btn_red_empty", 128, 128, [](cairo_t* cr, double w, double h) { button_face(cr, w, h, 30, RED, RED_DARK, 9); });
  add("hg_close_white", 64, 64, [](cairo_t* cr, double w, double h) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The first pass lays a translucent dark cross 16 px wide, the second a white one 10 px wide,
    // which leaves a 3 px shadow around it. Both bars are stroked as one path, so the shadow is
    // not darker where they cross.
    for (int pass = 0; pass < 2; ++pass) {
      set(cr, pass == 0 ? BLACK : WHITE, pass == 0 ? 0.35 : 1.0);
      cairo_set_line_width(cr, pass == 0 ? 16 : 10);
      cairo_move_to(cr, w * 0.2, h * 0.2);
      cairo_line_to(cr, w * 0.8, h * 0.8);
      cairo_move_to(cr, w * 0.8, h * 0.2);
      cairo_line_to(cr, w * 0.2, h * 0.8);
      cairo_stroke(cr);
    }
  });
  add("hg_search", 400, 64, [](cairo_t* cr, double w, double h) {
    // The box is 60 px high and the radius is 30, so the ends are half circles.
    rounded(cr, 2, 2, w - 4, h - 4, h / 2 - 2);
    set(cr, BLUE_DARK.scaled(0.8));
    cairo_fill_preserve(cr);
    set(cr, BLUE.scaled(1.3));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // A magnifier in the left inset (three quarters of the height).
    set(cr, WHITE, 0.85);
    cairo_set_line_width(cr, 4);
    // Horizontal positions use h too, which ties the magnifier to the left end whatever the width.
    // At 64 px the lens is centred at x 26.9 with radius 10.9, and the handle ends at x 42.2,
    // short of the 48 px inset.
    cairo_arc(cr, h * 0.42, h * 0.45, h * 0.17, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, h * 0.54, h * 0.58);
    cairo_line_to(cr, h * 0.66, h * 0.7);
    cairo_stroke(cr);
  });

  // Counter badge, 95:115.
  add("badge_blue", 95, 115, [](cairo_t* cr, double w, double h) {
    shield_path(cr, 3, 3, w - 6, h - 6);
    set(cr, BLUE_DARK);
    cairo_fill(cr);
    shield_path(cr, 9, 10, w - 18, h - 22);
    vgrad(cr, 10, h - 12, BLUE.scaled(1.35), BLUE.scaled(0.85));
    cairo_fill(cr);
  });

  // Crests, 112:129: a background per shade and a frame per tier.
  for (int friendly = 1; friendly >= 0; --friendly)
    for (int rank = 0; rank < 3; ++rank) {
      // rank picks one of three shades of a side. The name carries the side and the rank, as in
      // ig_crest_bg_a0 or ig_crest_bg_e2, and the life bar fills further down follow the same
      // scheme.
      const Rgb c = friendly ? ALLY[rank] : ENEMY[rank];
      add(std::string("ig_crest_bg_") + (friendly ? "a" : "e") + std::to_string(rank), 74, 93,
          [c](cairo_t* cr, double w, double h) {
            shield_path(cr, 0, 0, w, h);
            vgrad(cr, 0, h, c.mixed(WHITE, 0.2), c.scaled(0.7));
            cairo_fill(cr);
          });
    }
  for (int t = 0; t < 4; ++t) {
    const Rgb c = TIER_COLORS[t];
    const bool master = t == 3;
    add(std::string("ig_crest_") + TIERS[t], 112, 129, [c, master](cairo_t* cr, double w, double h) {
      // The frame: a thick shield outline leaving the middle open for the background.
      shield_path(cr, w * 0.1, h * 0.08, w * 0.8, h * 0.86);
      // Two strokes on one outline make the edging: the dark one is 12% of the width, the bright
      // one over it 7%. At 112 px that is 13.4 and 7.8 px, leaving 2.8 px of dark on each side.
      // Filling the shield instead would cover the opening meant for the background.
      cairo_set_line_width(cr, w * 0.12);
      set(cr, c.scaled(0.55));
      cairo_stroke_preserve(cr);
      cairo_set_line_width(cr, w * 0.07);
      vgrad(cr, 0, h, c.mixed(WHITE, 0.35), c.scaled(0.85));
      cairo_stroke(cr);
      // A small crown on top, with a gem for the master tier.
      cairo_new_path(cr);
      // The crown is painted after the frame because its base, at 14% of the height, lies below
      // the top of the shield at 8%. Its middle point touches the upper edge of the picture.
      cairo_move_to(cr, w * 0.3, h * 0.14);
      cairo_line_to(cr, w * 0.34, h * 0.02);
      cairo_line_to(cr, w * 0.42, h * 0.09);
      cairo_line_to(cr, w * 0.5, 0);
      cairo_line_to(cr, w * 0.58, h * 0.09);
      cairo_line_to(cr, w * 0.66, h * 0.02);
      cairo_line_to(cr, w * 0.7, h * 0.14);
      cairo_close_path(cr);
      set(cr, c.mixed(WHITE, 0.2));
      cairo_fill_preserve(cr);
      set(cr, c.scaled(0.5));
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
      if (master) {
        cairo_arc(cr, w * 0.5, h * 0.09, w * 0.035, 0, 2 * M_PI);
        set(cr, from255(255, 80, 200));
        cairo_fill(cr);
      }
    });
  }

  // Avatar frame parts.
  add("avatar_bg", 128, 128, [](cairo_t* cr, double w, double h) {
    // The light centre sits above the middle, at 40% of the height, as if lit from above. The
    // outer radius of 70% of the width, 89.6 px, carries the shading out to the rounded corners.
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h * 0.4, 4, w / 2, h / 2, w * 0.7);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.45, 0.62, 0.95);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.1, 0.2, 0.5);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern once it is the source, so dropping ours
    // here frees nothing still in use. Without this line the pattern would leak.
    cairo_pattern_destroy(p);
    rounded(cr, 0, 0, w, h, 16);
    cairo_fill(cr);
  });
  add("avatar_lvl", 64, 64, [](cairo_t* cr, double w, double h) {
    shield_path(cr, 2, 2, w - 4, h - 4);
    set(cr, GOLD_DARK.scaled(0.7));
    cairo_fill(cr);
    shield_path(cr, 6, 7, w - 12, h - 14);
    vgrad(cr, 6, h - 7, RED.scaled(1.2), RED_DARK);
    cairo_fill(cr);
  });

  // Chat faces, one per id of data/emotes.json: a round face whose mouth and
  // eyes tell the mood.
  struct Face {
    // A string literal, so the copies of Face captured by the painters can keep the bare pointer.
    const char* id;
    double mouth;  // curve of the mouth: up for a smile, down for a frown
    Rgb colour;
  };
  for (const Face f : {Face{"hello", 0.5, {1.0, 0.84, 0.3}}, Face{"laugh", 0.9, {1.0, 0.78, 0.25}},
                       Face{"wow", 0.0, {1.0, 0.86, 0.45}}, Face{"angry", -0.6, {0.95, 0.45, 0.3}},
                       Face{"sad", -0.5, {0.6, 0.75, 1.0}}, Face{"cool", 0.3, {0.55, 0.85, 1.0}},
                       Face{"think", 0.05, {0.9, 0.8, 0.55}}, Face{"gg", 0.7, {0.6, 0.9, 0.45}}}) {
    add(std::string("hg_emote_") + f.id, 96, 96, [f](cairo_t* cr, double w, double h) {
      cairo_arc(cr, w / 2, h / 2, w * 0.45, 0, 2 * M_PI);
      vgrad(cr, 0, h, f.colour.mixed(WHITE, 0.3), f.colour.scaled(0.8));
      cairo_fill_preserve(cr);
      set(cr, f.colour.scaled(0.45));
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
      set(cr, BLACK, 0.85);
      for (double x : {0.36, 0.64}) {
        cairo_arc(cr, w * x, h * 0.4, w * 0.055, 0, 2 * M_PI);
        cairo_fill(cr);
      }
      cairo_set_line_width(cr, 5);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      // The exact comparison works because the value comes straight from the table: 0.0 selects
      // the round open mouth. A nearly straight mouth needs a small value other than zero, such as
      // the 0.05 of "think".
      if (f.mouth == 0.0) {
        cairo_arc(cr, w / 2, h * 0.68, w * 0.08, 0, 2 * M_PI);
        cairo_stroke(cr);
      } else {
        // y grows downwards, so a positive mouth pulls the middle of the curve down into a smile.
        // The curve reaches three quarters of the way to its control points: 0.9 moves them 12.1
        // px on a 96 px face and the middle of the mouth about 9 px, while -0.6 lifts the middle
        // by about 6 px.
        cairo_move_to(cr, w * 0.3, h * 0.64);
        cairo_curve_to(cr, w * 0.42, h * (0.64 + 0.14 * f.mouth), w * 0.58, h * (0.64 + 0.14 * f.mouth), w * 0.7,
                       h * 0.64);
        cairo_stroke(cr);
      }
    });
  }

  // Skin tabs, tab pills, bands, separators, cells.
  add("hg_cell_icon_bg", 94, 94, [](cairo_t* cr, double w, double h) {
    rounded(cr, 2, 2, w - 4, h - 4, 16);
    vgrad(cr, 0, h, PARCHMENT, PARCHMENT.scaled(0.82));
    cairo_fill_preserve(cr);
    set(cr, WOOD);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
  });
  add("hg_arrow_sel", 40, 24, [](cairo_t* cr, double w, double h) {
    cairo_move_to(cr, 2, 2);
    cairo_line_to(cr, w - 2, 2);
    cairo_line_to(cr, w / 2, h - 2);
    cairo_close_path(cr);
    set(cr, GOLD);
    cairo_fill_preserve(cr);
    set(cr, GOLD_DARK);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  });
  // Radius 48 makes this nearly a full pill: the face inside is 82.5 px high with a radius of 41.
  add("hg_tab_pill", 236, 100, [](cairo_t* cr, double w, double h) { button_face(cr, w, h, 48, GOLD.scaled(0.9), GOLD_DARK, 7); });
  add("hg_modal_band", 600, 80, [](cairo_t* cr, double w, double h) {
    rounded(cr, 1, 1, w - 2, h - 2, h / 2 - 1);
    vgrad(cr, 0, h, RED.scaled(1.15), RED_DARK);
    cairo_fill_preserve(cr);
    set(cr, GOLD);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
  });
  add("hg_group_dot", 18, 22, [](cairo_t* cr, double w, double h) {
    cairo_move_to(cr, w / 2, 1);
    cairo_line_to(cr, w - 1, h / 2);
    cairo_line_to(cr, w / 2, h - 1);
    cairo_line_to(cr, 1, h / 2);
    cairo_close_path(cr);
    set(cr, WHITE);  // tinted by the kit
    cairo_fill(cr);
  });
  add("hg_cell", 128, 128, [](cairo_t* cr, double w, double h) {
    rounded(cr, 3, 3, w - 6, h - 6, 14);
    set(cr, WOOD.scaled(1.4), 0.25);
    cairo_fill_preserve(cr);
    set(cr, WOOD, 0.7);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  });

  // Life bars: an empty bar per family and a fill per shade, the fill a
  // little smaller and centred in the empty bar.
  struct Family {
    const char* name;
    // Size of the empty bar in pixels; the fill's size is derived from it.
    int w, h;
  };
  for (const Family f : {Family{"small", 120, 18}, Family{"castle", 360, 30}, Family{"camp", 240, 24}}) {
    add(std::string("ig_bar_") + f.name + "_empty", f.w, f.h, [](cairo_t* cr, double w, double h) {
      rounded(cr, 0.5, 0.5, w - 1, h - 1, h / 2);
      set(cr, BLACK, 0.85);
      cairo_fill_preserve(cr);
      set(cr, WHITE, 0.9);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
    });
    // Border left around the fill: a sixth of the height in whole pixels, at least 2. The heights
    // 18, 30 and 24 give 3, 5 and 4, so the fills measure 114 x 12, 350 x 20 and 232 x 16. The
    // inset is built into the size of the fill's picture, so whatever lays the fill over the bar
    // has to centre it.
    const int inset = std::max(2, f.h / 6);
    for (int friendly = 1; friendly >= 0; --friendly)
      for (int rank = 0; rank < 3; ++rank) {
        const Rgb c = friendly ? ALLY[rank] : ENEMY[rank];
        add(std::string("ig_bar_") + f.name + "_" + (friendly ? "a" : "e") + std::to_string(rank), f.w - 2 * inset,
            f.h - 2 * inset, [c](cairo_t* cr, double w, double h) {
              rounded(cr, 0, 0, w, h, h / 2);
              vgrad(cr, 0, h, c.mixed(WHITE, 0.35), c.scaled(0.8));
              cairo_fill(cr);
              // A light strip across the upper part, scaled with the height. Its radius is half
              // its own height, which rounds its ends fully.
              rounded(cr, h * 0.3, h * 0.12, w - h * 0.6, h * 0.3, h * 0.15);
              set(cr, WHITE, 0.3);
              cairo_fill(cr);
            });
      }
  }
  // --- The home screen ---------------------------------------------------------
  // The sidebar strip along the left edge, stretched to the window's height.
  add("home_sidebar", 136, 540, [](cairo_t* cr, double w, double h) {
    // Nothing here varies with y, so the strip can be stretched in height without visible
    // distortion. The panel is slightly transparent, and its last 6 px are left for the gold edge.
    cairo_rectangle(cr, 0, 0, w - 6, h);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.04, 0.09, 0.26, 0.96);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.09, 0.19, 0.46, 0.92);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    cairo_fill(cr);
    cairo_rectangle(cr, w - 6, 0, 6, h);
    set(cr, GOLD_DARK);
    cairo_fill(cr);
    cairo_rectangle(cr, w - 5, 0, 2, h);
    set(cr, GOLD);
    cairo_fill(cr);
  });
  // Round medallions for the sidebar entries, each with its emblem.
  auto medallion = [](cairo_t* cr, double w, double h, const Rgb& body) {
    // Must be called before the emblem is drawn, since the discs cover the middle of the picture.
    // The emblem should stay within 41% of the width from the centre, where the coloured face ends
    // and the gold ring runs.
    cairo_arc(cr, w / 2, h / 2, w * 0.46, 0, 2 * M_PI);
    set(cr, GOLD_DARK);
    cairo_fill(cr);
    cairo_arc(cr, w / 2, h / 2, w * 0.41, 0, 2 * M_PI);
    vgrad(cr, h * 0.1, h * 0.9, body.scaled(1.35), body.scaled(0.75));
    cairo_fill(cr);
    cairo_arc(cr, w / 2, h / 2, w * 0.41, 0, 2 * M_PI);
    set(cr, GOLD, 0.9);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
  };
  add("icon_menu_skins", 128, 128, [medallion](cairo_t* cr, double w, double h) {
    medallion(cr, w, h, from255(150, 60, 170));
    // The crown is laid out as a path here; the gradient fill and the stroke below paint it. The
    // gold bar beneath it is separate, leaving a narrow gap.
    vh::tools::crown(cr, w * 0.26, h * 0.3, w * 0.48, h * 0.36, 0.25, 0.6);
    vgrad(cr, h * 0.3, h * 0.66, GOLD.mixed(WHITE, 0.4), GOLD_DARK);
    cairo_fill_preserve(cr);
    set(cr, WOOD_DARK);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_rectangle(cr, w * 0.26, h * 0.69, w * 0.48, h * 0.08);
    set(cr, GOLD);
    cairo_fill(cr);
  });
  add("icon_home_crest", 128, 128, [](cairo_t* cr, double w, double h) {
    shield_path(cr, w * 0.1, h * 0.04, w * 0.8, h * 0.92);
    set(cr, GOLD_DARK);
    cairo_fill(cr);
    shield_path(cr, w * 0.17, h * 0.11, w * 0.66, h * 0.78);
    vgrad(cr, h * 0.1, h * 0.9, BLUE.scaled(1.3), BLUE_DARK);
    cairo_fill(cr);
    // A small castle on the crest.
    set(cr, WHITE, 0.95);
    cairo_rectangle(cr, w * 0.32, h * 0.44, w * 0.36, h * 0.24);
    // Three battlements start at 32%, 46% and 60% of the width. Each is 8% wide, so the last ends
    // at 68%, flush with the right side of the wall.
    for (int i = 0; i < 3; ++i) cairo_rectangle(cr, w * (0.32 + 0.14 * i), h * 0.36, w * 0.08, h * 0.09);
    cairo_fill(cr);
    set(cr, BLUE_DARK);
    // With y pointing down, the angles from pi to 2 pi trace the upper half of a circle. Together
    // with the rectangle below it this makes an arched door; the same construction draws the gates
    // of the two castles in hg_vs.
    cairo_arc(cr, w * 0.5, h * 0.6, w * 0.06, M_PI, 2 * M_PI);
    cairo_rectangle(cr, w * 0.44, h * 0.6, w * 0.12, h * 0.08);
    cairo_fill(cr);
  });
  // Two people side by side, the far one paler: the social entry and the
  // population count.
  auto two_figures = [](cairo_t* cr, double w, double h) {
    // The paler figure is painted first so that the white one overlaps it and appears in front.
    // Each body is a half disc with its flat side down. Its top lies 12% of the size below the
    // centre of the head, whose radius is 10%, which leaves a thin gap for the neck.
    for (int k = 0; k < 2; ++k) {
      const double cx = w * (k == 0 ? 0.4 : 0.6), cy = h * (k == 0 ? 0.42 : 0.46);
      const double a = k == 0 ? 0.8 : 1.0;
      set(cr, k == 0 ? PARCHMENT.scaled(0.85) : WHITE, a);
      cairo_arc(cr, cx, cy, w * 0.1, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_arc(cr, cx, cy + h * 0.3, w * 0.18, M_PI, 2 * M_PI);
      cairo_fill(cr);
    }
  };
  add("icon_menu_social", 128, 128, [medallion, two_figures](cairo_t* cr, double w, double h) {
    medallion(cr, w, h, from255(40, 150, 90));
    two_figures(cr, w, h);
  });
  add("icon_menu_shop", 128, 128, [medallion](cairo_t* cr, double w, double h) {
    medallion(cr, w, h, from255(200, 110, 30));
    // A chest: lid and box, with a gold lock.
    rounded(cr, w * 0.26, h * 0.34, w * 0.48, h * 0.16, 8);
    set(cr, WOOD.scaled(1.3));
    cairo_fill_preserve(cr);
    set(cr, WOOD_DARK);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // The box starts where the lid ends, at half the height. Its outline reuses the 2.5 px line
    // width set for the lid, and the lock painted afterwards straddles the seam between them.
    cairo_rectangle(cr, w * 0.26, h * 0.5, w * 0.48, h * 0.2);
    set(cr, WOOD);
    cairo_fill_preserve(cr);
    set(cr, WOOD_DARK);
    cairo_stroke(cr);
    cairo_rectangle(cr, w * 0.45, h * 0.44, w * 0.1, h * 0.14);
    set(cr, GOLD);
    cairo_fill(cr);
  });
  add("menu_separator", 112, 12, [](cairo_t* cr, double w, double h) {
    set(cr, GOLD);
    cairo_rectangle(cr, 4, h / 2 - 1, w - 8, 2);
    cairo_fill(cr);
    // The half width of the diamond is h / 2, so it stays a square on its corner however long the
    // line is.
    cairo_move_to(cr, w / 2, 0);
    cairo_line_to(cr, w / 2 + h / 2, h / 2);
    cairo_line_to(cr, w / 2, h);
    cairo_line_to(cr, w / 2 - h / 2, h / 2);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
  add("icon_menu_arrow", 20, 28, [](cairo_t* cr, double w, double h) {
    cairo_move_to(cr, w - 2, 2);
    cairo_line_to(cr, 2, h / 2);
    cairo_line_to(cr, w - 2, h - 2);
    cairo_close_path(cr);
    set(cr, GOLD);
    cairo_fill_preserve(cr);
    set(cr, GOLD_DARK);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  });
  add("hg_notif", 48, 48, [](cairo_t* cr, double w, double h) {
    cairo_arc(cr, w / 2, h / 2, w * 0.47, 0, 2 * M_PI);
    set(cr, WHITE);
    cairo_fill(cr);
    cairo_arc(cr, w / 2, h / 2, w * 0.4, 0, 2 * M_PI);
    vgrad(cr, 0, h, RED.scaled(1.2), RED_DARK);
    cairo_fill(cr);
  });

  // Currency banners: the strip and the three money icons.
  add("money_banner", 256, 64, [](cairo_t* cr, double w, double h) {
    rounded(cr, 2, 4, w - 4, h - 8, (h - 8) / 2);
    set(cr, GOLD_DARK);
    cairo_fill(cr);
    rounded(cr, 5, 7, w - 10, h - 14, (h - 14) / 2);
    vgrad(cr, 7, h - 7, BLUE_DARK.scaled(1.5), BLUE_DARK.scaled(0.7));
    cairo_fill(cr);
  });
  // A stack of three gold coins: the gold currency and the match's gold.
  auto coin_stack = [](cairo_t* cr, double w, double h) {
    // The coins are painted from the bottom up, at 72%, 56% and 40% of the height, so each one
    // covers part of the coin under it.
    for (int i = 0; i < 3; ++i) {
      const double cy = h * (0.72 - 0.16 * i);
      cairo_save(cr);
      cairo_translate(cr, w / 2, cy);
      // Squashing a circle to 45% of its height gives a coin seen at an angle. cairo converts
      // points as they are added and does not save the path with the state, so the ellipse
      // survives the restore. The restore has to come before the gradient below, whose limits are
      // in picture units.
      cairo_scale(cr, 1, 0.45);
      cairo_arc(cr, 0, 0, w * 0.34, 0, 2 * M_PI);
      cairo_restore(cr);
      set(cr, GOLD_DARK);
      cairo_fill(cr);
      cairo_save(cr);
      // The bright face is the same ellipse raised by 4% of the height, 3.8 px at 96. The dark one
      // showing below it becomes the thickness of the coin.
      cairo_translate(cr, w / 2, cy - h * 0.04);
      cairo_scale(cr, 1, 0.45);
      cairo_arc(cr, 0, 0, w * 0.34, 0, 2 * M_PI);
      cairo_restore(cr);
      vgrad(cr, cy - h * 0.2, cy + h * 0.1, GOLD.mixed(WHITE, 0.5), GOLD);
      cairo_fill(cr);
    }
  };
  add("icon_money_gold", 96, 96, coin_stack);
  // Draws inside the given box rather than the whole picture, so the money icon and the podium
  // picture can share it.
  auto trophy = [](cairo_t* cr, double x, double y, double w, double h) {
    // Cup, handles, stem and foot in gold.
    cairo_move_to(cr, x + w * 0.2, y);
    cairo_line_to(cr, x + w * 0.8, y);
    cairo_curve_to(cr, x + w * 0.8, y + h * 0.45, x + w * 0.62, y + h * 0.55, x + w * 0.5, y + h * 0.56);
    cairo_curve_to(cr, x + w * 0.38, y + h * 0.55, x + w * 0.2, y + h * 0.45, x + w * 0.2, y);
    cairo_close_path(cr);
    // The stem and the two feet join the path of the cup, so one gradient runs from the rim to the
    // foot. They overlap slightly, which hides the joints.
    cairo_rectangle(cr, x + w * 0.45, y + h * 0.55, w * 0.1, h * 0.2);
    rounded(cr, x + w * 0.28, y + h * 0.74, w * 0.44, h * 0.12, 3);
    rounded(cr, x + w * 0.22, y + h * 0.86, w * 0.56, h * 0.12, 3);
    vgrad(cr, y, y + h, GOLD.mixed(WHITE, 0.45), GOLD_DARK);
    cairo_fill(cr);
    cairo_set_line_width(cr, w * 0.07);
    set(cr, GOLD_DARK);
    // The angles from pi / 2 to 3 pi / 2 go around the left side. The right handle runs the other
    // way, from pi / 2 down to -pi / 2, to bulge outwards as well. Each handle is stroked on its
    // own, as a shared path would join them with a line across the cup.
    cairo_arc(cr, x + w * 0.2, y + h * 0.18, w * 0.13, M_PI / 2, 3 * M_PI / 2);
    cairo_stroke(cr);
    cairo_arc_negative(cr, x + w * 0.8, y + h * 0.18, w * 0.13, M_PI / 2, -M_PI / 2);
    cairo_stroke(cr);
  };
  add("icon_money_trophy", 96, 96, [trophy](cairo_t* cr, double w, double h) { trophy(cr, w * 0.1, h * 0.1, w * 0.8, h * 0.8); });
  auto gem = [](cairo_t* cr, double x, double y, double w, double h) {
    cairo_move_to(cr, x + w * 0.25, y);
    cairo_line_to(cr, x + w * 0.75, y);
    cairo_line_to(cr, x + w, y + h * 0.32);
    cairo_line_to(cr, x + w * 0.5, y + h);
    cairo_line_to(cr, x, y + h * 0.32);
    cairo_close_path(cr);
    vgrad(cr, y, y + h, from255(150, 240, 255), from255(20, 120, 220));
    cairo_fill_preserve(cr);
    set(cr, from255(10, 60, 140));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // The facets: a line across the widest part and two lines meeting at the tip. They are thin
    // and translucent, so the gradient shows through.
    cairo_move_to(cr, x, y + h * 0.32);
    cairo_line_to(cr, x + w, y + h * 0.32);
    cairo_move_to(cr, x + w * 0.3, y + h * 0.32);
    cairo_line_to(cr, x + w * 0.5, y + h);
    cairo_line_to(cr, x + w * 0.7, y + h * 0.32);
    set(cr, WHITE, 0.55);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  };
  add("icon_money_gem", 96, 96, [gem](cairo_t* cr, double w, double h) { gem(cr, w * 0.12, h * 0.16, w * 0.76, h * 0.7); });

  // The right column: the gear and the news scroll.
  add("icon_options", 128, 128, [medallion](cairo_t* cr, double w, double h) {
    medallion(cr, w, h, BLUE);
    // The gear alternates between two radii, 38.4 and 28.2 px at 128, in sixteen steps, which
    // makes eight teeth.
    const double cx = w / 2, cy = h / 2, r_out = w * 0.3, r_in = w * 0.22;
    cairo_new_path(cr);
    for (int i = 0; i < 16; ++i) {
      const double a0 = i * M_PI / 8, r = (i % 2 == 0) ? r_out : r_in;
      // Each step draws an edge 0.40 rad wide, about the step of pi / 8 = 0.393, so the sides of
      // the teeth run almost straight towards the centre. On the empty path the first line_to acts
      // as a move_to.
      cairo_line_to(cr, cx + r * std::cos(a0 - 0.12), cy + r * std::sin(a0 - 0.12));
      cairo_line_to(cr, cx + r * std::cos(a0 + 0.28), cy + r * std::sin(a0 + 0.28));
    }
    cairo_close_path(cr);
    set(cr, PARCHMENT);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, w * 0.09, 0, 2 * M_PI);
    set(cr, BLUE_DARK);
    cairo_fill(cr);
  });
  add("icon_news", 128, 128, [medallion](cairo_t* cr, double w, double h) {
    medallion(cr, w, h, RED);
    rounded(cr, w * 0.3, h * 0.26, w * 0.4, h * 0.48, 6);
    set(cr, PARCHMENT);
    cairo_fill(cr);
    set(cr, WOOD, 0.8);
    // Four lines of writing, the last one shorter, like the end of a paragraph.
    for (int i = 0; i < 4; ++i) cairo_rectangle(cr, w * 0.36, h * (0.34 + 0.09 * i), w * (i == 3 ? 0.16 : 0.28), h * 0.035);
    cairo_fill(cr);
    cairo_arc(cr, w * 0.68, h * 0.3, w * 0.08, 0, 2 * M_PI);
    set(cr, GOLD);
    cairo_fill(cr);
  });

  // The play block's tab bands and its start area's word.
  vh::tools::play_block_pictures(add);
  auto info_disc = [](const Rgb& body) {
    // Copies the colour although body is a reference: the painter outlives the argument. dot and
    // page_bg below do the same for the same reason.
    return [body](cairo_t* cr, double w, double h) {
      cairo_arc(cr, w / 2, h / 2, w * 0.47, 0, 2 * M_PI);
      set(cr, WHITE);
      cairo_fill(cr);
      cairo_arc(cr, w / 2, h / 2, w * 0.4, 0, 2 * M_PI);
      vgrad(cr, 0, h, body.scaled(1.3), body.scaled(0.75));
      cairo_fill(cr);
      set(cr, WHITE);
      cairo_arc(cr, w / 2, h * 0.3, w * 0.07, 0, 2 * M_PI);
      cairo_fill(cr);
      rounded(cr, w * 0.44, h * 0.42, w * 0.12, h * 0.34, w * 0.04);
      cairo_fill(cr);
    };
  };
  add("btn_info_round", 64, 64, info_disc(BLUE));
  add("icon_info", 64, 64, info_disc(GOLD_DARK));

  // The match's status strip and unit cards: the clock, the population, the
  // gold and the bravery drop, drawn to read at about 24 px on dark wood.
  add("icon_clock", 64, 64, [](cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2;
    cairo_arc(cr, cx, cy, w * 0.46, 0, 2 * M_PI);
    set(cr, GOLD_DARK);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, w * 0.38, 0, 2 * M_PI);
    vgrad(cr, h * 0.1, h * 0.9, PARCHMENT.mixed(WHITE, 0.4), PARCHMENT.scaled(0.85));
    cairo_fill(cr);
    set(cr, WOOD_DARK);
    // i counts hours of 30 degrees in steps of three, so there are four marks, at 0, 90, 180 and
    // 270 degrees.
    for (int i = 0; i < 12; i += 3) {
      const double a = i * M_PI / 6;
      cairo_arc(cr, cx + w * 0.3 * std::cos(a), cy + w * 0.3 * std::sin(a), w * 0.035, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, w * 0.08);
    // Both hands start from the centre and are stroked together: the long one points straight up,
    // the short one a little past three. The red hub painted afterwards hides where they meet.
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx, cy - h * 0.26);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + w * 0.18, cy + h * 0.06);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, w * 0.06, 0, 2 * M_PI);
    set(cr, RED);
    cairo_fill(cr);
  });
  add("icon_pop", 64, 64, [two_figures](cairo_t* cr, double w, double h) {
    // The figures fill only the middle of their box: drawn 1.45 times larger.
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, 1.45, 1.45);
    // The figures span 22% to 78% of the width and 32% to 76% of the height, so their middle is at
    // 54% and not at half the height. cairo applies the last transform first: this moves that
    // middle to the origin, then come the scaling and the shift to the centre. The half width
    // grows from 28% to 40.6%, which still fits.
    cairo_translate(cr, -w / 2, -h * 0.54);
    two_figures(cr, w, h);
  });
  add("icon_gold", 64, 64, coin_stack);
  add("icon_drop", 48, 48, [](cairo_t* cr, double w, double h) {
    const Rgb body = from255(76, 153, 255);
    cairo_move_to(cr, w / 2, h * 0.04);
    cairo_curve_to(cr, w * 0.62, h * 0.3, w * 0.86, h * 0.46, w * 0.86, h * 0.64);
    // The arc runs from 0 to pi through the bottom, because y points down. It starts exactly where
    // the first curve ends, at 86% of the width, and ends where the second begins, at 14%, so the
    // outline has no steps.
    cairo_arc(cr, w / 2, h * 0.64, w * 0.36, 0, M_PI);
    cairo_curve_to(cr, w * 0.14, h * 0.46, w * 0.38, h * 0.3, w / 2, h * 0.04);
    cairo_close_path(cr);
    vgrad(cr, 0, h, body.mixed(WHITE, 0.35), BLUE_DARK.scaled(1.4));
    cairo_fill_preserve(cr);
    set(cr, BLUE_DARK);
    cairo_set_line_width(cr, w * 0.06);
    cairo_stroke(cr);
    cairo_arc(cr, w * 0.38, h * 0.66, w * 0.09, 0, 2 * M_PI);
    set(cr, WHITE, 0.7);
    cairo_fill(cr);
  });

  // The onboarding: the slides' pictures and the page dots.
  add("hg_vs", 220, 180, [](cairo_t* cr, double w, double h) {
    // One castle per side in the middle shade of its colours: the ally covers 4% to 40% of the
    // width and the enemy 60% to 96%, mirrored around the centre. Four battlements at a pitch of
    // 10%, each 6% wide, end flush with the wall.
    for (int s = 0; s < 2; ++s) {
      const Rgb c = s == 0 ? ALLY[1] : ENEMY[1];
      const double x = s == 0 ? w * 0.04 : w * 0.6;
      set(cr, c.scaled(0.6));
      cairo_rectangle(cr, x, h * 0.45, w * 0.36, h * 0.42);
      for (int i = 0; i < 4; ++i) cairo_rectangle(cr, x + i * w * 0.1, h * 0.37, w * 0.06, h * 0.09);
      cairo_fill(cr);
      set(cr, c);
      cairo_rectangle(cr, x + w * 0.03, h * 0.49, w * 0.3, h * 0.34);
      cairo_fill(cr);
      set(cr, BLACK, 0.5);
      cairo_arc(cr, x + w * 0.18, h * 0.72, w * 0.06, M_PI, 2 * M_PI);
      cairo_rectangle(cr, x + w * 0.12, h * 0.72, w * 0.12, h * 0.11);
      cairo_fill(cr);
    }
    // The clash between them: a burst.
    cairo_new_path(cr);
    for (int i = 0; i < 16; ++i) {
      // Alternating radii of 33 and 15.4 px give a star with eight points. Both axes use w, so it
      // stays round in a picture that is wider than high. It is painted last, as its tips reach
      // over the inner edges of the castles.
      const double a = i * M_PI / 8, r = i % 2 ? w * 0.07 : w * 0.15;
      cairo_line_to(cr, w / 2 + r * std::cos(a), h * 0.42 + r * std::sin(a));
    }
    cairo_close_path(cr);
    set(cr, GOLD);
    cairo_fill_preserve(cr);
    set(cr, RED_DARK);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  });
  add("hg_ladder_trophy", 220, 180, [trophy](cairo_t* cr, double w, double h) {
    // Left edge and top of each step as parts of the picture. The steps are 28% wide and touch one
    // another. The middle one is the highest, then the left, then the right, and their bottoms
    // line up at 98%.
    const double steps[3][2] = {{0.08, 0.66}, {0.36, 0.52}, {0.64, 0.74}};
    for (int i = 0; i < 3; ++i) {
      rounded(cr, w * steps[i][0], h * steps[i][1], w * 0.28, h * (0.98 - steps[i][1]), 6);
      vgrad(cr, h * steps[i][1], h, BLUE.scaled(1.2), BLUE_DARK);
      cairo_fill(cr);
    }
    // The trophy's box ends at half the height, just above the middle step's top at 52%, and lies
    // inside that step's width of 36% to 64%. Move the two together.
    trophy(cr, w * 0.37, h * 0.04, w * 0.26, h * 0.46);
  });
  auto dot = [](const Rgb& c) {
    return [c](cairo_t* cr, double w, double h) {
      cairo_arc(cr, w / 2, h / 2, w * 0.46, 0, 2 * M_PI);
      set(cr, WHITE);
      cairo_fill(cr);
      cairo_arc(cr, w / 2, h / 2, w * 0.34, 0, 2 * M_PI);
      set(cr, c);
      cairo_fill(cr);
    };
  };
  add("hg_online", 32, 32, dot(from255(70, 210, 80)));
  add("hg_offline", 32, 32, dot(from255(120, 130, 150)));
  // The tutorial banner's background (laid twice: a deep blue glass).
  add("ig_info_bg", 440, 75, [](cairo_t* cr, double w, double h) {
    // One layer covers 78% of what lies behind it; two laid over each other cover 1 - 0.22 * 0.22,
    // about 95%.
    rounded(cr, 1, 1, w - 2, h - 2, 14);
    set(cr, BLUE_DARK.scaled(0.8), 0.78);
    cairo_fill_preserve(cr);
    set(cr, GOLD, 0.8);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  });

  // The pages' back flag and backgrounds.
  add("hg_back", 220, 88, [](cairo_t* cr, double w, double h) {
    cairo_move_to(cr, 4, h / 2);
    cairo_line_to(cr, h * 0.5, 6);
    cairo_line_to(cr, w - 6, 6);
    cairo_line_to(cr, w - 26, h / 2);
    cairo_line_to(cr, w - 6, h - 6);
    cairo_line_to(cr, h * 0.5, h - 6);
    cairo_close_path(cr);
    set(cr, GOLD_DARK);
    cairo_set_line_width(cr, 6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The 6 px outline is stroked before the fill, which then covers its inner half and leaves a
    // clean 3 px rim outside the red.
    cairo_stroke_preserve(cr);
    vgrad(cr, 6, h - 6, RED.scaled(1.2), RED_DARK);
    cairo_fill(cr);
    // An arrow pointing back.
    set(cr, WHITE);
    // The shaft ends at 70% of the width, 154 px, well clear of the notch that cuts into the right
    // side as far as x 194.
    cairo_move_to(cr, h * 0.55, h / 2);
    cairo_line_to(cr, h * 0.95, h * 0.24);
    cairo_line_to(cr, h * 0.95, h * 0.4);
    cairo_line_to(cr, w * 0.7, h * 0.4);
    cairo_line_to(cr, w * 0.7, h * 0.6);
    cairo_line_to(cr, h * 0.95, h * 0.6);
    cairo_line_to(cr, h * 0.95, h * 0.76);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
  auto page_bg = [](const Rgb& top, const Rgb& bottom) {
    return [top, bottom](cairo_t* cr, double w, double h) {
      vgrad(cr, 0, h, top, bottom);
      cairo_rectangle(cr, 0, 0, w, h);
      cairo_fill(cr);
      // Soft diagonal bands, like hangings on a hall's wall.
      set(cr, WHITE, 0.05);
      vh::tools::diagonal_bands(cr, h, w / 8, w / 16, h * 0.5, -4, 14);
      cairo_fill(cr);
    };
  };
  add("hg_shop_bg", 1920, 1080, page_bg(from255(110, 50, 30), from255(40, 16, 10)));
  add("hg_skin_bg", 1920, 1080, page_bg(from255(40, 60, 130), from255(12, 18, 50)));

  // The player card: the plate, the banderole and frame of every tier and of
  // the unplaced state (blue), the mode dots and the experience fill.
  add("avatar_plate", 432, 78, [](cairo_t* cr, double w, double h) {
    rounded(cr, 2, 2, w - 4, h - 4, 18);
    set(cr, GOLD_DARK);
    cairo_fill(cr);
    rounded(cr, 5, 5, w - 10, h - 10, 15);
    vgrad(cr, 5, h - 5, BLUE.scaled(0.9), BLUE_DARK.scaled(0.8));
    cairo_fill(cr);
  });
  // The banderole carries the grade text in the tier's ink (white when
  // unplaced): light ribbons under the dark inks of bronze, silver and gold,
  // a deep one under the pale ink of master, so the grade reads at a glance.
  struct TierSet {
    // Appended to the picture names. It is empty for the unplaced state, whose pictures therefore
    // have the bare names avatar_banderole and avatar_frame.
    std::string suffix;
    // Colour of the frame and the point, and of the outline of the ribbon.
    Rgb c;
    Rgb ribbon;
  };
  const Rgb RIBBONS[4] = {from255(246, 214, 178), from255(236, 239, 245), from255(255, 242, 196), from255(34, 42, 96)};
  std::vector<TierSet> sets{{"", from255(60, 110, 220), from255(40, 80, 190)}};
  // Follows the order of TIERS, after the unplaced set. The five sets give five ribbons and five
  // frames.
  for (int t = 0; t < 4; ++t) sets.push_back({std::string("_") + TIERS[t], TIER_COLORS[t], RIBBONS[t]});
  for (const TierSet& s : sets) {
    // Copies for the painters, because sets is gone by the time they run.
    const Rgb c = s.c, band = s.ribbon;
    add("avatar_banderole" + s.suffix, 300, 38, [c, band](cairo_t* cr, double w, double h) {
      // Both ends are cut in by 16 px like a swallowtail, so 268 of the 300 px remain free for
      // text at mid height.
      cairo_move_to(cr, 0, 2);
      cairo_line_to(cr, w, 2);
      cairo_line_to(cr, w - 16, h / 2);
      cairo_line_to(cr, w, h - 2);
      cairo_line_to(cr, 0, h - 2);
      cairo_line_to(cr, 16, h / 2);
      cairo_close_path(cr);
      vgrad(cr, 0, h, band.mixed(WHITE, 0.15), band.scaled(0.92));
      cairo_fill_preserve(cr);
      set(cr, c.scaled(0.45));
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    });
    add("avatar_frame" + s.suffix, 128, 128, [c](cairo_t* cr, double w, double h) {
      // With the even-odd rule the area inside both boxes counts as outside, which leaves a
      // transparent window for the portrait. The default rule could fill the window as well. Both
      // boxes must be in the path before the fill.
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      rounded(cr, 1, 1, w - 2, h - 2, 20);
      rounded(cr, w * 0.08, h * 0.08, w * 0.84, h * 0.84, 12);
      vgrad(cr, 0, h, c.mixed(WHITE, 0.35), c.scaled(0.6));
      cairo_fill(cr);
      // The window's box is traced again, since the fill has cleared the path, to give its edge a
      // dark line.
      rounded(cr, w * 0.08, h * 0.08, w * 0.84, h * 0.84, 12);
      set(cr, c.scaled(0.4));
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    });
    // The unplaced state has no point picture, so there are four of these.
    if (!s.suffix.empty())
      add("avatar_point" + s.suffix, 16, 16, [c](cairo_t* cr, double w, double h) {
        cairo_move_to(cr, w / 2, 1);
        cairo_line_to(cr, w - 1, h / 2);
        cairo_line_to(cr, w / 2, h - 1);
        cairo_line_to(cr, 1, h / 2);
        cairo_close_path(cr);
        set(cr, c.mixed(WHITE, 0.2));
        cairo_fill_preserve(cr);
        set(cr, c.scaled(0.4));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
      });
  }
  add("avatar_xp_fill", 330, 22, [](cairo_t* cr, double w, double h) {
    rounded(cr, 0, 0, w, h, h / 2);
    vgrad(cr, 0, h, from255(150, 240, 110), from255(40, 150, 40));
    cairo_fill(cr);
    rounded(cr, h * 0.3, h * 0.12, w - h * 0.6, h * 0.3, h * 0.15);
    set(cr, WHITE, 0.35);
    cairo_fill(cr);
  });
  // The hero, play and end-of-match pages.
  vh::tools::page_pictures(add);
  // The match screen's panels.
  vh::tools::hud_pictures(add);
  // The skins page.
  vh::tools::skins_pictures(add);
  // The names added by these calls share the ui folder with those above and must differ from them.
  vh::tools::meta_pictures(add);
  return out;
}

}  // namespace

// Exit codes: 0 for success or a help request, 1 when a folder, picture or family cannot be made,
// 2 for wrong arguments. The first failure ends the run and leaves the files written so far in
// place.
int main(int argc, char** argv) {
  const char* usage = "asset_gen <out folder> [<data folder>]";
  const std::vector<std::string> args = vh::CliArgs::args_of(argc, argv);
  if (vh::CliArgs::answer_help({}, args, usage,
                               "Draws every interface picture as PNG files under <out folder>/ui, and every king and\n"
                               "banner piece the catalogues of <data folder> name (default: the packaged data)."))
    return 0;
  std::string error;
  std::vector<std::string> folders;
  // The plain arguments land in folders; a message in error means the command line was refused.
  vh::CliArgs::parse_strict({}, args, error, folders);
  if (!error.empty()) {
    std::cerr << "asset_gen: " << error << "\n";
    return 2;
  }
  if (folders.size() != 1 && folders.size() != 2) {
    std::cerr << "usage: " << usage << "   (--help for help)\n";
    return 2;
  }
  const fs::path ui = fs::path(folders[0]) / "ui";
  std::error_code ec;
  // A folder that already exists is no error here, so the tool can run again over its earlier
  // output.
  fs::create_directories(ui, ec);
  if (ec) {
    std::cerr << "asset_gen: cannot create " << ui << ": " << ec.message() << "\n";
    return 1;
  }
  int written = 0;
  for (const Picture& p : pictures()) {
    // The surface starts fully transparent, so whatever a painter leaves untouched stays
    // see-through in the PNG. One surface exists at a time; the largest, 1920 x 1080 at 4 bytes a
    // pixel, takes about 8.3 MB.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.w, p.h);
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    p.draw(cr, p.w, p.h);
    cairo_destroy(cr);
    const std::string path = (ui / (p.name + ".png")).string();
    const cairo_status_t st = cairo_surface_write_to_png(s, path.c_str());
    // Released before the status is looked at, so the failing path does not leak it.
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS) {
      std::cerr << "asset_gen: cannot write " << path << ": " << cairo_status_to_string(st) << "\n";
      return 1;
    }
    ++written;
  }
  // The maps come from VH_MAPS_DIR, not from the data folder argument. This step reports its own
  // failures, so main just passes on the exit code.
  if (!vh::art::draw_match_art(folders[0], VH_MAPS_DIR)) return 1;
  // The count covers the list from pictures(), not the match art drawn just before or the cosmetic
  // pieces that follow.
  std::cout << "[assets] " << written << " interface pictures in " << ui.string() << "\n";
  const fs::path data = folders.size() == 2 ? fs::path(folders[1]) : fs::path(vh::packaged_data_dir());
  // A negative result means failure; zero is accepted.
  if (vh::tools::draw_cosmetics(folders[0], data) < 0) return 1;
  // The lettering's fonts came through fontconfig: its caches go now.
  cairo_debug_reset_static_data();
  FcFini();
  return 0;
}
