#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "jy/audio/XAudio.h"

namespace Host {

// The mixer playing through SDL's default output: 44,100 Hz, signed 16-bit
// in the machine's order, stereo, 256-frame buffers; SDL's audio thread
// calls the mixer. A removed device (SDL_AUDIODEVICEREMOVED) interrupts the
// sound as a phone's audio session interruption does: the device is opened
// again on the main thread's next pump, and the voices carry on where they
// were.
class SdlAudioDevice final : public Jy::Xbox360_::XAudio::Output {
 public:
  static constexpr int kBufferFrames = 256;

  // Null, with SDL's reason in `error`, when no device opens.
  static std::unique_ptr<SdlAudioDevice> open(std::string& error);
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  // Opens the device again after a removal; while that fails it is tried
  // again on later pumps.
  void pump() override;

  bool isOpen() const { return device_.load() != 0; }
  SDL_AudioDeviceID deviceId() const { return device_.load(); }
  // Times the device was opened again after a removal.
  std::int32_t reopenCount() const { return reopens_; }
  // Frames the mixer has rendered for SDL so far.
  std::uint64_t framesRendered() const { return framesRendered_.load(); }
  // Blocks until SDL has taken at least `frames` frames in all, or the
  // timeout passes; true in the first case.
  bool waitForFrames(std::uint64_t frames, std::chrono::milliseconds timeout);

 private:
  SdlAudioDevice() = default;
  bool openDevice(std::string& error);
  void closeDevice();
  static void SDLCALL fill(void* self, Uint8* stream, int length);
  static int SDLCALL watch(void* self, SDL_Event* event);

  // Read by the event watch on whichever thread reports a removal.
  std::atomic<SDL_AudioDeviceID> device_{0};
  bool subsystemStarted_ = false;
  bool watching_ = false;
  std::int32_t reopens_ = 0;
  std::atomic<bool> removed_{false};
  std::atomic<std::uint64_t> framesRendered_{0};
  std::mutex renderedLock_;
  std::condition_variable renderedSignal_;
};

}  // namespace Host
