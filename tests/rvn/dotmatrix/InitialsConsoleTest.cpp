/*
 * Tests InitialsConsole, an initials entry driven by operator-menu buttons and the left stick
 * through the controller's active node. The console is painted by the DMING "d", and its signals
 * are logged by ConsoleProbe instances. StartConsole builds a table with a font, a selector movie,
 * the set "ABC#", and a replicator that forwards each "initial" both to a probe and to the String
 * "settings". A test then calls getInitial, feeds one frame of input at a time with Press or
 * Stick, and reads the log, which Log() empties. The input node is cleared in SetUp, in TearDown
 * and between loop passes, so no test sees another's buttons or axes. Painted buffers are compared
 * with rows taken from golden files.
 */
#include "rvn/dotmatrix/InitialsConsole.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dmd/DotMatrixMovie.h"
#include "jy/input/Gamepad.h"
#include "rvn/dotmatrix/DotmatrixAnimation.h"
#include "rvn/operatormenu/hooks/OperatorMenuButtons.h"
#include "rvn/tilt/NudgeManager.h"
#include "table/Controller.h"
#include "tests/rvn/dotmatrix/MessageTestSupport.h"
#include "tests/support/AllocationCounter.h"
#include "vornix/stock/StringObject.h"

using DotMatrixTest::ShortName;
using DotMatrixTest::Table;
using DotMatrixTest::Units;

