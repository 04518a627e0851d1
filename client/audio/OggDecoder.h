#pragma once
// Decoding of a whole Ogg Vorbis file into 16-bit PCM (libvorbisfile).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vh::client {

/// Interleaved signed 16-bit samples.
struct PcmSound {
  int channels = 0;
  int rate = 0;
  std::vector<int16_t> samples;
};

class OggDecoder {
 public:
  /// The file's first logical stream decoded whole; none when the file is
  /// missing, is not Ogg Vorbis, has more than two channels or holds no sample.
  static std::optional<PcmSound> decode_file(const std::string& path);
};

}  // namespace vh::client
