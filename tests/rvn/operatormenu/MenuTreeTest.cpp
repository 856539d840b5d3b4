// The operator menu's tree on the display: text placement and scrolling,
// wiring, navigation with keys and stick, folders, idling, sounds and the
// pages a menu draws.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/rvn/operatormenu/MenuTestSupport.h"

namespace {

using namespace MenuTest;

class MenuTree : public MenuFixture {
 protected:
  // "top" (a menu of three: menus a and c around the entry b) wired through
  // a replicator; "exit" hears needAnExit, "act" the entry.
  void BuildThree(std::vector<std::string> extra = {}, bool menuFirst = false,
                  std::vector<Object> more = {}) {
    std::vector<std::string> lines{"om.connect(\"Childs\", top, \"parent\")",
                                   "top.connect(\"Childs\", rep, \"input\")",
                                   "rep.connect(\"Signal1\", a, \"parent\")",
                                   "rep.connect(\"Signal2\", b, \"parent\")",
                                   "rep.connect(\"Signal3\", c, \"parent\")",
                                   "om.connect(\"needAnExit\", exit, \"void\")",
                                   "b.connect(\"activated\", act, \"void\")",
                                   "top.EntryName = \"AB\"",
                                   "top.tag = \"C\"",
                                   "a.EntryName = \"A\"",
                                   "b.EntryName = \"B\"",
                                   "c.EntryName = \"C\""};
    lines.insert(lines.end(), extra.begin(), extra.end());
    std::vector<Object> objects{{"top", "GUIMenu", ""},  {"rep", "ReplicatorFocus", ""},
                                {"a", "GUIMenu", ""},    {"b", "GUIEntry", ""},
                                {"c", "GUIMenu", ""},    {"exit", "MenuProbe", ""},
                                {"act", "MenuProbe", ""}};
    objects.insert(objects.end(), more.begin(), more.end());
    Build(objects, lines, menuFirst);
  }
  GUIMenu* Top() { return Get<GUIMenu>("top"); }
};

TEST_F(MenuTree, TextAtPlacesByItsCodes) {
  BuildThree();
  struct Case {
    const char* x;
    const char* y;
    std::u16string text;
    float minX;
    std::int32_t left;  // first lit column, -1 none
    std::int32_t top;   // first lit row
    std::int32_t returned;
  };
  // The block font: A 10 dots wide, B 1, glyphs 7 high (5 lit rows inside a
  // frame); a text starts at its position.
  const Case cases[] = {
      {"R", "0", u"AA", 0.0f, 106, 0, 129},   {"r", "0", u"AA", 0.0f, 106, 0, 129},
      {"C", "0", u"AA", 0.0f, 53, 0, 76},     {"c", "u", u"AA", 0.0f, 53, 0, 76},
      {"L", "0", u"A", 0.0f, 0, 0, 13},       {"7", "3", u"A", 0.0f, 7, 3, 20},
      {"Q", "0", u"A", 0.0f, 0, 0, 13},       {"-7", "0", u"A", 0.0f, 0, 0, 13},
      {"R", "0", u"AA", 110.0f, 110, 0, 133}, {"R", "0", u"AA", 90.0f, 106, 0, 129},
      {"0", "B", u"A", 0.0f, 0, 25, 13},      {"0", "d", u"A", 0.0f, 0, 25, 13},
      {"0", "C", u"A", 0.0f, 0, 13, 13},      {"0", "Z", u"A", 0.0f, -1, -1, 13},
      {"0", "0", u"a", 0.0f, 0, 0, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.x) + "," + c.y);
    t_->device.clearPresentBuffer(0);
    GUIDisplay display(*menu_, true);
    EXPECT_EQ(display.TextAt(c.x, c.y, c.text, false, c.minX), c.returned);
    EXPECT_EQ(LitColumns(0, 32).first, c.left);
    EXPECT_EQ(LitRows().first, c.top);
  }
}

