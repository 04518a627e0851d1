/*
 * Paints the pictures of a match with cairo and writes them as PNG files, with a small JSON
 * description beside each walk sheet. draw_match_art reads the map files and hands Output a paint
 * callback for each picture; Output gives it a fresh surface, runs it and saves the result. The
 * painters work in fixed coordinates of their own, and callers set the translation and scale
 * first, so one figure serves sheets, icons, cards and portraits. Random details come from
 * generators with fixed seeds or seeds taken from the map's id, so a rerun paints the same. The
 * first error sticks in Output: later writes do nothing and the final result is false.
 */
#include "tools/MapArt.h"

#include <cairo.h>

#include <array>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/SplitMix64.h"
#include "core/Value.h"
#include "core/WholeFile.h"
#include "tools/cairo_shapes.h"
#include "tools/palette.h"

namespace vh::art {
namespace {

namespace fs = std::filesystem;

// --- paint helpers --------------------------------------------------------------------------

// The map's colours; shapes from the shared header.
using namespace tools::palette::maps;
using tools::ellipse;
using tools::Rgb;
using tools::rounded;
using tools::set;

// Adds a closed polygon to the current path and paints nothing; the caller fills or shades it. A
// path left over from before is not cleared and would be painted along with it.
void poly(cairo_t* cr, std::initializer_list<std::pair<double, double>> pts) {
  cairo_new_sub_path(cr);
  bool first = true;
  for (auto [x, y] : pts) {
    if (first) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
    first = false;
  }
  cairo_close_path(cr);
}

/// Fills the current path with a vertical gradient from `c` lit to `c`
/// shaded between y0 and y1, then outlines it in ink `lw` wide.
void shade(cairo_t* cr, const Rgb& c, double y0, double y1, double lw, double alpha = 1.0) {
  // The gradient runs in the current user space, so y0 and y1 should match the shape's top and
  // bottom. Cairo extends a gradient's end colours, so parts of the shape outside that range stay
  // plainly lit or plainly shaded. The path is used up afterwards; to paint the same shape again
  // it has to be built again.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  const Rgb top = c.mixed(WHITE, 0.22), bottom = c.scaled(0.72);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, alpha);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, alpha);
  cairo_set_source(cr, p);
  // The context holds its own reference to the source, so the pattern can be released before the
  // fill.
  cairo_pattern_destroy(p);
  if (lw > 0) {
    // A plain fill would clear the path and leave nothing for the outline to follow.
    cairo_fill_preserve(cr);
    set(cr, INK, alpha);
    cairo_set_line_width(cr, lw);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
}

/// A thick stroke with an ink rim: a limb, a pole, a blade.
void limb(cairo_t* cr, double x0, double y0, double x1, double y1, double w, const Rgb& c, double rim = 2.5) {
  // The line is stroked twice, first in ink and wider, then in its colour. With w = 10 and rim = 2
  // the ink is 14 wide and 2 shows on each side. A stroke clears the path, so the line is laid
  // down again for the second pass. The round cap and the last line width stay set in the context.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  set(cr, INK);
  cairo_set_line_width(cr, w + 2 * rim);
  cairo_stroke(cr);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  set(cr, c);
  cairo_set_line_width(cr, w);
  cairo_stroke(cr);
}

/// A soft round shadow on the ground.
void ground_shadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
  // A circle of radius 1 is stretched to rx by ry, so one round gradient fades evenly in both
  // directions. The restore undoes the stretch, otherwise whatever is painted next would be
  // squashed as well. The path should be empty on entry, since the arc would join onto an open
  // one.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, alpha);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

/// A highlight along the top of a shape: the kit's glossy shine.
void shine(cairo_t* cr, double x, double y, double w, double h) {
  // A corner radius of half the height makes both ends fully round.
  rounded(cr, x, y, w, h, h / 2);
  set(cr, WHITE, 0.25);
  cairo_fill(cr);
}

// --- output ---------------------------------------------------------------------------------

class Output {
 public:
  // Collects the files written under one root and keeps the first error. Callers may therefore
  // ignore the result of a single png or text call and ask ok() once at the end.
  explicit Output(fs::path root) : root_(std::move(root)) {}

  bool png(const fs::path& rel, int w, int h, const std::function<void(cairo_t*)>& draw) {
    if (!ok_) return false;
    if (!make_parent(rel)) return false;
    // A new image surface starts fully transparent, so whatever the painter leaves out stays
    // see-through. Every picture has its own context, so transforms, clips and line settings left
    // by one painter cannot reach the next.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    draw(cr);
    cairo_destroy(cr);
    const std::string path = (root_ / rel).string();
    // Cairo reports a surface it could not create through its status and not as a null pointer, so
    // a bad size or lack of memory also comes out here as a failed write.
    const cairo_status_t st = cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS) return fail("cannot write " + path + ": " + cairo_status_to_string(st));
    ++count_;
    return true;
  }

  bool text(const fs::path& rel, const std::string& body) {
    if (!ok_ || !make_parent(rel)) return false;
    const fs::path path = root_ / rel;
    // Binary mode keeps the line ends as they are in the string on any platform, and trunc
    // replaces an older file completely.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << body;
    // Flushing pushes the buffered bytes out, so a full disk is noticed here and not silently in
    // the destructor.
    if (!out.flush()) return fail("cannot write " + path.string());
    ++count_;
    return true;
  }

  // Prints the first reason and stays quiet afterwards, so one broken folder does not produce a
  // long list of messages. It returns false so that callers can write return fail(...).
  bool fail(const std::string& why) {
    if (ok_) std::cerr << "asset_gen: " << why << "\n";
    ok_ = false;
    return false;
  }
  bool ok() const { return ok_; }
  int count() const { return count_; }
  const fs::path& root() const { return root_; }

 private:
  bool make_parent(const fs::path& rel) {
    std::error_code ec;
    // A directory that already exists is no error, so a rerun into the same root works.
    fs::create_directories((root_ / rel).parent_path(), ec);
    if (ec) return fail("cannot create " + (root_ / rel).parent_path().string() + ": " + ec.message());
    return true;
  }
  fs::path root_;
  int count_ = 0;
  bool ok_ = true;
};

// --- castles and camps ------------------------------------------------------------------------

/// A round tower standing on `base`, `w` wide, with a cone roof.
void tower(cairo_t* cr, double cx, double base, double w, double h, const Rgb& roof) {
  // The height h covers the shaft alone; the roof rises a further 1.15 w above it. With base 335,
  // w 70 and h 150 the shaft's top is at 185 and the roof's tip at 104.5, so leave that room
  // above.
  const double top = base - h;
  cairo_new_path(cr);
  cairo_move_to(cr, cx - w / 2, top);
  cairo_line_to(cr, cx - w / 2, base);
  // The control points lie below the base, which bends the foot downward and makes the shaft look
  // round.
  cairo_curve_to(cr, cx - w / 4, base + w * 0.18, cx + w / 4, base + w * 0.18, cx + w / 2, base);
  cairo_line_to(cr, cx + w / 2, top);
  cairo_close_path(cr);
  shade(cr, STONE, top, base, 4);
  // Stone courses.
  set(cr, STONE_DARK, 0.55);
  cairo_set_line_width(cr, 2);
  // The courses are gathered in one path and stroked once, so they share one translucent coat. For
  // a shaft from 185 to 335 they lie at 207, 229 and so on to 317; the end condition keeps them
  // clear of the foot.
  for (double y = top + 22; y < base - 6; y += 22) {
    cairo_move_to(cr, cx - w / 2 + 3, y);
    cairo_line_to(cr, cx + w / 2 - 3, y);
  }
  cairo_stroke(cr);
  // A window.
  rounded(cr, cx - w * 0.1, top + h * 0.32, w * 0.2, h * 0.22, w * 0.1);
  set(cr, INK, 0.85);
  cairo_fill(cr);
  // The roof, overhanging.
  poly(cr, {{cx - w * 0.66, top + 6}, {cx, top - w * 1.15}, {cx + w * 0.66, top + 6}});
  shade(cr, roof, top - w * 1.15, top + 6, 4);
  // A narrow light sliver left of the ridge gives the cone its shine.
  poly(cr, {{cx - w * 0.2, top - w * 0.45}, {cx, top - w * 1.05}, {cx - w * 0.05, top - w * 0.3}});
  set(cr, WHITE, 0.28);
  cairo_fill(cr);
}

/// A pennant on a pole whose foot is (x, y).
void pennant(cairo_t* cr, double x, double y, double h, const Rgb& c) {
  // The cloth hangs to the right of the pole, between its top and 30 percent of its height below
  // that.
  limb(cr, x, y, x, y - h, 4, WOOD_DARK, 2);
  poly(cr, {{x + 2, y - h}, {x + h * 0.55, y - h * 0.86}, {x + 2, y - h * 0.7}});
  shade(cr, c, y - h, y - h * 0.7, 3);
}

/// A wall segment with battlements, from x0 to x1, its foot at `base`.
void wall(cairo_t* cr, double x0, double x1, double base, double h) {
  cairo_rectangle(cr, x0, base - h, x1 - x0, h);
  shade(cr, STONE, base - h, base, 4);
  const double step = 28;
  // The battlements are 16 wide, one every 28, which leaves gaps of 12. The condition admits a
  // block only if it fits whole: from 235 to 565 the first starts at 239 and the last at 547,
  // ending at 563. Each reaches 2 below the wall's top, so no seam shows between them.
  for (double x = x0 + 4; x + 16 < x1; x += step) {
    cairo_rectangle(cr, x, base - h - 14, 16, 16);
    shade(cr, STONE, base - h - 14, base - h, 3);
  }
  set(cr, STONE_DARK, 0.5);
  cairo_set_line_width(cr, 2);
  for (double y = base - h + 20; y < base - 4; y += 20) {
    cairo_move_to(cr, x0 + 3, y);
    cairo_line_to(cr, x1 - 3, y);
  }
  cairo_stroke(cr);
}

/// A castle (800 × 640; its node at the middle) with roofs in a team colour.
void draw_castle(cairo_t* cr, const Rgb& team) {
  // The mound it stands on, with a grass rim.
  ground_shadow(cr, 400, 470, 390, 170, 0.35);
  // Everything is painted from back to front, because later shapes simply cover earlier ones.
  // Moving the keep after the front wall, for instance, would put it in front of the gate.
  ellipse(cr, 400, 440, 360, 150);
  shade(cr, EARTH, 290, 590, 5);
  // The second ellipse is smaller and lies 10 higher, so the edge of the first remains visible as
  // the mound's rim.
  ellipse(cr, 400, 430, 330, 125);
  set(cr, EARTH.mixed(WHITE, 0.18));
  cairo_fill(cr);
  // Back wall between the back towers, then the towers behind the keep.
  wall(cr, 235, 565, 330, 70);
  tower(cr, 230, 335, 70, 150, team);
  tower(cr, 570, 335, 70, 150, team);
  // The keep.
  cairo_rectangle(cr, 320, 200, 160, 190);
  shade(cr, STONE, 200, 390, 5);
  for (double x : {345.0, 455.0}) {
    rounded(cr, x - 12, 240, 24, 40, 12);
    set(cr, INK, 0.85);
    cairo_fill(cr);
  }
  poly(cr, {{300, 206}, {400, 78}, {500, 206}});
  shade(cr, team, 78, 206, 5);
  poly(cr, {{372, 150}, {400, 98}, {392, 170}});
  set(cr, WHITE, 0.3);
  cairo_fill(cr);
  pennant(cr, 400, 84, 70, team);
  // Front wall with its gate, and the front towers.
  wall(cr, 190, 610, 480, 95);
  cairo_new_path(cr);
  // The gate's arch is the upper half of a circle. Cairo's angles run clockwise because y points
  // down, so from M_PI to 2 * M_PI the arc goes from (360, 420) over (400, 380) to (440, 420).
  cairo_move_to(cr, 360, 480);
  cairo_line_to(cr, 360, 420);
  cairo_arc(cr, 400, 420, 40, M_PI, 2 * M_PI);
  cairo_line_to(cr, 440, 480);
  cairo_close_path(cr);
  shade(cr, WOOD, 380, 480, 4);
  set(cr, GOLD_DARK);
  cairo_set_line_width(cr, 4);
  for (double y : {430.0, 455.0}) {
    cairo_move_to(cr, 362, y);
    cairo_line_to(cr, 438, y);
  }
  cairo_stroke(cr);
  tower(cr, 185, 500, 96, 190, team);
  tower(cr, 615, 500, 96, 190, team);
  // A team shield over the gate.
  cairo_new_path(cr);
  // The shield is painted last, over the keep, and its point ends at y = 398, above the gate's
  // arch.
  cairo_move_to(cr, 380, 352);
  cairo_line_to(cr, 420, 352);
  cairo_line_to(cr, 420, 372);
  cairo_curve_to(cr, 420, 388, 404, 396, 400, 398);
  cairo_curve_to(cr, 396, 396, 380, 388, 380, 372);
  cairo_close_path(cr);
  shade(cr, team, 352, 398, 3);
}

/// A camp (400 × 320; its node at the middle): palisade, tents and a
/// pennant in a team colour.
void draw_camp(cairo_t* cr, const Rgb& team) {
  ground_shadow(cr, 200, 215, 195, 95, 0.3);
  ellipse(cr, 200, 200, 180, 85);
  shade(cr, EARTH, 115, 285, 4);
  // Back stakes.
  for (int i = 0; i <= 12; ++i) {
    // Angles from M_PI to 2 * M_PI have a negative sine, which is the far half of the ring. These
    // stakes come before the tents and the near half after them, so the tents stand inside the
    // palisade.
    const double a = M_PI + M_PI * i / 12.0;
    const double x = 200 + 170 * std::cos(a), y = 195 + 78 * std::sin(a);
    limb(cr, x, y, x, y - 46, 10, WOOD, 2);
  }
  // Two tents and a fire.
  auto tent = [&](double cx, double base, double w, double h) {
    // One shape in three layers: the cloth in the team's colour, the dark entrance, and a light
    // streak left of the ridge. The point (cx, base) is the middle of the tent's foot.
    poly(cr, {{cx - w / 2, base}, {cx, base - h}, {cx + w / 2, base}});
    shade(cr, team, base - h, base, 4);
    poly(cr, {{cx - w * 0.12, base}, {cx, base - h * 0.55}, {cx + w * 0.12, base}});
    set(cr, INK, 0.75);
    cairo_fill(cr);
    poly(cr, {{cx - w * 0.08, base - h * 0.62}, {cx, base - h}, {cx - w * 0.3, base - h * 0.3}});
    set(cr, WHITE, 0.3);
    cairo_fill(cr);
  };
  tent(140, 200, 120, 100);
  tent(262, 188, 104, 88);
  ellipse(cr, 205, 228, 24, 10);
  set(cr, INK, 0.6);
  cairo_fill(cr);
  poly(cr, {{190, 228}, {205, 196}, {220, 228}});
  shade(cr, Rgb{1.0, 0.55, 0.1}, 196, 228, 2);
  pennant(cr, 318, 200, 110, team);
  // Front stakes.
  for (int i = 1; i < 12; ++i) {
    // Only i from 1 to 11 is used, because the ring's two ends already carry stakes from the back
    // half.
    const double a = M_PI * i / 12.0;
    const double x = 200 + 176 * std::cos(a), y = 205 + 82 * std::sin(a);
    // This leaves out just the stake at i = 6, where x is 200. Its neighbours lie about 46 to
    // either side and stay, and the gap between them is the entrance.
    if (std::abs(x - 200) < 30) continue;  // the way in
    limb(cr, x, y, x, y - 40, 11, WOOD.scaled(1.1), 2);
    poly(cr, {{x - 5.5, y - 40}, {x, y - 52}, {x + 5.5, y - 40}});
    shade(cr, WOOD.scaled(1.1), y - 52, y - 40, 2);
  }
}

// --- buildings --------------------------------------------------------------------------------

/// A little house: walls from x0 to x1 standing on `base`, a gable roof.
void house(cairo_t* cr, double x0, double x1, double base, double h, const Rgb& walls, const Rgb& roof) {
  // The roof overhangs by a tenth of the width on each side and rises 0.45 of the width above the
  // walls. For a house from 100 to 300 with base 280 and height 120, the walls end at 160, the
  // eaves reach from 80 to 320 and the ridge is at 70.
  cairo_rectangle(cr, x0, base - h, x1 - x0, h);
  shade(cr, walls, base - h, base, 4);
  const double mid = (x0 + x1) / 2, w = x1 - x0;
  poly(cr, {{x0 - w * 0.1, base - h + 4}, {mid, base - h - w * 0.45}, {x1 + w * 0.1, base - h + 4}});
  shade(cr, roof, base - h - w * 0.45, base - h + 4, 4);
}

/// The six building kinds, 400 × 360, the building's place at the middle.
/// Warm neutral colours: the map view tints a foe's buildings red.
void draw_building(cairo_t* cr, const std::string& kind) {
  // A kind that matches none of the branches below gets just this shadow and the paved ground,
  // without an error.
  ground_shadow(cr, 200, 300, 180, 55, 0.35);
  // The rampart and the tower lay down earth of their own in a different size, so the shared
  // paving is left out for them.
  if (kind != "rampart" && kind != "tower") {
    ellipse(cr, 200, 282, 175, 62);
    shade(cr, STONE.mixed(EARTH, 0.5), 220, 344, 4);
  }
  if (kind == "market") {
    // A stall under a striped awning, crates and a heap of gold.
    cairo_rectangle(cr, 90, 190, 220, 90);
    shade(cr, WOOD, 190, 280, 4);
    for (double x : {96.0, 296.0}) limb(cr, x, 280, x, 130, 9, WOOD_DARK, 2);
    for (int i = 0; i < 6; ++i) {
      const double x = 76 + i * 41.3;
      poly(cr, {{x, 170}, {x + 20, 100}, {x + 41.3, 100}, {x + 41.3 + 0, 170}});
      shade(cr, i % 2 ? CLOTH : Rgb{0.95, 0.72, 0.2}, 100, 170, 3);
    }
    for (int i = 0; i < 6; ++i) {  // the scalloped edge
      // Each half circle hangs below one stripe: its centre 96.6 is the first stripe's left edge
      // 76 plus the radius 20.6. The colours alternate by the same rule as the stripes, so each
      // scallop matches the stripe above it.
      cairo_new_sub_path(cr);
      cairo_arc(cr, 96.6 + i * 41.3, 170, 20.6, 0, M_PI);
      shade(cr, i % 2 ? CLOTH : Rgb{0.95, 0.72, 0.2}, 170, 190, 3);
    }
    cairo_rectangle(cr, 60, 240, 56, 50);
    shade(cr, WOOD.scaled(1.2), 240, 290, 3);
    for (int i = 0; i < 7; ++i) {
      // The heap has two rows: four coins 18 apart, then three more, 9 to the right and 14 higher,
      // so the upper ones sit over the gaps of the lower ones.
      ellipse(cr, 250 + (i % 4) * 18 - (i / 4) * -9, 268 - (i / 4) * 14, 14, 7);
      shade(cr, GOLD, 250, 280, 2);
    }
  } else if (kind == "forge") {
    // A stone smithy with its chimney and glowing hearth, an anvil before it.
    house(cr, 100, 300, 280, 120, STONE, Rgb{0.45, 0.3, 0.25});
    cairo_rectangle(cr, 250, 70, 40, 110);
    shade(cr, STONE_DARK, 70, 180, 4);
    // The puffs rise, drift to the right, grow and fade: radius 16, 21, 26 at opacity 0.5, 0.38,
    // 0.26.
    for (int i = 0; i < 3; ++i) {
      cairo_arc(cr, 270 + i * 14, 52 - i * 18, 16 + i * 5, 0, 2 * M_PI);
      set(cr, Rgb{0.55, 0.55, 0.58}, 0.5 - i * 0.12);
      cairo_fill(cr);
    }
    rounded(cr, 150, 200, 70, 80, 30);
    shade(cr, Rgb{1.0, 0.55, 0.12}, 200, 280, 4);
    ellipse(cr, 185, 258, 22, 14);
    set(cr, Rgb{1.0, 0.92, 0.5});
    cairo_fill(cr);
    poly(cr, {{250, 300}, {262, 260}, {238, 250}, {320, 250}, {300, 262}, {312, 300}});
    shade(cr, Rgb{0.36, 0.38, 0.42}, 250, 300, 3);
  } else if (kind == "armory") {
    // A timber hall with crossed swords and shields on its front.
    house(cr, 90, 310, 285, 130, Rgb{0.86, 0.78, 0.62}, WOOD);
    for (double x : {90.0, 200.0, 310.0}) limb(cr, x, 285, x, 155, 8, WOOD_DARK, 2);
    // The two blades mirror each other about x = 200, the middle of the hall. The shields come
    // after them and cover their lower ends.
    limb(cr, 150, 260, 250, 170, 8, STEEL, 2.5);
    limb(cr, 250, 260, 150, 170, 8, STEEL, 2.5);
    for (double x : {130.0, 270.0}) {
      cairo_new_path(cr);
      cairo_arc(cr, x, 235, 26, 0, 2 * M_PI);
      shade(cr, Rgb{0.75, 0.25, 0.2}, 209, 261, 4);
      cairo_arc(cr, x, 235, 8, 0, 2 * M_PI);
      set(cr, GOLD);
      cairo_fill(cr);
    }
  } else if (kind == "altar") {
    // Steps, two pillars and a glowing crystal.
    poly(cr, {{80, 300}, {110, 250}, {290, 250}, {320, 300}});
    shade(cr, STONE, 250, 300, 4);
    cairo_rectangle(cr, 140, 215, 120, 38);
    shade(cr, STONE, 215, 253, 4);
    for (double x : {112.0, 288.0}) {
      cairo_rectangle(cr, x - 15, 110, 30, 142);
      shade(cr, STONE, 110, 252, 4);
      cairo_rectangle(cr, x - 22, 98, 44, 16);
      shade(cr, STONE, 98, 114, 3);
    }
    // The glow is painted over the pillars and steps, so its light falls on them. The crystal
    // follows afterwards and stays crisp; in the other order it would look washed out.
    cairo_pattern_t* glow = cairo_pattern_create_radial(200, 150, 10, 200, 150, 110);
    cairo_pattern_add_color_stop_rgba(glow, 0, 0.55, 0.85, 1.0, 0.75);
    cairo_pattern_add_color_stop_rgba(glow, 1, 0.55, 0.85, 1.0, 0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, 200, 150, 110, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    poly(cr, {{200, 80}, {232, 150}, {200, 215}, {168, 150}});
    shade(cr, Rgb{0.45, 0.75, 1.0}, 80, 215, 4);
    poly(cr, {{200, 92}, {214, 150}, {200, 140}});
    set(cr, WHITE, 0.55);
    cairo_fill(cr);
  } else if (kind == "rampart") {
    // A stone wall across the road, spiked stakes in front.
    ellipse(cr, 200, 286, 185, 42);
    shade(cr, EARTH, 244, 328, 3);
    wall(cr, 40, 360, 280, 110);
    // The stakes are painted after the wall because they stand in front of it; each leans 22 to
    // the right.
    for (int i = 0; i < 7; ++i) {
      const double x = 60 + i * 47;
      limb(cr, x, 318, x + 22, 262, 10, WOOD.scaled(1.1), 2);
    }
  } else if (kind == "tower") {
    // A watchtower: a stone shaft, a wooden platform and a roof.
    ellipse(cr, 200, 300, 110, 36);
    shade(cr, EARTH, 264, 336, 3);
    // The shaft narrows from 120 at the foot to 100 below the platform. The platform and roof come
    // after it and hide its open top.
    cairo_new_path(cr);
    cairo_move_to(cr, 150, 130);
    cairo_line_to(cr, 140, 300);
    cairo_curve_to(cr, 170, 318, 230, 318, 260, 300);
    cairo_line_to(cr, 250, 130);
    cairo_close_path(cr);
    shade(cr, STONE, 130, 310, 4);
    rounded(cr, 186, 190, 28, 44, 14);
    set(cr, INK, 0.85);
    cairo_fill(cr);
    cairo_rectangle(cr, 124, 106, 152, 30);
    shade(cr, WOOD, 106, 136, 4);
    poly(cr, {{110, 110}, {200, 20}, {290, 110}});
    shade(cr, Rgb{0.75, 0.3, 0.22}, 20, 110, 4);
  }
}

/// An empty tower slot: a broken stone ring and rubble (160 × 130).
void draw_ruin(cairo_t* cr) {
  ground_shadow(cr, 80, 92, 72, 30, 0.3);
  ellipse(cr, 80, 88, 62, 26);
  shade(cr, EARTH.scaled(0.9), 62, 114, 3);
  poly(cr, {{34, 90}, {36, 50}, {52, 58}, {60, 36}, {74, 52}, {86, 44}, {100, 66}, {118, 54}, {124, 90},
            {100, 102}, {60, 102}});
  shade(cr, STONE, 36, 102, 3.5);
  // The first element names the pair type, and the remaining braces take their type from it.
  // Without it the list could not be deduced.
  for (auto [x, y] : {std::pair{28.0, 104.0}, {132.0, 100.0}, {110.0, 112.0}, {50.0, 114.0}}) {
    poly(cr, {{x - 10, y}, {x - 6, y - 9}, {x + 6, y - 10}, {x + 11, y}, {x + 2, y + 5}});
    shade(cr, STONE, y - 10, y + 5, 2.5);
  }
}

// --- the lair and the dragon --------------------------------------------------------------------

// Where the dragon rests inside the lair pictures, in world units from their
// top-left corner (the view draws both layers from the same corner).
constexpr double LAIR_DX = 4265 - 3248, LAIR_DY = 6311 - 4763;
// These sizes are in world units. At a quarter scale they give pictures of 874 by 927 for the back
// layer and 852 by 934 for the front. The resting point, 1017 right and 1548 down, is the same in
// both, which keeps the layers aligned.
constexpr double LAIR_BACK_W = 3497, LAIR_BACK_H = 3707, LAIR_FRONT_W = 3409, LAIR_FRONT_H = 3734;
constexpr double LAIR_PICTURE_SCALE = 0.25;  // picture pixels per world unit

/// One jagged rock, `s` across, centred on (x, y).
void rock(cairo_t* cr, SplitMix64& rng, double x, double y, double s, const Rgb& c, double lw) {
  // The corner count and then an angle and a radius for each corner are drawn from the caller's
  // generator. Adding or removing a draw here therefore changes every later rock that shares the
  // generator.
  const int corners = 6 + int(rng.below(3));
  cairo_new_sub_path(cr);
  for (int i = 0; i < corners; ++i) {
    const double a = 2 * M_PI * i / corners + rng.between(-0.2, 0.2);
    // A negative sine is the upper half, since y points down. The outline therefore reaches at
    // most 0.625 s above the centre and 0.4 s below it, which is about the range the shading
    // covers.
    const double r = s / 2 * rng.between(0.7, 1.0) * (std::sin(a) < 0 ? 1.25 : 0.8);  // taller than wide
    if (i == 0) cairo_move_to(cr, x + r * std::cos(a), y + r * std::sin(a));
    else cairo_line_to(cr, x + r * std::cos(a), y + r * std::sin(a));
  }
  cairo_close_path(cr);
  shade(cr, c, y - s * 0.6, y + s * 0.4, lw);
}

void draw_lair_back(cairo_t* cr) {
  // After this scale the coordinates below are world units, like the lair's constants; the line
  // widths too, so an outline of 20 comes out 5 pixels wide.
  cairo_scale(cr, LAIR_PICTURE_SCALE, LAIR_PICTURE_SCALE);
  const double x = LAIR_DX, y = LAIR_DY;
  // Scorched ground fading out.
  cairo_pattern_t* p = cairo_pattern_create_radial(x, y + 100, 200, x, y + 100, 1150);
  cairo_pattern_add_color_stop_rgba(p, 0, 0.25, 0.19, 0.17, 0.95);
  cairo_pattern_add_color_stop_rgba(p, 0.65, 0.33, 0.27, 0.2, 0.7);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.35, 0.3, 0.2, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, x, y + 100, 1150, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // The crater's floor with lava cracks.
  ellipse(cr, x, y + 120, 640, 420);
  shade(cr, Rgb{0.34, 0.27, 0.26}, y - 300, y + 540, 20);
  // The seed is fixed, so the lair looks the same in every run. Cracks, coins and rocks draw from
  // this one generator in turn, so changing the number of cracks also moves the coins and reshapes
  // the rim.
  SplitMix64 rng(0x1a1f);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 9; ++i) {
    double cx = x + rng.between(-480, 480), cy = y + 120 + rng.between(-260, 300);
    // A crack is a random walk: a start on the crater's floor and four steps, each from the point
    // before.
    cairo_move_to(cr, cx, cy);
    for (int k = 0; k < 4; ++k) {
      cx += rng.between(-110, 110);
      cy += rng.between(-70, 70);
      cairo_line_to(cr, cx, cy);
    }
    set(cr, Rgb{1.0, 0.45, 0.1}, 0.85);
    cairo_set_line_width(cr, 16);
    cairo_stroke(cr);
  }
  // The nest of bones and gold under the dragon.
  ellipse(cr, x, y + 230, 420, 150);
  shade(cr, Rgb{0.55, 0.4, 0.25}, y + 80, y + 380, 16);
  for (int i = 0; i < 40; ++i) {
    // The coins share one gradient over the whole nest instead of one each, so those farther up
    // look brighter.
    ellipse(cr, x + rng.between(-330, 330), y + 230 + rng.between(-90, 90), 26, 13);
    shade(cr, GOLD, y + 140, y + 320, 6);
  }
  // The back rim: tall rocks behind the nest.
  for (int i = 0; i <= 14; ++i) {
    // The angles go from 1.05 to 1.95 times M_PI, the far half of the rim from left to right. Each
    // rock is raised by a fifth of its size, so bigger rocks stand up higher instead of growing
    // into the nest.
    const double a = M_PI * (1.05 + 0.9 * i / 14.0);
    const double s = rng.between(240, 380);
    rock(cr, rng, x + 700 * std::cos(a), y + 90 + 470 * std::sin(a) - s * 0.2, s, Rgb{0.5, 0.44, 0.42}, 18);
  }
}

void draw_lair_front(cairo_t* cr) {
  cairo_scale(cr, LAIR_PICTURE_SCALE, LAIR_PICTURE_SCALE);
  const double x = LAIR_DX, y = LAIR_DY;
  // The front layer has its own generator, so changes to the back layer leave it untouched.
  SplitMix64 rng(0x2b2f);
  // The front rim: lower rocks before the dragon's feet, the way in left open.
  for (int i = 0; i <= 16; ++i) {
    const double a = M_PI * (0.02 + 0.96 * i / 16.0);
    // Of the seventeen places this skips just i = 8, straight below the centre, where the cosine
    // is 0. The next ones have a cosine of about 0.19 and keep their rocks. The test stands before
    // the draw, so the skipped place takes nothing from the generator.
    if (std::abs(std::cos(a)) < 0.16) continue;
    const double s = rng.between(200, 300);
    rock(cr, rng, x + 700 * std::cos(a), y + 160 + 440 * std::sin(a), s, Rgb{0.56, 0.5, 0.47}, 18);
  }
  // The sign mirrors one shape to both sides; the points then run the other way round, which makes
  // no difference to the fill.
  for (double side : {-1.0, 1.0}) {  // two fangs of rock on the flanks
    cairo_new_path(cr);
    cairo_move_to(cr, x + side * 640, y + 420);
    cairo_line_to(cr, x + side * 760, y - 380);
    cairo_line_to(cr, x + side * 860, y + 420);
    cairo_close_path(cr);
    shade(cr, Rgb{0.48, 0.42, 0.4}, y - 380, y + 420, 18);
  }
}

/// The resting dragon, 520 × 406, facing right (also the strike's flyer).
void draw_dragon(cairo_t* cr) {
  const Rgb hide{0.62, 0.16, 0.34}, belly{1.0, 0.78, 0.36}, wing{0.45, 0.12, 0.3};
  // The order gives the depth: tail, far wing, body and legs, near wing, then neck and head. The
  // icon painter relies on the 520 by 406 extent of this drawing, so a change of size has to be
  // made there too.
  ground_shadow(cr, 260, 360, 220, 40, 0.4);
  // Tail curling to the left.
  cairo_new_path(cr);
  cairo_move_to(cr, 190, 300);
  cairo_curve_to(cr, 100, 350, 30, 320, 40, 250);
  cairo_curve_to(cr, 48, 220, 80, 230, 70, 260);
  cairo_curve_to(cr, 70, 300, 130, 300, 180, 270);
  cairo_close_path(cr);
  shade(cr, hide, 220, 350, 6);
  poly(cr, {{40, 250}, {14, 226}, {52, 232}});
  shade(cr, hide.scaled(0.8), 226, 250, 4);
  // The far wing, raised.
  // A bat wing raised over the back: an arm from the shoulder to the wrist,
  // three fingers fanning back from it, the membrane scalloped between them.
  auto wing_shape = [&](double ox, double lift, const Rgb& c) {
    // ox moves the whole wing sideways and lift raises the wrist and, in part, the fingers, so
    // both wings come from one shape without being exact copies.
    const double sx = 250 + ox, sy = 225;              // shoulder
    const double wx = 300 + ox, wy = 40 - lift;        // wrist
    const double fingers[3][2] = {{150 + ox, 20 - lift}, {150 + ox, 110 - lift / 2}, {190 + ox, 185}};
    cairo_new_path(cr);
    cairo_move_to(cr, sx, sy);
    cairo_line_to(cr, wx, wy);
    cairo_line_to(cr, fingers[0][0], fingers[0][1]);
    double px = fingers[0][0], py = fingers[0][1];
    for (int i = 1; i <= 3; ++i) {
      // The third scallop has no finger to end on and closes at the shoulder. The condition also
      // keeps the index inside the three fingers, as i reaches 3.
      const double nx = i < 3 ? fingers[i][0] : sx - 10, ny = i < 3 ? fingers[i][1] : sy;
      // Each scallop bows toward the wrist.
      const double mx = (px + nx) / 2 + (wx - (px + nx) / 2) * 0.25, my = (py + ny) / 2 + (wy - (py + ny) / 2) * 0.25;
      // Both control points are the same spot, a quarter of the way from the middle of the gap to
      // the wrist, which pulls the edge inward into an even curve.
      cairo_curve_to(cr, mx, my, mx, my, nx, ny);
      px = nx, py = ny;
    }
    cairo_close_path(cr);
    shade(cr, c, wy, sy, 6);
    // The finger bones go over the membrane, and the arm over them, so that the wing's root is not
    // cut by the membrane's outline.
    for (const auto& f : fingers) limb(cr, wx, wy, f[0], f[1], 5, c.scaled(0.7), 2);
    limb(cr, sx, sy, wx, wy, 9, c.scaled(0.85), 3);
    poly(cr, {{wx - 6, wy + 2}, {wx + 4, wy - 22}, {wx + 8, wy + 4}});
    shade(cr, Rgb{1.0, 0.78, 0.36}.mixed(WHITE, 0.4), wy - 22, wy + 4, 3);
  };
  // The far wing is darker and sits further left. It is painted before the body, which then covers
  // its shoulder; the near wing is painted after the body.
  wing_shape(-40, 0, wing.scaled(0.8));
  // Body and legs.
  ellipse(cr, 250, 270, 120, 72);
  shade(cr, hide, 198, 342, 6);
  ellipse(cr, 262, 300, 88, 36);
  shade(cr, belly, 264, 336, 4);
  for (double lx : {180.0, 310.0}) {
    rounded(cr, lx - 22, 290, 44, 70, 20);
    shade(cr, hide.scaled(0.9), 290, 360, 5);
    for (int k = 0; k < 3; ++k) {
      poly(cr, {{lx - 20 + k * 14, 358}, {lx - 14 + k * 14, 372}, {lx - 8 + k * 14, 358}});
      set(cr, WHITE);
      cairo_fill(cr);
    }
  }
  // The near wing.
  wing_shape(20, 8, wing);
  // Neck and head looking right.
  cairo_new_path(cr);
  cairo_move_to(cr, 320, 250);
  cairo_curve_to(cr, 380, 230, 380, 170, 400, 140);
  cairo_line_to(cr, 440, 160);
  cairo_curve_to(cr, 420, 200, 410, 260, 350, 300);
  cairo_close_path(cr);
  shade(cr, hide, 140, 300, 6);
  cairo_new_path(cr);
  cairo_move_to(cr, 380, 150);
  cairo_curve_to(cr, 390, 110, 440, 100, 470, 115);
  cairo_line_to(cr, 512, 138);
  cairo_curve_to(cr, 512, 160, 490, 170, 470, 168);
  cairo_curve_to(cr, 440, 185, 400, 185, 380, 150);
  cairo_close_path(cr);
  shade(cr, hide, 100, 185, 6);
  for (double hx : {405.0, 430.0}) {
    poly(cr, {{hx, 118}, {hx - 30, 70}, {hx + 12, 112}});
    shade(cr, belly.mixed(WHITE, 0.4), 70, 118, 4);
  }
  ellipse(cr, 452, 132, 9, 7);
  set(cr, Rgb{1.0, 0.95, 0.3});
  cairo_fill(cr);
  ellipse(cr, 454, 132, 3, 6);
  set(cr, INK);
  cairo_fill(cr);
  poly(cr, {{496, 150}, {506, 158}, {494, 160}});
  set(cr, INK);
  cairo_fill(cr);
  // Spikes along the back.
  for (int i = 0; i < 6; ++i) {
    // The spikes follow the curve of the back: the outer ones stand at about 200 and the middle
    // ones at about 194, so the row arches slightly.
    const double sx = 170 + i * 32, sy = 202 - std::sin(M_PI * (i + 0.5) / 6) * 8;
    poly(cr, {{sx - 10, sy + 8}, {sx, sy - 20}, {sx + 10, sy + 8}});
    shade(cr, belly, sy - 20, sy + 8, 3);
  }
}

// --- map backgrounds ------------------------------------------------------------------------------

struct MapShape {
  // What the painter needs of a map file, in world units. The id names the picture and also seeds
  // its random details, so renaming a map gives it a different landscape.
  std::string id;
  double w = 0, h = 0;
  struct Node {
    std::string id, type;
    double x, y;
  };
  std::vector<Node> nodes;
  // Each road is a line of points, and read_map stores it only with two or more. The painter takes
  // the first point without a check and relies on that.
  std::vector<std::vector<std::pair<double, double>>> roads;
};

// A map needs to be an object with a positive world_size; otherwise the result is false and why
// holds the reason. Everything else is lenient: a missing list counts as empty, and nodes or
// points without a pair of coordinates are left out.
bool read_map(const fs::path& file, MapShape& m, std::string& why) {
  const Value d = read_json_file(file.string()).value;
  if (!d.is_object()) {
    why = "cannot read map " + file.string();
    return false;
  }
  m.id = read_text(d, "id", file.stem().string());
  const Value& size = member(d, "world_size");
  if (!size.is_array() || size.size() != 2) {
    why = "map " + file.string() + " has no world_size";
    return false;
  }
  m.w = num_of(size[0], 0);
  m.h = num_of(size[1], 0);
  // The size becomes the picture's size, so zero or less could not be painted. The sizes above are
  // read with 0 as their fallback, which leads here as well.
  if (m.w <= 0 || m.h <= 0) {
    why = "map " + file.string() + " has an empty world_size";
    return false;
  }
  const Value& nodes = member(d, "nodes");
  if (nodes.is_array())
    for (const Value& n : nodes) {
      const Value& pos = member(n, "pos");
      if (!pos.is_array() || pos.size() != 2) continue;
      m.nodes.push_back({read_text(n, "id"), read_text(n, "type"), num_of(pos[0], 0), num_of(pos[1], 0)});
    }
  const Value& edges = member(d, "edges");
  if (edges.is_array())
    for (const Value& e : edges) {
      // The nodes have to be read before the edges, because a road without waypoints takes its
      // ends from their positions.
      std::vector<std::pair<double, double>> pts;
      const Value& wps = member(e, "waypoints");
      if (wps.is_array())
        for (const Value& p : wps)
          if (p.is_array() && p.size() == 2) pts.emplace_back(num_of(p[0], 0), num_of(p[1], 0));
      if (!wps.is_array()) {
        // A road without waypoints runs straight from one end to the other.
        for (const char* end : {"a", "b"})
          for (const auto& n : m.nodes)
            if (n.id == read_text(e, end)) pts.emplace_back(n.x, n.y);
      }
      // A road with fewer than two usable points is dropped. That happens when an end names an
      // unknown node. It also happens to a waypoint list with too few valid points, which does not
      // fall back to the straight line.
      if (pts.size() >= 2) m.roads.push_back(std::move(pts));
    }
  return true;
}

double distance_to_segment(double px, double py, std::pair<double, double> a, std::pair<double, double> b) {
  const double dx = b.first - a.first, dy = b.second - a.second;
  const double len2 = dx * dx + dy * dy;
  // t is where the point projects onto the line, 0 at a and 1 at b; the clamp keeps it on the
  // segment. For a segment from (0, 0) to (10, 0), the point (5, 3) gives t = 0.5 and distance 3,
  // while (14, 3) gives 1.4, clamped to 1, and distance 5. If both ends coincide, t is 0 and the
  // result is the distance to that point.
  double t = len2 > 0 ? ((px - a.first) * dx + (py - a.second) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (a.first + t * dx), py - (a.second + t * dy));
}

uint64_t seed_of(const std::string& s) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  // Going through unsigned char keeps bytes above 127 from being sign-extended, and the product
  // wraps in 64 bits by the rules for unsigned numbers. Any change to this hash repaints every map
  // background.
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

constexpr double BACKGROUND_SCALE = 0.25;  // picture pixels per world unit

void draw_tree(cairo_t* cr, double x, double y, double r, const Rgb& leaf) {
  // The point (x, y) is the foot of the trunk, and the crown reaches up to 1.95 r above it.
  // Sorting trees by y works because y is where they touch the ground.
  ground_shadow(cr, x + r * 0.25, y + r * 0.15, r * 1.1, r * 0.45, 0.35);
  limb(cr, x, y, x, y - r * 0.6, r * 0.28, WOOD, r * 0.06);
  cairo_new_path(cr);
  cairo_arc(cr, x - r * 0.45, y - r * 0.8, r * 0.62, 0, 2 * M_PI);
  // Without a new sub-path cairo would connect the circles with straight lines.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + r * 0.45, y - r * 0.8, r * 0.62, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y - r * 1.25, r * 0.7, 0, 2 * M_PI);
  // The three circles overlap and run the same way round, so this rule fills their union. The
  // even-odd rule would leave holes where two of them meet.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  shade(cr, leaf, y - r * 1.95, y - r * 0.2, r * 0.08);
  cairo_arc(cr, x - r * 0.2, y - r * 1.45, r * 0.26, 0, 2 * M_PI);
  set(cr, WHITE, 0.18);
  cairo_fill(cr);
}

void draw_background(cairo_t* cr, const MapShape& m) {
  // From here on everything is in world units. The layers go from the ground up: grass, patches,
  // clearings, road beds, then the props that stand on them.
  cairo_scale(cr, BACKGROUND_SCALE, BACKGROUND_SCALE);
  // One generator serves patches, forests and props in that order, so a change to the number of
  // draws in one step alters all the steps after it.
  SplitMix64 rng(seed_of(m.id));
  set(cr, GRASS);
  cairo_paint(cr);
  // Soft patches of lighter and darker grass.
  const int patches = int(m.w * m.h / 180000);
  // The count grows with the area, one patch per 180000 square units, so large and small maps look
  // equally varied; 6000 by 6000 gets 200.
  for (int i = 0; i < patches; ++i) {
    const double x = rng.between(0, m.w), y = rng.between(0, m.h), r = rng.between(220, 700);
    const Rgb c = rng.below(2) ? GRASS.scaled(1.13) : GRASS.scaled(0.86);
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }
  // Clearings under the nodes: trodden ground, scorched around the lair.
  for (const auto& n : m.nodes) {
    const bool castle = n.type == "castle", lair = n.type == "lair";
    // The radii stay close to the distances that props keep from the same node types further down.
    // Change them together, or trees will stand on trodden ground or leave a bare ring around it.
    const double r = castle ? 900 : lair ? 1150 : 360;
    const Rgb c = lair ? Rgb{0.32, 0.3, 0.22} : EARTH.mixed(GRASS, 0.45);
    // The colour is at full strength over the inner 30 percent and fades out towards r, so the
    // clearing has no visible edge.
    cairo_pattern_t* p = cairo_pattern_create_radial(n.x, n.y, r * 0.3, n.x, n.y, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0.7);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, n.x, n.y, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }
  // Worn beds under the roads, painted once as a group so crossings do
  // not darken.
  cairo_push_group(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const auto& road : m.roads) {
    // Each move starts a separate line, so the roads share one stroke without being connected. A
    // single waypoint list may bend as often as it likes, since the joins are round.
    cairo_move_to(cr, road[0].first, road[0].second);
    for (size_t i = 1; i < road.size(); ++i) cairo_line_to(cr, road[i].first, road[i].second);
  }
  set(cr, EARTH);
  cairo_set_line_width(cr, 130);
  cairo_stroke(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, 0.45);
  // Trees, bushes, rocks and flowers, in forests and scattered, away from
  // the roads and the nodes, painted from the top down so nearer ones
  // overlap farther ones.
  struct Prop {
    // The position is where the prop touches the ground and r is its size in world units. shade
    // picks one of three colours, leaves for trees and bushes and petals for flowers.
    double x, y, r;
    int kind;  // 0 tree, 1 bush, 2 rock, 3 flowers
    int shade;
  };
  std::vector<std::pair<double, double>> forests;
  // One forest centre per 2.5 million square units: 14 for a map of 6000 by 6000, none for one
  // smaller than that area, whose props are then all scattered.
  for (int i = 0; i < int(m.w * m.h / 2.5e6); ++i) forests.emplace_back(rng.between(0, m.w), rng.between(0, m.h));
  std::vector<Prop> props;
  // This is the number of attempts, not of props: those that fall outside the map or too near a
  // road or node are dropped and not replaced.
  const int tries = int(m.w * m.h / 20000);
  for (int i = 0; i < tries; ++i) {
    double x, y;
    // About seven in ten go to a forest when there is one. The empty test comes first, so no
    // centre is ever picked from an empty list.
    if (!forests.empty() && rng.below(10) < 7) {
      const auto& f = forests[size_t(rng.below(int64_t(forests.size())))];
      // The square root spreads the props evenly over the disc; a plain random distance would
      // crowd them in the middle. A draw of 0.25 gives 350, half the radius, and a quarter of the
      // disc's area does lie within that.
      const double a = rng.between(0, 2 * M_PI), d = 700 * std::sqrt(rng.unit());
      x = f.first + d * std::cos(a);
      y = f.second + d * std::sin(a);
    } else {
      x = rng.between(0, m.w);
      y = rng.between(0, m.h);
    }
    const int roll = int(rng.below(100));
    // The roll yields 62 percent trees, 18 percent bushes, 10 percent rocks and 10 percent
    // flowers, before any are dropped.
    const int kind = roll < 62 ? 0 : roll < 80 ? 1 : roll < 90 ? 2 : 3;
    const double r = kind == 0 ? rng.between(95, 165) : kind == 1 ? rng.between(50, 80) : rng.between(35, 70);
    const int shade_pick = int(rng.below(3));
    // All of a candidate's draws are made before this point, so dropping one does not shift the
    // next. Moving a node thus changes the props around it, not the whole landscape. The limits
    // are uneven because props rise from their foot: one standing just below the lower edge still
    // shows its top, one above the upper edge shows next to nothing.
    if (x < -r || y < 0 || x > m.w + r || y > m.h + r * 2) continue;
    bool clear = true;
    for (const auto& n : m.nodes) {
      const double keep = n.type == "castle" ? 950 : n.type == "lair" ? 1150 : 380;
      // The prop's own size is added, so its rim and not just its centre stays out of the
      // clearing.
      if (std::hypot(x - n.x, y - n.y) < keep + r) clear = false;
    }
    // Both loops end at the first road that is too close. The limit of 150 is measured from the
    // road's middle line; the bed reaches 65 to each side, so at least 85 remain between it and
    // the prop.
    for (size_t k = 0; clear && k < m.roads.size(); ++k)
      for (size_t s = 1; clear && s < m.roads[k].size(); ++s)
        if (distance_to_segment(x, y, m.roads[k][s - 1], m.roads[k][s]) < 150 + r) clear = false;
    if (clear) props.push_back({x, y, r, kind, shade_pick});
  }
  // Props at the same height keep the order in which they were drawn, so their overlap does not
  // depend on the sorting algorithm.
  std::stable_sort(props.begin(), props.end(), [](const Prop& a, const Prop& b) { return a.y < b.y; });
  const Rgb leaves[3] = {{0.24, 0.5, 0.2}, {0.3, 0.58, 0.22}, {0.2, 0.44, 0.24}};
  for (const Prop& p : props) {
    switch (p.kind) {
      case 0:
        draw_tree(cr, p.x, p.y, p.r, leaves[p.shade]);
        break;
      case 1:
        ground_shadow(cr, p.x, p.y, p.r * 1.1, p.r * 0.4, 0.3);
        cairo_new_path(cr);
        // A bush is three circles with the middle one higher, built as one path so that it is
        // shaded as a single shape.
        for (double dx : {-0.5, 0.0, 0.5}) {
          cairo_new_sub_path(cr);
          cairo_arc(cr, p.x + dx * p.r, p.y - p.r * (dx == 0 ? 0.75 : 0.5), p.r * 0.6, 0, 2 * M_PI);
        }
        shade(cr, leaves[p.shade].scaled(1.1), p.y - p.r * 1.4, p.y, 6);
        break;
      case 2: {
        ground_shadow(cr, p.x, p.y, p.r * 1.1, p.r * 0.4, 0.3);
        SplitMix64 shape(seed_of(m.id) ^ uint64_t(p.x * 31 + p.y));
        rock(cr, shape, p.x, p.y - p.r * 0.4, p.r * 1.4, STONE, 6);
        break;
      }
      default: {
        const Rgb petals[3] = {{1.0, 0.9, 0.4}, {1.0, 0.6, 0.7}, {0.95, 0.95, 1.0}};
        SplitMix64 spots(seed_of(m.id) ^ uint64_t(p.x * 17 + p.y));
        for (int k = 0; k < 7; ++k) {
          cairo_arc(cr, p.x + spots.between(-p.r, p.r), p.y + spots.between(-p.r / 2, p.r / 2), 12, 0, 2 * M_PI);
          set(cr, petals[p.shade]);
          cairo_fill(cr);
        }
      }
    }
  }
}

/// The overlay above the roads: a soft vignette that frames the world.
void draw_overlay(cairo_t* cr, double w, double h) {
  // The scale maps the picture onto a square from -1 to 1, so the gradient fits any format. It is
  // clear within 0.55. At the middle of an edge, distance 1, it is halfway, with opacity about
  // 0.28, and the corners at 1.41 get nearly the full 0.55.
  cairo_save(cr);
  cairo_translate(cr, w / 2, h / 2);
  cairo_scale(cr, w / 2, h / 2);
  cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0.55, 0, 0, 1.45);
  cairo_pattern_add_color_stop_rgba(p, 0, 0.05, 0.08, 0.03, 0);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.05, 0.08, 0.03, 0.55);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

// --- walk sheets ------------------------------------------------------------------------------

// Every frame is FRAME × FRAME pixels with the feet on FOOT_Y; figures face
// right (the view mirrors those walking left).
constexpr int FRAME = 128, FRAMES = 8, COLS = 4;
// The line lies 8 pixels above the frame's lower edge, which leaves room for shadows and outlines.
// It is also written to the sheet's description, so moving it has to go through this constant.
constexpr double FOOT_Y = 120;

// Plume and Horns are the helmet with an addition and take the figure's metal as well. Hood takes
// the trim, Ears the skin; Bare adds nothing.
enum class Head { Helmet, Hood, Plume, Horns, Bare, LongHair, Ears };
enum class Weapon { Sword, Bow, Hammer, Axe, Club, Staff };
enum class Shield { None, Round, Tower };

struct Figure {
  // The defaults make a complete figure, a swordsman in a helmet without shield or cape, so each
  // type sets only what differs.
  double size = 1.0;  // height factor
  double bulk = 1.0;  // width factor of the body
  Rgb skin = SKIN, cloth = CLOTH, trim = LEATHER, metal = STEEL;
  Head head = Head::Helmet;
  Weapon weapon = Weapon::Sword;
  Shield shield = Shield::None;
  bool cape = false;
  Rgb cape_tone = TEAM_RED;
  bool beard = false;
};

/// A walking figure at phase `p` (radians): legs and arms swing, the body bobs.
void draw_walker(cairo_t* cr, const Figure& f, double p) {
  // The figure is built around cx and upward from FOOT_Y, so size scales it without lifting its
  // feet. The legs swing by half a radian each way. The body is highest, 2.5 at size 1, when they
  // pass each other and lowest at full stride, so it bobs twice per cycle.
  const double s = f.size, cx = 62;
  const double swing = 0.5 * std::sin(p), bob = -2.5 * s * std::abs(std::cos(p));
  const double hip = FOOT_Y - 40 * s + bob, shoulder = FOOT_Y - 72 * s + bob, head_y = FOOT_Y - 86 * s + bob;
  const double leg = 40 * s, arm = 30 * s, tw = 24 * s * f.bulk;
  ground_shadow(cr, cx, FOOT_Y, 26 * s * std::max(1.0, f.bulk * 0.8), 6, 0.35);
  auto leg_at = [&](double a, const Rgb& c) {
    // Taking bob off again cancels the one inside hip, so the foot does not move with the body: at
    // size 1 it lies at 80 + 40 cos(a). For a straight leg that is 120, and the minimum holds it
    // at 117 so that the thick line does not sink below the ground.
    const double fx = cx + leg * std::sin(a), fy = hip + leg * std::cos(a) - bob;
    limb(cr, cx, hip, fx, std::min(fy, FOOT_Y - 3), 10 * s * std::sqrt(f.bulk), c);
    limb(cr, fx, std::min(fy, FOOT_Y - 3), fx + 6 * s, std::min(fy, FOOT_Y - 3), 8 * s, f.trim.scaled(0.7), 2);
  };
  auto arm_at = [&](double a, const Rgb& c) {
    // The hand's position is returned because the weapon and the round shield are placed relative
    // to it and have to swing with it.
    const double hx = cx + arm * std::sin(a), hy = shoulder + 4 + arm * std::cos(a);
    limb(cr, cx, shoulder + 4, hx, hy, 8 * s * std::sqrt(f.bulk), c);
    cairo_arc(cr, hx, hy, 4.5 * s, 0, 2 * M_PI);
    shade(cr, f.skin, hy - 5, hy + 5, 2);
    return std::pair{hx, hy};
  };
  // Behind the body: cape, back arm (with a shield), back leg.
  if (f.cape) {
    // The lower hem sways against the phase, and the cape is painted first so that the arm, leg
    // and body cover it.
    cairo_new_path(cr);
    cairo_move_to(cr, cx - tw * 0.3, shoulder);
    cairo_curve_to(cr, cx - tw * 1.2, hip, cx - tw * 1.4 - 4 * std::sin(p), FOOT_Y - 10, cx - tw * 1.1, FOOT_Y - 8);
    cairo_line_to(cr, cx, FOOT_Y - 16);
    cairo_close_path(cr);
    shade(cr, f.cape_tone, shoulder, FOOT_Y, 2.5);
  }
  // The offset keeps the arm mostly in front of the body: it swings between -0.1 and 0.7 radians.
  // The cloth is darker than on the near arm, which sets the far side apart.
  const auto back_hand = arm_at(-swing * 0.8 + 0.3, f.cloth.scaled(0.8));
  leg_at(-swing, f.cloth.scaled(0.75).mixed(f.trim, 0.4));
  // Body.
  rounded(cr, cx - tw / 2, shoulder - 2, tw, hip - shoulder + 8, 8 * s);
  shade(cr, f.cloth, shoulder, hip, 2.5);
  cairo_rectangle(cr, cx - tw / 2, hip - 6 * s, tw, 5 * s);
  set(cr, f.trim);
  cairo_fill(cr);
  leg_at(swing, f.cloth.scaled(0.9).mixed(f.trim, 0.4));
  // Head.
  const double hr = 13 * s;
  cairo_new_path(cr);
  // The head sits 2 to the right of the body, and its single eye further right still, which makes
  // the figure look in its walking direction.
  cairo_arc(cr, cx + 2, head_y, hr, 0, 2 * M_PI);
  shade(cr, f.skin, head_y - hr, head_y + hr, 2.5);
  cairo_arc(cr, cx + 2 + hr * 0.45, head_y - hr * 0.1, 2 * s, 0, 2 * M_PI);
  set(cr, INK);
  cairo_fill(cr);
  if (f.beard) {
    cairo_new_path(cr);
    cairo_arc(cr, cx + 4, head_y + hr * 0.45, hr * 0.7, 0, M_PI);
    shade(cr, Rgb{0.75, 0.72, 0.68}, head_y, head_y + hr * 1.2, 2);
  }
  // The three metal heads share one case: first the dome, the upper half of a circle slightly
  // larger than the head, then the plume or the horns on top of it.
  switch (f.head) {
    case Head::Helmet:
    case Head::Plume:
    case Head::Horns:
      cairo_new_path(cr);
      cairo_arc(cr, cx + 2, head_y - 1, hr + 1.5, M_PI * 1.02, M_PI * 1.98);
      cairo_close_path(cr);
      shade(cr, f.metal, head_y - hr, head_y, 2.5);
      if (f.head == Head::Plume) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx, head_y - hr);
        cairo_curve_to(cr, cx - 10, head_y - hr - 14, cx - 22, head_y - hr - 6, cx - 24, head_y - hr + 8);
        cairo_curve_to(cr, cx - 14, head_y - hr - 2, cx - 6, head_y - hr - 2, cx + 2, head_y - hr + 2);
        shade(cr, f.cape_tone, head_y - hr - 14, head_y - hr + 8, 2);
      } else if (f.head == Head::Horns) {
        for (double side : {-1.0, 1.0}) {
          poly(cr, {{cx + 2 + side * hr * 0.7, head_y - hr * 0.6},
                    {cx + 2 + side * hr * 1.5, head_y - hr * 1.5},
                    {cx + 2 + side * hr * 0.95, head_y - hr * 0.25}});
          shade(cr, CLOTH, head_y - hr * 1.5, head_y, 2);
        }
      }
      break;
    case Head::Hood:
      cairo_new_path(cr);
      // The hood's arc leaves out the lower right part of the circle, where the face stays
      // visible, and its point hangs behind the neck.
      cairo_arc(cr, cx, head_y, hr + 2.5, M_PI * 0.75, M_PI * 2.05);
      cairo_line_to(cr, cx - hr - 6, head_y + hr * 0.3);
      cairo_close_path(cr);
      shade(cr, f.trim, head_y - hr, head_y + hr, 2.5);
      break;
    case Head::LongHair:
      cairo_new_path(cr);
      cairo_arc(cr, cx + 1, head_y - 1, hr + 2, M_PI * 0.95, M_PI * 1.95);
      cairo_curve_to(cr, cx - 4, head_y - hr * 0.5, cx - 10, head_y + hr, cx - hr - 6, head_y + hr * 1.6);
      cairo_close_path(cr);
      shade(cr, Rgb{0.85, 0.55, 0.2}, head_y - hr, head_y + hr * 1.6, 2);
      break;
    case Head::Ears:
      for (double side : {-1.0, 1.0}) {
        poly(cr, {{cx + 2 + side * hr * 0.8, head_y - 3}, {cx + 2 + side * hr * 1.8, head_y - hr * 0.9},
                  {cx + 2 + side * hr * 0.9, head_y + 4}});
        shade(cr, f.skin, head_y - hr, head_y + 4, 2);
      }
      break;
    case Head::Bare:
      break;
  }
  // Front arm with the weapon.
  const auto [hx, hy] = arm_at(swing * 0.8 + 0.5, f.cloth.scaled(0.95));
  // All weapons are given as offsets from the hand and multiplied by s, so they swing with the arm
  // and fit small and large figures alike.
  switch (f.weapon) {
    case Weapon::Sword:
      limb(cr, hx, hy, hx + 14 * s, hy - 30 * s, 5 * s, f.metal, 2);
      limb(cr, hx - 5 * s, hy + 3 * s, hx + 6 * s, hy - 4 * s, 4 * s, GOLD, 1.5);
      break;
    case Weapon::Axe:
      limb(cr, hx, hy + 8 * s, hx + 8 * s, hy - 30 * s, 4 * s, WOOD, 2);
      poly(cr, {{hx + 6 * s, hy - 26 * s}, {hx + 22 * s, hy - 34 * s}, {hx + 20 * s, hy - 16 * s}});
      shade(cr, f.metal, hy - 34 * s, hy - 16 * s, 2);
      break;
    case Weapon::Hammer:
      limb(cr, hx, hy + 8 * s, hx + 6 * s, hy - 30 * s, 4 * s, WOOD, 2);
      rounded(cr, hx - 4 * s, hy - 40 * s, 22 * s, 14 * s, 3 * s);
      shade(cr, f.metal, hy - 40 * s, hy - 26 * s, 2);
      break;
    case Weapon::Club:
      limb(cr, hx, hy + 4 * s, hx + 12 * s, hy - 26 * s, 6 * s, WOOD, 2);
      limb(cr, hx + 10 * s, hy - 20 * s, hx + 14 * s, hy - 30 * s, 12 * s, WOOD.scaled(1.1), 2);
      break;
    case Weapon::Staff: {
      limb(cr, hx, hy + 24 * s, hx + 4 * s, hy - 36 * s, 4 * s, WOOD, 2);
      cairo_new_path(cr);
      cairo_arc(cr, hx + 4 * s, hy - 40 * s, 6 * s, 0, 2 * M_PI);
      shade(cr, Rgb{0.5, 1.0, 0.5}, hy - 46 * s, hy - 34 * s, 2);
      break;
    }
    case Weapon::Bow:
      cairo_new_path(cr);
      // The arc spans 0.42 * M_PI above and below the horizontal, so the bow bulges forward. The
      // string further down joins the same two end points; changing the angle in one place would
      // detach it.
      cairo_arc(cr, hx - 4 * s, hy, 24 * s, -M_PI * 0.42, M_PI * 0.42);
      set(cr, INK);
      cairo_set_line_width(cr, 6 * s);
      // The path is kept so that the thinner wooden stroke can follow the same curve, leaving an
      // ink rim as limb does.
      cairo_stroke_preserve(cr);
      set(cr, WOOD.scaled(1.2));
      cairo_set_line_width(cr, 3 * s);
      cairo_stroke(cr);
      cairo_move_to(cr, hx - 4 * s + 24 * s * std::cos(-M_PI * 0.42), hy + 24 * s * std::sin(-M_PI * 0.42));
      cairo_line_to(cr, hx - 4 * s + 24 * s * std::cos(M_PI * 0.42), hy + 24 * s * std::sin(M_PI * 0.42));
      set(cr, WHITE, 0.9);
      cairo_set_line_width(cr, 1.2);
      cairo_stroke(cr);
      break;
  }
  // The shield hangs on the back hand, in front of the body.
  if (f.shield == Shield::Round) {
    // The round shield follows the back hand but is painted last, so it covers the body although
    // its arm lies behind it.
    cairo_new_path(cr);
    cairo_arc(cr, back_hand.first + 6, back_hand.second - 6 * s, 13 * s, 0, 2 * M_PI);
    shade(cr, WOOD.scaled(1.15), back_hand.second - 19 * s, back_hand.second + 7 * s, 2.5);
    cairo_arc(cr, back_hand.first + 6, back_hand.second - 6 * s, 4 * s, 0, 2 * M_PI);
    set(cr, f.metal);
    cairo_fill(cr);
  } else if (f.shield == Shield::Tower) {
    // The tower shield is placed by the body and not by the hand, so it does not swing; it just
    // bobs with the shoulder.
    rounded(cr, cx + 6 * s, shoulder - 6 * s, 22 * s, 46 * s, 6 * s);
    shade(cr, f.metal, shoulder - 6 * s, shoulder + 40 * s, 2.5);
    cairo_rectangle(cr, cx + 15 * s, shoulder, 4 * s, 34 * s);
    set(cr, GOLD);
    cairo_fill(cr);
  }
}

