/*
 * Owns SDL's audio and event subsystems and one playback device. The device's callback runs on
 * SDL's audio thread and renders the mixer straight into SDL's buffer. open starts the subsystems,
 * opens the device and adds an event watch that flags the device's removal. pump, on the main
 * thread, reopens a removed device. The destructor undoes each of these steps only if it happened.
 */
#include "host/audio/SdlAudioDevice.h"

#include "jy/core/Log.h"

namespace Host {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(std::string& error) {
  // Made before anything starts, so that on a later failure its destructor quits whatever was
  // started.
  std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
  if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  device->subsystemStarted_ = true;
  if (!device->openDevice(error)) return nullptr;
  // Added only once the device is open, so watch has an id to compare removals against.
  SDL_AddEventWatch(&SdlAudioDevice::watch, device.get());
  device->watching_ = true;
  return device;
}

SdlAudioDevice::~SdlAudioDevice() {
  if (watching_) SDL_DelEventWatch(&SdlAudioDevice::watch, this);
  closeDevice();
  if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
}

bool SdlAudioDevice::openDevice(std::string& error) {
  SDL_AudioSpec wanted{};
  wanted.freq = Jy::Xbox360_::XAudio::kOutputRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = kBufferFrames;
  wanted.callback = &SdlAudioDevice::fill;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to what the hardware takes.
  const SDL_AudioDeviceID opened = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (opened == 0) {
    error = SDL_GetError();
    return false;
  }
  device_.store(opened);
  // SDL opens devices paused; fill is called only after this unpause.
  SDL_PauseAudioDevice(opened, 0);
  return true;
}

void SdlAudioDevice::closeDevice() {
  // The id is cleared before closing, so watch no longer matches a removal of the closed device.
  const SDL_AudioDeviceID open = device_.exchange(0);
  if (open != 0) SDL_CloseAudioDevice(open);
}

void SdlAudioDevice::pump() {
  if (!removed_.load()) return;
  closeDevice();
  std::string error;
  if (!openDevice(error)) return;
  // After a failed reopen removed_ stays true, so each later pump tries again.
  removed_.store(false);
  ++reopens_;
  JY_LOG(Jy::log_jy, Jy::logInfo, "Sound output opened again after its device went away");
}

void SDLCALL SdlAudioDevice::fill(void* self, Uint8* stream, int length) {
  auto* device = static_cast<SdlAudioDevice*>(self);
  // A frame is two 16-bit samples, 4 bytes, so a 1,024-byte buffer is 256 frames.
  const int frames = length / 4;
  Jy::Xbox360_::XAudio::render(reinterpret_cast<std::int16_t*>(stream), frames);
  {
    // Raised under the lock, so a waiter between its predicate check and its wait cannot miss the
    // notify.
    std::lock_guard<std::mutex> lock(device->renderedLock_);
    device->framesRendered_.fetch_add(static_cast<std::uint64_t>(frames));
  }
  device->renderedSignal_.notify_all();
}

int SDLCALL SdlAudioDevice::watch(void* self, SDL_Event* event) {
  auto* device = static_cast<SdlAudioDevice*>(self);
  if (event->type == SDL_AUDIODEVICEREMOVED && event->adevice.iscapture == 0 &&
      event->adevice.which == device->device_.load()) {
    device->removed_.store(true);
  }
  return 1;
}

bool SdlAudioDevice::waitForFrames(std::uint64_t frames, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(renderedLock_);
  return renderedSignal_.wait_for(lock, timeout, [&] { return framesRendered_.load() >= frames; });
}

}  // namespace Host
