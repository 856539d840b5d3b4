/*
 * Checks the text form of input recordings. parse reads a header naming format 1 or 2, then
 * comment and blank lines, an optional seed line and frame lines whose frame numbers must rise.
 * at() answers the sample in force at a frame, and record() stores a sample only when it differs
 * from the one in force. text() writes format 2, which the round-trip tests feed into a fresh
 * parse and compare entry by entry. A failed parse must give a message naming its line and leave
 * neither entries nor a seed.
 */
#include "host/input/InputRecording.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace {

using Host::InputRecording;
using Host::InputSample;

// Turns a std::string into parse's pointer-and-length form; error holds the message when parse
// returns false.
bool Parse(InputRecording& recording, const std::string& text, std::string& error) {
  return recording.parse(text.data(), text.size(), error);
}

// The header ends in CR LF and the frame-12 line uses a tab, so both line ends and both separators
// must be accepted. Format 1 fields are frame, left flipper, right flipper, launch, nudge X, nudge
// Y, start, view.
TEST(InputRecordingTest, TheInputInForceHoldsUntilTheNextLine) {
  InputRecording recording;
  std::string error;
  ASSERT_TRUE(
      Parse(recording, "pinball-input 1\r\n# comment\n\n10 1 0 0.5 0 0 1 0\n12\t0 0.25 0 -1 1 0 1\n", error))
      << error;
  // Frame 9 comes before the first entry at frame 10, so the answer is the default sample at rest.
  EXPECT_EQ(recording.at(9), InputSample());
  // Frame 11 lies between the entries, so the frame-10 line still holds.
  const InputSample ten = recording.at(11);
  EXPECT_EQ(ten.leftFlipper, 1.0f);
  EXPECT_EQ(ten.launch, 0.5f);
  EXPECT_TRUE(ten.start);
  // Past the last entry the frame-12 line holds for any later frame. Start reads false because
  // each line gives the whole sample, not only the changed fields.
  const InputSample twelve = recording.at(1000);
  EXPECT_EQ(twelve.rightFlipper, 0.25f);
  EXPECT_EQ(twelve.nudgeX, -1.0f);
  EXPECT_TRUE(twelve.view);
  EXPECT_FALSE(twelve.start);
}