namespace {

// Logs what the console emits: "<probe> <value>".
class ConsoleProbe : public VXTargetClass<ConsoleProbe, VXTarget> {
 public:
  // Each entry is the probe's short name, followed by the value when the slot has one.
  static inline std::vector<std::string> sLog;
  static void DescribeType(VXTypeBuilder<ConsoleProbe>& type) {
    type.Name("ConsoleProbe");
    type.Slot<&ConsoleProbe::Ontext>("text");
    type.Slot<&ConsoleProbe::Onint>("int");
    type.Slot<&ConsoleProbe::Onvoid>("void");
  }
  // Each UCS-2 unit is narrowed to a char, which keeps ASCII text readable in the log.
  void Ontext(const VXUcs2& text) {
    std::string value;
    for (std::int32_t i = 0; i < text.length; ++i) value += static_cast<char>(text.data[i]);
    sLog.push_back(ShortName(this) + " \"" + value + "\"");
  }
  void Onint(const std::int64_t& n) { sLog.push_back(ShortName(this) + " " + std::to_string(n)); }
  void Onvoid() { sLog.push_back(ShortName(this)); }
};

// This reads the whole file as bytes. A file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> FileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A selector of two frames: a box 12 wide and 9 high, open inside.
std::vector<std::uint8_t> SelectorMovie() {
  JyTool::DotMatrixMovieArt art;
  // There are nine rows of 12 characters: the first and last rows are all '+', and the rows
  // between have '+' only at both ends.
  std::vector<std::string> rows(9, "+          +");
  rows.front() = rows.back() = "++++++++++++";
  art.frames.push_back(DmdTest::picture(rows));
  art.frames.push_back(DmdTest::picture(rows));
  return JyTool::encodeMovie(art);
}

// Only lines that start with '|' count. Their first and last characters are dropped, so "|..#|"
// gives "..#". Other lines are skipped.
std::vector<std::string> GoldenRows(const char* file) {
  std::ifstream golden(std::string(DOTMATRIX_TEST_SOURCE_DIR "/golden/") + file);
  std::vector<std::string> rows;
  std::string line;
  while (std::getline(golden, line)) {
    if (line.size() >= 2 && line.front() == '|') rows.push_back(line.substr(1, line.size() - 2));
  }
  return rows;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += (all.empty() ? "" : ", ") + line;
  return all;
}

// Enter adds or confirms an initial. Back deletes the last initial, or ends an entry that holds
// none.
constexpr std::uint32_t kEnter = OperatorMenuButtons::kEnterMask;
constexpr std::uint32_t kBack = OperatorMenuButtons::kBackMask;

class Console : public DotMatrixTest::MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    RegisterTiltTypes();
    VXRegisterTypes<ConsoleProbe>();
    ConsoleProbe::sLog.clear();
    files.put("t/dotmatrix/font5x7.dmf", FileBytes(DMD_CONTENT_DIR "/font5x7.dmf"));
    files.put("t/dotmatrix/selector.dmv", SelectorMovie());
    ClearInput();
  }
  void TearDown() override {
    ClearInput();
    MessageTest::TearDown();
  }
  // This replaces the node with a default one, which clears pressed buttons and both axis sets.
  static void ClearInput() { *controller.activeNode = Controller::Node(); }

  // The console "ic" over the set "ABC#" painted by "d", its signals logged
  // and its initials kept in the string "settings".
  std::unique_ptr<Table> StartConsole(std::vector<std::string> lines = {}) {
    // The caller's lines are appended after these defaults, so a later assignment wins. For
    // example, chars.Value = "" empties the set in AnEmptySetOffersNothing.
    std::vector<std::string> all{"g.font_file = \"font5x7.dmf\"",
                                 "g.AllCaps = True",
                                 "g.space1 = 1",
                                 "g.Border = \"Transparent\"",
                                 "sel.filename = \"selector.dmv\"",
                                 "chars.Value = \"ABC#\"",
                                 "ic.Chars = chars",
                                 "ic.selectableFont = g",
                                 "ic.selector = sel",
                                 "d.connect(\"render\", ic, \"render\")",
                                 "ic.connect(\"initial\", r, \"input\")",
                                 "r.connect(\"Signal1\", initial, \"text\")",
                                 "r.connect(\"Signal2\", settings, \"set\")",
                                 "ic.connect(\"initialCrusor\", cursor, \"text\")",
                                 "ic.connect(\"activated\", activated, \"void\")",
                                 "ic.connect(\"deactivated\", deactivated, \"void\")",
                                 "ic.connect(\"done\", done, \"void\")",
                                 "ic.connect(\"needTextPos\", pos, \"int\")"};
    all.insert(all.end(), lines.begin(), lines.end());
    auto t = Start({{"nudge", "NudgeManager"},
                    {"g", "Font"},
                    {"sel", "DotmatrixAnimation"},
                    {"chars", "StringBase"},
                    {"d", "DMING"},
                    {"ic", "InitialsConsole"},
                    {"r", "ReplicatorSTRING"},
                    {"settings", "String"},
                    {"initial", "ConsoleProbe"},
                    {"cursor", "ConsoleProbe"},
                    {"activated", "ConsoleProbe"},
                    {"deactivated", "ConsoleProbe"},
                    {"done", "ConsoleProbe"},
                    {"pos", "ConsoleProbe"}},
                   all);
    t->Find<DMING>("d")->OnsetOn();
    return t;
  }
  static InitialsConsole& Ic(Table& t) { return *t.Find<InitialsConsole>("ic"); }
  static void Frame(Table& t) { t.table->ProcessCoreVX(1.0f / 60); }
  // The buttons are held for one frame only and then released, so each call is a single press.
  static void Press(Table& t, std::uint32_t buttons) {
    controller.activeNode->buttonsPressed = buttons;
    Frame(t);
    controller.activeNode->buttonsPressed = 0;
  }
  // The previous and current axis values describe one frame's movement. The console moves on a
  // crossing between them, and both values are zeroed afterwards.
  static void Stick(Table& t, float before, float now) {
    controller.activeNode->previousAxes[Jy::GamepadAxis::leftX] = before;
    controller.activeNode->axes[Jy::GamepadAxis::leftX] = now;
    Frame(t);
    controller.activeNode->previousAxes[Jy::GamepadAxis::leftX] = 0.0f;
    controller.activeNode->axes[Jy::GamepadAxis::leftX] = 0.0f;
  }
  static std::string Log() {
    const std::string all = Joined(ConsoleProbe::sLog);
    ConsoleProbe::sLog.clear();
    return all;
  }
  static std::string Name(Table& t) {
    std::string name;
    for (std::int32_t i = 0; i < Ic(t).Name.length; ++i) name += static_cast<char>(Ic(t).Name.data[i]);
    return name;
  }
  static bool NudgeEnabled(Table& t) { return t.Find<NudgeManager>("nudge")->EnableNudge; }
};

