#include "host/input/InputRecording.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace {

using Host::InputRecording;
using Host::InputSample;

bool Parse(InputRecording& recording, const std::string& text, std::string& error) {
  return recording.parse(text.data(), text.size(), error);
}

TEST(InputRecordingTest, TheInputInForceHoldsUntilTheNextLine) {
  InputRecording recording;
  std::string error;
  ASSERT_TRUE(
      Parse(recording, "pinball-input 1\r\n# comment\n\n10 1 0 0.5 0 0 1 0\n12\t0 0.25 0 -1 1 0 1\n", error))
      << error;
  EXPECT_EQ(recording.at(9), InputSample());
  const InputSample ten = recording.at(11);
  EXPECT_EQ(ten.leftFlipper, 1.0f);
  EXPECT_EQ(ten.launch, 0.5f);
  EXPECT_TRUE(ten.start);
  const InputSample twelve = recording.at(1000);
  EXPECT_EQ(twelve.rightFlipper, 0.25f);
  EXPECT_EQ(twelve.nudgeX, -1.0f);
  EXPECT_TRUE(twelve.view);
  EXPECT_FALSE(twelve.start);
}

TEST(InputRecordingTest, WhatIsRecordedReadsBackBitForBit) {
  InputRecording recording;
  InputSample s;
  EXPECT_TRUE(recording.record(0, s));  // at rest: nothing to note
  s.leftFlipper = 0.1f;
  s.nudgeY = -0.333333343f;
  EXPECT_TRUE(recording.record(3, s));
  EXPECT_TRUE(recording.record(4, s));  // unchanged
  s.start = true;
  s.buttons = 0x80000011u;
  s.axes = {-1.0f, 0.5f, 1.17549435e-38f, -0.0f};
  s.keys = 0x100;
  EXPECT_TRUE(recording.record(7, s));
  EXPECT_FALSE(recording.record(7, s));
  EXPECT_FALSE(recording.record(InputRecording::kMaxFrame + 1, s));
  ASSERT_EQ(recording.entries().size(), 2u);
  InputRecording back;
  std::string error;
  const std::string text = recording.text();
  ASSERT_TRUE(Parse(back, text, error)) << error;
  EXPECT_EQ(back.entries(), recording.entries());
}

TEST(InputRecordingTest, BadRecordingsAreRefusedWithTheirLine) {
  struct Case {
    std::string text;
    const char* error;
  };
  const std::string h = "pinball-input 1\n";
  const std::string h2 = "pinball-input 2\n";
  const Case cases[] = {
      {"", "line 0: not a recording (the file is empty)"},
      {"pinball-input 3\n",
       "line 1: not a recording (the first line is not \"pinball-input 2\" or \"pinball-input 1\")"},
      {h + "1 0 0 0 0 0 0\n", "line 2: a frame line has 8 fields"},
      {h + "1 0 0 0 0 0 0 0 0\n", "line 2: more than 8 fields"},
      {h + "-1 0 0 0 0 0 0 0\n", "line 2: the frame number is not a whole number from 0 to 4294967295"},
      {h + "4294967296 0 0 0 0 0 0 0\n",
       "line 2: the frame number is not a whole number from 0 to 4294967295"},
      {h + "5 0 0 0 0 0 0 0\n5 1 0 0 0 0 0 0\n", "line 3: the frame numbers do not rise"},
      {h + "1 1.5 0 0 0 0 0 0\n", "line 2: a pressure is not a number from 0 to 1"},
      {h + "1 nan 0 0 0 0 0 0\n", "line 2: a pressure is not a number from 0 to 1"},
      {h + "1 0 0 0x1 0 0 0 0\n", "line 2: a pressure is not a number from 0 to 1"},
      {h + "1 0 0 0 -1.01 0 0 0\n", "line 2: a nudge is not a number from -1 to 1"},
      {h + "1 0 0 0 0 inf 0 0\n", "line 2: a nudge is not a number from -1 to 1"},
      {h + "1 0 0 0 0 0 2 0\n", "line 2: a button is not 0 or 1"},
      {h + "# " + std::string(300, 'x') + "\n", "line 2: the line is too long"},
      {h2 + "1 0 0 0 0 0 0 0\n", "line 2: a frame line has 14 fields"},
      {h2 + "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n", "line 2: more than 14 fields"},
      {h2 + "1 0 0 0 0 0 0 0 123456789 0 0 0 0 0\n",
       "line 2: a gamepad word is not hexadecimal of up to 8 digits"},
      {h2 + "1 0 0 0 0 0 0 0 -1 0 0 0 0 0\n", "line 2: a gamepad word is not hexadecimal of up to 8 digits"},
      {h2 + "1 0 0 0 0 0 0 0 0 0 0 0 0 g\n", "line 2: a gamepad word is not hexadecimal of up to 8 digits"},
      {h2 + "1 0 0 0 0 0 0 0 0 0 1.5 0 0 0\n", "line 2: an axis is not a number from -1 to 1"},
      {h2 + "1 0 0 0 0 0 0 0 0 0 0 0 nan 0\n", "line 2: an axis is not a number from -1 to 1"},
  };
  for (const Case& c : cases) {
    InputRecording recording;
    std::string error;
    EXPECT_FALSE(Parse(recording, c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_TRUE(recording.entries().empty());
  }
}

TEST(InputRecordingTest, FormatTwoCarriesTheGamepadAndFormatOneReadsWithout) {
  InputRecording recording;
  std::string error;
  ASSERT_TRUE(Parse(recording, "pinball-input 2\n4 0 0 0 0 0 0 0 1 0.5 -0.9 0 1 100\n", error)) << error;
  const InputSample four = recording.at(4);
  EXPECT_EQ(four.buttons, 1u);
  EXPECT_EQ(four.axes, (std::array<float, 4>{0.5f, -0.9f, 0.0f, 1.0f}));
  EXPECT_EQ(four.keys, 0x100u);
  ASSERT_TRUE(Parse(recording, "pinball-input 1\n4 0 1 0 0 0 0 0\n", error)) << error;
  EXPECT_EQ(recording.at(4).rightFlipper, 1.0f);
  EXPECT_EQ(recording.at(4).buttons, 0u);
  EXPECT_EQ(recording.text().rfind("pinball-input 2\n", 0), 0u) << "written in the newer format";
}

}  // namespace
