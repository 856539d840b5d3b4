// The ball-path recorder's outside inputs: the server's texts for the
// enable list and the frame limit, and frames of any value (huge and
// non-finite too) through the payload writer, zlib and the reader.
//
// Input: a list text up to the first zero byte, then a 64-bit frame limit
// and a 32-bit table id, then 15 bytes a frame (three floats and the
// contact, stroke and vacuum bytes); the bytes after the list are also read
// as a payload of any frame count.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platformlib/io/DataBuffer.h"
#include "platformlib/io/ZLibStream.h"
#include "rvn/balltracker/BallTracker.h"
#include "telemetry/BallTrackingTelemetry.h"
#include "tests/support/FakePlatformServices.h"

namespace {

template <class T>
T Take(const std::uint8_t*& data, std::size_t& size) {
  T value{};
  const std::size_t n = size < sizeof(T) ? size : sizeof(T);
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

void CheckFrames(const std::vector<BallTrackingFrame>& frames) {
  const auto count = static_cast<std::int32_t>(frames.size());
  PlatformLib::PPtr<PlatformLib::WriteBuffer> raw(new PlatformLib::WriteBuffer(BallTracker::kRawCapacity));
  BallTrackingStream::WritePayload(frames.data(), count, *raw);
  if (raw->GetLength() > count * BallTrackingStream::kMaxFrameBytes) std::abort();
  Jy::DynamicArray<BallTrackingFrame> read;
  if (!BallTrackingStream::ReadPayload(raw->GetData(), raw->GetLength(), count, read) || read.count != count)
    std::abort();
  // The reader rebuilds exactly what the writer's reconstruction holds.
  for (std::int32_t axis = 0; axis < 3; ++axis) {
    std::int32_t r = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      const float value = axis == 0 ? frames[i].x : (axis == 1 ? frames[i].y : frames[i].z);
      const std::int32_t q = BallTrackingStream::Quantize(value);
      if (q < -BallTrackingStream::kLimit || q > BallTrackingStream::kLimit) std::abort();
      if (i == 0) {
        r = q;
      } else {
        const std::int32_t e = q - r;
        const std::int32_t m = e < 0 ? -e : e;
        r = m <= BallTrackingStream::kShortDelta
                ? q
                : r + (e < 0 ? -1 : 1) * ((m / 256 < 7 ? m / 256 : 7) * 256 + m % 256);
      }
      const float got = axis == 0 ? read[i].x : (axis == 1 ? read[i].y : read[i].z);
      if (std::lround(got * 10000.0f) != r) std::abort();
    }
  }
  for (std::int32_t i = 0; i < count; ++i) {
    if (read[i].contact != frames[i].contact || read[i].vacuum != frames[i].vacuum) std::abort();
  }
  // Within the frame limit a segment always fits the output, compressed.
  static std::uint8_t output[BallTracker::kOutputCapacity];
  PlatformLib::PPtr<PlatformLib::WriteBuffer> out = PlatformLib::WriteBuffer::Attach(output, sizeof output);
  PlatformLib::ZLibCompressStream zlib(9);
  zlib.AddInputBuffer(PlatformLib::RCOReference<PlatformLib::DataBuffer>(raw.Get()));
  zlib.mFinish = true;
  zlib.Process(*out, false);
  if (!zlib.IsStreamEnd()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 15 * BallTracker::kMaxFrameLimit + 64) return 0;
  // The recorder's clock asks the platform for the device.
  static AppTest::FakePlatformServices* services = new AppTest::FakePlatformServices;
  (void)services;
  const auto* zero = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t listLength = zero != nullptr ? static_cast<std::size_t>(zero - data) : size;
  PlatformLib::ParameterBallTrackingEnabled().Set(
      Jy::String(Jy::PureString(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(listLength))));
  data += listLength;
  size -= listLength;
  if (size > 0) {
    ++data;
    --size;
  }
  {
    Jy::DynamicArray<BallTrackingFrame> read;
    BallTrackingStream::ReadPayload(data, static_cast<std::int32_t>(size),
                                    static_cast<std::int32_t>(size > 0 ? data[0] * 17 : 0), read);
  }
  const auto limit = Take<std::int64_t>(data, size);
  const auto pitId = Take<std::int32_t>(data, size);
  IsBallTrackerEnabled(pitId);
  if (limit % 64 == 0) {
    // A recorder with that limit and no table: an empty segment goes through
    // the worker and comes back as an event.
    BallTracker tracker(limit);
    if (tracker.GetFrameLimit() < 1 || tracker.GetFrameLimit() > BallTracker::kMaxFrameLimit) std::abort();
    tracker.OnGameEnd();
    tracker.Flush();
  }
  std::vector<BallTrackingFrame> frames;
  while (size >= 15 && frames.size() < BallTracker::kMaxFrameLimit) {
    BallTrackingFrame frame;
    frame.x = Take<float>(data, size);
    frame.y = Take<float>(data, size);
    frame.z = Take<float>(data, size);
    frame.contact = Take<std::uint8_t>(data, size);
    frame.leftStroke = Take<std::uint8_t>(data, size);
    frame.vacuum = Take<std::int8_t>(data, size);
    frames.push_back(frame);
  }
  CheckFrames(frames);
  return 0;
}
