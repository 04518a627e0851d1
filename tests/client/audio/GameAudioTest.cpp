// The audio logic on a recording device with a hand-driven clock: bus
// volumes, the music crossfade, effect families with their cooldowns, the
// voice pool, pitches and the play log.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "client/services/ClientSettings.h"
#include "client/audio/GameAudio.h"
#include "core/SplitMix64.h"
#include "tests/FakeAudioDevice.h"
#include "tests/TestSupport.h"

namespace {

using vh::client::ClientSettings;
using vh::client::GameAudio;
using vh::client::GameAudioConfig;
using vh::testing_support::FakeAudioDevice;
using vh::testing_support::ScratchDir;

// The slash at the end matters, because the two path helpers below append to this string directly.
// attach() passes the same string as assets_dir, so the paths entered in the device's file set are
// the ones the instance asks for.
constexpr const char* ASSETS = "/packaged/assets/";

// For example, "death" gives "/packaged/assets/audio/sfx/death.ogg". The result serves as a key in
// the recording device's files and loads, and no such file exists on disk.
std::string sfx_path(const std::string& name) { return std::string(ASSETS) + "audio/sfx/" + name + ".ogg"; }
std::string music_path(const std::string& name) { return std::string(ASSETS) + "audio/music/" + name + ".ogg"; }

/// The client's sound bank: a file for every sound but "click", and the
/// tracks "menu" and "battle".
const std::vector<std::string> SOUNDS = {
    "ui_click", "match_start", "victory",   "defeat",     "error",       "create",   "build",
    "upgrade",  "march_0",     "march_1",   "arrive",     "battle_0",    "battle_1", "death",
    "capture",  "camp_lost",   "castle_fall", "king_dead", "cast_melee", "cast_ranged", "cast_tank",
    "hero_down", "hero_up",    "dragon_strike", "dragon_dead"};

/// A fresh settings folder, a recording device holding the sound bank, a
/// clock moved by hand, and the attached instance.
class Audio : public ::testing::Test {
 protected:
  // The instance holds callbacks that capture this fixture and a pointer to its settings, so it is
  // dropped while both still exist. A test that never attached has an empty pointer here, and
  // resetting that does nothing.
  void TearDown() override { audio.reset(); }

  // Call this before frame(), live(), other() or effect(), which all go through the pointers set
  // here. A test that needs buses to exist beforehand passes its own prepared device, and the
  // sound bank is added to that one too. Returning void is required by the ASSERT_NE at the end.
  void attach(bool headless, uint64_t seed = 1, std::unique_ptr<FakeAudioDevice> dev = nullptr) {
    if (!dev) dev = std::make_unique<FakeAudioDevice>();
    for (const std::string& s : SOUNDS) dev->files.insert(sfx_path(s));
    dev->files.insert(music_path("menu"));
    dev->files.insert(music_path("battle"));
    // The raw pointer has to be taken before the move below empties dev. From then on the device
    // belongs to the instance and the fixture just borrows it.
    device = dev.get();
    GameAudioConfig c;
    c.device = std::move(dev);
    c.headless = headless;
    c.assets_dir = ASSETS;
    // The callback reads the member at call time, so a test moves the clock simply by changing
    // now.
    c.now_ms = [this] { return now; };
    c.pitch_seed = seed;
    c.log = [this](const std::string& line) { log.push_back(line); };
    c.settings = &settings;
    audio = GameAudio::create(std::move(c));
    ASSERT_NE(audio, nullptr);
  }
  /// One frame of `dt` seconds, the clock moving with it.
  void frame(double dt) {
    // Rounding keeps a step such as 0.016 s at exactly 16 ms, where cutting off a binary fraction
    // could lose one. The clock moves before the frame runs. frame(0.0) therefore starts a new
    // frame at an unchanged time, which several cooldown tests rely on.
    now += static_cast<int64_t>(std::llround(dt * 1000.0));
    audio->frame(dt);
  }
  // The voice is looked up anew on each call, so after a track change live() means a different
  // voice than before. A test that wants to compare across a change has to save the index first.
  FakeAudioDevice::Voice& live() { return device->voices[audio->music_voice(audio->live_index())]; }
  // The two music voices have indices 0 and 1, so 1 - index is the one that is not live.
  FakeAudioDevice::Voice& other() { return device->voices[audio->music_voice(1 - audio->live_index())]; }
  // Takes a position in the effect pool, from 0 to POOL_SIZE - 1, and translates it to the
  // device's own voice number.
  FakeAudioDevice::Voice& effect(int i) { return device->voices[audio->effect_voice(i)]; }

