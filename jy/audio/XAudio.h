#pragma once

#include <cstdint>
#include <memory>

#include "jy/audio/MsAdpcmDecoder.h"

struct stb_vorbis;

namespace Jy {
class Mutex;
struct OggVorbis;
struct SimpleWav;
}  // namespace Jy

// The engine's software mixer: a list of voices, each bound to one decoded
// WAV (16-bit PCM or MS-ADPCM) or one Ogg Vorbis stream, mixed into
// interleaved 16-bit stereo at 44,100 Hz by whatever output device the host
// opened (render() is that device's callback).
//
// Every voice is resampled from its own rate by linear interpolation with a
// 12-bit fraction, scaled by an integer gain in 1/1024 units, looped where
// asked; ADPCM blocks and Ogg Vorbis packets are decoded as the mix needs
// them, and the sum saturates. The render path allocates nothing.
//
//     SourceVoice voice;                  // the sound manager embeds these
//     voice.initialize(wav);
//     voice.submit(wav, /*loop=*/false);  // listed, not playing
//     voice.setVolume(0.5f);
//     voice.start();
//     ...                                 // the device calls render()
//
// Threads: the output device's thread renders; every other call comes from
// the main thread. Each voice operation and each mixing pass hold the
// mixer's recursive mutex.
namespace Jy::Xbox360_::XAudio {

inline constexpr std::int32_t kOutputRate = 44100;
inline constexpr std::int32_t kVoiceSlots = 96;
// The most frames one mixing pass makes.
inline constexpr std::int32_t kChunkFrames = 512;
// Source frames one voice may need for one pass: a source rate of at most
// 4 x 44,100 needs at most 2,046.
inline constexpr std::int32_t kChannelBufferFrames = 2049;
// Source advance per output frame in 1/4096 frames at that highest rate.
inline constexpr std::int32_t kMaxStep = 16384;

// The mixer's one lock: recursive; never destroyed, so voices that outlive
// static destruction still unlist themselves safely.
Mutex& mutex();

class SourceVoice {
 public:
  enum Kind : std::uint32_t { kindNone = 0, kindPcm16 = 2, kindAdpcm = 3, kindOgg = 4 };

  SourceVoice() = default;
  // destroy(), which also takes the voice off the list.
  ~SourceVoice();
  SourceVoice(const SourceVoice&) = delete;
  SourceVoice& operator=(const SourceVoice&) = delete;

  // Binds the voice to a wave's format: kind, channels and rate; not
  // playing, not paused, volume 1024, identity matrix, ratio 1.
  void initialize(const SimpleWav& wav);
  void initialize(const OggVorbis& ogg);
  // Hands the voice its samples from the start, loop flag stored, and lists
  // it. A WAV loops from its sampler loop start (0 without one); an Ogg
  // stream from its start. An Ogg voice opens its decoder here, on the
  // calling thread, into a block of its own. False when the voice was not
  // initialised from that kind of wave, the decoder does not open, or the
  // list is full. A wave without data (not loaded yet) submits a voice that
  // never plays.
  bool submit(const SimpleWav& wav, bool loop);
  bool submit(const OggVorbis& ogg, bool loop);

  // Playing set, if the voice holds data.
  void start();
  // Neither mixed nor reusable until resumed or stopped.
  void pause();
  // Playing set if the voice holds data; paused cleared.
  void resume();
  // Playing and paused cleared; the voice stays listed.
  void stop();
  bool isPlaying() const;
  // Neither playing nor paused.
  bool isReusable() const;
  // Gain v x 1024, ties to even; v is taken in [0, 16] (NaN is 0), so the
  // integer mix cannot overflow.
  void setVolume(float v);
  // Closes an Ogg decoder, drops the data and takes the voice off the list.
  void destroy();

