#pragma once

#include <memory>
#include <string>

#include "jy/audio/XAudio.h"

namespace Host {

// The hook the host installs for the mixer: which device the game's sound
// plays through. A windowed run plays through SDL; a headless run, and a
// run where SDL opens no device, mixes into the capture device in step with
// the engine clock, so voices still end as they would on a speaker.
//
//     Host::AudioOutputs outputs(options.headless);
//     auto* previous = Jy::Xbox360_::XAudio::setOutputFactory(&outputs);
//     ... the sound manager's initialize opens the output ...
//     Jy::Xbox360_::XAudio::shutdown();
//     Jy::Xbox360_::XAudio::setOutputFactory(previous);
class AudioOutputs final : public Jy::Xbox360_::XAudio::OutputFactory {
 public:
  explicit AudioOutputs(bool headless) : headless_(headless) {}

  std::unique_ptr<Jy::Xbox360_::XAudio::Output> openOutput() override;

  // Why SDL did not open, after a fallback; empty otherwise.
  const std::string& sdlError() const { return sdlError_; }

 private:
  bool headless_;
  std::string sdlError_;
};

}  // namespace Host