  // The order of these members counts: settings is built from dir's path, and members are
  // destroyed in reverse, so the instance goes before what it refers to.
  ScratchDir dir;
  ClientSettings settings{dir.str()};
  int64_t now = 0;
  std::vector<std::string> log;
  // Borrowed from the instance, so it is dangling after audio.reset() until the next attach().
  FakeAudioDevice* device = nullptr;
  std::unique_ptr<GameAudio> audio;
};

// --- volumes ------------------------------------------------------------------------------

TEST_F(Audio, SetVolumeClampsStoresAndLevelsTheBus) {
  attach(true);
  struct Case {
    const char* bus;
    double v;
    double stored;
    const char* bus_name;
    double db;
    bool muted;
  };
  // The level is 20 * log10(volume): 0.5 gives -6.0206 dB and 0.002 gives -53.979 dB. The floor is
  // -60 dB, which 0.001 reaches exactly, and a bus at the floor is also muted. Values outside 0 to
  // 1 are clamped before they are stored, so 1.7 is kept as 1.0, and NaN is stored as 0.0.
  const Case cases[] = {
      {"sfx", 0.5, 0.5, "SFX", -6.0206, false},     {"sfx", 0.0, 0.0, "SFX", -60.0, true},
      {"sfx", 1.7, 1.0, "SFX", 0.0, false},         {"sfx", -0.3, 0.0, "SFX", -60.0, true},
      {"music", 1.0, 1.0, "Music", 0.0, false},     {"music", 0.001, 0.001, "Music", -60.0, true},
      {"music", 0.002, 0.002, "Music", -53.979, false}, {"music", NAN, 0.0, "Music", -60.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bus) + " " + std::to_string(c.v));
    audio->set_volume(c.bus, c.v);
    EXPECT_DOUBLE_EQ(GameAudio::volume(settings, c.bus), c.stored);
    // Reading the raw setting as well shows that the clamped value itself was written, and not
    // just clamped again on reading.
    const std::string key = std::string(c.bus) + "_volume";
    EXPECT_DOUBLE_EQ(settings.value(key).get<double>(), c.stored);
    EXPECT_NEAR(device->buses[c.bus_name].db, c.db, 1e-3);
    EXPECT_EQ(device->buses[c.bus_name].mute, c.muted);
  }
  // Any bus name other than "music" is the effects bus.
  audio->set_volume("voices", 0.25);
  EXPECT_DOUBLE_EQ(GameAudio::volume(settings, "sfx"), 0.25);
  EXPECT_NEAR(device->buses["SFX"].db, -12.041, 1e-3);
}

// Nothing is attached here: the static functions need the settings alone. The scratch folder
// starts without stored volumes, so the first two reads give the defaults.
TEST_F(Audio, VolumesWithoutAnInstanceReadAndStoreTheSettings) {
  EXPECT_DOUBLE_EQ(GameAudio::volume(settings, "music"), 0.8);
  EXPECT_DOUBLE_EQ(GameAudio::volume(settings, "sfx"), 1.0);
  GameAudio::store_volume(settings, "music", 0.35);
  EXPECT_DOUBLE_EQ(GameAudio::volume(settings, "music"), 0.35);
  // A stored value that is not a number reads as the default.
  settings.set_value("sfx_volume", "loud");
  EXPECT_DOUBLE_EQ(GameAudio::volume(settings, "sfx"), 1.0);
}