/// A rider on a trotting horse, lance forward.
void draw_rider(cairo_t* cr, double p) {
  // Unlike the walker, the rider is drawn in plain frame coordinates without a size factor. bob is
  // added to the horse and the man alike, so they move as one.
  const double bob = -2.5 * std::abs(std::sin(p));
  const Rgb horse{0.72, 0.52, 0.34};
  ground_shadow(cr, 62, FOOT_Y, 46, 7, 0.35);
  auto leg = [&](double x, double phase, const Rgb& c) {
    const double a = 0.45 * std::sin(p + phase);
    // The knee bobs with the body while the foot stays at a fixed height, so the leg bends instead
    // of lifting off the ground. The foot swings further than the knee.
    const double kx = x + 10 * std::sin(a), ky = 92 + 14 * std::cos(a) + bob;
    limb(cr, x, 84 + bob, kx, ky, 7, c, 2);
    limb(cr, kx, ky, kx + 8 * std::sin(a * 1.6), FOOT_Y - 3, 6, c, 2);
  };
  // Each far leg is in phase with the near leg at the other end, 36 with 90 and 84 with 44, so
  // diagonal pairs move together as in a trot.
  leg(36, M_PI, horse.scaled(0.8));
  leg(84, 0, horse.scaled(0.8));
  // Tail, body, neck and head.
  cairo_new_path(cr);
  cairo_move_to(cr, 26, 72 + bob);
  cairo_curve_to(cr, 12, 76 + bob, 10, 92 + bob, 14, 100 + bob);
  cairo_curve_to(cr, 18, 90 + bob, 22, 84 + bob, 30, 80 + bob);
  shade(cr, WOOD_DARK, 70, 100, 2);
  ellipse(cr, 60, 78 + bob, 36, 16);
  shade(cr, horse, 62, 94, 2.5);
  cairo_new_path(cr);
  cairo_move_to(cr, 82, 74 + bob);
  cairo_line_to(cr, 98, 48 + bob);
  cairo_line_to(cr, 118, 56 + bob);
  cairo_line_to(cr, 114, 64 + bob);
  cairo_line_to(cr, 102, 62 + bob);
  cairo_line_to(cr, 94, 84 + bob);
  cairo_close_path(cr);
  shade(cr, horse, 48, 84, 2.5);
  limb(cr, 96, 50 + bob, 84, 70 + bob, 4, WOOD_DARK, 1.5);
  cairo_arc(cr, 106, 54 + bob, 1.8, 0, 2 * M_PI);
  set(cr, INK);
  cairo_fill(cr);
  leg(44, 0, horse);
  leg(90, M_PI, horse);
  // Saddle cloth and rider.
  rounded(cr, 44, 64 + bob, 32, 16, 4);
  shade(cr, CLOTH, 64, 80, 2);
  rounded(cr, 50, 38 + bob, 20, 30, 6);
  shade(cr, CLOTH, 38, 68, 2.5);
  limb(cr, 58, 66 + bob, 66, 82 + bob, 7, CLOTH.scaled(0.85), 2);
  cairo_new_path(cr);
  cairo_arc(cr, 61, 28 + bob, 10, 0, 2 * M_PI);
  shade(cr, SKIN, 18, 38, 2.5);
  cairo_new_path(cr);
  cairo_arc(cr, 61, 27 + bob, 11.5, M_PI * 1.02, M_PI * 1.98);
  cairo_close_path(cr);
  shade(cr, STEEL, 16, 27, 2.5);
  // The lance comes after the man's body and before his shield, which puts it in his near hand.
  limb(cr, 40, 58 + bob, 124, 30 + bob, 3.5, WOOD.scaled(1.2), 1.8);
  poly(cr, {{118, 28 + bob}, {127, 29 + bob}, {121, 36 + bob}});
  shade(cr, STEEL, 28, 36, 1.5);
  cairo_new_path(cr);
  cairo_arc(cr, 52, 56 + bob, 9, 0, 2 * M_PI);
  shade(cr, WOOD.scaled(1.15), 47, 65, 2.5);
}

