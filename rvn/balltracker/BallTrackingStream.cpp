/*
 * Turns a segment's frames into the payload bytes and back. WritePayload emits the X, Y and Z
 * delta streams through WritePositionStream, then the four byte fields as flat runs through
 * WriteByteStream. ReadPayload expects exactly that order and those encodings, so writer and
 * reader must change together. The file-local accessors map axis and field numbers onto frame
 * members for both directions.
 */
#include "rvn/balltracker/BallTrackingStream.h"

#include <algorithm>

#include "platformlib/core/Utilities.h"
#include "platformlib/io/DataBuffer.h"

const char* TrackingEndReasonName(eBallTrackingEndReason reason) {
  static const char* const kNames[] = {"Ballout", "Multiball", "NewBall", "BPC", "Length", "Exit"};
  // Indexes by the enum value, so the name order must follow eBallTrackingEndReason; any value
  // outside 0..5 gives the empty string.
  return reason >= 0 && reason < 6 ? kNames[reason] : "";
}

namespace BallTrackingStream {

namespace {

float Coordinate(const BallTrackingFrame& frame, std::int32_t axis) {
  return axis == 0 ? frame.x : (axis == 1 ? frame.y : frame.z);
}

float& Coordinate(BallTrackingFrame& frame, std::int32_t axis) {
  return axis == 0 ? frame.x : (axis == 1 ? frame.y : frame.z);
}

std::uint8_t Field(const BallTrackingFrame& frame, std::int32_t field) {
  switch (field) {
    case 0:
      return frame.contact;
    case 1:
      return frame.leftStroke;
    case 2:
      return frame.rightStroke;
    default:
      // Field 3, the vacuum: its int8 bits go out unchanged, so -1 travels as 255 and SetField
      // turns it back into -1.
      return static_cast<std::uint8_t>(frame.vacuum);
  }
}

void SetField(BallTrackingFrame& frame, std::int32_t field, std::uint8_t value) {
  switch (field) {
    case 0:
      frame.contact = value;
      break;
    case 1:
      frame.leftStroke = value;
      break;
    case 2:
      frame.rightStroke = value;
      break;
    default:
      frame.vacuum = static_cast<std::int8_t>(value);
      break;
  }
}

}  // namespace

std::int32_t Quantize(float coordinate) {
  // The product is taken in float, as the samples are, then rounded.
  const float scaled = coordinate * 10000.0f;
  const std::int64_t q = PlatformLib::Round(static_cast<double>(scaled));
  // Clamping keeps the first value within int16 and every later value inside ±6400; for example
  // 0.7 m scales to 7000 and is sent as 6400.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(q, -kLimit, kLimit));
}

void WritePositionStream(const BallTrackingFrame* frames, std::int32_t count, std::int32_t axis,
                         PlatformLib::WriteBuffer& out) {
  if (count <= 0) return;
  std::int32_t r = Quantize(Coordinate(frames[0], axis));
  out.WriteInt16(static_cast<std::int16_t>(r));
  for (std::int32_t i = 1; i < count; ++i) {
    const std::int32_t q = Quantize(Coordinate(frames[i], axis));
    // The delta is taken against r, the value the reader will have rebuilt, not against the
    // previous sample, so a long delta that was capped is caught up by the following ones.
    const std::int32_t e = q - r;
    if (e >= -kShortDelta && e <= kShortDelta) {
      out.WriteInt8(static_cast<std::int8_t>(e));
      r = q;
      continue;
    }
    const std::int32_t sign = e < 0 ? -1 : 1;
    const std::int32_t m = e < 0 ? -e : e;
    // Worked: e = 300 gives h 1 and low 44, writes 121 then 44, and r moves by 300; e = 2100 gives
    // h capped at 7 and low 52, so r moves by only 1844 and the remaining 256 goes into the next
    // delta.
    const std::int32_t h = std::min(m / 256, 7);
    const std::int32_t low = m % 256;
    out.WriteInt8(static_cast<std::int8_t>(sign * (120 + h)));
    out.WriteUInt8(static_cast<std::uint8_t>(low));
    r += sign * (h * 256 + low);
  }
}

void WriteByteStream(const BallTrackingFrame* frames, std::int32_t count, std::int32_t field,
                     PlatformLib::WriteBuffer& out) {
  for (std::int32_t i = 0; i < count; ++i) out.WriteUInt8(Field(frames[i], field));
}

void WritePayload(const BallTrackingFrame* frames, std::int32_t count, PlatformLib::WriteBuffer& out) {
  for (std::int32_t axis = 0; axis < 3; ++axis) WritePositionStream(frames, count, axis, out);
  for (std::int32_t field = 0; field < 4; ++field) WriteByteStream(frames, count, field, out);
}

bool ReadPayload(const std::uint8_t* data, std::int32_t size, std::int32_t count,
                 Jy::DynamicArray<BallTrackingFrame>& frames) {
  frames.removeAll();
  if (count < 0 || size < 0) return false;
  // Every frame takes at least one byte of each of the seven parts.
  if (count > size / 7 + 1) return false;
  // Frames are reset to defaults before decoding, so a read that fails part-way leaves the array
  // at full size with default frames past the failure point.
  frames.resize_tight(count);
  for (BallTrackingFrame& frame : frames) frame = BallTrackingFrame();
  std::int32_t at = 0;
  for (std::int32_t axis = 0; axis < 3 && count > 0; ++axis) {
    if (size - at < 2) return false;
    // The start value is read as a big-endian signed 16-bit number.
    std::int32_t r = static_cast<std::int16_t>((data[at] << 8) | data[at + 1]);
    at += 2;
    Coordinate(frames[0], axis) = static_cast<float>(r) / 10000.0f;
    for (std::int32_t i = 1; i < count; ++i) {
      if (at >= size) return false;
      const auto b = static_cast<std::int8_t>(data[at++]);
      if (b >= -kShortDelta && b <= kShortDelta) {
        r += b;
      } else {
        const std::int32_t magnitude = b < 0 ? -b : b;
        // Only -128 has a magnitude above 127; it is rejected, as is a long marker without its low
        // byte, so h always lies within 0..7.
        if (magnitude > 127 || at >= size) return false;
        const std::int32_t h = magnitude - 120;
        r += (b < 0 ? -1 : 1) * (h * 256 + data[at++]);
      }
      Coordinate(frames[i], axis) = static_cast<float>(r) / 10000.0f;
    }
  }
  // What follows the three coordinate streams must be exactly the four byte runs; with count 0 the
  // whole payload must be empty.
  if (size - at != 4 * count) return false;
  for (std::int32_t field = 0; field < 4; ++field) {
    for (std::int32_t i = 0; i < count; ++i) SetField(frames[i], field, data[at++]);
  }
  return true;
}

}  // namespace BallTrackingStream
