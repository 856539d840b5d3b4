// The demo table as a player sees it, in the pictures of the real program
// playing the checked-in demo game: the ball drawn where its body is and
// nowhere else, the whole playfield framed by every view the game shows,
// and a picture that is a scene, not the clear. The run's pictures stay in
// the build tree (PINBALL_PICTURES) for a person to look at.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/startup/ProgramRun.h"
#include "tests/support/PictureFile.h"
#include "tools/demotable/DemoTable.h"

namespace {

using ProgramRun::readFile;
using ProgramRun::TraceFrame;
using ProgramRun::traceFrames;

constexpr int kWidth = 360, kHeight = 640;
using ProgramRun::kDemoGameFrames;
// Pictures of the game a person may look at.
constexpr int kKeptFrames[] = {60, 300, 600, 1200, kDemoGameFrames - 1};
// Candidate frames for the ball's pictures: every 40th from the first
// launch on.
constexpr int kBallFrom = 40, kBallStep = 40;

// A pixel of the ball: the chrome is the only bright grey on the table.
bool chrome(const std::array<std::uint8_t, 4>& p) {
  const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
  return lo >= 150 && hi - lo <= 45;
}

// The recorded demo game's run: its trace, and its pictures at the kept
// frames and the ball's candidates, written where PINBALL_PICTURES names.
struct DemoGameRun {
  int status = -1;
  std::string output;
  std::vector<TraceFrame> trace;

  void play() {
    std::filesystem::create_directories(PINBALL_PICTURES);
    std::vector<int> frames(std::begin(kKeptFrames), std::end(kKeptFrames));
    for (int f = kBallFrom; f < kDemoGameFrames; f += kBallStep) frames.push_back(f);
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    std::string at;
    for (int f : frames) at += (at.empty() ? "" : ",") + std::to_string(f);
    const std::string home = ProgramRun::makeFolder();
    status = ProgramRun::runProgram(home, PINBALL_DEMO_TABLE, std::to_string(kDemoGameFrames), output,
                                    "--size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                                        " --input '" + PINBALL_DEMO_RECORDING + "' --trace '" +
                                        std::string(PINBALL_PICTURES) + "/demo_game.trace' --screenshot '" +
                                        PINBALL_PICTURES + "/demo_game.png' --screenshot-at " + at);
    std::filesystem::remove_all(home);
    trace = traceFrames(readFile(std::string(PINBALL_PICTURES) + "/demo_game.trace"));
  }

  static PictureFile picture(int frame) {
    PictureFile p;
    std::string error;
    EXPECT_TRUE(p.load(std::string(PINBALL_PICTURES) + "/demo_game-" + std::to_string(frame) + ".png", error))
        << error;
    return p;
  }
};

// At three frames where the ball rolls on the playfield in full view, the
// chrome is where the trace projects the ball's centre (its disc mostly
// chrome) and nowhere else in the picture.
void TheBallIsDrawnWhereItsBodyIsAndNowhereElse(const DemoGameRun& run) {
  const std::vector<TraceFrame>& trace = run.trace;
  int checked = 0;
  for (int f = kBallFrom; f < kDemoGameFrames && checked < 3; f += kBallStep) {
    const TraceFrame& frame = trace[static_cast<std::size_t>(f)];
    if (!frame.ball || !frame.view) continue;
    // On the playfield, away from the plunger lane and the drain, and clear
    // of the tall parts that may hide it: the bumpers' caps, the
    // spinner's frame and the slingshots.
    if (frame.ballX < 0.03f || frame.ballX > 0.47f || frame.ballZ < 0.05f || frame.ballZ > 0.9f) continue;
    const auto near = [&](float x, float z, float reach) {
      return std::hypot(frame.ballX - x, frame.ballZ - z) < reach;
    };
    if (near(0.26f, 0.3f, 0.1f) || near(0.43f, 0.42f, 0.1f) || near(0.225f, 0.401f, 0.08f)) continue;
    if ((frame.ballX < 0.14f || frame.ballX > 0.38f) && frame.ballZ > 0.66f && frame.ballZ < 0.84f) continue;
    float cx = 0, cy = 0, ex = 0, ey = 0;
    ASSERT_TRUE(frame.project(frame.ballX, frame.ballY, frame.ballZ, kHeight, cx, cy));
    // The ball's radius on the picture, from a point on its rim across
    // the view.
    ASSERT_TRUE(
        frame.project(frame.ballX + DemoTable::ballRadius, frame.ballY, frame.ballZ, kHeight, ex, ey));
    const float radius = std::hypot(ex - cx, ey - cy);
    if (cx < radius || cy < radius || cx > kWidth - radius || cy > kHeight - radius) continue;
    SCOPED_TRACE("frame " + std::to_string(f));
    ASSERT_GT(radius, 2.0f);
    const PictureFile shot = DemoGameRun::picture(f);
    ASSERT_EQ(shot.width, kWidth);
    int inside = 0, disc = 0, elsewhere = 0;
    float sumX = 0, sumY = 0;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        const float d = std::hypot(px - cx, py - cy);
        const bool isChrome = chrome(shot.at(x, y));
        if (d <= radius) {
          ++disc;
          if (isChrome) {
            ++inside;
            sumX += px;
            sumY += py;
          }
        } else if (d > radius + 3.0f) {
          elsewhere += isChrome;
        }
      }
    }
    // The lit upper half of the chrome at least (its lower rim mirrors the
    // dark room), gathered about the centre.
    ASSERT_GE(inside * 4, disc) << inside << " of " << disc << " pixels about (" << cx << ", " << cy << ")";
    EXPECT_LT(std::hypot(sumX / inside - cx, sumY / inside - cy), radius * 0.6f);
    EXPECT_LE(elsewhere, 4);
    ++checked;
  }
  EXPECT_EQ(checked, 3) << "the game shows the ball on the playfield at fewer than three of the frames";
}