TEST_F(Console, AnEntryOfABCEndsWithTheInitialsHandedOn) {
  auto t = StartConsole();
  InitialsConsole& ic = Ic(*t);
  // Processing stays off until getInitial starts an entry. getInitial also sets the operator-menu
  // mode and turns nudging off.
  EXPECT_FALSE(ic.processEnabled);
  ASSERT_TRUE(StockTest::Call(&ic, "getInitial"));
  EXPECT_EQ(Log(), "cursor \"_\", initial \" --\", activated");
  EXPECT_TRUE(ic.processEnabled);
  EXPECT_EQ(t->table->GetOperatorMenuMode(), InitialsConsole::kModeInitials);
  EXPECT_FALSE(NudgeEnabled(*t));

  Press(*t, kEnter);  // A
  EXPECT_EQ(Log(), "cursor \"A_\", initial \"A -\"");
  Press(*t, InitialsConsole::kNextButtons & 0x10);  // button 4: B
  // Moving to the next place emits needTextPos with -8. Moving left emits 8, as
  // TheStickMovesOncePerCrossing shows.
  EXPECT_EQ(Log(), "pos -8");
  Press(*t, kEnter);
  EXPECT_EQ(Log(), "cursor \"AB_\", initial \"AB \"");
  Stick(*t, 0.0f, 1.0f);  // C
  Press(*t, kEnter);
  // The third enter completes the entry. The cursor text becomes empty and the full initials are
  // sent.
  EXPECT_EQ(Log(), "pos -8, cursor \"\", initial \"ABC\"");
  EXPECT_EQ(Name(*t), "ABC");

  // Complete: the wheel and the sticks rest; enter confirms.
  Press(*t, InitialsConsole::kNextButtons | InitialsConsole::kPreviousButtons);
  Stick(*t, 0.0f, -1.0f);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(ic.X, 2);
  Press(*t, kEnter);
  // The confirming enter emits done, then the initials again, which the replicator passes on to
  // settings, then deactivated.
  EXPECT_EQ(Log(), "done, initial \"ABC\", deactivated");
  EXPECT_EQ(::DotMatrixTest::Text(t->Find<VXString>("settings")->value), u"ABC");
  EXPECT_FALSE(ic.processEnabled);
  EXPECT_EQ(t->table->GetOperatorMenuMode(), InitialsConsole::kModeOff);
  EXPECT_FALSE(NudgeEnabled(*t)) << "the console never switches nudging back on";
  Press(*t, kEnter);
  EXPECT_EQ(Log(), "") << "no input is read once the entry ended";
}

TEST_F(Console, BackAndCancelEndAnEntry) {
  auto t = StartConsole();
  InitialsConsole& ic = Ic(*t);
  StockTest::Call(&ic, "getInitial");
  Log();
  Press(*t, kBack);
  // Back with nothing entered sends an empty initial twice, around done, and ends the entry.
  EXPECT_EQ(Log(), "initial \"\", done, initial \"\", deactivated");
  EXPECT_EQ(t->table->GetOperatorMenuMode(), InitialsConsole::kModeOff);

  StockTest::Call(&ic, "getInitial");
  Press(*t, kEnter);
  Log();
  Press(*t, kBack);  // deletes the A
  EXPECT_EQ(Log(), "cursor \"_\", initial \" --\"");
  EXPECT_TRUE(ic.processEnabled);
  // cancel sends an empty initial and deactivated but no done.
  StockTest::Call(&ic, "cancel");
  EXPECT_EQ(Log(), "initial \"\", deactivated");
  EXPECT_FALSE(ic.processEnabled);
}

TEST_F(Console, TheSelectionWrapsRoundTheCurrentSet) {
  auto t = StartConsole();
  InitialsConsole& ic = Ic(*t);
  StockTest::Call(&ic, "getInitial");
  // Nothing entered: A, B, C without the delete mark.
  const std::pair<std::uint32_t, std::int32_t> moves[] = {
      {InitialsConsole::kPreviousButtons & 0x40, 2},    // button 6, from A to C
      {InitialsConsole::kNextButtons & 0x4000, 0},      // button 14, from C to A
      {InitialsConsole::kPreviousButtons & 0x2000, 2},  // button 13
      {InitialsConsole::kPreviousButtons & 0x80, 1},    // button 7
  };
  for (const auto& [buttons, x] : moves) {
    Press(*t, buttons);
    EXPECT_EQ(ic.X, x) << buttons;
  }
  Log();
  Press(*t, kEnter);  // B; now the set holds the delete mark
  // Pos is set back to 0 here before the next moves.
  StockTest::Call(&ic, "textPos", std::int64_t{0});
  // With the delete mark the set has four places: 0x20 steps right from B, 1 to 2 to 3 and then
  // wraps to 0, and 0x40 steps left from 0 back to 3.
  const std::pair<std::uint32_t, std::int32_t> withMark[] = {{0x20, 2}, {0x20, 3}, {0x20, 0}, {0x40, 3}};
  for (const auto& [buttons, x] : withMark) {
    Press(*t, buttons);
    EXPECT_EQ(ic.X, x) << buttons;
  }
  Log();
  Press(*t, kEnter);  // on the delete mark: B goes; the set loses the mark and X its place
  EXPECT_EQ(Log(), "cursor \"_\", initial \" --\"");
  EXPECT_EQ(ic.GetEntered(), 0);
  // After the delete, the set is back to three places, 0..2, and X, which was on the mark at 3,
  // ends on 2.
  EXPECT_EQ(ic.X, 2);
}

