// What the player sees of the demo table beside the table itself, in the
// pictures of the real program: the in-game HUD's dot-matrix display shows
// the device's dots where the HUD layout puts it and nothing at size class
// 0, and a paused table is shaded and comes back as it was. The program
// runs in a child process, this test program started afresh for one
// scenario (the engine starts once per process, and a fork of a process
// whose other threads hold locks may hang), watched after each frame; the
// pictures are its --screenshot-at files.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/flow/GameFlowObject_Table.h"
#include "app/startup/HostApp.h"
#include "content/TableInfo.h"
#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixDisplay.h"
#include "dmd/DotMatrixPalette.h"
#include "host/Options.h"
#include "jy/core/System.h"
#include "menu/GUIPauseMenuObject.h"
#include "menu/hud/InGameGUIHandler.h"
#include "rvn/balls/VXBall.h"
#include "rvn/controller/ControllerInterfaces.h"
#include "rvn/operatormenu/OperatorMenu.h"
#include "rvn/runtime/OnScreenButtons.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/system/DotMatrixHandler.h"
#include "shell/GameFlow.h"
#include "table/Controller.h"
#include "table/PlayTable.h"
#include "table/physics/Ball.h"
#include "tests/app/startup/ProgramRun.h"
#include "tests/app/startup/SelfChild.h"
#include "tests/rvn/dotmatrix/demo/DemoDisplayPictures.h"
#include "tests/support/PictureFile.h"
#include "tools/demotable/DemoTable.h"

namespace {

using Rgb = std::array<int, 3>;

// What the child runs: the program's options and what it does after each
// frame.
struct Scenario {
  Host::Options options;
  FrameObserver afterFrame;
  // Run in the program's folder, with the menus' packages (the HUD among
  // them); without, the table's menu has no layers and pauses under the
  // host's own shade.
  bool withMenus = true;
};
using ScenarioMaker = std::function<Scenario(const std::string& dir)>;
std::map<std::string, ScenarioMaker>& scenarios() {
  static std::map<std::string, ScenarioMaker> all;
  return all;
}
constexpr const char* kScenarioVariable = "PINBALL_SCREEN_SCENARIO";
constexpr const char* kFolderVariable = "PINBALL_SCREEN_FOLDER";

// Headless options on the demo table with the input, writing the pictures
// of the frames beside dir/shot.png; only those frames are drawn.
Host::Options options(const std::string& dir, int width, int height, const std::string& input,
                      std::uint64_t frames, std::vector<std::uint64_t> shots) {
  Host::Options o;
  o.headless = o.headlessByChoice = o.frameLimitGiven = true;
  o.frames = frames;
  o.width = width;
  o.height = height;
  o.tablePath = PINBALL_DEMO_TABLE;
  o.inputPath = input;
  o.screenshotPath = dir + "/shot.png";
  o.screenshotFrames = std::move(shots);
  o.drawOnlyShots = true;
  return o;
}

class TableScreenRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "pinball_screen_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs the scenario in a child: this program again, running only the
  // child's test, with the scenario's name and the test's folder (its home
  // too, so the player's files stay there). True when the run succeeded.
  bool runInChild(const std::string& scenario) const {
    return ProgramRun::runSelfChild("TableScreenRunChild.*", dir_,
                                    {std::string(kScenarioVariable) + "=" + scenario,
                                     std::string(kFolderVariable) + "=" + dir_});
  }

  PictureFile shot(std::uint64_t frame) const {
    PictureFile picture;
    std::string error;
    EXPECT_TRUE(picture.load(Host::screenshotPathAt(dir_ + "/shot.png", frame), error)) << error;
    return picture;
  }

  std::string dir_;
};

// The child: runs the scenario its environment names, as the program's
// entry runs the program, and fails when the run does. Never runs on its
// own.
TEST(TableScreenRunChild, DISABLED_RunsTheScenarioItIsGiven) {
  const char* name = std::getenv(kScenarioVariable);
  const char* dir = std::getenv(kFolderVariable);
  ASSERT_NE(name, nullptr);
  ASSERT_NE(dir, nullptr);
  ASSERT_EQ(scenarios().count(name), 1u) << name;
  Scenario scenario = scenarios().at(name)(dir);
  // The program's own folder, where its GUI packages lie beside it, as the
  // program runs; the scenario's files stay where they were named.
  if (scenario.withMenus) {
    for (std::string* path : {&scenario.options.tablePath, &scenario.options.inputPath})
      if (!path->empty()) *path = std::filesystem::absolute(*path).string();
    std::filesystem::current_path(std::filesystem::path(PINBALL_PROGRAM).parent_path());
  }
  char program[] = "pinball";
  char* argv[] = {program, nullptr};
  Jy::initializeSystem(1, argv);
  sRunSummary summary;
  std::string error;
  EXPECT_TRUE(runApplication(scenario.options, summary, error, scenario.afterFrame)) << error;
  Jy::shutdownSystem();
}

// The running table's host and pause menu in the child.
PlayTable* host() {
  GameFlowObject_Table* state = GameFlowObject_Table::m_Instance;
  if (state == nullptr || state != gameFlow.current() || !state->IsPostInitialized()) return nullptr;
  VXTable* table = state->GetTable(0);
  return table != nullptr ? table->GetHost() : nullptr;
}

