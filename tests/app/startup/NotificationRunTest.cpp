// A remote notification the real program is started with (--notification):
// its box waits through the start-up screen, where no pop-up may show, and
// shows over the collection, the main menu's root screen, once it opens;
// confirmed, it goes and the collection takes the pad again.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/app/startup/ProgramRun.h"
#include "tests/support/PictureFile.h"
#include "tools/guipack/GuiMenuKit.h"

namespace {

using ProgramRun::lines;
using ProgramRun::readFile;

class NotificationRun : public ProgramRun::Fixture {};

TEST_F(NotificationRun, ItsBoxShowsOverTheCollectionOnceItOpensAndGoesWhenConfirmed) {
  // The terms accepted (450, 470), a long wait on the start-up screen, then
  // PLAY (up shows the focus at 800, confirm at 830); the box confirmed
  // (1200: the focus, 1230: its button).
  const std::string input = dir_ + "/road.txt";
  const char* text =
      "pinball-input 2\n"
      "450 0 0 0 0 0 0 0 1 0 0 0 0 0\n451 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
      "470 0 0 0 0 0 0 0 1 0 0 0 0 0\n471 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
      "800 0 0 0 0 0 0 0 80 0 0 0 0 0\n801 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
      "830 0 0 0 0 0 0 0 1 0 0 0 0 0\n831 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
      "1200 0 0 0 0 0 0 0 1 0 0 0 0 0\n1201 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
      "1230 0 0 0 0 0 0 0 1 0 0 0 0 0\n1231 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  FILE* file = std::fopen(input.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs(text, file);
  std::fclose(file);

  // Pictures: long on the start-up screen; on the collection before the
  // box's delay is over; the box up; after it went.
  const int shots[] = {790, 880, 1150, 1390};
  std::string output;
  ASSERT_EQ(ProgramRun::runPinball("--headless --frames 1400 --size 90x160 --input '" + input + "' --trace '" +
                                       dir_ + "/trace.txt' --screenshot '" + dir_ +
                                       "/box.png' --screenshot-at 790,880,1150,1390"
                                       " --notification 'InformCommand;COMING_SOON_MESSAGE'",
                                   dir_ + "/out.txt", output, dir_),
            0)
      << output;
  const std::vector<std::string> trace = lines(readFile(dir_ + "/trace.txt"));
  const auto screensAt = [&](int frame) {
    // The header line comes first.
    const std::string& line = trace.at(static_cast<std::size_t>(frame) + 1);
    return line.substr(line.find('<'));
  };
  EXPECT_EQ(screensAt(790).rfind("<main menu | StartupScreen |", 0), 0u) << screensAt(790);
  for (const int frame : {880, 1150, 1390})
    EXPECT_EQ(screensAt(frame).rfind("<main menu | CollectionScreen |", 0), 0u) << frame << screensAt(frame);

  // The box's window, in the middle of the picture.
  const std::array<int, 3> window = {GuiPack::kMsgBoxTextures[0].rgba[0], GuiPack::kMsgBoxTextures[0].rgba[1],
                                     GuiPack::kMsgBoxTextures[0].rgba[2]};
  std::vector<int> counts;
  for (const int frame : shots) {
    PictureFile picture;
    std::string error;
    ASSERT_TRUE(picture.load(dir_ + "/box-" + std::to_string(frame) + ".png", error)) << error;
    counts.push_back(ProgramRun::countColour(picture, window, picture.width / 4, picture.width * 3 / 4));
  }
  EXPECT_EQ(counts[0], 0) << "a box over the start-up screen";
  EXPECT_EQ(counts[1], 0) << "a box before its delay";
  EXPECT_GT(counts[2], 50) << "no box over the collection";
  EXPECT_EQ(counts[3], 0) << "the box stayed after it was confirmed";
  // The box took the presses: the collection did not open the group.
  EXPECT_EQ(screensAt(1399).rfind("<main menu | CollectionScreen |", 0), 0u) << screensAt(1399);
}

}  // namespace