TEST_F(Audio, StartMakesBusesVoicesAndAppliesStoredVolumes) {
  // Both volumes have to be stored before attach(), since they are applied while the instance is
  // being created.
  GameAudio::store_volume(settings, "music", 0.5);
  GameAudio::store_volume(settings, "sfx", 0.0);
  auto dev = std::make_unique<FakeAudioDevice>();
  dev->add_bus("SFX", "Elsewhere");  // an existing bus is kept as it is
  attach(false, 1, std::move(dev));

  EXPECT_EQ(device->buses["Music"].send, "Master");
  EXPECT_EQ(device->buses["SFX"].send, "Elsewhere");
  EXPECT_NEAR(device->buses["Music"].db, -6.0206, 1e-3);
  EXPECT_FALSE(device->buses["Music"].mute);
  // Keeping an existing bus concerns its routing. The stored volume of 0.0 is still applied to it
  // and mutes it.
  EXPECT_TRUE(device->buses["SFX"].mute);
  // All voices are made at the start: two for music, so that one track can fade into another, and
  // the fixed effect pool.
  ASSERT_EQ(device->voices.size(), 2u + GameAudio::POOL_SIZE);
  for (int i = 0; i < 2; ++i) {
    const auto& v = device->voices[audio->music_voice(i)];
    EXPECT_EQ(v.bus, "Music");
    // An idle music voice waits at -40 dB, the level from which a crossfade raises it.
    EXPECT_DOUBLE_EQ(v.db, -40.0);
    EXPECT_FALSE(v.playing);
  }
  for (int i = 0; i < GameAudio::POOL_SIZE; ++i) EXPECT_EQ(effect(i).bus, "SFX");
}

TEST_F(Audio, LeavingStopsEveryVoiceAndAnotherInstanceStartsAfresh) {
  attach(false);
  audio->music("menu");
  audio->ui_click();
  // These two are preconditions. Without sounding voices the count taken at the end would be zero
  // anyway.
  ASSERT_TRUE(live().playing);
  ASSERT_TRUE(effect(0).playing);

  // Leaving stops every voice (seen by the device as it goes with the
  // instance).
  int sounding_at_end = -1;
  // The count starts at -1 and is set to 0 inside the hook, so the check below also fails if the
  // device was never destroyed. The hook captures a local by reference, which works because the
  // reset happens within this test.
  device->on_destroy = [&](const FakeAudioDevice& d) {
    sounding_at_end = 0;
    for (const auto& v : d.voices) sounding_at_end += v.playing ? 1 : 0;
  };
  audio.reset();
  EXPECT_EQ(sounding_at_end, 0);

  // The borrowed device pointer went stale with the reset, and attach() replaces it. The settings,
  // the clock and the collected log lines carry over from the first instance.
  attach(true);
  EXPECT_EQ(audio->current_track(), "");
  EXPECT_TRUE(audio->play_log().empty());
}

// --- music --------------------------------------------------------------------------------

TEST_F(Audio, FirstTrackStartsFullThenTheNextCrossfades) {
  attach(false);
  audio->music("menu");
  EXPECT_EQ(audio->current_track(), "menu");
  // There is nothing to fade from, so the first track skips the climb from -40 dB.
  EXPECT_DOUBLE_EQ(live().db, 0.0);
  EXPECT_TRUE(live().playing);
  EXPECT_TRUE(live().stream->loop);
  EXPECT_EQ(device->stream_path(audio->music_voice(audio->live_index())), music_path("menu"));
  EXPECT_FALSE(other().playing);
  EXPECT_DOUBLE_EQ(audio->fade_left(), 0.0);
  frame(0.1);
  EXPECT_DOUBLE_EQ(live().db, 0.0);

  const int before = audio->live_index();
  audio->music("battle");
  EXPECT_NE(audio->live_index(), before);
  // The new track takes the voice that was idle and begins at the bottom, while the old one keeps
  // sounding at full level on its own voice.
  EXPECT_DOUBLE_EQ(live().db, -40.0);
  EXPECT_TRUE(live().playing);
  EXPECT_EQ(device->stream_path(audio->music_voice(audio->live_index())), music_path("battle"));
  EXPECT_DOUBLE_EQ(other().db, 0.0);
  EXPECT_TRUE(other().playing);
  EXPECT_DOUBLE_EQ(audio->fade_left(), GameAudio::CROSSFADE_S);

  // Levels move linearly in dB with the time gone: live up from -40, the
  // other down from 0.
  struct Step {
    double dt;
    double left;
  };
  // The fade lasts 1.6 s, so 0.4 s leaves 1.2 s. The last step of 0.5 s is longer than the 0.2 s
  // that remain, and the time left stops at zero instead of going negative.
  const Step steps[] = {{0.4, 1.2}, {0.4, 0.8}, {0.4, 0.4}, {0.2, 0.2}, {0.5, 0.0}};
  for (const Step& st : steps) {
    frame(st.dt);
    SCOPED_TRACE(st.left);
    EXPECT_NEAR(audio->fade_left(), st.left, 1e-9);
    // With 1.2 s left progress is 0.25, so the live voice is at -30 dB and the other at -10 dB.
    // With 0.8 s left they meet at -20 dB.
    const double progress = 1.0 - st.left / GameAudio::CROSSFADE_S;
    EXPECT_NEAR(live().db, -40.0 + 40.0 * progress, 1e-9);
    EXPECT_NEAR(other().db, -40.0 * progress, 1e-9);
    // Comparing doubles exactly works here because st.left is the literal from the table and not a
    // computed time.
    if (st.left == 0.8) {
      EXPECT_GT(live().db, -40.0);
      EXPECT_LT(other().db, 0.0);
    }
  }
  // The fade has run out; the next frame settles the voices.
  EXPECT_TRUE(other().playing);
  frame(0.016);
  EXPECT_DOUBLE_EQ(live().db, 0.0);
  EXPECT_TRUE(live().playing);
  EXPECT_FALSE(other().playing);
}

