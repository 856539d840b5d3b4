// The dot-matrix font and movie loaders and the movies' state records on
// arbitrary bytes: from memory and through a stream that delivers them a few
// at a time, then laid out, drawn and played.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "dmd/DmxDump.h"
#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixFont.h"
#include "dmd/DotMatrixImage.h"
#include "dmd/DotMatrixImageRepository.h"
#include "dmd/DotMatrixMovie.h"
#include "dmd/DotMatrixText.h"
#include "dmd/GameServices.h"
#include "fuzz/support/FuzzGuard.h"
#include "fuzz/support/TrickleSource.h"
#include "jy/core/OutputStream.h"
#include "shell/BlockObstackAllocator.h"

namespace {

// Output stream that keeps only the first 1024 bytes written to it and drops the rest without
// error; writeRaw still reports the full count, and position reports how many bytes were kept.
class Collect final : public Jy::OutputStream {
 public:
  void close() override {}
  std::int32_t writeRaw(const void* data, std::int32_t count) override {
    writeSafe(data, count);
    return count;
  }
  void writeSafe(const void* data, std::int32_t count) override {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The copy stops once the buffer is full, so a longer write is cut short rather than
    // overflowing.
    for (std::int32_t i = 0; i < count && size < sizeof buffer; ++i) buffer[size++] = bytes[i];
  }
  std::int32_t position() override { return static_cast<std::int32_t>(size); }

