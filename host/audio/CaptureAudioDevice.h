#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "jy/audio/XAudio.h"
#include "jy/core/Time.h"

namespace Host {

// The mixer's output where no sound card plays: headless runs, machines
// without sound, SDL failing to open one. It mixes on the calling thread,
// either when pulled (tests, the sfx tool) or once per frame as far as the
// engine clock has moved (round(elapsed x 44,100) frames in all, so no
// frame's rounding drifts), and optionally writes what it mixed to a
// 16-bit stereo 44,100 Hz WAV file.
class CaptureAudioDevice final : public Jy::Xbox360_::XAudio::Output {
 public:
  enum class Pace {
    // Only pull() mixes.
    pulled,
    // pump() mixes the frames the engine clock has moved since the device
    // opened.
    clock,
  };

  // `wavPath` empty: the mix is not kept.
  explicit CaptureAudioDevice(Pace pace, std::string wavPath = std::string());
  // Finishes the WAV file.
  ~CaptureAudioDevice() override;
  CaptureAudioDevice(const CaptureAudioDevice&) = delete;
  CaptureAudioDevice& operator=(const CaptureAudioDevice&) = delete;

  // True while the WAV file is being written without a failure.
  bool isWriting() const { return file_ != nullptr && !writeFailed_; }
  const std::string& wavPath() const { return wavPath_; }

  // Mixes `frames` stereo frames now, into `output` when given (2 x frames
  // values), and into the file when writing one.
  void pull(std::int16_t* output, std::int32_t frames);
  void pull(std::int32_t frames) { pull(nullptr, frames); }
  void pump() override;

  std::int64_t framesMixed() const { return framesMixed_; }

  // Writes the file's sizes and closes it; false with the reason when the
  // file could not be created or a write failed. Further mixing is no longer
  // written. True at once without a file.
  bool finish(std::string& error);

 private:
  void write(const std::int16_t* samples, std::int32_t frames);

  Pace pace_;
  std::string wavPath_;
  std::FILE* file_ = nullptr;
  bool writeFailed_ = false;
  std::int64_t bytesWritten_ = 0;
  std::int64_t framesMixed_ = 0;
  Jy::BigTime origin_;
};

}  // namespace Host
