// Entries written by the test encoder read back byte for byte, whatever the
// method, block code, block size, guard and request pattern.

#include <gtest/gtest.h>

#include <string>

#include "jy/io/JyzFormat.h"
#include "jy/io/JyzInputStream.h"
#include "tests/jy/io/JyzTestSupport.h"
#include "tests/jy/io/ScriptedSource.h"
#include "tools/jyz/JyzWriter.h"

namespace {

using JyTest::Bytes;
using JyTest::DataKind;
using JyTool::JyzWriter;
using JyTool::JyzWriterOptions;

struct Case {
  std::string name;
  int method;
  DataKind kind;
  std::size_t size;
  JyzWriterOptions options;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Decodes through a memory source (bodies used where they lie) with each
// request pattern.
void expectRoundTrip(const Bytes& data, const Bytes& stream, std::uint32_t flags) {
  for (const auto* pattern : {&JyTest::wholeRead, &JyTest::byteByByte, &JyTest::oddChunks}) {
    Jy::MemoryInputStream source(stream.data(), static_cast<int>(stream.size()));
    Jy::JyzInputStream entry;
    entry.setStream(source, static_cast<int>(data.size()), flags);
    const JyTest::ReadResult result = JyTest::readAll(entry, *pattern);
    ASSERT_EQ(result.bytes.size(), data.size()) << "pattern starting " << pattern->front();
    EXPECT_TRUE(result.bytes == data) << "pattern starting " << pattern->front();
    // The end of the entry is the end of the data, not a failure.
    EXPECT_EQ(result.error.kind, Jy::SysError::endOfData);
    EXPECT_EQ(entry.remaining, 0);
    EXPECT_EQ(source.bytesInWindow(), 0) << "every block was consumed";
  }
}

class JyzRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(JyzRoundTrip, ReadsBackWhatWasWritten) {
  const Case& c = GetParam();
  const Bytes data = JyTest::sampleData(c.kind, c.size);
  for (bool guarded : {false, true}) {
    SCOPED_TRACE(guarded ? "guarded" : "plain");
    JyzWriterOptions options = c.options;
    options.guarded = guarded;
    JyzWriter writer(c.method, options);
    writer.write(data.data(), data.size());
    const Bytes stream = writer.finish();
    ASSERT_EQ(writer.size(), static_cast<std::int64_t>(data.size()));
    expectRoundTrip(data, stream, writer.flags());
  }
}

std::vector<Case> cases() {
  std::vector<Case> all;
  const DataKind kinds[] = {DataKind::text, DataKind::binary, DataKind::noise};
  // Sizes that end in a partial block after several full ones.
  const std::size_t sizes[] = {0, 10000, 1100000, 300001, 200003};
  for (int method = 1; method <= 4; ++method) {
    for (DataKind kind : kinds) {
      std::string name = std::to_string(method);
      name.insert(0, 1, 'm');
      name.append("_").append(JyTest::dataKindName(kind));
      all.push_back({name, method, kind, sizes[method], {}});
    }
  }
  // Blocks smaller than the stream buffer: refills take several blocks and
  // requests meet pending blocks.
  all.push_back({"m1_blocks_1000", 1, DataKind::text, 20000, {.blockSize = 1000}});
  all.push_back({"m2_blocks_65536", 2, DataKind::binary, 300000, {.blockSize = 65536}});
  all.push_back({"m3_blocks_5000", 3, DataKind::binary, 60000, {.blockSize = 5000}});
  all.push_back({"m4_blocks_3333", 4, DataKind::text, 40000, {.blockSize = 3333}});
  // Every block code of each method, including stored blocks that the window
  // decoders must see.
  all.push_back({"m1_stored_and_lz", 1, DataKind::text, 30000, {.blockCodes = {1, 0, 0, 1}}});
  all.push_back({"m3_stored_and_huffman", 3, DataKind::text, 200000, {.blockCodes = {0, 2}}});
  all.push_back({"m2_explicit_sizes", 2, DataKind::text, 600000, {.blockCodes = {4}}});
  all.push_back({"m4_explicit_sizes", 4, DataKind::binary, 150000, {.blockCodes = {14}}});
  // Literals only.
  all.push_back({"m1_literals", 1, DataKind::text, 9000, {.matches = false}});
  all.push_back({"m2_literals", 2, DataKind::text, 70000, {.blockSize = 65536, .matches = false}});
  all.push_back({"m3_literals", 3, DataKind::binary, 70000, {.matches = false}});
  all.push_back({"m4_literals", 4, DataKind::text, 70000, {.matches = false, .tokenKind = 5}});
  // Method 3 with 2-byte matches coded as symbols 284 and on.
  all.push_back({"m3_short_matches", 3, DataKind::binary, 100000, {.shortMatchDistance = 40}});
  all.push_back({"m3_short_matches_max", 3, DataKind::noise, 40000, {.shortMatchDistance = 3812}});
  // Method 2 sub-blocks: long and short headers, stored ones in between.
  all.push_back(
      {"m2_subblocks_3000", 2, DataKind::text, 200000, {.blockSize = 100000, .subBlockSize = 3000}});
  all.push_back(
      {"m2_subblocks_2048_alternate",
       2,
       DataKind::binary,
       200000,
       {.blockSize = 65536, .subBlockSize = 2048, .subBlocks = JyTool::T1Options::SubBlocks::alternate}});
  all.push_back(
      {"m2_stored", 2, DataKind::text, 100000, {.subBlocks = JyTool::T1Options::SubBlocks::stored}});
  all.push_back({"m2_compressed_noise",
                 2,
                 DataKind::noise,
                 100000,
                 {.blockSize = 50000, .subBlocks = JyTool::T1Options::SubBlocks::compressed}});
  // Method 4: every token kind, and stored sub-blocks only.
  for (int kind = -1; kind <= 15; ++kind) {
    all.push_back({std::string("m4_kind_").append(kind < 0 ? "stored" : std::to_string(kind)),
                   4,
                   DataKind::binary,
                   70000,
                   {.tokenKind = kind}});
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Jyz, JyzRoundTrip, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

// A slow source whose window rarely holds a whole body: bodies are copied to
// the input buffer, and headers straddle refills.
TEST(JyzRoundTripSlowSource, BodiesComeThroughTheInputBuffer) {
  for (int method = 1; method <= 4; ++method) {
    SCOPED_TRACE(method);
    const Bytes data = JyTest::sampleBinary(method == 2 ? 600000 : 150000);
    const Bytes stream = JyzWriter::encode(method, data.data(), data.size(), {.guarded = true});
    for (int bufferSize : {0, 1000, 70000}) {
      JyTest::ScriptedSource source(std::string(stream.begin(), stream.end()), 97);
      source.allocateBuffer_(bufferSize);
      Jy::JyzInputStream entry;
      entry.setStream(source, static_cast<int>(data.size()), JyzWriter::entryFlags(method, true));
      const JyTest::ReadResult result = JyTest::readAll(entry, JyTest::oddChunks);
      EXPECT_TRUE(result.bytes == data) << "buffer " << bufferSize;
    }
  }
}

TEST(JyzRoundTripEntries, SizeIsTheDecodedSize) {
  const Bytes data = JyTest::sampleText(12345);
  const Bytes stream = JyzWriter::encode(3, data.data(), data.size());
  Jy::MemoryInputStream source(stream.data(), static_cast<int>(stream.size()));
  Jy::JyzInputStream entry;
  entry.setStream(source, static_cast<int>(data.size()), 3);
  std::int64_t size = 0;
  EXPECT_TRUE(entry.getSize(size));
  EXPECT_EQ(size, 12345);
  EXPECT_LT(stream.size(), data.size() / 2) << "text compresses";
}

// One stream object reads entry after entry, as a package node does; buffers
// stay while the method stays.
TEST(JyzRoundTripEntries, OneStreamServesManyEntries) {
  Jy::JyzInputStream entry;
  const std::uint8_t* firstInputBuffer = nullptr;
  const std::uint8_t* firstBuffer = nullptr;
  const std::uint8_t* firstWindow = nullptr;
  for (int round = 0; round < 6; ++round) {
    const int method = round < 3 ? 1 : (round == 3 ? 3 : 1);
    const Bytes data =
        JyTest::sampleText(5000 + static_cast<std::size_t>(round), static_cast<unsigned>(round));
    const Bytes stream = JyzWriter::encode(method, data.data(), data.size());
    Jy::MemoryInputStream source(stream.data(), static_cast<int>(stream.size()));
    entry.setStream(source, static_cast<int>(data.size()), static_cast<unsigned>(method));
    if (round == 0) {
      firstInputBuffer = entry.inputBuffer;
      firstBuffer = entry.buffer;
      firstWindow = entry.window;
    }
    if (round > 0 && round < 3) {
      EXPECT_EQ(entry.inputBuffer, firstInputBuffer) << "same method, same buffers";
      EXPECT_EQ(entry.buffer, firstBuffer);
      EXPECT_EQ(entry.window, firstWindow);
      EXPECT_EQ(entry.windowPosition, 0) << "matches never reach into the last entry";
    }
    if (round == 3) {
      EXPECT_EQ(entry.bufferSize, 32768);
    }
    EXPECT_TRUE(JyTest::readAll(entry, JyTest::oddChunks).bytes == data) << round;
    if (round == 4) entry.ldestroy();
  }
}

// The inline seek still moves inside the bytes already decoded.
TEST(JyzRoundTripEntries, SeeksInsideTheBufferWithoutTheSource) {
  const Bytes data = JyTest::sampleBinary(20000);
  const Bytes stream = JyzWriter::encode(1, data.data(), data.size());
  Jy::MemoryInputStream source(stream.data(), static_cast<int>(stream.size()));
  Jy::JyzInputStream entry;
  entry.setStream(source, static_cast<int>(data.size()), 1);
  std::uint8_t b[10];
  ASSERT_EQ(entry.read_(b, 10), 10);
  ASSERT_TRUE(entry.seekSet(3));
  ASSERT_EQ(entry.read_(b, 10), 10);
  EXPECT_TRUE(std::equal(b, b + 10, data.begin() + 3));
  EXPECT_EQ(entry.getPosition(), 13);
}

}  // namespace
