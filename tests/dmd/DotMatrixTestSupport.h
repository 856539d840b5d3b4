#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dmd/DmxDump.h"
#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixImage.h"
#include "dmd/DotMatrixImageRepository.h"
#include "jy/io/InputStream.h"
#include "shell/BlockObstackAllocator.h"
#include "tools/dmd/DotMatrixArt.h"
#include "tools/dmd/DotMatrixFileWriter.h"

namespace DmdTest {

// Every test starts and ends with an empty image store and game arena.
class DotMatrixTest : public ::testing::Test {
 public:
  static void releaseArena() {
    dotMatrixImageRepository.destroy();
    gameAllocator.destroy();
  }

 protected:
  void TearDown() override { releaseArena(); }
};

inline std::vector<std::uint8_t> bytesOf(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (const int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
  return bytes;
}

// The bytes with those at `at` onwards replaced.
inline std::vector<std::uint8_t> withBytes(std::vector<std::uint8_t> bytes, std::size_t at,
                                           std::initializer_list<int> values) {
  for (const int v : values) bytes.at(at++) = static_cast<std::uint8_t>(v);
  return bytes;
}

// A picture from art rows (without their bars).
inline JyTool::DotMatrixPicture picture(const std::vector<std::string>& rows) {
  JyTool::DotMatrixPicture p;
  p.height = static_cast<std::int32_t>(rows.size());
  p.width = rows.empty() ? 0 : static_cast<std::int32_t>(rows[0].size());
  for (const std::string& row : rows) {
    for (const char c : row) {
      std::uint8_t value = 0;
      EXPECT_TRUE(JyTool::artValueOf(c, value)) << c;
      p.dots.push_back(value);
    }
  }
  return p;
}

// Art rows of a loaded image.
inline std::vector<std::string> rowsOf(const DotMatrixImage& image) {
  std::vector<std::string> rows;
  for (std::int32_t y = 0; y < image.height(); ++y) {
    std::string row;
    for (std::int32_t x = 0; x < image.width(); ++x) row += JyTool::artCharacterOf(image.dot(x, y));
    rows.push_back(row);
  }
  return rows;
}

// Reads one image record through the loader; the image must accept it.
inline void readImage(DotMatrixImage& image, const std::vector<std::uint8_t>& record) {
  Jy::MemoryInputStream stream(record.data(), static_cast<std::int32_t>(record.size()));
  std::vector<std::uint8_t> scratch;
  const char* why = nullptr;
  ASSERT_TRUE(image.readRecord(stream, scratch, why)) << why;
}

// A plain image of the picture's dots (whose count is a multiple of 4).
inline void makePlainImage(DotMatrixImage& image, const JyTool::DotMatrixPicture& p) {
  readImage(image, JyTool::encodeImageRecord(p, false));
}

// A picture of the present buffer, one art row per display row.
inline std::vector<std::string> bufferRows(const std::uint8_t* buffer) {
  std::vector<std::string> rows;
  for (std::int32_t y = 0; y < DotMatrixDevice::kHeight; ++y) {
    std::string row;
    for (std::int32_t x = 0; x < DotMatrixDevice::kWidth; ++x) {
      row += JyTool::artCharacterOf(buffer[y * DotMatrixDevice::kWidth + x]);
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace DmdTest