// The values test exact float text. -0.333333343f needs nine significant digits, 1.17549435e-38f
// is the smallest normal float and -0.0f differs from zero only in sign. buttons also has its top
// bit set.
TEST(InputRecordingTest, WhatIsRecordedReadsBackBitForBit) {
  InputRecording recording;
  InputSample s;
  // record can return true without storing anything; the size check below shows frames 0 and 4
  // added no entry.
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
  // The same frame twice is refused, because frames must rise strictly, as the parser also
  // demands.
  EXPECT_FALSE(recording.record(7, s));
  // One past kMaxFrame is out of range and is refused.
  EXPECT_FALSE(recording.record(InputRecording::kMaxFrame + 1, s));
  // Only frames 3 and 7 made entries. Frame 0 was at rest, frame 4 repeated frame 3, and the last
  // two calls failed.
  ASSERT_EQ(recording.entries().size(), 2u);
  InputRecording back;
  std::string error;
  const std::string text = recording.text();
  ASSERT_TRUE(Parse(back, text, error)) << error;
  // The entries written by text() must parse back equal to what was recorded.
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
      {h + "1 0 0 0 0 0 0\n", "line 2: a frame line has 7 fields; it needs 8"},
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
      {h + "# " + std::string(700, 'x') + "\n", "line 2: the line is too long"},
      {h2 + "1 0 0 0 0 0 0 0\n", "line 2: a frame line has 8 fields; it needs 14, then any extras"},
      {h2 + "1 0\n", "line 2: a frame line has 2 fields; it needs 14, then any extras"},
      {h2 + "  7\n", "line 2: a frame line has 1 field; it needs 14, then any extras"},
      {h2 + "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n", "line 2: an extra field is not T, P or W"},
      {h2 + "1 0 0 0 0 0 0 0 123456789 0 0 0 0 0\n",
       "line 2: a gamepad word is not hexadecimal of up to 8 digits"},
      {h2 + "1 0 0 0 0 0 0 0 -1 0 0 0 0 0\n", "line 2: a gamepad word is not hexadecimal of up to 8 digits"},
      {h2 + "1 0 0 0 0 0 0 0 0 0 0 0 0 g\n", "line 2: a gamepad word is not hexadecimal of up to 8 digits"},
      {h2 + "1 0 0 0 0 0 0 0 0 0 1.5 0 0 0\n", "line 2: an axis is not a number from -1 to 1"},
      {h2 + "1 0 0 0 0 0 0 0 0 0 0 0 nan 0\n", "line 2: an axis is not a number from -1 to 1"},
      {h2 + "1 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.5\n", "line 2: a touch has an id and two places"},
      {h2 + "1 0 0 0 0 0 0 0 0 0 0 0 0 0 T -1 0.5 0.5\n",
       "line 2: a touch id is not a whole number from 0 to 2147483647"},
      {h2 + "1 0 0 0 0 0 0 0 0 0 0 0 0 0 T 2147483648 0.5 0.5\n",
       "line 2: a touch id is not a whole number from 0 to 2147483647"},
      {h2 + "1 0 0 0 0 0 0 0 0 0 0 0 0 0 T 3 0.5 0.5 T 3 0 0\n", "line 2: a touch id is given twice"},
      {h2 + "1 0 0 0 0 0 0 0 0 0 0 0 0 0 T 3 1.5 0.5\n", "line 2: a place is not a number from 0 to 1"},
      {h2 + "1 0 0 0 0 0 0 0 0 0 0 0 0 0 P 0.5 nan\n", "line 2: a place is not a number from 0 to 1"},
      {h2 + "1 0 0 0 0 0 0 0 0 0 0 0 0 0 P 0.5 0.5 P 0 0\n", "line 2: the pointer is given twice"},
      {h2 + "1 0 0 0 0 0 0 0 0 0 0 0 0 0 W 65\n",
       "line 2: the wheel's count is not a whole number from -64 to 64"},
      {h2 + "1 0 0 0 0 0 0 0 0 0 0 0 0 0 W 1 W 1\n", "line 2: the wheel is given twice"},
      {h2 + "1 0 0 0 0 0 0 0 0 0 0 0 0 0 W\n", "line 2: the wheel has a count"},
      {h2 + "1 0 0 0 0 0 0 0 0 0 0 0 0 0 T 0 0 0 T 1 0 0 T 2 0 0 T 3 0 0 T 4 0 0 T 5 0 0 T 6 0 0 T 7 0 0 T 8 "
            "0 0 T 9 0 0 T 10 0 0\n",
       "line 2: more than 10 touches"},
      {h + "1 0 0 0 0 0 0 0 T 1 0 0\n", "line 2: more than 8 fields"},
      {h + "seed 5\n", "line 2: a frame line has 2 fields; it needs 8"},
      {h2 + "seed\n", "line 2: a seed line is \"seed N\""},
      {h2 + "seed 1 2\n", "line 2: a seed line is \"seed N\""},
      {h2 + "seed -1\n", "line 2: the seed is not a whole number from 0 to 4294967295"},
      {h2 + "seed 4294967296\n", "line 2: the seed is not a whole number from 0 to 4294967295"},
      {h2 + "seed 0x10\n", "line 2: the seed is not a whole number from 0 to 4294967295"},
      {h2 + "seed 1\nseed 1\n", "line 3: the seed is given twice"},
      {h2 + "1 0 0 0 0 0 0 0 0 0 0 0 0 0\nseed 1\n", "line 3: the seed comes before the first frame line"},
  };
  // Each case gets a fresh recording, so a failure cannot hide behind state left by an earlier
  // case.
  for (const Case& c : cases) {
    InputRecording recording;
    std::string error;
    EXPECT_FALSE(Parse(recording, c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_TRUE(recording.entries().empty());
    EXPECT_FALSE(recording.seed().has_value());
  }
}

// The seed a recording names is kept, written back, and forgotten by the
// next parse that names none.
TEST(InputRecordingTest, TheTablesSeedReadsAndWritesBack) {
  InputRecording recording;
  std::string error;
  ASSERT_TRUE(
      Parse(recording, "pinball-input 2\n# note\nseed 4294967295\n4 0 0 0 0 0 0 0 1 0 0 0 0 0\n", error))
      << error;
  // 4294967295 is the largest 32-bit value, so this checks the top of the seed's range.
  EXPECT_EQ(recording.seed(), std::optional<std::uint32_t>(4294967295u));
  InputRecording back;
  ASSERT_TRUE(Parse(back, recording.text(), error)) << error;
  EXPECT_EQ(back.seed(), recording.seed());
  EXPECT_EQ(back.entries(), recording.entries());
  // Parsing again into back replaces all earlier state. With no seed line the old seed is dropped
  // and text() writes none.
  ASSERT_TRUE(Parse(back, "pinball-input 2\n4 0 0 0 0 0 0 0 1 0 0 0 0 0\n", error)) << error;
  EXPECT_FALSE(back.seed().has_value());
  EXPECT_EQ(back.text().find("seed"), std::string::npos);
}

TEST(InputRecordingTest, TouchesAndThePointerHoldAndWheelNotchesCountForTheirFrameOnly) {
  InputRecording recording;
  InputSample s;
  s.touchCount = 2;
  s.touches[0] = {7, 0.25f, 0.75f};
  s.touches[1] = {2147483647, 1.0f, 0.0f};
  s.pointer = true;
  s.pointerX = 0.1f;
  s.pointerY = 0.9f;
  s.wheel = -3;
  // Frame 5 stores two touches, the pointer and three notches of the wheel down.
  EXPECT_TRUE(recording.record(5, s));
  s.wheel = 0;
  // At frame 6 only the wheel differs, and no entry is added. at(6) still reads wheel 0, because
  // notches count only for their entry's frame while touches and pointer hold.
  EXPECT_TRUE(recording.record(6, s));  // the same but for the notches
  EXPECT_EQ(recording.entries().size(), 1u);
  EXPECT_EQ(recording.at(5).wheel, -3);
  EXPECT_EQ(recording.at(6).wheel, 0);
  EXPECT_EQ(recording.at(6).touchCount, 2);
  EXPECT_TRUE(recording.at(9).pointer);
  // Notches again at frame 8 need an entry of their own, since at(8) would otherwise give 0.
  s.wheel = -3;
  EXPECT_TRUE(recording.record(8, s));
  s.touchCount = 0;
  s.touches = {};
  s.pointer = false;
  s.pointerX = s.pointerY = 0.0f;
  s.wheel = 0;
  // Clearing touches and pointer is a change, which makes the third entry.
  EXPECT_TRUE(recording.record(9, s));
  ASSERT_EQ(recording.entries().size(), 3u);
  const std::string text = recording.text();
  // Floats are written with enough digits to read back exactly: 0.1f prints as 0.100000001, while
  // 1.0f and 0.0f print with no decimals. The extras follow in the order T, P, W.
  EXPECT_NE(text.find(" T 7 0.25 0.75 T 2147483647 1 0 P 0.100000001 0.899999976 W -3\n"), std::string::npos)
      << text;
  InputRecording back;
  std::string error;
  ASSERT_TRUE(Parse(back, text, error)) << error;
  EXPECT_EQ(back.entries(), recording.entries());
  // Extras in any order, spread over tabs.
  ASSERT_TRUE(Parse(back, "pinball-input 2\n1 0 0 0 0 0 0 0 0 0 0 0 0 0 W 2\tP 0 1 T 4 0.5 0.5\n", error))
      << error;
  EXPECT_EQ(back.at(1).wheel, 2);
  EXPECT_EQ(back.at(1).touches[0].id, 4);
  EXPECT_TRUE(back.at(1).pointer);
}

TEST(InputRecordingTest, FormatTwoCarriesTheGamepadAndFormatOneReadsWithout) {
  InputRecording recording;
  std::string error;
  ASSERT_TRUE(Parse(recording, "pinball-input 2\n4 0 0 0 0 0 0 0 1 0.5 -0.9 0 1 100\n", error)) << error;
  const InputSample four = recording.at(4);
  EXPECT_EQ(four.buttons, 1u);
  EXPECT_EQ(four.axes, (std::array<float, 4>{0.5f, -0.9f, 0.0f, 1.0f}));
  // The keys word is hexadecimal, so "100" reads as 0x100.
  EXPECT_EQ(four.keys, 0x100u);
  // Parsing a format 1 line into the same recording leaves the gamepad fields at zero.
  ASSERT_TRUE(Parse(recording, "pinball-input 1\n4 0 1 0 0 0 0 0\n", error)) << error;
  EXPECT_EQ(recording.at(4).rightFlipper, 1.0f);
  EXPECT_EQ(recording.at(4).buttons, 0u);
  // rfind from position 0 asks whether the text starts with the format 2 header, even after a
  // format 1 parse.
  EXPECT_EQ(recording.text().rfind("pinball-input 2\n", 0), 0u) << "written in the newer format";
  // A recording without extras writes none.
  EXPECT_NE(recording.text().find("\n4 0 1 0 0 0 0 0 0 0 0 0 0 0\n"), std::string::npos) << recording.text();
}

}  // namespace