// What the child saw of the display at a frame: the game's score, the
// HUD's placement of the display and the device's dots and palette.
struct DisplaySeen {
  std::int64_t score = 0;
  cTableGUILayoutComponent::DotMatrixPlane plane;
  std::array<std::uint8_t, DotMatrixDevice::kBufferSize> dots{};
  DotMatrixColourSet palette{};
  // The HUD's camera and pause icons: left, top, side in pixels (side 0
  // none).
  std::array<std::array<std::int32_t, 3>, 2> icons{};

  bool onIcon(int x, int y) const {
    for (const auto& icon : icons)
      if (icon[2] > 0 && x >= icon[0] && x < icon[0] + icon[2] && y >= icon[1] && y < icon[1] + icon[2])
        return true;
    return false;
  }

  std::int32_t lit() const {
    std::int32_t n = 0;
    for (std::uint8_t v : dots) n += v != 0;
    return n;
  }
};

void keep(const std::string& path, const DisplaySeen& seen) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&seen), sizeof seen);
}

bool load(const std::string& path, DisplaySeen& seen) {
  std::ifstream file(path, std::ios::binary);
  return static_cast<bool>(file.read(reinterpret_cast<char*>(&seen), sizeof seen));
}

DisplaySeen look() {
  DisplaySeen seen;
  PlayTable* table = host();
  if (table == nullptr) return seen;
  seen.score = static_cast<std::int64_t>(GameFlowObject_Table::m_Instance->GetTable(0)->GetScore());
  if (const cInGameGUILayer2* hud = GameFlowObject_Table::m_Instance->GetPauseMenu().GetInGameGUI()) {
    const cTableGUILayoutComponent& layout = hud->GetLayout();
    seen.plane = layout.GetDotMatrix();
    const TableHudLayoutData& data = layout.GetLayoutData();
    const std::int32_t slots[2][2] = {{TableHudLayoutData::cameraIconX, TableHudLayoutData::cameraIconY},
                                      {TableHudLayoutData::pauseIconX, TableHudLayoutData::pauseIconY}};
    for (int i = 0; i < 2; ++i)
      if (data.isShown(slots[i][0]))
        seen.icons[i] = {data[slots[i][0]], data[slots[i][1]], layout.GetIconSize()};
  }
  const std::uint8_t* buffer = table->dotMatrixDevice.presentBuffer();
  std::copy(buffer, buffer + DotMatrixDevice::kBufferSize, seen.dots.begin());
  if (const DotMatrixPalette* palette = table->dotMatrixDevice.palette()) seen.palette = palette->colours;
  return seen;
}

// A palette colour as the display's 16-bit texels keep it.
Rgb texelColour(const DotMatrixColour& c) { return {(c.r >> 4) * 17, (c.g >> 4) * 17, (c.b >> 4) * 17}; }

Rgb rgb(const PictureFile& picture, int x, int y) {
  const auto p = picture.at(x, y);
  return {p[0], p[1], p[2]};
}

bool near(const Rgb& a, const Rgb& b, int tolerance) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  }
  return true;
}

std::string text(const Rgb& c) {
  return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")";
}

// The recorded demo game's launches, in order.
std::vector<std::uint64_t> launches() {
  std::vector<std::uint64_t> out;
  std::ifstream file(PINBALL_DEMO_RECORDING);
  std::string line;
  while (std::getline(file, line)) {
    unsigned long long frame = 0;
    float left = 0, right = 0, launch = 0;
    if (line.empty() || line[0] == '#') continue;
    if (std::sscanf(line.c_str(), "%llu %f %f %f", &frame, &left, &right, &launch) == 4 && launch > 0.0f)
      out.push_back(frame);
  }
  return out;
}

// After the demo game's first score the second ball's launch plays the
// display's launch movie; the child keeps what the device and the HUD held
// at a few of its frames.
std::vector<std::uint64_t> hudFrames() {
  const std::vector<std::uint64_t> launch = launches();
  if (launch.size() < 2) return {};
  return {launch[1] + 16, launch[1] + 32, launch[1] + 48};
}

Scenario hudScenario(const std::string& dir) {
  const std::vector<std::uint64_t> frames = hudFrames();
  Scenario s;
  s.options = options(dir, 540, 960, PINBALL_DEMO_RECORDING, frames.empty() ? 1 : frames.back() + 1, frames);
  s.afterFrame = [dir, frames](std::uint64_t frame) {
    if (std::find(frames.begin(), frames.end(), frame) != frames.end())
      keep(dir + "/seen" + std::to_string(frame), look());
  };
  return s;
}

