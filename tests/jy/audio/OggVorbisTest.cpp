// Ogg Vorbis files kept in memory: their stream information, the decoder
// memory they need, and the files that fail to load.

#include "jy/audio/OggVorbis.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "jy/io/InputStream.h"
#include "tools/sfx/OggWriter.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace {

std::vector<std::uint8_t> oggOf(std::int32_t channels, std::int32_t rate, std::int32_t frames) {
  JyTool::SignalSpec spec;
  spec.channels = channels;
  spec.sampleRate = rate;
  spec.frames = frames;
  std::vector<std::uint8_t> file;
  std::string error;
  EXPECT_TRUE(JyTool::encodeOgg(JyTool::makeSignal(spec), {}, file, error)) << error;
  return file;
}

bool load(const std::vector<std::uint8_t>& file, std::size_t size, Jy::OggVorbis& ogg) {
  Jy::MemoryInputStream stream(file.data(), static_cast<std::int32_t>(size));
  return ogg.load(stream);
}

// A stream that cannot tell its size.
class SizelessStream final : public Jy::MemoryInputStream {
 public:
  using MemoryInputStream::MemoryInputStream;
  bool getSize(std::int64_t&) override { return false; }
};

TEST(OggVorbis, LoadKeepsTheFileAndItsStreamInformation) {
  struct Case {
    std::int32_t channels, rate, frames;
  };
  for (const Case& c : {Case{1, 22050, 5000}, Case{2, 44100, 12345}}) {
    const std::vector<std::uint8_t> file = oggOf(c.channels, c.rate, c.frames);
    Jy::OggVorbis ogg;
    ASSERT_TRUE(load(file, file.size(), ogg));
    EXPECT_EQ(ogg.size, static_cast<std::int32_t>(file.size()));
    EXPECT_EQ(ogg.channels, c.channels);
    EXPECT_EQ(ogg.sampleRate, c.rate);
    EXPECT_EQ(ogg.frames, c.frames);
    // A decoder opens in a block of the size found, and in no smaller one
    // than the stream's setup needs.
    std::unique_ptr<char[]> block(new char[static_cast<std::size_t>(ogg.decoderMemory)]);
    stb_vorbis* decoder = ogg.openDecoder(block.get(), ogg.decoderMemory);
    ASSERT_NE(decoder, nullptr);
    stb_vorbis_close(decoder);
    EXPECT_EQ(ogg.openDecoder(block.get(), 1024), nullptr);
  }
}

TEST(OggVorbis, FilesThatDoNotLoadLeaveTheObjectAsItWas) {
  const std::vector<std::uint8_t> good = oggOf(1, 22050, 3000);
  Jy::OggVorbis ogg;
  ASSERT_TRUE(load(good, good.size(), ogg));
  const std::uint8_t* kept = ogg.data;

  const std::vector<std::uint8_t> stereo = oggOf(2, 44100, 3000);
  std::vector<std::uint8_t> garbage(4000, 0x5A);
  std::vector<std::uint8_t> wrongRate = stereo;
  // The identification header's rate (u32 at page header 28 + 12).
  wrongRate[28 + 12] = 0xFF;
  wrongRate[28 + 13] = 0xFF;
  wrongRate[28 + 14] = 0x0F;
  // The comment header's vendor length (u32 after the second page's header,
  // its segment table and "\x03vorbis") said shorter than the vendor: the
  // comment count then read from the vendor's text is far past the packet.
  std::vector<std::uint8_t> shortVendor = good;
  const std::size_t comment = 58 + 27 + shortVendor[58 + 26] + 7;
  ASSERT_EQ(shortVendor[comment], 52);
  shortVendor[comment] = 3;
  struct Case {
    const char* what;
    const std::vector<std::uint8_t>* file;
    std::size_t size;
  };
  const Case cases[] = {
      {"empty", &stereo, 0},
      {"headers cut short", &stereo, 50},
      // Cut inside the setup header: the decoder gives up part-way through
      // its set-up, with nothing of it left behind.
      {"setup header cut short", &stereo, 900},
      {"not Vorbis", &garbage, garbage.size()},
      {"rate above what the mixer takes", &wrongRate, wrongRate.size()},
      {"vendor length short of the vendor", &shortVendor, shortVendor.size()},
  };
  for (const Case& c : cases) {
    if (c.file == &wrongRate) {
      // Refused for its rate, not as a broken stream.
      Jy::OggVorbis other;
      Jy::MemoryInputStream stream(wrongRate.data(), static_cast<std::int32_t>(wrongRate.size()));
      const char* reason = nullptr;
      EXPECT_FALSE(other.load(stream, &reason));
      EXPECT_STREQ(reason, "sample rate out of range");
    }
    EXPECT_FALSE(load(*c.file, c.size, ogg)) << c.what;
    EXPECT_EQ(ogg.data, kept) << c.what;
    EXPECT_EQ(ogg.channels, 1) << c.what;
  }
  SizelessStream sizeless(stereo.data(), static_cast<std::int32_t>(stereo.size()));
  const char* reason = nullptr;
  EXPECT_FALSE(ogg.load(sizeless, &reason));
  EXPECT_NE(reason, nullptr);
  EXPECT_EQ(ogg.data, kept);
  ogg.destroy();
  EXPECT_EQ(ogg.data, nullptr);
  EXPECT_EQ(ogg.size, 0);
}

}  // namespace
