// Recorded input as the controller's node sees it, and what a recording
// run reads back from the node.
#include "app/startup/InputReplay.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(InputReplay, ASampleReachesTheNodeAndReadsBackTheSame) {
  struct Case {
    Host::InputSample sample;
    std::uint8_t launchSource;
  };
  const std::vector<Case> cases = {
      {{}, 0},
      {{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, false}, 0},
      {{0.0f, 0.4f, 0.0f, 0.0f, 0.0f, false, false}, 0},
      // A launch all the way is a button's, anything less an analog one's.
      {{0.0f, 0.0f, 1.0f, 0.0f, 0.0f, false, false}, 1},
      {{0.0f, 0.0f, 0.5f, 0.0f, 0.0f, false, false}, 2},
      {{0.0f, 0.0f, 0.0f, -0.75f, 0.25f, false, false}, 0},
      {{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true, true}, 0},
  };
  for (const Case& c : cases) {
    Controller::Node node;
    InputReplay::applySample(c.sample, false, node);
    EXPECT_EQ(node.leftFlipper != 0, c.sample.leftFlipper > 0.0f);
    EXPECT_EQ(node.rightFlipper != 0, c.sample.rightFlipper > 0.0f);
    EXPECT_EQ(node.launch != 0, c.sample.launch > 0.0f);
    EXPECT_EQ(node.launchSource, c.launchSource);
    EXPECT_EQ(node.viewPressed != 0, c.sample.view);
    EXPECT_EQ(InputReplay::sampleOf(node), c.sample);
  }
}

TEST(InputReplay, TheViewIsPressedOnlyOnItsFirstFrame) {
  Host::InputSample view;
  view.view = true;
  Controller::Node node;
  InputReplay::applySample(view, true, node);
  EXPECT_EQ(node.viewHeld, 1);
  EXPECT_EQ(node.viewPressed, 0);
}

TEST(InputReplay, ABadRecordingFailsTheRunBeforeItStarts) {
  const std::string dir = ::testing::TempDir();
  const std::string bad = dir + "/replay_bad.txt";
  std::FILE* f = std::fopen(bad.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("pinball-input 1\n5 1 0 0 0 0 0 0\n3 0 0 0 0 0 0 0\n", f);
  std::fclose(f);
  struct Case {
    std::string input;
    std::string errorPart;
  };
  const std::vector<Case> cases = {
      {dir + "/replay_missing.txt", "cannot read the recording"},
      {bad, "is not a recording: line 3"},
  };
  for (const Case& c : cases) {
    InputReplay replay;
    std::string error;
    EXPECT_FALSE(replay.open(c.input, "", "", error));
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    EXPECT_EQ(controller.nodeSource, nullptr);
  }
}

}  // namespace
