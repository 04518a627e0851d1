/*
 * Draws small interface pictures with cairo, each as a lambda that gets a context and the canvas
 * width and height. The entry points pass name, pixel size and lambda to the PictureAdder; nothing
 * is drawn until a lambda is called. Sizes are mostly fractions of w and h, with some fixed pixel
 * values for borders and insets. The drawings paint from back to front, so the order of fills
 * decides what covers what. They share the palette colours and a few helpers for faces, ribbons,
 * words, swords, chests and gems.
 */
#include "tools/page_art.h"

#include <cmath>

#include "tools/cairo_shapes.h"
#include "tools/palette.h"

namespace vh::tools {

// Builds the button from three layers, each inside the last: rim, body, pale highlight. With w
// 140, h 82, radius 18 and rim 5, the rim shape is 138 by 80 at (1, 1), the body 130 by 70 at (5,
// 5), and the highlight 124 by about 26 at (8, 7).
void glossy_face(cairo_t* cr, double w, double h, double radius, const Rgb& body, const Rgb& rim, double rim_w) {
  rounded(cr, 1, 1, w - 2, h - 2, radius);
  set(cr, rim);
  cairo_fill(cr);
  // The extra 0.4 of a rim taken off the height makes the lower rim thicker, which reads as depth:
  // with rim 5 on a height of 82 the body ends at 75, leaving 6 pixels of rim below against 4
  // above. The radius shrinks with the inset but stays at 1 or more when the rim is wider than the
  // corner.
  rounded(cr, rim_w, rim_w, w - 2 * rim_w, h - 2 * rim_w - rim_w * 0.4, std::max(1.0, radius - rim_w));
  vgrad(cr, rim_w, h - rim_w, body.scaled(1.25), body.scaled(0.8));
  cairo_fill(cr);
  rounded(cr, rim_w * 1.6, rim_w * 1.4, w - 3.2 * rim_w, (h - 2 * rim_w) * 0.36, std::max(1.0, radius - rim_w * 1.4));
  set(cr, palette::WHITE, 0.2);
  cairo_fill(cr);
}

namespace {

using namespace palette::pages;


// Forwards unchanged to glossy_face, so a change to the layers there also alters the buttons and
// tabs drawn here.
void face(cairo_t* cr, double w, double h, double radius, const Rgb& body, const Rgb& rim, double rim_w) {
  glossy_face(cr, w, h, radius, body, rim, rim_w);
}

/// Bold lettering centred in the box, with a dark outline.
void lettering(cairo_t* cr, const char* text, double w, double h, double size, const Rgb& fill, const Rgb& outline) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  cairo_new_path(cr);
  // cairo places text by its origin on the baseline, not by the corner of its ink. Subtracting the
  // bearings moves the ink box itself to the centre, so words with different side gaps still sit
  // in the middle.
  cairo_move_to(cr, (w - e.width) / 2 - e.x_bearing, (h - e.height) / 2 - e.y_bearing);
  cairo_text_path(cr, text);
  set(cr, outline);
  // The stroke is centred on the letter edge and the fill then covers its inner half, so about
  // half the width shows. At size 54 the line is 8.64 wide and some 4.3 pixels remain visible
  // around each letter.
  cairo_set_line_width(cr, size * 0.16);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  set(cr, fill);
  cairo_fill(cr);
}

/// A ribbon: a band with notched tails.
void ribbon(cairo_t* cr, double w, double h, const Rgb& body, const Rgb& dark) {
  // Both tails go into one path and are filled before the band, which hides their inner ends. On a
  // width of 440 the left tail reaches 61.6 while the band starts at 39.6, an overlap of 22
  // pixels. The tails end at 0.92 of the height and the band at 0.82, so they hang below it.
  cairo_new_path(cr);
  cairo_move_to(cr, 0, h * 0.3);
  cairo_line_to(cr, w * 0.14, h * 0.3);
  cairo_line_to(cr, w * 0.14, h * 0.92);
  cairo_line_to(cr, 0, h * 0.92);
  cairo_line_to(cr, w * 0.05, h * 0.61);
  cairo_close_path(cr);
  cairo_move_to(cr, w, h * 0.3);
  cairo_line_to(cr, w * 0.86, h * 0.3);
  cairo_line_to(cr, w * 0.86, h * 0.92);
  cairo_line_to(cr, w, h * 0.92);
  cairo_line_to(cr, w * 0.95, h * 0.61);
  cairo_close_path(cr);
  set(cr, dark);
  cairo_fill(cr);
  rounded(cr, w * 0.09, h * 0.08, w * 0.82, h * 0.74, h * 0.12);
  vgrad(cr, h * 0.08, h * 0.82, body.scaled(1.2), body.scaled(0.8));
  cairo_fill_preserve(cr);
  stroke(cr, dark, h * 0.05);
}

/// A word in bold capitals with a round outline, its left edge at x and its
/// middle at cy.
void word_at(cairo_t* cr, const char* text, double x, double cy, double size, const Rgb& fill, const Rgb& outline,
             double outline_w) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  cairo_new_path(cr);
  // Removing x_bearing puts the first inked pixel at x rather than the text origin, which matches
  // the ink width that word_width returns. The vertical term centres the ink height on cy. The
  // outline is not counted, so it sticks out by half of outline_w on each side.
  cairo_move_to(cr, x - e.x_bearing, cy - e.height / 2 - e.y_bearing);
  cairo_text_path(cr, text);
  set(cr, outline);
  cairo_set_line_width(cr, outline_w);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  set(cr, fill);
  cairo_fill(cr);
}

/// The width of a word in bold capitals at that size.
double word_width(cairo_t* cr, const char* text, double size) {
  // Face and weight must stay the same as in word_at, or layouts computed from this width will no
  // longer fit the drawn word. The call also leaves this font and size set on the context.
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  return e.width;
}

/// A small sword standing on its point's opposite end, tilted by `angle`,
/// with its middle at (cx, cy) and `len` long.
void sword(cairo_t* cr, double cx, double cy, double len, double angle) {
  // The save and restore pair keeps the move, the rotation, the round caps and the line width away
  // from the caller. Without it a second sword would be placed relative to the first one.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // After the translation the origin is the sword's middle and y grows downwards, so the tip is at
  // -len / 2. This wide dark line runs the full length; the white blade painted over it stops at
  // 0.22 of len, so the dark line alone forms the grip. For len 100 the widths are 16 and 9,
  // leaving a dark edge of 3.5 on either side.
  cairo_move_to(cr, 0, -len / 2);
  cairo_line_to(cr, 0, len / 2);
  set(cr, WOOD_DARK, 0.85);
  cairo_set_line_width(cr, len * 0.16);
  cairo_stroke(cr);
  cairo_move_to(cr, 0, -len / 2);
  cairo_line_to(cr, 0, len * 0.22);
  set(cr, WHITE);
  cairo_set_line_width(cr, len * 0.09);
  cairo_stroke(cr);
  // The guard is stroked with the line width still set from the blade, so changing the blade's
  // width changes the guard too.
  cairo_move_to(cr, -len * 0.17, len * 0.24);
  cairo_line_to(cr, len * 0.17, len * 0.24);
  set(cr, GOLD);
  cairo_stroke(cr);
  cairo_restore(cr);
}

