#pragma once
// The sound output behind the client's audio: named buses that send into one
// another, voices that play a loaded stream on a bus with their own level and
// pitch, and streams loaded from Ogg Vorbis files. The game's audio logic talks
// only to this interface, so it runs the same on OpenAL, on a silent output
// and on a recording fake in tests.

#include <memory>
#include <string>

namespace vh::client {

/// A loaded sound. The backend keeps its own data behind it; `loop` is read
/// each time a voice starts playing the stream.
class AudioStream {
 public:
  explicit AudioStream(std::string path) : path_(std::move(path)) {}
  virtual ~AudioStream() = default;
  const std::string& path() const { return path_; }
  bool loop = false;

 private:
  std::string path_;
};

/// The output: buses, voices and stream loading. Voice ids are handed out by
/// `create_voice`; calls with an unknown voice or bus do nothing.
class AudioDevice {
 public:
  /// The bus every other bus ends in; it exists from the start.
  static constexpr const char* MASTER_BUS = "Master";

  virtual ~AudioDevice() = default;

  virtual bool has_bus(const std::string& name) const = 0;
  /// Creates a bus at 0 dB, unmuted, sending into `send`.
  virtual void add_bus(const std::string& name, const std::string& send) = 0;
  virtual void set_bus_volume_db(const std::string& name, double db) = 0;
  virtual void set_bus_mute(const std::string& name, bool mute) = 0;

  /// Loads the Ogg Vorbis file at `path`; null when it is missing or cannot
  /// be decoded.
  virtual std::shared_ptr<AudioStream> load(const std::string& path) = 0;

  /// A new stopped voice on `bus`, at 0 dB and pitch 1, holding no stream.
  virtual int create_voice(const std::string& bus) = 0;
  /// Stops the voice and gives it `stream` (null: none).
  virtual void set_stream(int voice, std::shared_ptr<AudioStream> stream) = 0;
  virtual void set_volume_db(int voice, double db) = 0;
  virtual void set_pitch(int voice, double pitch) = 0;
  /// Starts the voice's stream from its beginning; nothing without a stream.
  virtual void play(int voice) = 0;
  virtual void stop(int voice) = 0;
  /// Whether the voice is sounding (a stream that is not looped stops by
  /// itself at its end).
  virtual bool is_playing(int voice) const = 0;
};

}  // namespace vh::client
