#pragma once

// The ball-path segment as it travels: the samples of the tracked ball,
// why a segment ended, and the payload bytes that are compressed and sent.
//
// Payload of N frames: the X, Y and Z streams, then N contact bytes, N left
// strokes, N right strokes and N vacuum bytes. A coordinate stream is empty
// for N = 0; otherwise each coordinate is quantised to 0.1 mm within
// ±0.64 m, the first written as a big-endian 16-bit value, each later one
// as the delta against the value reconstructed so far: one signed byte for
// -119..119, else a signed byte ±(120 + h) and a low byte, carrying at most
// h × 256 + low with h up to 7 (a larger jump is made up by the following
// deltas).

#include <cstdint>

#include "jy/containers/DynamicArray.h"

namespace PlatformLib {
class WriteBuffer;
}

struct BallTrackingFrame {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  // Bit 0 the left flipper touches the ball, bit 1 the right one.
  std::uint8_t contact = 0;
  // Each flipper's angle in percent of its swing.
  std::uint8_t leftStroke = 0;
  std::uint8_t rightStroke = 0;
  // The vacuum that turned the ball since the previous sample, or -1.
  std::int8_t vacuum = -1;
};

enum eBallTrackingEndReason : std::int32_t {
  kBallTrackingBallout = 0,
  kBallTrackingMultiball = 1,
  kBallTrackingNewBall = 2,
  kBallTrackingBPC = 3,
  kBallTrackingLength = 4,
  kBallTrackingExit = 5,
};

// "Ballout", "Multiball", "NewBall", "BPC", "Length", "Exit"; "" for no
// reason.
const char* TrackingEndReasonName(eBallTrackingEndReason reason);

namespace BallTrackingStream {

constexpr std::int32_t kLimit = 6400;
constexpr std::int32_t kShortDelta = 119;
// Most bytes one frame adds to the payload.
constexpr std::int32_t kMaxFrameBytes = 10;

// round(coordinate × 10000) with halves away from zero, limited to ±6400;
// not-a-number gives 0.
std::int32_t Quantize(float coordinate);

// Axis 0, 1, 2: X, Y, Z.
void WritePositionStream(const BallTrackingFrame* frames, std::int32_t count, std::int32_t axis,
                         PlatformLib::WriteBuffer& out);
// Field 0 contact, 1 left stroke, 2 right stroke, 3 vacuum.
void WriteByteStream(const BallTrackingFrame* frames, std::int32_t count, std::int32_t field,
                     PlatformLib::WriteBuffer& out);
void WritePayload(const BallTrackingFrame* frames, std::int32_t count, PlatformLib::WriteBuffer& out);

// Rebuilds the frames of a payload of `count` frames: positions to the
// 0.1 mm step. False for a payload that is cut short, holds bytes after
// its end or a delta byte no writer makes.
bool ReadPayload(const std::uint8_t* data, std::int32_t size, std::int32_t count,
                 Jy::DynamicArray<BallTrackingFrame>& frames);

}  // namespace BallTrackingStream
