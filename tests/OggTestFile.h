#pragma once
// Writes small Ogg Vorbis files for the audio tests: a sine tone encoded with
// libvorbisenc, so no recorded sound is needed.

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace vh::testing_support {

/// A tone of `seconds` at `hz`, `channels` channels at `rate`; false when
/// the file cannot be written.
inline bool write_sine_ogg(const std::string& path, double seconds, int channels = 1, int rate = 22050,
                           double hz = 440.0) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.1f) != 0) {
    vorbis_info_clear(&vi);
    std::fclose(out);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);

  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) {
    std::fwrite(page.header, 1, page.header_len, out);
    std::fwrite(page.body, 1, page.body_len, out);
  }

  const long total = static_cast<long>(seconds * rate);
  const long chunk = 1024;
  long done = 0;
  bool eos = false;
  while (!eos) {
    const long n = std::min(chunk, total - done);
    if (n <= 0) {
      vorbis_analysis_wrote(&vd, 0);  // end of input
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (long i = 0; i < n; ++i) {
        const float s = static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * static_cast<double>(done + i) / rate));
        for (int c = 0; c < channels; ++c) buf[c][i] = s;
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (!eos && ogg_stream_pageout(&os, &page) != 0) {
          std::fwrite(page.header, 1, page.header_len, out);
          std::fwrite(page.body, 1, page.body_len, out);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
    if (n <= 0 && !eos) {
      // Everything was handed over; flush what the stream still holds.
      while (ogg_stream_flush(&os, &page) != 0) {
        std::fwrite(page.header, 1, page.header_len, out);
        std::fwrite(page.body, 1, page.body_len, out);
      }
      eos = true;
    }
  }

  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return std::fclose(out) == 0;
}

}  // namespace vh::testing_support
