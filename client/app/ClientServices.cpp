/*
 * Resolves the data and asset folders, builds each service from them, and fills one context with
 * the services' addresses.
 */
#include "client/app/ClientServices.h"

#include "core/ProgramPaths.h"

namespace vh::client {

// Members are initialized in the header's declaration order, so i18n may take settings, and skins,
// kings and banners may take cosmetic_art. Moving a declaration above what it is built from would
// hand it an unbuilt object.
ClientServices::ClientServices(const std::string& data_dir, const std::string& assets_dir,
                               const std::string& settings_dir)
    : data_dir_(data_dir.empty() ? packaged_data_dir() : data_dir),
      assets_dir_(assets_dir.empty() ? packaged_assets_dir() : assets_dir),
      settings(settings_dir),
      i18n(data_dir_, settings),
      theme(assets_dir_),
      heroes(data_dir_ + "/heroes.json"),
      progression(data_dir_),
      emotes(data_dir_ + "/emotes.json"),
      cosmetic_art(assets_dir_),
      skins(cosmetic_art, data_dir_ + "/skins.json"),
      kings(cosmetic_art, data_dir_ + "/" + KingModel::FILE_NAME),
      banners(cosmetic_art, data_dir_ + "/" + StandardModel::FILE_NAME),
      sprites(assets_dir_),
      map_art(assets_dir_),
      page_data(data_dir_) {
  // The pointers set below lead into this object, so the context must not be used after it is
  // destroyed.
  context_.data_dir = data_dir_;
  context_.assets_dir = assets_dir_;
  context_.settings = &settings;
  context_.i18n = &i18n;
  context_.theme = &theme;
  context_.heroes = &heroes;
  context_.progression = &progression;
  context_.emotes = &emotes;
  context_.skins = &skins;
  context_.cosmetic_art = &cosmetic_art;
  context_.kings = &kings;
  context_.banners = &banners;
  context_.sprites = &sprites;
  context_.map_art = &map_art;
  context_.page_data = &page_data;
}

}  // namespace vh::client
