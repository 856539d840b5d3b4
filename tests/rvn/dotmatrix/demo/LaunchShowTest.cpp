// The demo game's launch show, headless on the virtual clock: the player
// launches the ball, the plunger shoots it up the lane, and as it leaves the
// lane sensor the display plays the launch animation with its subtitle and
// the voice-over starts on the animation's sound frame. What the display
// shows is read from its present buffer after every frame, what sounds from
// the WAV file the capture device mixes frame by frame.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/audio/CaptureAudioDevice.h"
#include "rvn/RVNInterface.h"
#include "rvn/TableScriptTypes.h"
#include "rvn/balls/LauncherBase.h"
#include "rvn/sensor/VXSensor.h"
#include "sound/SfxManager.h"
#include "tests/rvn/balls/DemoGameTable.h"
#include "tests/rvn/dotmatrix/demo/DemoDisplayPictures.h"
#include "tests/sound/support/TestWaves.h"
#include "tests/vornix/stock/StockTestSupport.h"
#include "tools/demotable/DemoTable.h"
#include "tools/dmd/DotMatrixDump.h"
#include "vornix/VXInterface.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr std::int32_t kSamplesPerFrame = 735;  // 44,100 Hz
// The game frames a movie frame stays on show: 60 / 15.
constexpr std::int32_t kFramesPerPicture = 4;

std::filesystem::path Root() {
  return std::filesystem::path(::testing::TempDir()) / ("demo_launch_show_" + std::to_string(getpid()));
}

std::string PlayfieldGame(std::string) { return DemoTable::gameScript(1, true); }

// What one present buffer shows: the movie frame by the length of the lit
// bar across rows 4 to 15 (-1 for none: the score display shows, which the
// score display's test reads), and with a movie frame the lit dots below
// the bar (the subtitle's).
struct Shown {
  std::int32_t frame = -1;
  std::int32_t subtitleDots = 0;
  bool operator==(const Shown&) const = default;
};

Shown Read(const JyTool::DotMatrixPicture& picture) {
  Shown shown;
  shown.frame = DemoDisplay::MovieFrameOn(picture);
  if (shown.frame < 0) return shown;
  for (std::int32_t y = 16; y < 32; ++y) {
    for (std::int32_t x = 0; x < 128; ++x) shown.subtitleDots += picture.at(x, y) == 2 ? 1 : 0;
  }
  return shown;
}

// The lit dots of the subtitle's glyphs.
std::int32_t SubtitleDots() {
  std::int32_t dots = 0;
  for (const char c : std::string(DemoTable::launchSubtitle)) {
    for (const JyTool::DotMatrixGlyphArt& glyph : DemoTable::subtitleFont().glyphs) {
      if (glyph.code != static_cast<std::uint16_t>(c)) continue;
      for (const std::uint8_t dot : glyph.picture.dots) dots += dot == 2 ? 1 : 0;
    }
  }
  return dots;
}

// The 16-bit stereo samples of a WAV file the capture device wrote.
std::vector<std::int16_t> ReadMix(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples;
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
    samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                (static_cast<std::uint8_t>(bytes[i + 1]) << 8)));
  }
  return samples;
}

// The loudest sample of one game frame's share of the mix.
std::int32_t Peak(const std::vector<std::int16_t>& mix, std::int32_t frame) {
  std::int32_t peak = 0;
  const std::size_t first = static_cast<std::size_t>(frame) * kSamplesPerFrame * 2;
  for (std::size_t i = first; i < first + kSamplesPerFrame * 2 && i < mix.size(); ++i) {
    const std::int32_t v = mix[i];
    peak = std::max(peak, v < 0 ? -v : v);
  }
  return peak;
}

class LaunchShow : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    RegisterTableScriptTypes();
    // The kickers' points are written as the program's host interface writes them.
    VXInterface::CreateInterface<RVNInterface>();
    if (!sfxManager.isInitialized()) sfxManager.initialize(44, 6, 4);
    sfxManager.addSearchPath(Jy::PureString(sounds.c_str()));
  }
  void TearDown() override {
    game.reset();
    VXInterface::DestroyInterface();
    for (std::int32_t i = 0; i < sfxManager.voiceCount(); ++i) {
      if (sfxManager.node(i).type != SfxManager::typeFree) sfxManager.node(i).stop();
    }
    sfxManager.process(0.0f);
    SoundTest::dropQueuedWaves();
    sfxManager.removeSearchPath(Jy::PureString(sounds.c_str()));
  }

  const std::string sounds = (Root() / "sfx").string() + "/";
  const std::string mixPath = (Root().string() + "_mix.wav");
  std::unique_ptr<Host::CaptureAudioDevice> capture =
      std::make_unique<Host::CaptureAudioDevice>(Host::CaptureAudioDevice::Pace::pulled, mixPath);
  std::unique_ptr<BallsTest::DemoGameRig> game;
};

