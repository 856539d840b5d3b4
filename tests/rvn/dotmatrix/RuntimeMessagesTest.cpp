/*
 * Tests runtime dot-matrix messages: how alignment codes place a text, how a text too wide for its
 * band swings, tickers, timers, reuse from the object pool, and saving and loading messages
 * through a display interface. Each test builds a table with Start, which puts the block font "f"
 * first. It creates runtime objects with Make and draws one message at a time with Paint, which
 * clears the present buffer and returns the box of lit dots. The save tests hold messages in a
 * TestMsgDMI array, so its array property writes them and reads them back.
 */
#include "rvn/dotmatrix/RuntimeMessages.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/rvn/dotmatrix/MessageTestSupport.h"
#include "vornix/stock/Numbers.h"

using DotMatrixTest::Table;
using DotMatrixTest::TestMsgDMI;
using DotMatrixTest::Units;

namespace {

// Fixture helpers that turn a drawn frame into numbers the tests can check.
class RuntimeMessage : public DotMatrixTest::MessageTest {
 protected:
  // Each field stays -1 while no dot is lit, so a left edge of -1 means nothing was drawn.
  struct Lit {
    std::int32_t left = -1;
    std::int32_t right = -1;
    std::int32_t top = -1;
    std::int32_t bottom = -1;
  };
  // The box of the lit dots of the present buffer.
  static Lit LitBox(const DotMatrixDevice& device) {
    Lit box;
    const std::uint8_t* buffer = const_cast<DotMatrixDevice&>(device).presentBuffer();
    // The scan goes row by row from the top, so the first lit row becomes top and the last one
    // stays in bottom.
    for (std::int32_t y = 0; y < DotMatrixDevice::kHeight; ++y) {
      for (std::int32_t x = 0; x < DotMatrixDevice::kWidth; ++x) {
        if (buffer[y * DotMatrixDevice::kWidth + x] == 0) continue;
        // left needs the -1 check because it takes the smallest x; right starts at -1, so any lit
        // column beats it.
        if (box.left < 0 || x < box.left) box.left = x;
        if (x > box.right) box.right = x;
        if (box.top < 0) box.top = y;
        box.bottom = y;
      }
    }
    return box;
  }
  Lit Paint(Table& t, MsgBase& message) {
    // The buffer is cleared to 0 first so the box holds only this message's dots.
    t.device.clearPresentBuffer(0);
    message.Display(&t.Layer());
    return LitBox(t.device);
  }
  // A timer started at the present game clock, so it ends length seconds from now.
  VXPtr<TimerBase> Simple(Table& t, float length) {
    VXPtr<SimpleTimer> timer = Make<SimpleTimer>(t, "SimpleTimer", "Table.m_timer");
    timer->Duration = length;
    timer->Start = t.table->GetGameClock();
    return timer;
  }
  VXFont* Font(Table& t) { return t.Find<VXFont>("f"); }
};

// Six "A"s are 60 dots wide and 7 high on a 128-dot display. Center gives (128 - 60) / 2 = 34,
// Right 128 - 1 - 60 = 67 and WideRight 128 - 60 = 68; vertical Center gives 12.5. In the band at
// 100 with width 28, Left gives 101 and Right 100 + 28 - 1 - 10 = 117.
TEST_F(RuntimeMessage, AlignsInItsBandByTheCodesFirstLetter) {
  auto t = Start({{"band", "DotmatrixMessageClip"}}, {"band.Offset = 100", "band.Width = 28"});
  struct Case {
    const char* text;
    const char* horizontal;
    const char* vertical;
    bool band;
    float x;
    float y;
  };
  // P codes carry a position and other codes go by their first letter. A negative horizontal P is
  // held at the band's left edge, while a negative vertical one stays at -5. Empty or unknown
  // codes give 0, 0.
  const Case cases[] = {
      {"AAAAAA", "Left", "Up", false, 1, 0},
      {"AAAAAA", "Center", "Up", false, 34, 0},
      {"AAAAAA", "Right", "Up", false, 67, 0},
      {"AAAAAA", "WideRight", "Up", false, 68, 0},
      {"AAAAAA", "Left", "Down", false, 1, 25},
      {"AAAAAA", "Left", "Center", false, 1, 12.5f},
      {"AAAAAA", "P-5", "P-5", false, 0, -5},  // never left of the band
      {"AAAAAA", "P12", "P07", false, 12, 7},
      {"A", "P-5", "Up", true, 100, 0},
      {"A", "Left", "Up", true, 101, 0},
      {"A", "Right", "Up", true, 117, 0},
      {"AAAAAAAAAAAAAA", "Right", "Up", false, 0, 0},  // Width is capped at 128: 128 - 1 - 128, then the band
      {"AAAAAA", "", "", false, 0, 0},
      {"AAAAAA", "Nowhere", "uP", false, 0, 0},  // "N" and "u": the lower-case letter counts as "U"
      {"AAAAAA", "P", "Pxyz", false, 0, 0},      // no number after "P" reads as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.horizontal + "/" + c.vertical);
    // Each case uses a new message, so no position stays from an earlier case.
    VXPtr<Msg> m = Make<Msg>(*t, "Msg");
    m->Create(Font(*t), Units(std::u16string(c.text, c.text + std::char_traits<char>::length(c.text))),
              Simple(*t, 2), VXStr::Ref(c.horizontal), VXStr::Ref(c.vertical),
              c.band ? t->Find<DotmatrixMessageClip>("band") : nullptr);
    m->Align(&t->Layer());
    // Align marks the position valid; SetText clears this mark for a new text.
    EXPECT_TRUE(m->PosValid);
    EXPECT_EQ(m->PosX, c.x);
    EXPECT_EQ(m->PosY, c.y);
  }
}

// Only an upper-case "P" keeps the whole code, numbers and sign included; "p12" keeps just its
// first letter, and an empty code stays empty.
TEST_F(RuntimeMessage, CreateKeepsTheCodesFirstLetterOrAWholePosition) {
  auto t = Start({}, {});
  const std::pair<const char*, const char*> cases[] = {{"Left", "L"},   {"WideRight", "W"}, {"Down", "D"},
                                                       {"P12", "P12"},  {"p12", "p"},       {"", ""},
                                                       {"P-32", "P-32"}};
  for (const auto& [label, code] : cases) {
    VXPtr<Msg> m = Make<Msg>(*t, "Msg");
    m->Create(Font(*t), Units(u"A"), Simple(*t, 1), VXStr::Ref(label), VXStr::Ref(label), nullptr);
    EXPECT_EQ(std::string(m->Horizontal.data, static_cast<std::size_t>(m->Horizontal.length)), code) << label;
    EXPECT_EQ(std::string(m->Vertical.data, static_cast<std::size_t>(m->Vertical.length)), code) << label;
  }
}

TEST_F(RuntimeMessage, AFittingTextIsDrawnWhereItWasAlignedRoundedHalfAwayFromZero) {
  auto t = Start({}, {});
  VXPtr<Msg> m = Make<Msg>(*t, "Msg");
  m->Create(Font(*t), Units(u"AAAAAA"), Simple(*t, 2), VXStr::Ref("Center"), VXStr::Ref("Center"), nullptr);
  // 60 dots is six 10-dot "A"s with no spacing; the height is the font's 7 dots, not the 5 lit
  // rows.
  ASSERT_EQ(m->GetTextWidth(), 60);
  ASSERT_EQ(m->Height, 7);
  const auto box = Paint(*t, *m);
  // 34 + 60 - 1 = 93 gives the right edge.
  EXPECT_EQ(box.left, 34);
  EXPECT_EQ(box.right, 93);
  EXPECT_EQ(box.top, 13) << "12.5 is drawn at row 13";
  EXPECT_EQ(box.bottom, 17);
  // Halves round away from zero, NaN gives 0, and values out of range are held at the int32
  // limits.
  const std::pair<float, std::int32_t> rounding[] = {
      {2.5f, 3}, {-2.5f, -3}, {2.49f, 2}, {0.0f, 0}, {NAN, 0}, {1e30f, INT32_MAX}, {-1e30f, INT32_MIN}};
  for (const auto& [value, rounded] : rounding) EXPECT_EQ(MsgBase::Round(value), rounded) << value;
}

// Each text here is wider than the space its alignment leaves. It rests with its left edge at the
// left end at the start of a period and with its right edge at the right end half a period later.
TEST_F(RuntimeMessage, ATextWiderThanItsBandSwingsInItAndRestsAtEachEnd) {
  auto t = Start({{"band", "DotmatrixMessageClip"}}, {"band.Offset = 100", "band.Width = 28"});
  struct Case {
    const char* what;
    const char16_t* text;
    bool band;
    float timerLength;
    float period;
    std::int32_t restLeft;   // left edge at the start of a period
    std::int32_t restRight;  // right edge at the middle
  };
  // The period is the timer's length up to 5 s. The third text is 12 * 10 + 8 * 1 = 128 dots; Left
  // puts it at 1, so it would end at column 128 and needs to swing.
  const Case cases[] = {
      {"40 dots in the band 100/28", u"AAAA", true, 2, 2, 101, 126},
      {"140 dots, the period capped at 5 s", u"AAAAAAAAAAAAAA", false, 8, 5, 1, 126},
      {"128 dots with Left do not fit", u"AAAAAAAAAAAABBBBBBBB", false, 4, 4, 1, 126},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VXPtr<Msg> m = Make<Msg>(*t, "Msg");
    m->Create(Font(*t), Units(c.text), Simple(*t, c.timerLength), VXStr::Ref("Left"), VXStr::Ref("Up"),
              c.band ? t->Find<DotmatrixMessageClip>("band") : nullptr);
    EXPECT_EQ(m->Length, c.period);
    const float start = m->StartTime;
    auto box = Paint(*t, *m);
    EXPECT_EQ(box.left, c.restLeft);
    // Still resting a little later (|cos| above 1 / 1.2).
    t->table->AdvanceGameClock(c.period * 0.05f);
    EXPECT_EQ(Paint(*t, *m).left, c.restLeft);
    // The clock is set to exactly half a period after the start, so rounding errors from earlier
    // steps do not add up.
    t->table->AdvanceGameClock(start + c.period / 2 - t->table->GetGameClock());
    box = Paint(*t, *m);
    EXPECT_EQ(box.right, c.restRight);
    EXPECT_GE(box.left, c.band ? 100 : 0) << "clipped to the band";
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.bottom, 4);
    t->table->AdvanceGameClock(start + c.period - t->table->GetGameClock());
    EXPECT_EQ(Paint(*t, *m).left, c.restLeft) << "back at the left after one period";
  }
}