TEST_F(Audio, SameTrackAgainStartsNoFade) {
  attach(false);
  audio->music("battle");
  frame(0.1);
  const int voice = audio->live_index();
  // The play count reveals a restart, which the playing flag alone would not show.
  const int plays = live().plays;
  audio->music("battle");
  EXPECT_EQ(audio->live_index(), voice);
  EXPECT_DOUBLE_EQ(audio->fade_left(), 0.0);
  EXPECT_EQ(live().plays, plays);
  EXPECT_DOUBLE_EQ(live().db, 0.0);
}

TEST_F(Audio, FadeOutThenSilenceThenAFreshStart) {
  attach(false);
  audio->music("menu");
  frame(0.1);
  // An empty name asks for silence. The voice stays the live one while it fades, so the checks
  // below follow it through live(). Halfway, after 0.8 s, it is at -20 dB.
  audio->music("");
  EXPECT_EQ(audio->current_track(), "");
  EXPECT_DOUBLE_EQ(audio->fade_left(), GameAudio::CROSSFADE_S);
  frame(0.8);
  EXPECT_NEAR(live().db, -20.0, 1e-9);
  EXPECT_TRUE(live().playing);
  frame(0.8);
  EXPECT_NEAR(live().db, -40.0, 1e-9);
  frame(0.016);
  EXPECT_DOUBLE_EQ(live().db, -40.0);
  EXPECT_FALSE(live().playing);
  EXPECT_FALSE(other().playing);
  audio->music("");  // already off: nothing
  EXPECT_DOUBLE_EQ(audio->fade_left(), 0.0);

  // After a fade-out the next track is a first track again: full, no fade.
  const int before = audio->live_index();
  audio->music("battle");
  // A new track moves to the other voice even when neither is sounding.
  EXPECT_NE(audio->live_index(), before);
  EXPECT_DOUBLE_EQ(live().db, 0.0);
  EXPECT_DOUBLE_EQ(audio->fade_left(), 0.0);
  EXPECT_TRUE(live().playing);

  // A track asked for during a fade-out also starts full, and the voice
  // that was fading out stops at once.
  audio->music("");
  frame(0.4);
  // The voice must still be sounding here, or finding it stopped below would prove nothing.
  ASSERT_TRUE(live().playing);
  audio->music("menu");
  EXPECT_DOUBLE_EQ(live().db, 0.0);
  EXPECT_TRUE(live().playing);
  // The start of "menu" swapped the voices, so other() is now the one that was fading out.
  EXPECT_FALSE(other().playing);
  EXPECT_DOUBLE_EQ(audio->fade_left(), 0.0);
}