// The dots of the device that the HUD's display shows wrongly in the
// picture (the first few reported), with `litShown` counting the lit dots
// that lay on the picture: each dot's own texel (its block's centre at size
// class 3, its corner at size class 2) carries the colour of the dot's
// level through the device's palette, lit and unlit alike.
int wrongDots(const DisplaySeen& seen, const PictureFile& picture, int& litShown) {
  EXPECT_TRUE(seen.plane.shown);
  const int k = seen.plane.sizeClass;
  EXPECT_GE(k, 2) << "the demo table asks for a display whose dots are blocks";
  // One texel a pixel at GUI scale 1 (displays up to 1600 pixels).
  EXPECT_EQ(seen.plane.width, k * DotMatrixDevice::kWidth + 2 * DotMatrixDisplay::kFrame);
  EXPECT_EQ(seen.plane.height, k * DotMatrixDevice::kHeight + 2 * DotMatrixDisplay::kFrame);
  if (!seen.plane.shown || k < 2) return -1;
  const int own = k == 3 ? 1 : 0;
  int wrong = 0;
  for (int row = 0; row < DotMatrixDevice::kHeight; ++row) {
    for (int column = 0; column < DotMatrixDevice::kWidth; ++column) {
      const int x = seen.plane.x + DotMatrixDisplay::kFrame + k * column + own;
      const int y = seen.plane.y + DotMatrixDisplay::kFrame + k * row + own;
      if (!picture.contains(x, y)) continue;
      const std::uint8_t level = seen.dots[static_cast<std::size_t>(row * DotMatrixDevice::kWidth + column)];
      const Rgb expected = texelColour(seen.palette[static_cast<std::size_t>(4 * level)]);
      const Rgb got = rgb(picture, x, y);
      if (!near(got, expected, 1) && ++wrong <= 5)
        ADD_FAILURE() << "dot (" << column << ", " << row << ") level " << int(level) << " at (" << x << ", "
                      << y << "): " << text(got) << ", not " << text(expected);
      if (level != 0) ++litShown;
    }
  }
  return wrong;
}

// At each of those frames the HUD's display, where the HUD layout puts it,
// shows the device's present buffer dot by dot through the device's
// palette: each dot's own texel (its block's centre at size class 3, its
// corner at size class 2) carries the colour of the dot's level, lit and
// unlit alike.
TEST_F(TableScreenRun, TheHudShowsTheDevicesDotsWhereTheLayoutPutsTheDisplay) {
  const std::vector<std::uint64_t> frames = hudFrames();
  ASSERT_FALSE(frames.empty()) << "the recording launches fewer than two balls";
  ASSERT_TRUE(runInChild("hud"));
  int checked = 0, litShown = 0;
  for (std::uint64_t frame : frames) {
    SCOPED_TRACE(frame);
    DisplaySeen seen;
    ASSERT_TRUE(load(dir_ + "/seen" + std::to_string(frame), seen));
    EXPECT_GT(seen.score, 0) << "the first score comes before the second ball";
    if (seen.lit() == 0) continue;
    const PictureFile picture = shot(frame);
    EXPECT_EQ(wrongDots(seen, picture, litShown), 0);
    ++checked;
  }
  EXPECT_GT(checked, 0) << "the device had no lit dot at any of the frames";
  EXPECT_GT(litShown, 0) << "no lit dot lay on the pictures";
}

// The recorded demo game to its end: the child keeps what the device and
// the HUD held at its last frame.
constexpr std::uint64_t kDemoGameFrames = ProgramRun::kDemoGameFrames;

Scenario gameOverScenario(const std::string& dir) {
  Scenario s;
  s.options = options(dir, 360, 640, PINBALL_DEMO_RECORDING, kDemoGameFrames, {kDemoGameFrames - 1});
  s.afterFrame = [dir](std::uint64_t frame) {
    if (frame == kDemoGameFrames - 1) keep(dir + "/seen", look());
  };
  return s;
}

// At the end of the recorded game the device shows "GAME OVER", and the
// HUD's display shows the device's dots.
TEST_F(TableScreenRun, TheRecordedGameEndsWithGameOverOnTheDisplay) {
  PINBALL_WHOLE_REPLAY_TEST();
  ASSERT_TRUE(runInChild("game over"));
  DisplaySeen seen;
  ASSERT_TRUE(load(dir_ + "/seen", seen));
  const JyTool::DotMatrixPicture gameOver = DemoDisplay::GameOver();
  int different = 0;
  for (int row = 0; row < DotMatrixDevice::kHeight; ++row) {
    for (int column = 0; column < DotMatrixDevice::kWidth; ++column) {
      const bool lit = seen.dots[static_cast<std::size_t>(row * DotMatrixDevice::kWidth + column)] != 0;
      different += lit != (gameOver.at(column, row) != 0);
    }
  }
  EXPECT_EQ(different, 0) << "the device does not show \"GAME OVER\"";
  int litShown = 0;
  EXPECT_EQ(wrongDots(seen, shot(kDemoGameFrames - 1), litShown), 0);
  EXPECT_GT(litShown, 0) << "no lit dot lay on the picture";
}

// With the ball at rest in the plunger lane and the picture settled: the
// display at the script's size, then the script's size class 0, then the
// HUD's pieces hidden.
constexpr std::uint64_t kShown = 240, kOff = 244, kHidden = 248;

