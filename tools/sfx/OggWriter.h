#pragma once

// Encodes generated signals as Ogg Vorbis through libvorbisenc.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sfx/Signals.h"

namespace JyTool {

struct OggOptions {
  // Variable bit rate quality, -0.1 to 1.0.
  float quality = 0.4f;
  // The logical stream's serial number; fixed, so the same signal gives the
  // same bytes.
  std::int32_t serial = 0x4A59;
};

// The file's bytes; false with a reason when the encoder refuses the
// signal's layout (channel count, rate).
bool encodeOgg(const Signal& signal, const OggOptions& options, std::vector<std::uint8_t>& file,
               std::string& error);

}  // namespace JyTool