TEST_F(Audio, MissingTrackIsRememberedAndTheMusicGoesOn) {
  attach(false);
  audio->music("menu");
  frame(0.1);
  const int voice = audio->live_index();
  audio->music("credits");
  // The requested name becomes the current track although its file cannot be loaded. The voices
  // are left alone and "menu" keeps sounding.
  EXPECT_EQ(audio->current_track(), "credits");
  EXPECT_EQ(audio->live_index(), voice);
  EXPECT_TRUE(live().playing);
  EXPECT_EQ(device->stream_path(audio->music_voice(voice)), music_path("menu"));
  audio->music("credits");  // the current track: ignored
  // Going back to "menu" makes "credits" a real change of track again. The single load counted
  // below then shows that the failure was remembered, not that the call was ignored as a repeat.
  audio->music("menu");
  audio->music("credits");  // loaded once, reported once
  EXPECT_EQ(device->loads[music_path("credits")], 1);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find(music_path("credits")), std::string::npos);
}

TEST_F(Audio, LiveTrackIsStartedAgainWhenItStops) {
  attach(false);
  audio->music("menu");
  // Ends the voice as if its track had run out. The next frame notices that the live voice is
  // silent and plays it again, which brings the play count to 2.
  device->finish(audio->music_voice(audio->live_index()));
  frame(0.016);
  EXPECT_TRUE(live().playing);
  EXPECT_EQ(live().plays, 2);
}

TEST_F(Audio, HeadlessMusicNeverSounds) {
  attach(true);
  audio->music("menu");
  frame(0.016);
  audio->music("battle");
  // 120 frames of 16 ms make 1.92 s, more than the 1.6 s crossfade, so the levels have settled.
  // Headless runs still do the fade and set the streams, they just never start a voice.
  for (int i = 0; i < 120; ++i) frame(0.016);
  EXPECT_FALSE(live().playing);
  EXPECT_FALSE(other().playing);
  EXPECT_DOUBLE_EQ(live().db, 0.0);
  EXPECT_EQ(device->stream_path(audio->music_voice(audio->live_index())), music_path("battle"));
}

// --- effects ------------------------------------------------------------------------------

TEST_F(Audio, FamilyCooldownsInWholeMilliseconds) {
  attach(true);
  struct Case {
    const char* name;
    const char* family;
    int64_t cooldown_ms;
  };
  const Case cases[] = {
      {"battle_0", "battle", 1100}, {"death", "death", 450},     {"march_1", "march", 800},
      {"arrive", "arrive", 800},    {"build", "build", 300},     {"capture", "capture", 800},
      {"camp_lost", "camp_lost", 1000}, {"cast_tank", "cast", 400}, {"dragon_dead", "dragon", 600},
      {"error", "error", 500},      {"ui_click", "ui", 50},      {"create", "create", 120},
      {"victory", "victory", 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    // The clock goes back to the same start for each case. That is harmless because no family
    // appears twice in the table, so no earlier cooldown is in the way.
    now = 10000;
    EXPECT_NEAR(GameAudio::family_cooldown(c.family), c.cooldown_ms / 1000.0, 1e-12);
    const size_t logged = audio->play_log().size();
    audio->sfx(c.name, c.family);
    EXPECT_EQ(audio->play_log().size(), logged + 1);
    // Starts a new frame without moving the clock. Otherwise the refusal below could come from the
    // limit of one sound per frame and not from the cooldown.
    frame(0.0);
    // For "battle", armed at 10000, a call at 11099 is refused and one at 11100 plays. Both fall
    // in the same frame, so a refused call neither restarts the cooldown nor uses up the frame.
    now = 10000 + c.cooldown_ms - 1;
    audio->sfx(c.name, c.family);
    EXPECT_EQ(audio->play_log().size(), logged + 1) << "still cooling down";
    now = 10000 + c.cooldown_ms;
    audio->sfx(c.name, c.family);
    EXPECT_EQ(audio->play_log().size(), logged + 2);
    frame(0.0);
  }
}

TEST_F(Audio, OneSoundOfAFamilyPerFrame) {
  attach(true);
  audio->sfx("death");
  audio->sfx("death");
  audio->sfx("death");
  audio->sfx("battle_0", "battle");
  // Refused although it is a different sound: the limit belongs to the family, and battle_0 has
  // already sounded in this frame.
  audio->sfx("battle_1", "battle");
  audio->ui_click();
  EXPECT_EQ(audio->play_log(), (std::vector<std::string>{"death", "battle_0", "ui_click"}));
  // The death cooldown was armed by the first call.
  frame(0.2);
  // Only 200 ms of the 450 ms have gone. The next frame brings the total to 500 ms, and the sound
  // plays again.
  audio->sfx("death");
  EXPECT_EQ(audio->play_log().size(), 3u);
  frame(0.3);
  audio->sfx("death");
  EXPECT_EQ(audio->play_log().back(), "death");

  // A family whose cooldown runs out within a frame still sounds once a
  // frame only.
  now += 1000;
  audio->ui_click();
  now += 60;
  audio->ui_click();
  // The second click came 60 ms after the first, past the 50 ms cooldown, but without a frame in
  // between. The log holds the first three sounds, the second "death" and one click.
  EXPECT_EQ(audio->play_log().size(), 5u);
  frame(0.0);
  audio->ui_click();
  EXPECT_EQ(audio->play_log().size(), 6u);
}

TEST_F(Audio, SoundsWithoutAFileArmNothingAndAreReportedOnce) {
  attach(true);
  audio->sfx("no_such_sound");
  audio->sfx("no_such_sound");
  frame(0.016);
  audio->sfx("no_such_sound");
  audio->sfx("click");  // the bank has no file for it
  EXPECT_TRUE(audio->play_log().empty());
  // Three calls over two frames led to a single load, so a failed load is remembered beyond the
  // frame.
  EXPECT_EQ(device->loads[sfx_path("no_such_sound")], 1);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find(sfx_path("no_such_sound")), std::string::npos);
  EXPECT_NE(log[1].find(sfx_path("click")), std::string::npos);

  // The refused call left the family free, in the same frame too.
  audio->sfx("no_such_sound", "ui");
  audio->ui_click();
  EXPECT_EQ(audio->play_log(), std::vector<std::string>{"ui_click"});

  // Names that are not plain ids never reach the file system.
  for (const char* bad : {"../victory", "a/b", "", "x y"}) audio->sfx(bad, "odd");
  for (const auto& [path, n] : device->loads) EXPECT_EQ(path.find(".."), std::string::npos) << path;
  EXPECT_EQ(audio->play_log().size(), 1u);
}