TEST_F(MenuTree, ATextOf26By8DotsCentresAt50And12) {
  // A 13-dot glyph 6 rows high in its frame: 8 high.
  const auto wide = [](std::uint16_t code) {
    return JyTool::DotMatrixGlyphArt{code, 13,
                                     DmdTest::picture(std::vector<std::string>(6, std::string(13, '#')))};
  };
  JyTool::DotMatrixGlyphArt capital{0xC0, 7,
                                    DmdTest::picture(std::vector<std::string>(6, std::string(7, '#')))};
  files.put("t/dotmatrix/tall.dmf", JyTool::encodeFont({{wide('E'), capital}}));
  Build({{"g", "Font", ""}}, {"g.font_file = \"tall.dmf\"", "g.Border = \"Transparent\"", "om.font = g"});
  GUIDisplay display(*menu_, true);
  t_->device.clearPresentBuffer(0);
  EXPECT_EQ(display.TextAt("C", "C", u"EE", false), 50 + 26 + 3);
  EXPECT_EQ(LitColumns(0, 32).first, 50);
  EXPECT_EQ(LitColumns(0, 32).second, 75);
  EXPECT_EQ(LitRows().first, 12);
  // Latin-1 small letters are shown as capitals: à is laid out with the
  // 7-dot À glyph; a unit above U+00FF stays as it is, not the capital.
  EXPECT_EQ(display.TextAt("0", "0", u"\u00E0", false), 7 + 3);
  EXPECT_EQ(display.TextAt("0", "0", u"\u00C0", false), 7 + 3);
  EXPECT_NE(display.TextAt("0", "0", u"\u0100", false), 7 + 3);
  EXPECT_NE(display.TextAt("0", "0", u"\u0101", false), 7 + 3);
}

TEST_F(MenuTree, AWideTextScrollsBetweenItsStartAndTheRightEndIgnoringBlink) {
  BuildThree();
  menu_->Activate();
  const std::u16string wide(13, u'A');  // 130 dots
  struct Case {
    std::int32_t ticks;
    std::int32_t first;
    std::int32_t last;
  };
  // At 0 it starts at x 0 (cut at the display's edge), half a period later
  // its last dot is at 126, a whole period later back at the start.
  const Case cases[] = {{0, 0, 127}, {120, 0, 126}, {240, 0, 127}};
  std::int32_t ticks = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    // Half a tick over at first, so that later steps land on whole ticks.
    if (c.ticks > ticks)
      Frame(0, 0.0f, (static_cast<float>(c.ticks - ticks) + (ticks == 0 ? 0.5f : 0.0f)) / 60.0f);
    ticks = c.ticks;
    ASSERT_EQ(menu_->GetTicks(), c.ticks);
    t_->device.clearPresentBuffer(0);
    // In the blink's dark half all the same.
    GUIDisplay display(*menu_, false);
    EXPECT_EQ(display.TextAt("0", "0", wide, true), 133);
    EXPECT_EQ(LitColumns(0, 32), std::make_pair(c.first, c.last));
  }
  // A short blinking text stays dark in that half.
  t_->device.clearPresentBuffer(0);
  GUIDisplay dark(*menu_, false);
  dark.TextAt("0", "0", u"A", true);
  EXPECT_EQ(LitColumns(0, 32).first, -1);
}

TEST_F(MenuTree, WithoutAFontNothingIsDrawn) {
  Build({}, {"om.font = None"});
  GUIDisplay display(*menu_, true);
  t_->device.clearPresentBuffer(0);
  EXPECT_EQ(display.TextAt("5", "0", u"AA", false), 8);
  EXPECT_EQ(display.TextAt("5", "0", u"AA", false), 8);
  EXPECT_EQ(LitRows().first, -1);
}

TEST_F(MenuTree, ChildrenAttachInTheReplicatorsOrderWhateverTheCreationOrder) {
  for (bool menuFirst : {false, true}) {
    SCOPED_TRACE(menuFirst);
    BuildThree({}, menuFirst);
    ASSERT_EQ(menu_->ChildCount(), 1);
    EXPECT_EQ(menu_->Child(0), static_cast<GUIElement*>(Top()));
    ASSERT_EQ(Top()->ChildCount(), 3);
    EXPECT_EQ(::DotMatrixTest::ShortName(Top()->Child(0)), "a");
    EXPECT_EQ(::DotMatrixTest::ShortName(Top()->Child(1)), "b");
    EXPECT_EQ(::DotMatrixTest::ShortName(Top()->Child(2)), "c");
    EXPECT_EQ(Top()->GetParent(), static_cast<GUIParent*>(menu_));
    t_.reset();
  }
}

