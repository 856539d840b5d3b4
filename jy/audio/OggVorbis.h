#pragma once

#include <cstdint>

struct stb_vorbis;

namespace Jy {

class InputStream;

// An Ogg Vorbis file kept compressed in memory; the mixer decodes it while a
// voice plays, each voice with its own decoder.
//
// A decoder takes all its memory from one block its voice owns, so opening,
// decoding and closing it never touch the heap; the size that block needs is
// found when the file loads.
struct OggVorbis {
  std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  std::int32_t channels = 0;
  std::int32_t sampleRate = 0;
  // The stream's length in samples per channel.
  std::int32_t frames = 0;
  // Bytes of the block a decoder over this stream needs.
  std::int32_t decoderMemory = 0;

  OggVorbis() = default;
  ~OggVorbis() { destroy(); }
  OggVorbis(const OggVorbis&) = delete;
  OggVorbis& operator=(const OggVorbis&) = delete;

  // Reads the rest of the stream into memory and its stream information.
  // False, with the object left as it was, when the stream cannot tell its
  // size, holds 2^31 bytes or more, ends early, or is not a Vorbis stream
  // the mixer can play (sample rate 0 or above 176,400); `reason` (when
  // given) then names what was wrong.
  bool load(InputStream& stream, const char** reason = nullptr);
  // Frees the file bytes; the object is empty again.
  void destroy();
  void swap(OggVorbis& other);

  // Opens a decoder over the data inside `memory` (at least decoderMemory
  // bytes, 8-byte aligned); null when it does not open. The decoder lives in
  // the memory: closing it frees nothing.
  stb_vorbis* openDecoder(char* memory, std::int32_t memorySize) const;
};

}  // namespace Jy