// With a zero timer the period is zero, and the text keeps its left rest at column 1 whatever the
// clock says.
TEST_F(RuntimeMessage, ASwingOfPeriodZeroStaysAtItsLeftRest) {
  auto t = Start({}, {});
  VXPtr<Msg> m = Make<Msg>(*t, "Msg");
  m->Create(Font(*t), Units(u"AAAAAAAAAAAAAA"), Simple(*t, 0), VXStr::Ref("Left"), VXStr::Ref("Up"), nullptr);
  for (const float dt : {0.0f, 0.3f, 1.0f}) {
    t->table->AdvanceGameClock(dt);
    EXPECT_EQ(Paint(*t, *m).left, 1);
  }
}

// The simple timer runs from 10 to 12 and is not yet past at 12.0 itself, only just after it. The
// endless timer never ends, and the video timer counts as ended because no animation plays.
TEST_F(RuntimeMessage, TimersEndByTheClock) {
  auto t = Start({}, {});
  VXPtr<SimpleTimer> simple = Make<SimpleTimer>(*t, "SimpleTimer");
  simple->Start = 10;
  simple->Duration = 2;
  VXPtr<EndlessTimer> endless = Make<EndlessTimer>(*t, "EndlessTimer");
  VXPtr<VideoTimer> video = Make<VideoTimer>(*t, "VideoTimer");
  struct Case {
    float clock;
    bool simpleAfter;
  };
  for (const Case& c : {Case{9.0f, false}, Case{12.0f, false}, Case{12.001f, true}, Case{1e9f, true}}) {
    t->table->AdvanceGameClock(c.clock - t->table->GetGameClock());
    // The assert makes sure the float step landed on the exact clock value the case names.
    ASSERT_EQ(t->table->GetGameClock(), c.clock);
    EXPECT_EQ(simple->After(), c.simpleAfter) << c.clock;
    EXPECT_EQ(simple->Before(), !c.simpleAfter) << c.clock;
    EXPECT_FALSE(endless->After());
    EXPECT_TRUE(endless->Before());
    EXPECT_TRUE(video->After()) << "no animation plays";
  }
  EXPECT_EQ(simple->Length(), 2);
  EXPECT_EQ(endless->Length(), 100000000.0f);
  EXPECT_EQ(video->Length(), 0);

  // A message runs as long as its timer; without one it never ends.
  VXPtr<Msg> m = Make<Msg>(*t, "Msg");
  m->Create(Font(*t), Units(u"A"), VXPtr<TimerBase>(endless), VXStr::Ref("Left"), VXStr::Ref("Up"), nullptr);
  // The endless timer's length is 1e8, so the 5 s cap sets the period.
  EXPECT_EQ(m->Length, 5) << "an endless timer swings with the longest period";
  EXPECT_FALSE(m->End());
  // With no timer End stays false; the simple timer, already past at this clock, makes it true.
  m->Timer.Set(nullptr);
  EXPECT_FALSE(m->End());
  m->Timer = VXPtr<TimerBase>(simple);
  EXPECT_TRUE(m->End());
}