Scenario sizeZeroScenario(const std::string& dir) {
  const std::string still = dir + "/still.txt";
  std::ofstream(still, std::ios::binary) << "pinball-input 1\n0 0 0 0 0 0 0 0\n";
  Scenario s;
  s.options = options(dir, 540, 960, still, kHidden + 1, {kShown, kOff, kHidden});
  s.afterFrame = [dir](std::uint64_t frame) {
    if (frame == kShown) {
      keep(dir + "/seen", look());
      auto* handler = static_cast<DotMatrixHandler*>(
          GameFlowObject_Table::m_Instance->GetTable(0)->FindObjectByShortID(VXStr::Ref("dmdPlace")));
      if (handler != nullptr) handler->OnSize<0>();
    } else if (frame == kOff) {
      keep(dir + "/seenoff", look());
      if (cInGameGUILayer2* hud = GameFlowObject_Table::m_Instance->GetPauseMenu().GetInGameGUI())
        hud->Hide();
    }
  };
  return s;
}

// The display changes the picture only inside its rectangle; size class 0
// draws nothing at all: the picture is the one the HUD draws without its
// pieces, but for the HUD's icons.
TEST_F(TableScreenRun, SizeClassZeroDrawsNoDisplay) {
  ASSERT_TRUE(runInChild("size zero"));
  DisplaySeen shown, off;
  ASSERT_TRUE(load(dir_ + "/seen", shown));
  ASSERT_TRUE(load(dir_ + "/seenoff", off));
  ASSERT_TRUE(shown.plane.shown);
  EXPECT_FALSE(off.plane.shown);
  const PictureFile withDisplay = shot(kShown), sizeZero = shot(kOff), hidden = shot(kHidden);
  ASSERT_EQ(sizeZero.width, hidden.width);
  ASSERT_EQ(sizeZero.height, hidden.height);
  int drawn = 0;
  for (int y = 0; y < hidden.height; ++y)
    for (int x = 0; x < hidden.width; ++x) drawn += !off.onIcon(x, y) && sizeZero.at(x, y) != hidden.at(x, y);
  EXPECT_EQ(drawn, 0) << "size class 0 drew something";
  int inside = 0, outside = 0;
  for (int y = 0; y < hidden.height; ++y) {
    for (int x = 0; x < hidden.width; ++x) {
      if (withDisplay.at(x, y) == hidden.at(x, y) || shown.onIcon(x, y)) continue;
      const bool in = x >= shown.plane.x && x < shown.plane.x + shown.plane.width && y >= shown.plane.y &&
                      y < shown.plane.y + shown.plane.height;
      ++(in ? inside : outside);
    }
  }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
}

// Paused from frame 151 until frame 450, in the middle of play (the camera
// settles while paused); resumed as the pause screens' resume does.
constexpr int kPauseWidth = 270, kPauseHeight = 480;
constexpr std::uint64_t kPause = 150, kResume = 450;
constexpr std::uint64_t kPaused1 = 430, kPaused2 = 440, kCounting1 = 455, kCounting2 = 600, kPlaying = 700;

Scenario pauseScenario(const std::string& dir) {
  const std::string launch = dir + "/launch.txt";
  std::ofstream(launch, std::ios::binary) << "pinball-input 1\n19 0 0 1 0 0 0 0\n29 0 0 0 0 0 0 0\n";
  Scenario s;
  s.withMenus = false;
  s.options = options(dir, kPauseWidth, kPauseHeight, launch, kPlaying + 1,
                      {kPaused1, kPaused2, kCounting1, kCounting2, kPlaying});
  s.afterFrame = [dir](std::uint64_t frame) {
    GameFlowObject_Table* state = GameFlowObject_Table::m_Instance;
    if (state == nullptr) return;
    // As the window losing the focus asks.
    if (frame == kPause) gameFlow.onPauseRequest(false);
    if (frame == kResume) state->GetPauseMenu().Resume();
    if (frame == kPaused1 || frame == kCounting1) {
      PlayTable* table = host();
      std::ofstream(dir + "/seen" + std::to_string(frame))
          << (state->GetPauseMenu().IsTablePaused() ? 1 : 0) << ' ' << (table ? table->resumeCountdown : -2);
    }
    if (frame == kCounting1) keep(dir + "/seen", look());
  };
  return s;
}

