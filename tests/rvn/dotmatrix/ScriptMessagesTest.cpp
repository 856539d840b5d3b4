/*
 * Tests the script message objects (Message, ScrolledMessage, MessageBase) by building a table of
 * named objects and property assignments with Start, then asking each message for a displayable
 * MsgBase through GetMsg. The cases check which timer a message's time selects, how position
 * labels and a clip place the result, how "$" parameters and localised texts fill the template,
 * and how long a ticker keeps a speed set from script. They also check the position label lists
 * and the saved property text. After changing msg, a test calls Reset so the template is resolved
 * again before the message is read.
 */
#include "rvn/dotmatrix/ScriptMessages.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rvn/dotmatrix/DotmatrixAnimation.h"
#include "tools/dmd/DotMatrixFileWriter.h"

#include "tests/rvn/dotmatrix/MessageTestSupport.h"
#include "vornix/stock/Numbers.h"

using DotMatrixTest::Table;
using DotMatrixTest::Units;
// Turns engine UTF-16 units back into a std::u16string so that gtest can compare and print them.
const auto Units16 = [](const VXUcs2& units) { return DotMatrixTest::Text(units); };

namespace {

// VXStr is a pointer with a length, so the copy uses the length rather than looking for a
// terminator.
std::string Str(const VXStr& s) { return std::string(s.data, static_cast<std::size_t>(s.length)); }

class ScriptMessage : public DotMatrixTest::MessageTest {};

TEST_F(ScriptMessage, TheTimeChoosesTheTimer) {
  JyTool::DotMatrixMovieArt art;
  art.frames.push_back(JyTool::DotMatrixPicture{});
  art.frames.back().width = 1;
  art.frames.back().height = 1;
  art.frames.back().dots = {1};
  files.put("t/dotmatrix/anim.dmv", JyTool::encodeMovie(art));
  auto t = Start({{"m", "Message"}, {"anim", "DotmatrixAnimation"}}, {"anim.filename = \"anim.dmv\""});
  auto* message = t->Find<Message>("m");
  // One frame at the default 15 frames a second.
  auto* animation = t->Find<DotmatrixAnimation>("anim");
  // Setting the clock to 7 before any GetMsg lets the SimpleTimer cases check that a timer starts
  // at the clock's time when it is made.
  t->table->AdvanceGameClock(7);
  struct Case {
    float time;
    bool withAnimation;
    const char* type;
    float length;
  };
  // A positive time gives a SimpleTimer of that length even with an animation; zero gives an
  // EndlessTimer either way; a negative time gives a VideoTimer lasting the animation's single
  // frame (1/15 s), or a one-second SimpleTimer without one.
  const Case cases[] = {{2.5f, false, "SimpleTimer", 2.5f},      {0, false, "EndlessTimer", 100000000.0f},
                        {0, true, "EndlessTimer", 100000000.0f}, {-1, true, "VideoTimer", 1.0f / 15.0f},
                        {-1, false, "SimpleTimer", 1},           {2.5f, true, "SimpleTimer", 2.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.time) + (c.withAnimation ? " with an animation" : ""));
    message->time = c.time;
    const VXPtr<MsgBase> m = message->GetMsg(c.withAnimation ? animation : nullptr, nullptr, VXUcs2());
    ASSERT_TRUE(m);
    EXPECT_EQ(Str(m->GetDesc()->typeName), "Msg");
    EXPECT_EQ(Str(m->GetName()), "Table.m_msg");
    EXPECT_EQ(Str(m->Key), "Table.m");
    EXPECT_EQ(m->GetRefCount(), 1) << "the caller's reference is the only one";
    ASSERT_TRUE(m->Timer);
    EXPECT_EQ(Str(m->Timer->GetDesc()->typeName), c.type);
    EXPECT_EQ(Str(m->Timer->GetName()), "Table.m_timer");
    EXPECT_FLOAT_EQ(m->Timer->Length(), c.length);
    // The downcasts are guarded by the reported type name because only that tells which timer
    // class was built.
    if (Str(m->Timer->GetDesc()->typeName) == "SimpleTimer") {
      EXPECT_EQ(static_cast<SimpleTimer*>(m->Timer.Get())->Start, 7);
    }
    if (Str(m->Timer->GetDesc()->typeName) == "VideoTimer") {
      EXPECT_EQ(static_cast<VideoTimer*>(m->Timer.Get())->Anim, animation);
    }
  }
}

