/*
 * Loads frames as plain images into an arena array. Each update moves a float position by speed ×
 * dt, wraps it inside the loop range while loops remain, and moves the movie to the stopped list
 * once it passes the last frame. frameOnShow turns the position into a frame index clamped to the
 * frames. saveState writes a flags byte and the nonzero fields; readState checks a whole record
 * before applyState changes anything.
 */
#include "dmd/DotMatrixMovie.h"

#include <bit>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "dmd/DotMatrixFileReads.h"
#include "dmd/DotMatrixImage.h"
#include "dmd/GameServices.h"
#include "jy/core/FloatBytes.h"
#include "jy/core/OutputStream.h"
#include "jy/io/InputStream.h"

namespace {

// Width and height: the least a frame record takes.
constexpr std::int64_t kSmallestFrame = 4;

// Flag bits of the state record's first byte.
constexpr std::uint8_t kPlaying = 0x01;
constexpr std::uint8_t kHasPosition = 0x02;
constexpr std::uint8_t kHasSpeed = 0x04;
constexpr std::uint8_t kHasLoop = 0x08;

// A speed that is no number plays nothing.
float nonNegative(float speed) {
  // NaN fails both tests and gives 0, as does negative zero.
  if (speed > 0.0f) return speed;
  if (speed < 0.0f) return -speed;
  return 0.0f;
}

// Writes the most significant byte first, the order readBe32 expects.
void writeBe32(Jy::OutputStream& stream, std::uint32_t value) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24),
                                 static_cast<std::uint8_t>(value >> 16),
                                 static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  stream.writeSafe(bytes, 4);
}

bool readBe32(Jy::InputStream& stream, std::uint32_t& value) {
  std::uint8_t bytes[4];
  if (stream.read_(bytes, 4) != 4) return false;
  value =
      std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
  return true;
}

bool readFiniteFloat(Jy::InputStream& stream, float& value) {
  std::uint32_t bits = 0;
  if (!readBe32(stream, bits)) return false;
  value = std::bit_cast<float>(bits);
  // Infinities and NaNs are refused, so a saved state can never restore one.
  return std::isfinite(value);
}

bool readS32(Jy::InputStream& stream, std::int32_t& value) {
  std::uint32_t bits = 0;
  if (!readBe32(stream, bits)) return false;
  value = static_cast<std::int32_t>(bits);
  return true;
}

}  // namespace

DotMatrixMovie::DotMatrixMovie(DmxProcessDump& playing, DmxProcessDump& stopped, float framesPerSecond,
                               DotMatrixImageRepository& store)
    : DmxProcessable(playing, stopped), store_(store), speed_(framesPerSecond) {}

DotMatrixMovie::~DotMatrixMovie() { destroyFrames(); }

void DotMatrixMovie::destroyFrames() {
  // Destroyed by hand because the frames were built with placement new; frameCount_ counts only
  // built frames.
  for (std::int32_t i = 0; i < frameCount_; ++i) frames_[i].~DotMatrixImage();
  dotMatrixFree(frames_);
  frames_ = nullptr;
  frameCount_ = 0;
}

bool DotMatrixMovie::loadableLoad(const Jy::PureString& path, Jy::InputStream& stream, Jy::LoadEvents*) {
  const char* why = nullptr;
  if (!read(stream, why)) return failDotMatrixLoad("movie", path, why);
  return true;
}

void DotMatrixMovie::loadableDestroy() { destroyFrames(); }

bool DotMatrixMovie::read(Jy::InputStream& stream, const char*& why) {
  destroyFrames();
  position_ = 0.0f;
  speed_ = nonNegative(speed_);
  std::uint16_t count = 0;
  if (!readDotMatrixU16(stream, count)) {
    why = "the frame count is missing";
    return false;
  }
  // Rejects an impossible count before allocating: at most 65535 × 4 bytes.
  if (!stream.mayHold_(count * kSmallestFrame)) {
    why = "the movie claims more frames than the file holds";
    return false;
  }
  if (count == 0) return true;
  frames_ = static_cast<DotMatrixImage*>(
      dotMatrixAllocate(std::int64_t{count} * static_cast<std::int64_t>(sizeof(DotMatrixImage))));
  // Every frame is built before any is read, so destroyFrames on a failed record can destroy them
  // all.
  for (std::int32_t i = 0; i < count; ++i) new (frames_ + i) DotMatrixImage(DotMatrixImage::kPlain, store_);
  frameCount_ = count;
  std::vector<std::uint8_t> scratch;
  // One scratch buffer serves every frame record.
  for (std::int32_t i = 0; i < count; ++i) {
    if (!frames_[i].readRecord(stream, scratch, why)) {
      destroyFrames();
      return false;
    }
  }
  return true;
}

void DotMatrixMovie::playForward(std::int32_t frame) {
  position_ = static_cast<float>(frame);
  speed_ = nonNegative(speed_);
  startPlaying();
}

void DotMatrixMovie::reset() {
  position_ = 0.0f;
  speed_ = nonNegative(speed_);
}

void DotMatrixMovie::setLoop(std::int32_t first, std::int32_t last, std::int32_t loops) {
  loopFirst_ = first;
  loopLast_ = last;
  loopsLeft_ = loops;
}

void DotMatrixMovie::update(float dt) {
  position_ += speed_ * dt;
  // Wraps only while loops remain; a negative count always has loops left.
  if (loopsLeft_ != 0) wrap();
  // Stops only strictly past frameCount: with 10 frames, 10.2 stops and frameOnShow still shows
  // frame 9.
  if (position_ > static_cast<float>(frameCount_) && isPlaying()) stopPlaying();
}

