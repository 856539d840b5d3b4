#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "jy/io/JypFormat.h"
#include "tools/jyp/JypWriter.h"

namespace JyTest {

inline std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

inline JypTool::Entry plainEntry(const std::string& name, const std::string& text) {
  JypTool::Entry e;
  e.name = name;
  e.data = bytesOf(text);
  return e;
}

// A small tree: nested folders, a duplicate name (the first one counts) and
// an empty name.
inline std::vector<JypTool::Entry> sampleTree() {
  return {
      plainEntry("a.txt", "alpha"),
      plainEntry("d/b.txt", "bravo bravo"),
      plainEntry("d/e/c.txt", "charlie"),
      plainEntry("gui/fonts/big.fnt", std::string(3000, 'F')),
      plainEntry("a.txt", "second alpha"),
      plainEntry("", "nameless"),
      plainEntry("d/e/f/deep.bin", std::string("\0\1\2\3", 4)),
  };
}

inline std::vector<std::uint8_t> buildArchive(const std::vector<JypTool::Entry>& entries,
                                              std::uint32_t version, JypTool::Layout* layout = nullptr,
                                              std::uint32_t headerWord = 0,
                                              std::vector<std::uint8_t> prefixBytes = {}) {
  JypTool::Options options;
  options.version = version;
  options.headerWord = headerWord;
  options.prefixBytes = std::move(prefixBytes);
  std::vector<std::uint8_t> out;
  std::string error;
  EXPECT_TRUE(JypTool::writeJyp(entries, options, out, error, layout)) << error;
  return out;
}

inline void putU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    bytes.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint32_t getU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | bytes.at(at + static_cast<std::size_t>(i));
  return v;
}

// Changes one byte of the table as the reader sees it (after unscrambling
// for version 3) without touching the check words or the CRC-32.
inline void flipTableByte(std::vector<std::uint8_t>& archive, const JypTool::Layout& layout, std::int64_t at,
                          std::uint8_t mask = 0x01) {
  archive.at(static_cast<std::size_t>(layout.tableOffset + at)) ^= mask;
}

// Rewrites a plain table (decoded with its layout) into the archive,
// scrambling it again for version 3 and, when asked, refreshing the CRC-32
// so only the change itself is left to be caught.
inline std::vector<std::uint8_t> plainTable(const std::vector<std::uint8_t>& archive,
                                            const JypTool::Layout& layout, std::uint32_t version) {
  std::vector<std::uint8_t> table(archive.begin() + layout.tableOffset,
                                  archive.begin() + layout.tableOffset + layout.tableLength);
  if (version == 3) Jy::JypFormat::scrambleTable(table.data(), static_cast<std::int64_t>(table.size()));
  return table;
}

// Stores a plain table into the archive in place of the old one (same
// length): scrambled for version 3, with check words and CRC-32 made to fit,
// so that only what the table says is left to be refused.
inline void storeTable(std::vector<std::uint8_t>& archive, const JypTool::Layout& layout,
                       std::uint32_t version, std::vector<std::uint8_t> table) {
  namespace F = Jy::JypFormat;
  const auto crc = static_cast<std::uint32_t>(::crc32(0L, table.data(), static_cast<uInt>(table.size())));
  if (version == 3) F::scrambleTable(table.data(), static_cast<std::int64_t>(table.size()));
  std::copy(table.begin(), table.end(), archive.begin() + layout.tableOffset);
  if (version == 2) putU32(archive, F::v2::tableCrcOffset, crc);
  if (version == 3) putU32(archive, F::v3::tableCrcOffset, crc);
}

}  // namespace JyTest
