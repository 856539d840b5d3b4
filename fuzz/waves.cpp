// Sound files: the WAV reader with MS-ADPCM decoding, and Ogg Vorbis loading
// with the mixer's streamed decoding, each wave then mixed for a few passes
// (looping when it has a loop).
//
// Input: a first byte of 0x80 or more takes the rest as a file. Otherwise the
// rest damages one of a few well-formed files the sfx writer makes (a length
// to keep, as u16, then (offset u16, byte) triples), so the fuzzer starts
// from every form the reader takes; the seeds ("dzz" to "mzz") pick each
// file whole.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/FuzzGuard.h"
#include "fuzz/support/TrickleSource.h"
#include "jy/audio/MsAdpcmDecoder.h"
#include "jy/audio/OggVorbis.h"
#include "jy/audio/SimpleWav.h"
#include "jy/audio/XAudio.h"
#include "jy/io/InputStream.h"
#include "tools/sfx/OggWriter.h"
#include "tools/sfx/WavWriter.h"

namespace {

namespace XAudio = Jy::Xbox360_::XAudio;
using Bytes = std::vector<std::uint8_t>;

const std::vector<Bytes>& baseFiles() {
  static const std::vector<Bytes> files = [] {
    std::vector<Bytes> made;
    JyTool::SignalSpec spec;
    spec.frames = 600;
    spec.sampleRate = 22050;
    for (const std::int32_t channels : {1, 2}) {
      spec.channels = channels;
      const JyTool::Signal signal = JyTool::makeSignal(spec);
      for (const JyTool::WavForm form : {JyTool::WavForm::pcm16, JyTool::WavForm::pcm8,
                                         JyTool::WavForm::extensible16, JyTool::WavForm::adpcm}) {
        JyTool::WavOptions options;
        options.form = form;
        options.blockAlign = form == JyTool::WavForm::adpcm ? 64 * channels : 0;
        options.loopStart = channels == 2 ? 100 : -1;
        made.push_back(JyTool::encodeWav(signal, options));
      }
      Bytes ogg;
      std::string error;
      if (JyTool::encodeOgg(signal, {}, ogg, error)) made.push_back(ogg);
    }
    return made;
  }();
  return files;
}

// Mixes a few passes of the submitted voice; it ends or stays bounded.
void mixSome(XAudio::SourceVoice& voice) {
  voice.setVolume(1.0f);
  voice.start();
  static std::int16_t out[2 * 4096];
  for (int pass = 0; pass < 6 && voice.isPlaying(); ++pass) XAudio::render(out, 1000 + 500 * pass);
  voice.destroy();
}

void tryWav(const std::uint8_t* data, std::int32_t size) {
  Jy::SimpleWav wav;
  Jy::MemoryInputStream memory(data, size);
  const bool loaded = wav.load(memory);
  // A stream that hands out a few bytes at a time reads the same.
  JyFuzz::TrickleSource trickle(data, size, 1 + size % 7);
  trickle.allocateBuffer_(16);
  Jy::SimpleWav again;
  if (again.load(trickle) != loaded) __builtin_trap();
  if (!loaded) return;
  if (again.frames != wav.frames || again.dataSize != wav.dataSize ||
      std::memcmp(again.data, wav.data, static_cast<std::size_t>(wav.dataSize)) != 0) {
    __builtin_trap();
  }
  if (wav.isAdpcm()) {
    Jy::MsAdpcmDecoder decoder;
    decoder.initialize(wav);
    if (decoder.frames() != wav.frames) __builtin_trap();
    static std::int16_t frames[2 * 4096];
    const std::int32_t limit = wav.frames < 65536 ? wav.frames : 65536;
    for (std::int32_t first = 0; first < limit; first += 4096) {
      decoder.decode(frames, first, limit - first < 4096 ? limit - first : 4096);
    }
    decoder.decode(frames, wav.frames - 7, 100);
  }
  XAudio::SourceVoice voice;
  voice.initialize(wav);
  if (!voice.submit(wav, wav.loopStart >= 0)) return;
  mixSome(voice);
}

void tryOgg(const std::uint8_t* data, std::int32_t size) {
  Jy::OggVorbis ogg;
  Jy::MemoryInputStream memory(data, size);
  if (!ogg.load(memory)) return;
  XAudio::SourceVoice voice;
  voice.initialize(ogg);
  if (!voice.submit(ogg, true)) return;
  mixSome(voice);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  JyFuzz::guard([&] {
    Bytes file;
    if (input[0] >= 0x80) {
      file.assign(input + 1, input + size);
    } else {
      const std::vector<Bytes>& bases = baseFiles();
      file = bases[input[0] % bases.size()];
      std::size_t at = 1;
      if (size >= 3) {
        const std::size_t keep = input[1] | input[2] << 8;
        if (keep < file.size()) file.resize(keep);
        at = 3;
      }
      for (; at + 3 <= size && !file.empty(); at += 3) {
        file[(input[at] | input[at + 1] << 8) % file.size()] = input[at + 2];
      }
    }
    const auto n = static_cast<std::int32_t>(file.size());
    tryWav(file.data(), n);
    tryOgg(file.data(), n);
  });
  return 0;
}