TEST_F(Console, TheStickMovesOncePerCrossing) {
  auto t = StartConsole();
  InitialsConsole& ic = Ic(*t);
  StockTest::Call(&ic, "getInitial");
  // X changes only on the first frame of each crossing. The frames where the value holds or drifts
  // back (1 to 0.95, 0.9 to 0.91, -1 to -1) leave it alone.
  Stick(*t, 0.0f, 1.0f);
  Stick(*t, 1.0f, 1.0f);
  Stick(*t, 1.0f, 0.95f);
  EXPECT_EQ(ic.X, 1);
  Stick(*t, 0.95f, 0.9f);
  Stick(*t, 0.9f, 0.91f);
  EXPECT_EQ(ic.X, 2);
  Stick(*t, 0.91f, -1.0f);
  Stick(*t, -1.0f, -1.0f);
  EXPECT_EQ(ic.X, 1);
  EXPECT_EQ(Log(), "cursor \"_\", initial \" --\", activated, pos -8, pos -8, pos 8");
}

TEST_F(Console, TheWheelAndTheConfirmationPaintAsTheDumpsShow) {
  auto t = StartConsole();
  InitialsConsole& ic = Ic(*t);
  StockTest::Call(&ic, "getInitial");
  Frame(*t);
  // The first frame after getInitial gives the wheel with A selected.
  const std::vector<std::string> wheel = DmdTest::bufferRows(t->device.presentBuffer());
  // The selected A at column 32 (its frame at 31 is transparent), the
  // selector at 28; the wheel ends at column 71.
  EXPECT_EQ(wheel[18].substr(28, 12), "++++++++++++");
  EXPECT_EQ(wheel[20].substr(28, 12), "+...#...#..+");
  EXPECT_EQ(DmdTest::bufferRows(t->device.presentBuffer()), GoldenRows("console_wheel.txt"));

  // Two places on: a half-way slide (Pos as needTextPos gave it) shows the
  // wheel where it stood.
  Press(*t, 0x10);
  Press(*t, 0x10);
  StockTest::Call(&ic, "textPos", std::int64_t{-8});
  Frame(*t);
  const std::vector<std::string> before = DmdTest::bufferRows(t->device.presentBuffer());
  StockTest::Call(&ic, "textPos", std::int64_t{0});
  Press(*t, 0x40);
  EXPECT_EQ(DmdTest::bufferRows(t->device.presentBuffer()), before);

  for (int i = 0; i < 3; ++i) Press(*t, kEnter);
  EXPECT_EQ(ic.GetEntered(), 3);
  // The confirmation blinks: hidden for nine paints, shown for ten.
  std::vector<std::string> shown;
  // Blank frames, 32 rows of 128 '.', are skipped until the confirmation shows, for at most 40
  // frames.
  for (int paint = 0; paint < 40 && shown.empty(); ++paint) {
    Frame(*t);
    const std::vector<std::string> rows = DmdTest::bufferRows(t->device.presentBuffer());
    if (rows != std::vector<std::string>(32, std::string(128, '.'))) shown = rows;
  }
  EXPECT_EQ(shown, GoldenRows("console_save.txt"));
  const std::pair<const std::vector<std::string>*, const char*> dumps[] = {{&wheel, "console_wheel.txt"},
                                                                           {&shown, "console_save.txt"}};
  // A buffer that differs from its golden file is printed in the golden file's '|' format.
  for (const auto& [dump, file] : dumps) {
    if (*dump == GoldenRows(file)) continue;
    std::printf("%s:\n", file);
    for (const std::string& row : *dump) std::printf("|%s|\n", row.c_str());
  }
}

