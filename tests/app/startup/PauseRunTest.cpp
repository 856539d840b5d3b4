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

// The table held under the pause screen is drawn once and its picture
// shown again while it stands still: every frame from the pause to a while
// after the resume, drawn and traced, is the same picture (and the same
// view of the table) as when the table is drawn every frame.
TEST_F(PauseRun, TheHeldTablesPictureShownAgainIsTheTableDrawnAgain) {
  PINBALL_WHOLE_REPLAY_TEST();
  constexpr int kFrames = kBackFrame + 40;
  const ProgramRun::EveryFrameDrawn everyFrame;
  std::string output;
  const std::vector<std::string> drawn =
      replay(PINBALL_DEMO_PAUSED, kFrames, " --setting render.held_table_picture=off", output, kTraceSize);
  const std::vector<std::string> kept =
      replay(PINBALL_DEMO_PAUSED, kFrames, " --setting render.held_table_picture=on", output, kTraceSize);
  ASSERT_EQ(drawn.size(), static_cast<std::size_t>(kFrames));
  ASSERT_EQ(kept.size(), drawn.size());
  const std::vector<ProgramRun::TraceFrame> frames = ProgramRun::traceFrames([&] {
    std::string text;
    for (const std::string& line : kept) text += line + "\n";
    return text;
  }());
  int paused = 0, pictures = 0;
  for (int f = 0; f < kFrames; ++f) {
    ASSERT_EQ(kept[f], drawn[f]) << "frame " << f;
    if (kept[f].find("| PauseScreen |") == std::string::npos) continue;
    ++paused;
    EXPECT_TRUE(frames[f].view) << "the paused frame " << f << " shows no view of the table";
    if (frames[f].picture.size() == 16 && (f == 0 || frames[f].picture != frames[f - 1].picture)) ++pictures;
  }
  EXPECT_GE(paused, kBackFrame - kPauseFrame);
  // The screen slides in over the held table: the pictures change while
  // the table stands still.
  EXPECT_GE(pictures, 10);
}

}  // namespace