TEST_F(Audio, PoolOfTwelveVoicesInOrder) {
  attach(false);
  const std::vector<std::string> twelve = {"match_start", "victory", "defeat",    "error",  "create",     "build",
                                           "upgrade",     "capture", "camp_lost", "castle_fall", "king_dead", "hero_up"};
  for (size_t i = 0; i < twelve.size(); ++i) {
    // An empty family is not one shared family, or just the first of these would sound, as no
    // frame runs in between.
    audio->sfx(twelve[i], "", -3.0);
    ASSERT_TRUE(effect(static_cast<int>(i)).playing) << i;
    EXPECT_EQ(device->stream_path(audio->effect_voice(static_cast<int>(i))), sfx_path(twelve[i]));
    EXPECT_DOUBLE_EQ(effect(static_cast<int>(i)).db, -3.0);
  }
  // All twelve sound: the thirteenth is dropped and arms no cooldown.
  audio->sfx("hero_down");
  // Two voices are freed to show the order of choice: the next sound takes the lowest free one, 4,
  // and leaves 7 silent. It also plays in the same frame as the dropped call, which therefore did
  // not count.
  device->finish(audio->effect_voice(4));
  device->finish(audio->effect_voice(7));
  audio->sfx("hero_down");
  EXPECT_EQ(device->stream_path(audio->effect_voice(4)), sfx_path("hero_down"));
  EXPECT_TRUE(effect(4).playing);
  EXPECT_FALSE(effect(7).playing);
  EXPECT_TRUE(audio->play_log().empty());
}

TEST_F(Audio, UiClickPlaysEightDecibelsDownAtItsOwnPitch) {
  attach(false);
  audio->ui_click();
  EXPECT_EQ(device->stream_path(audio->effect_voice(0)), sfx_path("ui_click"));
  EXPECT_DOUBLE_EQ(effect(0).db, -8.0);
  EXPECT_DOUBLE_EQ(effect(0).pitch, 1.0);
  EXPECT_TRUE(effect(0).playing);
}