TEST_F(Console, TheConfirmationIsLocalisedAndTheDeleteMarkDrawnLeft) {
  // The host's table maps "Save?" to its translation, and the console takes the translated text
  // while localisation is on.
  host.current["Save?"] = "Sauver?";
  auto t = StartConsole({"ic.selector_width = 0", "ic.char_width = 10", "ic.selectableFont = f"});
  InitialsConsole& ic = Ic(*t);
  EXPECT_EQ(::DotMatrixTest::Text(ic.GetDoneText()), u"Sauver?");
  t->table->SetLocalizationFlag(false);
  // With localisation off, PostLoad sets the done text back to the script's "Save?".
  ic.PostLoad();
  EXPECT_EQ(::DotMatrixTest::Text(ic.GetDoneText()), u"Save?");

  StockTest::Call(&ic, "getInitial");
  Press(*t, kEnter);
  Press(*t, 0x40);  // onto the delete mark
  Frame(*t);
  // The area is 10 wide and shows the selected place only: the mark, 5
  // wide, stands 3 columns left of it (the selector's edge is at 6).
  const std::vector<std::string> rows = DmdTest::bufferRows(t->device.presentBuffer());
  // Rows 19 to 22 hold the painted mark and the selector's left edge.
  for (std::int32_t y = 19; y < 23; ++y) {
    EXPECT_EQ(rows[static_cast<std::size_t>(y)].substr(0, 12), "##....+.....") << y;
  }
}

