// The ball-path payload: quantisation, the delta bytes, the layout and the
// reader that rebuilds a path.

#include "rvn/balltracker/BallTrackingStream.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/Random.h"
#include "platformlib/io/DataBuffer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// GetData is not const, hence the cast; the copy holds exactly GetLength bytes.
Bytes Written(const PlatformLib::WriteBuffer& out) {
  const std::uint8_t* data = const_cast<PlatformLib::WriteBuffer&>(out).GetData();
  return Bytes(data, data + out.GetLength());
}

// Frames whose X takes these values in 0.1 mm steps.
std::vector<BallTrackingFrame> XPath(const std::vector<std::int32_t>& steps) {
  std::vector<BallTrackingFrame> frames(steps.size());
  // Steps are divided by 10000 to get metres, so step 1235 becomes 0.1235 m.
  for (std::size_t i = 0; i < steps.size(); ++i) frames[i].x = static_cast<float>(steps[i]) / 10000.0f;
  return frames;
}

Bytes XStream(const std::vector<std::int32_t>& steps) {
  const std::vector<BallTrackingFrame> frames = XPath(steps);
  PlatformLib::WriteBuffer out(64);
  BallTrackingStream::WritePositionStream(frames.data(), static_cast<std::int32_t>(frames.size()), 0, out);
  return Written(out);
}

TEST(BallTrackingStream, QuantisesToTenthsOfAMillimetreWithinTheTable) {
  struct Case {
    float coordinate;
    std::int32_t q;
  };
  // A coordinate is multiplied by 10000 and rounded to the nearest step (0.00025 gives 3 and
  // 0.12345 gives 1235), then held to ±6400, so 0.64 and 0.7 both give 6400; NaN gives 0 and
  // infinities are clamped.
  const Case cases[] = {{0.00025f, 3},
                        {-0.00025f, -3},
                        {0.7f, 6400},
                        {-0.7f, -6400},
                        {0.64f, 6400},
                        {0.12345f, 1235},
                        {0.0f, 0},
                        {std::numeric_limits<float>::quiet_NaN(), 0},
                        {std::numeric_limits<float>::infinity(), 6400},
                        {-1e30f, -6400}};
  for (const Case& c : cases) EXPECT_EQ(BallTrackingStream::Quantize(c.coordinate), c.q) << c.coordinate;
}

TEST(BallTrackingStream, DeltasTakeOneByteUpTo119AndTwoBeyond) {
  struct Case {
    std::vector<std::int32_t> steps;
    Bytes bytes;
  };
  // By the test name and these sizes, the first value takes two bytes and each later step takes
  // one byte up to ±119 and two beyond; no frames write no bytes, and a step too large for two
  // bytes is cut, with the rest carried into the next delta.
  const Case cases[] = {
      {{}, {}},
      {{-2}, {0xFF, 0xFE}},
      {{1000, 1119}, {0x03, 0xE8, 0x77}},
      {{0, 120}, {0x00, 0x00, 0x78, 0x78}},
      {{0, -119}, {0x00, 0x00, 0x89}},
      {{0, -300}, {0x00, 0x00, 0x87, 0x2C}},
      {{0, 2047}, {0x00, 0x00, 0x7F, 0xFF}},
      // 3000 carries 1976; the remaining 1024 follows in the next delta.
      {{0, 3000, 3000}, {0x00, 0x00, 0x7F, 0xB8, 0x7C, 0x00}},
      {{0, 0, 0, 0}, {0x00, 0x00, 0x00, 0x00, 0x00}},  // a resting ball
      {{6400, -6400}, {0x19, 0x00, 0x81, 0x00}},       // 12800 carries 1792
  };
  for (const Case& c : cases) EXPECT_EQ(XStream(c.steps), c.bytes) << c.steps.size();
}

TEST(BallTrackingStream, ThePayloadIsTheThreeAxesThenTheFourByteStreams) {
  std::vector<BallTrackingFrame> frames(2);
  // The fields in order are x, y, z, contact, left stroke, right stroke and vacuum, the same order
  // the reader test below fills.
  frames[0] = {0.0001f, 0.0002f, 0.0003f, 1, 10, 20, -1};
  frames[1] = {0.0002f, 0.0002f, 0.0001f, 3, 100, 0, 5};
  PlatformLib::WriteBuffer out(64);
  // The expected bytes are the X, Y and Z streams, then contact, left stroke, right stroke and
  // vacuum, each stored as one byte per frame and grouped by field; vacuum -1 appears as 0xFF.
  BallTrackingStream::WritePayload(frames.data(), 2, out);
  EXPECT_EQ(Written(out), (Bytes{0x00, 0x01, 0x01, 0x00, 0x02, 0x00, 0x00, 0x03, 0xFE,  //
                                 1, 3, 10, 100, 20, 0, 0xFF, 5}));
}

