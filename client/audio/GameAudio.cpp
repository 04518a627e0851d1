/*
 * Turns requests for music and effects into calls on an audio device, which is driven by voice ids
 * and bus names. Building an instance creates the buses first, then the voices, then applies the
 * stored volumes. After that, requests start sounds at once, while the per-frame call moves the
 * crossfade on and reopens the effect families for the next frame. Both kinds of sound fetch their
 * streams through one cache keyed by path. Without a display the same decisions are taken, but no
 * voice is started.
 */
#include "client/audio/GameAudio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>

#include "client/services/ClientSettings.h"
#include "client/audio/OpenAlDevice.h"
#include "client/audio/SilentAudioDevice.h"
#include "core/ProgramPaths.h"

namespace vh::client {

namespace {

struct FamilyCooldown {
  const char* family;
  double seconds;
};
// Families not listed here use DEFAULT_COOLDOWN. An effect requested without a family is looked up
// under its own name, so one named "death" still gets 0.45 s.
constexpr FamilyCooldown FAMILY_COOLDOWN[] = {
    {"battle", 1.1}, {"death", 0.45}, {"march", 0.8}, {"arrive", 0.8}, {"build", 0.3},  {"capture", 0.8},
    {"camp_lost", 1.0}, {"cast", 0.4}, {"dragon", 0.6}, {"error", 0.5},  {"ui", 0.05},
};
constexpr const char* PITCH_VARIED[] = {"battle", "death", "march", "arrive", "build"};

// Any name other than "music" selects the effects bus, and the setting below follows the same
// rule.
const char* bus_of(const std::string& bus) { return bus == "music" ? "Music" : "SFX"; }
const char* setting_of(const std::string& bus) { return bus == "music" ? "music_volume" : "sfx_volume"; }

double clamped_volume(double v) { return v >= 0.0 ? std::min(v, 1.0) : 0.0; }  // NaN counts as 0

}  // namespace

double GameAudio::family_cooldown(const std::string& family) {
  for (const FamilyCooldown& f : FAMILY_COOLDOWN)
    if (family == f.family) return f.seconds;
  return DEFAULT_COOLDOWN;
}

bool GameAudio::pitch_varied(const std::string& family) {
  return std::find(std::begin(PITCH_VARIED), std::end(PITCH_VARIED), family) != std::end(PITCH_VARIED);
}

// The floor keeps log10 away from zero: 1 gives 0 dB, 0.5 about -6 dB, and 0 gives -60 dB instead
// of minus infinity.
double GameAudio::volume_to_db(double v) { return 20.0 * std::log10(std::max(v, MUTE_LEVEL)); }

std::unique_ptr<AudioDevice> GameAudio::default_device(bool headless) {
  if (std::unique_ptr<OpenAlDevice> al = OpenAlDevice::open(headless)) return al;
  return std::make_unique<SilentAudioDevice>();
}

// --- building and settings ---------------------------------------------------

std::unique_ptr<GameAudio> GameAudio::create(GameAudioConfig config) {
  if (!config.device) config.device = default_device(config.headless);
  std::unique_ptr<GameAudio> a(new GameAudio(std::move(config)));
  a->start();
  return a;
}

double GameAudio::volume(ClientSettings& settings, const std::string& bus) {
  const char* key = setting_of(bus);
  return num_of(settings.value(key), num_of(member(ClientSettings::DEFAULTS(), key), 1.0));
}

double GameAudio::store_volume(ClientSettings& settings, const std::string& bus, double v) {
  v = clamped_volume(v);
  settings.set_value(setting_of(bus), v);
  return v;
}

// --- instance ----------------------------------------------------------------

void GameAudio::music(const std::string& track) { play_music(track); }

void GameAudio::sfx(const std::string& name, const std::string& family, double volume_db) {
  play_sfx(name, family.empty() ? name : family, volume_db);
}

void GameAudio::ui_click() { sfx("ui_click", "ui", -8.0); }

// The value is clamped on both paths; without settings it reaches the bus but is not kept.
void GameAudio::set_volume(const std::string& bus, double v) {
  apply_volume(bus, settings_ ? store_volume(*settings_, bus, v) : clamped_volume(v));
}

std::vector<std::string> GameAudio::play_log() const { return {play_log_.begin(), play_log_.end()}; }

GameAudio::GameAudio(GameAudioConfig config)
    : device_(std::move(config.device)),
      headless_(config.headless),
      assets_dir_(config.assets_dir.empty() ? packaged_assets_dir() : config.assets_dir),
      clock_(std::move(config.now_ms)),
      log_(std::move(config.log)),
      rng_(config.pitch_seed),
      settings_(config.settings) {
  // `load` joins the folder and "audio/..." directly, so the separator must be here. An empty
  // folder stays empty, which keeps the path relative.
  if (!assets_dir_.empty() && assets_dir_.back() != '/') assets_dir_ += '/';
}

GameAudio::~GameAudio() {
  for (const Voice& v : music_voices_) device_->stop(v.id);
  for (const Voice& v : effects_) device_->stop(v.id);
}

// The buses must exist before the volumes are applied, because `apply_volume` silently skips a
// missing bus.
void GameAudio::start() {
  for (const char* bus : {"Music", "SFX"})
    if (!device_->has_bus(bus)) device_->add_bus(bus, AudioDevice::MASTER_BUS);
  for (Voice& v : music_voices_) {
    v.id = device_->create_voice("Music");
    device_->set_volume_db(v.id, MUSIC_SILENT_DB);
  }
  effects_.resize(POOL_SIZE);
  for (Voice& v : effects_) v.id = device_->create_voice("SFX");
  const auto initial = [this](const char* bus) {
    return settings_ ? volume(*settings_, bus) : num_of(member(ClientSettings::DEFAULTS(), setting_of(bus)), 1.0);
  };
  apply_volume("music", initial("music"));
  apply_volume("sfx", initial("sfx"));
}

int64_t GameAudio::now_ms() const {
  using namespace std::chrono;
  return clock_ ? clock_() : duration_cast<milliseconds>(steady_clock::now() - start_).count();
}

void GameAudio::apply_volume(const std::string& bus, double v) {
  const char* name = bus_of(bus);
  if (!device_->has_bus(name)) return;
  // At the floor the level would still be -60 dB, so real silence needs the mute as well.
  device_->set_bus_mute(name, v <= MUTE_LEVEL);
  device_->set_bus_volume_db(name, volume_to_db(v));
}

void GameAudio::frame(double dt) {
  started_this_frame_.clear();
  advance_fade(dt);
  const Voice& live = music_voices_[live_];
  // A live voice that is no longer sounding is started again here, as long as a track is wanted.
  if (!headless_ && !track_.empty() && live.stream && !device_->is_playing(live.id)) device_->play(live.id);
}

void GameAudio::set_music_db(int index, double db) { device_->set_volume_db(music_voices_[index].id, db); }

void GameAudio::stop_music(int index) {
  const int id = music_voices_[index].id;
  if (device_->is_playing(id)) device_->stop(id);
}

void GameAudio::advance_fade(double dt) {
  const int other = 1 - live_;
  // No fade is running: hold the final levels and stop what should be silent. A fade that reaches
  // zero below sets its last levels in that frame, and the old voice is stopped on the next one.
  if (fade_left_ <= 0.0) {
    set_music_db(live_, track_.empty() ? MUSIC_SILENT_DB : 0.0);
    stop_music(other);
    if (track_.empty()) stop_music(live_);
    return;
  }
  fade_left_ = std::max(fade_left_ - dt, 0.0);
  // With 0.4 s of 1.6 s left, progress is 0.75: the new track stands at -10 dB and the old one at
  // -30 dB. When the music is being turned off, the live voice takes the falling curve instead.
  const double progress = 1.0 - fade_left_ / CROSSFADE_S;
  const double fade_in = MUSIC_SILENT_DB * (1.0 - progress);  // -40 dB up to 0 dB
  const double fade_out = MUSIC_SILENT_DB * progress;         // 0 dB down to -40 dB
  set_music_db(live_, track_.empty() ? fade_out : fade_in);
  set_music_db(other, fade_out);
}

void GameAudio::play_music(const std::string& track) {
  // Repeating the current track neither restarts it nor resets a running fade.
  if (track == track_) return;
  const std::string previous = track_;
  track_ = track;
  if (track.empty()) {
    fade_left_ = CROSSFADE_S;
    return;
  }
  std::shared_ptr<AudioStream> stream = load(MUSIC_DIR, track);
  if (!stream) return;
  // The device reads `loop` when a voice starts, so it must be set before `play`.
  stream->loop = true;
  // The voices swap roles: the one that was live keeps sounding and becomes the one `advance_fade`
  // lowers.
  live_ = 1 - live_;
  Voice& live = music_voices_[live_];
  live.stream = stream;
  device_->set_stream(live.id, stream);
  if (!previous.empty()) {
    set_music_db(live_, MUSIC_SILENT_DB);
    fade_left_ = CROSSFADE_S;
  } else {
    // Starting from silence needs no crossfade, so the track begins at full level. The other voice
    // may still be finishing an earlier fade-out and is cut.
    set_music_db(live_, 0.0);
    fade_left_ = 0.0;
    stop_music(1 - live_);
  }
  if (!headless_) device_->play(live.id);
}

void GameAudio::play_sfx(const std::string& name, const std::string& family, double volume_db) {
  // This check is separate from the cooldown because a frame can outlast it: in an 80 ms frame, a
  // second "ui" sound 60 ms after the first would pass its 50 ms cooldown.
  if (started_this_frame_.count(family)) return;
  const int64_t now = now_ms();
  auto next = family_next_.find(family);
  if (next != family_next_.end() && now < next->second) return;
  std::shared_ptr<AudioStream> stream = load(SFX_DIR, name);
  if (!stream) return;
  auto voice = std::find_if(effects_.begin(), effects_.end(),
                            [&](const Voice& v) { return !device_->is_playing(v.id); });
  if (voice == effects_.end()) return;

  // The family is claimed only now, so a missing file or a full pool does not use up its cooldown.
  started_this_frame_.insert(family);
  // A "battle" sound at 5000 ms blocks the family until 6100; a request at 6099 is dropped, one at
  // 6100 may play. The small addend keeps a product just under a whole number from losing a
  // millisecond.
  family_next_[family] = now + static_cast<int64_t>(std::floor(family_cooldown(family) * 1000.0 + 1e-6));
  voice->stream = stream;
  device_->set_stream(voice->id, stream);
  device_->set_volume_db(voice->id, volume_db);
  device_->set_pitch(voice->id, pitch_varied(family) ? rng_.between(PITCH_MIN, PITCH_MAX) : 1.0);
  if (headless_) {
    play_log_.push_back(name);
    if (play_log_.size() > PLAY_LOG_MAX) play_log_.pop_front();
  } else {
    device_->play(voice->id);
  }
}

std::shared_ptr<AudioStream> GameAudio::load(const std::string& dir, const std::string& name) {
  // Names become file names only when they are plain ids; anything else is
  // a sound without a file.
  if (!is_plain_id(name)) return nullptr;
  const std::string path = assets_dir_ + dir + name + ".ogg";
  auto hit = cache_.find(path);
  if (hit != cache_.end()) return hit->second;
  std::shared_ptr<AudioStream> stream = device_->load(path);
  if (!stream) {
    const std::string line = "audio: no sound at " + path;
    if (log_)
      log_(line);
    else
      std::cerr << line << '\n';
  }
  // Failures are cached too, so a missing file is tried and reported once.
  cache_.emplace(path, stream);
  return stream;
}

}  // namespace vh::client