TEST_F(Audio, PitchVariesOnlyForItsFamiliesWithinRange) {
  attach(true, 42);
  struct Case {
    const char* name;
    const char* family;
    bool varied;
  };
  const Case cases[] = {{"battle_1", "battle", true}, {"death", "death", true},     {"march_0", "march", true},
                        {"arrive", "arrive", true},   {"build", "build", true},     {"capture", "capture", false},
                        {"cast_melee", "cast", false}, {"dragon_strike", "dragon", false}, {"ui_click", "ui", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    EXPECT_EQ(GameAudio::pitch_varied(c.family), c.varied);
    // Both starting values lie outside the possible range, so the first draw replaces them.
    double lo = 2.0, hi = 0.0;
    for (int i = 0; i < 200; ++i) {
      audio->sfx(c.name, c.family);
      // No voice ever starts in a headless run, so the first pool voice is free each time and
      // receives the pitch of every effect.
      const double p = effect(0).pitch;
      lo = std::min(lo, p);
      hi = std::max(hi, p);
      frame(0.0);
      // Two seconds exceed the longest cooldown, 1100 ms, and the frame before lifts the limit per
      // frame. All 200 calls are thus accepted, and no old pitch is read twice.
      now += 2000;
    }
    if (c.varied) {
      EXPECT_GE(lo, 0.92);
      EXPECT_LT(hi, 1.08);
      EXPECT_LT(lo, 0.94);  // the draws spread over the range
      EXPECT_GT(hi, 1.06);
    } else {
      // An exact comparison is right here, since an unvaried effect gets 1.0 itself and not the
      // result of a calculation.
      EXPECT_EQ(lo, 1.0);
      EXPECT_EQ(hi, 1.0);
    }
  }
}

/// The pitches of ten "death" effects from an instance with `seed`.
std::vector<double> death_pitches(uint64_t seed) {
  GameAudioConfig c;
  auto dev = std::make_unique<FakeAudioDevice>();
  dev->files.insert(sfx_path("death"));
  // Taken before the move, as in attach(), because the pitches are read from the device later.
  FakeAudioDevice* d = dev.get();
  int64_t t = 0;
  c.device = std::move(dev);
  c.headless = true;
  c.assets_dir = ASSETS;
  // The clock is a local captured by reference. It is declared before the instance, so it outlives
  // it.
  c.now_ms = [&t] { return t; };
  c.pitch_seed = seed;
  std::unique_ptr<GameAudio> a = GameAudio::create(std::move(c));
  std::vector<double> out;
  for (int i = 0; i < 10; ++i) {
    a->sfx("death");
    out.push_back(d->voices[a->effect_voice(0)].pitch);
    // One second per effect is more than the 450 ms cooldown of "death", so each of the ten calls
    // makes a new draw.
    t += 1000;
    a->frame(1.0);
  }
  return out;
}

TEST_F(Audio, PitchSequenceFollowsTheSeed) {
  // Each call builds its own device and instance, so equal lists mean that the sequence depends on
  // the seed alone.
  const std::vector<double> a = death_pitches(7);
  EXPECT_EQ(death_pitches(7), a);
  EXPECT_NE(death_pitches(8), a);
  // The draws are SplitMix64 mapped onto [0.92, 1.08): the same on every
  // standard library.
  vh::SplitMix64 reference(7);
  // A draw of 0 gives 0.92 and a draw of 0.5 gives 1.0. The reference advances once per pitch, so
  // this also fails if an effect takes more than one draw.
  for (double p : a) EXPECT_DOUBLE_EQ(p, 0.92 + 0.16 * reference.unit());
}

TEST_F(Audio, PlayLogKeepsTheLastSixtyFourHeadlessOnly) {
  attach(true);
  for (int i = 0; i < 70; ++i) {
    audio->sfx(i % 2 ? "victory" : "defeat");
    // 200 ms per call clears the 120 ms cooldown, so all 70 calls reach the log.
    frame(0.2);
  }
  const std::vector<std::string> got = audio->play_log();
  ASSERT_EQ(got.size(), 64u);
  // Calls 0 to 5 were dropped; the log starts at call 6.
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], (i + 6) % 2 ? "victory" : "defeat") << i;
  // The headless effect was logged but its voice never started. The second half of the test shows
  // the reverse: the voice sounds and nothing is logged.
  EXPECT_FALSE(effect(0).playing);

  audio.reset();
  attach(false);
  audio->sfx("victory");
  EXPECT_TRUE(audio->play_log().empty());
  EXPECT_TRUE(effect(0).playing);
}

}  // namespace