TEST_F(ScriptMessage, AMessageIsPlacedByItsLabelsInItsClip) {
  auto t = Start({{"m", "Message"}, {"band", "DotmatrixMessageClip"}},
                 {"m.msg = \"AAAA\"", "m.font = f", "m.horizontal = \"dotMatrixCenter\"",
                  "m.vertical = \"Down\"", "m.ReplaceOnly = True", "band.Offset = 64", "band.Width = 64"});
  auto* message = t->Find<Message>("m");
  // The band starts at dot 64 and is 64 wide, so "C" centres the text within the right half of the
  // display rather than across the whole width.
  const VXPtr<MsgBase> m = message->GetMsg(nullptr, t->Find<DotmatrixMessageClip>("band"), VXUcs2());
  EXPECT_EQ(Str(message->horizontal), "Center") << "dotMatrixCenter becomes Center for good";
  EXPECT_EQ(Str(m->Horizontal), "C");
  EXPECT_TRUE(m->ReplaceOnly);
  // PosX and PosY are only set by Align, which takes the display size from the layer.
  m->Align(&t->Layer());
  EXPECT_EQ(m->PosX, 76);
  EXPECT_EQ(m->PosY, 25);
  EXPECT_EQ(m->Font, t->Find<VXFont>("f"));
}