// Every view the game draws, from its first frame to its game over, shows
// the playfield whole: its four corners project inside the picture.
void EveryViewOfTheGameFramesTheWholePlayfield(const DemoGameRun& run) {
  const std::vector<TraceFrame>& trace = run.trace;
  int views = 0;
  for (std::size_t f = 0; f < trace.size(); ++f) {
    const TraceFrame& frame = trace[f];
    if (!frame.view) continue;
    ++views;
    for (float x : {0.0f, 0.52f}) {
      for (float z : {0.0f, 1.04f}) {
        float px = 0, py = 0;
        ASSERT_TRUE(frame.project(x, 0.0f, z, kHeight, px, py)) << "frame " << f;
        ASSERT_TRUE(px >= 0 && px < kWidth && py >= 0 && py < kHeight)
            << "frame " << f << ": corner (" << x << ", " << z << ") at (" << px << ", " << py << ")";
      }
    }
  }
  EXPECT_GT(views, kDemoGameFrames / 2);
}

// The pictures are scenes: hundreds of colours, none of them over half the
// picture, and the clear (black) nowhere near the majority.
void ThePicturesAreScenesNotTheClear() {
  for (int f : kKeptFrames) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const PictureFile shot = DemoGameRun::picture(f);
    std::map<std::uint32_t, int> colours;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        const auto p = shot.at(x, y);
        ++colours[static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2]];
      }
    }
    const int pixels = shot.width * shot.height;
    int most = 0;
    for (const auto& [colour, count] : colours) most = std::max(most, count);
    EXPECT_GE(colours.size(), 500u);
    EXPECT_LT(most * 2, pixels);
    EXPECT_LT(colours[0] * 20, pixels) << "the clear shows";
  }
}

// The whole game is played once (it takes many seconds) for the three
// looks at it.
TEST(TablePictures, TheRecordedGameShowsTheBallTheWholePlayfieldAndAScene) {
  PINBALL_WHOLE_REPLAY_TEST();
  DemoGameRun run;
  run.play();
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_EQ(run.trace.size(), static_cast<std::size_t>(kDemoGameFrames));
  {
    SCOPED_TRACE("the ball");
    TheBallIsDrawnWhereItsBodyIsAndNowhereElse(run);
  }
  {
    SCOPED_TRACE("the framing");
    EveryViewOfTheGameFramesTheWholePlayfield(run);
  }
  {
    SCOPED_TRACE("the scenes");
    ThePicturesAreScenesNotTheClear();
  }
}

}  // namespace
