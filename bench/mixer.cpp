// The software mixer beside the least a mixer must do, and its decoders
// beside decoding the same data in one go:
// - 10 ms of output (441 frames) from 1, 8 and 44 looping voices of each
//   kind (22,050 Hz mono PCM and MS-ADPCM, 44,100 Hz stereo Ogg Vorbis),
//   beside a plain loop that sums as many 16-bit stereo sources with a gain
//   and saturates;
// - MS-ADPCM decoded in the mixer's windows (each from its block's start)
//   beside the whole data decoded at once;
// - an Ogg Vorbis stream played to its end through the mixer beside
//   stb_vorbis_decode_memory of the same file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "jy/audio/MsAdpcmDecoder.h"
#include "jy/audio/OggVorbis.h"
#include "jy/audio/SimpleWav.h"
#include "jy/audio/XAudio.h"
#include "jy/io/InputStream.h"
#include "tools/sfx/OggWriter.h"
#include "tools/sfx/WavWriter.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace {

namespace XAudio = Jy::Xbox360_::XAudio;
constexpr std::int32_t kTenMs = 441;

JyTool::Signal signal(std::int32_t channels, std::int32_t rate, std::int32_t frames) {
  JyTool::SignalSpec spec;
  spec.channels = channels;
  spec.sampleRate = rate;
  spec.frames = frames;
  spec.waveform = JyTool::Waveform::sweep;
  return JyTool::makeSignal(spec);
}

// The waves of one kind, loaded once.
struct Waves {
  Jy::SimpleWav pcm;
  Jy::SimpleWav adpcm;
  Jy::OggVorbis ogg;
  std::vector<std::uint8_t> oggFile;

  Waves() {
    const JyTool::Signal effect = signal(1, 22050, 22050);
    const std::vector<std::uint8_t> pcmFile = JyTool::encodeWav(effect);
    JyTool::WavOptions options;
    options.form = JyTool::WavForm::adpcm;
    const std::vector<std::uint8_t> adpcmFile = JyTool::encodeWav(effect, options);
    std::string error;
    JyTool::encodeOgg(signal(2, 44100, 44100 * 3), {}, oggFile, error);
    Jy::MemoryInputStream a(pcmFile.data(), static_cast<std::int32_t>(pcmFile.size()));
    Jy::MemoryInputStream b(adpcmFile.data(), static_cast<std::int32_t>(adpcmFile.size()));
    Jy::MemoryInputStream c(oggFile.data(), static_cast<std::int32_t>(oggFile.size()));
    if (!pcm.load(a) || !adpcm.load(b) || !ogg.load(c)) std::abort();
  }
};

const Waves& waves() {
  static const Waves loaded;
  return loaded;
}

enum Kind { kindPcm, kindAdpcm, kindOgg };

void mixVoices(benchmark::State& state, Kind kind) {
  const auto count = static_cast<std::int32_t>(state.range(0));
  std::vector<std::unique_ptr<XAudio::SourceVoice>> voices;
  for (std::int32_t i = 0; i < count; ++i) {
    voices.push_back(std::make_unique<XAudio::SourceVoice>());
    XAudio::SourceVoice& voice = *voices.back();
    const bool submitted = kind == kindOgg
                               ? (voice.initialize(waves().ogg), voice.submit(waves().ogg, true))
                               : (voice.initialize(kind == kindPcm ? waves().pcm : waves().adpcm),
                                  voice.submit(kind == kindPcm ? waves().pcm : waves().adpcm, true));
    if (!submitted) std::abort();
    voice.setVolume(0.05f);
    voice.start();
    // Voices spread over the wave, as sounds started at different times.
    voice.position = (voice.end / count) * i;
  }
  std::vector<std::int16_t> out(2 * kTenMs);
  for (auto _ : state) {
    XAudio::render(out.data(), kTenMs);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kTenMs);
}

