#pragma once
// What the client's screens, pages and HUD are handed instead of reaching
// for stores of their own: the folders the client was given, the rules
// data, and the services and catalogues read from that data folder. The
// context only points at them: their owner (the client's root for a run,
// or the screenshot tool or a test through the same owner) builds them
// from the folders and outlives every node it hands the context to.

#include <string>

namespace vh {
class SimData;
}

namespace vh::client {

class Emotes;
class HeroRoster;
class KingSkins;
class Progression;

struct ClientContext {
  /// The data folder every reader uses, and the folder of the pictures.
  std::string data_dir;
  std::string assets_dir;
  /// The rules data; set once loaded (null before).
  const SimData* data = nullptr;
  HeroRoster* heroes = nullptr;
  Progression* progression = nullptr;
  Emotes* emotes = nullptr;
  KingSkins* skins = nullptr;
};

}  // namespace vh::client
