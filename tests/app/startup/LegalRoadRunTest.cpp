// The checked-in legal road (data/recordings/legal_road.txt) replayed by the
// real program: a new player refuses the legal terms, finds them again by
// the pad under the options' Legal row (Your personal data asks them again
// while they are refused), accepts them and goes back to the collection;
// the answer stays in the player's profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/app/startup/ProgramRun.h"
#include "tests/app/startup/RoadScreens.h"

namespace {

using ProgramRun::readFile;

class LegalRoadRun : public ProgramRun::Fixture {};

TEST_F(LegalRoadRun, RefusedTermsAreAskedAgainFromThePersonalDataAndTheAcceptanceIsKept) {
  PINBALL_WHOLE_REPLAY_TEST();
  const std::string recording = readFile(PINBALL_LEGAL_ROAD);
  std::map<std::string, long long> marks = ProgramRun::recordingMarks(recording);
  for (const char* name : {"refused", "accepted", "frames"}) ASSERT_EQ(marks.count(name), 1u) << name;
  const std::string home = dir_ + "/home";
  ASSERT_TRUE(std::filesystem::create_directories(home));
  const std::string trace = dir_ + "/trace.txt";
  std::string output;
  ASSERT_EQ(
      ProgramRun::runPinball("--headless --keep-profile --frames " + std::to_string(marks["frames"]) +
                                 " --size 90x160 --input '" PINBALL_LEGAL_ROAD "' --trace '" + trace + "'",
                             dir_ + "/out.txt", output, home),
      0)
      << output;
  ProgramRun::expectNothingMissing(output);

  std::vector<long long> stepFrames;
  const std::vector<std::string> steps = ProgramRun::roadSteps(readFile(trace), stepFrames);
  EXPECT_EQ(steps, RoadScreens::kLegalRoad);
  ASSERT_EQ(steps.size(), RoadScreens::kLegalRoad.size());
  // Each box goes with its answer: the first with the refusal, the one the
  // personal data asks with the acceptance.
  EXPECT_LT(stepFrames[4], marks["refused"]);
  EXPECT_LT(marks["refused"], stepFrames[5]);
  EXPECT_LT(stepFrames[9], marks["accepted"]);
  EXPECT_LT(marks["accepted"], stepFrames[10]);

  // The next start from the same home asks nothing: the terms stay
  // accepted.
  const std::string next = dir_ + "/next.txt";
  ASSERT_EQ(ProgramRun::runPinball("--headless --frames 450 --size 90x160 --trace '" + next + "'",
                                   dir_ + "/next-out.txt", output, home),
            0)
      << output;
  std::vector<long long> nextFrames;
  const std::vector<std::string> nextSteps = ProgramRun::roadSteps(readFile(next), nextFrames);
  ASSERT_NE(std::find(nextSteps.begin(), nextSteps.end(), "main menu StartupScreen"), nextSteps.end());
  EXPECT_EQ(std::find(nextSteps.begin(), nextSteps.end(), "main menu SpecialMsgBoxPopup"), nextSteps.end());
}

}  // namespace