/// A battering ram under a wooden roof on turning wheels.
void draw_ram(cairo_t* cr, double p) {
  // The beam moves 3 pixels forward and back once per cycle; the shed and the wheels' axles stay
  // where they are.
  const double push = 3 * std::sin(p);
  ground_shadow(cr, 64, FOOT_Y, 56, 8, 0.35);
  // The beam with its iron head, swinging a little.
  limb(cr, 14 + push, 82, 112 + push, 82, 10, WOOD, 2.5);
  poly(cr, {{108 + push, 72}, {126 + push, 76}, {126 + push, 88}, {108 + push, 92}});
  shade(cr, STEEL, 72, 92, 2.5);
  // The shed.
  poly(cr, {{16, 98}, {28, 56}, {100, 56}, {112, 98}});
  shade(cr, WOOD.scaled(1.1), 56, 98, 3);
  set(cr, WOOD_DARK, 0.7);
  cairo_set_line_width(cr, 2);
  for (double y : {68.0, 80.0}) {
    cairo_move_to(cr, 24 - (y - 56) * 0.25, y);
    cairo_line_to(cr, 104 + (y - 56) * 0.25, y);
  }
  cairo_stroke(cr);
  poly(cr, {{8, 60}, {64, 34}, {120, 60}});
  shade(cr, Rgb{0.62, 0.42, 0.3}, 34, 60, 3);
  // Wheels with spokes turned by the phase.
  for (double wx : {34.0, 94.0}) {
    cairo_new_path(cr);
    cairo_arc(cr, wx, 106, 13, 0, 2 * M_PI);
    shade(cr, WOOD, 93, 119, 3);
    for (int k = 0; k < 3; ++k) {
      // The wheels turn half a revolution per cycle. The spokes are three full diameters 60
      // degrees apart and look the same after that turn, so the last frame runs into the first
      // without a jump. A different factor would need the same property.
      const double a = p / 2 + k * M_PI / 3;
      cairo_move_to(cr, wx - 11 * std::cos(a), 106 - 11 * std::sin(a));
      cairo_line_to(cr, wx + 11 * std::cos(a), 106 + 11 * std::sin(a));
    }
    set(cr, WOOD_DARK);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
  }
}

