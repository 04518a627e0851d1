// The contact sheet: many PNG pictures scaled into one grid picture, each
// with its name under it, so a whole set of screens can be looked at in one
// glance.
//
// Usage: contact_sheet --out FILE.png [--columns N] [--width PX] IMAGE.png...
//   --columns  pictures in a row (default 6)
//   --width    width of each cell's picture in pixels (default 320)
// Each picture keeps its proportions; its caption is the file name without
// the folder and the ".png". A picture that cannot be read stops the program
// with its path and cairo's reason (exit 1); a bad command line exits 2.

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Options {
  std::string out;
  int columns = 6;
  int width = 320;
  std::vector<std::string> images;
};

void usage(FILE* to) {
  std::fprintf(to,
               "usage: contact_sheet --out FILE.png [--columns N] [--width PX] IMAGE.png...\n"
               "Scales the pictures into one grid picture, each captioned with its file name.\n\n"
               "options (default shown):\n"
               "  --out FILE.png  the sheet to write (required)\n"
               "  --columns 6     pictures in a row, 1 to 64\n"
               "  --width 320     width of each picture in the sheet, 16 to 4096 pixels\n"
               "  --help, -h      print this help and exit\n");
}

/// A whole number in [lo, hi] from the text, or false.
bool parse_int(const std::string& text, int lo, int hi, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

/// Reads the command line; prints what is wrong and exits 2 on a bad one.
Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      usage(stdout);
      std::exit(0);
    }
    if (a == "--out" || a == "--columns" || a == "--width") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "contact_sheet: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      const std::string v = argv[++i];
      if (a == "--out") {
        o.out = v;
      } else if (a == "--columns" ? !parse_int(v, 1, 64, o.columns) : !parse_int(v, 16, 4096, o.width)) {
        std::fprintf(stderr, "contact_sheet: %s: not a whole number in range: '%s'\n", a.c_str(), v.c_str());
        std::exit(2);
      }
    } else if (a.rfind("--", 0) == 0) {
      std::fprintf(stderr, "contact_sheet: unknown option %s (see --help)\n", a.c_str());
      std::exit(2);
    } else {
      o.images.push_back(a);
    }
  }
  if (o.out.empty() || o.images.empty()) {
    std::fprintf(stderr, "contact_sheet: %s\n", o.out.empty() ? "--out is required" : "no picture given");
    std::exit(2);
  }
  return o;
}

struct Picture {
  cairo_surface_t* surface;
  std::string caption;
  int height;  // in the sheet
};

constexpr int GAP = 12, CAPTION = 22;

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  std::vector<Picture> pictures;
  for (const std::string& path : o.images) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "contact_sheet: cannot read %s: %s\n", path.c_str(),
                   cairo_status_to_string(cairo_surface_status(s)));
      return 1;
    }
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    pictures.push_back({s, std::filesystem::path(path).stem().string(), std::max(1, h * o.width / std::max(1, w))});
  }

  // Rows as tall as their tallest picture.
  const int columns = std::min<int>(o.columns, static_cast<int>(pictures.size()));
  std::vector<int> row_heights;
  for (size_t i = 0; i < pictures.size(); i += columns) {
    int tallest = 0;
    for (size_t j = i; j < std::min(pictures.size(), i + columns); ++j) tallest = std::max(tallest, pictures[j].height);
    row_heights.push_back(tallest);
  }
  const int sheet_w = GAP + columns * (o.width + GAP);
  int sheet_h = GAP;
  for (int h : row_heights) sheet_h += h + CAPTION + GAP;

  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sheet_w, sheet_h);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.12, 0.12, 0.14);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 14);

  int y = GAP;
  for (size_t row = 0; row < row_heights.size(); ++row) {
    for (int c = 0; c < columns; ++c) {
      const size_t i = row * columns + c;
      if (i >= pictures.size()) break;
      const Picture& p = pictures[i];
      const int x = GAP + c * (o.width + GAP);
      const double k = static_cast<double>(o.width) / cairo_image_surface_get_width(p.surface);
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, k, k);
      cairo_set_source_surface(cr, p.surface, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_paint(cr);
      cairo_restore(cr);
      // The caption, cut to the cell's width.
      std::string caption = p.caption;
      cairo_text_extents_t ext;
      cairo_text_extents(cr, caption.c_str(), &ext);
      while (ext.x_advance > o.width && caption.size() > 1) {
        caption.pop_back();
        cairo_text_extents(cr, (caption + "…").c_str(), &ext);
      }
      if (caption != p.caption) caption += "…";
      cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
      cairo_move_to(cr, x, y + p.height + 16);
      cairo_show_text(cr, caption.c_str());
    }
    y += row_heights[row] + CAPTION + GAP;
  }
  cairo_destroy(cr);
  const cairo_status_t written = cairo_surface_write_to_png(sheet, o.out.c_str());
  cairo_surface_destroy(sheet);
  for (Picture& p : pictures) cairo_surface_destroy(p.surface);
  if (written != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "contact_sheet: cannot write %s: %s\n", o.out.c_str(), cairo_status_to_string(written));
    return 1;
  }
  std::printf("contact_sheet: %zu pictures -> %s (%dx%d)\n", pictures.size(), o.out.c_str(), sheet_w, sheet_h);
  return 0;
}
