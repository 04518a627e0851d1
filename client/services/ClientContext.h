#pragma once
// What the client's screens, pages and HUD are handed instead of reaching
// for stores of their own: the folders the client was given, the rules
// data, the settings, the language, and the services and catalogues read
// from that data folder. The context only points at them: their owner (the client's root for a run,
// or the screenshot tool or a test through the same owner) builds them
// from the folders and outlives every node it hands the context to.

#include <string>

namespace vh {
class SimData;
}

namespace vh::client {

class ClientSettings;
class CosmeticArt;
class Emotes;
class GameAudio;
class HeroRoster;
class I18n;
class KingAvatar;
class KingSkins;
class MapArt;
class PageData;
class Progression;
class SpriteBank;
class StandardBanner;
class UiTheme;

struct ClientContext {
  /// The data folder every reader uses, and the folder of the pictures.
  std::string data_dir;
  std::string assets_dir;
  /// The rules data; set once loaded (null before).
  const SimData* data = nullptr;
  /// The player's preferences on this device, and the language read from
  /// the data folder (its locale saved in those preferences).
  ClientSettings* settings = nullptr;
  I18n* i18n = nullptr;
  HeroRoster* heroes = nullptr;
  Progression* progression = nullptr;
  Emotes* emotes = nullptr;
  KingSkins* skins = nullptr;
  /// The units', king's and news files that pages show as they are.
  const PageData* page_data = nullptr;
  /// The cosmetic piece pictures, and the king and banner pictures made of them.
  CosmeticArt* cosmetic_art = nullptr;
  KingAvatar* kings = nullptr;
  StandardBanner* banners = nullptr;
  /// The music and effects; null when the run has none (then silent).
  GameAudio* audio = nullptr;
  /// The units' walk animations from the pictures' folder.
  SpriteBank* sprites = nullptr;
  /// The map's pictures from the pictures' folder.
  MapArt* map_art = nullptr;
  /// The widget kit: the interface pictures and fonts of the pictures'
  /// folder and the controls built with them.
  UiTheme* theme = nullptr;
};

}  // namespace vh::client
