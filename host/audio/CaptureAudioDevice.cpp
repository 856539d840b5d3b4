/*
 * Mixes sound on the calling thread and can stream the mix into a WAV file. The constructor writes
 * a header with zero sizes. write appends raw samples and counts their bytes. finish seeks back,
 * rewrites the header with the real sizes and closes the file. The destructor calls finish, so the
 * sizes are written even when no caller does. pull renders in chunks through the mixer, and pump
 * calls pull until framesMixed_ catches up with the engine clock.
 */
#include "host/audio/CaptureAudioDevice.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "jy/core/EngineClock.h"

namespace Host {

namespace {

using Jy::Xbox360_::XAudio::kChunkFrames;
using Jy::Xbox360_::XAudio::kOutputRate;

// The standard PCM layout: a 12-byte RIFF header, a 24-byte fmt chunk and an 8-byte data chunk
// header.
constexpr std::int32_t kHeaderSize = 44;
// A RIFF file counts its size in 32 bits.
constexpr std::int64_t kMaxDataBytes = 0xFFFFFFFFll - (kHeaderSize - 8);

void put32(std::uint8_t* at, std::uint32_t value) {
  // Little-endian, as every RIFF field is stored.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void put16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

// A 16-bit stereo PCM header for `dataBytes` bytes of samples.
void makeHeader(std::uint8_t* header, std::uint32_t dataBytes) {
  std::memcpy(header, "RIFF", 4);
  put32(header + 4, dataBytes + kHeaderSize - 8);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  put32(header + 16, 16);
  put16(header + 20, 1);
  put16(header + 22, 2);
  put32(header + 24, kOutputRate);
  // Byte rate and block align: 2 channels x 2 bytes make 4 bytes a frame, so 44,100 Hz gives
  // 176,400 bytes a second.
  put32(header + 28, kOutputRate * 4);
  put16(header + 32, 4);
  put16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  put32(header + 40, dataBytes);
}

}  // namespace

CaptureAudioDevice::CaptureAudioDevice(Pace pace, std::string wavPath)
    : pace_(pace), wavPath_(std::move(wavPath)), origin_(Jy::EngineClock::source().uptime()) {
  if (wavPath_.empty()) return;
  file_ = std::fopen(wavPath_.c_str(), "wb");
  if (file_ == nullptr) {
    writeFailed_ = true;
    return;
  }
  std::uint8_t header[kHeaderSize];
  makeHeader(header, 0);
  // A failed header write marks the file failed, so later writes skip it and finish reports it.
  writeFailed_ = std::fwrite(header, 1, sizeof header, file_) != sizeof header;
}

CaptureAudioDevice::~CaptureAudioDevice() {
  std::string ignored;
  finish(ignored);
}

void CaptureAudioDevice::write(const std::int16_t* samples, std::int32_t frames) {
  if (file_ == nullptr || writeFailed_) return;
  const std::int64_t bytes =
      std::min<std::int64_t>(4 * static_cast<std::int64_t>(frames), kMaxDataBytes - bytesWritten_);
  if (bytes <= 0) return;
  writeFailed_ =
      std::fwrite(samples, 1, static_cast<std::size_t>(bytes), file_) != static_cast<std::size_t>(bytes);
  bytesWritten_ += bytes;
}

void CaptureAudioDevice::pull(std::int16_t* output, std::int32_t frames) {
  // Scratch space for when the caller wants no copy: the mixer still needs somewhere to render.
  std::int16_t chunk[2 * kChunkFrames];
  while (frames > 0) {
    const std::int32_t n = std::min(frames, kChunkFrames);
    std::int16_t* target = output != nullptr ? output : chunk;
    Jy::Xbox360_::XAudio::render(target, n);
    write(target, n);
    if (output != nullptr) output += 2 * n;
    frames -= n;
    framesMixed_ += n;
  }
}

void CaptureAudioDevice::pump() {
  if (pace_ != Pace::clock) return;
  const std::int64_t elapsed = (Jy::EngineClock::source().uptime() - origin_).value;
  if (elapsed <= 0) return;
  // Rounded to the nearest frame: elapsed is in 1/2^24 s.
  const std::int64_t due = (elapsed * kOutputRate + (std::int64_t{1} << 23)) >> 24;
  // Pulled in pieces of at most 2^20 frames, so the int32 count cannot overflow after a long gap.
  while (framesMixed_ < due)
    pull(static_cast<std::int32_t>(std::min<std::int64_t>(due - framesMixed_, 1 << 20)));
}

bool CaptureAudioDevice::finish(std::string& error) {
  if (file_ != nullptr) {
    std::uint8_t header[kHeaderSize];
    makeHeader(header, static_cast<std::uint32_t>(bytesWritten_));
    // The header is rewritten only after clean writes. fclose still runs either way, and its
    // failure also counts.
    if (!writeFailed_) {
      writeFailed_ = std::fseek(file_, 0, SEEK_SET) != 0 ||
                     std::fwrite(header, 1, sizeof header, file_) != sizeof header;
    }
    writeFailed_ = std::fclose(file_) != 0 || writeFailed_;
    file_ = nullptr;
  }
  if (writeFailed_) error = "cannot write " + wavPath_;
  return !writeFailed_;
}

}  // namespace Host