// The paused table stands shaded to the pause shade of its brightness (the
// HUD's pieces are off while the pause screens are open); on resume the
// countdown holds it as it stood, now unshaded, and then play goes on.
TEST_F(TableScreenRun, APausedTableIsShadedAndPlayResumesToThePictureItLeft) {
  ASSERT_TRUE(runInChild("pause"));
  int paused = 0, countdown = 0;
  std::ifstream(dir_ + "/seen" + std::to_string(kPaused1)) >> paused >> countdown;
  EXPECT_EQ(paused, 1);
  std::ifstream(dir_ + "/seen" + std::to_string(kCounting1)) >> paused >> countdown;
  EXPECT_EQ(paused, 0);
  EXPECT_GT(countdown, 0) << "the ball moves: the countdown runs";
  DisplaySeen hud;
  ASSERT_TRUE(load(dir_ + "/seen", hud));

  const PictureFile paused1 = shot(kPaused1), paused2 = shot(kPaused2), counting1 = shot(kCounting1),
                    counting2 = shot(kCounting2), playing = shot(kPlaying);
  EXPECT_EQ(paused1.rgba, paused2.rgba) << "the paused picture stands still";
  EXPECT_EQ(counting1.rgba, counting2.rgba) << "the countdown holds the picture";
  EXPECT_NE(counting2.rgba, playing.rgba) << "play goes on after the countdown";
  // Outside the HUD's display the paused picture is the held one, shaded.
  int bright = 0, wrong = 0;
  for (int y = 0; y < kPauseHeight; ++y) {
    for (int x = 0; x < kPauseWidth; ++x) {
      if (hud.plane.shown && x >= hud.plane.x && x < hud.plane.x + hud.plane.width && y >= hud.plane.y &&
          y < hud.plane.y + hud.plane.height)
        continue;
      const Rgb held = rgb(counting1, x, y);
      const Rgb shaded = rgb(paused1, x, y);
      Rgb expected;
      for (int i = 0; i < 3; ++i)
        expected[i] = static_cast<int>(static_cast<float>(held[i]) * cGUIPauseMenuObject::kPauseShade + 0.5f);
      if (held[0] + held[1] + held[2] > 150) ++bright;
      if (!near(shaded, expected, 1) && ++wrong <= 5)
        ADD_FAILURE() << "(" << x << ", " << y << "): " << text(shaded) << " paused, " << text(held)
                      << " held";
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GE(bright, 100) << "the held picture is too dark to show the shade";
}

// With the ball at rest in the plunger lane and the picture settled, the
// second bumper's hit at kLampHit lights its lamp, which stays lit;
// the child keeps where the table's view puts the lamp's insert. (The
// second bumper's lamp: nothing tall stands before it in the view.)
constexpr std::uint64_t kLampHit = 240, kLampLit = 250;
constexpr std::size_t kBumperLamp = 8;  // lamp_bumper_2 among DemoTable::demoLamps

struct LampSeen {
  float x = -1.0f;
  float y = -1.0f;
  float radius = 0.0f;
};

Scenario lampScenario(const std::string& dir) {
  const std::string still = dir + "/still.txt";
  std::ofstream(still, std::ios::binary) << "pinball-input 1\n0 0 0 0 0 0 0 0\n";
  Scenario s;
  s.options = options(dir, 360, 640, still, kLampLit + 1, {kLampHit, kLampLit});
  s.afterFrame = [dir](std::uint64_t frame) {
    PlayTable* table = host();
    if (table == nullptr || (frame != kLampHit && frame != kLampLit)) return;
    // Where the view puts the lamp's centre and a point on its insert's rim.
    const DemoTable::DemoLamp& lamp = DemoTable::demoLamps[kBumperLamp];
    const float* m = table->drawnView.viewProjection.m;
    const auto project = [&](float x, float z, float& px, float& py) {
      float clip[4];
      for (int j = 0; j < 4; ++j) clip[j] = x * m[j] + 0.01f * m[4 + j] + z * m[8 + j] + m[12 + j];
      px = static_cast<float>(table->drawnView.x) +
           (clip[0] / clip[3] + 1.0f) / 2.0f * static_cast<float>(table->drawnView.width);
      py = 640.0f - (static_cast<float>(table->drawnView.y) +
                     (clip[1] / clip[3] + 1.0f) / 2.0f * static_cast<float>(table->drawnView.height));
    };
    LampSeen seen;
    float rx = 0.0f, ry = 0.0f;
    project(lamp.x, lamp.z, seen.x, seen.y);
    project(lamp.x + DemoTable::demoLampSize / 2.0f, lamp.z, rx, ry);
    seen.radius = std::hypot(rx - seen.x, ry - seen.y);
    std::ofstream(dir + "/lamp" + std::to_string(frame), std::ios::binary)
        .write(reinterpret_cast<const char*>(&seen), sizeof seen);
    if (frame != kLampHit) return;
    // The bumper's hit, as its replicator hands it on: the knock, the lamp
    // and the points.
    VXTarget* hit =
        GameFlowObject_Table::m_Instance->GetTable(0)->FindObjectByShortID(VXStr::Ref("bumperHit2"));
    const std::int32_t slot = hit != nullptr ? hit->FindSlot(VXStr::Ref("input")) : -1;
    if (slot < 0) return;
    const VXVoid none{};
    hit->GetSlot(static_cast<std::uint32_t>(slot)).setter.Call(hit, &none);
  };
  return s;
}

// The lamp's insert, at the same pixels of the same view: unlit it shows
// the playfield's dim insert; lit, its core shows the lamp's own colour and
// is brighter than before.
TEST_F(TableScreenRun, ALitLampLightsItsInsertOnThePlayfield) {
  ASSERT_TRUE(runInChild("lamp"));
  LampSeen before, after;
  ASSERT_TRUE(std::ifstream(dir_ + "/lamp" + std::to_string(kLampHit), std::ios::binary)
                  .read(reinterpret_cast<char*>(&before), sizeof before));
  ASSERT_TRUE(std::ifstream(dir_ + "/lamp" + std::to_string(kLampLit), std::ios::binary)
                  .read(reinterpret_cast<char*>(&after), sizeof after));
  ASSERT_EQ(before.x, after.x) << "the view moved";
  ASSERT_EQ(before.y, after.y) << "the view moved";
  ASSERT_GT(before.radius, 3.0f);
  const PictureFile unlit = shot(kLampHit), lit = shot(kLampLit);
  const std::uint8_t* c = DemoTable::demoLamps[kBumperLamp].colour;
  const Rgb colour = {c[0], c[1], c[2]};
  int core = 0, exact = 0, exactBefore = 0;
  long brightnessOn = 0, brightnessOff = 0;
  for (int y = 0; y < lit.height; ++y) {
    for (int x = 0; x < lit.width; ++x) {
      const float d =
          std::hypot(static_cast<float>(x) + 0.5f - before.x, static_cast<float>(y) + 0.5f - before.y);
      if (d > before.radius * 0.7f) continue;
      ++core;
      const Rgb on = rgb(lit, x, y), off = rgb(unlit, x, y);
      exact += near(on, colour, 3);
      exactBefore += near(off, colour, 3);
      brightnessOn += on[0] + on[1] + on[2];
      brightnessOff += off[0] + off[1] + off[2];
    }
  }
  ASSERT_GT(core, 10);
  EXPECT_GE(exact * 10, core * 9) << exact << " of " << core;
  EXPECT_EQ(exactBefore, 0);
  EXPECT_GT(brightnessOn, brightnessOff + 100L * core)
      << brightnessOn / core << " against " << brightnessOff / core;
}

// The operator menu from the keys of a recording (format 2): the debug key
// opens it over play, pad down chooses the message entry, confirm shows the
// message, back goes back to the top and back again ends the menu; then a
// launch shows play going on.
constexpr int kMenuWidth = 540, kMenuHeight = 960;
constexpr std::uint64_t kMenuKey = 100, kMenuFirst = 104, kMenuDown = 130, kMenuConfirm = 160,
                        kMenuBack = 200, kMenuEnd = 240, kMenuLaunch = 300, kMenuAfter = 420;

Scenario menuScenario(const std::string& dir) {
  const std::string keys = dir + "/menu.txt";
  const auto line = [](std::uint64_t frame, float launch, const char* buttons, const char* pressed) {
    return std::to_string(frame) + " 0 0 " + std::to_string(launch) + " 0 0 0 0 " + buttons + " 0 0 0 0 " +
           pressed + "\n";
  };
  std::ofstream(keys, std::ios::binary)
      << "pinball-input 2\n"
      << line(0, 0, "0", "0") << line(kMenuKey, 0, "0", "200") << line(kMenuKey + 1, 0, "0", "0")
      << line(kMenuDown, 0, "10", "0") << line(kMenuDown + 1, 0, "0", "0") << line(kMenuConfirm, 0, "1", "0")
      << line(kMenuConfirm + 1, 0, "0", "0") << line(kMenuBack, 0, "2", "0")
      << line(kMenuBack + 1, 0, "0", "0") << line(kMenuEnd, 0, "2", "0") << line(kMenuEnd + 1, 0, "0", "0")
      << line(kMenuLaunch, 1, "0", "0") << line(kMenuLaunch + 10, 0, "0", "0");
  Scenario s;
  s.options = options(dir, kMenuWidth, kMenuHeight, keys, kMenuAfter + 1, {kMenuFirst});
  s.afterFrame = [dir](std::uint64_t frame) {
    GameFlowObject_Table* state = GameFlowObject_Table::m_Instance;
    VXTable* table = state != nullptr ? state->GetTable(0) : nullptr;
    if (table == nullptr) return;
    // Each frame: the focused element and the host's menu mode.
    const OperatorMenu* menu = OperatorMenu::Of(table);
    const GUIParent* current = menu != nullptr ? menu->GetCurrent() : nullptr;
    std::string name =
        current != nullptr ? std::string(current->GetName().data, current->GetName().length) : "-";
    name = name.substr(name.rfind('.') + 1);
    const PlayTable* play = table->GetHost();
    std::ofstream(dir + "/focus", std::ios::app)
        << frame << ' ' << name << ' ' << (play != nullptr ? play->operatorMenuMode : -1) << '\n';
    if (frame == kMenuFirst) keep(dir + "/seen", look());
    if (frame == kMenuLaunch - 1 || frame == kMenuAfter) {
      const VXBall* ball = table->GetBallCount() > 0 ? table->GetBall(0) : nullptr;
      const Physics::Ball* physics = ball != nullptr ? ball->GetPhysicsBall() : nullptr;
      std::ofstream(dir + "/ball" + std::to_string(frame))
          << (physics != nullptr ? physics->position.y : 0.0f) << ' '
          << (physics != nullptr ? physics->position.z : 0.0f) << ' ' << (table->IsGameOver() ? 1 : 0);
    }
  };
  return s;
}

// The first page of the menu, and what each key did: the device holds the
// page as the menu's dump has it, the HUD shows it large in the middle of
// the screen dot by dot, and after "end" the table plays again.
TEST_F(TableScreenRun, TheDebugKeyOpensTheOperatorMenuAndItsKeysWalkIt) {
  ASSERT_TRUE(runInChild("operator menu"));
  std::map<std::uint64_t, std::pair<std::string, int>> focus;
  {
    std::ifstream file(dir_ + "/focus");
    std::uint64_t frame = 0;
    std::string name;
    int mode = 0;
    // Whether the host shows the menu's display (the table's own display
    // has its placement mode).
    while (file >> frame >> name >> mode) focus[frame] = {name, mode == operatorMenuOpen ? 1 : 0};
  }
  const std::pair<std::string, int> closed{"-", 0};
  const std::pair<std::string, int> top{"omTop", 1};
  EXPECT_EQ(focus[kMenuKey - 1], closed);
  EXPECT_EQ(focus[kMenuKey], top);
  EXPECT_EQ(focus[kMenuDown], top);
  EXPECT_EQ(focus[kMenuConfirm], (std::pair<std::string, int>{"omHelloMsg", 1}));
  EXPECT_EQ(focus[kMenuBack], top);
  EXPECT_EQ(focus[kMenuEnd], closed);
  EXPECT_EQ(focus[kMenuAfter], closed);

  DisplaySeen seen;
  ASSERT_TRUE(load(dir_ + "/seen", seen));
  std::vector<std::string> rows;
  {
    std::ifstream golden(std::string(PINBALL_STARTUP_TEST_SOURCE_DIR) +
                         "/golden/operator_menu_first_page.txt");
    std::string row;
    while (std::getline(golden, row)) {
      if (row.size() >= 2 && row.front() == '|') rows.push_back(row.substr(1, row.size() - 2));
    }
  }
  rows.resize(DotMatrixDevice::kHeight, std::string(DotMatrixDevice::kWidth, '.'));
  int different = 0;
  for (int row = 0; row < DotMatrixDevice::kHeight; ++row) {
    for (int column = 0; column < DotMatrixDevice::kWidth; ++column) {
      const bool lit = seen.dots[static_cast<std::size_t>(row * DotMatrixDevice::kWidth + column)] != 0;
      different += lit != (rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] != '.');
    }
  }
  EXPECT_EQ(different, 0) << "the device does not hold the menu's first page";
  if (different != 0) {
    for (int row = 0; row < DotMatrixDevice::kHeight; ++row) {
      std::string line = "|";
      for (int column = 0; column < DotMatrixDevice::kWidth; ++column)
        line += seen.dots[static_cast<std::size_t>(row * DotMatrixDevice::kWidth + column)] != 0 ? '#' : '.';
      std::printf("%s|\n", line.c_str());
    }
  }
  // Large, centred across the screen.
  EXPECT_EQ(seen.plane.sizeClass, 3);
  EXPECT_NEAR(seen.plane.x + seen.plane.width / 2, kMenuWidth / 2, 1);
  int litShown = 0;
  EXPECT_EQ(wrongDots(seen, shot(kMenuFirst), litShown), 0);
  EXPECT_GT(litShown, 100);

  // The launch after the menu sends the ball up the lane.
  float y0 = 0, z0 = 0, y1 = 0, z1 = 0;
  int over0 = 1, over1 = 1;
  std::ifstream(dir_ + "/ball" + std::to_string(kMenuLaunch - 1)) >> y0 >> z0 >> over0;
  std::ifstream(dir_ + "/ball" + std::to_string(kMenuAfter)) >> y1 >> z1 >> over1;
  EXPECT_EQ(over0, 0);
  EXPECT_EQ(over1, 0);
  EXPECT_GT(std::hypot(y1 - y0, z1 - z0), 0.1f) << "the ball did not move after the launch";
}

// The HUD on the demo table: the script's launch button, sent as a table
// script sends it, drawn over the table where the layout puts it (orange:
// the icon's plate, or the button's plain look where the GUI package is not
// beside the program, as for this test program); and the
// touch plunger of a table.cfg record, dragged down by a recorded finger,
// pulling the table's launcher and letting it go.
constexpr int kPlungerWidth = 270, kPlungerHeight = 480;
constexpr std::uint64_t kHudSetUp = 30, kButtonShot = 60, kFingerDown = 70, kAfterDrag = 160;

Scenario plungerScenario(const std::string& dir) {
  const std::string drag = dir + "/drag.txt";
  const auto line = [](std::uint64_t frame, const char* finger) {
    return std::to_string(frame) + " 0 0 0 0 0 0 0 0 0 0 0 0 0" + finger + "\n";
  };
  std::ofstream(drag, std::ios::binary)
      << "pinball-input 2\n"
      << line(0, "") << line(kFingerDown, " T 1 0.25 0.35") << line(kFingerDown + 5, " T 1 0.25 0.6")
      << line(kFingerDown + 10, " T 1 0.25 0.85") << line(kFingerDown + 15, " T 1 0.25 0.95")
      << line(kFingerDown + 30, "");
  Scenario s;
  s.options = options(dir, kPlungerWidth, kPlungerHeight, drag, kAfterDrag + 1, {kButtonShot});
  s.afterFrame = [dir](std::uint64_t frame) {
    GameFlowObject_Table* state = GameFlowObject_Table::m_Instance;
    PlayTable* play = host();
    if (state == nullptr || play == nullptr) return;
    VXTable* table = state->GetTable(0);
    cInGameGUILayer2* layer = state->GetPauseMenu().GetInGameGUI();
    if (layer == nullptr) return;
    cInGameGUIHandler& hud = layer->GetHandler();
    if (frame == kHudSetUp) {
      // The demo table's input as a launcher with a plunger record on the
      // left of the screen, as a table.cfg gives it.
      auto* input = static_cast<VXControllerInterfaceBase*>(table->FindObjectByShortID(VXStr::Ref("input")));
      if (input == nullptr || play->info == nullptr) return;
      input->LauncherMode = VXControllerInterfaceBase::kLauncherRight;
      TableInfo::Plunger& record = play->info->plungers[0];
      const VXStr& name = input->GetName();
      record.length = std::min(name.length, TableInfo::kMaxPlungerNameBytes);
      std::copy(name.data, name.data + record.length, record.name);
      const float rectangle[4] = {0.05f, 0.3f, 0.4f, 0.65f};
      std::copy(rectangle, rectangle + 4, record.values);
      play->info->plungerCount = 1;
      hud.GetPlunger().PostInitialize(play);
      OSBState launch;
      launch.visible = true;
      launch.enabled = true;
      if (OSBInterface* osb = FindOSBInterface()) osb->SetOSBComponentState(table, kOSBLaunch, launch);
    }
    if (frame == kButtonShot) {
      const cInGamePlaneButton& button = hud.GetLaunchButton();
      std::ofstream(dir + "/button") << button.GetX() << ' ' << button.GetY() << ' ' << button.GetWidth()
                                     << ' ' << button.GetHeight() << ' '
                                     << static_cast<int>(button.GetAnimState()) << ' '
                                     << hud.GetPlunger().GetActiveEntry();
    }
    if (frame == kFingerDown + 16) {
      std::ofstream(dir + "/pull") << controller.nodes[0].launchStrength << ' '
                                   << static_cast<int>(controller.nodes[0].launch) << ' '
                                   << hud.GetPlunger().IsPulling();
    }
    // Where the launcher's script interface has its plunger: pulled with
    // the finger, let go with it.
    if (frame == kFingerDown + 29 || frame == kAfterDrag) {
      auto* input = static_cast<VXControllerInterfaceBase*>(table->FindObjectByShortID(VXStr::Ref("input")));
      std::ofstream(dir + "/plunger" + std::to_string(frame)) << (input != nullptr ? input->LastPos : -1.0f);
    }
  };
  return s;
}

TEST_F(TableScreenRun, TheHudDrawsTheLaunchButtonAndTheTouchPlungerPullsTheLauncher) {
  ASSERT_TRUE(runInChild("plunger"));
  int x = 0, y = 0, w = 0, h = 0, anim = 0, entry = -1;
  std::ifstream(dir_ + "/button") >> x >> y >> w >> h >> anim >> entry;
  EXPECT_EQ(anim, cInGamePlaneButton::kShown);
  EXPECT_EQ(entry, 0) << "the plunger serves the table's launcher";
  // 74 pixels at this display's HUD unit.
  EXPECT_EQ(w, 74);
  ASSERT_GT(h, 0);
  const PictureFile picture = shot(kButtonShot);
  int orange = 0, inside = 0;
  for (int py = std::max(y, 0); py < std::min(y + h, picture.height); ++py) {
    for (int px = std::max(x, 0); px < std::min(x + w, picture.width); ++px) {
      const Rgb c = rgb(picture, px, py);
      ++inside;
      if (c[0] > 180 && c[1] > 90 && c[1] < 190 && c[2] < 110) ++orange;
    }
  }
  ASSERT_GT(inside, 0) << "the button lies off the screen";
  EXPECT_GT(orange, inside / 2) << "the launch button's plate is not drawn where it sits";

  float strength = 0.0f;
  int pressed = 0, pulling = 0;
  std::ifstream(dir_ + "/pull") >> strength >> pressed >> pulling;
  EXPECT_EQ(pulling, 1);
  EXPECT_GT(strength, 0.8f);
  EXPECT_EQ(pressed, 1);
  // The table's launcher interface follows the pull and is let go with the
  // finger (the demo table launches on a button's press; a table built for
  // a plunger launches on that release).
  float pulled = -1.0f, released = -1.0f;
  std::ifstream(dir_ + "/plunger" + std::to_string(kFingerDown + 29)) >> pulled;
  std::ifstream(dir_ + "/plunger" + std::to_string(kAfterDrag)) >> released;
  EXPECT_GT(pulled, 0.5f);
  EXPECT_EQ(released, 0.0f);
}

const bool kScenariosRegistered = [] {
  scenarios()["hud"] = hudScenario;
  scenarios()["plunger"] = plungerScenario;
  scenarios()["size zero"] = sizeZeroScenario;
  scenarios()["pause"] = pauseScenario;
  scenarios()["lamp"] = lampScenario;
  scenarios()["game over"] = gameOverScenario;
  scenarios()["operator menu"] = menuScenario;
  return true;
}();

}  // namespace
