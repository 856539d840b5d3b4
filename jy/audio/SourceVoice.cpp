// The voice operations of the mixer.
#include <algorithm>
#include <cmath>
#include <new>

#include "jy/audio/OggVorbis.h"
#include "jy/audio/SimpleWav.h"
#include "jy/audio/XAudio.h"
#include "jy/core/Mutex.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace Jy::Xbox360_::XAudio {

namespace {

// Never destroyed: a voice in a static object may unlist itself after this
// file's statics would have gone.
union MixerLock {
  // A union member's destructor runs only when called, and ~MixerLock calls none, so the mutex
  // outlives every static. constinit makes it ready before any dynamic initializer runs.
  Mutex lock;
  constexpr MixerLock() : lock() {}
  ~MixerLock() {}
};
constinit MixerLock gMixerLock;

}  // namespace

// One slot per listed voice; a null slot is free.
SourceVoice* sourceVoices[kVoiceSlots] = {};

Mutex& mutex() { return gMixerLock.lock; }

SourceVoice::~SourceVoice() { destroy(); }

void SourceVoice::closeDecoder() {
  // The decoder lives in the voice's own memory: closing frees nothing.
  if (ogg != nullptr) stb_vorbis_close(ogg);
  ogg = nullptr;
}

// The slot is cleared only if it still holds this voice; a listSlot of -1 means not listed.
void SourceVoice::unlist() {
  if (listSlot >= 0 && sourceVoices[listSlot] == this) sourceVoices[listSlot] = nullptr;
  listSlot = -1;
}

// A voice that is already listed returns true. Otherwise it takes the lowest free slot, and the
// call returns false when all kVoiceSlots are taken.
bool SourceVoice::list() {
  if (listSlot >= 0) return true;
  for (std::int32_t slot = 0; slot < kVoiceSlots; ++slot) {
    if (sourceVoices[slot] == nullptr) {
      sourceVoices[slot] = this;
      listSlot = slot;
      return true;
    }
  }
  return false;
}

// Takes no lock itself.
void SourceVoice::finish() {
  data = nullptr;
  playing = false;
  closeDecoder();
  unlist();
}

void SourceVoice::bindFormat(std::uint32_t newKind, bool isStereo, std::uint32_t rate) {
  MutexLock lock(mutex());
  closeDecoder();
  kind = newKind;
  stereo = isStereo;
  sampleRate = rate;
  playing = false;
  paused = false;
  // 1024 is unity gain, as setVolume scales by 1024; the matrix sends left to left and right to
  // right at unity.
  volume = 1024;
  channelMatrix[0] = 1024;
  channelMatrix[1] = 0;
  channelMatrix[2] = 0;
  channelMatrix[3] = 1024;
  frequencyRatio = 1.0f;
}

void SourceVoice::initialize(const SimpleWav& wav) {
  // 8-bit PCM is widened when it loads; other sample widths have no path.
  const std::uint32_t newKind = wav.isAdpcm() ? kindAdpcm : wav.bitsPerSample == 16 ? kindPcm16 : kindNone;
  bindFormat(newKind, wav.stereo, wav.sampleRate);
}

void SourceVoice::initialize(const OggVorbis& stream) {
  bindFormat(kindOgg, stream.channels == 2, static_cast<std::uint32_t>(stream.sampleRate));
}

bool SourceVoice::submit(const SimpleWav& wav, bool loopRequested) {
  MutexLock lock(mutex());
  // A wave is refused unless initialize bound a PCM or ADPCM kind.
  if (kind != kindPcm16 && kind != kindAdpcm) return false;
  playing = false;
  data = wav.data;
  dataSize = wav.dataSize;
  end = wav.frames;
  if (kind == kindAdpcm) {
    adpcm.initialize(wav);
    end = std::min(end, adpcm.frames());
  } else {
    // The PCM end is capped by the bytes present: 1,002 mono bytes hold 501 frames.
    end = std::min(end, wav.dataSize / (wav.stereo ? 4 : 2));
  }
  position = 0;
  fraction = 0;
  loopStart = wav.loopStart;
  // A loop asked for with no usable start begins at frame 0.
  if (loopRequested && (loopStart < 0 || loopStart >= end)) loopStart = 0;
  loop = loopRequested;
  // False when no slot is free; the data stays bound all the same.
  return list();
}

bool SourceVoice::submit(const OggVorbis& stream, bool loopRequested) {
  {
    MutexLock lock(mutex());
    if (kind != kindOgg) return false;
    playing = false;
    closeDecoder();
  }
  // Not playing, so the mixer leaves the decoder's memory alone while it is
  // (re)made and the decoder opened, outside the lock.
  stb_vorbis* decoder = nullptr;
  if (stream.data != nullptr) {
    // The block only grows and is kept between submits. A failed allocation sets the size to 0,
    // and openDecoder then returns null.
    if (decoderMemorySize < stream.decoderMemory) {
      decoderMemory.reset(new (std::nothrow) char[static_cast<std::size_t>(stream.decoderMemory)]);
      decoderMemorySize = decoderMemory ? stream.decoderMemory : 0;
    }
    decoder = stream.openDecoder(decoderMemory.get(), decoderMemorySize);
    // The voice is then left unplaying with no decoder.
    if (decoder == nullptr) return false;
  }
  MutexLock lock(mutex());
  ogg = decoder;
  data = stream.data;
  dataSize = stream.size;
  position = 0;
  end = stream.frames;
  fraction = 0;
  loopStart = loopRequested ? 0 : -1;
  loop = loopRequested;
  oggDecodedPosition = 0;
  oggExhausted = false;
  std::fill(std::begin(savedFrames), std::end(savedFrames), std::int16_t{0});
  savedFrameIndices[0] = savedFrameIndices[1] = -1;
  return list();
}

void SourceVoice::start() {
  MutexLock lock(mutex());
  // Without data or a playable kind, start does nothing.
  if (data != nullptr && kind != kindNone) playing = true;
}

void SourceVoice::pause() {
  MutexLock lock(mutex());
  playing = false;
  // Paused, unlike stopped, keeps isReusable false.
  paused = true;
}

void SourceVoice::resume() {
  MutexLock lock(mutex());
  if (data != nullptr && kind != kindNone) playing = true;
  paused = false;
}

void SourceVoice::stop() {
  MutexLock lock(mutex());
  playing = false;
  paused = false;
}

bool SourceVoice::isPlaying() const {
  MutexLock lock(mutex());
  return playing;
}

bool SourceVoice::isReusable() const {
  MutexLock lock(mutex());
  return !playing && !paused;
}

void SourceVoice::setVolume(float v) {
  // NaN fails both comparisons and lands on 0.
  const float taken = v >= 0.0f ? std::min(v, 16.0f) : 0.0f;
  // Example: 0.5 gives 512, and anything above 16 gives 16384; this is computed before the lock is
  // taken.
  const std::int32_t gain = static_cast<std::int32_t>(std::nearbyint(taken * 1024.0f));
  MutexLock lock(mutex());
  volume = gain;
}

void SourceVoice::destroy() {
  MutexLock lock(mutex());
  unlist();
  playing = false;
  paused = false;
  // A voice that was never bound leaves data untouched.
  if (kind == kindNone) return;
  closeDecoder();
  kind = kindNone;
  data = nullptr;
}

}  // namespace Jy::Xbox360_::XAudio
