#pragma once
// Encodes sound as Ogg Vorbis (libvorbisenc): used by the sound generator
// and by the audio tests, which need small files of known content.

#include <string>
#include <vector>

namespace vh::tools {

/// Writes `samples` (mono, -1..1) to `path` at `rate`, repeated on each of
/// `channels` channels, at a variable bit rate of `quality` (-0.1..1), in a
/// stream numbered `serial` (a fixed number keeps the bytes the same from
/// run to run); false when the file cannot be written.
bool write_ogg_vorbis(const std::string& path, const std::vector<float>& samples, int channels = 1,
                      int rate = 44100, float quality = 0.3f, int serial = 1);

}  // namespace vh::tools