/// A treasure chest filling the box: wooden body and lid, gold bands, a lock.
void chest(cairo_t* cr, double x, double y, double w, double h) {
  // The lid takes the top 42 percent of the box, and y + lid is the seam from which the body, the
  // rim and the lock are measured.
  const double lid = h * 0.42;
  // Lid: a rounded top.
  cairo_new_path(cr);
  cairo_move_to(cr, x, y + lid);
  cairo_line_to(cr, x, y + lid * 0.45);
  // The control points lie above the box, but the curve does not reach them. Its peak is at 0.25 *
  // 0.45 - 0.75 * 0.1 = 0.0375 of the lid height below y, so the lid stays inside the box.
  cairo_curve_to(cr, x, y - lid * 0.1, x + w, y - lid * 0.1, x + w, y + lid * 0.45);
  cairo_line_to(cr, x + w, y + lid);
  cairo_close_path(cr);
  vgrad(cr, y, y + lid, WOOD.scaled(1.55), WOOD);
  cairo_fill_preserve(cr);
  stroke(cr, WOOD_DARK, w * 0.03);
  // Body.
  rounded(cr, x, y + lid, w, h - lid, w * 0.04);
  vgrad(cr, y + lid, y + h, WOOD.scaled(1.3), WOOD_DARK);
  cairo_fill_preserve(cr);
  stroke(cr, WOOD_DARK, w * 0.03);
  // Gold bands and the rim between lid and body.
  for (double bx : {0.16, 0.76}) {
    // The bands cover 0.16 to 0.24 and 0.76 to 0.84 of the width, mirror images about the middle.
    // They run over lid and body alike, so they must be painted after both.
    cairo_rectangle(cr, x + w * bx, y + lid * 0.05, w * 0.08, h - lid * 0.05);
    vgrad(cr, y, y + h, GOLD.scaled(1.2), GOLD_DARK);
    cairo_fill(cr);
  }
  // The rim reaches 0.04 of h to either side of the seam and covers the place where the outlines
  // of lid and body meet. The lock plate is painted later so that it lies on top of the rim.
  cairo_rectangle(cr, x, y + lid - h * 0.04, w, h * 0.08);
  vgrad(cr, y + lid - h * 0.04, y + lid + h * 0.04, GOLD.scaled(1.2), GOLD_DARK);
  cairo_fill(cr);
  // Lock plate and keyhole.
  rounded(cr, x + w * 0.41, y + lid - h * 0.08, w * 0.18, h * 0.24, w * 0.03);
  vgrad(cr, y + lid - h * 0.08, y + lid + h * 0.16, GOLD.scaled(1.3), GOLD_DARK);
  cairo_fill_preserve(cr);
  stroke(cr, WOOD_DARK, w * 0.015);
  cairo_arc(cr, x + w * 0.5, y + lid + h * 0.02, w * 0.025, 0, 2 * M_PI);
  set(cr, WOOD_DARK);
  cairo_fill(cr);
}

/// One cut gem in the box, in a tint.
void cut_gem(cairo_t* cr, double x, double y, double w, double h, const Rgb& light, const Rgb& dark) {
  cairo_new_path(cr);
  // The outline has a flat top over the middle half, its widest point at 32 percent of the height
  // and a single tip at the bottom. The facet lines below reuse the 0.32 and the tip, so these
  // values must change together.
  cairo_move_to(cr, x + w * 0.25, y);
  cairo_line_to(cr, x + w * 0.75, y);
  cairo_line_to(cr, x + w, y + h * 0.32);
  cairo_line_to(cr, x + w * 0.5, y + h);
  cairo_line_to(cr, x, y + h * 0.32);
  cairo_close_path(cr);
  vgrad(cr, y, y + h, light, dark);
  cairo_fill_preserve(cr);
  // The lower limits keep the lines visible on small icons. In hg_gem_small the gem is 33.6 wide,
  // where 0.04 would give 1.34 and 0.025 would give 0.84, so 1.5 and 1.0 are used.
  stroke(cr, dark.scaled(0.5), std::max(1.5, w * 0.04));
  cairo_move_to(cr, x, y + h * 0.32);
  cairo_line_to(cr, x + w, y + h * 0.32);
  cairo_move_to(cr, x + w * 0.3, y + h * 0.32);
  cairo_line_to(cr, x + w * 0.5, y + h);
  cairo_line_to(cr, x + w * 0.7, y + h * 0.32);
  stroke(cr, WHITE, std::max(1.0, w * 0.025), 0.6);
}

// Shared by the gems on the rail and the small price icon, so that the blue gems keep the same
// tint at both sizes.
const Rgb GEM_LIGHT{0.6, 0.95, 1.0}, GEM_DARK{0.08, 0.47, 0.86};

