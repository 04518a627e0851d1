#pragma once
// The sound output on OpenAL Soft. OpenAL has no buses: each voice is a
// source whose gain is its own level times the gains of its bus and of every
// bus that bus sends into, recomputed whenever a level changes. Streams are
// Ogg Vorbis files decoded whole into one buffer each.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/audio/AudioDevice.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace vh::client {

class OpenAlDevice final : public AudioDevice {
 public:
  /// Opens the default output, or OpenAL Soft's silent "null" output when
  /// `null_output` is set (runs without sound hardware). The null output is
  /// chosen through ALSOFT_DRIVERS, which OpenAL Soft reads once, at its
  /// first call in the process. Null when no output can be opened.
  static std::unique_ptr<OpenAlDevice> open(bool null_output);
  ~OpenAlDevice() override;

  bool has_bus(const std::string& name) const override;
  void add_bus(const std::string& name, const std::string& send) override;
  void set_bus_volume_db(const std::string& name, double db) override;
  void set_bus_mute(const std::string& name, bool mute) override;
  std::shared_ptr<AudioStream> load(const std::string& path) override;
  int create_voice(const std::string& bus) override;
  void set_stream(int voice, std::shared_ptr<AudioStream> stream) override;
  void set_volume_db(int voice, double db) override;
  void set_pitch(int voice, double pitch) override;
  void play(int voice) override;
  void stop(int voice) override;
  bool is_playing(int voice) const override;

  /// The gain the source of `voice` gets (its level and its buses'); 0 for
  /// an unknown voice.
  double effective_gain(int voice) const;

 private:
  struct Bus {
    std::string send;
    double db = 0.0;
    bool mute = false;
  };
  struct Voice {
    unsigned source = 0;
    std::string bus;
    double db = 0.0;
    std::shared_ptr<AudioStream> stream;
  };

  OpenAlDevice(ALCdevice_struct* device, ALCcontext_struct* context);
  Voice* voice_at(int voice);
  const Voice* voice_at(int voice) const;
  double bus_gain(const std::string& name) const;
  void update_gain(const Voice& v);
  void update_all_gains();

  ALCdevice_struct* device_;
  ALCcontext_struct* context_;
  std::map<std::string, Bus> buses_;
  std::vector<Voice> voices_;
  std::vector<unsigned> buffers_;
};

}  // namespace vh::client