/// One type's walker: its folder under units/, its speed and its figure.
struct WalkType {
  // draw paints one frame of FRAME by FRAME pixels for a phase between 0 and 2 * M_PI; phase 0
  // serves as the standing picture everywhere else. mini is set for the four unit types and null
  // for heroes and neutrals, and draw_match_art uses that to decide which extra pictures to make.
  const char* folder;
  double fps;
  std::function<void(cairo_t*, double)> draw;
  const char* mini;  // the interface mini of a unit type, or null
};

// The figures of the fighter and the shooter have their own functions because the unit cards start
// from them too; a change here reaches the walk sheet and the card together.
Figure fighter_figure() {
  Figure f;
  f.shield = Shield::Round;
  return f;
}

Figure shooter_figure() {
  Figure f;
  f.head = Head::Hood;
  f.weapon = Weapon::Bow;
  f.trim = Rgb{0.42, 0.55, 0.28};
  return f;
}

std::vector<WalkType> walk_types() {
  // The figure is captured by value. The table outlives the local figures below, so a reference
  // would dangle.
  auto walker = [](Figure f) { return [f](cairo_t* cr, double p) { draw_walker(cr, f, p); }; };
  const Figure fighter = fighter_figure();
  const Figure shooter = shooter_figure();
  Figure knight;
  knight.head = Head::Plume;
  knight.cape = true;
  knight.cape_tone = Rgb{0.85, 0.2, 0.2};
  knight.shield = Shield::Round;
  knight.metal = STEEL.mixed(WHITE, 0.3);
  Figure archer;
  archer.head = Head::LongHair;
  archer.weapon = Weapon::Bow;
  archer.cape = true;
  archer.cape_tone = Rgb{0.3, 0.62, 0.3};
  archer.trim = Rgb{0.42, 0.55, 0.28};
  Figure guard;
  guard.bulk = 1.3;
  guard.weapon = Weapon::Hammer;
  guard.shield = Shield::Tower;
  guard.cape = true;
  guard.cape_tone = Rgb{0.25, 0.4, 0.8};
  // This copies the guard as it stands here, so the guard has to be complete before this line. The
  // two variants then replace just what sets them apart.
  Figure golden = guard;
  golden.head = Head::Horns;
  golden.metal = GOLD;
  golden.cape_tone = Rgb{0.95, 0.95, 0.9};
  Figure veteran = guard;
  veteran.metal = Rgb{0.5, 0.52, 0.58};
  veteran.weapon = Weapon::Axe;
  veteran.shield = Shield::Round;
  veteran.beard = true;
  veteran.cape_tone = Rgb{0.5, 0.3, 0.2};
  const Rgb green_skin{0.55, 0.78, 0.35}, grey_skin{0.6, 0.66, 0.52};
  Figure goblin;
  goblin.size = 0.78;
  goblin.skin = green_skin;
  goblin.cloth = Rgb{0.7, 0.56, 0.38};
  goblin.head = Head::Ears;
  goblin.weapon = Weapon::Club;
  Figure brute;
  brute.bulk = 1.4;
  brute.skin = grey_skin;
  brute.cloth = Rgb{0.62, 0.48, 0.34};
  brute.head = Head::Horns;
  brute.metal = Rgb{0.55, 0.52, 0.5};
  brute.weapon = Weapon::Axe;
  Figure shaman;
  shaman.size = 0.82;
  shaman.skin = green_skin;
  shaman.head = Head::Hood;
  shaman.trim = Rgb{0.55, 0.3, 0.6};
  shaman.cloth = Rgb{0.78, 0.66, 0.82};
  shaman.weapon = Weapon::Staff;
  Figure ogre;
  ogre.size = 1.12;
  ogre.bulk = 1.8;
  ogre.skin = Rgb{0.6, 0.72, 0.5};
  ogre.cloth = Rgb{0.45, 0.31, 0.19};
  ogre.trim = Rgb{0.3, 0.2, 0.12};
  ogre.head = Head::Bare;
  ogre.weapon = Weapon::Club;
  // The folder names carry meaning: draw_match_art treats everything starting with hero_ as a hero
  // and uses the rest of the name for its portraits. A new hero without that prefix would get a
  // walk sheet but no portraits.
  return {
      {"fighter", 10, walker(fighter), "fighter"},
      {"shooter", 10, walker(shooter), "shooter"},
      {"rider", 12, draw_rider, "rider"},
      {"ram", 6, draw_ram, "ram"},
      {"hero_melee", 10, walker(knight), nullptr},
      {"hero_ranged", 10, walker(archer), nullptr},
      {"hero_tank", 9, walker(guard), nullptr},
      {"hero_tank_guardian", 9, walker(golden), nullptr},
      {"hero_tank_veteran", 9, walker(veteran), nullptr},
      {"neutral_1", 10, walker(goblin), nullptr},
      {"neutral_2", 8, walker(brute), nullptr},
      {"neutral_3", 9, walker(shaman), nullptr},
      {"neutral_tank", 7, walker(ogre), nullptr},
  };
}

