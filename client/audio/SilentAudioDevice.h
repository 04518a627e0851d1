#pragma once
// The output used when no sound output can be opened: it knows its buses and
// loads the streams that exist, but nothing ever sounds, so the client goes on
// without sound.

#include <filesystem>
#include <set>

#include "client/audio/AudioDevice.h"

namespace vh::client {

class SilentAudioDevice final : public AudioDevice {
 public:
  SilentAudioDevice() { buses_.insert(MASTER_BUS); }

  bool has_bus(const std::string& name) const override { return buses_.count(name) != 0; }
  void add_bus(const std::string& name, const std::string&) override { buses_.insert(name); }
  void set_bus_volume_db(const std::string&, double) override {}
  void set_bus_mute(const std::string&, bool) override {}
  std::shared_ptr<AudioStream> load(const std::string& path) override {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    return std::make_shared<AudioStream>(path);
  }
  int create_voice(const std::string&) override { return voices_++; }
  void set_stream(int, std::shared_ptr<AudioStream>) override {}
  void set_volume_db(int, double) override {}
  void set_pitch(int, double) override {}
  void play(int) override {}
  void stop(int) override {}
  bool is_playing(int) const override { return false; }

 private:
  std::set<std::string> buses_;
  int voices_ = 0;
};

}  // namespace vh::client
