#include "client/app/ClientServices.h"

#include "core/ProgramPaths.h"

namespace vh::client {

ClientServices::ClientServices(const std::string& data_dir, const std::string& assets_dir)
    : data_dir_(data_dir.empty() ? packaged_data_dir() : data_dir),
      heroes(data_dir_ + "/heroes.json"),
      progression(data_dir_),
      emotes(data_dir_ + "/emotes.json"),
      skins(data_dir_ + "/skins.json") {
  context_.data_dir = data_dir_;
  context_.assets_dir = assets_dir.empty() ? packaged_assets_dir() : assets_dir;
  context_.heroes = &heroes;
  context_.progression = &progression;
  context_.emotes = &emotes;
  context_.skins = &skins;
}

}  // namespace vh::client
