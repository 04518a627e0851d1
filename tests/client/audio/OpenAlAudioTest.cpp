// The real sound output: Ogg Vorbis decoding of generated files, and OpenAL
// Soft on its silent "null" output, alone and under the game's audio.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "client/services/ClientSettings.h"
#include "client/audio/GameAudio.h"
#include "client/audio/OggDecoder.h"
#include "client/audio/OpenAlDevice.h"
#include "tests/OggTestFile.h"
#include "tests/TestSupport.h"

namespace {

using vh::client::ClientSettings;
using vh::client::GameAudio;
using vh::client::GameAudioConfig;
using vh::client::OggDecoder;
using vh::client::OpenAlDevice;
using vh::testing_support::ScratchDir;
using vh::testing_support::write_sine_ogg;

TEST(OggDecoder, DecodesGeneratedTonesAndRefusesOtherFiles) {
  ScratchDir dir;
  struct Case {
    double seconds;
    int channels;
    int rate;
  };
  // Both rounds write to the same file name, so the second also decodes a file that replaced
  // another.
  for (const Case& c : {Case{0.25, 1, 22050}, Case{0.1, 2, 44100}}) {
    SCOPED_TRACE(c.channels);
    const std::string path = dir.file("tone.ogg");
    ASSERT_TRUE(write_sine_ogg(path, c.seconds, c.channels, c.rate));
    const auto pcm = OggDecoder::decode_file(path);
    ASSERT_TRUE(pcm.has_value());
    EXPECT_EQ(pcm->channels, c.channels);
    EXPECT_EQ(pcm->rate, c.rate);
    // The count covers all channels together, and the frames are cut to a whole number before
    // multiplying. 0.25 s at 22050 Hz gives 5512 samples from 5512.5, and 0.1 s at 44100 Hz in
    // stereo gives 4410 * 2 = 8820.
    EXPECT_EQ(pcm->samples.size(), static_cast<size_t>(c.seconds * c.rate) * c.channels);
    // A 0.5 tone: the loudest sample is near half of full scale.
    int peak = 0;
    // Widening to int first matters for -32768, whose absolute value does not fit in 16 bits.
    for (int16_t s : pcm->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // Half of 32768 is 16384. The wide margin is needed because Vorbis is lossy and does not
    // return the exact peak.
    EXPECT_NEAR(peak, 16384, 2500);
  }
  // A missing file, a file that is not Ogg and a folder all come back as an empty result, so
  // callers have one failure to check for.
  EXPECT_FALSE(OggDecoder::decode_file(dir.file("missing.ogg")).has_value());
  vh::testing_support::write_text_file(dir.file("text.ogg"), "not a sound at all");
  EXPECT_FALSE(OggDecoder::decode_file(dir.file("text.ogg")).has_value());
  EXPECT_FALSE(OggDecoder::decode_file(dir.str()).has_value());
}

TEST(OpenAlNullOutput, BusesVoicesAndStreams) {
  ScratchDir dir;
  // Five seconds are long enough that the voice does not run out by itself between play() and the
  // checks.
  ASSERT_TRUE(write_sine_ogg(dir.file("tone.ogg"), 5.0));
  std::unique_ptr<OpenAlDevice> device = OpenAlDevice::open(true);
  ASSERT_NE(device, nullptr) << "OpenAL Soft's null output did not open";

  // The master bus exists from the start, while others have to be added before a voice can be
  // routed through them.
  EXPECT_TRUE(device->has_bus("Master"));
  EXPECT_FALSE(device->has_bus("SFX"));
  device->add_bus("SFX", "Master");
  const int voice = device->create_voice("SFX");
  ASSERT_GE(voice, 0);
  EXPECT_DOUBLE_EQ(device->effective_gain(voice), 1.0);
  // The gain is the voice's level times every bus on the way to the master.
  device->set_volume_db(voice, -6.0206);
  device->set_bus_volume_db("SFX", -6.0206);
  device->set_bus_volume_db("Master", -20.0);
  // The levels multiply: 0.5 for the voice, 0.5 for its bus and 0.1 for the master make 0.025.
  EXPECT_NEAR(device->effective_gain(voice), 0.025, 1e-4);
  device->set_bus_mute("SFX", true);
  EXPECT_DOUBLE_EQ(device->effective_gain(voice), 0.0);
  device->set_bus_mute("SFX", false);
  // The bus was unmuted just before, so this zero comes from the unknown voice number and not from
  // the mute.
  EXPECT_DOUBLE_EQ(device->effective_gain(99), 0.0);

  EXPECT_EQ(device->load(dir.file("missing.ogg")), nullptr);
  auto stream = device->load(dir.file("tone.ogg"));
  ASSERT_NE(stream, nullptr);
  device->play(voice);  // no stream yet: nothing
  EXPECT_FALSE(device->is_playing(voice));
  device->set_stream(voice, stream);
  device->set_pitch(voice, 1.05);
  device->play(voice);
  EXPECT_TRUE(device->is_playing(voice));
  device->stop(voice);
  EXPECT_FALSE(device->is_playing(voice));
  // The loop flag is changed on the stream after it was handed to the voice, and the voice is then
  // played again without setting the stream anew.
  stream->loop = true;
  device->play(voice);
  EXPECT_TRUE(device->is_playing(voice));
  device->set_stream(voice, nullptr);  // taking the stream away stops the voice
  EXPECT_FALSE(device->is_playing(voice));
}

TEST(OpenAlNullOutput, GameAudioPlaysMusicAndEffects) {
  ScratchDir dir;
  ClientSettings settings(dir.str());
  // There is no slash at the end here, unlike in the tests on the recording device. GameAudio
  // finds its files either way.
  const std::filesystem::path assets = std::filesystem::path(dir.str()) / "assets";
  std::filesystem::create_directories(assets / "audio/sfx");
  std::filesystem::create_directories(assets / "audio/music");
  ASSERT_TRUE(write_sine_ogg((assets / "audio/sfx/ui_click.ogg").string(), 5.0));
  ASSERT_TRUE(write_sine_ogg((assets / "audio/music/menu.ogg").string(), 5.0, 2));

  GameAudioConfig c;
  c.settings = &settings;
  c.device = OpenAlDevice::open(true);
  // Checked before the config is moved away, so that a failed open is not mistaken for a failure
  // in create().
  ASSERT_NE(c.device, nullptr);
  c.assets_dir = assets.string();
  std::vector<std::string> log;
  c.log = [&](const std::string& line) { log.push_back(line); };
  std::unique_ptr<GameAudio> audio = GameAudio::create(std::move(c));
  ASSERT_NE(audio, nullptr);
  // The instance owns the device now. The test reaches it through device() and casts down to the
  // concrete type to ask what is really sounding.
  auto* al = dynamic_cast<OpenAlDevice*>(&audio->device());
  ASSERT_NE(al, nullptr);

  audio->music("menu");
  audio->ui_click();
  EXPECT_TRUE(al->is_playing(audio->music_voice(audio->live_index())));
  EXPECT_TRUE(al->is_playing(audio->effect_voice(0)));
  // The effects volume is at its default of 1.0, so only the click's own -8 dB counts, a gain of
  // about 0.398.
  EXPECT_NEAR(al->effective_gain(audio->effect_voice(0)), std::pow(10.0, -8.0 / 20.0), 1e-6);
  audio->set_volume("music", 0.5);
  // The first track plays at 0 dB, which leaves the bus volume of 0.5 as the whole gain.
  EXPECT_NEAR(al->effective_gain(audio->music_voice(audio->live_index())), 0.5, 1e-4);
  audio->sfx("victory");  // no file
  audio->frame(0.016);
  // The one line is for the missing "victory". The track and the click were loaded without a
  // message.
  EXPECT_EQ(log.size(), 1u);
  audio.reset();  // leaving closes the device cleanly
}

TEST(OpenAlNullOutput, HeadlessRunsGetTheNullOutputByDefault) {
  ScratchDir dir;
  ClientSettings settings(dir.str());
  GameAudioConfig c;
  c.settings = &settings;
  // No device is put in the config, so create() has to open one itself, and the headless flag
  // decides which.
  c.headless = true;
  c.assets_dir = dir.str();
  c.log = [](const std::string&) {};
  std::unique_ptr<GameAudio> audio = GameAudio::create(std::move(c));
  ASSERT_NE(audio, nullptr);
  EXPECT_NE(dynamic_cast<OpenAlDevice*>(&audio->device()), nullptr);
  // OpenAL Soft reads its choice of output from this variable. It belongs to the whole process and
  // not to one device.
  EXPECT_STREQ(std::getenv("ALSOFT_DRIVERS"), "null");
  audio->ui_click();
  EXPECT_TRUE(audio->play_log().empty());  // no file in this folder
}

}  // namespace
