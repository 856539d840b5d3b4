/*
 * Opens the mixer's output: SDL unless the run is headless, otherwise a capture device paced by
 * the engine clock.
 */
#include "host/audio/AudioOutputs.h"

#include "host/audio/CaptureAudioDevice.h"
#include "host/audio/SdlAudioDevice.h"
#include "jy/core/Log.h"

namespace Host {

std::unique_ptr<Jy::Xbox360_::XAudio::Output> AudioOutputs::openOutput() {
  // Cleared on each open, so sdlError() only reports why this attempt fell back.
  sdlError_.clear();
  if (!headless_) {
    if (std::unique_ptr<SdlAudioDevice> device = SdlAudioDevice::open(sdlError_)) return device;
    JY_LOG(Jy::log_jy, Jy::logWarning, "No sound output (%n); sound is mixed silently",
           Jy::PureString(sdlError_.c_str()));
  }
  return std::make_unique<CaptureAudioDevice>(CaptureAudioDevice::Pace::clock);
}

}  // namespace Host