std::string sheet_meta(double fps) {
  // The numbers come from the constants that lay out the sheet, so picture and description cannot
  // drift apart. For a type with 10 frames per second it gives 128 by 128 frames, 8 of them in 4
  // columns, feet at 120.
  std::ostringstream o;
  o << "{\n  \"sheets\": [\n    {\"file\": \"walk.png\", \"fps\": " << fps << ", \"frameW\": " << FRAME
    << ", \"frameH\": " << FRAME << ", \"frameCount\": " << FRAMES << ", \"cols\": " << COLS
    << ", \"footY\": " << FOOT_Y << "}\n  ]\n}\n";
  return o.str();
}

// --- interface pictures of the map --------------------------------------------------------------

void draw_plus_icon(cairo_t* cr, double w, double h) {
  cairo_new_path(cr);
  cairo_arc(cr, w / 2, h / 2, w * 0.44, 0, 2 * M_PI);
  shade(cr, Rgb{0.3, 0.78, 0.3}, h * 0.06, h * 0.94, w * 0.04);
  shine(cr, w * 0.25, h * 0.14, w * 0.5, h * 0.16);
  // The cross is stroked twice, a wide dark pass first and a narrower white one over it, which
  // leaves a dark rim around the white.
  for (int pass = 0; pass < 2; ++pass) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    set(cr, pass ? WHITE : INK, pass ? 1.0 : 0.7);
    cairo_set_line_width(cr, pass ? w * 0.12 : w * 0.18);
    cairo_move_to(cr, w * 0.5, h * 0.27);
    cairo_line_to(cr, w * 0.5, h * 0.73);
    cairo_move_to(cr, w * 0.27, h * 0.5);
    cairo_line_to(cr, w * 0.73, h * 0.5);
    cairo_stroke(cr);
  }
}

