/*
 * Tests the dot-matrix interface DMING and the objects around it: the text and animation painters,
 * the objects that route its render signal (replicator, state case, case, state diverter and
 * game-mode switch), and the dot-matrix buttons. Before each test the Dming fixture resets the
 * static state shared by the two probes. Each test starts a table from object and script lines,
 * turns an interface on with OnsetOn, advances with Frame, and reads the present buffer through
 * LitRows and Row. TextAtProbe calls TextAt with its static arguments on every render and stores
 * each answer; DmingProbe logs which interface or void signal reached it.
 */
#include "rvn/dotmatrix/DMING.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dmd/DotMatrixMovie.h"
#include "rvn/dotmatrix/DotMatrixButtons.h"
#include "rvn/dotmatrix/DotmatrixAnimation.h"
#include "tests/rvn/dotmatrix/MessageTestSupport.h"
#include "tests/support/AllocationCounter.h"
#include "vornix/VXResource.h"
#include "vornix/stock/Numbers.h"

using DotMatrixTest::ShortName;
using DotMatrixTest::Table;
using DotMatrixTest::Units;

namespace {

// Calls TextAt with the case's arguments in every paint and keeps what it
// answered.
class TextAtProbe : public VXTargetClass<TextAtProbe, VXTarget> {
 public:
  // Static, so a test can change the arguments between frames without reaching the probe object;
  // SetUp restores these values before each test.
  static inline std::string hpos = "0";
  static inline std::string vpos = "0";
  static inline std::u16string text = u"AA";
  static inline std::int32_t A = 72;
  static inline std::int32_t R = 0;
  static inline float F = 1.0f;
  // Gains one answer for each render that reaches the probe.
  static inline std::vector<std::int32_t> results;
  VXFont* font = nullptr;

