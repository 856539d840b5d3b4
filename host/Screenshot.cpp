#include "host/Screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "jy/base/Fatal.h"

namespace {

// The encoder writes through its buffers without checking its allocations;
// running out of memory is a fatal stop here rather than a write through null.
__attribute__((returns_nonnull)) void* pngAllocate(std::size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (!block) JY_FATAL("out of memory encoding a PNG");
  return block;
}

__attribute__((returns_nonnull)) void* pngReallocate(void* block, std::size_t size) {
  void* grown = std::realloc(block, size ? size : 1);
  if (!grown) JY_FATAL("out of memory encoding a PNG");
  return grown;
}

}  // namespace

// Our own copy of the encoder, kept internal to this file so it cannot clash
// with another copy linked into the same program.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#define STBIW_MALLOC(size) pngAllocate(size)
#define STBIW_REALLOC(block, size) pngReallocate((block), (size))
#define STBIW_FREE(block) std::free(block)
#include <stb/stb_image_write.h>

namespace Host {

namespace {

// The encoder sizes its buffers in int: keep the filtered image (a filter
// byte per row plus the pixels) well below that, with room for the deflate
// stream's growth.
constexpr std::size_t kMaxEncodedInput = std::size_t{1} << 29;

}  // namespace

bool encodePng(const FrameImage& frame, std::string& png, std::string& error) {
  const std::size_t bytes = rgbaByteCount(frame.width, frame.height);
  if (bytes == 0 || frame.rgba.size() != bytes) {
    error = "the frame is empty or its pixels do not match its size";
    return false;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 4u;
  if ((rowBytes + 1) * static_cast<std::size_t>(frame.height) > kMaxEncodedInput) {
    error = "the frame is too large to encode";
    return false;
  }

  // GL's rows run bottom-up, PNG's top-down.
  std::vector<std::uint8_t> flipped(bytes);
  for (int row = 0; row < frame.height; ++row) {
    const std::size_t from = static_cast<std::size_t>(frame.height - 1 - row) * rowBytes;
    std::memcpy(flipped.data() + static_cast<std::size_t>(row) * rowBytes, frame.rgba.data() + from,
                rowBytes);
  }

  int length = 0;
  unsigned char* encoded = stbi_write_png_to_mem(flipped.data(), static_cast<int>(rowBytes), frame.width,
                                                 frame.height, 4, &length);
  if (!encoded || length <= 0) {
    std::free(encoded);
    error = "PNG encoding failed";
    return false;
  }
  png.assign(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
  std::free(encoded);
  return true;
}

bool writePng(const FrameImage& frame, const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "no file name for the screenshot";
    return false;
  }
  std::string png;
  if (!encodePng(frame, png, error)) return false;

  const std::string partial = path + ".partial";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (!file) {
    error = "cannot create " + partial + ": " + std::strerror(errno);
    return false;
  }
  // Every step is checked: a full disk shows up in fwrite, fflush or fclose.
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size() && std::fflush(file) == 0;
  const int writeErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = "cannot write " + partial + ": " + std::strerror(written ? errno : writeErrno);
    std::remove(partial.c_str());
    return false;
  }
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    error = "cannot rename " + partial + " to " + path + ": " + std::strerror(errno);
    std::remove(partial.c_str());
    return false;
  }
  return true;
}

}  // namespace Host
