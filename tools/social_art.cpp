#include "tools/social_art.h"

#include <cmath>

#include "tools/cairo_shapes.h"
#include "tools/palette.h"

namespace vh::tools {

namespace {

using namespace palette::pages;

constexpr Rgb NAVY{0.1, 0.16, 0.36}, NAVY_DEEP{0.05, 0.08, 0.2}, SKY{0.36, 0.56, 0.95}, CREAM{0.98, 0.95, 0.86},
    CREAM_DARK{0.72, 0.62, 0.46};

/// A pennant banner: a band with a notched right end.
void banner(cairo_t* cr, double w, double h, const Rgb& body, const Rgb& dark) {
  cairo_new_path(cr);
  cairo_move_to(cr, 0, h * 0.06);
  cairo_line_to(cr, w, h * 0.06);
  cairo_line_to(cr, w - h * 0.32, h * 0.5);
  cairo_line_to(cr, w, h * 0.94);
  cairo_line_to(cr, 0, h * 0.94);
  cairo_close_path(cr);
  vgrad(cr, 0, h, body.scaled(1.2), body.scaled(0.75));
  cairo_fill_preserve(cr);
  stroke(cr, dark, h * 0.06);
  cairo_move_to(cr, 0, h * 0.2);
  cairo_line_to(cr, w - h * 0.22, h * 0.2);
  stroke(cr, WHITE, h * 0.025, 0.35);
}

}  // namespace

void social_pictures(const PictureAdder& add) {
  // The backdrop: a navy weave that tiles, and its top and bottom strips.
  // One tile holds 16 × 16 squares, so the page is covered in few draws.
  add("hg_chat_bg", 512, 512, [](cairo_t* cr, double w, double h) {
    set(cr, NAVY);
    cairo_paint(cr);
    for (int i = 0; i < 16; ++i)
      for (int j = 0; j < 16; ++j) {
        rounded(cr, i * w / 16 + 6, j * h / 16 + 6, w / 16 - 12, h / 16 - 12, 6);
        set(cr, (i + j) % 2 ? NAVY.scaled(1.18) : NAVY.scaled(0.9));
        cairo_fill(cr);
      }
  });
  for (const bool top : {true, false})
    add(top ? "hg_chat_top" : "hg_chat_bottom", 256, 40, [top](cairo_t* cr, double w, double h) {
      vgrad(cr, 0, h, top ? WOOD.scaled(1.2) : WOOD_DARK, top ? WOOD_DARK : WOOD.scaled(1.2));
      cairo_rectangle(cr, 0, 0, w, h);
      cairo_fill(cr);
      cairo_rectangle(cr, 0, top ? h - 4 : 0, w, 4);
      set(cr, GOLD_DARK);
      cairo_fill(cr);
    });
  add("hg_friends_banner", 640, 110, [](cairo_t* cr, double w, double h) { banner(cr, w, h, BLUE, BLUE_DARK); });
  add("hg_squad_banner", 640, 110, [](cairo_t* cr, double w, double h) { banner(cr, w, h, RED, RED_DARK); });
  // Squad tabs: a wooden bar, gold while its squad is open.
  add("hg_squad_tab", 420, 76, [](cairo_t* cr, double w, double h) { glossy_face(cr, w, h, 16, WOOD.scaled(1.3), WOOD_DARK, 5); });
  add("hg_squad_tab_on", 420, 76, [](cairo_t* cr, double w, double h) { glossy_face(cr, w, h, 16, GOLD.scaled(0.92), GOLD_DARK, 5); });
  add("hg_btn_wood", 240, 88, [](cairo_t* cr, double w, double h) { glossy_face(cr, w, h, 22, WOOD.scaled(1.4), WOOD_DARK, 7); });
  // The chat bubble, its tail at the bottom left, and the message field.
  add("hg_chat_partner", 280, 130, [](cairo_t* cr, double w, double h) {
    cairo_new_path(cr);
    cairo_move_to(cr, 14, h - 4);
    cairo_line_to(cr, 40, h - 26);
    cairo_line_to(cr, 70, h - 26);
    cairo_close_path(cr);
    set(cr, CREAM_DARK);
    cairo_fill(cr);
    rounded(cr, 4, 4, w - 8, h - 28, 22);
    set(cr, CREAM);
    cairo_fill_preserve(cr);
    stroke(cr, CREAM_DARK, 4);
  });
  add("hg_chat_msg", 600, 72, [](cairo_t* cr, double w, double h) {
    rounded(cr, 3, 3, w - 6, h - 6, h / 2 - 3);
    set(cr, CREAM);
    cairo_fill_preserve(cr);
    stroke(cr, WOOD_DARK, 4);
  });
  // Row and header glyphs.
  add("hg_refuse", 64, 64, [](cairo_t* cr, double w, double h) {
    glossy_face(cr, w, h, w / 2, RED, RED_DARK, 4);
    cairo_move_to(cr, w * 0.32, h * 0.32);
    cairo_line_to(cr, w * 0.68, h * 0.66);
    cairo_move_to(cr, w * 0.68, h * 0.32);
    cairo_line_to(cr, w * 0.32, h * 0.66);
    stroke(cr, WHITE, w * 0.11);
  });
  for (const bool on : {true, false})
    add(on ? "hg_fav_on" : "hg_fav_off", 64, 64, [on](cairo_t* cr, double w, double h) {
      cairo_new_path(cr);
      star(cr, w / 2, h * 0.53, w * 0.44);
      set(cr, on ? GOLD : Rgb{0.55, 0.57, 0.62});
      cairo_fill_preserve(cr);
      stroke(cr, on ? GOLD_DARK : Rgb{0.25, 0.27, 0.32}, w * 0.06);
    });
  add("hg_chat_icon", 64, 64, [](cairo_t* cr, double w, double h) {
    glossy_face(cr, w, h, 14, BLUE, BLUE_DARK, 4);
    rounded(cr, w * 0.2, h * 0.22, w * 0.6, h * 0.4, 8);
    set(cr, WHITE);
    cairo_fill(cr);
    cairo_move_to(cr, w * 0.3, h * 0.6);
    cairo_line_to(cr, w * 0.26, h * 0.78);
    cairo_line_to(cr, w * 0.46, h * 0.6);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
  add("hg_crown_leader", 64, 48, [](cairo_t* cr, double w, double h) {
    crown(cr, w * 0.06, h * 0.1, w * 0.88, h * 0.8, 0.3, 0.42);
    vgrad(cr, 0, h, GOLD.scaled(1.1), GOLD_DARK);
    cairo_fill_preserve(cr);
    stroke(cr, WOOD_DARK, 3);
  });
  add("hg_plus", 64, 64, [](cairo_t* cr, double w, double h) {
    glossy_face(cr, w, h, w / 2, GREEN, Rgb{0.08, 0.3, 0.08}, 4);
    cairo_move_to(cr, w / 2, h * 0.26);
    cairo_line_to(cr, w / 2, h * 0.72);
    cairo_move_to(cr, w * 0.27, h * 0.49);
    cairo_line_to(cr, w * 0.73, h * 0.49);
    stroke(cr, WHITE, w * 0.12);
  });
  add("hg_btn_edit", 64, 64, [](cairo_t* cr, double w, double h) {
    glossy_face(cr, w, h, 14, GOLD.scaled(0.9), GOLD_DARK, 4);
    cairo_move_to(cr, w * 0.28, h * 0.72);
    cairo_line_to(cr, w * 0.7, h * 0.3);
    stroke(cr, WOOD_DARK, w * 0.14);
    cairo_move_to(cr, w * 0.24, h * 0.78);
    cairo_line_to(cr, w * 0.3, h * 0.64);
    cairo_line_to(cr, w * 0.38, h * 0.72);
    cairo_close_path(cr);
    set(cr, INK);
    cairo_fill(cr);
  });
  add("hg_block_white", 64, 64, [](cairo_t* cr, double w, double h) {
    cairo_new_path(cr);
    cairo_arc(cr, w / 2, h / 2, w * 0.34, 0, 2 * M_PI);
    stroke(cr, WHITE, w * 0.1);
    cairo_move_to(cr, w * 0.27, h * 0.73);
    cairo_line_to(cr, w * 0.73, h * 0.27);
    stroke(cr, WHITE, w * 0.1);
  });
  add("hg_emoji_btn", 96, 96, [](cairo_t* cr, double w, double h) { glossy_face(cr, w, h, w / 2, SKY, NAVY_DEEP, 6); });
  add("hg_emote_smile", 96, 96, [](cairo_t* cr, double w, double h) {
    cairo_new_path(cr);
    cairo_arc(cr, w / 2, h / 2, w * 0.44, 0, 2 * M_PI);
    vgrad(cr, 0, h, GOLD.scaled(1.15), GOLD.scaled(0.8));
    cairo_fill_preserve(cr);
    stroke(cr, GOLD_DARK, w * 0.05);
    for (const double x : {0.36, 0.64}) {
      ellipse(cr, w * x, h * 0.4, w * 0.05, h * 0.08);
      set(cr, INK);
      cairo_fill(cr);
    }
    cairo_new_path(cr);
    cairo_arc(cr, w / 2, h * 0.52, w * 0.22, 0.15 * M_PI, 0.85 * M_PI);
    stroke(cr, INK, w * 0.06);
  });
}

}  // namespace vh::tools
