#pragma once
// The client's music and sound effects. The client's root owns the one
// instance of a run and hands it on through the client context; a context
// without one (the screenshot tool, most tests) plays nothing.
//
// Music runs on two voices of the "Music" bus that crossfade when the track
// changes. Effects share a pool of twelve voices on the "SFX" bus and are
// grouped in families: at most one sound of a family starts in a frame, and a
// family does not sound again within its cooldown. The two bus volumes are the
// settings "music_volume" and "sfx_volume". Without a display nothing is
// started and the effects that would have played go to a short play log.
//
// The owner drives the instance: `create` builds and starts it, `frame` runs
// once a frame with the frame's duration, and destroying it is its leaving
// the scene (its voices stop).

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/audio/AudioDevice.h"
#include "core/SplitMix64.h"

namespace vh::client {

class ClientSettings;

/// How an instance is built: its output, whether there is a display, where
/// the packaged sounds lie, its clock and pitch seed, and where it reports a
/// missing sound file (once per file).
struct GameAudioConfig {
  /// Empty: `default_device(headless)`.
  std::unique_ptr<AudioDevice> device;
  bool headless = false;
  /// The packaged assets folder; empty: the one beside the program.
  std::string assets_dir;
  /// Milliseconds since the client started; empty: a steady clock.
  std::function<int64_t()> now_ms;
  uint64_t pitch_seed = 0x5eed0a0d10ull;
  /// Receives one line per missing sound file; empty: the error stream.
  std::function<void(const std::string&)> log;
  /// Where the bus volumes are read and stored (outlives the instance);
  /// null: the default volumes, stored nowhere.
  ClientSettings* settings = nullptr;
};

class GameAudio {
 public:
  static constexpr const char* NAME = "GameAudio";
  static constexpr const char* MUSIC_DIR = "audio/music/";  // under the assets folder
  static constexpr const char* SFX_DIR = "audio/sfx/";
  static constexpr int POOL_SIZE = 12;
  static constexpr double CROSSFADE_S = 1.6;
  static constexpr double MUSIC_SILENT_DB = -40.0;
  static constexpr double DEFAULT_COOLDOWN = 0.12;
  static constexpr size_t PLAY_LOG_MAX = 64;
  static constexpr double PITCH_MIN = 0.92;
  static constexpr double PITCH_MAX = 1.08;
  static constexpr double MUTE_LEVEL = 0.001;

  /// Seconds between the starts of two sounds of `family`.
  static double family_cooldown(const std::string& family);
  /// Whether the sounds of `family` get a random pitch.
  static bool pitch_varied(const std::string& family);
  /// The level in dB that a bus volume v (0..1) gives.
  static double volume_to_db(double v);

  /// OpenAL on the default output (on its silent null output without a
  /// display); a silent device when no output opens.
  static std::unique_ptr<AudioDevice> default_device(bool headless);

  /// Builds and starts an instance; the caller owns it.
  static std::unique_ptr<GameAudio> create(GameAudioConfig config);

  /// The volume of a bus ("music" or "sfx") stored in `settings`, with or without an instance.
  static double volume(ClientSettings& settings, const std::string& bus);
  /// Clamps v to 0..1 and stores it in `settings`; the clamped value.
  static double store_volume(ClientSettings& settings, const std::string& bus, double v);

  /// Switches the music to `track`; "" fades the music out.
  void music(const std::string& track);
  /// Plays one effect; an empty family is the name itself.
  void sfx(const std::string& name, const std::string& family = {}, double volume_db = 0.0);
  /// The interface click: "ui_click" of the family "ui" at -8 dB.
  void ui_click();
  /// Stores the volume (as `store_volume`) and applies it to the bus.
  void set_volume(const std::string& bus, double v);
  /// The effects that would have played without a display, oldest first.
  std::vector<std::string> play_log() const;

  ~GameAudio();
  GameAudio(const GameAudio&) = delete;
  GameAudio& operator=(const GameAudio&) = delete;

  /// One frame of `dt` seconds.
  void frame(double dt);

  // --- State, for the owner and for checks --------------------------------
  AudioDevice& device() { return *device_; }
  const std::string& current_track() const { return track_; }
  /// Index (0 or 1) of the live music voice.
  int live_index() const { return live_; }
  /// Device ids of the music voices and of the effect pool, in pool order.
  int music_voice(int i) const { return music_voices_[i & 1].id; }
  int effect_voice(int i) const { return effects_[i].id; }
  double fade_left() const { return fade_left_; }
  bool headless() const { return headless_; }

 private:
  struct Voice {
    int id = -1;
    std::shared_ptr<AudioStream> stream;
  };

  explicit GameAudio(GameAudioConfig config);
  void start();
  void play_music(const std::string& track);
  void play_sfx(const std::string& name, const std::string& family, double volume_db);
  void apply_volume(const std::string& bus, double v);
  void advance_fade(double dt);
  void set_music_db(int index, double db);
  void stop_music(int index);
  std::shared_ptr<AudioStream> load(const std::string& dir, const std::string& name);
  int64_t now_ms() const;

  std::unique_ptr<AudioDevice> device_;
  bool headless_;
  std::string assets_dir_;
  std::function<int64_t()> clock_;
  /// Where the steady clock counts from when no clock was given.
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::function<void(const std::string&)> log_;
  SplitMix64 rng_;
  ClientSettings* settings_ = nullptr;

  Voice music_voices_[2];
  int live_ = 0;
  std::string track_;
  double fade_left_ = 0.0;
  std::vector<Voice> effects_;
  /// Loaded streams by path; a missing file is kept as null.
  std::map<std::string, std::shared_ptr<AudioStream>> cache_;
  /// Per family, the time in ms before which it may not sound again.
  std::map<std::string, int64_t> family_next_;
  std::set<std::string> started_this_frame_;
  std::deque<std::string> play_log_;
};

}  // namespace vh::client