// A message with no timer, centred, is aligned once so PosValid starts true.
TEST_F(RuntimeMessage, SetTextLaysOutOnlyANewTextAndAlignsItAgain) {
  auto t = Start({}, {});
  VXPtr<Msg> m = Make<Msg>(*t, "Msg");
  m->Create(Font(*t), Units(u"AA"), VXPtr<TimerBase>(), VXStr::Ref("Center"), VXStr::Ref("Up"), nullptr);
  m->Align(&t->Layer());
  const VXDotMatrixText* laidOut = m->GetLaidOutText().Get();
  // Setting the same text keeps both the laid-out text object and the valid position.
  m->SetText(Units(u"AA"));
  EXPECT_TRUE(m->PosValid);
  EXPECT_EQ(m->GetLaidOutText().Get(), laidOut);
  // A different text clears PosValid; painting then aligns again, putting 40 dots at (128 - 40) /
  // 2 = 44.
  m->SetText(Units(u"AAAA"));
  EXPECT_FALSE(m->PosValid);
  EXPECT_EQ(m->GetTextWidth(), 40);
  EXPECT_EQ(Paint(*t, *m).left, 44);
}

// Each ticker starts at x = 128, just beyond the right edge, so its first paint lights nothing and
// left stays -1.
TEST_F(RuntimeMessage, ATickerCrossesTheDisplayInItsComputedTime) {
  auto t = Start({{"w", "IntNumber"}}, {"w.Number = 64"});
  struct Case {
    const char* what;
    float speed;
    float fullTime;
  };
  // FullTime comes from the speed and the template width (100 dots here), not from the shown
  // text's 20 dots; a zero speed gives infinity.
  const Case cases[] = {{"speed 2 over a 100-dot template", 2, 1.9f},
                        {"speed -3 takes 3 s", -3, 3},
                        {"speed 0 never comes into view", 0, INFINITY}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float start = t->table->GetGameClock();
    VXPtr<ScrolledMsg> m = Make<ScrolledMsg>(*t, "ScrolledMsg");
    // The template is 100 dots wide; the shown text only 20.
    m->Create(Font(*t), Units(u"AA"), c.speed, Units(u"AAAAAAAAAA"), 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(m->FullTime, c.fullTime);
    EXPECT_EQ(m->GetTemplateWidth(), 100);
    EXPECT_EQ(Paint(*t, *m).left, -1) << "it starts beyond the right edge";
    EXPECT_EQ(m->PosX, 128);
    EXPECT_EQ(m->PosY, 12.5f);
    if (std::isinf(c.fullTime)) {
      t->table->AdvanceGameClock(1000);
      EXPECT_FALSE(m->End());
      EXPECT_EQ(Paint(*t, *m).left, -1);
      continue;
    }
    // Half way: x = (20 + 128) / 2 - 20 = 54.
    t->table->AdvanceGameClock(start + c.fullTime / 2 - t->table->GetGameClock());
    EXPECT_EQ(Paint(*t, *m).left, 54);
    t->table->AdvanceGameClock(start + c.fullTime - t->table->GetGameClock());
    // End is checked at exactly FullTime and again 0.01 s later, so the ticker ends only once the
    // time has strictly passed.
    EXPECT_FALSE(m->End()) << "ends only once the time has passed";
    t->table->AdvanceGameClock(0.01f);
    EXPECT_TRUE(m->End());
    EXPECT_EQ(Paint(*t, *m).left, -1) << "an ended ticker draws nothing";
  }

  // A clip width reference is read at every frame.
  VXPtr<ScrolledMsg> clipped = Make<ScrolledMsg>(*t, "ScrolledMsg");
  // The clip width comes from the IntNumber "w", so changing its number changes the clip at the
  // next paint.
  auto* width = t->Find<IntNumber>("w");
  clipped->Create(Font(*t), Units(u"AAAAAAAAAAAAAA"), -10, Units(u"A"), 0, nullptr, nullptr, width, nullptr);
  t->table->AdvanceGameClock(5);  // x = (140 + 128) / 2 - 140 = -6
  EXPECT_EQ(width->GetState(), 64);
  // The right edge is the clip width minus one: 64 gives 63, 100 gives 99, and with no reference
  // the 128-dot display gives 127.
  EXPECT_EQ(Paint(*t, *clipped).right, 63);
  width->number = 100;
  EXPECT_EQ(Paint(*t, *clipped).right, 99);
  clipped->Clip_Width = nullptr;
  EXPECT_EQ(Paint(*t, *clipped).right, 127) << "none: the display's width";
}

// Shutdown empties the pool first, so the two new messages are its only blocks.
TEST_F(RuntimeMessage, APoolHandsTheLastFreedBlockOutFirst) {
  auto t = Start({}, {});
  ObjectPool* pool = Msg::GetObjectPool();
  ASSERT_NE(pool, nullptr);
  pool->Shutdown();
  VXPtr<Msg> a = Make<Msg>(*t, "Msg");
  VXPtr<Msg> b = Make<Msg>(*t, "Msg");
  Msg* const first = a.Get();
  Msg* const second = b.Get();
  EXPECT_EQ(pool->GetAllocatedCount(), 2);
  // a goes back first and b second, so b's block sits on top of the free list.
  a.Set(nullptr);
  b.Set(nullptr);
  EXPECT_EQ(pool->GetFreeCount(), 2);
  // This temporary gets second and gives it back at the end of the statement, so second is again
  // on top for the next Make.
  EXPECT_EQ(Make<Msg>(*t, "Msg").Get(), second);
  VXPtr<Msg> again = Make<Msg>(*t, "Msg");
  VXPtr<Msg> twice = Make<Msg>(*t, "Msg");
  EXPECT_EQ(again.Get(), second);
  EXPECT_EQ(twice.Get(), first);
  // A message holds its timer: the timer goes back with the message.
  ObjectPool* timers = SimpleTimer::GetObjectPool();
  const std::int32_t before = timers->GetAllocatedCount();
  again->Timer = Simple(*t, 1);
  EXPECT_EQ(timers->GetAllocatedCount(), before + 1);
  again.Set(nullptr);
  EXPECT_EQ(timers->GetAllocatedCount(), before);
}

}  // namespace

