/*
 * Produces .jyt file bytes in memory. Every path either takes a texture or builds a
 * Jy::PlaneTexture, lets the texture's own saveJyt write into a buffered stream, and gathers what
 * reaches that stream into a vector. Plane textures come from three sources: raw level arrays, a
 * repeated solid pixel, or an RGBA picture whose mip chain is built here by alpha-weighted
 * halving. Netpbm images are converted to RGB or RGBA rows, with optional flipping, mip generation
 * and DXT compression. readNetpbm parses binary P5/P6 headers and copies out the samples in the
 * layout netpbmToJyt reads.
 */
#include "tools/jyt/JytWriter.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "jy/base/Fatal.h"
#include "jy/core/OutputStream.h"
#include "jy/render/Texture.h"

namespace JyTool {

namespace {

// Collects what the buffered stream hands on.
class VectorOutputStream final : public Jy::OutputStream {
 public:
  // Every byte handed on so far, in order; position() reports its length.
  std::vector<std::uint8_t> bytes;
  void close() override {}
  // Takes the whole count at once and reports all of it as written, appending through writeSafe.
  std::int32_t writeRaw(const void* data, std::int32_t count) override {
    writeSafe(data, count);
    return count;
  }
  void writeSafe(const void* data, std::int32_t count) override {
    const auto* from = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), from, from + count);
  }
  std::int32_t position() override { return static_cast<std::int32_t>(bytes.size()); }
};

}  // namespace

// Runs `write` against a buffered stream whose target is a local vector stream, then moves that
// vector's bytes out as the result.
std::vector<std::uint8_t> collectOutput(const std::function<void(Jy::BufferedOutputStream&)>& write) {
  VectorOutputStream target;
  Jy::BufferedOutputStream out;
  out.target = &target;
  // A buffer of 1 << 16 = 65536 bytes; whatever is still in it when `write` returns is appended
  // two lines below.
  out.allocateBuffer(1 << 16);
  write(out);
  // Appends the out.used bytes that never left the buffer; output shorter than the buffer would
  // otherwise be lost entirely.
  target.writeSafe(out.buffer, out.used);
  return std::move(target.bytes);
}

std::vector<std::uint8_t> encodeJyt(const Jy::Texture& texture) {
  return collectOutput([&](Jy::BufferedOutputStream& out) { texture.saveJyt(out); });
}

std::vector<std::uint8_t> encodePlaneJyt(std::int32_t width, std::int32_t height, Jy::PixelFormat format,
                                         std::int32_t levels, const std::vector<std::uint8_t>& pixels) {
  // The texture must allocate, and its pixel array size for this width, height, format and level
  // count must equal pixels.size() exactly, so the memcpy below stays inside both buffers; any
  // mismatch is fatal rather than a false return.
  Jy::SharedPointer<Jy::PlaneTexture> texture(new Jy::PlaneTexture());
  if (texture->createPixels(width, height, format, levels) == nullptr ||
      static_cast<std::size_t>(texture->pixelsSizeInBytes()) != pixels.size()) {
    JY_FATAL("encodePlaneJyt: pixels do not match the texture");
  }
  // Skipped for an empty vector, whose data() need not point anywhere usable.
  if (!pixels.empty()) std::memcpy(texture->pixels, pixels.data(), pixels.size());
  return encodeJyt(*texture);
}

