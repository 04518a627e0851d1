/*
 * Encodes a block of mono samples in one call: libvorbis turns them into packets, libogg packs the
 * packets into pages, and each finished page goes straight to the file. The three header packets
 * come first, then the sound in chunks, then an empty chunk that marks the end. A failed write
 * clears a flag that the result reports, while encoding runs on.
 */
#include "tools/OggWriter.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>

namespace vh::tools {

bool write_ogg_vorbis(const std::string& path, const std::vector<float>& samples, int channels, int rate,
                      float quality, int serial) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    std::fclose(f);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  bool ok = true;
  ogg_page og;
  // Once ok is false the short-circuit skips further writes, so a full disk gives false at the
  // end.
  auto write_page = [&] {
    ok = ok && std::fwrite(og.header, 1, og.header_len, f) == static_cast<size_t>(og.header_len);
    ok = ok && std::fwrite(og.body, 1, og.body_len, f) == static_cast<size_t>(og.body_len);
  };
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  // The flush below ends the header pages here, since Vorbis audio must start on a fresh page.
  ogg_stream_packetin(&os, &code);
  while (ogg_stream_flush(&os, &og) != 0) write_page();

  size_t done = 0;
  bool eos = false;
  while (!eos) {
    // 10000 samples go in as 4096, 4096 and 1808, then 0; empty input starts at 0.
    const size_t chunk = std::min<size_t>(4096, samples.size() - done);
    if (chunk == 0) {
      vorbis_analysis_wrote(&vd, 0);  // end of input
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
      for (size_t i = 0; i < chunk; ++i) {
        const float s = std::clamp(samples[done + i], -1.0f, 1.0f);
        for (int c = 0; c < channels; ++c) buf[c][i] = s;
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
      done += chunk;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (!eos && ogg_stream_pageout(&os, &og) != 0) {
          write_page();
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    if (chunk == 0 && !eos) {
      // Everything was handed over: flush what the stream still holds.
      while (ogg_stream_flush(&os, &og) != 0) write_page();
      eos = true;
    }
  }
  // Teardown runs in reverse of set-up, because the block and the state still refer to vi.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return std::fclose(f) == 0 && ok;
}

}  // namespace vh::tools
