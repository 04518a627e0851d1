/*
 * Loads the walking animation of a unit type from its folder and keeps it for later requests. A
 * request goes through `walk_frames`, which on the first call for a type reads meta.json, checks
 * it, loads the picture and cuts it into a grid of frames. The outcome, good or bad, is cached by
 * type, and the frame height and foot line are stored beside it for `ground_of`.
 */
#include "client/match/SpriteBank.h"

#include <iostream>

#include "core/ProgramPaths.h"
#include "core/Value.h"
#include "core/WholeFile.h"
#include "platform/AnimatedSprite.h"
#include "platform/Image.h"

namespace vh::client {

using namespace vh::ui;

namespace {

const char* folder_of(const std::string& type) {
  for (const auto& d : SpriteBank::SHEET_DIRS())
    if (type == d.type) return d.folder;
  return nullptr;
}

/// The first sheet description of a meta.json, checked: every key present
/// with its kind, a speed above 0, at least one frame and one column, frames
/// at least one pixel on each side.
struct SheetMeta {
  std::string file;
  double fps = 0;
  int64_t w = 0, h = 0, count = 0, cols = 0;
  double foot_y = 0;
};
// Kinds are checked before the values are read, because the readers' defaults would otherwise hide
// a wrong type. On false, `m` may be partly filled and must not be used.
bool read_meta(const Value& doc, SheetMeta& m) {
  const Value& sheets = member(doc, "sheets");
  if (!sheets.is_array() || sheets.empty() || !sheets[0].is_object()) return false;
  const Value& s = sheets[0];
  if (!member(s, "file").is_string() || !is_number(member(s, "fps"))) return false;
  for (const char* key : {"frameW", "frameH", "frameCount", "cols"})
    if (!is_whole_number(member(s, key))) return false;
  m.file = read_text(s, "file");
  m.fps = read_num(s, "fps", 0);
  m.w = read_whole(s, "frameW", 0);
  m.h = read_whole(s, "frameH", 0);
  m.count = read_whole(s, "frameCount", 0);
  m.cols = read_whole(s, "cols", 0);
  // `footY` is optional; without it the foot line is the bottom of the frame, so a frame 96 high
  // gets 96.
  m.foot_y = is_number(member(s, "footY")) ? read_num(s, "footY", 0) : double(m.h);
  return !m.file.empty() && m.fps > 0 && m.w > 0 && m.h > 0 && m.count > 0 && m.cols > 0;
}

/// Whether every frame of the grid lies inside a picture of that size.
bool frames_fit(const SheetMeta& m, int64_t pic_w, int64_t pic_h) {
  // A sheet with fewer frames than columns fills only part of one row, so only the columns in use
  // have to fit.
  const int64_t used_cols = std::min(m.cols, m.count);
  // Rounds up to count a partly filled last row: 10 frames in 4 columns give (10 + 3) / 4 = 3
  // rows.
  const int64_t rows = (m.count + m.cols - 1) / m.cols;
  // Dividing the picture size avoids the products `cols * w` and `rows * h`, which could overflow
  // with huge values from the file. `read_meta` has already ensured that the divisors are above 0.
  return m.w <= pic_w && m.h <= pic_h && used_cols <= pic_w / m.w && rows <= pic_h / m.h;
}

// `ground` is written only on success. An unknown type returns null quietly, while a known type
// with bad files also logs an error.
std::shared_ptr<const SpriteFrames> build(const std::string& units_dir, const std::string& type,
                                          std::pair<double, double>& ground) {
  const char* folder = folder_of(type);
  if (!folder) return nullptr;  // no sheet for that type: silently nothing
  const std::string dir = units_dir + "/" + folder;
  const std::optional<std::string> text = read_whole_file(dir + "/meta.json");
  const Value doc = text ? parse_json(*text) : Value();
  SheetMeta m;
  if (!doc.is_object() || !read_meta(doc, m)) {
    std::cerr << "SpriteBank: missing or invalid " << dir << "/meta.json\n";
    return nullptr;
  }
  Image picture = Image::load(dir + "/" + m.file);
  if (picture.empty()) {
    std::cerr << "SpriteBank: missing sheet texture in " << dir << "\n";
    return nullptr;
  }
  // Must come before the frames are built: it ties the frame count to the picture's size, so the
  // reserve and loop below stay bounded. It also needs the picture before it is moved into the
  // texture.
  if (!frames_fit(m, picture.width(), picture.height())) {
    std::cerr << "SpriteBank: frames outside the sheet picture in " << dir << "\n";
    return nullptr;
  }
  auto sheet = Texture::from_image(dir + "/" + m.file, std::move(picture));
  auto set = std::make_shared<SpriteFrames>();
  SpriteAnimation& walk = set->animations["walk"];
  walk.sheet = sheet;
  walk.fps = m.fps;
  walk.loop = true;
  walk.frames.reserve(size_t(m.count));
  for (int64_t i = 0; i < m.count; ++i) {
    // Frames run left to right, then down. With 4 columns and frames of 64 by 80, frame 6 is
    // column 2, row 1, and starts at (128, 80).
    const int64_t col = i % m.cols, row = i / m.cols;
    walk.frames.push_back({{float(col * m.w), float(row * m.h)}, {float(m.w), float(m.h)}});
  }
  ground = {double(m.h), m.foot_y};
  return set;
}

}  // namespace

// An unknown name returns false and leaves the sprite as it was.
bool SpriteFrames::apply(const std::string& name, AnimatedSprite& sprite) const {
  const SpriteAnimation* a = animation(name);
  if (!a) return false;
  sprite.set_frames(a->sheet, a->frames);
  sprite.set_fps(a->fps);
  sprite.set_loop(a->loop);
  return true;
}

// Five types live in folders with a `hero_` prefix, so a type name cannot simply serve as its
// folder name. A type missing from this table gets no sheet.
const std::vector<SpriteBank::SheetDir>& SpriteBank::SHEET_DIRS() {
  static const std::vector<SheetDir> dirs{
      {"fighter", "fighter"},
      {"shooter", "shooter"},
      {"rider", "rider"},
      {"ram", "ram"},
      {"melee", "hero_melee"},
      {"ranged", "hero_ranged"},
      {"tank", "hero_tank"},
      {"tank_guardian", "hero_tank_guardian"},
      {"tank_veteran", "hero_tank_veteran"},
      {"neutral_1", "neutral_1"},
      {"neutral_2", "neutral_2"},
      {"neutral_3", "neutral_3"},
      {"neutral_tank", "neutral_tank"},
  };
  return dirs;
}

SpriteBank::SpriteBank(const std::string& assets_dir)
    : units_dir_((assets_dir.empty() ? packaged_assets_dir() : assets_dir) + "/units") {}

std::shared_ptr<const SpriteFrames> SpriteBank::walk_frames(const std::string& unit_type) {
  auto it = frames_.find(unit_type);
  // The stored pointer may be null, meaning that an earlier attempt failed or the type has no
  // sheet.
  if (it != frames_.end()) return it->second;
  std::pair<double, double> ground{0, 0};
  auto set = build(units_dir_, unit_type, ground);
  // A failure is kept like a success: the files are not read (nor the
  // error repeated) at every snapshot.
  frames_.emplace(unit_type, set);
  // Failed types get no entry here, which is why `ground_of` answers {0, 0} for them.
  if (set) grounds_[unit_type] = ground;
  return set;
}

// Gives the frame height and the foot line, in that order, loading the sheet first if needed. For
// a failed type `walk_frames` is called again each time, but it answers from its cache without
// touching the disk.
std::pair<double, double> SpriteBank::ground_of(const std::string& unit_type) {
  if (!grounds_.count(unit_type)) walk_frames(unit_type);
  auto it = grounds_.find(unit_type);
  return it == grounds_.end() ? std::pair<double, double>{0, 0} : it->second;
}

}  // namespace vh::client
