/*
 * Encodes a Signal as an Ogg Vorbis file held in memory, through libvorbis. encodeOgg builds an
 * Encoder. Its start sets up variable-bit-rate encoding, queues the three header packets and
 * flushes them to pages of their own. write then feeds the samples in pieces, drains finished
 * blocks into pages, and signals end of input so the last page is flushed. start must succeed
 * before write is called, and the destructor clears only the states that start got to set up.
 */
#include "tools/sfx/OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace JyTool {

namespace {

// Owns libvorbis's encoder state for one file.
class Encoder {
 public:
  Encoder() {
    vorbis_info_init(&info_);
    vorbis_comment_init(&comment_);
  }
  ~Encoder() {
    // The flags stop the destructor from clearing states that were never initialised, which
    // happens when vorbis_encode_init_vbr refuses the layout.
    if (streamStarted_) ogg_stream_clear(&stream_);
    if (analysisStarted_) {
      vorbis_block_clear(&block_);
      vorbis_dsp_clear(&dsp_);
    }
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  bool start(const Signal& signal, const OggOptions& options, std::vector<std::uint8_t>& file,
             std::string& error) {
    if (vorbis_encode_init_vbr(&info_, signal.channels, signal.sampleRate, options.quality) != 0) {
      error = "the Vorbis encoder does not take this channel count and rate";
      return false;
    }
    vorbis_comment_add_tag(&comment_, "ENCODER", "sfx");
    // Analysis is set up only after the encoder has accepted the layout into info_, since it is
    // initialised from info_.
    vorbis_analysis_init(&dsp_, &info_);
    vorbis_block_init(&dsp_, &block_);
    analysisStarted_ = true;
    ogg_stream_init(&stream_, options.serial);
    streamStarted_ = true;
    ogg_packet identification, comments, codebooks;
    vorbis_analysis_headerout(&dsp_, &comment_, &identification, &comments, &codebooks);
    ogg_stream_packetin(&stream_, &identification);
    ogg_stream_packetin(&stream_, &comments);
    ogg_stream_packetin(&stream_, &codebooks);
    // The headers end on a page of their own, as players expect.
    ogg_page page;
    while (ogg_stream_flush(&stream_, &page) != 0) append(page, file);
    return true;
  }

  void write(const Signal& signal, std::vector<std::uint8_t>& file) {
    // Samples are handed over in pieces of at most 1024 frames; for example, 2500 frames go as
    // 1024, 1024 and 452.
    constexpr std::int32_t kPiece = 1024;
    const std::int32_t frames = signal.frames();
    for (std::int32_t first = 0; first < frames; first += kPiece) {
      const std::int32_t count = std::min(kPiece, frames - first);
      float** buffer = vorbis_analysis_buffer(&dsp_, count);
      for (std::int32_t i = 0; i < count; ++i) {
        // The analysis buffer has one float array per channel, so the interleaved 16-bit samples
        // are split by channel and scaled into [-1, 1).
        for (std::int32_t c = 0; c < signal.channels; ++c) buffer[c][i] = signal.at(first + i, c) / 32768.0f;
      }
      vorbis_analysis_wrote(&dsp_, count);
      drain(file);
    }
    // Writing zero frames marks the end of input. The drain after it then yields the final packets
    // and the end-of-stream state.
    vorbis_analysis_wrote(&dsp_, 0);
    drain(file);
  }

 private:
  static void append(const ogg_page& page, std::vector<std::uint8_t>& file) {
    file.insert(file.end(), page.header, page.header + page.header_len);
    file.insert(file.end(), page.body, page.body + page.body_len);
  }

  void drain(std::vector<std::uint8_t>& file) {
    while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
      // With a null packet, the block goes to the bitrate manager, and the loop below pulls the
      // finished packets from it.
      vorbis_analysis(&block_, nullptr);
      vorbis_bitrate_addblock(&block_);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp_, &packet) != 0) {
        ogg_stream_packetin(&stream_, &packet);
        ogg_page page;
        while (ogg_stream_pageout(&stream_, &page) != 0) append(page, file);
      }
    }
    // Once the last packet is in, flushing forces out the partial final page. Before then, partial
    // pages wait for more packets.
    if (ogg_stream_eos(&stream_) != 0) {
      ogg_page page;
      while (ogg_stream_flush(&stream_, &page) != 0) append(page, file);
    }
  }

  vorbis_info info_;
  vorbis_comment comment_;
  vorbis_dsp_state dsp_;
  vorbis_block block_;
  ogg_stream_state stream_;
  bool analysisStarted_ = false;
  bool streamStarted_ = false;
};

}  // namespace

bool encodeOgg(const Signal& signal, const OggOptions& options, std::vector<std::uint8_t>& file,
               std::string& error) {
  // The output is emptied first, so it holds only this encoding and stays empty when start fails.
  file.clear();
  Encoder encoder;
  if (!encoder.start(signal, options, file, error)) return false;
  encoder.write(signal, file);
  return true;
}

}  // namespace JyTool
