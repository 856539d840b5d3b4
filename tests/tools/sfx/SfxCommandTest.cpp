// The sfx command, run as a program: the files it makes read back in the
// form asked for, and "render" writes what the engine's mixer makes of the
// same timed plays.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/CaptureAudioDevice.h"
#include "jy/audio/OggVorbis.h"
#include "jy/audio/SimpleWav.h"
#include "jy/audio/XAudio.h"
#include "jy/io/InputStream.h"
#include "tests/jy/io/TempFolder.h"

namespace {

namespace XAudio = Jy::Xbox360_::XAudio;

// Exit status of the sfx command, or -1 when it did not exit normally; its output is discarded.
int run(const std::string& arguments) {
  const std::string command = std::string(SFX_COMMAND) + " " + arguments + " > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Single quotes keep the shell from splitting a temporary path that holds spaces.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

// A file's bytes and the wave or stream read from them.
struct Sound {
  std::string bytes;
  Jy::SimpleWav wav;
  Jy::OggVorbis ogg;
  // Set only when the WAV reader refused the bytes and the Ogg reader took them.
  bool isOgg = false;

  explicit Sound(std::string fileBytes) : bytes(std::move(fileBytes)) {
    Jy::MemoryInputStream asWav(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    if (wav.load(asWav)) return;
    // A fresh stream, so the Ogg attempt starts at the first byte whatever the WAV attempt read.
    Jy::MemoryInputStream asOgg(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    isOgg = ogg.load(asOgg);
    // Bytes that neither reader takes fail the test here.
    EXPECT_TRUE(isOgg);
  }
};

TEST(SfxCommand, MakesWavesInEveryFormTheReaderTakes) {
  JyTest::TempFolder temp;
  struct Case {
    const char* options;
    bool stereo;
    bool adpcm;
    std::int32_t loopStart;
  };
  const Case cases[] = {
      {"--form pcm16 --rate 22050 --seconds 0.1", false, false, -1},
      {"--form pcm8 --channels 2 --rate 22050 --seconds 0.1 --wave square", true, false, -1},
      {"--form ext16 --rate 22050 --seconds 0.1 --wave noise --seed 7", false, false, -1},
      {"--form ext8 --rate 22050 --seconds 0.1 --loop 40", false, false, 40},
      {"--form adpcm --rate 22050 --seconds 0.1 --block-align 128", false, true, -1},
      {"--form adpcm --channels 2 --rate 22050 --seconds 0.1 --wave sweep --loop 2000", true, true, 2000},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(run("wav " + quoted(temp / "out.wav") + " " + c.options), 0) << c.options;
    Sound sound(temp.read("out.wav"));
    ASSERT_FALSE(sound.isOgg) << c.options;
    EXPECT_EQ(sound.wav.stereo, c.stereo) << c.options;
    EXPECT_EQ(sound.wav.isAdpcm(), c.adpcm) << c.options;
    EXPECT_EQ(sound.wav.sampleRate, 22050u) << c.options;
    EXPECT_EQ(sound.wav.loopStart, c.loopStart) << c.options;
    // ADPCM fills its last block up.
    if (c.adpcm) {
      // 0.1 seconds at 22050 Hz is 2205 frames; ADPCM may add up to one block less one frame.
      EXPECT_GE(sound.wav.frames, 2205) << c.options;
      EXPECT_LT(sound.wav.frames, 2205 + sound.wav.samplesPerBlock) << c.options;
    } else {
      EXPECT_EQ(sound.wav.frames, 2205) << c.options;
    }
  }
  ASSERT_EQ(
      run("ogg " + quoted(temp / "out.ogg") + " --channels 2 --rate 44100 --seconds 0.25 --quality 0.2"), 0);
  Sound ogg(temp.read("out.ogg"));
  ASSERT_TRUE(ogg.isOgg);
  EXPECT_EQ(ogg.ogg.channels, 2);
  // 0.25 seconds at 44100 Hz is exactly 11025 frames.
  EXPECT_EQ(ogg.ogg.frames, 11025);
}

TEST(SfxCommand, RenderWritesWhatTheMixerMakesOfTheSamePlays) {
  JyTest::TempFolder temp;
  ASSERT_EQ(run("wav " + quoted(temp / "hit.wav") + " --form adpcm --rate 22050 --seconds 0.2"), 0);
  ASSERT_EQ(run("ogg " + quoted(temp / "hum_LOOP.ogg") + " --channels 2 --seconds 0.1 --wave sweep"), 0);
  ASSERT_EQ(
      run("wav " + quoted(temp / "tick.wav") + " --form pcm8 --rate 11025 --seconds 0.05 --wave square"), 0);
  ASSERT_EQ(run("render " + quoted(temp / "mix.wav") + " 0.5 0 " + quoted(temp / "hit.wav") + " 1 0.1 " +
                quoted(temp / "hum_LOOP.ogg") + " 0.5 0.25 " + quoted(temp / "tick.wav") + " 2"),
            0);
  Sound mix(temp.read("mix.wav"));
  ASSERT_FALSE(mix.isOgg);
  ASSERT_TRUE(mix.wav.stereo);
  // 22050 stereo frames for 0.5 seconds means 44100 frames a second, so the start times 0, 0.1 and
  // 0.25 become frames 0, 4410 and 11025 below.
  ASSERT_EQ(mix.wav.frames, 22050);

  // The same plays, mixed here.
  Sound hit(temp.read("hit.wav")), hum(temp.read("hum_LOOP.ogg")), tick(temp.read("tick.wav"));
  XAudio::SourceVoice hitVoice, humVoice, tickVoice;
  Host::CaptureAudioDevice capture(Host::CaptureAudioDevice::Pace::pulled);
  std::vector<std::int16_t> expected(2 * 22050);
  hitVoice.initialize(hit.wav);
  ASSERT_TRUE(hitVoice.submit(hit.wav, false));
  hitVoice.start();
  // Hit alone up to frame 4410; the buffer is interleaved stereo, so the next offset is 2 * 4410
  // samples.
  capture.pull(expected.data(), 4410);
  humVoice.initialize(hum.ogg);
  // The hum is submitted looping, and the exact comparison below needs the command's mix to loop
  // it too.
  ASSERT_TRUE(humVoice.submit(hum.ogg, true));
  humVoice.setVolume(0.5f);
  humVoice.start();
  capture.pull(expected.data() + 2 * 4410, 11025 - 4410);
  tickVoice.initialize(tick.wav);
  ASSERT_TRUE(tickVoice.submit(tick.wav, false));
  // Volumes 1, 0.5 and 2 match the numbers after each file on the render line.
  tickVoice.setVolume(2.0f);
  tickVoice.start();
  capture.pull(expected.data() + 2 * 11025, 22050 - 11025);

  const auto* written = reinterpret_cast<const std::int16_t*>(mix.wav.data);
  std::int32_t loud = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(written[i], expected[i]) << i;
    loud += expected[i] != 0;
  }
  // Over 20000 of the 44100 samples are nonzero, so the match is not two silent buffers agreeing.
  EXPECT_GT(loud, 20000);
}

TEST(SfxCommand, RefusesWhatItCannotDo) {
  JyTest::TempFolder temp;
  temp.write("text.wav", "not a sound at all");
  const std::string out = quoted(temp / "out.wav");
  struct Case {
    std::string arguments;
    int status;
  };
  // Status 2 marks arguments the command rejects, 1 a failure with valid arguments: an unwritable
  // folder, a file that is no sound, a missing file.
  const Case cases[] = {
      {"", 2},
      {"sing " + out, 2},
      {"wav " + out + " --form mp3", 2},
      {"wav " + out + " --channels 3", 2},
      {"wav " + out + " --seconds", 2},
      {"wav " + out + " --form adpcm --block-align 8", 2},
      {"wav " + quoted(temp / "no/such/folder.wav"), 1},
      {"render " + out + " 1 0 " + quoted(temp / "text.wav"), 2},
      {"render " + out + " 1 0 " + quoted(temp / "text.wav") + " 1", 1},
      {"render " + out + " 1 0 " + quoted(temp / "missing.wav") + " 1", 1},
      {"render " + out + " -1", 2},
      {"play " + quoted(temp / "text.wav"), 1},
      {"play", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.arguments), c.status) << c.arguments;
}

}  // namespace