  std::uint8_t buffer[1024];
  std::size_t size = 0;
};

// Reads the same bytes as a font twice: once from memory, and once through a trickle source that
// hands over 1 + size % 7 bytes at a time through an 8-byte buffer. Both reads must agree on
// success and on glyph count. The last constructor argument is size & 3, so for example size 10
// gives 2.
void fonts(DotMatrixDevice& device, const std::uint8_t* data, std::int32_t size) {
  DmxSafeDump owned;
  DotMatrixFont font(owned, 1, 3, static_cast<std::uint8_t>(size & 3));
  Jy::MemoryInputStream memory(data, size);
  const char* why = nullptr;
  const bool fromMemory = font.read(memory, why);
  DotMatrixFont streamedFont(owned, 1, 3, static_cast<std::uint8_t>(size & 3));
  JyFuzz::TrickleSource trickle(data, size, 1 + size % 7);
  trickle.allocateBuffer_(8);
  if (streamedFont.read(trickle, why) != fromMemory) __builtin_trap();
  if (!fromMemory) {
    // A refused font must hold no glyphs and must give a reason.
    if (font.glyphCount() != 0 || why == nullptr) __builtin_trap();
    return;
  }
  if (streamedFont.glyphCount() != font.glyphCount()) __builtin_trap();
  // Glyph codes must not decrease; starting at 1 means a font with zero or one glyph checks
  // nothing.
  for (std::int32_t i = 1; i < font.glyphCount(); ++i) {
    if (font.glyph(i - 1).code > font.glyph(i).code) __builtin_trap();
  }
  // Every code the file holds, and some it does not, laid out and drawn.
  std::uint16_t units[64];
  std::int32_t n = 0;
  // At most 60 codes are copied so that the two extra codes still fit in units[64]; n ends at 62
  // or less.
  for (std::int32_t i = 0; i < font.glyphCount() && n < 60; ++i)
    units[n++] = static_cast<std::uint16_t>(font.glyph(i).code);
  units[n++] = 0x20;
  units[n++] = 0xFFFF;
  DotMatrixText text;
  font.getText(text, Jy::PureUcs2(units, n));
  // The laid-out text may not have more entries than codes were given.
  if (text.count() > static_cast<std::uint32_t>(n)) __builtin_trap();
  // The first draw starts above and left of the origin and the second near the far corner, so
  // clipping is exercised on both sides.
  device.drawText(text, -3, -1, -2, -2, 200, 40);
  device.drawText(text, 120, 30, 0, 0, 128, 32);
}

void movies(DotMatrixDevice& device, DmxProcessDump& playing, DmxProcessDump& stopped,
            const std::uint8_t* data, std::int32_t size) {
  // The stream-read movie must match the memory-read one on success; its trickle delivers 1 + size
  // % 5 bytes per step.
  auto* movie = dotMatrixNew<DotMatrixMovie>(playing, stopped, 25.0f);
  Jy::MemoryInputStream memory(data, size);
  const char* why = nullptr;
  const bool fromMemory = movie->read(memory, why);
  auto* streamed = dotMatrixNew<DotMatrixMovie>(playing, stopped, 25.0f);
  JyFuzz::TrickleSource trickle(data, size, 1 + size % 5);
  trickle.allocateBuffer_(8);
  if (streamed->read(trickle, why) != fromMemory) __builtin_trap();
  if (!fromMemory) {
    // A failed read leaves no frames and nothing on show.
    if (movie->frameCount() != 0 || movie->imageOnShow() != nullptr) __builtin_trap();
    return;
  }
  movie->playForward(0);
  // Runs at most frameCount + 2 steps of 0.04 and stops early once playback ends; offsets range
  // from -4 to 4 and from -2 to 2.
  for (std::int32_t step = 0; step < movie->frameCount() + 2 && movie->isPlaying(); ++step) {
    const DotMatrixImage* frame = movie->imageOnShow();
    if ((frame == nullptr) != (movie->frameCount() == 0)) __builtin_trap();
    if (frame != nullptr) device.drawImage(*frame, step % 9 - 4, step % 5 - 2, 0, 0, 128, 32);
    movie->update(0.04f);
  }
}

// Four movies load state records one after another from the same stream; the first load that fails
// must leave its state unchanged and ends the run.
void states(DmxProcessDump& playing, DmxProcessDump& stopped, const std::uint8_t* data, std::int32_t size) {
  DotMatrixMovie* list[4];
  for (DotMatrixMovie*& movie : list) movie = dotMatrixNew<DotMatrixMovie>(playing, stopped, 10.0f);
  Jy::MemoryInputStream stream(data, size);
  for (DotMatrixMovie* movie : list) {
    const DotMatrixMovie::State before = movie->state();
    if (!movie->loadState(stream)) {
      if (!(movie->state() == before)) __builtin_trap();
      return;
    }
    if (!std::isfinite(movie->position()) || !std::isfinite(movie->speed())) __builtin_trap();
    // The record written back reads as the same state (the loop range is
    // kept only while loops are left).
    Collect saved;
    movie->saveState(saved);
    // The saved record is read back from Collect's kept bytes.
    Jy::MemoryInputStream again(saved.buffer, static_cast<std::int32_t>(saved.size));
    DotMatrixMovie::State read;
    DotMatrixMovie::State kept = movie->state();
    if (kept.loopsLeft == 0) kept.loopFirst = kept.loopLast = 0;
    if (!DotMatrixMovie::readState(again, read) || !(read == kept)) __builtin_trap();
    // Whatever the loop fields, a step ends.
    movie->update(0.05f);
    // A huge step must carry any loop setting to the end, leaving frame -1 on show.
    movie->update(1e30f);
    const std::int32_t shown = movie->frameOnShow();
    if (shown != -1) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Empty inputs and inputs over 1 MiB are skipped; the first byte chooses the test and the rest
  // is its body.
  if (size < 1 || size > (1u << 20)) return 0;
  JyFuzz::guard([&] {
    const auto n = static_cast<std::int32_t>(size - 1);
    const std::uint8_t* body = data + 1;
    {
      DotMatrixDevice device;
      device.clearPresentBuffer(0);
      DmxProcessDump playing;
      DmxProcessDump stopped;
      // For example, a first byte of 5 gives 5 % 3 = 2, which runs states.
      switch (data[0] % 3) {
        case 0:
          fonts(device, body, n);
          break;
        case 1:
          movies(device, playing, stopped, body, n);
          break;
        default:
          states(playing, stopped, body, n);
          break;
      }
      // After clearing to 0 and drawing, no byte in the present buffer may exceed 2.
      for (std::int32_t i = 0; i < DotMatrixDevice::kBufferSize; ++i) {
        if (device.presentBuffer()[i] > 2) __builtin_trap();
      }
    }
    // These run outside the block, so the device and dumps are destroyed first.
    dotMatrixImageRepository.destroy();
    gameAllocator.destroy();
  });
  return 0;
}
