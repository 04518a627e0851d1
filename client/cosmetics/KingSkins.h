#pragma once
// The ready-made kings of data/skins.json: display names, accents and
// portrait pictures by id. Their ids are preset ids of the king catalogue,
// and every picture of a ready-made king the client shows is composed from
// that preset (KingAvatar); the portraits are packaged pictures kept for
// the places that want a fixed picture.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/cosmetics/CosmeticArt.h"
#include "platform/Color.h"
#include "core/Value.h"
#include "platform/Texture.h"

namespace vh::client {

class KingSkins {
 public:
  /// Reads the catalogue file (the packaged skins.json when empty); the
  /// portraits come from that art.
  explicit KingSkins(CosmeticArt& art, std::string path = {});
  /// The file's default ready-made king; "king_base" without a file.
  std::string default_skin();
  /// Ids in file order.
  std::vector<std::string> ids();
  bool known(const std::string& skin_id);
  /// Its name; the id itself when the id or its name is absent.
  std::string display_name(const std::string& skin_id);
  /// Its accent; transparent when absent or not a colour.
  ui::Color accent(const std::string& skin_id);
  /// Its portrait picture, loaded once per id (a missing one included).
  std::shared_ptr<ui::Texture> portrait(const std::string& skin_id);
  /// The top 62 % of the portrait; null without a portrait.
  std::shared_ptr<ui::Texture> head(const std::string& skin_id);
  /// Reads another file from now on (tests); forgets what was loaded.
  void set_file(const std::string& path);

 private:
  /// The file, read again on every call while nothing is loaded.
  const Value& file();
  const Value& entry(const std::string& id);

  CosmeticArt& art_;
  std::string path_;
  Value file_ = Value::object();
  std::map<std::string, std::shared_ptr<ui::Texture>> portraits_, heads_;
};

}  // namespace vh::client