  // The fields, read and written under the mutex.
  std::uint32_t kind = kindNone;
  bool stereo = false;
  std::uint32_t sampleRate = 0;
  bool playing = false;
  bool paused = false;
  // WAV sample bytes, or the whole Ogg Vorbis file; null: nothing to play.
  const std::uint8_t* data = nullptr;
  std::int32_t dataSize = 0;
  // Current source frame, and the position between it and the next
  // (0 to 4095).
  std::int32_t position = 0;
  std::int32_t end = 0;
  std::int32_t fraction = 0;
  // 1/1024 units.
  std::int32_t volume = 1024;
  std::int32_t channelMatrix[4] = {1024, 0, 0, 1024};
  // Frame after the last when looping; -1 when there is none.
  std::int32_t loopStart = -1;
  bool loop = false;
  float frequencyRatio = 1.0f;
  MsAdpcmDecoder adpcm;
  stb_vorbis* ogg = nullptr;
  // Frames the decoder returned since it was opened or rewound, and whether
  // it then ran out before the stream's declared end.
  std::int32_t oggDecodedPosition = 0;
  bool oggExhausted = false;
  // The last two stereo frames decoded (left, right, left, right) and their
  // frame indices (-1: none), reused when the next pass starts on them.
  std::int16_t savedFrames[4] = {};
  std::int32_t savedFrameIndices[2] = {-1, -1};
  // The Ogg decoder's memory, grown at submit to what the stream needs.
  std::unique_ptr<char[]> decoderMemory;
  std::int32_t decoderMemorySize = 0;
  // Index in sourceVoices, or -1 while unlisted.
  std::int32_t listSlot = -1;

  // Under the mutex: the mixer found the voice's end. Data dropped, not
  // playing, decoder closed, unlisted.
  void finish();

 private:
  void closeDecoder();
  void unlist();
  bool list();
  void bindFormat(std::uint32_t newKind, bool isStereo, std::uint32_t rate);
};

// The voice list; an empty slot is null. Guarded by the mutex.
extern SourceVoice* sourceVoices[kVoiceSlots];

// The source frames fetched for one voice and one pass: one part, or two
// when a loop wraps inside the pass.
struct Area {
  struct Part {
    std::int32_t first = 0;
    std::int32_t count = 0;
    // Interleaved stereo frames in the channel buffer.
    const std::int16_t* frames = nullptr;
  };
  Part parts[2];
};

// Source advance per output frame in 1/4096 frames: ratio x (4096 / 44100 as
// a float) x rate, in single precision left to right, ties to even.
std::int32_t stepFor(float ratio, std::uint32_t sampleRate);

// Resamples and adds one voice over `frames` output frames into the
// accumulators (left, right pairs), reading source frames from the plan's
// parts; gains in 1/1024 units. Position and fraction move on unless the
// voice ends (true: the accumulated frames stay).
bool mix(std::int32_t* accumulators, std::int32_t frames, const Area& plan, std::int32_t parts,
         const std::int32_t gains[4], std::int32_t& position, std::int32_t end, std::int32_t loopStart,
         std::int32_t& fraction, std::int32_t step);

// One pass of at most kChunkFrames frames into `output` (interleaved stereo),
// using a channel buffer of 2 x kChannelBufferFrames and a mix buffer of
// 2 x kChunkFrames values.
void mixChannels(std::int16_t* output, std::int32_t frames, std::int16_t* channelBuffer,
                 std::int32_t* mixBuffer);

// The devices' callback: `frames` stereo frames, in passes of at most
// kChunkFrames.
void render(std::int16_t* output, std::int32_t frames);

// Audio output ---------------------------------------------------------------

// An open output device; destroying it closes it.
class Output {
 public:
  virtual ~Output() = default;
  // Once per frame on the main thread: a device that needs the main thread
  // (reopening after a removal, mixing in step with the clock) does it here.
  virtual void pump() {}
};

// Opens the output device; installed by the host.
class OutputFactory {
 public:
  virtual ~OutputFactory() = default;
  // Null when no device can be had.
  virtual std::unique_ptr<Output> openOutput() = 0;
};

// Installs the factory (null: none) and returns the previous one.
OutputFactory* setOutputFactory(OutputFactory* factory);
// Opens the output through the installed factory unless one is open. True
// when an output is open afterwards.
bool initialize_simple();
bool hasOutput();
// The open output's per-frame step.
void pump();
// Closes the open output.
void shutdown();

}  // namespace Jy::Xbox360_::XAudio