void DotMatrixMovie::wrap() {
  // In double: the loop fields may lie anywhere in 32 bits.
  const double position = position_;
  const double first = loopFirst_;
  const double end = static_cast<double>(loopLast_) + 1.0;
  // A NaN or infinite position, or one before the loop end, is left alone.
  if (!(position >= end) || !std::isfinite(position)) return;
  if (!(first < end)) {
    // A wrap would not move the position back: the loops are used up.
    loopsLeft_ = 0;
    return;
  }
  // All the wraps at once, so that time stays bounded whatever the counts.
  const double span = end - first;
  // Counts the wraps needed to fall back before the end. With first 2, last 4 (end 5, span 3) and
  // position 11.5 it takes floor(6.5 / 3) + 1 = 3 wraps.
  const double needed = std::floor((position - end) / span) + 1.0;
  // When the loops left cannot cover them, all are used and the position may stay past the loop.
  // With 2 loops, 11.5 − 6 = 5.5, so the movie plays on.
  if (loopsLeft_ > 0 && needed >= loopsLeft_) {
    position_ = static_cast<float>(position - static_cast<double>(loopsLeft_) * span);
    loopsLeft_ = 0;
    return;
  }
  // With 5 loops the same case gives 2 + fmod(9.5, 3) = 2.5, and loopsLeft becomes 2.
  position_ = static_cast<float>(first + std::fmod(position - first, span));
  // A negative count keeps going down; it stays negative.
  const double left = static_cast<double>(loopsLeft_) - needed;
  constexpr double lowest = std::numeric_limits<std::int32_t>::min();
  // Clamping keeps a long-running negative count from overflowing below the 32-bit minimum.
  loopsLeft_ = left <= lowest ? std::numeric_limits<std::int32_t>::min() : static_cast<std::int32_t>(left);
}

void DotMatrixMovie::saveState(Jy::OutputStream& stream) const {
  std::uint8_t flags = isPlaying() ? kPlaying : 0;
  // Zero fields are left out; readState leaves them at State's zero defaults.
  if (position_ != 0.0f) flags |= kHasPosition;
  if (speed_ != 0.0f) flags |= kHasSpeed;
  if (loopsLeft_ != 0) flags |= kHasLoop;
  stream.writeSafe(&flags, 1);
  if (flags & kHasPosition) writeBe32(stream, std::bit_cast<std::uint32_t>(position_));
  if (flags & kHasSpeed) writeBe32(stream, std::bit_cast<std::uint32_t>(speed_));
  if (flags & kHasLoop) {
    writeBe32(stream, static_cast<std::uint32_t>(loopFirst_));
    writeBe32(stream, static_cast<std::uint32_t>(loopLast_));
    writeBe32(stream, static_cast<std::uint32_t>(loopsLeft_));
  }
}

bool DotMatrixMovie::readState(Jy::InputStream& stream, State& state) {
  std::uint8_t flags = 0;
  if (stream.read_(&flags, 1) != 1) return false;
  // Bits the writer never sets mean the records are out of step.
  if (flags & ~(kPlaying | kHasPosition | kHasSpeed | kHasLoop)) return false;
  // A local record, copied out only at the end, so a failed read leaves `state` unchanged.
  State read;
  read.playing = (flags & kPlaying) != 0;
  if ((flags & kHasPosition) && !readFiniteFloat(stream, read.position)) return false;
  if ((flags & kHasSpeed) && !readFiniteFloat(stream, read.speed)) return false;
  if ((flags & kHasLoop) && (!readS32(stream, read.loopFirst) || !readS32(stream, read.loopLast) ||
                             !readS32(stream, read.loopsLeft))) {
    return false;
  }
  state = read;
  return true;
}

bool DotMatrixMovie::loadState(Jy::InputStream& stream) {
  State read;
  if (!readState(stream, read)) return false;
  applyState(read);
  return true;
}

DotMatrixMovie::State DotMatrixMovie::state() const {
  return State{position_, speed_, loopFirst_, loopLast_, loopsLeft_, isPlaying()};
}

void DotMatrixMovie::applyState(const State& state) {
  position_ = state.position;
  speed_ = state.speed;
  loopFirst_ = state.loopFirst;
  loopLast_ = state.loopLast;
  loopsLeft_ = state.loopsLeft;
  // Switches lists to match the saved playing flag.
  if (state.playing) {
    startPlaying();
  } else {
    stopPlaying();
  }
}

// No bounds check: the index must be below frameCount.
const DotMatrixImage& DotMatrixMovie::frame(std::int32_t index) const { return frames_[index]; }

std::int32_t DotMatrixMovie::frameOnShow() const {
  if (frameCount_ == 0) return -1;
  // Also a position that is no number shows the first frame.
  if (!(position_ >= 1.0f)) return 0;
  // Clamps past the end to the last frame, which stays on show after the movie stops.
  if (position_ >= static_cast<float>(frameCount_ - 1)) return frameCount_ - 1;
  // The position here lies in [1, frameCount − 1), so truncation gives its floor.
  return static_cast<std::int32_t>(position_);
}

const DotMatrixImage* DotMatrixMovie::imageOnShow() const {
  const std::int32_t index = frameOnShow();
  return index >= 0 ? &frames_[index] : nullptr;
}
