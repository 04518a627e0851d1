#pragma once
// The ready-made kings of data/skins.json: display names, accents and
// portrait pictures by id. Their ids are preset ids of the king catalogue,
// and every picture of a ready-made king the client shows is composed from
// that preset (KingAvatar); the portraits are packaged pictures kept for
// the places that want a fixed picture.

#include <memory>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Texture.h"

namespace vh::client {

class KingSkins {
 public:
  /// The file's default ready-made king; "king_base" without a file.
  static std::string default_skin();
  /// Ids in file order.
  static std::vector<std::string> ids();
  static bool known(const std::string& skin_id);
  /// Its name; the id itself when the id or its name is absent.
  static std::string display_name(const std::string& skin_id);
  /// Its accent; transparent when absent or not a colour.
  static ui::Color accent(const std::string& skin_id);
  /// Its portrait picture, loaded once per id (a missing one included).
  static std::shared_ptr<ui::Texture> portrait(const std::string& skin_id);
  /// The top 62 % of the portrait; null without a portrait.
  static std::shared_ptr<ui::Texture> head(const std::string& skin_id);
  /// Reads another file from now on (tests); forgets what was loaded.
  static void set_file(const std::string& path);
};

}  // namespace vh::client