/// The shop page's pictures: its header band and rail, the chest, the card
/// base and banner, the price button, the NEW badge and the small price icons.
void shop_pictures(const PictureAdder& add) {
  add("hg_shop_header", 960, 110, [](cairo_t* cr, double w, double h) {
    // The header is stacked from the bottom edge up. With h 110, wood fills 0 to 100, the gold
    // strip 98 to 106 and the translucent shadow 106 to 110. The strip overlaps the wood by 2
    // pixels so that no gap can show between them.
    cairo_rectangle(cr, 0, 0, w, h - 10);
    vgrad(cr, 0, h - 10, WOOD.scaled(1.1), WOOD_DARK);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, h - 12, w, 8);
    vgrad(cr, h - 12, h - 4, GOLD.scaled(1.2), GOLD_DARK);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, h - 4, w, 4);
    set(cr, Rgb{0, 0, 0}, 0.35);
    cairo_fill(cr);
  });
  add("hg_skins_left_bg", 220, 720, [](cairo_t* cr, double w, double h) {
    // Starting at -30 pushes the rounded left corners off the canvas, so the panel looks joined to
    // the left edge. Its right side ends at -30 + 220 + 26 = 216, which leaves room for the outer
    // half of the 5 pixel border.
    rounded(cr, -30, 0, w + 26, h, 26);
    vgrad(cr, 0, h, BLUE_DARK.scaled(1.5), BLUE_DARK.scaled(0.7), 0.92);
    cairo_fill_preserve(cr);
    stroke(cr, GOLD_DARK, 5);
  });
  add("hg_chest", 256, 220, [](cairo_t* cr, double w, double h) { chest(cr, w * 0.06, h * 0.1, w * 0.88, h * 0.84); });
  add("hg_rail_gems", 128, 128, [](cairo_t* cr, double w, double h) {
    // The two lower gems come first and the larger middle one last, because it overlaps them and
    // has to lie in front.
    cut_gem(cr, w * 0.06, h * 0.36, w * 0.44, h * 0.44, GEM_LIGHT, GEM_DARK);
    cut_gem(cr, w * 0.5, h * 0.4, w * 0.42, h * 0.42, Rgb{1.0, 0.7, 0.85}, Rgb{0.7, 0.1, 0.4});
    cut_gem(cr, w * 0.24, h * 0.1, w * 0.52, h * 0.52, GEM_LIGHT, GEM_DARK);
  });
  add("hg_rail_hero", 128, 128, [](cairo_t* cr, double w, double h) {
    // A knight's helmet with a plume.
    cairo_new_path(cr);
    // The plume is painted before the helmet, whose dome then covers the plume's lower edge where
    // the two overlap.
    cairo_move_to(cr, w * 0.5, h * 0.06);
    cairo_curve_to(cr, w * 0.8, h * 0.02, w * 0.9, h * 0.2, w * 0.78, h * 0.34);
    cairo_curve_to(cr, w * 0.7, h * 0.22, w * 0.6, h * 0.2, w * 0.5, h * 0.24);
    cairo_close_path(cr);
    vgrad(cr, 0, h * 0.35, RED.scaled(1.3), RED_DARK);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.2, h * 0.9);
    cairo_line_to(cr, w * 0.2, h * 0.5);
    cairo_curve_to(cr, w * 0.2, h * 0.18, w * 0.8, h * 0.18, w * 0.8, h * 0.5);
    cairo_line_to(cr, w * 0.8, h * 0.9);
    cairo_close_path(cr);
    vgrad(cr, h * 0.2, h * 0.9, Rgb{0.9, 0.92, 0.96}, Rgb{0.45, 0.5, 0.6});
    cairo_fill_preserve(cr);
    stroke(cr, Rgb{0.15, 0.17, 0.22}, 4);
    // The eye slit and the nose slit are two overlapping rectangles in one path. Both run in the
    // same direction, so under cairo's default winding rule the overlap stays filled and they
    // merge into a T.
    cairo_rectangle(cr, w * 0.28, h * 0.5, w * 0.44, h * 0.07);
    cairo_rectangle(cr, w * 0.46, h * 0.5, w * 0.08, h * 0.3);
    set(cr, Rgb{0.1, 0.1, 0.14});
    cairo_fill(cr);
  });
  add("hg_pack_base", 256, 256, [](cairo_t* cr, double w, double h) {
    rounded(cr, 3, 3, w - 6, h - 6, 30);
    vgrad(cr, 0, h, Rgb{0.2, 0.33, 0.7}, Rgb{0.07, 0.12, 0.34});
    cairo_fill_preserve(cr);
    stroke(cr, GOLD, 6);
    rounded(cr, 14, 14, w - 28, h - 28, 20);
    stroke(cr, WHITE, 2, 0.25);
  });
  add("hg_pack_flag", 340, 200, [](cairo_t* cr, double w, double h) {
    // A hanging banner with a notched bottom.
    cairo_new_path(cr);
    // The cloth starts at y 10, behind the wooden rod that is painted last over 0 to 20, so its
    // top border is hidden. With h 200 the two lower corners are at 194 and the notch between them
    // rises to 166.
    cairo_move_to(cr, 6, 10);
    cairo_line_to(cr, w - 6, 10);
    cairo_line_to(cr, w - 6, h - 6);
    cairo_line_to(cr, w / 2, h - 34);
    cairo_line_to(cr, 6, h - 6);
    cairo_close_path(cr);
    vgrad(cr, 0, h, RED.scaled(1.2), RED_DARK);
    cairo_fill_preserve(cr);
    stroke(cr, GOLD, 5);
    rounded(cr, 0, 0, w, 20, 10);
    vgrad(cr, 0, 20, WOOD.scaled(1.5), WOOD_DARK);
    cairo_fill(cr);
  });
  add("hg_buy_btn", 140, 82, [](cairo_t* cr, double w, double h) { face(cr, w, h, 18, GREEN, Rgb{0.08, 0.3, 0.08}, 5); });
  add("hg_x1_new", 120, 120, [](cairo_t* cr, double w, double h) {
    cairo_new_path(cr);
    // The 24 points lie 15 degrees apart and alternate between two radii, 58.8 and 48 on a width
    // of 120, which gives 12 spikes. The first cairo_line_to acts as a move because the new path
    // has no current point yet.
    for (int i = 0; i < 24; ++i) {
      const double a = i * M_PI / 12, r = i % 2 ? w * 0.4 : w * 0.49;
      cairo_line_to(cr, w / 2 + r * std::cos(a), h / 2 + r * std::sin(a));
    }
    cairo_close_path(cr);
    vgrad(cr, 0, h, GOLD.scaled(1.2), Rgb{0.9, 0.45, 0.05});
    cairo_fill_preserve(cr);
    stroke(cr, RED_DARK, 3);
  });
  add("hg_coin_small", 40, 40, [](cairo_t* cr, double w, double h) {
    // cairo_arc draws a line from the current point if there is one, so this circle relies on an
    // empty path when the drawing begins.
    cairo_arc(cr, w / 2, h / 2, w * 0.42, 0, 2 * M_PI);
    vgrad(cr, 0, h, GOLD.scaled(1.25), GOLD_DARK);
    cairo_fill_preserve(cr);
    stroke(cr, WOOD_DARK, 2);
    cairo_arc(cr, w / 2, h / 2, w * 0.27, 0, 2 * M_PI);
    stroke(cr, GOLD_DARK, 2);
  });
  add("hg_gem_small", 40, 40, [](cairo_t* cr, double w, double h) {
    cut_gem(cr, w * 0.08, h * 0.14, w * 0.84, h * 0.74, GEM_LIGHT, GEM_DARK);
  });
}

}  // namespace