namespace {

// Zero and negatives are excluded; n & (n - 1) clears the lowest set bit, so only a single set bit
// leaves 0, e.g. 8 & 7 = 0 but 12 & 11 = 8.
bool isPowerOfTwo(std::int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

// The next level of an RGBA level: each pixel the alpha-weighted average of
// the (up to) 2x2 pixels above it.
std::vector<std::uint8_t> halvedRgba(const std::uint8_t* level, std::int32_t width, std::int32_t height) {
  // Each side halves and stops at 1, e.g. 4x1 gives 2x1; a side already 1 makes the loops below
  // read one row or column instead of two.
  const std::int32_t w = std::max(1, width / 2);
  const std::int32_t h = std::max(1, height / 2);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      std::uint32_t colour[3] = {0, 0, 0};
      std::uint32_t plain[3] = {0, 0, 0};
      std::uint32_t alpha = 0;
      std::uint32_t count = 0;
      for (std::int32_t dy = 0; dy < (height > 1 ? 2 : 1); ++dy) {
        for (std::int32_t dx = 0; dx < (width > 1 ? 2 : 1); ++dx) {
          const std::uint8_t* p =
              level + (static_cast<std::size_t>(2 * y + dy) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(2 * x + dx)) * 4;
          for (int c = 0; c < 3; ++c) {
            colour[c] += std::uint32_t{p[c]} * p[3];
            plain[c] += p[c];
          }
          alpha += p[3];
          ++count;
        }
      }
      std::uint8_t* q = out.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                      static_cast<std::size_t>(x)) * 4;
      for (int c = 0; c < 3; ++c) {
        // Colour is sum(c * a) / sum(a) rounded to nearest, so clear pixels add nothing; if all
        // are clear it falls back to the plain average. Example: opaque white beside three clear
        // black pixels gives (65025 + 127) / 255 = 255 and alpha (255 + 2) / 4 = 64.
        q[c] = static_cast<std::uint8_t>(alpha > 0 ? (colour[c] + alpha / 2) / alpha : (plain[c] + count / 2) / count);
      }
      q[3] = static_cast<std::uint8_t>((alpha + count / 2) / count);
    }
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> mippedPlaneJyt(std::int32_t width, std::int32_t height,
                                         const std::vector<std::uint8_t>& rgba) {
  // Fatal on a non-positive side or an array that is not exactly width * height * 4 bytes.
  if (width < 1 || height < 1 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    JY_FATAL("mippedPlaneJyt: pixels do not match the size");
  }
  if (!isPowerOfTwo(width) || !isPowerOfTwo(height))
    return encodePlaneJyt(width, height, Jy::PixelFormat::R8G8B8A8, 1, rgba);
  // `chain` holds every level back to back, largest first, and `at` is the byte offset of the
  // level being halved; a 4x2 picture gives levels 4x2, 2x1, 1x1, so levels ends at 3 and chain at
  // (8 + 2 + 1) * 4 = 44 bytes.
  std::vector<std::uint8_t> chain = rgba;
  std::int32_t levels = 1;
  std::size_t at = 0;
  for (std::int32_t w = width, h = height; w > 1 || h > 1; w = std::max(1, w / 2), h = std::max(1, h / 2)) {
    // Computed into `next` before `chain` grows, since the insert below may reallocate the storage
    // this pointer reads from.
    const std::vector<std::uint8_t> next = halvedRgba(chain.data() + at, w, h);
    at += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    chain.insert(chain.end(), next.begin(), next.end());
    ++levels;
  }
  return encodePlaneJyt(width, height, Jy::PixelFormat::R8G8B8A8, levels, chain);
}

std::vector<std::uint8_t> solidPlaneJyt(std::int32_t width, std::int32_t height, Jy::PixelFormat format,
                                        const std::vector<std::uint8_t>& pixel) {
  std::vector<std::uint8_t> pixels;
  // width * height copies of `pixel`; a zero area leaves the vector empty, and a `pixel` of the
  // wrong length meets the fatal size check in encodePlaneJyt.
  for (std::int32_t i = 0; i < width * height; ++i) pixels.insert(pixels.end(), pixel.begin(), pixel.end());
  return encodePlaneJyt(width, height, format, 1, pixels);
}

std::vector<std::uint8_t> netpbmToJyt(const NetpbmImage& image, const JytOptions& options) {
  // DXT5 is made from RGBA, everything else from RGB.
  const bool rgba = options.compression == JytOptions::dxt5;
  const std::size_t pixelCount =
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  std::vector<std::uint8_t> pixels;
  pixels.reserve(pixelCount * (rgba ? 4 : 3));
  const std::size_t width = static_cast<std::size_t>(image.width);
  const std::size_t height = static_cast<std::size_t>(image.height);
  for (std::size_t i = 0; i < pixelCount; ++i) {
    const std::size_t row = i / width;
    // With bottomUp the source row is mirrored: for height 3, output rows 0, 1, 2 take image rows
    // 2, 1, 0, while the column i % width is unchanged.
    const std::size_t at = (options.bottomUp ? height - 1 - row : row) * width + i % width;
    if (image.rgb) {
      pixels.insert(pixels.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>(3 * at),
                    image.pixels.begin() + static_cast<std::ptrdiff_t>(3 * at + 3));
    } else {
      // A PGM sample is repeated into R, G and B.
      pixels.insert(pixels.end(), 3, image.pixels[at]);
    }
    // DXT5 input gets an opaque alpha of 0xFF.
    if (rgba) pixels.push_back(0xFF);
  }
  Jy::SharedPointer<Jy::PlaneTexture> texture(new Jy::PlaneTexture());
  // Only allocation failure is checked, since `pixels` was built to this exact size and format.
  if (texture->createPixels(image.width, image.height,
                            rgba ? Jy::PixelFormat::R8G8B8A8 : Jy::PixelFormat::R8G8B8, 1) == nullptr) {
    JY_FATAL("netpbmToJyt: image size out of range");
  }
  std::memcpy(texture->pixels, pixels.data(), pixels.size());
  Jy::ExporterMessages messages;
  if (options.mipmaps) texture->generateMissingMipmaps(messages);
  // dxt1 and dxt5 differ here only in the pixel format chosen above.
  if (options.compression != JytOptions::none) texture->compressToDxt();
  return encodeJyt(*texture);
}

namespace {

// The next header number after white space and "#" comments; -1 when none.
long nextNumber(const std::vector<std::uint8_t>& bytes, std::size_t& at) {
  // Repeats because white space and "#" comment lines, each comment running to its newline, may
  // follow each other in any order.
  for (;;) {
    while (at < bytes.size() && std::isspace(bytes[at]) != 0) ++at;
    if (at < bytes.size() && bytes[at] == '#') {
      while (at < bytes.size() && bytes[at] != '\n') ++at;
      continue;
    }
    break;
  }
  long value = 0;
  std::size_t digits = 0;
  // At most 9 digits are read, so the value stays below 10^9; a tenth digit is left for the next
  // call, and no digit at all gives -1.
  while (at < bytes.size() && std::isdigit(bytes[at]) != 0 && digits < 9) {
    value = value * 10 + (bytes[at] - '0');
    ++at;
    ++digits;
  }
  return digits == 0 ? -1 : value;
}

}  // namespace

bool readNetpbm(const std::vector<std::uint8_t>& bytes, NetpbmImage& image, std::string& error) {
  // Only the binary variants are accepted, by their two magic bytes.
  if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '6' && bytes[1] != '5')) {
    error = "not a binary PPM (P6) or PGM (P5) file";
    return false;
  }
  const bool rgb = bytes[1] == '6';
  std::size_t at = 2;
  const long width = nextNumber(bytes, at);
  const long height = nextNumber(bytes, at);
  const long maximum = nextNumber(bytes, at);
  // A missing number reads as -1 and is refused here or by the maximum check.
  if (width < 1 || height < 1 || width > 4096 || height > 4096) {
    error = "image size outside 1..4096";
    return false;
  }
  if (maximum != 255) {
    error = "only 8-bit images (maximum 255)";
    return false;
  }
  // Exactly one white-space byte ends the header and is skipped, so samples that happen to be
  // white-space values are kept as data.
  if (at >= bytes.size() || std::isspace(bytes[at]) == 0) {
    error = "malformed header";
    return false;
  }
  ++at;
  // At most 4096 * 4096 * 3 = 50331648 bytes, so the product cannot overflow.
  const std::size_t size = static_cast<std::size_t>(width * height) * (rgb ? 3u : 1u);
  // `at` is at most bytes.size() here, so the subtraction cannot wrap; trailing extra bytes are
  // ignored.
  if (bytes.size() - at < size) {
    error = "pixel data cut short";
    return false;
  }
  image.width = static_cast<std::int32_t>(width);
  image.height = static_cast<std::int32_t>(height);
  image.rgb = rgb;
  image.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
  return true;
}

}  // namespace JyTool