void draw_king_icon(cairo_t* cr, double w, double h) {
  // All points are fractions of the width and height, so the crown fits any size. The order
  // matters: the band covers the lower edge of the crown, and the gems sit on the band.
  poly(cr, {{w * 0.12, h * 0.78}, {w * 0.08, h * 0.3}, {w * 0.32, h * 0.5}, {w * 0.5, h * 0.16},
            {w * 0.68, h * 0.5}, {w * 0.92, h * 0.3}, {w * 0.88, h * 0.78}});
  shade(cr, GOLD, h * 0.16, h * 0.78, w * 0.045);
  rounded(cr, w * 0.12, h * 0.74, w * 0.76, h * 0.14, h * 0.04);
  shade(cr, GOLD_DARK.mixed(GOLD, 0.5), h * 0.74, h * 0.88, w * 0.035);
  for (auto [x, c] : {std::pair{0.3, TEAM_RED}, {0.5, TEAM_BLUE}, {0.7, TEAM_RED}}) {
    cairo_new_path(cr);
    cairo_arc(cr, w * x, h * 0.81, w * 0.045, 0, 2 * M_PI);
    shade(cr, c, h * 0.76, h * 0.86, 1.5);
  }
  for (double x : {0.08, 0.5, 0.92}) {
    cairo_new_path(cr);
    // The middle ball is higher because the middle point of the crown is.
    cairo_arc(cr, w * x, x == 0.5 ? h * 0.14 : h * 0.28, w * 0.055, 0, 2 * M_PI);
    shade(cr, GOLD.mixed(WHITE, 0.4), 0, h * 0.34, w * 0.03);
  }
}

