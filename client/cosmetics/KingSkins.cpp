/*
 * Answers questions about the ready-made kings from a JSON file that is read at the first one. The
 * lookups go through file() and entry(), with fallbacks for absent names, accents and pictures.
 * portrait() gets its texture from the shared art object and head() cuts its own from that
 * portrait; each keeps its results by id, nulls included, until set_file().
 */
#include "client/cosmetics/KingSkins.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "client/cosmetics/CosmeticArt.h"
#include "core/ProgramPaths.h"
#include "core/Value.h"
#include "core/WholeFile.h"

namespace vh::client {

using namespace vh::ui;

KingSkins::KingSkins(CosmeticArt& art, std::string path) : art_(art), path_(std::move(path)) {}

const Value& KingSkins::file() {
  if (!file_.empty()) return file_;
  const std::string path = path_.empty() ? packaged_data_dir() + "/skins.json" : path_;
  const std::optional<std::string> text = read_whole_file(path);
  if (!text) {
    std::fprintf(stderr, "skins.json missing: run tools/import_king_skins.py\n");
    return file_;
  }
  Value v = parse_json(*text);
  // JSON of another type leaves file_ an empty object, which also makes the next call read the
  // file again.
  if (v.is_object()) file_ = std::move(v);
  return file_;
}

const Value& KingSkins::entry(const std::string& id) { return object_at(object_at(file(), "skins"), id); }

std::string KingSkins::default_skin() {
  const Value& d = member(file(), "default");
  // A name given by the file is returned as it stands, without checking that "skins" lists it.
  return d.is_string() ? d.get<std::string>() : "king_base";
}

std::vector<std::string> KingSkins::ids() {
  std::vector<std::string> out;
  for (const auto& [id, v] : object_at(file(), "skins").items()) out.push_back(id);
  return out;
}

bool KingSkins::known(const std::string& skin_id) { return has_key(object_at(file(), "skins"), skin_id); }

std::string KingSkins::display_name(const std::string& skin_id) {
  const Value& name = member(entry(skin_id), "name");
  return name.is_string() ? name.get<std::string>() : skin_id;
}

Color KingSkins::accent(const std::string& skin_id) {
  auto c = cosmetics::parse_color(read_text(entry(skin_id), "accent"));
  return c ? CosmeticArt::color(*c) : kTransparent;
}

std::shared_ptr<Texture> KingSkins::portrait(const std::string& skin_id) {
  auto it = portraits_.find(skin_id);
  if (it != portraits_.end()) return it->second;
  // Only ids of the file name a picture: other ids never become paths.
  std::shared_ptr<Texture> tex;
  if (known(skin_id)) tex = art_.texture(read_text(entry(skin_id), "portrait"));
  portraits_.emplace(skin_id, tex);
  return tex;
}

std::shared_ptr<Texture> KingSkins::head(const std::string& skin_id) {
  auto it = heads_.find(skin_id);
  if (it != heads_.end()) return it->second;
  std::shared_ptr<Texture> tex;
  if (auto p = portrait(skin_id)) {
    const Image& img = p->image();
    // The suffix gives the cut its own texture name, apart from the portrait's. Of a portrait 500
    // rows high the top 310 are kept.
    tex = Texture::from_image(p->name() + "#head",
                              img.region({0, 0, img.width(), int(std::lround(img.height() * 0.62))}));
  }
  heads_.emplace(skin_id, tex);
  return tex;
}

void KingSkins::set_file(const std::string& path) {
  path_ = path;
  // Emptying the object is what makes file() read the new path at the next question.
  file_ = Value::object();
  // The art object keeps its own textures, so a portrait whose asset path it already holds comes
  // from there without being loaded again.
  portraits_.clear();
  heads_.clear();
}

}  // namespace vh::client