TEST_F(MenuTree, LeftAndRightWrapAndEnterFocusesTheChosenChild) {
  BuildThree();
  menu_->Activate();
  EXPECT_EQ(Current(), "top");
  Frame(kLeft);
  EXPECT_EQ(Top()->GetAct(), 2);
  Frame(kRight);
  EXPECT_EQ(Top()->GetAct(), 0);
  Frame(kDown);  // the other right button
  EXPECT_EQ(Top()->GetAct(), 1);
  Frame(1u << 7);  // the other left button
  EXPECT_EQ(Top()->GetAct(), 0);
  // An entry's tag is its parent's selection; a menu's its own "tag".
  EXPECT_EQ(static_cast<GUIParent*>(Get<GUIEntry>("b"))->GetTag(), u"  00");
  EXPECT_EQ(Top()->GetTag(), u"C");
  EXPECT_EQ(Get<GUIMenu>("c")->GetTag(), u"");
  Frame(kEnter);
  EXPECT_EQ(Current(), "a");
  // Back from a: top again; the entry b starts what it starts and keeps
  // the focus where it was.
  Frame(kBack);
  EXPECT_EQ(Current(), "top");
  Frame(kRight);
  Frame(kEnter);
  EXPECT_EQ(Current(), "top");
  EXPECT_EQ(Joined(Probe::sLog), "act");
}

TEST_F(MenuTree, ADefaultChoosesItsChildAtEveryFocus) {
  BuildThree({"top.default = 5"});
  menu_->Activate();
  EXPECT_EQ(Top()->GetAct(), 2);
  Frame(kLeft);
  Frame(kEnter);  // a
  Frame(kBack);   // top takes the focus back, not anew
  EXPECT_EQ(Top()->GetAct(), 1);
  Top()->TakeFocus();
  EXPECT_EQ(Top()->GetAct(), 2);
  t_.reset();
  // Without a default the last choice stays.
  BuildThree();
  menu_->Activate();
  Frame(kLeft);
  Top()->TakeFocus();
  EXPECT_EQ(Top()->GetAct(), 2);
}

TEST_F(MenuTree, BackFromTheTopAsksForTheExitAndKeepsTheFocus) {
  BuildThree();
  menu_->Activate();
  EXPECT_TRUE(Frame(kBack));
  EXPECT_EQ(Joined(Probe::sLog), "exit");
  EXPECT_EQ(Current(), "top");
  EXPECT_TRUE(menu_->IsOpen());
  // "end" closes it.
  menu_->Onend();
  EXPECT_FALSE(menu_->IsOpen());
  EXPECT_FALSE(Frame());
}

TEST_F(MenuTree, FolderItemsStepAcrossTheFolderAndGoBackToItsParent) {
  Build({{"top", "GUIMenu", ""},
         {"rep", "ReplicatorFocus", ""},
         {"x", "GUIMenu", ""},
         {"folder", "GUIItemFolder", ""},
         {"frep", "ReplicatorFocus", ""},
         {"i1", "GUIFolderElement", ""},
         {"i2", "GUIFolderElement", ""},
         {"i3", "GUIFolderElement", ""}},
        {"om.connect(\"Childs\", top, \"parent\")", "top.connect(\"Childs\", rep, \"input\")",
         "rep.connect(\"Signal1\", x, \"parent\")", "rep.connect(\"Signal2\", folder, \"parent\")",
         "folder.connect(\"Childs\", frep, \"input\")", "frep.connect(\"Signal1\", i1, \"parent\")",
         "frep.connect(\"Signal2\", i2, \"parent\")", "frep.connect(\"Signal3\", i3, \"parent\")"});
  menu_->Activate();
  Frame(kRight);
  Frame(kEnter);
  // The folder never has the focus itself: its chosen item does.
  EXPECT_EQ(Current(), "i1");
  Frame(kLeft);
  EXPECT_EQ(Current(), "i3");
  Frame(kRight);
  EXPECT_EQ(Current(), "i1");
  Frame(kRight);
  EXPECT_EQ(Current(), "i2");
  Frame(kBack);
  EXPECT_EQ(Current(), "top");
  EXPECT_EQ(Get<GUIMenu>("top")->GetAct(), 1);
}