TEST_F(ScriptMessage, ADollarTakesTheParameterAndAPercentWithoutOneIsShown) {
  auto t = Start({{"m", "Message"}}, {});
  auto* message = t->Find<Message>("m");
  struct Case {
    const char* msg;
    std::u16string parameter;
    std::u16string shown;
    bool hasParam;
  };
  // "$" takes the parameter and sets HasParam; a "%" alone stays as written; "%%" shows one "%";
  // an empty msg gives empty text and no parameter.
  const Case cases[] = {{"BALL $", u"3", u"BALL 3", true},
                        {"50% MORE", u"3", u"50% MORE", false},
                        {"$ 50%% $", u"x", u"x 50% ", true},  // one parameter: a second marker shows nothing
                        {"", u"x", u"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msg);
    message->msg = VXStr::Ref(c.msg);
    // Reset re-reads msg into the template; without it, the previous case's template would still
    // be used.
    message->Reset();
    EXPECT_EQ(message->HasParam(), c.hasParam);
    EXPECT_EQ(Units16(message->GetMessageText(Units(c.parameter))), c.shown);
    // Both routes to the text are checked so that the built message and GetMessageText agree.
    EXPECT_EQ(Units16(message->GetMsg(nullptr, nullptr, Units(c.parameter))->Txt), c.shown);
  }
  // The template ends at a NUL and is cut at 1024 units, a "$" counting two.
  host.english["LONG"] = host.current["LONG"] = std::string(1023, 'A') + "$";
  message->msg = VXStr::Ref("LONG");
  message->Reset();
  // 1023 units of 'A' plus a "$" counting two would make 1025, so the marker falls past the 1024
  // cut and the template has no parameter.
  EXPECT_EQ(message->GetTemplate().length, 1023);
  EXPECT_FALSE(message->HasParam());
}

TEST_F(ScriptMessage, TheDisplayLanguageChoosesTheFontAndTheLocalisationSwitchTheText) {
  auto t = Start({{"g", "Font"}, {"m", "Message"}, {"n", "Message"}},
                 {"g.font_file = \"block.dmf\"", "m.msg = \"HELLO\"", "m.font = f", "m.font_lang_FR = g",
                  "n.msg = \"HELLO\"", "n.font = f"});
  host.english["HELLO"] = "Hello";
  host.current["HELLO"] = "Bonjour";
  // The current texts' LANG_LANG entry names the display language, and "lang_FR" selects the
  // font_lang_FR port.
  host.current["LANG_LANG"] = "lang_FR";
  auto* m = t->Find<Message>("m");
  auto* n = t->Find<Message>("n");
  // The table Reset resolves each message's font and template for the current language.
  t->table->Reset();
  EXPECT_EQ(m->GetCurrentFont(), t->Find<VXFont>("g"));
  EXPECT_EQ(n->GetCurrentFont(), t->Find<VXFont>("f")) << "no French font: the font property";
  EXPECT_EQ(Units16(m->GetTemplate()), u"Bonjour");

  // Turning the table's localisation off resolves again at the next showing.
  t->table->SetLocalizationFlag(false);
  EXPECT_EQ(Units16(m->GetMsg(nullptr, nullptr, VXUcs2())->Txt), u"Hello");
  EXPECT_EQ(m->GetCurrentFont(), t->Find<VXFont>("f"));
  // The host without localised texts gives English too.
  t->table->SetLocalizationFlag(true);
  host.localised = false;
  EXPECT_EQ(Units16(m->GetMessageText(VXUcs2())), u"Hello");
  // Each message registers its key and msg with the host once, in the order the messages were
  // created.
  EXPECT_EQ(host.registered, (std::vector<std::string>{"Table.m:HELLO", "Table.n:HELLO"}));
}

TEST_F(ScriptMessage, ATickerTakesTheSpeedSetUntilTheNextReset) {
  auto t =
      Start({{"s", "ScrolledMessage"}, {"w", "IntNumber"}},
            {"s.msg = \"AA$\"", "s.font = f", "s.speed = 3", "s.y_offset = 4294967298", "s.clip_Width = w"});
  auto* s = t->Find<ScrolledMessage>("s");
  // setSpeed is called as a script method; the speed it sets lasts only until the table is reset.
  EXPECT_TRUE(StockTest::Call(s, "setSpeed", std::int64_t{5}));
  EXPECT_EQ(s->speed, 5);
  VXPtr<MsgBase> m = s->GetMsg(nullptr, nullptr, Units(u"AAAA"));
  auto* ticker = static_cast<ScrolledMsg*>(m.Get());
  EXPECT_EQ(Str(ticker->GetDesc()->typeName), "ScrolledMsg");
  EXPECT_EQ(ticker->Speed, 5);
  // The English template keeps the marker as "%n", while Txt has the parameter "AAAA" substituted
  // after "AA".
  EXPECT_EQ(Units16(ticker->EngMsg), u"AA%n");
  EXPECT_EQ(Units16(ticker->Txt), u"AAAAAA");
  EXPECT_EQ(ticker->Clip_Width, t->Find<IntNumber>("w"));
  ticker->Align(&t->Layer());
  EXPECT_EQ(ticker->PosY, 14.5f) << "(32 - 7) / 2 + the low 32 bits of the y offset";
  t->table->Reset();
  EXPECT_EQ(s->speed, 3);
  EXPECT_EQ(s->GetInitialSpeed(), 3);
}

TEST_F(ScriptMessage, ThePlainBaseMakesNothing) {
  auto t = Start({{"b", "MessageBase"}}, {"b.msg = \"X\""});
  // The base class builds no message at all, so GetMsg returns null.
  EXPECT_FALSE(t->Find<MessageBase>("b")->GetMsg(nullptr, nullptr, VXUcs2()));
}

TEST_F(ScriptMessage, PositionListsHaveTheirLabelsAtTheirIndexes) {
  const std::pair<std::uint32_t, const char*> horizontal[] = {
      {0, "Left"},  {3, "Center"}, {4, "P-32"},
      {26, "P-10"}, {27, "P-9"},   {36, "P00"},
      {45, "P09"},  {163, "P127"}, {164, "dotMatrixCenter"}};
  // Horizontal labels are Left to Center at 0 to 3, then P-32 from 4 (index minus 36 is the
  // number: 45 gives P09, 163 gives P127), then dotMatrixCenter at 164.
  for (const auto& [index, label] : horizontal) EXPECT_EQ(Str(HPosList::GetLabel(index)), label) << index;
  const std::pair<std::uint32_t, const char*> vertical[] = {
      {0, "Up"}, {2, "Center"}, {3, "P-32"}, {66, "P31"}};
  // Vertical labels are Up, Down and Center, then P-32 from index 3 up to P31 at 66.
  for (const auto& [index, label] : vertical) EXPECT_EQ(Str(VPosList::GetLabel(index)), label) << index;

  VXHPosListPVP h;
  VXVPosListPVP v;
  EXPECT_EQ(Str(h.GetSignature()), "VXStr");
  const std::string definition = Str(v.GetDefinition(0));
  EXPECT_EQ(definition.substr(0, 39), "StringListProvider([\"Up\", \"Down\", \"Cent");
  EXPECT_EQ(definition.substr(definition.size() - 7), "\"P31\"])");
  EXPECT_EQ(Str(h.ParseValue(nullptr, Jy::PureString("P05"))), "P05");
  // Parsing accepts only an exact label: "P5" gives an empty string and sets the error flag.
  EXPECT_EQ(Str(h.ParseValue(nullptr, Jy::PureString("P5"))), "") << "only exact labels";
  EXPECT_TRUE(h.HasError());
}

TEST_F(ScriptMessage, PortsInTheirOrderWithTheirDefaults) {
  auto t = Start({{"m", "Message"}, {"s", "ScrolledMessage"}}, {});
  const VXStr m = t->Find<VXTarget>("m")->ToString();
  EXPECT_EQ(
      Str(m),
      "[Message]Table.m = \n{\nfont = None\nfont_lang_ENG = None\nfont_lang_FR = None\nfont_lang_IT = "
      "None\nfont_lang_GER = None\nfont_lang_SPA = None\nfont_lang_JAP = None\nmsg = None\nhorizontal = "
      "\"Left\"\nvertical = \"Up\"\ntime = -1.000\nReplaceOnly = False\n}\n");
  for (const VXPropertyDesc& property : t->Find<VXTarget>("s")->GetDesc()->properties) {
    // Among ScrolledMessage's properties only speed carries the saved flag.
    EXPECT_EQ((property.flags & VXPropertyDesc::kSaved) != 0, Str(property.name) == "speed")
        << Str(property.name);
  }
}

}  // namespace
