#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "jy/io/InputStream.h"
#include "jy/io/JyzInputStream.h"
#include "tools/jyz/SampleData.h"

namespace JyTest {

using Bytes = std::vector<std::uint8_t>;
using JyTool::DataKind;
using JyTool::dataKindName;
using JyTool::sampleBinary;
using JyTool::sampleData;
using JyTool::sampleNoise;
using JyTool::sampleText;

struct ReadResult {
  Bytes bytes;
  Jy::SysError error;  // the stream's lastError after the short read that ended it
};

// Reads through the buffered reads with request sizes taken from pattern in
// turn, until a read comes up short.
inline ReadResult readAll(Jy::InputStream& stream, const std::vector<int>& pattern) {
  ReadResult result;
  for (std::size_t i = 0;; ++i) {
    const int want = pattern[i % pattern.size()];
    const std::size_t at = result.bytes.size();
    result.bytes.resize(at + static_cast<std::size_t>(want));
    const int got = stream.read_(result.bytes.data() + at, want);
    result.bytes.resize(at + static_cast<std::size_t>(got));
    if (got < want) break;
  }
  result.error = stream.lastError;
  return result;
}

inline const std::vector<int> wholeRead = {1 << 24};
inline const std::vector<int> byteByByte = {1};
inline const std::vector<int> oddChunks = {1000, 7, 4097, 1, 65537, 333, 524289};

}  // namespace JyTest