/// The build-mode button's hammer: a wooden handle leaning right, an iron
/// head with a flat striking face and a claw, a gold band at the neck.
void draw_hammer_icon(cairo_t* cr, double w, double h) {
  limb(cr, w * 0.3, h * 0.86, w * 0.62, h * 0.34, w * 0.11, WOOD.mixed(GOLD, 0.2), w * 0.025);
  limb(cr, w * 0.3, h * 0.86, w * 0.36, h * 0.76, w * 0.12, WOOD_DARK, w * 0.02);
  cairo_save(cr);
  // The head is drawn around the top of the handle and tilted by 30 degrees, so its coordinates
  // are offsets from that neck. The claw comes first; the face block and the gold band then cover
  // the edges where they meet.
  cairo_translate(cr, w * 0.62, h * 0.32);
  cairo_rotate(cr, M_PI / 6);
  // The head: the square face block on the left, a short split claw on the
  // right (kept short so the head does not read as a pick).
  poly(cr, {{-w * 0.04, -h * 0.09}, {w * 0.2, -h * 0.07}, {w * 0.24, h * 0.04}, {w * 0.15, -h * 0.005},
            {w * 0.2, h * 0.09}, {-w * 0.04, h * 0.07}});
  shade(cr, STEEL.scaled(0.75), -h * 0.09, h * 0.09, w * 0.03);
  rounded(cr, -w * 0.32, -h * 0.14, w * 0.28, h * 0.28, w * 0.04);
  shade(cr, STEEL, -h * 0.14, h * 0.14, w * 0.03);
  rounded(cr, -w * 0.08, -h * 0.14, w * 0.12, h * 0.28, w * 0.03);
  shade(cr, GOLD, -h * 0.14, h * 0.14, w * 0.025);
  // A glint along the face block's top.
  rounded(cr, -w * 0.3, -h * 0.09, w * 0.2, h * 0.05, h * 0.025);
  set(cr, WHITE, 0.55);
  cairo_fill(cr);
  cairo_restore(cr);
}

/// The dragon box's icon: the map's resting dragon, scaled to fill the box
/// and centred on it, over a warm glow that lifts it off the box's purple.
void draw_dragon_icon(cairo_t* cr, double w, double h) {
  cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2, h * 0.55, 0, w / 2, h * 0.55, w * 0.5);
  cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.9, 0.6, 0.95);
  cairo_pattern_add_color_stop_rgba(glow, 1, 1.0, 0.85, 0.5, 0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);
  // The smaller of the two ratios keeps the whole dragon inside. For 160 by 144 the width decides:
  // 160 / 520 is about 0.31, the dragon becomes about 125 high, and the translation leaves about
  // 9.5 free above and below.
  const double k = std::min(w / 520, h / 406);
  cairo_translate(cr, (w - 520 * k) / 2, (h - 406 * k) / 2);
  cairo_scale(cr, k, k);
  draw_dragon(cr);
}

/// The capsule above a selected node: parchment inside a wooden rim.
void draw_overhead_base(cairo_t* cr, double w, double h) {
  // The radius h / 2 - 2 is half of the height h - 4, so the ends are full half circles. The inner
  // shape is inset by 10 and its radius shrinks by the same rule, which keeps the rim equally wide
  // all round.
  rounded(cr, 2, 2, w - 4, h - 4, h / 2 - 2);
  shade(cr, WOOD, 0, h, 4);
  rounded(cr, 10, 10, w - 20, h - 20, h / 2 - 10);
  shade(cr, Rgb{0.96, 0.88, 0.7}, 10, h - 10, 2);
  // Shading used up the path, so it is laid down again for the gold line.
  rounded(cr, 10, 10, w - 20, h - 20, h / 2 - 10);
  set(cr, GOLD_DARK, 0.8);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
}

/// The send-all button: a light gold pill with a double arrow on its left
/// (its label is drawn by the map view from x = 120).
void draw_overhead_sendall(cairo_t* cr, double w, double h) {
  rounded(cr, 2, 2, w - 4, h - 4, h / 2 - 2);
  shade(cr, GOLD_DARK, 0, h, 4);
  // The inner pill is 8 from the top but 12 from the bottom, so the darker gold shows thicker
  // below and the button looks raised.
  rounded(cr, 8, 8, w - 16, h - 20, h / 2 - 8);
  // A line width of 0 tells shade to leave out the ink outline.
  shade(cr, Rgb{1.0, 0.93, 0.62}, 8, h - 12, 0);
  shine(cr, 22, 12, w - 44, h * 0.2);
  for (double x0 : {34.0, 62.0}) {
    poly(cr, {{x0, h * 0.24}, {x0 + 26, h * 0.44}, {x0, h * 0.64}, {x0 + 8, h * 0.44}});
    shade(cr, Rgb{0.3, 0.7, 0.3}, h * 0.24, h * 0.64, 2.5);
  }
}

// --- the unit cards' pictures ------------------------------------------------------------------

/// A grade tier as the cards show it: its metal and the strength of the
/// glow behind the figure.
struct CardTier {
  // name becomes part of the file name, metal colours both the figure and the glow, and glow is
  // the opacity at the glow's centre.
  const char* name;
  Rgb metal;
  double glow;
};
// The order counts: draw_card_pictures gives the cape from index 2 on and the sparkles at index 3,
// so a tier inserted here shifts both.
const CardTier CARD_TIERS[4] = {{"bronze", {0.8, 0.52, 0.3}, 0.3},
                                {"silver", {0.86, 0.88, 0.93}, 0.45},
                                {"gold", GOLD, 0.6},
                                {"master", {0.72, 0.56, 1.0}, 0.75}};

/// A four-pointed sparkle.
void sparkle(cairo_t* cr, double x, double y, double r) {
  // The inner corners lie at a quarter of the radius, which makes the four points slim.
  poly(cr, {{x, y - r}, {x + r * 0.25, y - r * 0.25}, {x + r, y}, {x + r * 0.25, y + r * 0.25}, {x, y + r},
            {x - r * 0.25, y + r * 0.25}, {x - r, y}, {x - r * 0.25, y - r * 0.25}});
  set(cr, WHITE, 0.9);
  cairo_fill(cr);
}

/// A unit card's picture at a tier: the unit's first walk frame drawn large
/// over a glow of the tier's colour. Figures on foot wear the tier's metal
/// and, from gold on, a cape; the master tier adds sparkles.
void draw_card_art(cairo_t* cr, const std::string& type, const CardTier& t, bool high, bool master, double w,
                   double h) {
  cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2, h * 0.55, 0, w / 2, h * 0.55, w * 0.5);
  cairo_pattern_add_color_stop_rgba(glow, 0, t.metal.r, t.metal.g, t.metal.b, t.glow);
  cairo_pattern_add_color_stop_rgba(glow, 1, t.metal.r, t.metal.g, t.metal.b, 0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);
  const double k = w / FRAME * 0.98;
  cairo_save(cr);
  // Moves the figure's axis, x = 62 in the frame, to the card's middle and puts the feet 6 pixels
  // above its lower edge. At a width of 224 the scale is about 1.7.
  cairo_translate(cr, w / 2 - 62 * k, h - 6 - FOOT_Y * k);
  cairo_scale(cr, k, k);
  if (type == "fighter" || type == "shooter") {
    Figure f = type == "fighter" ? fighter_figure() : shooter_figure();
    f.metal = t.metal;
    // The shooter wears no helmet and carries a bow, so the metal would not show on him at all.
    // Mixing it into the trim colours his hood instead.
    if (type == "shooter") f.trim = f.trim.mixed(t.metal, 0.5);
    if (high) {
      f.cape = true;
      f.cape_tone = master ? Rgb{0.45, 0.25, 0.75} : TEAM_BLUE;
    }
    draw_walker(cr, f, 0);
  } else if (type == "rider") {
    // The rider and the ram have no figure to dress, so their tiers differ by the glow and, for
    // the master, by the sparkles.
    draw_rider(cr, 0);
  } else {
    draw_ram(cr, 0);
  }
  cairo_restore(cr);
  // The sparkles come after the restore because their places are fractions of the card, not frame
  // coordinates.
  if (master)
    for (auto [x, y, r] : {std::tuple{0.16, 0.22, 9.0}, {0.84, 0.3, 7.0}, {0.78, 0.08, 5.0}, {0.22, 0.6, 5.0}})
      sparkle(cr, w * x, h * y, r);
}