TEST_F(MenuTree, OnlyTheFirstOfTheFramesInputsRuns) {
  BuildThree();
  menu_->Activate();
  // Enter before left, left before right, right before back; a stick edge
  // counts as its direction's key.
  Frame(kEnter | kLeft);
  EXPECT_EQ(Current(), "a");
  Frame(kBack);
  Frame(kLeft | kRight);
  EXPECT_EQ(Top()->GetAct(), 2);
  Frame(kRight, -1.0f);  // the stick's left edge wins over the right key
  EXPECT_EQ(Top()->GetAct(), 1);
  Frame(0, 0.0f);
  Frame(kBack, 1.0f);  // the stick's right edge before back
  EXPECT_EQ(Top()->GetAct(), 2);
  EXPECT_EQ(Current(), "top");
}

TEST_F(MenuTree, AHeldStickMovesOnce) {
  BuildThree();
  menu_->Activate();
  Frame(0, -1.0f);
  Frame(0, -1.0f);
  Frame(0, -0.95f);
  EXPECT_EQ(Top()->GetAct(), 2);
  Frame(0, -0.5f);
  Frame(0, -0.91f);
  EXPECT_EQ(Top()->GetAct(), 1);
  Frame(0, 0.91f);
  Frame(0, 1.0f);
  EXPECT_EQ(Top()->GetAct(), 2);
}

TEST_F(MenuTree, TheFocusedElementIdlesEveryFrameAfterTheIdleCount) {
  Build({{"idle", "IdleMenu", ""}}, {"om.connect(\"Childs\", idle, \"parent\")"});
  menu_->Activate();
  auto* idle = Get<IdleMenu>("idle");
  for (std::int32_t i = 0; i < 240; ++i) Frame(0, 0.0f, 1.0f / 59.0f);
  EXPECT_GE(menu_->GetTicks(), 240);
  const std::int32_t idles = idle->idles;
  EXPECT_GT(idles, 0);
  EXPECT_GT(idle->idleFromTick, 240);
  Frame();
  Frame();
  EXPECT_EQ(idle->idles, idles + 2);
  // A key starts the count again.
  Frame(kLeft);
  Frame();
  EXPECT_EQ(idle->idles, idles + 2);
  EXPECT_LT(menu_->GetTicks(), 3);
}

TEST_F(MenuTree, AMenuWithoutChildrenClosesTheFrameAfterOpening) {
  Build({}, {});
  menu_->Activate();
  EXPECT_TRUE(menu_->IsOpen());
  EXPECT_FALSE(Frame());
  EXPECT_FALSE(menu_->IsOpen());
}

TEST_F(MenuTree, AChildAttachedAfterLeftOnAnEmptyMenuIsTheOneEnteredAndShown) {
  Build({{"top", "GUIMenu", ""}, {"late", "GUIMenu", ""}}, {"om.connect(\"Childs\", top, \"parent\")"});
  menu_->Activate();
  auto* top = Get<GUIMenu>("top");
  EXPECT_FALSE(top->Enter());
  EXPECT_TRUE(top->Left());
  EXPECT_EQ(top->Selected(), -1);
  Focus focus;
  focus.element = top;
  Get<GUIMenu>("late")->Onparent(focus);
  EXPECT_EQ(top->Selected(), 0);
  Frame();  // renders child 0
  EXPECT_TRUE(top->Enter());
  EXPECT_EQ(Current(), "late");
}

TEST_F(MenuTree, TheMenusSoundsFollowWhatTheKeysDid) {
  BuildThree({"om.snd_enter = se", "om.snd_back = sb", "om.snd_nav_left = sl", "om.snd_nav_right = sr",
              "om.snd_failed = sf"},
             false,
             {{"se", "SoundProbe", ""},
              {"sb", "SoundProbe", ""},
              {"sl", "SoundProbe", ""},
              {"sr", "SoundProbe", ""},
              {"sf", "SoundProbe", ""}});
  const auto plays = [&] {
    std::string all;
    for (const char* name : {"se", "sb", "sl", "sr", "sf"})
      all += std::to_string(Get<SoundProbe>(name)->plays);
    return all;
  };
  menu_->Activate();
  Frame(kLeft);
  Frame(kRight);
  EXPECT_EQ(plays(), "00110");
  Frame(kEnter);  // into a
  EXPECT_EQ(plays(), "10110");
  Frame(kEnter);  // a has nothing to enter
  EXPECT_EQ(plays(), "10111");
  Frame(kBack);
  Frame(kBack);  // top asks for the exit: handled all the same
  EXPECT_EQ(plays(), "12111");
  // A frame without a key plays nothing.
  Frame();
  EXPECT_EQ(plays(), "12111");
}

}  // namespace
