#pragma once
// The owner of the client's services and catalogues for one run: each is
// built once from the data folder (and the settings from the settings
// folder) the client was given, and the context handed to the screens
// points at them. The client's root owns one; the
// screenshot tool and the tests build theirs the same way.

#include <string>

#include "client/cosmetics/CosmeticArt.h"
#include "client/cosmetics/KingAvatar.h"
#include "client/cosmetics/KingSkins.h"
#include "client/cosmetics/StandardBanner.h"
#include "client/kit/UiTheme.h"
#include "client/match/MapArt.h"
#include "client/match/SpriteBank.h"
#include "client/services/ClientContext.h"
#include "client/services/ClientSettings.h"
#include "client/services/Emotes.h"
#include "client/services/HeroRoster.h"
#include "client/services/I18n.h"
#include "client/services/PageData.h"
#include "client/services/Progression.h"

namespace vh::client {

class ClientServices {
 public:
  /// Every reader given that data folder and that pictures' folder (the
  /// packaged ones when empty), the settings in that settings folder (the
  /// per-user data folder when empty).
  explicit ClientServices(const std::string& data_dir = {}, const std::string& assets_dir = {},
                          const std::string& settings_dir = {});
  ClientServices(const ClientServices&) = delete;
  ClientServices& operator=(const ClientServices&) = delete;

  ClientContext& context() { return context_; }

 private:
  std::string data_dir_;  // first: the readers below are built from them
  std::string assets_dir_;

 public:
  ClientSettings settings;
  I18n i18n;
  UiTheme theme;
  HeroRoster heroes;
  Progression progression;
  Emotes emotes;
  CosmeticArt cosmetic_art;
  KingSkins skins;
  KingAvatar kings;
  StandardBanner banners;
  SpriteBank sprites;
  MapArt map_art;
  PageData page_data;

 private:
  ClientContext context_;
};

}  // namespace vh::client
