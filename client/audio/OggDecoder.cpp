#include "client/audio/OggDecoder.h"

#include <vorbis/vorbisfile.h>

namespace vh::client {

std::optional<PcmSound> OggDecoder::decode_file(const std::string& path) {
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) return std::nullopt;
  PcmSound pcm;
  if (const vorbis_info* info = ov_info(&file, -1)) {
    pcm.channels = info->channels;
    pcm.rate = static_cast<int>(info->rate);
  }
  bool ok = (pcm.channels == 1 || pcm.channels == 2) && pcm.rate > 0;
  char buffer[16384];
  int section = 0;
  while (ok) {
    const long got = ov_read(&file, buffer, sizeof buffer, /*bigendian=*/0, /*word=*/2, /*sgned=*/1, &section);
    if (got == 0) break;
    if (got == OV_HOLE) continue;  // a gap in the data: go on with what follows
    if (got < 0 || section != 0) {
      // A read error, or a chained stream whose format may differ: keep the
      // first stream only.
      ok = got >= 0 || !pcm.samples.empty();
      break;
    }
    const size_t n = static_cast<size_t>(got) / sizeof(int16_t);
    const size_t at = pcm.samples.size();
    pcm.samples.resize(at + n);
    for (size_t i = 0; i < n; ++i)
      pcm.samples[at + i] = static_cast<int16_t>(static_cast<uint8_t>(buffer[2 * i]) |
                                                 (static_cast<uint16_t>(static_cast<uint8_t>(buffer[2 * i + 1])) << 8));
  }
  ov_clear(&file);
  if (!ok || pcm.samples.empty()) return std::nullopt;
  pcm.samples.resize(pcm.samples.size() - pcm.samples.size() % static_cast<size_t>(pcm.channels));
  return pcm;
}

}  // namespace vh::client
