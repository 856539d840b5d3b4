#include "dmd/DotMatrixImage.h"

#include <vector>

#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixImageRepository.h"
#include "tests/dmd/DotMatrixTestSupport.h"

namespace {

using DmdTest::DotMatrixTest;
using DotMatrixImageRecord = DotMatrixTest;

std::vector<std::string> glyphRows(std::int32_t border, const std::vector<std::string>& art) {
  DotMatrixImage image(border);
  DmdTest::readImage(image, JyTool::encodeImageRecord(DmdTest::picture(art), true));
  return DmdTest::rowsOf(image);
}

TEST_F(DotMatrixImageRecord, AGlyphGainsAFrameOfItsBorderColourBesideEveryOpaqueDot) {
  // [2, 3, 2] with border 0: "3 0 3 0 3 / 0 2 0 2 0 / 3 0 3 0 3".
  EXPECT_EQ(glyphRows(0, {"# #"}), (std::vector<std::string>{" . . ", ".#.#.", " . . "}));
  // A transparent border keeps the size but shows nothing.
  EXPECT_EQ(glyphRows(3, {"# #"}), (std::vector<std::string>{"     ", " # # ", "     "}));
  // Opaque dots keep their values (also unlit ones) and the frame never
  // covers a stored dot; a lone transparent dot in the middle takes the frame.
  EXPECT_EQ(glyphRows(1, {"#.#", "# #", "###"}),
            (std::vector<std::string>{" +++ ", "+#.#+", "+#+#+", "+###+", " +++ "}));
  EXPECT_EQ(glyphRows(2, {" ", " "}), (std::vector<std::string>{"   ", "   ", "   ", "   "}));
  // Five stored dots take two bytes; the rest of the last byte is not read as dots.
  EXPECT_EQ(glyphRows(0, {"#####"}), (std::vector<std::string>{" ..... ", ".#####.", " ..... "}));
}

TEST_F(DotMatrixImageRecord, APlainImageKeepsOnlyTheWholeBytesAndShowsTheRestTransparent) {
  struct Case {
    std::vector<std::string> art;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      // 3 dots: no whole byte; the image is still 3 × 1, all transparent.
      {{"#+."}, {"   "}},
      // 7 dots: one byte, the last three transparent.
      {{"#+.#+.#"}, {"#+.#   "}},
      {{"#+", ".#", "+."}, {"#+", ".#", "  "}},
  };
  // One-byte blocks of opaque dots, each stored right after the image's
  // block: a block short of its last byte would show them.
  const std::uint8_t opaqueAfter[] = {0x00, 0x15, 0x2A};
  std::size_t next = 0;
  for (const Case& c : cases) {
    DotMatrixImage image;
    const std::vector<std::uint8_t> record = JyTool::encodeImageRecord(DmdTest::picture(c.art), false);
    Jy::MemoryInputStream stream(record.data(), static_cast<std::int32_t>(record.size()));
    std::vector<std::uint8_t> scratch;
    const char* why = nullptr;
    ASSERT_TRUE(image.readRecord(stream, scratch, why));
    dotMatrixImageRepository.add(&opaqueAfter[next++], 1);
    // Only the whole bytes were taken from the stream.
    EXPECT_EQ(stream.getPosition(), static_cast<std::int64_t>(record.size()));
    EXPECT_EQ(DmdTest::rowsOf(image), c.shown);
    // Drawn whole at every alignment (a block short of its last dots would
    // be read past its end here).
    for (std::int32_t x = 0; x < 4; ++x) {
      DotMatrixDevice device;
      device.clearPresentBuffer(0);
      device.drawImage(image, x, 0, 0, 0, DotMatrixDevice::kWidth, DotMatrixDevice::kHeight);
      for (std::int32_t i = 0; i < image.width(); ++i)
        EXPECT_EQ(device.presentBuffer()[x + i], image.dot(i, 0) == 3 ? 0 : image.dot(i, 0));
    }
  }
}

TEST_F(DotMatrixImageRecord, ARecordClaimingMoreThanTheStreamHoldsFailsAndLeavesTheImageEmpty) {
  const std::vector<std::uint8_t> full = JyTool::encodeImageRecord(DmdTest::picture({"#+.#", "+.#+"}), false);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool glyph;
  };
  const Case cases[] = {
      {"no size", {}, false},
      {"half a size", DmdTest::bytesOf({4, 0, 2}), false},
      {"dots cut short", std::vector<std::uint8_t>(full.begin(), full.end() - 1), false},
      // 65535 × 65535 dots: the size overflows 32 bits.
      {"largest size", DmdTest::bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34}), false},
      {"largest glyph", DmdTest::bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34}), true},
      {"glyph short of its last byte", DmdTest::bytesOf({3, 0, 1, 0}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DotMatrixImage image(c.glyph ? 0 : DotMatrixImage::kPlain);
    Jy::MemoryInputStream stream(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size()));
    std::vector<std::uint8_t> scratch;
    const char* why = nullptr;
    EXPECT_FALSE(image.readRecord(stream, scratch, why));
    EXPECT_NE(why, nullptr);
    EXPECT_EQ(image.pixels(), nullptr);
    EXPECT_EQ(image.width(), 0);
    EXPECT_EQ(image.height(), 0);
  }
}

