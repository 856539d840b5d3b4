#pragma once

// The three header packets of an Ogg Vorbis stream, read before the decoder
// library sees them. The library takes lengths and counts from the stream
// into int arithmetic and array fields without bounds of its own (a vendor
// string longer than its packet, a comment count whose table size wraps, a
// codebook of 2^24 entries by 2^16 dimensions, sixteen submaps into arrays of
// fifteen), so a damaged or hostile file could make it write outside its
// memory. This check walks the pages and packets as the library does and
// refuses every such field first.

#include <cstdint>

namespace Jy {

// True when the identification, comment and setup packets are complete and
// every length, count and index in them stays inside its packet and inside
// what the decoder holds; otherwise false with `reason` (when given) naming
// the first fault.
bool checkVorbisHeaders(const std::uint8_t* data, std::int32_t size, const char** reason = nullptr);

}  // namespace Jy