void play_block_pictures(const PictureAdder& add) {
  // The home page's play block, in its ranked and its normal version: a tab
  // band over the start area, the lit tab gold and the other pale. The word
  // RANKED is part of the art (the NORMAL tab's word is a label of the home
  // page, drawn over the left tab).
  const double band_share = 0.362;
  for (const bool ranked : {true, false}) {
    // The lambda captures both values by copy, so it does not depend on the loop variable or the
    // local still being alive when it is called. On a height of 236 the band is about 85.4 pixels.
    add(ranked ? "btn_play_ranked" : "btn_play_full", 540, 236, [ranked, band_share](cairo_t* cr, double w, double h) {
      const double band = h * band_share;
      auto tab = [&](double x0, double x1, bool lit) {
        // The tab is made 14 taller than the band minus its offset needs, ending near y 103. The
        // start area begins around 85 and is painted afterwards, so it hides the rounded lower
        // corners and the tab appears to rise from behind it.
        rounded(cr, w * x0, 4, w * (x1 - x0), band + 14, 20);
        set(cr, lit ? GOLD_DARK : BLUE.scaled(0.75));
        cairo_fill(cr);
        rounded(cr, w * x0 + 4, 8, w * (x1 - x0) - 8, band + 6, 17);
        const Rgb pale_top{0.76, 0.82, 0.96}, pale_bottom{0.54, 0.65, 0.92};
        vgrad(cr, 8, band, lit ? Rgb{1.0, 0.89, 0.57} : pale_top, lit ? GOLD : pale_bottom);
        cairo_fill(cr);
      };
      // The two tabs get opposite flags, so exactly one is lit in each version.
      tab(0.02, 0.47, !ranked);
      tab(0.51, 0.977, ranked);
      // RANKED: white on the lit gold tab, dark blue on the pale one, the
      // same two looks as the NORMAL label.
      const double size = band * 0.4, cx = w * (0.51 + 0.977) / 2, cy = band * 0.55;
      // The row is star, gap, word, gap, star, with sizes derived from the lettering. At a band of
      // 85.4 the size is about 34.2, the star radius 10.9 and the gap 8.2, so the row is the word
      // plus about 60 pixels, and x0 is its left end when centred on cx.
      const double ww = word_width(cr, "RANKED", size), star_r = size * 0.32, gap = size * 0.24;
      const double x0 = cx - (ww + 2 * (star_r * 2 + gap)) / 2;
      const Rgb fill = ranked ? WHITE : Rgb{0.16, 0.24, 0.62}, outline = ranked ? WOOD_DARK : Rgb{0.1, 0.16, 0.48};
      // The second centre steps over the first star, a gap, the word and another gap, then adds
      // one radius. If the spacing changes here, the word's position in the word_at call below has
      // to follow.
      for (const double sx : {x0 + star_r, x0 + 2 * star_r + gap + ww + gap + star_r}) {
        cairo_new_path(cr);
        star(cr, sx, cy, star_r);
        set(cr, outline);
        cairo_set_line_width(cr, 4);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        set(cr, ranked ? WHITE : GOLD);
        cairo_fill(cr);
      }
      word_at(cr, "RANKED", x0 + 2 * star_r + gap, cy, size, fill, outline, ranked ? 6 : 4);
      // The start area: orange while ranked, green while normal, in a gold rim.
      cairo_save(cr);
      // Moving the origin to the bottom of the band lets face draw the start area as if it were a
      // canvas of its own, h - band high. The restore returns to the full picture's coordinates.
      cairo_translate(cr, 0, band);
      const Rgb body = ranked ? Rgb{0.9, 0.47, 0.12} : Rgb{0.24, 0.67, 0.24};
      face(cr, w, h - band, 30, body, GOLD_DARK, 10);
      // This 3 pixel line is centred 5 pixels in, so it runs along the middle of the 10 pixel dark
      // rim and leaves dark gold on both sides of it.
      rounded(cr, 5, 5, w - 10, h - band - 10, 26);
      set(cr, GOLD);
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
      cairo_restore(cr);
    });
  }
  // The start area's word between two swords, in French and in English.
  for (const auto& [name, word] : {std::pair{"btn_play_text", "JOUER"}, std::pair{"btn_play_text_en", "PLAY"}}) {
    // A structured binding cannot be captured by a lambda before C++20, while this plain pointer
    // can. It points to a string literal, which lives as long as the program.
    const char* text = word;
    add(name, 448, 132, [text](cairo_t* cr, double w, double h) {
      // Each sword pair gets 0.9 of a sword's length beside the word. With h 132 a sword is about
      // 103 long, which leaves roughly 263 of the 448 pixels for the lettering.
      const double sword_len = h * 0.78, room = w - 2 * sword_len * 0.9;
      double size = h * 0.62;
      while (size > 10 && word_width(cr, text, size) > room) size -= 2;
      const double ww = word_width(cr, text, size);
      word_at(cr, text, (w - ww) / 2, h / 2, size, WHITE, WOOD_DARK, size * 0.16);
      for (const int side : {-1, 1}) {
        // The pair is placed from the measured word, so a shorter word draws the swords closer.
        // Both share one centre and lean 0.5 radians, about 29 degrees, to opposite sides, which
        // crosses them.
        const double cx = w / 2 + side * (ww / 2 + sword_len * 0.42);
        sword(cr, cx, h / 2, sword_len, side * 0.5);
        sword(cr, cx, h / 2, sword_len, -side * 0.5);
      }
    });
  }
}