TEST(BallTrackingStream, TheReaderRebuildsAPathToTheStep) {
  // Seed 7 makes the walk repeatable; each axis moves by up to about 0.01 m a frame, and every
  // seventh frame by up to about 0.3 m, which is 3000 steps and more than a delta carries.
  Jy::FastRandom random(7);
  std::vector<BallTrackingFrame> frames(500);
  float at[3] = {0.1f, 0.02f, 0.9f};
  for (std::size_t i = 0; i < frames.size(); ++i) {
    for (float& c : at)
      c += (static_cast<float>(random.getU16(2000)) - 1000.0f) / 10000.0f * (i % 7 == 0 ? 3 : 0.1f);
    frames[i] = {at[0],
                 at[1],
                 at[2],
                 static_cast<std::uint8_t>(i % 4),
                 static_cast<std::uint8_t>(i % 101),
                 static_cast<std::uint8_t>(100 - i % 101),
                 static_cast<std::int8_t>(i % 3 == 0 ? -1 : i % 5)};
  }
  PlatformLib::WriteBuffer out(64);
  BallTrackingStream::WritePayload(frames.data(), 500, out);
  const Bytes bytes = Written(out);
  // Whatever the path, the written size stays within kMaxFrameBytes per frame.
  EXPECT_LE(bytes.size(), 500u * BallTrackingStream::kMaxFrameBytes);
  Jy::DynamicArray<BallTrackingFrame> read;
  ASSERT_TRUE(
      BallTrackingStream::ReadPayload(bytes.data(), static_cast<std::int32_t>(bytes.size()), 500, read));
  ASSERT_EQ(read.count, 500);
  // Jumps beyond 2047 steps lag and catch up; every other sample is exact.
  std::int32_t exact = 0;
  for (std::int32_t i = 0; i < 500; ++i) {
    const float want[3] = {frames[i].x, frames[i].y, frames[i].z};
    const float got[3] = {read[i].x, read[i].y, read[i].z};
    bool same = true;
    for (int axis = 0; axis < 3; ++axis)
      same = same && std::lround(got[axis] * 10000.0f) == BallTrackingStream::Quantize(want[axis]);
    exact += same ? 1 : 0;
    EXPECT_EQ(read[i].contact, frames[i].contact);
    EXPECT_EQ(read[i].leftStroke, frames[i].leftStroke);
    EXPECT_EQ(read[i].rightStroke, frames[i].rightStroke);
    EXPECT_EQ(read[i].vacuum, frames[i].vacuum);
  }
  // Up to 100 of the 500 samples may differ, which leaves room for the lag after about one jump
  // every seven frames.
  EXPECT_GT(exact, 400);
}

TEST(BallTrackingStream, TheReaderRefusesWhatNoWriterMakes) {
  // Two frames whose X goes from step 0 to step 5, so the second frame's X reads back as 0.0005 m,
  // while Y and Z stay at rest.
  const Bytes good = {0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 1, 1, 2, 2, 3, 3, 0xFF, 0xFF};
  Jy::DynamicArray<BallTrackingFrame> read;
  ASSERT_TRUE(BallTrackingStream::ReadPayload(good.data(), static_cast<std::int32_t>(good.size()), 2, read));
  EXPECT_FLOAT_EQ(read[1].x, 0.0005f);
  struct Case {
    Bytes bytes;
    std::int32_t count;
  };
  Bytes trailing = good;
  trailing.push_back(0);
  // The good payload with its third byte 0x80.
  const Bytes badDelta = {0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 1, 1, 2, 2, 3, 3, 0xFF, 0xFF};
  // The cases are one byte short, one byte too many, an invalid delta byte, a count too large, a
  // negative count, no bytes for one frame, and one byte for zero frames; the reader accepts only
  // bytes that hold exactly count frames.
  const Case cases[] = {
      {Bytes(good.begin(), good.end() - 1), 2},
      {trailing, 2},
      {badDelta, 2},
      {good, 3},
      {good, -1},
      {{}, 1},
      {{0x7F}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(BallTrackingStream::ReadPayload(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size()),
                                                 c.count, read))
        << c.bytes.size() << " " << c.count;
  }
}

TEST(BallTrackingStream, EndReasonNames) {
  const char* names[] = {"Ballout", "Multiball", "NewBall", "BPC", "Length", "Exit"};
  // The names follow the enum values 0 to 5, and any other value gives an empty string.
  for (std::int32_t i = 0; i < 6; ++i)
    EXPECT_STREQ(TrackingEndReasonName(static_cast<eBallTrackingEndReason>(i)), names[i]);
  EXPECT_STREQ(TrackingEndReasonName(static_cast<eBallTrackingEndReason>(6)), "");
}

}  // namespace