TEST_F(Console, LongLengthsAndNamesStayWithinTheEntry) {
  auto t = StartConsole({"ic.initialLenght = 20"});
  InitialsConsole& ic = Ic(*t);
  StockTest::Call(&ic, "getInitial");
  // The requested length of 20 is held to 16 places: the first shown as a space, then 15 dashes.
  EXPECT_EQ(Log(), "cursor \"_\", initial \" ---------------\", activated") << "16 places";
  // Of the 30 enters, 16 fill the places and the next one confirms. The rest find the entry ended.
  for (int i = 0; i < 30; ++i) Press(*t, kEnter);
  EXPECT_EQ(ic.GetEntered(), 16);
  EXPECT_FALSE(ic.processEnabled) << "the sixteenth enter completed, the next confirmed";

  StockTest::Call(&ic, "getInitial");
  // A name longer than 16 units is cut to its first 16. Setting the console's own name keeps it
  // unchanged.
  StockTest::Call(&ic, "setName", Units(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  EXPECT_EQ(Name(*t), "ABCDEFGHIJKLMNOP");
  StockTest::Call(&ic, "setName", ic.Name);  // its own name
  EXPECT_EQ(Name(*t), "ABCDEFGHIJKLMNOP");
}

TEST_F(Console, AbsurdGeometryPaintsAndMovesWithoutFault) {
  // These are extreme widths, a negative selector row, and X and Pos far outside the set.
  const std::vector<std::vector<std::string>> geometries = {
      {"ic.char_width = 9223372036854775807", "ic.selector_width = 9223372036854775807",
       "ic.selector_Y = -5"},
      {"ic.char_width = -9223372036854775808", "ic.selector_width = -9223372036854775808",
       "ic.X = 2147483647"},
      {"ic.selector_width = -3", "ic.X = -7", "ic.Pos = -2147483648"},
  };
  for (const std::vector<std::string>& lines : geometries) {
    auto t = StartConsole(lines);
    InitialsConsole& ic = Ic(*t);
    StockTest::Call(&ic, "getInitial");
    Press(*t, 0x10);
    Press(*t, 0x40);
    Press(*t, kEnter);
    // In each case one initial is still entered, and X stays within the four places of "ABC#".
    EXPECT_EQ(ic.GetEntered(), 1) << lines[0];
    EXPECT_GE(ic.X, 0) << lines[0];
    EXPECT_LT(ic.X, 4) << lines[0];
  }
}

TEST_F(Console, AnEmptySetOffersNothing) {
  // Both the empty set and the one-letter set "A" are expected to take no input.
  for (const char* chars : {"", "A"}) {
    auto t = StartConsole({std::string("chars.Value = \"") + chars + "\""});
    InitialsConsole& ic = Ic(*t);
    StockTest::Call(&ic, "getInitial");
    Log();
    Press(*t, kEnter | 0x10);
    Press(*t, 0x40);
    Stick(*t, 0.0f, 1.0f);
    EXPECT_EQ(Log(), "") << chars;
    EXPECT_EQ(ic.GetEntered(), 0);
    EXPECT_EQ(ic.X, 0);
    // Only the selector is painted.
    const std::vector<std::string> rows = DmdTest::bufferRows(t->device.presentBuffer());
    // Only the selector's box shows on row 20, and no glyph is painted left of it.
    EXPECT_EQ(rows[20].substr(28, 12), "+..........+") << chars;
    EXPECT_EQ(rows[20].substr(0, 28), std::string(28, '.')) << chars;
    // Each pass builds a new table within the same test, so the input node is cleared between
    // passes.
    ClearInput();
  }
}

TEST_F(Console, ARestoredEntryGoesOnFromTheRestoredName) {
  auto t = StartConsole();
  InitialsConsole& ic = Ic(*t);
  StockTest::Call(&ic, "getInitial");
  Press(*t, kEnter);  // A
  Press(*t, 0x10);
  // The state is saved after A is entered and the selection has moved to B.
  const std::vector<std::uint8_t> state = t->Save();
  Log();

  auto fresh = StartConsole();
  // A fresh table has nudging on until the loaded entry turns it off.
  EXPECT_TRUE(NudgeEnabled(*fresh));
  ASSERT_TRUE(fresh->Load(state));
  InitialsConsole& restored = Ic(*fresh);
  // Loading re-emits the cursor and initial texts for the restored "A".
  EXPECT_EQ(Log(), "cursor \"A_\", initial \"A -\"");
  EXPECT_TRUE(restored.processEnabled);
  EXPECT_EQ(fresh->table->GetOperatorMenuMode(), InitialsConsole::kModeInitials);
  EXPECT_FALSE(NudgeEnabled(*fresh));
  EXPECT_EQ(restored.X, 1);
  Press(*fresh, kEnter);
  EXPECT_EQ(Name(*fresh), "AB");

  // Reset stops the entry and forgets it.
  fresh->table->Reset();
  EXPECT_EQ(Name(*fresh), "");
  EXPECT_EQ(restored.X, 0);
  EXPECT_EQ(restored.Pos, 0);
  EXPECT_FALSE(restored.processEnabled);
}

TEST_F(Console, PaintingAllocatesNothingWithAWarmPool) {
  auto t = StartConsole();
  StockTest::Call(&Ic(*t), "getInitial");
  // Three frames warm up the pools before allocations are counted.
  for (int frame = 0; frame < 3; ++frame) Frame(*t);
  JyTest::ScopedAllocationCount allocations;
  // Only the display layer's Process runs inside the count, 100 times.
  for (int frame = 0; frame < 100; ++frame) t->Layer().Process();
  EXPECT_EQ(allocations.count(), 0);
}

TEST_F(Console, PortsInTheirOrderWithTheirDefaults) {
  auto t = StartConsole();
  const VXTargetDesc* desc = Ic(*t).GetDesc();
  std::string names;
  const auto text = [](const VXStr& s) { return std::string(s.data, static_cast<std::size_t>(s.length)); };
  // Properties are listed in declaration order. Slots come before signals in the ports string.
  for (const VXPropertyDesc& p : desc->properties) names += text(p.name) + " ";
  EXPECT_EQ(names,
            "originalProcessEnabled processEnabled Name Pos X Chars selectableFont selector char_width "
            "selector_width selector_Y Guide1 timeout initialLenght initialDoneTxt ");
  std::string ports;
  for (std::int32_t i = 0; i < desc->slots.count; ++i) ports += text(desc->slots[i].name) + " ";
  for (std::int32_t i = 0; i < desc->signals.count; ++i) ports += text(desc->signals[i].name) + " ";
  EXPECT_EQ(ports,
            "enableProcess disableProcess getInitial render textPos cancel setName needTextPos initial "
            "initialCrusor activated deactivated done ");
  const InitialsConsole& ic = Ic(*t);
  // These are the defaults when the script does not set them.
  EXPECT_EQ(::DotMatrixTest::Text(ic.Guide1), u"Enter Initials");
  EXPECT_EQ(::DotMatrixTest::Text(ic.initialDoneTxt), u"Save?");
  EXPECT_FLOAT_EQ(ic.timeout, 45.0f);
  EXPECT_EQ(ic.initialLenght, 3);
  EXPECT_EQ(ic.selector_Y, 18);
}

}  // namespace