TEST_F(DotMatrixImageRecord, IdenticalPixelBlocksAreStoredOnce) {
  DotMatrixImage a;
  DotMatrixImage b;
  DotMatrixImage c;
  DmdTest::makePlainImage(a, DmdTest::picture({"#+.#"}));
  DmdTest::makePlainImage(b, DmdTest::picture({"#+.#"}));
  DmdTest::makePlainImage(c, DmdTest::picture({"#+.+"}));
  EXPECT_EQ(a.pixels(), b.pixels());
  EXPECT_NE(a.pixels(), c.pixels());
  // Same bytes, other shape: one block still.
  DotMatrixImage d;
  DmdTest::makePlainImage(d, DmdTest::picture({"#+", ".#"}));
  EXPECT_EQ(d.pixels(), a.pixels());
  EXPECT_EQ(dotMatrixImageRepository.blockCount(), 2);

  // Many distinct blocks share the 256 buckets and are all found again.
  std::vector<const std::uint8_t*> first;
  for (std::int32_t i = 0; i < 1000; ++i) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)};
    first.push_back(dotMatrixImageRepository.add(bytes, 2));
  }
  for (std::int32_t i = 0; i < 1000; ++i) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)};
    ASSERT_EQ(dotMatrixImageRepository.add(bytes, 2), first[static_cast<std::size_t>(i)]);
    ASSERT_EQ(first[static_cast<std::size_t>(i)][0], bytes[0]);
  }
  EXPECT_EQ(dotMatrixImageRepository.blockCount(), 1002);
  dotMatrixImageRepository.destroy();
  EXPECT_EQ(dotMatrixImageRepository.blockCount(), 0);
  const std::uint8_t again[1] = {0x1B};
  EXPECT_NE(dotMatrixImageRepository.add(again, 1), nullptr);
  EXPECT_EQ(dotMatrixImageRepository.blockCount(), 1);
}

TEST_F(DotMatrixImageRecord, LoadingAsALoadableReadsOneRecordAndDestroyingEmptiesIt) {
  DotMatrixImage image;
  const std::vector<std::uint8_t> record = JyTool::encodeImageRecord(DmdTest::picture({"#+.#"}), false);
  Jy::MemoryInputStream stream(record.data(), static_cast<std::int32_t>(record.size()));
  ASSERT_TRUE(image.loadableLoad("dotmatrix/one.img", stream, nullptr));
  EXPECT_EQ(DmdTest::rowsOf(image), (std::vector<std::string>{"#+.#"}));
  image.loadableDestroy();
  EXPECT_EQ(image.pixels(), nullptr);
  EXPECT_EQ(image.width(), 0);
  Jy::MemoryInputStream cut(record.data(), 3);
  EXPECT_FALSE(image.loadableLoad("dotmatrix/one.img", cut, nullptr));
}

}  // namespace