// Adds the shop pictures first, then those of the end-of-match, hero and play pages. The play
// block is not among them; play_block_pictures adds it separately.
void page_pictures(const PictureAdder& add) {
  shop_pictures(add);
  // --- the end-of-match page ---------------------------------------------------------------
  add("hg_crown_motif", 180, 150, [](cairo_t* cr, double w, double h) {
    crown(cr, w * 0.22, h * 0.28, w * 0.56, h * 0.42, 0.3, 0.62);
    set(cr, WHITE);
    cairo_fill(cr);
    for (double x : {0.22, 0.5, 0.78}) {
      // The middle ball sits higher, on the crown's centre point. Comparing doubles with == works
      // here because x holds the very literal from the list. Each ball is filled before the next
      // arc, otherwise cairo would join them with a line.
      cairo_arc(cr, w * x, x == 0.5 ? h * 0.26 : h * 0.4, w * 0.035, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  });
  add("hg_end_header", 64, 96, [](cairo_t* cr, double w, double h) {
    vgrad(cr, 0, h, Rgb{0, 0, 0}, Rgb{0, 0, 0}, 0.0);
    // The black fades from 55 percent at the top to nothing at the bottom, so the lower edge of
    // the strip cannot be seen.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.55);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.0);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    // The context holds its own reference to the pattern from cairo_set_source, so this gives up
    // just the reference made by the create call. Leaving it out would leak the pattern.
    cairo_pattern_destroy(p);
  });
  add("hg_lobby_chat_icon", 100, 100, [](cairo_t* cr, double w, double h) {
    rounded(cr, w * 0.08, h * 0.12, w * 0.84, h * 0.6, h * 0.18);
    // The tail is a second, open piece of the bubble's path. Filling closes it by itself, while
    // the stroke follows its two drawn sides and adds no line along the open top.
    cairo_move_to(cr, w * 0.3, h * 0.7);
    cairo_line_to(cr, w * 0.22, h * 0.92);
    cairo_line_to(cr, w * 0.5, h * 0.7);
    vgrad(cr, 0, h, WHITE, PARCHMENT);
    cairo_fill_preserve(cr);
    stroke(cr, BLUE_DARK, 5);
    for (double x : {0.32, 0.5, 0.68}) {
      cairo_arc(cr, w * x, h * 0.42, w * 0.055, 0, 2 * M_PI);
      set(cr, BLUE_DARK);
      cairo_fill(cr);
    }
  });
  add("hg_victory_gold", 440, 72, [](cairo_t* cr, double w, double h) { ribbon(cr, w, h, GOLD, GOLD_DARK); });
  add("hg_defeat_wood", 440, 72, [](cairo_t* cr, double w, double h) { ribbon(cr, w, h, WOOD.scaled(1.3), WOOD_DARK); });
  add("hg_sep_white", 6, 64, [](cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, w * 0.25, 0, w * 0.5, h);
    set(cr, WHITE, 0.85);
    cairo_fill(cr);
  });
  add("hg_winners_banner", 560, 120, [](cairo_t* cr, double w, double h) { ribbon(cr, w, h, RED.scaled(1.05), RED_DARK); });
  add("hg_winners_text", 560, 120, [](cairo_t* cr, double w, double h) {
    // The ribbon's band is centred at 0.08 + 0.74 / 2 = 0.45 of the height, not 0.5. Lifting the
    // word by 0.07, or 8.4 of 120 pixels, seats it on the band when the two equally large pictures
    // are laid over each other.
    cairo_translate(cr, 0, -h * 0.07);
    lettering(cr, "VAINQUEURS", w, h, 44, GOLD, WOOD_DARK);
  });
  add("hg_winners_text_en", 560, 120, [](cairo_t* cr, double w, double h) {
    cairo_translate(cr, 0, -h * 0.07);
    lettering(cr, "WINNERS", w, h, 48, GOLD, WOOD_DARK);
  });
  add("hg_team_blue", 400, 96, [](cairo_t* cr, double w, double h) {
    rounded(cr, 2, 4, w - 4, h - 8, 16);
    vgrad(cr, 0, h, BLUE.scaled(1.15), BLUE_DARK, 0.9);
    cairo_fill_preserve(cr);
    stroke(cr, Rgb{0.5, 0.7, 1.0}, 3, 0.8);
  });
  add("hg_team_red", 400, 96, [](cairo_t* cr, double w, double h) {
    rounded(cr, 2, 4, w - 4, h - 8, 16);
    vgrad(cr, 0, h, RED.scaled(1.1), RED_DARK, 0.9);
    cairo_fill_preserve(cr);
    stroke(cr, Rgb{1.0, 0.6, 0.5}, 3, 0.8);
  });
  add("avatar_frame_gold", 128, 128, [](cairo_t* cr, double w, double h) {
    // The same outline is stroked twice, 10 wide in dark gold and 6 wide in gold, leaving 2 dark
    // pixels on each side. The 5 pixel inset is half the wider stroke, so the frame just touches
    // the canvas edge. The middle stays unpainted.
    rounded(cr, 5, 5, w - 10, h - 10, 18);
    stroke(cr, GOLD_DARK, 10);
    rounded(cr, 5, 5, w - 10, h - 10, 18);
    stroke(cr, GOLD, 6);
  });
  add("hg_add_friend", 64, 64, [](cairo_t* cr, double w, double h) {
    cairo_arc(cr, w * 0.38, h * 0.32, w * 0.16, 0, 2 * M_PI);
    set(cr, WHITE);
    cairo_fill(cr);
    // With y growing downwards, the arc from pi to two pi is the upper half of the circle. The
    // fill closes it with a straight base, which gives the shoulders.
    cairo_arc(cr, w * 0.38, h * 0.86, w * 0.3, M_PI, 2 * M_PI);
    cairo_fill(cr);
    cairo_move_to(cr, w * 0.8, h * 0.3);
    cairo_line_to(cr, w * 0.8, h * 0.62);
    cairo_move_to(cr, w * 0.64, h * 0.46);
    cairo_line_to(cr, w * 0.96, h * 0.46);
    stroke(cr, WHITE, w * 0.1);
  });
  add("hg_block", 64, 64, [](cairo_t* cr, double w, double h) {
    cairo_arc(cr, w / 2, h / 2, w * 0.36, 0, 2 * M_PI);
    stroke(cr, WHITE, w * 0.11);
    // The slash ends lie about 0.354 of w from the centre, just short of the ring's radius of
    // 0.36, so they merge into the ring without sticking out.
    cairo_move_to(cr, w * 0.25, h * 0.75);
    cairo_line_to(cr, w * 0.75, h * 0.25);
    stroke(cr, WHITE, w * 0.11);
  });
  add("hg_see_profile", 64, 64, [](cairo_t* cr, double w, double h) {
    cairo_move_to(cr, w * 0.06, h * 0.5);
    cairo_curve_to(cr, w * 0.3, h * 0.14, w * 0.7, h * 0.14, w * 0.94, h * 0.5);
    cairo_curve_to(cr, w * 0.7, h * 0.86, w * 0.3, h * 0.86, w * 0.06, h * 0.5);
    stroke(cr, WHITE, w * 0.08);
    cairo_arc(cr, w / 2, h / 2, w * 0.14, 0, 2 * M_PI);
    set(cr, WHITE);
    cairo_fill(cr);
  });
  for (const bool blue : {true, false}) {
    add(blue ? "hg_podium_blue" : "hg_podium_red", 300, 600, [blue](cairo_t* cr, double w, double h) {
      const Rgb body = blue ? BLUE : RED, dark = blue ? BLUE_DARK : RED_DARK;
      rounded(cr, 4, 4, w - 8, h - 8, 26);
      vgrad(cr, 0, h, body.scaled(1.35), dark);
      cairo_fill_preserve(cr);
      stroke(cr, GOLD, 6);
      // Light rays behind the figures and a pedestal under them.
      for (int i = 0; i < 9; ++i) {
        // The nine rays point from 18 to 162 degrees in steps of 18, each 0.05 radians wide. The
        // sine is subtracted because y grows downwards. Their length of 300 from a point 252 down
        // carries them past the canvas edge, where they are cut off.
        const double a = M_PI * (0.1 + 0.1 * i);
        cairo_move_to(cr, w / 2, h * 0.42);
        cairo_line_to(cr, w / 2 + std::cos(a) * w, h * 0.42 - std::sin(a) * w);
        cairo_line_to(cr, w / 2 + std::cos(a + 0.05) * w, h * 0.42 - std::sin(a + 0.05) * w);
        cairo_close_path(cr);
      }
      set(cr, WHITE, 0.08);
      // The rays are filled as one path, so their shared centre gets the 8 percent white once
      // instead of growing brighter with each ray.
      cairo_fill(cr);
      cairo_save(cr);
      cairo_translate(cr, w / 2, h * 0.86);
      // A unit circle under this scale becomes an ellipse with radii 132 and 27. cairo fixes path
      // points when they are added, so the restore before the fill keeps the shape while putting
      // the normal scale back.
      cairo_scale(cr, w * 0.44, h * 0.045);
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_restore(cr);
      set(cr, Rgb{0, 0, 0}, 0.3);
      cairo_fill(cr);
    });
  }
  add("hg_player_name_bg", 400, 60, [](cairo_t* cr, double w, double h) {
    rounded(cr, 2, 2, w - 4, h - 4, h * 0.3);
    vgrad(cr, 0, h, Rgb{0.18, 0.12, 0.08}, Rgb{0.06, 0.04, 0.02}, 0.92);
    cairo_fill_preserve(cr);
    stroke(cr, GOLD, 3);
  });

  // --- the hero page -----------------------------------------------------------------------
  add("hg_hero_icon", 96, 96, [](cairo_t* cr, double w, double h) {
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.5, h * 0.04);
    cairo_line_to(cr, w * 0.92, h * 0.18);
    cairo_line_to(cr, w * 0.86, h * 0.62);
    cairo_line_to(cr, w * 0.5, h * 0.96);
    cairo_line_to(cr, w * 0.14, h * 0.62);
    cairo_line_to(cr, w * 0.08, h * 0.18);
    cairo_close_path(cr);
    vgrad(cr, 0, h, BLUE.scaled(1.3), BLUE_DARK);
    cairo_fill_preserve(cr);
    stroke(cr, GOLD, 5);
    cairo_move_to(cr, w * 0.5, h * 0.2);
    cairo_line_to(cr, w * 0.5, h * 0.72);
    cairo_move_to(cr, w * 0.34, h * 0.56);
    cairo_line_to(cr, w * 0.66, h * 0.56);
    stroke(cr, WHITE, 7);
  });
  add("hg_parchment", 900, 1040, [](cairo_t* cr, double w, double h) {
    rounded(cr, 40, 20, w - 60, h - 40, 30);
    vgrad(cr, 0, h, PARCHMENT, PARCHMENT.scaled(0.86));
    cairo_fill_preserve(cr);
    stroke(cr, WOOD, 10);
    // Both list values must be double, since a braced list mixing int and double cannot be
    // deduced; hence 20.0. The rolls are painted last to cover the sheet's upper and lower edges,
    // and a radius of 22 on a height of 44 makes their ends fully round.
    for (double y : {20.0, h - 20}) {
      rounded(cr, 20, y - 22, w - 20, 44, 22);
      vgrad(cr, y - 22, y + 22, WOOD.scaled(1.4), WOOD_DARK);
      cairo_fill(cr);
    }
  });
  add("hg_padlock", 96, 120, [](cairo_t* cr, double w, double h) {
    cairo_new_path(cr);
    // The shackle is the upper half circle, and its ends stop at 0.42 of the height, exactly where
    // the body begins. The body and its border come later and close that joint.
    cairo_arc(cr, w / 2, h * 0.42, w * 0.27, M_PI, 2 * M_PI);
    stroke(cr, Rgb{0.75, 0.75, 0.78}, w * 0.12);
    rounded(cr, w * 0.1, h * 0.42, w * 0.8, h * 0.52, 10);
    vgrad(cr, h * 0.42, h * 0.94, GOLD.scaled(1.1), GOLD_DARK);
    cairo_fill_preserve(cr);
    stroke(cr, WOOD_DARK, 4);
    cairo_arc(cr, w / 2, h * 0.64, w * 0.08, 0, 2 * M_PI);
    set(cr, WOOD_DARK);
    cairo_fill(cr);
  });
  add("hg_cell_sel", 128, 128, [](cairo_t* cr, double w, double h) {
    rounded(cr, 3, 3, w - 6, h - 6, 14);
    set(cr, GOLD, 0.35);
    cairo_fill_preserve(cr);
    stroke(cr, GOLD, 6);
  });
  add("hg_fav", 64, 64, [](cairo_t* cr, double w, double h) {
    cairo_new_path(cr);
    star(cr, w / 2, h * 0.53, w * 0.46);
    vgrad(cr, 0, h, GOLD.scaled(1.2), GOLD_DARK);
    cairo_fill_preserve(cr);
    stroke(cr, WOOD_DARK, 3);
  });
  add("hg_hero_coin", 64, 64, [](cairo_t* cr, double w, double h) {
    cairo_arc(cr, w / 2, h / 2, w * 0.44, 0, 2 * M_PI);
    vgrad(cr, 0, h, GOLD.scaled(1.2), GOLD_DARK);
    cairo_fill_preserve(cr);
    stroke(cr, WOOD_DARK, 3);
    cairo_arc(cr, w / 2, h / 2, w * 0.3, 0, 2 * M_PI);
    stroke(cr, GOLD_DARK, 3);
  });
  add("hg_stat_hp", 64, 64, [](cairo_t* cr, double w, double h) {
    cairo_move_to(cr, w / 2, h * 0.86);
    // The heart runs from the bottom tip over the left lobe to the dip at 0.3 of the height, then
    // back down the right. The halves mirror each other because matching x values add up to 1,
    // such as 0.05 and 0.95; keep that when reshaping it.
    cairo_curve_to(cr, w * 0.05, h * 0.55, w * 0.1, h * 0.12, w / 2, h * 0.3);
    cairo_curve_to(cr, w * 0.9, h * 0.12, w * 0.95, h * 0.55, w / 2, h * 0.86);
    set(cr, RED.scaled(1.1));
    cairo_fill_preserve(cr);
    stroke(cr, RED_DARK, 3);
  });
  add("hg_stat_dmg", 64, 64, [](cairo_t* cr, double w, double h) {
    cairo_move_to(cr, w * 0.2, h * 0.8);
    cairo_line_to(cr, w * 0.82, h * 0.18);
    stroke(cr, Rgb{0.85, 0.87, 0.92}, w * 0.13);
    // The guard crosses the blade at a right angle. Its midpoint is (0.3, 0.7), which lies on the
    // blade's line, where x and y add up to 1.
    cairo_move_to(cr, w * 0.16, h * 0.56);
    cairo_line_to(cr, w * 0.44, h * 0.84);
    stroke(cr, GOLD, w * 0.1);
  });
  add("hg_stat_def", 64, 64, [](cairo_t* cr, double w, double h) {
    cairo_move_to(cr, w / 2, h * 0.08);
    cairo_curve_to(cr, w * 0.9, h * 0.5, w * 0.86, h * 0.9, w / 2, h * 0.92);
    cairo_curve_to(cr, w * 0.14, h * 0.9, w * 0.1, h * 0.5, w / 2, h * 0.08);
    vgrad(cr, 0, h, Rgb{0.5, 0.75, 1.0}, BLUE);
    cairo_fill_preserve(cr);
    stroke(cr, BLUE_DARK, 3);
  });
  add("hg_stat_range", 64, 64, [](cairo_t* cr, double w, double h) {
    for (double r : {0.42, 0.27, 0.12}) {
      cairo_arc(cr, w / 2, h / 2, w * r, 0, 2 * M_PI);
      // The test picks out the outer ring, 0.42, for red and leaves the inner two white. With
      // radii 0.15 apart and strokes 0.09 wide, a clear gap of 0.06 of w remains between rings.
      stroke(cr, r > 0.3 ? RED : WHITE, w * 0.09);
    }
  });
  add("hg_stat_speed", 64, 64, [](cairo_t* cr, double w, double h) {
    for (double y : {0.3, 0.5, 0.7}) {
      cairo_move_to(cr, w * 0.12, h * y);
      cairo_line_to(cr, w * (y == 0.5 ? 0.72 : 0.56), h * y);
      stroke(cr, WHITE, w * 0.08);
    }
    cairo_move_to(cr, w * 0.62, h * 0.28);
    cairo_line_to(cr, w * 0.9, h * 0.5);
    cairo_line_to(cr, w * 0.62, h * 0.72);
    stroke(cr, GREEN, w * 0.1);
  });
  add("hg_stat_dps", 64, 64, [](cairo_t* cr, double w, double h) {
    cairo_move_to(cr, w * 0.58, h * 0.04);
    cairo_line_to(cr, w * 0.22, h * 0.56);
    cairo_line_to(cr, w * 0.48, h * 0.56);
    cairo_line_to(cr, w * 0.38, h * 0.96);
    cairo_line_to(cr, w * 0.8, h * 0.4);
    cairo_line_to(cr, w * 0.54, h * 0.4);
    cairo_close_path(cr);
    set(cr, GOLD);
    cairo_fill_preserve(cr);
    stroke(cr, GOLD_DARK, 3);
  });
  add("hg_lvl_shield", 64, 64, [](cairo_t* cr, double w, double h) {
    cairo_move_to(cr, w * 0.5, h * 0.06);
    cairo_line_to(cr, w * 0.9, h * 0.2);
    cairo_curve_to(cr, w * 0.9, h * 0.62, w * 0.7, h * 0.84, w * 0.5, h * 0.95);
    cairo_curve_to(cr, w * 0.3, h * 0.84, w * 0.1, h * 0.62, w * 0.1, h * 0.2);
    cairo_close_path(cr);
    vgrad(cr, 0, h, Rgb{0.7, 0.45, 0.95}, Rgb{0.3, 0.12, 0.5});
    cairo_fill_preserve(cr);
    stroke(cr, GOLD, 3);
    // Starts a fresh path so that no leftover of the shield's outline can be filled together with
    // the star.
    cairo_new_path(cr);
    star(cr, w / 2, h * 0.46, w * 0.2);
    set(cr, GOLD);
    cairo_fill(cr);
  });

  // --- the play page -----------------------------------------------------------------------
  add("hg_lobby_bg", 960, 540, [](cairo_t* cr, double w, double h) {
    // The colour runs from blue on the left to red on the right. The stops at 0.45 and 0.55
    // squeeze the change of side into the middle 96 of 960 pixels.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.07, 0.16, 0.45);
    cairo_pattern_add_color_stop_rgb(p, 0.45, 0.1, 0.12, 0.3);
    cairo_pattern_add_color_stop_rgb(p, 0.55, 0.3, 0.1, 0.14);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.45, 0.07, 0.08);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    // A second layer lights the centre and darkens the edges. It goes from a 12 percent warm tint
    // inside radius 54 to 35 percent black at radius 672. The corners are at most about 564 away,
    // so they stay slightly lighter than that full value.
    cairo_pattern_t* v = cairo_pattern_create_radial(w / 2, h * 0.45, h * 0.1, w / 2, h * 0.45, w * 0.7);
    cairo_pattern_add_color_stop_rgba(v, 0, 1, 0.9, 0.6, 0.12);
    cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.35);
    cairo_set_source(cr, v);
    cairo_paint(cr);
    cairo_pattern_destroy(v);
  });
  add("hg_lobby_split", 80, 540, [](cairo_t* cr, double w, double h) {
    // The three stops share one colour and differ in opacity alone, so the glow fades out to both
    // sides without a change of hue and leaves no visible edge over the background.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.85, 0.4, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 0.85, 0.4, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.85, 0.4, 0);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  });
  add("hg_lobby_header", 840, 120, [](cairo_t* cr, double w, double h) {
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w, 0);
    cairo_line_to(cr, w * 0.9, h);
    cairo_line_to(cr, w * 0.1, h);
    cairo_close_path(cr);
    vgrad(cr, 0, h, WOOD.scaled(1.2), WOOD_DARK, 0.9);
    cairo_fill_preserve(cr);
    stroke(cr, GOLD_DARK, 4);
  });
  add("hg_gold_btn", 280, 72, [](cairo_t* cr, double w, double h) { face(cr, w, h, 24, GOLD, GOLD_DARK, 6); });
  add("hg_tab_blue", 300, 60, [](cairo_t* cr, double w, double h) { face(cr, w, h, 20, BLUE, BLUE_DARK, 5); });
  add("hg_tab_red", 300, 60, [](cairo_t* cr, double w, double h) { face(cr, w, h, 20, RED, RED_DARK, 5); });
  add("hg_triangle", 40, 32, [](cairo_t* cr, double w, double h) {
    cairo_move_to(cr, w * 0.1, h * 0.2);
    cairo_line_to(cr, w * 0.9, h * 0.2);
    cairo_line_to(cr, w * 0.5, h * 0.85);
    cairo_close_path(cr);
    set(cr, WHITE);
    cairo_fill(cr);
  });
  add("hg_sep_blue", 300, 4, [](cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, w * 0.1, 0, w * 0.8, h);
    set(cr, Rgb{0.55, 0.7, 1.0}, 0.8);
    cairo_fill(cr);
  });
  add("hg_sep_red", 300, 4, [](cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, w * 0.1, 0, w * 0.8, h);
    set(cr, Rgb{1.0, 0.65, 0.55}, 0.8);
    cairo_fill(cr);
  });
  add("hg_ready_btn", 380, 120, [](cairo_t* cr, double w, double h) {
    // The French, English and wordless ready buttons use the same size, radius and rim. Change the
    // three together, or the button will look different depending on which picture is shown.
    face(cr, w, h, 36, GOLD, GOLD_DARK, 8);
    lettering(cr, "JOUER", w, h, 54, WHITE, WOOD_DARK);
  });
  add("hg_ready_btn_en", 380, 120, [](cairo_t* cr, double w, double h) {
    face(cr, w, h, 36, GOLD, GOLD_DARK, 8);
    lettering(cr, "PLAY", w, h, 54, WHITE, WOOD_DARK);
  });
  add("hg_ready_empty", 380, 120, [](cairo_t* cr, double w, double h) { face(cr, w, h, 36, GOLD, GOLD_DARK, 8); });
  for (const bool blue : {true, false}) {
    add(blue ? "hg_banner_blue" : "hg_banner_red", 276, 540, [blue](cairo_t* cr, double w, double h) {
      const Rgb body = blue ? BLUE : RED, dark = blue ? BLUE_DARK : RED_DARK;
      cairo_new_path(cr);
      // The lower edge comes to a point in the middle, at y 534 of 540 against 500 at the sides.
      // The wooden rod is painted last over the top 24 pixels and hides the upper border.
      cairo_move_to(cr, 8, 8);
      cairo_line_to(cr, w - 8, 8);
      cairo_line_to(cr, w - 8, h - 40);
      cairo_line_to(cr, w / 2, h - 6);
      cairo_line_to(cr, 8, h - 40);
      cairo_close_path(cr);
      vgrad(cr, 0, h, body.scaled(1.3), dark);
      cairo_fill_preserve(cr);
      stroke(cr, GOLD, 6);
      rounded(cr, 2, 2, w - 4, 22, 10);
      vgrad(cr, 0, 24, WOOD.scaled(1.5), WOOD_DARK);
      cairo_fill(cr);
    });
    add(blue ? "hg_subbanner_blue" : "hg_subbanner_red", 220, 56, [blue](cairo_t* cr, double w, double h) {
      face(cr, w, h, 18, blue ? BLUE_DARK.scaled(1.6) : RED_DARK.scaled(1.6), Rgb{0.05, 0.03, 0.02}, 4);
    });
  }
  add("hg_accept", 64, 64, [](cairo_t* cr, double w, double h) {
    // The tick is traced twice, first wide and dark, then narrower in green. On 64 pixels the
    // widths are about 14 and 8.3, so nearly 3 dark pixels frame the green. Both traces need the
    // same points to stay aligned.
    cairo_move_to(cr, w * 0.16, h * 0.52);
    cairo_line_to(cr, w * 0.42, h * 0.78);
    cairo_line_to(cr, w * 0.86, h * 0.24);
    stroke(cr, Rgb{0.05, 0.2, 0.05}, w * 0.22);
    cairo_move_to(cr, w * 0.16, h * 0.52);
    cairo_line_to(cr, w * 0.42, h * 0.78);
    cairo_line_to(cr, w * 0.86, h * 0.24);
    stroke(cr, GREEN.scaled(1.2), w * 0.13);
  });
  for (const bool white : {false, true}) {
    add(white ? "hg_kick_white" : "hg_kick", 64, 64, [white](cairo_t* cr, double w, double h) {
      // The two versions swap the colours of disc and cross: hg_kick is a white cross on red,
      // hg_kick_white a red cross on white.
      cairo_arc(cr, w / 2, h / 2, w * 0.44, 0, 2 * M_PI);
      set(cr, white ? WHITE : RED);
      cairo_fill(cr);
      cairo_move_to(cr, w * 0.32, h * 0.32);
      cairo_line_to(cr, w * 0.68, h * 0.68);
      cairo_move_to(cr, w * 0.68, h * 0.32);
      cairo_line_to(cr, w * 0.32, h * 0.68);
      stroke(cr, white ? RED : WHITE, w * 0.12);
    });
  }
  add("hg_add_red", 96, 96, [](cairo_t* cr, double w, double h) {
    cairo_arc(cr, w / 2, h / 2, w * 0.44, 0, 2 * M_PI);
    vgrad(cr, 0, h, RED.scaled(1.25), RED_DARK);
    cairo_fill_preserve(cr);
    stroke(cr, WHITE, 5);
    cairo_move_to(cr, w / 2, h * 0.26);
    cairo_line_to(cr, w / 2, h * 0.74);
    cairo_move_to(cr, w * 0.26, h / 2);
    cairo_line_to(cr, w * 0.74, h / 2);
    stroke(cr, WHITE, w * 0.12);
  });
  add("hg_copy", 64, 64, [](cairo_t* cr, double w, double h) {
    rounded(cr, w * 0.3, w * 0.1, w * 0.56, h * 0.62, 8);
    stroke(cr, WHITE, 6);
    // The front sheet is filled, not just outlined, so that it hides the part of the back sheet
    // behind it. That is why it has to come second.
    rounded(cr, w * 0.14, w * 0.28, w * 0.56, h * 0.62, 8);
    set(cr, BLUE);
    cairo_fill_preserve(cr);
    stroke(cr, WHITE, 6);
  });
}

}  // namespace vh::tools
