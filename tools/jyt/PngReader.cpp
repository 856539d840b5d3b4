#include "tools/jyt/PngReader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The decoder sizes some of its buffers from lengths the file states; each
// allocation is held to what a picture of the header's size (and the file's
// own bytes) can need, so that a damaged file is refused rather than made to
// claim gigabytes.
thread_local std::size_t allocationLimit = 0;

void* limitedAllocate(std::size_t size) {
  return size > allocationLimit ? nullptr : std::malloc(size ? size : 1);
}

void* limitedReallocate(void* block, std::size_t size) {
  return size > allocationLimit ? nullptr : std::realloc(block, size ? size : 1);
}

}  // namespace

// Our own copy of the decoder, internal to this file, PNG only; it refuses
// larger pictures before it allocates for them.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 4096
#define STBI_MALLOC(size) limitedAllocate(size)
#define STBI_REALLOC(block, size) limitedReallocate((block), (size))
#define STBI_FREE(block) std::free(block)
#include <stb/stb_image.h>

namespace JyTool {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

bool looksLikePng(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

bool readPng(const std::vector<std::uint8_t>& bytes, NetpbmImage& image, std::string& error) {
  if (!looksLikePng(bytes)) {
    error = "not a PNG file";
    return false;
  }
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    error = "file too large";
    return false;
  }
  // The size first, from the header chunk that must follow the signature,
  // so that a picture too large is named as such.
  constexpr std::size_t kHeaderEnd = 8 + 8 + 8;
  if (bytes.size() < kHeaderEnd || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
    error = "malformed PNG: no header chunk";
    return false;
  }
  const auto bigEndian = [&](std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
  };
  const std::uint32_t headerWidth = bigEndian(16), headerHeight = bigEndian(20);
  if (headerWidth < 1 || headerHeight < 1 || headerWidth > 4096 || headerHeight > 4096) {
    error = "image size outside 1..4096";
    return false;
  }
  // The largest picture of that size: 16-bit samples of four channels, a
  // filter byte a row; twice over, as the decoder grows its buffers by
  // doubling.
  // Every chunk whole within the file, and no empty image-data chunk: the
  // decoder copies an empty one into a buffer it has not made yet.
  for (std::size_t at = 8; at < bytes.size();) {
    if (bytes.size() - at < 12) {
      error = "malformed PNG: a chunk cut short";
      return false;
    }
    const std::uint32_t chunkLength = bigEndian(at);
    if (chunkLength > bytes.size() - at - 12) {
      error = "malformed PNG: a chunk longer than the file";
      return false;
    }
    if (chunkLength == 0 && std::memcmp(bytes.data() + at + 4, "IDAT", 4) == 0) {
      error = "malformed PNG: an empty image-data chunk";
      return false;
    }
    if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0) break;
    at += 12 + std::size_t{chunkLength};
  }
  const std::size_t largest = static_cast<std::size_t>(headerHeight) * (std::size_t{headerWidth} * 8 + 1);
  allocationLimit = 2 * std::max(largest, bytes.size()) + 65536;
  const int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  if (stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) == 0) {
    error = std::string("malformed PNG: ") + stbi_failure_reason();
    return false;
  }
  if (static_cast<std::uint32_t>(width) != headerWidth ||
      static_cast<std::uint32_t>(height) != headerHeight) {
    error = "malformed PNG: its size is read two ways";
    return false;
  }
  const bool rgb = channels >= 3;
  const int wanted = rgb ? 3 : 1;
  int decodedWidth = 0, decodedHeight = 0, decodedChannels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(bytes.data(), length, &decodedWidth, &decodedHeight, &decodedChannels, wanted);
  if (pixels == nullptr) {
    error = std::string("malformed PNG: ") + stbi_failure_reason();
    return false;
  }
  if (decodedWidth != width || decodedHeight != height) {
    stbi_image_free(pixels);
    error = "malformed PNG: its size changed while decoding";
    return false;
  }
  const std::size_t size =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(wanted);
  image.width = width;
  image.height = height;
  image.rgb = rgb;
  image.pixels.assign(pixels, pixels + size);
  stbi_image_free(pixels);
  return true;
}

}  // namespace JyTool
