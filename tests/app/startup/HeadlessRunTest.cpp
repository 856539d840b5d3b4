#include "app/startup/HostApp.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/startup/ProgramRun.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "app/startup/InitAppObject.h"
#include "host/HeadlessSurface.h"
#include "jy/core/EngineClock.h"
#include "menu/GUIStarterObject.h"
#include "platformlib/core/Event.h"
#include "platformlib/system/System.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"
#include "tests/support/GlTestSupport.h"
#include "tests/support/RealDeadline.h"
#include "vornix/VXTarget.h"

namespace {

Host::Options headlessOptions(std::uint64_t frames, int width, int height) {
  Host::Options options;
  options.headless = true;
  options.headlessByChoice = true;
  options.frameLimitGiven = true;
  options.frames = frames;
  options.width = width;
  options.height = height;
  return options;
}

TEST(HeadlessRun, ReachesTheMenuStarterThroughEveryStartUpStep) {
  // Less than the starter's two seconds: the run ends in the starter.
  Host::Options options = headlessOptions(40, 48, 64);
  options.frameTimesMicroseconds = {16667, 50000};
  sRunSummary summary;
  std::string error;
  ASSERT_TRUE(runApplication(options, summary, error)) << error;
  EXPECT_TRUE(summary.headless);
  EXPECT_EQ(summary.frames, 40u);
  EXPECT_EQ(summary.endReason, Host::DisplayLink::EndReason::frameLimit);
  EXPECT_STREQ(summary.gameState, "menu starter");
  EXPECT_GE(summary.startupSteps, InitAppObject::StepCount);
  EXPECT_STREQ(summary.lastStartupStep, "ChangeGameFlow");
  EXPECT_GT(summary.starterFrames, 0u);
  // The frame times alternate: the last of 40 frames is a 50 ms one.
  EXPECT_NEAR(summary.lastFrameTime, 0.05f, 1e-5f);
  const std::string text = describeRun(summary);
  EXPECT_NE(text.find("headless run of 40 frames"), std::string::npos) << text;
  EXPECT_NE(text.find("game state: menu starter"), std::string::npos) << text;
  EXPECT_EQ(text.find("screenshot"), std::string::npos) << text;
  // The run leaves no state behind for the end of the process.
  EXPECT_EQ(gameFlow.current(), nullptr);
  EXPECT_FALSE(gameFlow.isChanging());
  // The start-up registered the classes table scripts name.
  VXTypeInitializer::Get().InitializeTypes();
  for (const char* type : {"Light", "LampHandlerX4", "GlobalLampOnOffHandler", "Sample", "JukeBox",
                           "PositionedPlay", "DotMatrix", "TablePyhicsDescriptor", "NudgeManager",
                           "ScoreBoard", "OperatorMenu", "SettingsHandler"}) {
    VXTargetDesc* desc = nullptr;
    std::int32_t size = 0;
    EXPECT_TRUE(VXTarget::FindType(Jy::PureString(type), desc, size)) << type;
  }
}

// Counts the calls of an event without arguments.
struct Counter {
  int count = 0;
  void onEvent() { ++count; }
};

TEST(HeadlessRun, WindowHappeningsReachTheDelegateAsTheApplicationsLifeCycle) {
  Jy::ScopedVirtualClock clock(Jy::BigTime::fromSeconds(1));
  Host::Session session;
  std::string error;
  ASSERT_TRUE(Host::openSession(headlessOptions(10, 40, 30), session, error)) << error;
  HostTest::InstalledWindow window(session.surface.get());
  HostAppPlatform platform(session);
  AppDelegate delegate(platform);
  platform.SetDelegate(&delegate);
  delegate.didFinishLaunching();
  EXPECT_FALSE(session.displayLink->paused());

  Counter background, foreground;
  PlatformLib::System& system = *PlatformLib::System::Get();
  PlatformLib::EventHandler<void()> onBackground(
      system.OnBackground, Jy::Delegate<void()>::create<Counter, &Counter::onEvent>(background));
  PlatformLib::EventHandler<void()> onForeground(
      system.OnForeground, Jy::Delegate<void()>::create<Counter, &Counter::onEvent>(foreground));

  using Kind = Host::HostEvent::Kind;
  Host::LifecycleMapper mapper(platform, 40, 30);
  mapper.apply({Kind::focusGained});
  delegate.tick();
  EXPECT_EQ(delegate.GetOrientation(), 0);  // wider than high
  // Minimised while focused: resign, then background; the link stops.
  mapper.apply({Kind::minimized});
  EXPECT_TRUE(session.displayLink->paused());
  EXPECT_FALSE(delegate.HasDisplayLink());
  EXPECT_EQ(background.count, 1);
  mapper.apply({Kind::restored});
  mapper.apply({Kind::focusGained});
  EXPECT_FALSE(session.displayLink->paused());
  EXPECT_TRUE(delegate.HasDisplayLink());
  EXPECT_EQ(foreground.count, 1);

  // A new shape: the next tick takes the portrait orientation and size.
  auto* surface = dynamic_cast<Host::HeadlessSurface*>(session.surface.get());
  ASSERT_NE(surface, nullptr);
  ASSERT_TRUE(surface->resize(30, 50));
  mapper.apply({Kind::resized, 30, 50});
  clock.advanceMilliseconds(16);
  delegate.tick();
  EXPECT_EQ(delegate.GetOrientation(), 1);
  EXPECT_EQ(displayManager.mWidth, 30);
  EXPECT_EQ(displayManager.mHeight, 50);
  EXPECT_EQ(displayManager.mDisplay->width(), 30);
  EXPECT_EQ(displayManager.mDisplay->height(), 50);

  mapper.apply({Kind::quit});
  EXPECT_TRUE(mapper.terminated());
  // Leave the game flow without a change under way for whoever runs next.
  for (const JyTest::RealDeadline deadline; !deadline.passed() && gameFlow.isChanging();) delegate.tick();
  EXPECT_FALSE(gameFlow.isChanging());
  gameFlow.release();
  releaseDisplayGraphics();
}

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "pinball_run_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The program kept its profile and caches under the run's own home.
    const std::string command = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  // Runs the program with the arguments; its output lands in `output`.
  int run(const std::string& arguments, std::string& output) {
    return ::ProgramRun::runPinball(arguments, dir_ + "/out.txt", output);
  }

