// The mixing pass: fetch plans, source decoding, resampling and saturation.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "jy/audio/XAudio.h"
#include "jy/core/Mutex.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace Jy::Xbox360_::XAudio {

namespace {

// render()'s buffers: a pass's source frames for one voice, and its sums.
std::int16_t tmpChannelBuffer[2 * kChannelBufferFrames];
std::int32_t tmpMixBuffer[2 * kChunkFrames + 1];

constexpr std::int16_t kSilentFrame[2] = {0, 0};

// 16-bit PCM: copied; mono to both channels.
void fillPcm(const SourceVoice& voice, const Area::Part& part, std::int16_t* out) {
  const std::uint8_t* bytes = voice.data;
  if (voice.stereo) {
    std::memcpy(out, bytes + static_cast<std::int64_t>(part.first) * 4,
                static_cast<std::size_t>(part.count) * 4);
    return;
  }
  const std::uint8_t* in = bytes + static_cast<std::int64_t>(part.first) * 2;
  for (std::int32_t i = 0; i < part.count; ++i) {
    std::int16_t sample;
    std::memcpy(&sample, in + 2 * i, 2);
    out[2 * i] = sample;
    out[2 * i + 1] = sample;
  }
}

// MS-ADPCM: decoded at the part's frames; mono widened in place from the
// last frame down.
void fillAdpcm(const SourceVoice& voice, const Area::Part& part, std::int16_t* out) {
  voice.adpcm.decode(out, part.first, part.count);
  if (voice.stereo) return;
  for (std::int32_t i = part.count - 1; i >= 0; --i) {
    out[2 * i + 1] = out[i];
    out[2 * i] = out[i];
  }
}

// Decodes up to `count` stereo frames; short decodes are zero-filled.
void decodeOgg(SourceVoice& voice, std::int16_t* out, std::int32_t count) {
  std::int32_t got = 0;
  while (got < count && !voice.oggExhausted) {
    const int frames =
        stb_vorbis_get_samples_short_interleaved(voice.ogg, 2, out + 2 * got, 2 * (count - got));
    if (frames <= 0) {
      voice.oggExhausted = true;
      break;
    }
    got += frames;
  }
  voice.oggDecodedPosition += got;
  std::memset(out + 2 * got, 0, sizeof(std::int16_t) * 2 * static_cast<std::size_t>(count - got));
}

// Brings the decoder to frame `next`: rewound and decoded up to it.
void seekOgg(SourceVoice& voice, std::int32_t next) {
  stb_vorbis_seek_start(voice.ogg);
  voice.oggDecodedPosition = 0;
  voice.oggExhausted = false;
  std::int16_t scratch[2 * 256];
  while (voice.oggDecodedPosition < next && !voice.oggExhausted) {
    decodeOgg(voice, scratch, std::min<std::int32_t>(256, next - voice.oggDecodedPosition));
  }
}

// Ogg Vorbis, decoded strictly forwards: a part that starts on the frames
// saved from the last pass takes them from there and decodes the rest; a
// part anywhere else rewinds the decoder and decodes up to it first (loops
// shorter than a pass do that every pass). Past the stream's real end the
// frames are silence.
void fillOggPart(SourceVoice& voice, const Area::Part& part, std::int16_t* out) {
  std::int32_t done = 0;
  auto takeSaved = [&](std::int32_t which) {
    out[2 * done] = voice.savedFrames[2 * which];
    out[2 * done + 1] = voice.savedFrames[2 * which + 1];
    ++done;
  };
  if (part.count > 0 && voice.savedFrameIndices[0] == part.first) {
    takeSaved(0);
    if (part.count > 1 && voice.savedFrameIndices[1] == part.first + 1) takeSaved(1);
  } else if (part.count > 0 && voice.savedFrameIndices[1] == part.first) {
    takeSaved(1);
  }
  if (done == part.count) return;
  const std::int32_t next = part.first + done;
  if (voice.oggDecodedPosition != next && !(voice.oggExhausted && next > voice.oggDecodedPosition)) {
    seekOgg(voice, next);
  }
  decodeOgg(voice, out + 2 * done, part.count - done);
}

void fillOgg(SourceVoice& voice, const Area& plan, std::int32_t parts, std::int16_t* buffer) {
  std::int16_t* out = buffer;
  for (std::int32_t k = 0; k < parts; ++k) {
    fillOggPart(voice, plan.parts[k], out);
    out += 2 * plan.parts[k].count;
  }
  // The last two frames now in the buffer, with their indices.
  std::int32_t saved = 2;
  for (std::int32_t k = parts - 1; k >= 0 && saved > 0; --k) {
    const Area::Part& part = plan.parts[k];
    for (std::int32_t i = part.count - 1; i >= 0 && saved > 0; --i) {
      --saved;
      voice.savedFrameIndices[saved] = part.first + i;
      voice.savedFrames[2 * saved] = part.frames[2 * i];
      voice.savedFrames[2 * saved + 1] = part.frames[2 * i + 1];
    }
  }
  for (std::int32_t i = 0; i < saved; ++i) voice.savedFrameIndices[i] = -1;
}

// One voice over one pass; false when it ended.
bool mixVoice(SourceVoice& voice, std::int32_t n, std::int16_t* channelBuffer, std::int32_t* accumulators) {
  if (voice.data == nullptr || voice.position < 0 || voice.position >= voice.end) return false;
  if (voice.kind == SourceVoice::kindOgg && voice.ogg == nullptr) return false;
  const std::int32_t step = stepFor(voice.frequencyRatio, voice.sampleRate);
  if (step <= 0 || step > kMaxStep) return false;

  const std::int32_t position = voice.position;
  const std::int32_t end = voice.end;
  const std::int32_t loopStart = voice.loop ? voice.loopStart : -1;
  const std::int32_t need = ((voice.fraction + (n - 1) * step) >> 12) + 2;
  const std::int32_t remaining = end - position;
  Area plan;
  std::int32_t parts = 1;
  if (need <= remaining) {
    plan.parts[0] = {position, need, nullptr};
  } else if (loopStart < 0) {
    plan.parts[0] = {position, remaining, nullptr};
  } else {
    const std::int32_t overflow = need - remaining;
    if (loopStart + overflow < position) {
      plan.parts[0] = {position, remaining, nullptr};
      plan.parts[1] = {loopStart, overflow, nullptr};
      parts = 2;
    } else {
      const std::int32_t first = std::min(loopStart, position);
      plan.parts[0] = {first, end - first, nullptr};
    }
  }
  plan.parts[0].frames = channelBuffer;
  plan.parts[1].frames = channelBuffer + 2 * plan.parts[0].count;

  switch (voice.kind) {
    case SourceVoice::kindPcm16:
      for (std::int32_t k = 0; k < parts; ++k) {
        fillPcm(voice, plan.parts[k], const_cast<std::int16_t*>(plan.parts[k].frames));
      }
      break;
    case SourceVoice::kindAdpcm:
      for (std::int32_t k = 0; k < parts; ++k) {
        fillAdpcm(voice, plan.parts[k], const_cast<std::int16_t*>(plan.parts[k].frames));
      }
      break;
    case SourceVoice::kindOgg:
      fillOgg(voice, plan, parts, channelBuffer);
      break;
    default:
      return false;
  }

  std::int32_t gains[4];
  for (std::int32_t k = 0; k < 4; ++k) gains[k] = (voice.channelMatrix[k] * voice.volume + 512) >> 10;
  return !mix(accumulators, n, plan, parts, gains, voice.position, end, loopStart, voice.fraction, step);
}

}  // namespace

