// The SDL output under SDL's dummy driver: it mixes on SDL's audio thread,
// opens again after its device goes away, and the host falls back to the
// capture device where SDL opens nothing.

#include "host/audio/SdlAudioDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "host/audio/AudioOutputs.h"
#include "host/audio/CaptureAudioDevice.h"
#include "jy/audio/SimpleWav.h"
#include "jy/io/InputStream.h"
#include "tools/sfx/WavWriter.h"

namespace {

namespace XAudio = Jy::Xbox360_::XAudio;
using namespace std::chrono_literals;

// SetUp picks SDL's dummy driver before each test, so open() needs no sound hardware. play()
// encodes the samples as a mono 44100 Hz WAV, loads it into wav and starts voice on it. wav is
// declared before voice, so it is destroyed after voice, and the voice never outlives the data it
// was given.
class SdlAudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { SDL_setenv("SDL_AUDIODRIVER", "dummy", 1); }

  void play(const std::vector<std::int16_t>& samples, bool loop) {
    const std::vector<std::uint8_t> file = JyTool::encodeWav(JyTool::signalOf(1, 44100, samples));
    Jy::MemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
    ASSERT_TRUE(wav.load(stream));
    voice.initialize(wav);
    ASSERT_TRUE(voice.submit(wav, loop));
    voice.start();
  }

  Jy::SimpleWav wav;
  XAudio::SourceVoice voice;
};

// The 3-frame voice is mixed on SDL's thread. Waiting up to 10 s for two more buffers than the
// current count leaves time for it to end, after which it is reusable and its listSlot is back to
// -1.
TEST_F(SdlAudioDeviceTest, MixesOnSdlsThreadUntilTheVoiceEnds) {
  std::string error;
  std::unique_ptr<Host::SdlAudioDevice> device = Host::SdlAudioDevice::open(error);
  ASSERT_NE(device, nullptr) << error;
  play({1, 2, 3}, false);
  // Two buffers later the 3-frame voice has certainly been mixed to its end.
  ASSERT_TRUE(device->waitForFrames(device->framesRendered() + 2 * Host::SdlAudioDevice::kBufferFrames, 10s));
  EXPECT_TRUE(voice.isReusable());
  EXPECT_EQ(voice.listSlot, -1);
}

// A looping one-second voice keeps playing for the whole test. Waiting for one rendered frame
// shows that the callback is running before any removal is sent.
TEST_F(SdlAudioDeviceTest, OpensAgainAfterItsDeviceIsRemovedAndVoicesCarryOn) {
  std::string error;
  std::unique_ptr<Host::SdlAudioDevice> device = Host::SdlAudioDevice::open(error);
  ASSERT_NE(device, nullptr) << error;
  play(std::vector<std::int16_t>(44100, 1000), true);
  ASSERT_TRUE(device->waitForFrames(device->framesRendered() + 1, 10s));

  // Another device's removal means nothing here.
  SDL_Event other{};
  other.type = SDL_AUDIODEVICEREMOVED;
  other.adevice.which = device->deviceId() + 100;
  SDL_PushEvent(&other);
  device->pump();
  EXPECT_EQ(device->reopenCount(), 0);

  // Only a removal naming this device's own id reopens it. The voice keeps the same listSlot and
  // keeps playing through two more buffers.
  SDL_Event removed{};
  removed.type = SDL_AUDIODEVICEREMOVED;
  removed.adevice.which = device->deviceId();
  SDL_PushEvent(&removed);
  device->pump();
  EXPECT_EQ(device->reopenCount(), 1);
  EXPECT_TRUE(device->isOpen());
  const std::int32_t slot = voice.listSlot;
  EXPECT_GE(slot, 0);
  EXPECT_TRUE(voice.isPlaying());
  ASSERT_TRUE(device->waitForFrames(device->framesRendered() + 2 * Host::SdlAudioDevice::kBufferFrames, 10s));
  EXPECT_TRUE(voice.isPlaying());
  EXPECT_EQ(voice.listSlot, slot);
  // Drops any removal events still queued, so they cannot reach a later test.
  SDL_FlushEvent(SDL_AUDIODEVICEREMOVED);
}

// A headless AudioOutputs always gives the capture device. A windowed one falls back to it when
// SDL cannot open the named driver, and it records SDL's error. The same object opens the SDL
// device once the driver is dummy again, which is the setting the test leaves behind.
TEST(AudioOutputs, HeadlessRunsAndFailedOpensMixIntoTheCaptureDevice) {
  Host::AudioOutputs headless(true);
  std::unique_ptr<XAudio::Output> output = headless.openOutput();
  EXPECT_NE(dynamic_cast<Host::CaptureAudioDevice*>(output.get()), nullptr);

  SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Host::AudioOutputs windowed(false);
  output = windowed.openOutput();
  EXPECT_NE(dynamic_cast<Host::CaptureAudioDevice*>(output.get()), nullptr);
  EXPECT_FALSE(windowed.sdlError().empty());

  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  output = windowed.openOutput();
  EXPECT_NE(dynamic_cast<Host::SdlAudioDevice*>(output.get()), nullptr);
}

// setOutputFactory returns the factory it replaces, so the test can restore the previous one and
// check that its own was installed. Calling initialize_simple again succeeds, and shutdown removes
// the output. With the previous factory back in place, initialize_simple fails.
TEST(AudioOutputs, TheMixerOpensItsOutputOnceThroughTheInstalledFactory) {
  Host::AudioOutputs outputs(true);
  EXPECT_FALSE(XAudio::hasOutput());
  XAudio::OutputFactory* previous = XAudio::setOutputFactory(&outputs);
  EXPECT_TRUE(XAudio::initialize_simple());
  EXPECT_TRUE(XAudio::initialize_simple());
  EXPECT_TRUE(XAudio::hasOutput());
  XAudio::pump();
  XAudio::shutdown();
  EXPECT_FALSE(XAudio::hasOutput());
  EXPECT_EQ(XAudio::setOutputFactory(previous), &outputs);
  EXPECT_FALSE(XAudio::initialize_simple());
}

}  // namespace