  std::string dir_;
};

TEST_F(ProgramRun, RendersWithoutADisplayAndWritesThePngOfTheLastFrame) {
  const std::string shot = dir_ + "/shot.png";
  std::string output;
  // Within the starter's two seconds.
  ASSERT_EQ(run("--frames 100 --size 64x40 --screenshot '" + shot + "'", output), 0) << output;
  EXPECT_NE(output.find("headless run of 100 frames"), std::string::npos) << output;
  EXPECT_NE(output.find("screenshot: " + shot), std::string::npos) << output;
  EXPECT_NE(output.find("game state: menu starter"), std::string::npos) << output;

  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(shot.c_str(), &width, &height, &channels, 4);
  ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 40);
  // The starter's colour everywhere: it drew the last frame.
  const unsigned char r = (cGUIStarterObject::kClearColour >> 16) & 0xFF;
  const unsigned char g = (cGUIStarterObject::kClearColour >> 8) & 0xFF;
  const unsigned char b = cGUIStarterObject::kClearColour & 0xFF;
  int wrong = 0;
  for (int i = 0; i < width * height; ++i) {
    if (pixels[i * 4] != r || pixels[i * 4 + 1] != g || pixels[i * 4 + 2] != b || pixels[i * 4 + 3] != 255)
      ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  stbi_image_free(pixels);
}

TEST_F(ProgramRun, TheTableListHoldsTheInstalledDemoTableAndTheCatalogue) {
  // The build writes the catalogue packages into the program's folder and
  // installs the demo table there with its two skins.
  std::string output;
  ASSERT_EQ(run("--headless --frames 20 --size 20x30", output), 0) << output;
  const auto has = [&output](const std::string& text) { return output.find(text) != std::string::npos; };
  EXPECT_TRUE(has("pinball: table list: 7 tables\n")) << output;
  // In menu order: the group, the installed demo table (a base table that
  // plays its classic skin until the player chooses) and its skins, then the
  // tables not installed (GUI index + 2048) with their states from the
  // catalogue.
  const char* const lines[] = {
      "pinball: table list: 16777216 \"Classic tables\" state 3 index 0, in the catalogue, group\n",
      "pinball: table list: 90 \"Demo Table\" state 6 index 1, installed, in the catalogue, skins 94 95 "
      "(active "
      "94)\n",
      "pinball: table list: 94 \"Demo Table\" state 6 index 94, installed, skin of 90\n",
      "pinball: table list: 95 \"Demo Table Night\" state 6 index 95, installed, skin of 90\n",
      "pinball: table list: 91 \"Harbour Lights\" state 2 index 2050, in the catalogue, new\n",
      "pinball: table list: 92 \"Night Shift\" state 3 index 2051, in the catalogue\n",
      "pinball: table list: 93 \"Moon Base\" state 1 index 2052, in the catalogue\n",
  };
  std::size_t at = 0;
  for (const char* line : lines) {
    const std::size_t found = output.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << output;
    if (found != std::string::npos) at = found;
  }
}

TEST_F(ProgramRun, TheFirstFramesOfTheStartUpAreWhite) {
  const std::string shot = dir_ + "/shot.png";
  std::string output;
  // Three frames: the start-up object at best has just begun.
  ASSERT_EQ(run("--headless --frames 3 --size 20x30 --screenshot=" + shot, output), 0) << output;
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(shot.c_str(), &width, &height, &channels, 4);
  ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
  EXPECT_EQ(width, 20);
  EXPECT_EQ(height, 30);
  int white = 0;
  for (int i = 0; i < width * height * 4; ++i) white += pixels[i] == 255;
  EXPECT_EQ(white, width * height * 4);
  stbi_image_free(pixels);
}

// A picture asked for past a replay's length is refused once the
// recording is read, whether the recording names its length or holds no
// input at all (then the run's default length holds).
TEST_F(ProgramRun, APictureAskedPastAReplaysLengthIsRefused) {
  struct Case {
    const char* recording;
    const char* frame;
    const char* says;
  };
  const Case cases[] = {
      {"pinball-input 2\n# frames 10\n", "10", "past the 10 frames the recording"},
      {"pinball-input 2\n", "200", "past the 60 frames the recording"},
  };
  for (const Case& c : cases) {
    const std::string input = dir_ + "/input.txt";
    std::ofstream(input, std::ios::binary) << c.recording;
    std::string output;
    EXPECT_NE(run("--headless --size 64x40 --input '" + input + "' --screenshot '" + dir_ +
                      "/shot.png' --screenshot-at " + c.frame,
                  output),
              0)
        << c.recording << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << c.recording << output;
  }
}

TEST_F(ProgramRun, BadArgumentsAreRefusedWithTheUsage) {
  std::string output;
  EXPECT_EQ(run("--frames -1", output), 2);
  EXPECT_NE(output.find("--frames"), std::string::npos) << output;
  EXPECT_NE(output.find("usage: pinball"), std::string::npos) << output;
  EXPECT_EQ(run("--help", output), 0);
  EXPECT_NE(output.find("--frame-time"), std::string::npos) << output;
}

}  // namespace