std::int32_t stepFor(float ratio, std::uint32_t sampleRate) {
  const float perFrame = ratio * 0.09287982f;
  const float step = perFrame * static_cast<float>(sampleRate);
  if (!(step >= 0.0f) || step > static_cast<float>(kMaxStep * 2)) return -1;
  return static_cast<std::int32_t>(std::nearbyint(step));
}

bool mix(std::int32_t* accumulators, std::int32_t frames, const Area& plan, std::int32_t parts,
         const std::int32_t gains[4], std::int32_t& position, std::int32_t end, std::int32_t loopStart,
         std::int32_t& fraction, std::int32_t step) {
  const Area::Part& a = plan.parts[0];
  const Area::Part& b = plan.parts[1];
  const std::int32_t secondCount = parts > 1 ? b.count : 0;
  // A frame index read from the part that holds it.
  auto frameAt = [&](std::int32_t i) -> const std::int16_t* {
    std::uint32_t k = static_cast<std::uint32_t>(i - a.first);
    if (k < static_cast<std::uint32_t>(a.count)) return a.frames + 2 * k;
    k = static_cast<std::uint32_t>(i - b.first);
    if (k < static_cast<std::uint32_t>(secondCount)) return b.frames + 2 * k;
    return kSilentFrame;
  };
  const bool looping = loopStart >= 0;
  std::int32_t p = position;
  std::int32_t f = fraction;
  // The usual pass: every frame it reads, the next ones included, lies in
  // the first part before the end, so it neither wraps nor ends.
  const std::int64_t lastRead = p + ((f + static_cast<std::int64_t>(frames - 1) * step) >> 12) + 1;
  if (p >= a.first && lastRead < a.first + a.count && lastRead < end) {
    const std::int16_t* source = a.frames + 2 * (p - a.first);
    for (std::int32_t k = 0; k < frames; ++k) {
      const std::int32_t left = (source[0] * (4096 - f) + source[2] * f + 2048) >> 12;
      const std::int32_t right = (source[1] * (4096 - f) + source[3] * f + 2048) >> 12;
      accumulators[2 * k] += (left * gains[0] + right * gains[1] + 512) >> 10;
      accumulators[2 * k + 1] += (right * gains[3] + 512) >> 10;
      f += step;
      source += 2 * (f >> 12);
      p += f >> 12;
      f &= 4095;
    }
    position = p;
    fraction = f;
    return false;
  }
  for (std::int32_t k = 0; k < frames; ++k) {
    const std::int16_t* current = frameAt(p);
    const std::int32_t nextIndex = p + 1 < end ? p + 1 : looping ? loopStart : p;
    const std::int16_t* next = frameAt(nextIndex);
    const std::int32_t left = (current[0] * (4096 - f) + next[0] * f + 2048) >> 12;
    const std::int32_t right = (current[1] * (4096 - f) + next[1] * f + 2048) >> 12;
    accumulators[2 * k] += (left * gains[0] + right * gains[1] + 512) >> 10;
    accumulators[2 * k + 1] += (right * gains[3] + 512) >> 10;
    f += step;
    while (f >= 4096) {
      f -= 4096;
      if (!looping) {
        if (++p >= end) return true;
      } else {
        p = p + 1 >= end ? loopStart : p + 1;
      }
    }
  }
  position = p;
  fraction = f;
  return false;
}

void mixChannels(std::int16_t* output, std::int32_t frames, std::int16_t* channelBuffer,
                 std::int32_t* mixBuffer) {
  const std::int32_t n = std::min(frames, kChunkFrames);
  if (n <= 0) return;
  std::memset(mixBuffer, 0, sizeof(std::int32_t) * 2 * static_cast<std::size_t>(n));
  {
    MutexLock lock(mutex());
    for (SourceVoice* voice : sourceVoices) {
      if (voice == nullptr || !voice->playing) continue;
      if (!mixVoice(*voice, n, channelBuffer, mixBuffer)) voice->finish();
    }
  }
  for (std::int32_t i = 0; i < 2 * n; ++i) {
    output[i] = static_cast<std::int16_t>(std::clamp(mixBuffer[i], -32768, 32767));
  }
}

void render(std::int16_t* output, std::int32_t frames) {
  // The static buffers serve one pass at a time.
  MutexLock lock(mutex());
  while (frames > 0) {
    const std::int32_t n = std::min(frames, kChunkFrames);
    mixChannels(output, n, tmpChannelBuffer, tmpMixBuffer);
    output += 2 * n;
    frames -= n;
  }
}

}  // namespace Jy::Xbox360_::XAudio
