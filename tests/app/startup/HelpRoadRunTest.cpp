// The checked-in help road (data/recordings/help_road.txt) replayed by the
// real program, by the pad alone: from a new player's start-up to the
// collection, its Help (the how-to-play book, where the pad turns a page)
// and back, then the options' Tutorial to its end and back to the
// collection. The trace names every screen in order; the pictures of the
// book before and after the turn each show a page's text, and not the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/app/startup/BookPicture.h"
#include "tests/app/startup/ProgramRun.h"
#include "tests/app/startup/RoadScreens.h"
#include "tests/support/PictureFile.h"

namespace {

using ProgramRun::lines;
using ProgramRun::readFile;

class HelpRoadRun : public ProgramRun::Fixture {};

TEST_F(HelpRoadRun, HelpOpensTheBookWhosePageTurnsAndTheOptionsTutorialRunsToItsEnd) {
  PINBALL_WHOLE_REPLAY_TEST();
  const std::string recording = readFile(PINBALL_HELP_ROAD);
  std::map<std::string, long long> marks = ProgramRun::recordingMarks(recording);
  for (const char* name : {"book", "turned", "frames"}) ASSERT_EQ(marks.count(name), 1u) << name;
  // The pad walks the whole road: no row of the recording touches the
  // screen (a touch row carries four fields more).
  for (const std::string& line : lines(recording)) {
    const std::vector<std::string> f = ProgramRun::fields(line);
    if (!f.empty() && f[0] != "#" && f[0] != "pinball-input" && f[0] != "seed") {
      EXPECT_EQ(f.size(), 14u) << line;
    }
  }
  const long long before = marks["book"], after = marks["turned"];
  const std::string trace = dir_ + "/trace.txt", shot = dir_ + "/shot.png";
  std::string output;
  ASSERT_EQ(ProgramRun::runPinball("--headless --frames " + std::to_string(marks["frames"]) +
                                       " --size 270x480 --input '" PINBALL_HELP_ROAD "' --trace '" + trace +
                                       "' --screenshot '" + shot + "' --screenshot-at " +
                                       std::to_string(before) + "," + std::to_string(after),
                                   dir_ + "/out.txt", output, dir_),
            0)
      << output;
  ProgramRun::expectNothingMissing(output);
  // The tutorial ran to its end once, and told telemetry so.
  EXPECT_NE(output.find("pinball: tutorial: ended 1 "), std::string::npos) << output;
  EXPECT_NE(output.find(", skipped 0\n"), std::string::npos) << output;

  // Every screen of the road in order, each once.
  std::vector<long long> stepFrames;
  const std::vector<std::string> steps = ProgramRun::roadSteps(readFile(trace), stepFrames);
  EXPECT_EQ(steps, RoadScreens::kHelpRoad);
  ASSERT_EQ(stepFrames.size(), RoadScreens::kHelpRoad.size());
  // Both pictures are of the book.
  const std::size_t book = static_cast<std::size_t>(
      std::find(RoadScreens::kHelpRoad.begin(), RoadScreens::kHelpRoad.end(), "main menu HelpScreen") -
      RoadScreens::kHelpRoad.begin());
  ASSERT_LT(book + 1, stepFrames.size());
  EXPECT_LT(stepFrames[book], before);
  EXPECT_LT(after, stepFrames[book + 1]);

  // Each picture shows a page with a text of a few lines (light pixels, far
  // from all of the page), and the turn shows another text.
  std::vector<std::vector<bool>> texts;
  for (const long long frame : {before, after}) {
    PictureFile picture;
    std::string error;
    ASSERT_TRUE(picture.load(dir_ + "/shot-" + std::to_string(frame) + ".png", error)) << error;
    texts.push_back(BookPicture::pageText(picture));
    const auto lit = std::count(texts.back().begin(), texts.back().end(), true);
    EXPECT_GT(lit, 100) << frame;
    EXPECT_LT(lit, static_cast<long>(texts.back().size() / 4)) << frame;
    EXPECT_GT(BookPicture::pageShare(picture), 0.9) << "the page at the screen's centre, frame " << frame;
  }
  long moved = 0;
  for (std::size_t p = 0; p < texts[0].size(); ++p) moved += texts[0][p] != texts[1][p];
  EXPECT_GT(moved, 100) << "the turned page shows the same text";
}

}  // namespace