void draw_card_pictures(Output& o) {
  for (const char* type : {"fighter", "shooter", "rider", "ram"})
    for (int i = 0; i < 4; ++i) {
      const CardTier& t = CARD_TIERS[i];
      // The callback may capture by reference, since png runs it before returning. Results are not
      // checked here; an error is kept in the Output object and shows in its ok().
      o.png(fs::path("ui") / (std::string("card_art_") + type + "_" + t.name + ".png"), 224, 240,
            [&](cairo_t* cr) { draw_card_art(cr, type, t, i >= 2, i == 3, 224, 240); });
    }
  // The army grid's unit pictures: the first frame cut to the figure.
  for (const WalkType& t : walk_types()) {
    if (!t.mini) continue;
    // Three quarters of a 128 pixel frame is exactly 96, so the whole frame's width fits the
    // picture. The feet land at 94.
    constexpr double K = 0.75;
    o.png(fs::path("ui") / (std::string("ig_army_") + t.mini + ".png"), 96, 96, [&t](cairo_t* cr) {
      cairo_translate(cr, 48 - 64 * K, 94 - FOOT_Y * K);
      cairo_scale(cr, K, K);
      t.draw(cr, 0);
    });
  }
  // The hero's army picture: the first hero's figure.
  for (const WalkType& t : walk_types()) {
    // The hero's picture has the same scale but is centred on 62, the walker's axis, instead of on
    // the frame's middle.
    if (std::string(t.folder) != "hero_melee") continue;
    o.png("ui/ig_army_hero.png", 96, 96, [&t](cairo_t* cr) {
      cairo_translate(cr, 48 - 62 * 0.75, 94 - FOOT_Y * 0.75);
      cairo_scale(cr, 0.75, 0.75);
      t.draw(cr, 0);
    });
  }
}

}  // namespace

/// The box (x0, y0, x1, y1) of the pixels a drawing covers on a
/// `side`-square surface, to crop a figure to what it paints.
std::array<int, 4> painted_box(int side, const std::function<void(cairo_t*)>& draw) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  cairo_t* cr = cairo_create(s);
  draw(cr);
  cairo_destroy(cr);
  // Cairo may still hold back drawing, so the surface has to be flushed before its bytes are read
  // directly.
  cairo_surface_flush(s);
  const unsigned char* px = cairo_image_surface_get_data(s);
  // Rows can be padded, so the step from row to row is the stride and not four times the width.
  const int stride = cairo_image_surface_get_stride(s);
  // The box starts inside out, so the first painted pixel sets all four edges. The right and lower
  // edges are one past the last pixel, which makes the size a plain difference. Byte 3 of a pixel
  // is its alpha on a little-endian machine; values up to 8 count as empty, so the faint rim of a
  // shadow does not widen the box.
  std::array<int, 4> box{side, side, 0, 0};
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if (px[y * stride + x * 4 + 3] > 8) {
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x + 1);
        box[3] = std::max(box[3], y + 1);
      }
  cairo_surface_destroy(s);
  // If nothing was painted, the box becomes a single pixel, so that the caller still asks for a
  // picture of valid size.
  if (box[2] <= box[0]) box = {0, 0, 1, 1};
  return box;
}

bool draw_match_art(const fs::path& out, const fs::path& maps_dir) {
  // All pictures go through this one object, so after an error the remaining calls do nothing and
  // the last line returns false. Files written before the error stay on disk.
  Output o(out);
  // Map art.
  std::vector<fs::path> map_files;
  std::error_code ec;
  // With an error code a missing directory gives an empty listing instead of an exception; the
  // check after the loop turns it into a failure.
  for (const auto& e : fs::directory_iterator(maps_dir, ec))
    if (e.path().extension() == ".json") map_files.push_back(e.path());
  if (ec) return o.fail("cannot list " + maps_dir.string() + ": " + ec.message());
  // The order of a directory listing is not defined, so sorting makes the order of the work, and
  // the first map to be reported as broken, the same everywhere.
  std::sort(map_files.begin(), map_files.end());
  for (const fs::path& file : map_files) {
    MapShape m;
    std::string why;
    // One unreadable map ends the whole run instead of being skipped.
    if (!read_map(file, m, why)) return o.fail(why);
    o.png(fs::path("map") / (m.id + "_bg.png"), int(std::lround(m.w * BACKGROUND_SCALE)),
          int(std::lround(m.h * BACKGROUND_SCALE)), [&](cairo_t* cr) { draw_background(cr, m); });
  }
  o.png("map/map_overlay.png", 1024, 1024, [](cairo_t* cr) { draw_overlay(cr, 1024, 1024); });
  for (auto [name, team] : {std::pair{"blue", TEAM_BLUE}, {"red", TEAM_RED}}) {
    // The colour is captured by value: names from a structured binding are gone after this round
    // of the loop, and C++17 does not let a plain capture list take them by reference either way
    // without care.
    o.png(fs::path("map") / (std::string("castle_") + name + ".png"), 800, 640,
          [team](cairo_t* cr) { draw_castle(cr, team); });
    o.png(fs::path("map") / (std::string("camp_") + name + ".png"), 400, 320,
          [team](cairo_t* cr) { draw_camp(cr, team); });
  }
  for (const char* kind : {"market", "forge", "armory", "altar", "rampart", "tower"})
    o.png(fs::path("map") / (std::string("building_") + kind + ".png"), 400, 360,
          [kind](cairo_t* cr) { draw_building(cr, kind); });
  // The camp panel's header icons: each building drawn small, centred.
  for (const char* kind : {"market", "forge", "armory", "altar", "rampart", "tower"})
    o.png(fs::path("ui") / (std::string("building_icon_") + kind + ".png"), 128, 128, [kind](cairo_t* cr) {
      const double k = 128.0 / 400;
      // A scale of 0.32 makes the building 128 wide and 115.2 high. Centring would move it down by
      // 6.4; the extra 7.68 upward leaves it 1.28 above that, since the drawings carry more weight
      // near the foot.
      cairo_translate(cr, 0, (128 - 360 * k) / 2 - 128 * 0.06);
      cairo_scale(cr, k, k);
      draw_building(cr, kind);
    });
  o.png("map/tower_ruin.png", 160, 130, draw_ruin);
  o.png("map/lair_back.png", int(std::lround(LAIR_BACK_W * LAIR_PICTURE_SCALE)),
        int(std::lround(LAIR_BACK_H * LAIR_PICTURE_SCALE)), draw_lair_back);
  o.png("map/lair_front.png", int(std::lround(LAIR_FRONT_W * LAIR_PICTURE_SCALE)),
        int(std::lround(LAIR_FRONT_H * LAIR_PICTURE_SCALE)), draw_lair_front);
  o.png("map/dragon.png", 520, 406, draw_dragon);
  // The counts are taken between the sections, so each message can report the difference for its
  // own part.
  const int map_count = o.count();
  if (o.ok()) std::cout << "[assets] " << map_count << " map pictures in " << (out / "map").string() << "\n";

  // Walk sheets, their descriptions and the unit minis.
  for (const WalkType& t : walk_types()) {
    // The division rounds up, so a last row that is not full would still get its space; 8 frames
    // in 4 columns give 2 rows and a sheet of 512 by 256.
    o.png(fs::path("units") / t.folder / "walk.png", FRAME * COLS, FRAME * ((FRAMES + COLS - 1) / COLS),
          [&t](cairo_t* cr) {
            for (int i = 0; i < FRAMES; ++i) {
              // Translation and clip add up, so every frame starts from the saved state. The clip
              // keeps a weapon or a shadow that leaves its frame from showing up in the
              // neighbouring one.
              cairo_save(cr);
              // Frames run left to right and then down: frame 5 is in column 1 of row 1 and starts
              // at (128, 128).
              cairo_translate(cr, (i % COLS) * FRAME, (i / COLS) * FRAME);
              cairo_rectangle(cr, 0, 0, FRAME, FRAME);
              cairo_clip(cr);
              // The phase stops one step short of a full turn. A ninth frame would equal the
              // first, and repeating it would make the walk stutter.
              t.draw(cr, 2 * M_PI * i / FRAMES);
              cairo_restore(cr);
            }
          });
    o.text(fs::path("units") / t.folder / "meta.json", sheet_meta(t.fps));
    // The home stage's figures: the first frame drawn large, cropped to the
    // figure, the units under ui/ and the heroes under heroes/.
    const std::string folder = t.folder;
    fs::path stage;
    if (t.mini) stage = fs::path("ui") / ("hg_unit_" + folder + ".png");
    if (folder == "hero_melee" || folder == "hero_ranged" || folder == "hero_tank")
      stage = fs::path("heroes") / (folder.substr(5) + ".png");
    if (!stage.empty()) {
      constexpr double K = 5.0;
      auto figure = [&t](cairo_t* cr) {
        cairo_scale(cr, K, K);
        t.draw(cr, 0);
      };
      // The figure is painted twice: once on a square the size of the enlarged frame to find out
      // what it covers, then on a surface of just that size, moved so that the box's corner lies
      // at the origin. Both passes use the same callback and so cannot differ.
      const auto box = painted_box(int(FRAME * K), figure);
      o.png(stage, box[2] - box[0], box[3] - box[1], [&](cairo_t* cr) {
        cairo_translate(cr, -box[0], -box[1]);
        figure(cr);
      });
    }
    if (t.mini)
      o.png(fs::path("ui") / (std::string("unit_mini_") + t.mini + ".png"), 64, 64, [&t](cairo_t* cr) {
        // The figure of the first frame filling the square (a mounted or
        // wheeled one is wider than one on foot).
        const bool wide = std::string(t.mini) == "rider" || std::string(t.mini) == "ram";
        // Point 64 of the frame goes to the middle of the square. The smaller scale makes room for
        // the lance and the beam: at 0.52 the frame is about 67 pixels wide, at 0.64 about 82,
        // which cuts the empty sides of a figure on foot.
        const double k = wide ? 0.52 : 0.64;
        cairo_translate(cr, 32 - 64 * k, 32 - (wide ? 74 : 76) * k);
        cairo_scale(cr, k, k);
        t.draw(cr, 0);
      });
  }
  const int sheet_count = o.count() - map_count;
  if (o.ok()) std::cout << "[assets] " << sheet_count << " walk sheets, descriptions and minis in "
                        << (out / "units").string() << "\n";

  // The heroes' pages art: each hero standing (the first walk frame, large)
  // and a close-up of the head, each also locked (a dark silhouette).
  for (const WalkType& t : walk_types()) {
    const std::string folder = t.folder;
    // A position of 0 means that the name starts with hero_; the five characters are then cut off
    // for the file name.
    if (folder.rfind("hero_", 0) != 0) continue;
    const std::string id = folder.substr(5);
    for (const bool locked : {false, true}) {
      auto veil = [locked](cairo_t* cr) {
        if (!locked) return;
        // This operator paints only where something is already there, so the veil darkens the
        // figure and its shadow and leaves the background transparent. With the default operator
        // the whole rectangle would turn dark.
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        cairo_set_source_rgba(cr, 0.08, 0.07, 0.12, 0.82);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      };
      const std::string suffix = locked ? "_locked" : "";
      o.png(fs::path("heroes") / (id + suffix + ".png"), 384, 480, [&t, veil](cairo_t* cr) {
        // Puts the walker's axis at the middle of the 384 wide picture and the feet at 470, which
        // is 10 above the lower edge.
        cairo_translate(cr, 192 - 62 * 3.6, 470 - FOOT_Y * 3.6);
        cairo_scale(cr, 3.6, 3.6);
        t.draw(cr, 0);
        cairo_identity_matrix(cr);
        veil(cr);
      });
      o.png(fs::path("heroes") / (id + "_face" + suffix + ".png"), 128, 128, [&t, veil](cairo_t* cr) {
        // Puts the frame's point (64, 42), a little below the head's centre, in the middle of the
        // square. At a scale of 2.2 about 58 frame pixels remain visible, enough for the head and
        // the shoulders.
        cairo_translate(cr, 64 - 64 * 2.2, 64 - 42 * 2.2);
        cairo_scale(cr, 2.2, 2.2);
        t.draw(cr, 0);
        cairo_identity_matrix(cr);
        veil(cr);
      });
    }
  }
  if (o.ok()) std::cout << "[assets] " << o.count() - map_count - sheet_count << " hero pictures in "
                        << (out / "heroes").string() << "\n";

  // Each size appears twice, once for the surface and once for the painter, which places
  // everything by it. The two have to agree, or the icon is cut off or does not fill its picture.
  o.png("ui/icon_plus.png", 160, 160, [](cairo_t* cr) { draw_plus_icon(cr, 160, 160); });
  o.png("ui/icon_king.png", 144, 144, [](cairo_t* cr) { draw_king_icon(cr, 144, 144); });
  o.png("ui/icon_hammer.png", 128, 128, [](cairo_t* cr) { draw_hammer_icon(cr, 128, 128); });
  o.png("ui/icon_dragon.png", 160, 144, [](cairo_t* cr) { draw_dragon_icon(cr, 160, 144); });
  o.png("ui/ig_overhead_base.png", 380, 116, [](cairo_t* cr) { draw_overhead_base(cr, 380, 116); });
  o.png("ui/ig_overhead_sendall.png", 300, 96, [](cairo_t* cr) { draw_overhead_sendall(cr, 300, 96); });
  draw_card_pictures(o);
  return o.ok();
}

}  // namespace vh::art