TEST_P(LaunchShow, TheAnimationItsSubtitleAndItsVoiceOverPlayInStep) {
  const bool subtitles = GetParam();
  game = std::make_unique<BallsTest::DemoGameRig>(Root(), &PlayfieldGame);
  ASSERT_TRUE(game->Ok()) << game->error;
  game->table->SetSubtitles(subtitles);
  PlayTable& host = *game->table->GetHost();

  // Frame by frame, the picture on show and the frame's share of the mix.
  std::vector<Shown> shown;
  const auto frame = [&] {
    game->Frame(kFrame);
    capture->pull(kSamplesPerFrame);
    shown.push_back(Read(JyTool::pictureOfBuffer(host.dotMatrixDevice.presentBuffer())));
  };
  for (int i = 0; i < 30; ++i) frame();
  ASSERT_TRUE(StockTest::Call(game->Get<LauncherBase>("launcher"), "launchManual"));
  for (int i = 0; i < 400; ++i) frame();
  std::string error;
  ASSERT_TRUE(capture->finish(error)) << error;
  const std::vector<std::int16_t> mix = ReadMix(mixPath);
  std::filesystem::remove(mixPath);
  ASSERT_EQ(mix.size(), shown.size() * kSamplesPerFrame * 2);

  // The show starts once, with the movie's first frame.
  std::int32_t start = -1;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(shown.size()) && start < 0; ++i) {
    if (shown[static_cast<std::size_t>(i)].frame != -1) start = i;
  }
  ASSERT_GE(start, 30) << "the launched ball leaves the lane";
  const std::int32_t pictures = DemoTable::launchFrames * kFramesPerPicture;
  ASSERT_LT(start + pictures + 30, static_cast<std::int32_t>(shown.size()));
  for (std::int32_t i = 0; i < start; ++i) EXPECT_EQ(shown[static_cast<std::size_t>(i)], Shown{}) << i;
  // Every movie frame for its time over the score display, the subtitle
  // under it while subtitles are on, then the score display again. The
  // step that reaches the movie's end still shows its last frame; the next
  // finds it ended.
  const std::int32_t subtitle = subtitles ? SubtitleDots() : 0;
  for (std::int32_t k = 0; k < pictures + 30; ++k) {
    const std::int32_t picture = std::min(k / kFramesPerPicture, DemoTable::launchFrames - 1);
    const Shown want = k <= pictures ? Shown{picture, subtitle} : Shown{};
    EXPECT_EQ(shown[static_cast<std::size_t>(start + k)], want) << "game frame " << k << " of the show";
  }

  // The ambience plays quietly from the launch on; the voice-over starts in
  // the game frame that shows the sound frame, and the ambience loops on
  // after both.
  const std::int32_t voice = start + DemoTable::launchSoundFrame * kFramesPerPicture;
  for (std::int32_t i = 0; i < voice; ++i) EXPECT_LT(Peak(mix, i), 2000) << i;
  for (std::int32_t i = start; i < voice; ++i) EXPECT_GT(Peak(mix, i), 200) << i;
  EXPECT_GT(Peak(mix, voice), 4000);
  // 2 s on, longer than its wave, while the ball is still out.
  EXPECT_GT(Peak(mix, start + 120), 200);
  EXPECT_LT(Peak(mix, start + 120), 2000);
  // The ball has drained and the next waits in the ball house: the drain
  // stopped the ambience.
  EXPECT_EQ(game->Get<VXSensor>("house")->Inside(), 1u);
  EXPECT_EQ(Peak(mix, static_cast<std::int32_t>(shown.size()) - 1), 0);
}

INSTANTIATE_TEST_SUITE_P(Subtitles, LaunchShow, ::testing::Bool());

}  // namespace