  static void DescribeType(VXTypeBuilder<TextAtProbe>& type) {
    type.Name("TextAtProbe");
    // Set from script lines such as "p.font = f".
    type.Property<&TextAtProbe::font>("font", VX_PROVIDER(VXObjectPVPFont, nullptr));
    type.Slot<&TextAtProbe::Onrender>("render");
  }
  void Onrender(DMING* const& interface) {
    // Passes hpos and vpos as position strings, then the text, the font, false, A, 32, R and F in
    // that order. The placement test expects the answer to be the text's column plus its width
    // plus 1.
    results.push_back(interface->TextAt(Jy::PureString(hpos.c_str()), Jy::PureString(vpos.c_str()),
                                        Units(text), font, false, A, 32, R, F));
  }
};

// Logs the interface references and void signals it receives.
class DmingProbe : public VXTargetClass<DmingProbe, VXTarget> {
 public:
  static inline std::vector<std::string> sLog;
  static void DescribeType(VXTypeBuilder<DmingProbe>& type) {
    type.Name("DmingProbe");
    type.Slot<&DmingProbe::Onin>("in");
    type.Slot<&DmingProbe::Onvoid>("void");
  }
  void Onin(DMING* const& interface) {
    // A null interface is logged as "none".
    sLog.push_back(ShortName(this) + ":" + (interface != nullptr ? ShortName(interface) : "none"));
  }
  void Onvoid() { sLog.push_back(ShortName(this) + ":void"); }
};

// The rows of the display with any dot lit.
std::vector<std::int32_t> LitRows(const DotMatrixDevice& device) {
  std::vector<std::int32_t> rows;
  // presentBuffer is reached through a const_cast because the helper takes the device by const
  // reference.
  const std::uint8_t* buffer = const_cast<DotMatrixDevice&>(device).presentBuffer();
  for (std::int32_t y = 0; y < DotMatrixDevice::kHeight; ++y) {
    for (std::int32_t x = 0; x < DotMatrixDevice::kWidth; ++x) {
      // Each row is scanned left to right and recorded at its first nonzero dot, so rows appear
      // once each, in ascending order.
      if (buffer[y * DotMatrixDevice::kWidth + x] != 0) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

// One row of the present buffer as text; the tests compare its '.', '+' and '#' characters.
std::string Row(const DotMatrixDevice& device, std::int32_t y) {
  return DmdTest::bufferRows(
      const_cast<DotMatrixDevice&>(device).presentBuffer())[static_cast<std::size_t>(y)];
}

// A movie of frames 2 x 1 dots: frame i has dot values (i % 2 + 1, 2).
std::vector<std::uint8_t> TwoDotMovie(std::int32_t frames) {
  JyTool::DotMatrixMovieArt art;
  for (std::int32_t i = 0; i < frames; ++i) {
    JyTool::DotMatrixPicture picture;
    picture.width = 4;
    picture.height = 1;
    // The animation test expects only the first two dots to change the buffer, leaving the last
    // two columns as they were.
    picture.dots = {static_cast<std::uint8_t>(i % 2 + 1), 2, 3, 3};
    art.frames.push_back(picture);
  }
  return JyTool::encodeMovie(art);
}

class Dming : public DotMatrixTest::MessageTest {
 protected:
  // Statics survive from one test to the next, so every field the probes share is reset here after
  // the types are registered.
  void SetUp() override {
    MessageTest::SetUp();
    VXRegisterResourceTypes();
    VXRegisterTypes<TextAtProbe, DmingProbe>();
    TextAtProbe::hpos = "0";
    TextAtProbe::vpos = "0";
    TextAtProbe::text = u"AA";
    TextAtProbe::A = 72;
    TextAtProbe::R = 0;
    TextAtProbe::F = 1.0f;
    TextAtProbe::results.clear();
    DmingProbe::sLog.clear();
  }
  // One core step of the table, 1/60 s by default.
  static void Frame(Table& t, float dt = 1.0f / 60) { t.table->ProcessCoreVX(dt); }
};

// One TextAt call: the two position strings, A and R, the column the answer should report (the
// answer less the width 20 less 1), and the rows expected lit.
struct PlacementCase {
  const char* hpos;
  const char* vpos;
  std::int32_t A;
  std::int32_t R;
  std::int32_t column;             // -1000: not checked
  std::vector<std::int32_t> rows;  // the lit rows
};

TEST_F(Dming, TextAtPlacesByLettersAndNumbers) {
  auto t =
      Start({{"d", "DMING"}, {"p", "TextAtProbe"}}, {"d.connect(\"render\", p, \"render\")", "p.font = f"});
  // Turned on before the frames, as in every test here that paints.
  t->Find<DMING>("d")->OnsetOn();
  // "AA" is 20 wide and its glyphs fill rows y to y + 4; the font is 7 high.
  const std::vector<std::int32_t> top{0, 1, 2, 3, 4};
  // The bottom rows start at 25: the height 32 passed to TextAt less the font's 7.
  const std::vector<std::int32_t> bottom{25, 26, 27, 28, 29};
  // "C" centres within A, (72 - 20) / 2 = 26, and "R" ends the text at 128, 128 - 20 = 108,
  // whatever A is. A larger R wins, as 30 over 26 and 110 over 108. Letters count in either case,
  // an unknown horizontal letter gives 0, numbers may be negative or hexadecimal, and a horizontal
  // string too long to be a number gives 0. A vertical string that is not a letter or a number, is
  // empty, or is too long draws nothing, yet the answer still reports column 0.
  const PlacementCase cases[] = {
      {"C", "U", 72, 0, 26, top},
      {"C", "U", 72, 30, 30, top},
      {"c", "t", 72, 0, 26, top},
      {"R", "U", 72, 0, 108, top},
      {"R", "U", 40, 0, 108, top},
      {"R", "U", 40, 110, 110, top},
      {"L", "D", 72, 0, 0, bottom},
      {"Q", "b", 72, 0, 0, bottom},
      {"C", "U", 10, 0, 0, top},  // (10 - 20) / 2 is below 0
      {"-5", "7", 72, 0, -5, {7, 8, 9, 10, 11}},
      {"0x10", "0", 72, 0, 16, top},
      {"12345678901234567", "U", 72, 0, 0, top},  // too long to be a position
      {"0", "X", 72, 0, 0, {}},
      {"0", "UU", 72, 0, 0, {}},
      {"0", "", 72, 0, 0, {}},
      {"0", "00000000000000001", 72, 0, 0, {}},
  };
  for (const PlacementCase& c : cases) {
    TextAtProbe::hpos = c.hpos;
    TextAtProbe::vpos = c.vpos;
    TextAtProbe::A = c.A;
    TextAtProbe::R = c.R;
    Frame(*t);
    ASSERT_FALSE(TextAtProbe::results.empty());
    // For "C" at 26 the answer is 26 + 20 + 1 = 47.
    EXPECT_EQ(TextAtProbe::results.back(), c.column + 20 + 1) << c.hpos << " " << c.vpos;
    EXPECT_EQ(LitRows(t->device), c.rows) << c.hpos << " " << c.vpos;
  }
}

TEST_F(Dming, ATooWideTextSwingsFromItsBeginningToItsEndInHalfAPeriod) {
  auto t =
      Start({{"d", "DMING"}, {"p", "TextAtProbe"}}, {"d.connect(\"render\", p, \"render\")", "p.font = f"});
  TextAtProbe::text = u"DDDDDDDDDD";  // 100 wide, a half-value column every 10
  TextAtProbe::A = 72;
  TextAtProbe::F = 2.0f;
  DMING* d = t->Find<DMING>("d");
  Frame(*t, 5.0f);  // the clock runs before setOn
  d->OnsetOn();
  // StartTime takes the clock at setOn, so the swing is measured from then and not from the 5 s
  // already run.
  EXPECT_EQ(d->StartTime, t->table->GetGameClock());
  // The text's column c stands at c - offset; the box ends at column 72.
  const auto expected = [](std::int32_t offset) {
    std::string row;
    for (std::int32_t x = 0; x < DotMatrixDevice::kWidth; ++x) {
      row += x >= 72 ? '.' : ((x + offset) % 10 == 0 ? '+' : '#');
    }
    return row;
  };
  // Paints once without advancing the clock, so the text is still at its beginning.
  t->Layer().Process();
  EXPECT_EQ(Row(t->device, 0), expected(0));
  // With F at 2 a half period lasts 1 s. After 1 s the offset is 28, the 100-wide text less the
  // 72-wide box; after 2 s it is back at 0.
  Frame(*t, 1.0f);
  EXPECT_EQ(Row(t->device, 0), expected(28));
  Frame(*t, 1.0f);
  EXPECT_EQ(Row(t->device, 0), expected(0));
}

TEST_F(Dming, ABlinkingTextHidesForNinePaintsThenShowsForTen) {
  auto t = Start({{"d", "DMING"}, {"t", "DMING_Text"}},
                 {"d.connect(\"render\", t, \"render\")", "t.font = f", "t.msg = \"AA\"", "t.blink = True"});
  DMING* d = t->Find<DMING>("d");
  d->OnsetOn();
  std::string shown;
  for (int paint = 1; paint <= 30; ++paint) {
    if (paint == 15) {  // off and on again: the count goes on
      d->OnsetOff();
      d->OnsetOn();
    }
    Frame(*t);
    shown += LitRows(t->device).empty() ? '-' : 'x';
  }
  EXPECT_EQ(d->GetPaintCount(), 30);
  // Hidden for paints 1 to 9, shown for 10 to 19, hidden for 20 to 29 and shown at 30. Turning off
  // and on at paint 15 does not restart the pattern.
  EXPECT_EQ(shown,
            "---------"
            "xxxxxxxxxx"
            "----------"
            "x");
}

TEST_F(Dming, AnInterfaceStartsOffTheDisplayAndResetReturnsItThere) {
  auto t = Start({{"o", "ResourceOwnerBase"}, {"d", "DMING"}, {"e", "DMING_Interface"}},
                 {"d.Run = True", "d.priorityDelta = 5", "e.Priority = 3"});
  DMING* d = t->Find<DMING>("d");
  // The script's Run = True does not hold: the interface starts off and out of the list.
  EXPECT_FALSE(d->Run);
  EXPECT_EQ(t->List(), "");
  EXPECT_EQ(d->Priority, 5) << "the delta alone without an owner";
  d->OnsetOn();
  // e is a plain interface turned on with On; the list then holds both, d first.
  t->Find<DMInterfaceBase>("e")->On();
  EXPECT_EQ(t->List(), "d,e");
  Frame(*t);
  // d, with priority 5, is visible over e, with priority 3.
  EXPECT_EQ(t->Layer().GetVisible(), d);
  d->OnsetStopProcess(false);
  EXPECT_FALSE(d->stopProcess);
  Frame(*t);
  EXPECT_EQ(t->Layer().GetVisible(), d) << "the interface below never claims";

  // Reset turns d off and takes it out of the list, leaving e there.
  t->table->Reset();
  EXPECT_FALSE(d->Run);
  EXPECT_EQ(t->List(), "e");

  // With an owner the priority is the owner's plus the delta.
  auto* owner = t->Find<VXResourceOwnerBase>("o");
  // Initialize recomputes Priority from the owner: 40 plus the delta 5 gives 45.
  owner->priority = 40;
  d->Owner = owner;
  d->Initialize();
  EXPECT_EQ(d->Priority, 45);
}

TEST_F(Dming, ASavedInterfaceComesBackOnOrOffAsItWas) {
  auto t = Start({{"d", "DMING"}}, {"d.Priority = 7"});
  DMING* d = t->Find<DMING>("d");
  // Two seconds run first, so StartTime at setOn is 2 and differs from the 0 written after the
  // save.
  Frame(*t, 2.0f);
  d->OnsetOn();
  const std::vector<std::uint8_t> on = t->Save();
  d->OnsetOff();
  d->StartTime = 0.0f;
  // Loading the snapshot taken while on puts d back in the list and restores its StartTime.
  ASSERT_TRUE(t->Load(on));
  EXPECT_EQ(t->List(), "d");
  EXPECT_FLOAT_EQ(d->StartTime, 2.0f);
}

TEST_F(Dming, TextsFollowXWithTheirWidthUntilTheScriptSetsIt) {
  auto t = Start({{"a", "DMING_Text"}, {"b", "DMING_Text"}, {"c", "DMING_Text"}},
                 {"a.x = \"20\"", "b.x = \"20\"", "b.clipWidth = 50", "c.x = \"C\""});
  auto* a = t->Find<DMING_Text>("a");
  auto* b = t->Find<DMING_Text>("b");
  // With x "20" and no clipWidth given, the width follows x: 128 - 20 = 108.
  EXPECT_EQ(a->clipWidth, 108);
  // setX rewrites x as text, and the width follows it: 128 - 40 = 88.
  a->OnsetX(40);
  EXPECT_EQ(std::string(a->x.data, static_cast<std::size_t>(a->x.length)), "40");
  EXPECT_EQ(a->clipWidth, 88);
  // A clipWidth set by script is kept when x changes.
  b->OnsetX(40);
  EXPECT_EQ(b->clipWidth, 50);
  EXPECT_EQ(t->Find<DMING_Text>("c")->clipWidth, 128) << "a position that is no number reads as 0";

  // Reset goes back to the state after initialisation.
  a->OnsetY(-3);
  a->OnsetBlink(true);
  // Given the 64-bit value 0x100000005, the limit is expected to read 5.
  a->OnsetRightXLimit(0x100000005LL);
  EXPECT_EQ(a->RightXLimit, 5);
  // Reset restores x "20", the width 108 that follows it, and blink off.
  t->table->Reset();
  EXPECT_EQ(a->clipWidth, 108);
  EXPECT_EQ(std::string(a->x.data, static_cast<std::size_t>(a->x.length)), "20");
  EXPECT_FALSE(a->blink);
}

TEST_F(Dming, ASnapshotHoldsWhatTheObjectSavesWhateverItsSize) {
  const std::string longText(200, 'B');  // 400 bytes of text, beyond the first 128 of the buffer
  auto t = Start({{"a", "DMING_Text"}}, {"a.font = f", "a.msg = \"" + longText + "\"", "a.y = \"D\""});
  auto* a = t->Find<DMING_Text>("a");
  a->OnsetText(Units(u"short"));
  a->OnsetY(3);
  // Reset must bring back the 200-character message and y "D" from the script, even though setText
  // and setY changed both.
  t->table->Reset();
  EXPECT_EQ(::DotMatrixTest::Text(a->msg), std::u16string(200, u'B'));
  EXPECT_EQ(std::string(a->y.data, static_cast<std::size_t>(a->y.length)), "D");
}

TEST_F(Dming, TextsAreLocalisedAtInitialisationAndUpperCasedByTheirFont) {
  // GREET is a key: "hello" in English and "bonjour" in the current language.
  host.english["GREET"] = "hello";
  host.current["GREET"] = "bonjour";
  auto t =
      Start({{"caps", "Font"}, {"a", "DMING_Text"}, {"b", "DMING_Text"}, {"n", "DMING_Text"}},
            {"caps.AllCaps = True", "caps.font_file = \"block.dmf\"", "caps.Border = \"Transparent\"",
             "a.font = caps", "a.msg = \"GREET\"", "b.font = f", "b.msg = \"GREET\"", "n.msg = \"GREET\""});
  // The AllCaps font upper-cases the localised text; font f leaves it as it is.
  EXPECT_EQ(::DotMatrixTest::Text(t->Find<DMING_Text>("a")->msg), u"BONJOUR");
  EXPECT_EQ(::DotMatrixTest::Text(t->Find<DMING_Text>("b")->msg), u"bonjour");
  // Without a font the text is kept as given.
  auto* n = t->Find<DMING_Text>("n");
  EXPECT_EQ(::DotMatrixTest::Text(n->msg), u"bonjour");
  // Without a font, setText keeps the text exactly as given, including é.
  n->OnsetText(Units(u"x\u00e9y"));
  EXPECT_EQ(::DotMatrixTest::Text(n->msg), u"x\u00e9y");
  auto* a = t->Find<DMING_Text>("a");
  // Through the caps font only the letters a to z are raised; é and { stay as they are.
  a->OnsetText(Units(u"ab\u00e9{z"));
  EXPECT_EQ(::DotMatrixTest::Text(a->msg), u"AB\u00e9{Z");

  // The host without localised texts, or the switch off: English.
  host.localised = false;
  a->msg = Units(u"GREET");
  // PostLoad localises the key again; with localised off the English text is used, then
  // upper-cased by the font.
  a->PostLoad();
  EXPECT_EQ(::DotMatrixTest::Text(a->msg), u"HELLO");
}

TEST_F(Dming, TheReplicatorPassesTheInterfaceToItsSixteenSignalsInOrder) {
  std::vector<std::pair<std::string, std::string>> objects{{"d", "DMING"},
                                                           {"r", "ReplicatorDMING_Interface"}};
  std::vector<std::string> lines{"d.connect(\"render\", r, \"input\")"};
  // Probes are made from 16 down to 1 and Signal9 is left unconnected, so the log shows the
  // replicator's own order, 1 to 16 without 9, not the order of creation.
  for (int i = 16; i >= 1; --i) {
    const std::string p = "p" + std::to_string(i);
    objects.push_back({p, "DmingProbe"});
    if (i != 9) lines.push_back("r.connect(\"Signal" + std::to_string(i) + "\", " + p + ", \"in\")");
  }
  auto t = Start(objects, lines);
  t->Find<DMING>("d")->OnsetOn();
  Frame(*t);
  std::string log;
  for (const std::string& line : DmingProbe::sLog) log += line + " ";
  EXPECT_EQ(log, "p1:d p2:d p3:d p4:d p5:d p6:d p7:d p8:d p10:d p11:d p12:d p13:d p14:d p15:d p16:d ");
}

// A state number, whether range checking is on, and the one log line expected.
struct RouteCase {
  std::int64_t state;
  bool rangeCheck;
  const char* to;
};

TEST_F(Dming, TheStateCaseClampsToItsSizeOrRefusesWithTheRangeCheck) {
  std::vector<std::pair<std::string, std::string>> objects{
      {"d", "DMING"}, {"n", "IntNumber"}, {"s", "StateCaseDMING4"}, {"out", "DmingProbe"}};
  std::vector<std::string> lines{"d.connect(\"render\", s, \"input\")", "s.StateHolder = n",
                                 "s.connect(\"outOfRange\", out, \"void\")"};
  for (int i = 0; i < 4; ++i) {
    objects.push_back({"s" + std::to_string(i), "DmingProbe"});
    lines.push_back("s.connect(\"Signal" + std::to_string(i) + "\", s" + std::to_string(i) + ", \"in\")");
  }
  auto t = Start(objects, lines);
  auto* s = t->Find<StateCaseDMING>("s");
  // The size is expected to match the 4 in the type name StateCaseDMING4.
  EXPECT_EQ(s->GetSize(), 4);
  t->Find<DMING>("d")->OnsetOn();
  // Without range check a state is clamped to 0..3, so 9 goes to s3 and -2 to s0. With range check
  // both report outOfRange as a void signal, and only 3 reaches s3.
  const RouteCase cases[] = {{9, false, "s3:d"},    {-2, false, "s0:d"},    {2, false, "s2:d"},
                             {9, true, "out:void"}, {-2, true, "out:void"}, {3, true, "s3:d"}};
  for (const RouteCase& c : cases) {
    t->Find<IntNumber>("n")->number = c.state;
    s->rangeCheck = c.rangeCheck;
    DmingProbe::sLog.clear();
    Frame(*t);
    EXPECT_EQ(DmingProbe::sLog, std::vector<std::string>{c.to}) << c.state << " " << c.rangeCheck;
  }
}

TEST_F(Dming, TheCaseTheDiverterAndTheGameModeSwitchRouteTheInterface) {
  auto t =
      Start({{"d", "DMING"},
             {"r", "ReplicatorDMING_Interface"},
             {"c", "CaseDMING8"},
             {"n", "IntNumber"},
             {"v", "StateDiverterDMING4"},
             {"g", "GameModeSwitchDMING"},
             {"c3", "DmingProbe"},
             {"c8", "DmingProbe"},
             {"v2", "DmingProbe"},
             {"velse", "DmingProbe"},
             {"run", "DmingProbe"},
             {"idle", "DmingProbe"}},
            {"d.connect(\"render\", r, \"input\")", "r.connect(\"Signal1\", c, \"input\")",
             "r.connect(\"Signal2\", v, \"input\")", "r.connect(\"Signal3\", g, \"input\")",
             "c.connect(\"Signal3\", c3, \"in\")", "c.connect(\"Signal8\", c8, \"in\")", "v.StateHolder = n",
             "v.limit_2 = 5.0", "v.connect(\"Signal2\", v2, \"in\")", "v.connect(\"Else\", velse, \"in\")",
             "g.connect(\"running\", run, \"in\")", "g.connect(\"notRunning\", idle, \"in\")"});
  auto* c = t->Find<CaseDMING>("c");
  t->Find<DMING>("d")->OnsetOn();
  // case3 routes to Signal3; n = 5 is expected on v's Signal2, whose limit_2 is 5; and with no
  // resource owner the switch reports notRunning.
  StockTest::Call(c, "case3");
  t->Find<IntNumber>("n")->number = 5;
  Frame(*t);
  EXPECT_EQ(DmingProbe::sLog, (std::vector<std::string>{"c3:d", "v2:d", "idle:d"}));

  DmingProbe::sLog.clear();
  // case with 7 is expected on Signal8; 9 is outside the eight cases and leaves 7 in place, and n
  // = 6 goes to Else.
  StockTest::Call(c, "case", std::int64_t{7});
  StockTest::Call(c, "case", std::int64_t{9});  // outside the cases: ignored
  t->Find<IntNumber>("n")->number = 6;
  // Giving the switch a resource owner created at run time makes it report running.
  auto* owner = static_cast<VXResourceOwnerBase*>(
      VXTarget::Create(t->table.get(), Jy::PureString("ResourceOwnerBase"), VXStr::Ref("Table.o"), true));
  t->Find<GameModeSwitchDMING>("g")->resourceOwner = owner;
  Frame(*t);
  EXPECT_EQ(DmingProbe::sLog, (std::vector<std::string>{"c8:d", "velse:d", "run:d"}));
  // Drops the reference this test holds on the owner.
  owner->RemoveRef();
}

TEST_F(Dming, AnAnimationDrawsItsFrameOnShowWhereItsPositionSays) {
  // Four frames stored where the animation's file name "two.dmv" is looked up.
  files.put("t/dotmatrix/two.dmv", TwoDotMovie(4));
  auto t = Start({{"d", "DMING"}, {"anim", "DotmatrixAnimation"}, {"a", "DMING_Animation"}},
                 {"d.connect(\"render\", a, \"render\")", "anim.filename = \"two.dmv\"", "anim.fps = 10.0",
                  "a.anim = anim", "a.x = \"5\"", "a.y = \"3\""});
  auto* a = t->Find<DMING_Animation>("a");
  DotMatrixMovie* movie = t->Find<DotmatrixAnimation>("anim")->GetMovie();
  ASSERT_NE(movie, nullptr);
  t->Find<DMING>("d")->OnsetOn();
  // Columns 4 to 7 of row 3: one column on either side of the two dots drawn from x 5.
  const auto dots = [&]() { return Row(t->device, 3).substr(4, 4); };
  Frame(*t);
  EXPECT_EQ(dots(), ".+#.") << "frame 0 at column 5, row 3; the transparent dots leave the buffer";
  a->Onplay();
  EXPECT_TRUE(movie->isPlaying());
  // At 10 frames a second, 0.15 s moves to frame 1, whose first dot differs from frame 0's.
  movie->update(0.15f);  // frame 1
  Frame(*t);
  EXPECT_EQ(dots(), ".##.");
  a->Onstop();
  EXPECT_FALSE(movie->isPlaying());
  // At x -1 the first dot falls off the left edge and the second lands at column 0.
  a->OnsetX(-1);
  a->OnsetY(0);
  Frame(*t);
  EXPECT_EQ(Row(t->device, 0).substr(0, 3), "#..") << "clipped at the left edge";
  a->OnsetX(0);
  // x is set to a word directly, without setX; a position that is not a number reads as column 0.
  a->x.Set("left");  // no number: column 0
  Frame(*t);
  EXPECT_EQ(Row(t->device, 0).substr(0, 3), "##.");
  // Reset restores x "5" from the script.
  t->table->Reset();
  EXPECT_EQ(std::string(a->x.data, static_cast<std::size_t>(a->x.length)), "5");
}

TEST_F(Dming, PaintingAllocatesNothingWithAWarmPool) {
  auto t =
      Start({{"d", "DMING"}, {"r", "ReplicatorDMING_Interface"}, {"a", "DMING_Text"}, {"b", "DMING_Text"}},
            {"d.connect(\"render\", r, \"input\")", "r.connect(\"Signal1\", a, \"render\")",
             "r.connect(\"Signal2\", b, \"render\")", "a.font = f", "a.msg = \"ABC\"", "a.x = \"C\"",
             "b.font = f", "b.msg = \"DDDDDDDDDDDD\"", "b.clipWidth = 40", "b.blink = True"});
  t->Find<DMING>("d")->OnsetOn();
  // Three frames first, so the painters' pools are filled before counting starts.
  for (int frame = 0; frame < 3; ++frame) Frame(*t);
  // Counts allocations while in scope; 100 paints of a centred text and a clipped blinking text
  // are expected to make none.
  JyTest::ScopedAllocationCount allocations;
  for (int frame = 0; frame < 100; ++frame) t->Layer().Process();
  EXPECT_EQ(allocations.count(), 0);
}

TEST_F(Dming, PortsInTheirOrderWithTheirDefaults) {
  auto t = Start({{"d", "DMING"}, {"t", "DMING_Text"}, {"a", "DMING_Animation"}}, {});
  // Lists the properties, marking saved ones with *, then the slots, then the signals with their
  // value types, each group closed by |.
  const auto ports = [](const VXTarget* object) {
    std::string names;
    const VXTargetDesc* desc = object->GetDesc();
    for (const VXPropertyDesc& p : desc->properties) {
      names += std::string(p.name.data, static_cast<std::size_t>(p.name.length));
      names += (p.flags & VXPropertyDesc::kSaved) ? "* " : " ";
    }
    names += "|";
    for (std::int32_t i = 0; i < desc->slots.count; ++i) {
      names +=
          " " + std::string(desc->slots[i].name.data, static_cast<std::size_t>(desc->slots[i].name.length));
    }
    names += " |";
    for (std::int32_t i = 0; i < desc->signals.count; ++i) {
      const VXSignalDesc& s = desc->signals[i];
      names += " " + std::string(s.name.data, static_cast<std::size_t>(s.name.length)) + ":" +
               std::string(s.valueType.data, static_cast<std::size_t>(s.valueType.length));
    }
    return names;
  };
  EXPECT_EQ(
      ports(t->Find<DMING>("d")),
      "Priority* Run* Owner priorityDelta userClearAllowed stopProcess delayedPaint StartTime* | setPriority "
      "setOn setOff setStopProcess | render:PDMING");
  EXPECT_EQ(ports(t->Find<DMING_Text>("t")),
            "msg* font* scroll_time* x* y* clipWidth* clipHeight* blink* RightXLimit* | setText setX setY "
            "setBlink setRightXLimit setScrollTime render |");
  EXPECT_EQ(ports(t->Find<DMING_Animation>("a")), "anim* x* y* | setX setY play stop render |");
  const auto* text = t->Find<DMING_Text>("t");
  // Defaults: scroll_time 1, clipHeight 32 and y "0".
  EXPECT_FLOAT_EQ(text->scroll_time, 1.0f);
  EXPECT_EQ(text->clipHeight, 32);
  EXPECT_EQ(std::string(text->y.data, static_cast<std::size_t>(text->y.length)), "0");
  EXPECT_EQ(text->clipWidth, 128) << "no value at first: it follows x, \"0\"";
}

TEST_F(Dming, DotMatrixButtonsKeepTheirSwitchAndNeverPress) {
  std::vector<std::string> lines;
  const char* signals[] = {"RightPressed",  "LeftPressed",  "OkPressed",  "CancelPressed",
                           "RightReleased", "LeftReleased", "OkReleased", "CancelReleased"};
  // Every button signal goes to the probe, which must stay silent: frames alone never press a
  // button.
  for (const char* signal : signals)
    lines.push_back(std::string("b.connect(\"") + signal + "\", p, \"void\")");
  auto t = Start({{"b", "DotMatrixButtons"}, {"p", "DmingProbe"}}, lines);
  auto* buttons = t->Find<DotMatrixButtons>("b");
  EXPECT_FALSE(buttons->On);
  ASSERT_TRUE(StockTest::Call(buttons, "On"));
  EXPECT_TRUE(buttons->On);
  for (int frame = 0; frame < 30; ++frame) Frame(*t);
  // On is saved and restored by Load, while Reset turns it off.
  const std::vector<std::uint8_t> state = t->Save();
  ASSERT_TRUE(StockTest::Call(buttons, "Off"));
  EXPECT_FALSE(buttons->On);
  ASSERT_TRUE(t->Load(state));
  EXPECT_TRUE(buttons->On) << "On is saved";
  t->table->Reset();
  EXPECT_FALSE(buttons->On);
  EXPECT_EQ(buttons->GetDesc()->signals.count, 8);
  EXPECT_TRUE(DmingProbe::sLog.empty());
}

}  // namespace