void BM_Mix_Pcm(benchmark::State& state) { mixVoices(state, kindPcm); }
void BM_Mix_Adpcm(benchmark::State& state) { mixVoices(state, kindAdpcm); }
void BM_Mix_Ogg(benchmark::State& state) { mixVoices(state, kindOgg); }

void BM_Mix_PlainSum(benchmark::State& state) {
  const auto count = static_cast<std::int32_t>(state.range(0));
  const JyTool::Signal source = signal(2, 44100, 44100);
  std::vector<std::int32_t> sums(2 * kTenMs);
  std::vector<std::int16_t> out(2 * kTenMs);
  std::int32_t offset = 0;
  for (auto _ : state) {
    std::fill(sums.begin(), sums.end(), 0);
    for (std::int32_t v = 0; v < count; ++v) {
      const std::int16_t* in = source.samples.data() + 2 * ((offset + 997 * v) % (44100 - kTenMs));
      for (std::int32_t i = 0; i < 2 * kTenMs; ++i) sums[i] += (in[i] * 51 + 512) >> 10;
    }
    for (std::int32_t i = 0; i < 2 * kTenMs; ++i)
      out[i] = static_cast<std::int16_t>(std::clamp(sums[i], -32768, 32767));
    benchmark::DoNotOptimize(out.data());
    offset = (offset + kTenMs) % 40000;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kTenMs);
}

void voiceCounts(benchmark::internal::Benchmark* b) { b->Arg(1)->Arg(8)->Arg(44); }

// The mixer's windows at 22,050 Hz: 258 frames per 512-frame pass, each
// decoded from the start of its block.
void BM_Adpcm_RandomAccess(benchmark::State& state) {
  Jy::MsAdpcmDecoder decoder;
  decoder.initialize(waves().adpcm);
  const std::int32_t frames = decoder.frames();
  std::vector<std::int16_t> out(258);
  for (auto _ : state) {
    for (std::int32_t first = 0; first + 258 <= frames; first += 256) decoder.decode(out.data(), first, 258);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frames);
}

void BM_Adpcm_Sequential(benchmark::State& state) {
  Jy::MsAdpcmDecoder decoder;
  decoder.initialize(waves().adpcm);
  const std::int32_t frames = decoder.frames();
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
  for (auto _ : state) {
    decoder.decode(out.data(), 0, frames);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frames);
}

void BM_Ogg_Streamed(benchmark::State& state) {
  const Jy::OggVorbis& ogg = waves().ogg;
  XAudio::SourceVoice voice;
  std::vector<std::int16_t> out(2 * XAudio::kChunkFrames);
  for (auto _ : state) {
    voice.initialize(ogg);
    if (!voice.submit(ogg, false)) std::abort();
    voice.start();
    while (voice.isPlaying()) XAudio::render(out.data(), XAudio::kChunkFrames);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * ogg.frames);
}

void BM_Ogg_OneShot(benchmark::State& state) {
  const std::vector<std::uint8_t>& file = waves().oggFile;
  for (auto _ : state) {
    int channels = 0, rate = 0;
    short* decoded = nullptr;
    const int frames =
        stb_vorbis_decode_memory(file.data(), static_cast<int>(file.size()), &channels, &rate, &decoded);
    benchmark::DoNotOptimize(decoded);
    benchmark::DoNotOptimize(frames);
    std::free(decoded);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * waves().ogg.frames);
}

BENCHMARK(BM_Mix_Pcm)->Apply(voiceCounts);
BENCHMARK(BM_Mix_Adpcm)->Apply(voiceCounts);
BENCHMARK(BM_Mix_Ogg)->Apply(voiceCounts);
BENCHMARK(BM_Mix_PlainSum)->Apply(voiceCounts);
BENCHMARK(BM_Adpcm_RandomAccess);
BENCHMARK(BM_Adpcm_Sequential);
BENCHMARK(BM_Ogg_Streamed);
BENCHMARK(BM_Ogg_OneShot);

}  // namespace
