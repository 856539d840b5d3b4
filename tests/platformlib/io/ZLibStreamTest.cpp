/*
 * Checks ZLibStream against zlib itself: that its compressed output is in zlib format, that data
 * round-trips, that raw deflate can be read, that piecewise compression with flushes works, and
 * that corrupt or truncated input, a bad level and output with no room are handled. Input is
 * queued with AddInputBuffer, and mFinish marks that no more input follows. Process then writes
 * into a WriteBuffer and returns whether it produced output. HasFailed and IsStreamEnd report the
 * stream's state after each call. The constructor's first argument picks compression, the second
 * the level, and a true third argument reads raw deflate data, as RawDeflateData shows.
 */
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platformlib/io/DataBuffer.h"
#include "platformlib/io/ZLibStream.h"

using PlatformLib::DataBuffer;
using PlatformLib::PPtr;
using PlatformLib::WriteBuffer;
using PlatformLib::ZLibStream;

namespace {

// The fixed seed makes the sample the same on every run; the final resize cuts the last word to
// give exactly n bytes.
std::vector<std::uint8_t> sampleData(std::size_t n) {
  // Compressible but not trivial: words from a small vocabulary.
  static const char* words[] = {"ball ", "flipper ", "ramp ", "bumper ", "lane ", "drain ", "jackpot "};
  std::mt19937 random(42);
  std::vector<std::uint8_t> bytes;
  while (bytes.size() < n) {
    const char* w = words[random() % 7];
    bytes.insert(bytes.end(), w, w + std::char_traits<char>::length(w));
  }
  bytes.resize(n);
  return bytes;
}

std::vector<std::uint8_t> bytesOf(const DataBuffer& buffer) {
  return std::vector<std::uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

PPtr<DataBuffer> bufferOf(const std::vector<std::uint8_t>& bytes) {
  return DataBuffer::Copy(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

// The output is sized to compressBound, so one Process call has room for the whole compressed
// stream, and the write position ends equal to the length.
std::vector<std::uint8_t> compressOnce(const std::vector<std::uint8_t>& input, int level = 6) {
  PPtr<ZLibStream> stream(new ZLibStream(true, level, false));
  stream->AddInputBuffer(bufferOf(input));
  stream->mFinish = true;
  PPtr<WriteBuffer> out(new WriteBuffer(static_cast<std::int32_t>(compressBound(input.size()))));
  EXPECT_TRUE(stream->Process(*out, false));
  EXPECT_TRUE(stream->IsStreamEnd());
  EXPECT_EQ(out->GetWritePosition(), out->GetLength());
  stream->Close();
  return bytesOf(*out);
}

}  // namespace

TEST(ZLibStream, CompressedStreamIsZlibsFormat) {
  const auto input = sampleData(20000);
  const auto packed = compressOnce(input);
  // The sample's small vocabulary must actually shrink.
  ASSERT_LT(packed.size(), input.size());
  // zlib itself must read it back.
  std::vector<std::uint8_t> restored(input.size());
  uLongf size = restored.size();
  ASSERT_EQ(uncompress(restored.data(), &size, packed.data(), packed.size()), Z_OK);
  restored.resize(size);
  EXPECT_EQ(restored, input);
}

// Sizes 0, 1, 100 and 65536, each compressed and inflated with a single Process call.
TEST(ZLibStream, RoundTripInOneProcess) {
  for (std::size_t n : {0u, 1u, 100u, 65536u}) {
    const auto input = sampleData(n);
    const auto packed = compressOnce(input);
    PPtr<ZLibStream> inflater(new ZLibStream(false, 0, false));
    inflater->AddInputBuffer(bufferOf(packed));
    inflater->mFinish = true;
    PPtr<WriteBuffer> out(new WriteBuffer(static_cast<std::int32_t>(n + 16)));
    // For n = 0 the inflater produces no bytes, so Process returns false, yet the stream neither
    // fails nor misses its end.
    EXPECT_EQ(inflater->Process(*out, false), n > 0) << n;
    EXPECT_FALSE(inflater->HasFailed()) << n;
    EXPECT_TRUE(inflater->IsStreamEnd()) << n;
    EXPECT_EQ(bytesOf(*out), input) << n;
    EXPECT_EQ(inflater->GetPendingInput(), 0);
  }
}

TEST(ZLibStream, RawDeflateData) {
  const auto input = sampleData(3000);
  // Raw deflate from zlib itself, window -15.
  z_stream z{};
  // In zlib, windowBits -15 selects raw deflate with no zlib header or Adler-32 trailer.
  ASSERT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<std::uint8_t> raw(compressBound(input.size()) + 16);
  z.next_in = const_cast<Bytef*>(input.data());
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = raw.data();
  z.avail_out = static_cast<uInt>(raw.size());
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  raw.resize(z.total_out);
  deflateEnd(&z);

  PPtr<ZLibStream> inflater(new ZLibStream(false, 0, true));
  inflater->AddInputBuffer(bufferOf(raw));
  inflater->mFinish = true;
  PPtr<WriteBuffer> out(new WriteBuffer(4000));
  EXPECT_TRUE(inflater->Process(*out, false));
  EXPECT_EQ(bytesOf(*out), input);

  // The same data read as the zlib format is refused.
  PPtr<ZLibStream> strict(new ZLibStream(false, 0, false));
  strict->AddInputBuffer(bufferOf(raw));
  strict->mFinish = true;
  EXPECT_FALSE(strict->Process(*out, false));
  EXPECT_TRUE(strict->HasFailed());
}

TEST(ZLibStream, PiecewiseWithSyncFlush) {
  const auto input = sampleData(10000);
  PPtr<ZLibStream> deflater(new ZLibStream(true, 9, false));
  std::vector<std::uint8_t> packed;
  PPtr<WriteBuffer> out(new WriteBuffer(20000));
  // The input is fed as four chunks of 2500 bytes, and mFinish turns true only for the last one,
  // at offset 7500.
  for (std::size_t at = 0; at < input.size(); at += 2500) {
    deflater->AddInputBuffer(DataBuffer::Copy(input.data() + at, 2500));
    deflater->mFinish = at + 2500 >= input.size();
    deflater->Process(*out, true);
    // The same output buffer is reused, so this append relies on each Process call writing from
    // the buffer's start.
    packed.insert(packed.end(), out->GetData(), out->GetData() + out->GetLength());
  }
  EXPECT_TRUE(deflater->IsStreamEnd());

  // Inflating into a small output takes several calls, each filling it anew.
  PPtr<ZLibStream> inflater(new ZLibStream(false, 0, false));
  inflater->AddInputBuffer(bufferOf(packed));
  inflater->mFinish = true;
  std::vector<std::uint8_t> restored;
  PPtr<WriteBuffer> small(new WriteBuffer(1000));
  // Ten thousand bytes need at least ten calls through a 1000-byte output. The cap of 100 stops
  // the loop if the stream never ends.
  for (int i = 0; i < 100 && !inflater->IsStreamEnd(); ++i) {
    inflater->Process(*small, false);
    ASSERT_FALSE(inflater->HasFailed()) << i;
    restored.insert(restored.end(), small->GetData(), small->GetData() + small->GetLength());
  }
  EXPECT_EQ(restored, input);
}

TEST(ZLibStream, CorruptDataFails) {
  const auto packed = compressOnce(sampleData(5000));
  std::mt19937 random(5);
  int failures = 0;
  for (int round = 0; round < 50; ++round) {
    auto corrupt = packed;
    // Damage the middle of the deflate data; the trailer's Adler-32 catches
    // what the decoder itself lets through.
    const std::size_t at = 2 + random() % (corrupt.size() - 6);
    corrupt[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
    PPtr<ZLibStream> inflater(new ZLibStream(false, 0, false));
    inflater->AddInputBuffer(bufferOf(corrupt));
    inflater->mFinish = true;
    PPtr<WriteBuffer> out(new WriteBuffer(10000));
    const bool produced = inflater->Process(*out, false);
    if (inflater->HasFailed()) {
      ++failures;
      EXPECT_FALSE(produced);
      // A second Process on a failed stream still returns false and still leaves the output empty.
      EXPECT_FALSE(inflater->Process(*out, false)) << "a failed stream stays failed";
      EXPECT_EQ(out->GetLength(), 0);
    }
  }
  // Every one of the 50 single-bit flips must be detected.
  EXPECT_EQ(failures, 50);
}

TEST(ZLibStream, TruncatedDataFails) {
  const auto packed = compressOnce(sampleData(5000));
  // The kept lengths are empty, header-only, half, and all but the last trailer byte; each must
  // fail without reaching the stream end.
  for (std::size_t keep : {std::size_t{0}, std::size_t{1}, packed.size() / 2, packed.size() - 1}) {
    PPtr<ZLibStream> inflater(new ZLibStream(false, 0, false));
    inflater->AddInputBuffer(DataBuffer::Copy(packed.data(), static_cast<std::int32_t>(keep)));
    inflater->mFinish = true;
    PPtr<WriteBuffer> out(new WriteBuffer(10000));
    EXPECT_FALSE(inflater->Process(*out, false)) << keep;
    EXPECT_TRUE(inflater->HasFailed()) << keep;
    EXPECT_FALSE(inflater->IsStreamEnd()) << keep;
  }
}

TEST(ZLibStream, BadLevelAndRestart) {
  // Level 42 is outside zlib's range, so the stream reports failure right after construction, and
  // Process refuses input.
  PPtr<ZLibStream> bad(new ZLibStream(true, 42, false));
  EXPECT_TRUE(bad->HasFailed());
  PPtr<WriteBuffer> out(new WriteBuffer(64));
  bad->AddInputBuffer(DataBuffer::Copy("abc", 3));
  EXPECT_FALSE(bad->Process(*out, false));
  // Init rebuilds the stream and clears the failure; the two calls to Close check that closing
  // twice is accepted.
  EXPECT_TRUE(bad->Init(false, 1));
  EXPECT_FALSE(bad->HasFailed());
  bad->Close();
  bad->Close();
}

TEST(ZLibStream, OutputWithoutRoomProducesNothing) {
  PPtr<ZLibStream> deflater(new ZLibStream(true, 6, false));
  deflater->AddInputBuffer(DataBuffer::Copy("abcdef", 6));
  deflater->mFinish = true;
  // A default WriteBuffer has no room, so Process produces nothing. The stream does not fail, and
  // its input stays queued for the next call, which then has room.
  PPtr<WriteBuffer> none(new WriteBuffer());
  EXPECT_FALSE(deflater->Process(*none, false));
  EXPECT_FALSE(deflater->HasFailed()) << "no room is not an error; the caller retries";
  PPtr<WriteBuffer> out(new WriteBuffer(64));
  EXPECT_TRUE(deflater->Process(*out, false));
  EXPECT_TRUE(deflater->IsStreamEnd());
}
