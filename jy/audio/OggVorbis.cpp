#include "jy/audio/OggVorbis.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "jy/audio/SimpleWav.h"
#include "jy/audio/VorbisHeaders.h"
#include "jy/io/InputStream.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace Jy {

namespace {

// Headroom over what the decoder reports it used: its report leaves out the
// rounding of some allocations.
constexpr std::int64_t kDecoderMemorySlack = 4096;
// A stream whose decoder wants more than this is refused.
constexpr std::int64_t kMaxDecoderMemory = std::int64_t{64} << 20;
// The block the first decoder over a stream is tried in (a usual stream's
// setup takes some tens of kilobytes); doubled while too small.
constexpr std::int64_t kFirstProbeMemory = std::int64_t{256} << 10;

}  // namespace

stb_vorbis* OggVorbis::openDecoder(char* memory, std::int32_t memorySize) const {
  if (data == nullptr || memory == nullptr || memorySize <= 0) return nullptr;
  stb_vorbis_alloc alloc{memory, memorySize};
  int error = 0;
  return stb_vorbis_open_memory(data, size, &error, &alloc);
}

bool OggVorbis::load(InputStream& stream, const char** reason) {
  const char* why = nullptr;
  OggVorbis parsed;
  const bool ok = [&] {
    std::int64_t total = 0;
    if (!stream.getSize(total)) {
      why = "the stream cannot tell its size";
      return false;
    }
    const std::int64_t length = total - stream.getPosition();
    if (length <= 0 || length >= (std::int64_t{1} << 31)) {
      why = length <= 0 ? "empty file" : "file of 2 GiB or more";
      return false;
    }
    parsed.data = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(length)];
    if (parsed.data == nullptr) {
      why = "no memory for the file";
      return false;
    }
    parsed.size = static_cast<std::int32_t>(length);
    if (stream.read_(parsed.data, parsed.size) != parsed.size) {
      why = "file cut short";
      return false;
    }
    if (!checkVorbisHeaders(parsed.data, parsed.size, &why)) return false;
    // Every decoder works in a block of memory it is given, this first one
    // too: the library then never allocates, so a damaged stream can
    // neither leak nor ask for more than the largest block tried.
    std::int64_t probeSize = kFirstProbeMemory;
    std::unique_ptr<char[]> probeMemory;
    stb_vorbis* probe = nullptr;
    for (; probeSize <= kMaxDecoderMemory; probeSize *= 2) {
      probeMemory.reset(new (std::nothrow) char[static_cast<std::size_t>(probeSize)]);
      if (!probeMemory) {
        why = "no memory for the decoder";
        return false;
      }
      stb_vorbis_alloc alloc{probeMemory.get(), static_cast<int>(probeSize)};
      int error = 0;
      probe = stb_vorbis_open_memory(parsed.data, parsed.size, &error, &alloc);
      if (probe != nullptr || error != VORBIS_outofmem) break;
    }
    if (probe == nullptr) {
      why = probeSize > kMaxDecoderMemory ? "the decoder needs too much memory" : "not an Ogg Vorbis stream";
      return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(probe);
    const unsigned int samples = stb_vorbis_stream_length_in_samples(probe);
    stb_vorbis_close(probe);
    probeMemory.reset();
    parsed.channels = info.channels;
    if (info.sample_rate == 0 || info.sample_rate > SimpleWav::kMaxSampleRate) {
      why = "sample rate out of range";
      return false;
    }
    parsed.sampleRate = static_cast<std::int32_t>(info.sample_rate);
    if (samples > static_cast<unsigned int>(std::numeric_limits<std::int32_t>::max())) {
      why = "too many frames";
      return false;
    }
    parsed.frames = static_cast<std::int32_t>(samples);
    // The decoder's own account of its memory, checked by opening one in a
    // block of that size; grown a few times should the account fall short.
    std::int64_t memory = static_cast<std::int64_t>(info.setup_memory_required) +
                          info.setup_temp_memory_required + info.temp_memory_required + kDecoderMemorySlack;
    for (std::int32_t attempt = 0; attempt < 4 && memory <= kMaxDecoderMemory; ++attempt, memory *= 2) {
      std::unique_ptr<char[]> block(new (std::nothrow) char[static_cast<std::size_t>(memory)]);
      if (!block) break;
      stb_vorbis* decoder = parsed.openDecoder(block.get(), static_cast<std::int32_t>(memory));
      if (decoder != nullptr) {
        stb_vorbis_close(decoder);
        parsed.decoderMemory = static_cast<std::int32_t>(memory);
        return true;
      }
    }
    why = "the decoder needs too much memory";
    return false;
  }();
  if (reason != nullptr) *reason = why;
  if (!ok) return false;
  swap(parsed);
  return true;
}

void OggVorbis::destroy() {
  delete[] data;
  data = nullptr;
  size = 0;
}

void OggVorbis::swap(OggVorbis& other) {
  std::swap(data, other.data);
  std::swap(size, other.size);
  std::swap(channels, other.channels);
  std::swap(sampleRate, other.sampleRate);
  std::swap(frames, other.frames);
  std::swap(decoderMemory, other.decoderMemory);
}

}  // namespace Jy