namespace {

// Counts matches of text in bytes; the search goes on one byte after each match, so overlapping
// matches count too.
std::int32_t Occurrences(const std::vector<std::uint8_t>& bytes, const std::string& text) {
  std::int32_t n = 0;
  const std::string all(bytes.begin(), bytes.end());
  for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
  return n;
}

// Shown makes a message centred both ways, with a simple timer that starts now and runs for length
// seconds.
class SavedMessages : public DotMatrixTest::MessageTest {
 protected:
  VXPtr<Msg> Shown(Table& t, const char16_t* text, float length, DotmatrixMessageClip* clip = nullptr) {
    VXPtr<SimpleTimer> timer = Make<SimpleTimer>(t, "SimpleTimer", "Table.m_timer");
    timer->Start = t.table->GetGameClock();
    timer->Duration = length;
    VXPtr<Msg> m = Make<Msg>(t, "Msg");
    m->Create(t.Find<VXFont>("f"), Units(text), VXPtr<TimerBase>(timer), VXStr::Ref("Center"),
              VXStr::Ref("Center"), clip);
    return m;
  }
};

// The same message is added twice, so the array holds two references to one object.
TEST_F(SavedMessages, AMessageHeldTwiceIsWrittenOnceInFullAndComesBackAsOneObject) {
  auto t = Start({{"q", "TestMsgDMI"}}, {});
  auto* q = t->Find<TestMsgDMI>("q");
  const VXPtr<Msg> m = Shown(*t, u"AA", 3);
  q->Messages.add(VXPtr<MsgBase>(m));
  q->Messages.add(VXPtr<MsgBase>(m));
  const std::vector<std::uint8_t> first = t->Save();
  // The pattern is the type and the name, each after a length byte. One match means the second
  // entry was written as a reference, not as a second copy.
  EXPECT_EQ(Occurrences(first, "\x03Msg\x0bTable.m_msg"), 1);
  EXPECT_EQ(Occurrences(first, "\x0bSimpleTimer"), 1);
  // A second save gives the same bytes, so a save does not depend on an earlier one.
  EXPECT_EQ(t->Save(), first) << "each save writes its objects in full";

  q->Messages.removeAll();
  ASSERT_TRUE(t->Load(first));
  ASSERT_EQ(q->Messages.count, 2);
  // Both loaded entries point to one object, whose reference count of 2 comes from the two array
  // slots.
  MsgBase* loaded = q->Messages[0].Get();
  EXPECT_EQ(q->Messages[1].Get(), loaded);
  EXPECT_EQ(loaded->GetRefCount(), 2);
  EXPECT_STREQ(loaded->GetDesc()->typeName.data, "Msg");
  ASSERT_TRUE(loaded->Timer);
  EXPECT_EQ(static_cast<SimpleTimer*>(loaded->Timer.Get())->Duration, 3);
  // A width of 20 after the load shows the layout is rebuilt from the saved text and font.
  EXPECT_EQ(loaded->GetTextWidth(), 20) << "laid out again after the load";
  EXPECT_EQ(t->Save(), first);
}

// The swinging message uses the band at 100 with width 28; the ticker is held only by the array
// once the local pointer is cleared.
TEST_F(SavedMessages, ALoadMidTickerAndMidSwingGoesOnFromWhereTheSaveWas) {
  auto t = Start({{"q", "TestMsgDMI"}, {"band", "DotmatrixMessageClip"}},
                 {"q.Priority = 1", "band.Offset = 100", "band.Width = 28"});
  auto* q = t->Find<TestMsgDMI>("q");
  // Priority 1 and On make the interface run and paint each frame, so ended messages are dropped
  // and the rest drawn.
  q->On();
  VXPtr<ScrolledMsg> ticker = Make<ScrolledMsg>(*t, "ScrolledMsg");
  ticker->Create(t->Find<VXFont>("f"), Units(u"AAAA"), -4, Units(u"AAAA"), 3, nullptr, nullptr, nullptr,
                 nullptr);
  q->Messages.add(VXPtr<MsgBase>(ticker));
  q->Messages.add(VXPtr<MsgBase>(Shown(*t, u"AAAA", 3, t->Find<DotmatrixMessageClip>("band"))));
  ticker.Set(nullptr);
  // 40 frames at 1/60 s bring the clock to about 0.67 s, mid ticker and mid swing.
  for (int frame = 0; frame < 40; ++frame) t->table->ProcessCoreVX(1.0f / 60);
  const std::vector<std::string> atSave = DmdTest::bufferRows(t->device.presentBuffer());
  const std::vector<std::uint8_t> state = t->Save();
  for (int frame = 0; frame < 30; ++frame) t->table->ProcessCoreVX(1.0f / 60);
  // The frame 30 frames later must differ, or the equality after the load would prove nothing.
  ASSERT_NE(DmdTest::bufferRows(t->device.presentBuffer()), atSave);

  ASSERT_TRUE(t->Load(state));
  // A zero-length step repaints the loaded state without moving the clock.
  t->table->ProcessCoreVX(0);
  EXPECT_EQ(DmdTest::bufferRows(t->device.presentBuffer()), atSave);
  // And it goes on: the ticker ends at 4 s, the swinging message at 3 s.
  for (int frame = 0; frame < 150; ++frame) t->table->ProcessCoreVX(1.0f / 60);
  // 150 more frames after the load bring the clock to about 3.17 s, past the message's 3 s but not
  // the ticker's 4 s; 60 more reach about 4.17 s.
  EXPECT_EQ(q->Messages.count, 1);
  for (int frame = 0; frame < 60; ++frame) t->table->ProcessCoreVX(1.0f / 60);
  EXPECT_EQ(q->Messages.count, 0);
}

TEST_F(SavedMessages, DamagedRecordsFailTheLoadAndHoldNothing) {
  auto t = Start({}, {});
  VXDynObjectPVPMsgBase provider;
  // A record is a kind byte, a four-byte little-endian identifier, and then the type and the name,
  // each after a length byte. Kind 1 is a whole object, and the cases use kind 0 as a reference by
  // identifier.
  const auto record = [](std::uint8_t kind, std::uint32_t id, const std::string& type,
                         const std::string& name) {
    std::vector<std::uint8_t> bytes = {kind};
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
    bytes.push_back(static_cast<std::uint8_t>(type.size()));
    bytes.insert(bytes.end(), type.begin(), type.end());
    bytes.push_back(static_cast<std::uint8_t>(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    return bytes;
  };
  // A Msg's own record: 18 saved properties, none set.
  const std::vector<std::uint8_t> empty = {0, 0, 0};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool loads;
  };
  // valid is a whole Msg with identifier 7 and name "x", followed by its empty property block.
  std::vector<std::uint8_t> valid = record(1, 7, "Msg", "x");
  valid.insert(valid.end(), empty.begin(), empty.end());
  std::vector<std::uint8_t> twice = valid;
  // twice adds a reference to identifier 7 after that record.
  twice.insert(twice.end(), {0, 7, 0, 0, 0});
  // A failing case ends the read as short, clears the value and leaves no bytes unread.
  const Case cases[] = {
      {"a whole object", valid, true},
      {"none", {0xFF}, true},
      {"an unregistered type", record(1, 1, "Mystery", "x"), false},
      {"a script type that is no runtime message", record(1, 1, "Font", "x"), false},
      {"a timer where a message belongs", record(1, 1, "SimpleTimer", "x"), false},
      {"a reference to an identifier not read", {0, 9, 0, 0, 0}, false},
      {"a cut identifier", {1, 1, 0}, false},
      {"a cut name", {1, 1, 0, 0, 0, 3, 'M', 's'}, false},
      {"no record at all", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts a new pass, so identifiers read in an earlier case cannot be found.
    t->table->Save(*std::make_unique<DataBufferIOHandler>());  // a new pass
    DataBufferIOHandler in =
        DataBufferIOHandler::ForReading(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
    // The value starts out holding a Msg, so a failed load has to clear it.
    VXPtr<MsgBase> value = Make<MsgBase>(*t, "Msg");
    provider.LoadTyped(t->table.get(), in, value, 44);
    EXPECT_EQ(in.WasShort(), !c.loads);
    if (!c.loads) {
      EXPECT_FALSE(value);
      EXPECT_EQ(in.GetRemaining(), 0u) << "nothing after a damaged record is read";
    }
  }

  // A reference after its object's record in the same pass finds it.
  t->table->Save(*std::make_unique<DataBufferIOHandler>());
  DataBufferIOHandler in =
      DataBufferIOHandler::ForReading(twice.data(), static_cast<std::uint32_t>(twice.size()));
  VXPtr<MsgBase> a;
  VXPtr<MsgBase> b;
  // The reference comes after its object's record in the same pass, so it finds that object and
  // both values are the same pointer.
  provider.LoadTyped(t->table.get(), in, a, 44);
  provider.LoadTyped(t->table.get(), in, b, 44);
  EXPECT_FALSE(in.WasShort());
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_STREQ(a->GetName().data, "x");
}

// The provider names its type as "DynObject(MsgBase)" and the array as "MsgBase[]" with signature
// "[MsgBase]".
TEST_F(SavedMessages, ValuesPrintParseAndCompareAsTheFrameworkObjectsDo) {
  auto t = Start({}, {});
  VXDynObjectPVPMsgBase provider;
  VXMsgBaseArrayPVP array;
  EXPECT_STREQ(provider.GetDefinition(0).data, "DynObject(MsgBase)");
  EXPECT_EQ(std::string(array.GetDefinition(0).data, static_cast<std::size_t>(array.GetDefinition(0).length)),
            "MsgBase[]");
  EXPECT_EQ(std::string(array.GetSignature().data, static_cast<std::size_t>(array.GetSignature().length)),
            "[MsgBase]");
  const VXPtr<MsgBase> none;
  const VXPtr<MsgBase> a = VXPtr<MsgBase>(Make<Msg>(*t, "Msg", "a"));
  const VXPtr<MsgBase> b = VXPtr<MsgBase>(Make<Msg>(*t, "Msg", "b"));
  // An empty value sorts after a message, so none compared with a gives 1 and a compared with none
  // gives -1.
  EXPECT_EQ(provider.CompareValues(a, a), 0);
  EXPECT_EQ(provider.CompareValues(none, a), 1);
  EXPECT_EQ(provider.CompareValues(a, none), -1);
  EXPECT_EQ(provider.CompareValues(a, b), -1);
  EXPECT_STREQ(provider.ToStringValue(t->table.get(), none).data, "None");

  const VXStr text = provider.ToStringValue(t->table.get(), a);
  // Parsing the printed text of a makes a new object with the same name, not the object a.
  const VXPtr<MsgBase> parsed = provider.ParseValue(t->table.get(), text.view());
  ASSERT_TRUE(parsed);
  EXPECT_NE(parsed, a);
  EXPECT_STREQ(parsed->GetName().data, "a");
  // A text of another type makes nothing.
  EXPECT_FALSE(provider.ParseValue(t->table.get(), Jy::PureString("[Font]f = \n{\n}\n")));
}

}  // namespace

namespace {

// 100 references to one message save and load; the test then changes the saved state to hold 130.
TEST_F(SavedMessages, AStateCannotHoldOneMessageMoreOftenThanItsCountHolds) {
  auto t = Start({{"q", "TestMsgDMI"}}, {});
  auto* q = t->Find<TestMsgDMI>("q");
  const VXPtr<Msg> m = Shown(*t, u"AA", 3);
  for (int i = 0; i < 100; ++i) q->Messages.add(VXPtr<MsgBase>(m));
  std::vector<std::uint8_t> state = t->Save();
  ASSERT_TRUE(t->Load(state));
  EXPECT_EQ(q->Messages.count, 100);
  // 130 references: the count would wrap.
  const std::vector<std::uint8_t> reference = {0, 1, 0, 0, 0};
  const std::string all(state.begin(), state.end());
  // The last reference in the state is where the 30 extra references are inserted.
  const std::size_t at = all.rfind(std::string(reference.begin(), reference.end()));
  ASSERT_NE(at, std::string::npos);
  for (int i = 0; i < 30; ++i)
    state.insert(state.begin() + static_cast<std::ptrdiff_t>(at), reference.begin(), reference.end());
  // The offset is found in the copy taken before the insertions. It points to the array count of
  // 100 followed by the first reference's leading bytes.
  const std::size_t count = all.find(std::string("\x64\x00\x01", 3));
  ASSERT_NE(count, std::string::npos);
  // Setting the count to 130 matches the 100 saved references plus the 30 inserted.
  state[count] = 130;
  EXPECT_FALSE(t->Load(state));
  // After the failed load, no message left in the array may have a reference count above 127.
  for (const VXPtr<MsgBase>& held : q->Messages) {
    if (held) {
      EXPECT_LE(held->GetRefCount(), 127);
    }
  }
}

}  // namespace

namespace {

// Reads a whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> FileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Keeps only lines that begin with '|' and are at least two characters long, without their first
// and last character. This matches the |row| form printed on a mismatch.
std::vector<std::string> GoldenRows(const char* file) {
  std::ifstream golden(std::string(DOTMATRIX_TEST_SOURCE_DIR "/golden/") + file);
  std::vector<std::string> rows;
  std::string line;
  while (std::getline(golden, line)) {
    if (line.size() >= 2 && line.front() == '|') rows.push_back(line.substr(1, line.size() - 2));
  }
  return rows;
}

// The real 5x7 font is copied into the fake file system before Start, so the table can load "g"
// from it.
TEST_F(SavedMessages, AFrameShowsTheTickerOnItsWayAndTheWideTextSwingingInItsBand) {
  files.put("t/dotmatrix/font5x7.dmf", FileBytes(DMD_CONTENT_DIR "/font5x7.dmf"));
  // The wide text is centred in the band at 80 with width 48 at row 20. The score has no timer, so
  // it never ends and stays at the bottom left.
  auto t = Start({{"q", "TestMsgDMI"}, {"band", "DotmatrixMessageClip"}, {"g", "Font"}},
                 {"q.Priority = 1", "band.Offset = 80", "band.Width = 48", "g.font_file = \"font5x7.dmf\"",
                  "g.space1 = 1", "g.space2 = 3", "g.Border = \"Transparent\""});
  auto* q = t->Find<TestMsgDMI>("q");
  q->On();
  VXFont* font = t->Find<VXFont>("g");
  VXPtr<ScrolledMsg> ticker = Make<ScrolledMsg>(*t, "ScrolledMsg");
  ticker->Create(font, Units(u"EXTRA BALL"), -2, Units(u"EXTRA BALL"), -8, nullptr, nullptr, nullptr,
                 nullptr);
  VXPtr<SimpleTimer> timer = Make<SimpleTimer>(*t, "SimpleTimer", "Table.m_timer");
  timer->Start = t->table->GetGameClock();
  timer->Duration = 4;
  VXPtr<Msg> wide = Make<Msg>(*t, "Msg");
  wide->Create(font, Units(u"JACKPOT 1,000,000"), VXPtr<TimerBase>(timer), VXStr::Ref("Center"),
               VXStr::Ref("P20"), t->Find<DotmatrixMessageClip>("band"));
  VXPtr<Msg> score = Make<Msg>(*t, "Msg");
  score->Create(font, Units(u"BALL 3"), VXPtr<TimerBase>(), VXStr::Ref("Left"), VXStr::Ref("Down"), nullptr);
  q->Messages.add(VXPtr<MsgBase>(ticker));
  q->Messages.add(VXPtr<MsgBase>(wide));
  q->Messages.add(VXPtr<MsgBase>(score));
  // 60 frames move the clock by about one second, with the ticker on its way and the wide text in
  // its swing.
  for (int frame = 0; frame < 60; ++frame) t->table->ProcessCoreVX(1.0f / 60);
  const std::vector<std::string> rows = DmdTest::bufferRows(t->device.presentBuffer());
  const std::vector<std::string> golden = GoldenRows("messages_frame.txt");
  EXPECT_EQ(rows, golden);
  // On a mismatch the rows are printed in the |row| form that GoldenRows reads.
  if (rows != golden) {
    for (const std::string& row : rows) std::printf("|%s|\n", row.c_str());
  }
}

}  // namespace
