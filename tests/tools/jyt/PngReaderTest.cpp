// The texture tool's PNG reader and the rows' order of the textures it
// writes, read back through the engine's own texture loader.
#include "tools/jyt/PngReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "jy/io/InputStream.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/Texture.h"
#include "tools/jyt/JytWriter.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace {

// A PNG of `channels` samples a pixel, sample k of pixel i being i * 7 + k * 50.
std::vector<std::uint8_t> png(int width, int height, int channels) {
  // Sample k of pixel i is i * 7 + k * 50, cut to a byte. For example, with 3 channels, i = 16 is
  // pixel 5, sample 1, which gives 35 + 50 = 85.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * channels));
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>((i / static_cast<std::size_t>(channels)) * 7 +
                                          (i % static_cast<std::size_t>(channels)) * 50);
  std::vector<std::uint8_t> out;
  // stb hands the encoded PNG over in pieces through this capture-free callback, and each piece is
  // appended to `out`, which is passed in as the context; the stride of width * channels means the
  // rows are packed.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data),
                      static_cast<std::uint8_t*>(data) + size);
      },
      &out, width, height, channels, pixels.data(), width * channels);
  return out;
}

// `channels` is the sample count of the written PNG, and `rgb` is whether the reader must report a
// colour image.
struct Case {
  const char* name;
  int channels;
  bool rgb;
};

class PngReaderChannels : public ::testing::TestWithParam<Case> {};

// Grey and grey-with-alpha keep one sample a pixel, while rgb and rgba keep three; the alpha
// sample is never kept.
TEST_P(PngReaderChannels, KeepsTheColourSamplesAndDropsAlpha) {
  const Case& c = GetParam();
  const int width = 5, height = 3;
  const std::vector<std::uint8_t> bytes = png(width, height, c.channels);
  ASSERT_TRUE(JyTool::looksLikePng(bytes));
  JyTool::NetpbmImage image;
  std::string error;
  ASSERT_TRUE(JyTool::readPng(bytes, image, error)) << error;
  EXPECT_EQ(image.width, width);
  EXPECT_EQ(image.height, height);
  EXPECT_EQ(image.rgb, c.rgb);
  const int kept = c.rgb ? 3 : 1;
  ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(width * height * kept));
  for (int i = 0; i < width * height; ++i)
    for (int k = 0; k < kept; ++k)
      EXPECT_EQ(image.pixels[static_cast<std::size_t>(i * kept + k)], i * 7 + k * 50) << c.name << " " << i;
}

// Test names come from each Case's name, such as .../rgb; this is why "grey_alpha" uses an
// underscore.
INSTANTIATE_TEST_SUITE_P(Pictures, PngReaderChannels,
                         ::testing::Values(Case{"grey", 1, false}, Case{"grey_alpha", 2, false},
                                           Case{"rgb", 3, true}, Case{"rgba", 4, true}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           return std::string(param.param.name);
                         });

TEST(PngReader, RefusesWhatIsNoWholePngOfAFittingSize) {
  const std::vector<std::uint8_t> good = png(8, 8, 3);
  const std::string ppm = "P6\n1 1\n255\nabc";
  // A data chunk that claims a gigabyte.
  std::vector<std::uint8_t> huge = good;
  // The four bytes before "IDAT" are the chunk's big-endian length, so writing 0x40 into its first
  // byte makes the length at least 0x40000000, far past the file's end.
  const std::size_t data = std::string(huge.begin(), huge.end()).find("IDAT");
  ASSERT_NE(data, std::string::npos);
  huge[data - 4] = 0x40;
  // An empty data chunk before the real one.
  std::vector<std::uint8_t> emptyData = good;
  // A zero-length IDAT chunk: a length of 0, the type, then four bytes in the CRC field.
  const std::uint8_t empty[] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
  // It goes in at data - 4, ahead of the real chunk's length field, so the empty chunk comes
  // first.
  emptyData.insert(emptyData.begin() + static_cast<std::ptrdiff_t>(data - 4), std::begin(empty), std::end(empty));
  struct Bad {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  // Each case names the text its error must contain; a false return with some other message still
  // fails.
  const std::vector<Bad> cases = {
      {"empty", {}, "not a PNG"},
      {"a PPM", std::vector<std::uint8_t>(ppm.begin(), ppm.end()), "not a PNG"},
      {"the signature alone", std::vector<std::uint8_t>(good.begin(), good.begin() + 8), "malformed"},
      {"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2), "malformed"},
      {"too wide", png(4097, 1, 1), "outside 1..4096"},
      {"a chunk longer than the file", huge, "malformed"},
      {"an empty data chunk", emptyData, "empty image-data chunk"},
  };
  // Each case gets a fresh image and error, so no message carries over from the case before.
  for (const Bad& bad : cases) {
    JyTool::NetpbmImage image;
    std::string error;
    EXPECT_FALSE(JyTool::readPng(bad.bytes, image, error)) << bad.name;
    EXPECT_NE(error.find(bad.reason), std::string::npos) << bad.name << ": " << error;
  }
}

// The rows of the texture a PNG becomes, in the image's order or bottom
// first, through the engine's loader.
TEST(PngReader, ItsPictureBecomesATextureTopRowFirstOrBottomRowFirst) {
  const int width = 4, height = 3;
  JyTool::NetpbmImage image;
  std::string error;
  ASSERT_TRUE(JyTool::readPng(png(width, height, 3), image, error)) << error;
  // Both row orders come from the same image; bottom-up reverses the rows, so with height 3,
  // texture row 0 comes from image row 2.
  for (const bool bottomUp : {false, true}) {
    JyTool::JytOptions options;
    options.bottomUp = bottomUp;
    const std::vector<std::uint8_t> file = JyTool::netpbmToJyt(image, options);
    Jy::MemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
    Jy::SharedPointer<Jy::Texture> loaded(Jy::BitmapLoader::sloadTexture(stream, nullptr, nullptr));
    const auto* texture = dynamic_cast<const Jy::PlaneTexture*>(loaded.get());
    ASSERT_NE(texture, nullptr);
    // The PNG has three channels, so the reader keeps RGB and the texture has three bytes a pixel
    // with no alpha.
    ASSERT_EQ(texture->format, Jy::PixelFormat::R8G8B8);
    ASSERT_EQ(texture->width, width);
    ASSERT_EQ(texture->height, height);
    for (int y = 0; y < height; ++y) {
      const int from = bottomUp ? height - 1 - y : y;
      // x counts bytes along the row, which is width * 3 = 12 of them, not pixels.
      for (int x = 0; x < width * 3; ++x)
        EXPECT_EQ(texture->pixels[y * width * 3 + x],
                  image.pixels[static_cast<std::size_t>(from * width * 3 + x)])
            << "bottom up " << bottomUp << ", row " << y;
    }
  }
}

}  // namespace
