// The program pauses the demo table in the middle of the recorded game:
// the pause screen opens over the table, which stands still, Back resumes,
// and once the resume countdown has run every game frame shows the balls
// and the score of the same game frame of the run without the pause.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/startup/ProgramRun.h"
#include "tests/support/PictureFile.h"

namespace {

using ProgramRun::gameOf;

// The paused recording: Start at kPauseFrame, Back at kBackFrame; the game
// steps again at kPauseFrame + kStall, and its later input is shifted so.
constexpr int kPauseFrame = 450;
constexpr int kBackFrame = 570;
constexpr int kStall = 349;
constexpr int kBaseFrames = 1151;

using PauseRun = ProgramRun::ReplayFixture;

TEST_F(PauseRun, ThePauseScreenHoldsTheGameAndResumeContinuesItExactly) {
  PINBALL_WHOLE_REPLAY_TEST();
  std::string output;
  const std::string shot = dir_ + "/paused.png";
  const std::vector<std::string> base = replay(PINBALL_DEMO_RECORDING, kBaseFrames, "", output, kTraceSize);
  const std::vector<std::string> paused =
      replay(PINBALL_DEMO_PAUSED, kBaseFrames + kStall,
             " --screenshot '" + shot + "' --screenshot-at " + std::to_string(kPauseFrame - 1) + "," +
                 std::to_string(kPauseFrame + 60),
             output);
  ASSERT_EQ(base.size(), static_cast<std::size_t>(kBaseFrames));
  ASSERT_EQ(paused.size(), static_cast<std::size_t>(kBaseFrames + kStall));

  // Before the pause the runs are one.
  for (int f = 0; f < kPauseFrame; ++f) ASSERT_EQ(gameOf(paused[f]), gameOf(base[f])) << f;
  // The pause screen is up from the frame after Start until after Back; the
  // game stands still until the countdown ends.
  for (int f = kPauseFrame + 1; f <= kBackFrame; ++f)
    EXPECT_NE(paused[f].find("| PauseScreen |"), std::string::npos) << paused[f];
  EXPECT_EQ(paused[kPauseFrame + kStall + 60].find("PauseScreen"), std::string::npos);
  for (int f = kPauseFrame; f < kPauseFrame + kStall; ++f)
    ASSERT_EQ(gameOf(paused[f]), gameOf(base[kPauseFrame - 1])) << f;
  // Then every game frame is the one of the run without the pause.
  for (int f = kPauseFrame; f < kBaseFrames; ++f) ASSERT_EQ(gameOf(paused[f + kStall]), gameOf(base[f])) << f;

  // The picture changed to the pause screen.
  PictureFile before;
  PictureFile during;
  std::string error;
  ASSERT_TRUE(before.load(dir_ + "/paused-" + std::to_string(kPauseFrame - 1) + ".png", error)) << error;
  ASSERT_TRUE(during.load(dir_ + "/paused-" + std::to_string(kPauseFrame + 60) + ".png", error)) << error;
  EXPECT_NE(before.rgba, during.rgba);
}

}  // namespace
