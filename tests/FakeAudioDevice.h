#pragma once
// A sound output that records what it is told: bus levels, voice levels,
// pitches, streams and whether each voice plays. Files "exist" when the test
// adds them; a voice stops only when stopped or when the test finishes it.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/audio/AudioDevice.h"

namespace vh::testing_support {

class FakeAudioDevice final : public client::AudioDevice {
 public:
  struct Bus {
    std::string send;
    double db = 0.0;
    bool mute = false;
  };
  struct Voice {
    std::string bus;
    double db = 0.0;
    double pitch = 1.0;
    bool playing = false;
    int plays = 0;
    std::shared_ptr<client::AudioStream> stream;
  };

  FakeAudioDevice() { buses[MASTER_BUS] = Bus{}; }
  ~FakeAudioDevice() override {
    if (on_destroy) on_destroy(*this);
  }

  bool has_bus(const std::string& name) const override { return buses.count(name) != 0; }
  void add_bus(const std::string& name, const std::string& send) override { buses[name] = Bus{send, 0.0, false}; }
  void set_bus_volume_db(const std::string& name, double db) override {
    if (has_bus(name)) buses[name].db = db;
  }
  void set_bus_mute(const std::string& name, bool mute) override {
    if (has_bus(name)) buses[name].mute = mute;
  }
  std::shared_ptr<client::AudioStream> load(const std::string& path) override {
    ++loads[path];
    if (!files.count(path)) return nullptr;
    return std::make_shared<client::AudioStream>(path);
  }
  int create_voice(const std::string& bus) override {
    voices.push_back(Voice{bus, 0.0, 1.0, false, 0, nullptr});
    return static_cast<int>(voices.size() - 1);
  }
  void set_stream(int v, std::shared_ptr<client::AudioStream> stream) override {
    voices.at(v).playing = false;
    voices.at(v).stream = std::move(stream);
  }
  void set_volume_db(int v, double db) override { voices.at(v).db = db; }
  void set_pitch(int v, double pitch) override { voices.at(v).pitch = pitch; }
  void play(int v) override {
    if (!voices.at(v).stream) return;
    voices.at(v).playing = true;
    ++voices.at(v).plays;
  }
  void stop(int v) override { voices.at(v).playing = false; }
  bool is_playing(int v) const override { return voices.at(v).playing; }

  /// The stream of voice `v` reaches its end.
  void finish(int v) { voices.at(v).playing = false; }
  std::string stream_path(int v) const { return voices.at(v).stream ? voices.at(v).stream->path() : ""; }

  std::map<std::string, Bus> buses;
  std::vector<Voice> voices;
  std::set<std::string> files;
  std::map<std::string, int> loads;
  /// Called as the device is destroyed, with its last state.
  std::function<void(const FakeAudioDevice&)> on_destroy;
};

}  // namespace vh::testing_support
