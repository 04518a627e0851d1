// The contact sheet: many PNG pictures scaled into one grid picture, each
// with its name under it, so a whole set of screens can be looked at in one
// glance.
//
// Usage: contact_sheet --out FILE.png [--columns N] [--width PX] IMAGE.png...
// (the options are the table below; --help lists them). Each picture keeps
// its proportions; its caption is the file name without the folder and the
// ".png". A picture that cannot be read stops the program
// with its path and cairo's reason (exit 1); a bad command line exits 2.

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/CliArgs.h"

namespace {

struct Options {
  std::string out;
  int columns = 6;
  int width = 320;
  std::vector<std::string> images;
};

const char* USAGE = "contact_sheet --out FILE.png [--columns N] [--width PX] IMAGE.png...";
const vh::CliTable OPTIONS{
    {"out", "", "the sheet to write (required)"},
    {"columns", int64_t{6}, "pictures in a row, 1 to 64"},
    {"width", int64_t{320}, "width of each picture in the sheet, 16 to 4096 pixels"},
};

/// Reads the command line; prints what is wrong and exits 2 on a bad one.
Options parse(int argc, char** argv) {
  const std::vector<std::string> args = vh::CliArgs::args_of(argc, argv);
  if (vh::CliArgs::answer_help(OPTIONS, args, USAGE,
                               "Scales the pictures into one grid picture, each captioned with its file name."))
    std::exit(0);
  std::string error;
  Options o;
  const vh::Value opt = vh::CliArgs::parse_strict(OPTIONS, args, error, o.images);
  if (!error.empty()) {
    std::fprintf(stderr, "contact_sheet: %s\n", error.c_str());
    std::exit(2);
  }
  o.out = vh::read_text(opt, "out");
  const struct {
    const char* name;
    int lo, hi;
    int& into;
  } ranges[] = {{"columns", 1, 64, o.columns}, {"width", 16, 4096, o.width}};
  for (const auto& r : ranges) {
    const int64_t v = vh::read_whole(opt, r.name, 0);
    if (v < r.lo || v > r.hi) {
      std::fprintf(stderr, "contact_sheet: --%s: not a whole number in range: '%lld'\n", r.name,
                   static_cast<long long>(v));
      std::exit(2);
    }
    r.into = static_cast<int>(v);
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
