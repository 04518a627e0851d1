#pragma once
// Writes small Ogg Vorbis files for the audio tests: a sine tone, so no
// recorded sound is needed.

#include <cmath>
#include <string>
#include <vector>

#include "tools/OggWriter.h"

namespace vh::testing_support {

/// A tone of `seconds` at `hz`, `channels` channels at `rate`; false when
/// the file cannot be written.
inline bool write_sine_ogg(const std::string& path, double seconds, int channels = 1, int rate = 22050,
                           double hz = 440.0) {
  std::vector<float> samples(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
  return tools::write_ogg_vorbis(path, samples, channels, rate, 0.1f, 1);
}

}  // namespace vh::testing_support
