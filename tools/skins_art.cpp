#include "tools/skins_art.h"

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "tools/cairo_shapes.h"
#include "tools/palette.h"

namespace vh::tools {

namespace {

using namespace palette::skins;

void fade(cairo_t* cr, double y0, double y1, const Rgb& top, const Rgb& bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

void line(cairo_t* cr, const Rgb& c, double width) {
  set(cr, c);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

/// A glyph drawn in a unit box (0..1 on both axes, scaled to w x h).
using Glyph = void (*)(cairo_t*, const Rgb& fill, const Rgb& ink);

void crown_glyph(cairo_t* cr, const Rgb& fill, const Rgb& ink) {
  cairo_move_to(cr, 0.18, 0.72);
  cairo_line_to(cr, 0.14, 0.32);
  cairo_line_to(cr, 0.34, 0.5);
  cairo_line_to(cr, 0.5, 0.24);
  cairo_line_to(cr, 0.66, 0.5);
  cairo_line_to(cr, 0.86, 0.32);
  cairo_line_to(cr, 0.82, 0.72);
  cairo_close_path(cr);
  set(cr, fill);
  cairo_fill_preserve(cr);
  line(cr, ink, 0.04);
}

void banner_glyph(cairo_t* cr, const Rgb& fill, const Rgb& ink) {
  cairo_move_to(cr, 0.3, 0.14);
  cairo_line_to(cr, 0.3, 0.88);
  line(cr, ink, 0.07);
  cairo_move_to(cr, 0.32, 0.18);
  cairo_line_to(cr, 0.8, 0.18);
  cairo_line_to(cr, 0.8, 0.62);
  cairo_line_to(cr, 0.56, 0.52);
  cairo_line_to(cr, 0.32, 0.62);
  cairo_close_path(cr);
  set(cr, fill);
  cairo_fill_preserve(cr);
  line(cr, ink, 0.04);
}

void castle_glyph(cairo_t* cr, const Rgb& fill, const Rgb& ink) {
  cairo_move_to(cr, 0.16, 0.86);
  cairo_line_to(cr, 0.16, 0.3);
  for (double x : {0.16, 0.3, 0.44, 0.58, 0.72}) {
    cairo_line_to(cr, x, 0.22);
    cairo_line_to(cr, x + 0.07, 0.22);
    cairo_line_to(cr, x + 0.07, 0.3);
    cairo_line_to(cr, x + 0.14, 0.3);
  }
  cairo_line_to(cr, 0.84, 0.86);
  cairo_close_path(cr);
  set(cr, fill);
  cairo_fill_preserve(cr);
  line(cr, ink, 0.04);
  cairo_move_to(cr, 0.42, 0.86);
  cairo_line_to(cr, 0.42, 0.64);
  cairo_arc(cr, 0.5, 0.64, 0.08, M_PI, 2 * M_PI);
  cairo_line_to(cr, 0.58, 0.86);
  set(cr, ink);
  cairo_fill(cr);
}

void swords_glyph(cairo_t* cr, const Rgb& fill, const Rgb& ink) {
  for (int side : {0, 1}) {
    const double x0 = side ? 0.8 : 0.2, x1 = side ? 0.26 : 0.74;
    cairo_move_to(cr, x0, 0.16);
    cairo_line_to(cr, x1, 0.7);
    line(cr, ink, 0.13);
    cairo_move_to(cr, x0, 0.16);
    cairo_line_to(cr, x1, 0.7);
    line(cr, fill, 0.07);
    cairo_move_to(cr, side ? 0.16 : 0.84, side ? 0.6 : 0.6);
    cairo_line_to(cr, side ? 0.36 : 0.64, 0.8);
    line(cr, GOLD_DEEP, 0.08);
  }
}

void face_glyph(cairo_t* cr, const Rgb& fill, const Rgb& ink) {
  cairo_arc(cr, 0.5, 0.52, 0.32, 0, 2 * M_PI);
  set(cr, fill);
  cairo_fill_preserve(cr);
  line(cr, ink, 0.05);
  for (double x : {0.39, 0.61}) {
    cairo_arc(cr, x, 0.47, 0.045, 0, 2 * M_PI);
    set(cr, ink);
    cairo_fill(cr);
  }
  cairo_arc(cr, 0.5, 0.58, 0.13, 0.2 * M_PI, 0.8 * M_PI);
  line(cr, ink, 0.045);
}

void hair_glyph(cairo_t* cr, const Rgb& fill, const Rgb& ink) {
  cairo_move_to(cr, 0.18, 0.8);
  cairo_curve_to(cr, 0.1, 0.3, 0.3, 0.14, 0.5, 0.16);
  cairo_curve_to(cr, 0.74, 0.14, 0.92, 0.32, 0.82, 0.8);
  cairo_curve_to(cr, 0.76, 0.56, 0.7, 0.42, 0.56, 0.36);
  cairo_curve_to(cr, 0.46, 0.46, 0.32, 0.5, 0.26, 0.52);
  cairo_close_path(cr);
  set(cr, fill);
  cairo_fill_preserve(cr);
  line(cr, ink, 0.045);
}

void tunic_glyph(cairo_t* cr, const Rgb& fill, const Rgb& ink) {
  cairo_move_to(cr, 0.36, 0.16);
  cairo_line_to(cr, 0.12, 0.3);
  cairo_line_to(cr, 0.2, 0.48);
  cairo_line_to(cr, 0.3, 0.42);
  cairo_line_to(cr, 0.3, 0.86);
  cairo_line_to(cr, 0.7, 0.86);
  cairo_line_to(cr, 0.7, 0.42);
  cairo_line_to(cr, 0.8, 0.48);
  cairo_line_to(cr, 0.88, 0.3);
  cairo_line_to(cr, 0.64, 0.16);
  cairo_curve_to(cr, 0.58, 0.28, 0.42, 0.28, 0.36, 0.16);
  set(cr, fill);
  cairo_fill_preserve(cr);
  line(cr, ink, 0.045);
}

void sword_glyph(cairo_t* cr, const Rgb& fill, const Rgb& ink) {
  cairo_move_to(cr, 0.5, 0.1);
  cairo_line_to(cr, 0.5, 0.66);
  line(cr, ink, 0.16);
  cairo_move_to(cr, 0.5, 0.12);
  cairo_line_to(cr, 0.5, 0.66);
  line(cr, fill, 0.09);
  cairo_move_to(cr, 0.3, 0.68);
  cairo_line_to(cr, 0.7, 0.68);
  line(cr, GOLD_DEEP, 0.09);
  cairo_move_to(cr, 0.5, 0.7);
  cairo_line_to(cr, 0.5, 0.88);
  line(cr, BARK, 0.09);
}

void bow_glyph(cairo_t* cr, const Rgb& fill, const Rgb& ink) {
  cairo_arc(cr, 0.34, 0.5, 0.4, -0.42 * M_PI, 0.42 * M_PI);
  line(cr, ink, 0.11);
  cairo_arc(cr, 0.34, 0.5, 0.4, -0.42 * M_PI, 0.42 * M_PI);
  line(cr, fill, 0.06);
  cairo_move_to(cr, 0.44, 0.14);
  cairo_line_to(cr, 0.44, 0.86);
  line(cr, IVORY, 0.025);
  cairo_move_to(cr, 0.16, 0.5);
  cairo_line_to(cr, 0.86, 0.5);
  line(cr, ink, 0.04);
  cairo_move_to(cr, 0.86, 0.5);
  cairo_line_to(cr, 0.76, 0.43);
  cairo_line_to(cr, 0.76, 0.57);
  cairo_close_path(cr);
  set(cr, ink);
  cairo_fill(cr);
}

void horse_glyph(cairo_t* cr, const Rgb& fill, const Rgb& ink) {
  cairo_move_to(cr, 0.3, 0.88);
  cairo_curve_to(cr, 0.28, 0.6, 0.34, 0.4, 0.42, 0.3);
  cairo_line_to(cr, 0.4, 0.14);
  cairo_line_to(cr, 0.52, 0.24);
  cairo_curve_to(cr, 0.68, 0.26, 0.8, 0.44, 0.86, 0.58);
  cairo_line_to(cr, 0.76, 0.66);
  cairo_curve_to(cr, 0.66, 0.56, 0.6, 0.54, 0.58, 0.56);
  cairo_curve_to(cr, 0.64, 0.68, 0.7, 0.78, 0.72, 0.88);
  cairo_close_path(cr);
  set(cr, fill);
  cairo_fill_preserve(cr);
  line(cr, ink, 0.045);
  cairo_arc(cr, 0.58, 0.36, 0.035, 0, 2 * M_PI);
  set(cr, ink);
  cairo_fill(cr);
}

void ram_glyph(cairo_t* cr, const Rgb& fill, const Rgb& ink) {
  rounded(cr, 0.12, 0.38, 0.76, 0.2, 0.1);
  set(cr, BARK.scaled(1.3));
  cairo_fill_preserve(cr);
  line(cr, ink, 0.04);
  cairo_arc(cr, 0.8, 0.48, 0.13, 0, 2 * M_PI);
  set(cr, fill);
  cairo_fill_preserve(cr);
  line(cr, ink, 0.04);
  for (double x : {0.26, 0.6}) {
    cairo_arc(cr, x, 0.72, 0.1, 0, 2 * M_PI);
    set(cr, BARK_DEEP);
    cairo_fill(cr);
  }
}

void house_glyph(cairo_t* cr, const Rgb& fill, const Rgb& ink) {
  cairo_move_to(cr, 0.12, 0.48);
  cairo_line_to(cr, 0.5, 0.14);
  cairo_line_to(cr, 0.88, 0.48);
  cairo_close_path(cr);
  set(cr, Rgb{0.78, 0.24, 0.18});
  cairo_fill_preserve(cr);
  line(cr, ink, 0.04);
  cairo_rectangle(cr, 0.22, 0.48, 0.56, 0.38);
  set(cr, fill);
  cairo_fill_preserve(cr);
  line(cr, ink, 0.04);
  cairo_rectangle(cr, 0.44, 0.62, 0.14, 0.24);
  set(cr, ink);
  cairo_fill(cr);
}

/// Draws a glyph in a w x h box, inset by `inset` of the side.
void glyph_in(cairo_t* cr, Glyph g, double w, double h, double inset, const Rgb& fill, const Rgb& ink) {
  cairo_save(cr);
  cairo_translate(cr, w * inset, h * inset);
  cairo_scale(cr, w * (1 - 2 * inset), h * (1 - 2 * inset));
  g(cr, fill, ink);
  cairo_restore(cr);
}

/// A round medallion: bright with a gold rim when on, dim and grey when off.
void medallion(cairo_t* cr, double w, double h, bool on) {
  cairo_arc(cr, w / 2, h / 2, w * 0.45, 0, 2 * M_PI);
  fade(cr, 0, h, on ? SKY : SLATE.scaled(1.3), on ? NAVY : SLATE.scaled(0.6));
  cairo_fill_preserve(cr);
  line(cr, on ? GOLD : STEEL.scaled(0.8), w * 0.06);
}

struct Named {
  const char* name;
  Glyph glyph;
};

}  // namespace

void skins_pictures(const PictureAdder& add) {
  add("hg_skins_left_bg", 220, 920, [](cairo_t* cr, double w, double h) {
    rounded(cr, -30, 6, w + 24, h - 12, 36);
    fade(cr, 0, h, NAVY.scaled(1.5), NAVY.scaled(0.7));
    cairo_fill_preserve(cr);
    line(cr, GOLD_DEEP, 6);
    rounded(cr, -30, 16, w + 14, h - 32, 30);
    line(cr, SKY.scaled(0.8), 2);
  });
  // The rail's four entries, each lit when selected; the lit ones are also
  // the sections' crests.
  const std::vector<Named> rail{{"hg_skins_banner", banner_glyph},
                                {"hg_skins_king", crown_glyph},
                                {"hg_skins_bld", castle_glyph},
                                {"hg_skins_army", swords_glyph}};
  for (const Named& n : rail)
    for (bool on : {true, false})
      add(std::string(n.name) + (on ? "_on" : "_off"), 120, 120, [g = n.glyph, on](cairo_t* cr, double w, double h) {
        medallion(cr, w, h, on);
        glyph_in(cr, g, w, h, 0.2, on ? GOLD : STEEL, on ? GOLD_DEEP.scaled(0.6) : SLATE.scaled(0.6));
      });
  // The tabs of the king editor ("_on" and "_off") and of the unit and
  // building sections (the plain name and "_off"): lit when selected.
  const std::vector<Named> king_tabs{{"hg_king_visage", face_glyph}, {"hg_king_coupe", hair_glyph},
                                     {"hg_king_tenue", tunic_glyph}};
  const std::vector<Named> tabs{{"hg_tab_fighter", sword_glyph}, {"hg_tab_shooter", bow_glyph},
                                {"hg_tab_rider", horse_glyph},   {"hg_tab_ram", ram_glyph},
                                {"hg_tab_castle", castle_glyph}, {"hg_tab_buildings", house_glyph}};
  for (const auto& [list, lit, lit_fill] : {std::tuple{&king_tabs, "_on", Rgb{0.98, 0.8, 0.6}},
                                           std::tuple{&tabs, "", IVORY.scaled(0.95)}})
    for (const Named& n : *list)
      for (bool on : {true, false})
        add(std::string(n.name) + (on ? lit : "_off"), 96, 96, [g = n.glyph, on, fill = lit_fill](cairo_t* cr, double w, double h) {
          glyph_in(cr, g, w, h, 0.04, on ? fill : STEEL.scaled(0.9), on ? BARK_DEEP : SLATE);
        });
  // The tier shields.
  const std::vector<std::pair<const char*, Rgb>> tiers{{"bronze", {0.85, 0.54, 0.28}},
                                                        {"silver", {0.78, 0.81, 0.86}},
                                                        {"gold", {1.0, 0.79, 0.22}},
                                                        {"master", {0.55, 0.85, 1.0}}};
  for (size_t i = 0; i < tiers.size(); ++i) {
    const Rgb tone = tiers[i].second;
    const int stars = static_cast<int>(i) + 1;
    add(std::string("hg_shield_") + tiers[i].first, 120, 132, [tone, stars](cairo_t* cr, double w, double h) {
      cairo_move_to(cr, w * 0.1, h * 0.1);
      cairo_line_to(cr, w * 0.9, h * 0.1);
      cairo_curve_to(cr, w * 0.92, h * 0.56, w * 0.76, h * 0.82, w * 0.5, h * 0.95);
      cairo_curve_to(cr, w * 0.24, h * 0.82, w * 0.08, h * 0.56, w * 0.1, h * 0.1);
      cairo_close_path(cr);
      fade(cr, 0, h, tone.scaled(1.2), tone.scaled(0.55));
      cairo_fill_preserve(cr);
      line(cr, tone.scaled(0.4), w * 0.05);
      for (int s = 0; s < stars; ++s) {
        const double x = w * (0.5 + (s - (stars - 1) / 2.0) * 0.19);
        star(cr, x, h * 0.44, w * 0.1);
        set(cr, IVORY);
        cairo_fill_preserve(cr);
        line(cr, tone.scaled(0.35), w * 0.015);
      }
    });
  }
  add("hg_preview_map", 256, 256, [](cairo_t* cr, double w, double h) {
    fade(cr, 0, h, GRASS.scaled(1.15), GRASS.scaled(0.8));
    cairo_paint(cr);
    cairo_move_to(cr, -10, h * 0.78);
    cairo_curve_to(cr, w * 0.3, h * 0.6, w * 0.6, h * 0.86, w + 10, h * 0.64);
    line(cr, SOIL, h * 0.16);
    for (int i = 0; i < 14; ++i) {
      const double x = std::fmod(37.0 * i * i + 11, w), y = std::fmod(53.0 * i + 17, h * 0.5);
      cairo_arc(cr, x, y, 3 + i % 3, 0, 2 * M_PI);
      set(cr, GRASS.scaled(0.65), 0.6);
      cairo_fill(cr);
    }
  });
  add("hg_bld_name_plate", 420, 128, [](cairo_t* cr, double w, double h) {
    rounded(cr, 6, 10, w - 12, h - 20, 22);
    fade(cr, 0, h, BARK.scaled(1.5), BARK_DEEP);
    cairo_fill_preserve(cr);
    line(cr, GOLD_DEEP, 5);
    for (double x : {28.0, w - 28}) {
      cairo_arc(cr, x, h / 2, 6, 0, 2 * M_PI);
      set(cr, GOLD);
      cairo_fill(cr);
    }
  });
  add("hg_skin_base_icon", 96, 96, [](cairo_t* cr, double w, double h) {
    cairo_arc(cr, w / 2, h / 2, w * 0.44, 0, 2 * M_PI);
    fade(cr, 0, h, GOLD.scaled(1.1), GOLD_DEEP);
    cairo_fill_preserve(cr);
    line(cr, BARK_DEEP, 4);
    star(cr, w / 2, h * 0.53, w * 0.28);
    set(cr, IVORY);
    cairo_fill(cr);
  });
  add("hg_skin_base_icon2", 128, 128, [](cairo_t* cr, double w, double h) {
    glyph_in(cr, castle_glyph, w, h, 0.1, STEEL.scaled(1.2), SLATE.scaled(0.7));
    star(cr, w * 0.76, h * 0.26, w * 0.14);
    set(cr, GOLD);
    cairo_fill_preserve(cr);
    line(cr, GOLD_DEEP, 2);
  });
}

}  // namespace vh::tools
