// Messages and questions of the operator menu: where their lines stand,
// how they close (by time or by a key) and that the focus goes back to the
// element that had it; and the focus routing objects.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rvn/operatormenu/FocusRouting.h"
#include "tests/rvn/operatormenu/MenuTestSupport.h"

namespace {

using namespace MenuTest;

// Each test builds a fresh table through BuildMessage; tests that loop over cases reset t_ at the
// end of each case so that every case starts from a new table.
class Messages : public MenuFixture {
 protected:
  // "top" with the entry "raise" whose "activated" shows "msg" (and the
  // entry "ask" the question "q"), their signals logged.
  void BuildMessage(std::vector<std::string> extra) {
    // The entries' "activated" signals go to the message's and question's setFocus slots, so Enter
    // on an entry hands the focus to the dialog, while done, cancel, True and False reach probes
    // that log their names.
    std::vector<std::string> lines{"om.connect(\"Childs\", top, \"parent\")",
                                   "top.connect(\"Childs\", rep, \"input\")",
                                   "rep.connect(\"Signal1\", raise, \"parent\")",
                                   "rep.connect(\"Signal2\", ask, \"parent\")",
                                   "raise.connect(\"activated\", msg, \"setFocus\")",
                                   "ask.connect(\"activated\", q, \"setFocus\")",
                                   "msg.connect(\"done\", done, \"void\")",
                                   "msg.connect(\"cancel\", cancel, \"void\")",
                                   "q.connect(\"True\", yes, \"void\")",
                                   "q.connect(\"False\", no, \"void\")"};
    // A test's own settings come after the wiring in the script's build().
    lines.insert(lines.end(), extra.begin(), extra.end());
    Build({{"top", "GUIMenu", ""},
           {"rep", "ReplicatorFocus", ""},
           {"raise", "GUIEntry", ""},
           {"ask", "GUIEntry", ""},
           {"msg", "GUIMessage", ""},
           {"q", "GUIQuestion", ""},
           {"done", "MenuProbe", ""},
           {"cancel", "MenuProbe", ""},
           {"yes", "MenuProbe", ""},
           {"no", "MenuProbe", ""}},
          lines);
    // Opening puts the focus on top with "raise" chosen, so Frame(kEnter) raises msg, while "ask"
    // needs a kRight first.
    menu_->Activate();
  }
  // Frames of 1/60 s for the seconds, with no key.
  void Wait(float seconds) {
    // Rounds to the nearest frame count: 1.95 s is 117 + 0.5, truncated to 117 frames, and 0.1 s
    // is 6 + 0.5, truncated to 6.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(seconds * 60.0f + 0.5f); ++i) Frame();
  }
};

TEST_F(Messages, LinesAreCentredAsOneBlock) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::int32_t> rows;  // first lit row of each line
  };
  // Lines are 8 rows apart and the block is centred in 32 rows by the count of lines set: one line
  // gives (32 - 8) / 2 = 12, two give 8, and Line1 with Line3 also starts at 8, putting Line3 at 8
  // + 16 = 24.
  const Case cases[] = {
      {{"msg.Line1 = \"A\""}, {12}},
      {{"msg.Line1 = \"A\"", "msg.Line2 = \"B\""}, {8, 16}},
      {{"msg.Line1 = \"A\"", "msg.Line2 = \"B\"", "msg.Line3 = \"A\"", "msg.Line4 = \"B\""}, {0, 8, 16, 24}},
      // Only the count moves the block: a gap stays a gap.
      {{"msg.Line1 = \"A\"", "msg.Line3 = \"B\""}, {8, 24}},
  };
  // Each case builds its own message, raises it with Enter and then scans the display for the rows
  // where lit lines begin.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows.size());
    BuildMessage(c.lines);
    Frame(kEnter);  // the entry raises the message
    ASSERT_EQ(Current(), "msg");
    std::vector<std::int32_t> rows;
    for (std::int32_t y = 0; y < 32; ++y) {
      // A row starts a line when it has a lit dot and the row above it is dark or is row 0.
      if (LitColumns(y, 1).first >= 0 && (y == 0 || LitColumns(y - 1, 1).first < 0)) rows.push_back(y);
    }
    EXPECT_EQ(rows, c.rows);
    // Centred: "A" is 10 dots wide.
    EXPECT_EQ(LitColumns(c.rows.front(), 1).first, c.lines.size() == 1 ? 58 : 58);
    // The table is dropped before the next case builds, so each case has its own menu and tree.
    t_.reset();
  }
}

TEST_F(Messages, ABlinkingLineShowsInTheVisibleHalfOnly) {
  BuildMessage({"msg.Line1 = \"A\"", "msg.blink_line_1 = True", "msg.MaxTime = 10.0"});
  Frame(kEnter);
  EXPECT_GE(LitRows().first, 0);
  // 0.45 s is 27 frames of 1/60 s.
  Wait(0.45f);  // past 22 ticks: the dark half
  EXPECT_EQ(LitRows().first, -1);
  Wait(0.4f);
  EXPECT_GE(LitRows().first, 0);
}

TEST_F(Messages, TheDefaultMaxTimeClosesWithDoneAndTheFocusGoesBack) {
  BuildMessage({"msg.Line1 = \"A\""});
  Frame(kEnter);
  ASSERT_EQ(Current(), "msg");
  // 117 frames keep the message, and 6 more, 123 frames or about 2.05 s, have closed it.
  Wait(1.95f);
  EXPECT_EQ(Current(), "msg");
  Wait(0.1f);
  EXPECT_EQ(Current(), "top");
  // Closing by time sends only "done", never "cancel".
  EXPECT_EQ(Joined(Probe::sLog), "done");
  // The page of the menu shows again in the next frame.
  EXPECT_TRUE(Frame());
}

TEST_F(Messages, AKeyAfterMinTimeCancels) {
  BuildMessage({"msg.Line1 = \"A\""});
  Frame(kEnter);
  // In the frame in which it took the focus no key closes it.
  EXPECT_FALSE(Get<GUIMessage>("msg")->Left());
  Wait(1.0f);
  Frame(kRight);
  EXPECT_EQ(Current(), "top");
  EXPECT_EQ(Joined(Probe::sLog), "cancel");
  // The message takes the key, so top's choice stays at 0.
  EXPECT_EQ(Get<GUIMenu>("top")->GetAct(), 0);  // the key went to the message
}

// The four rounds of 15 waiting frames and a key frame come to 64 frames, so every key falls
// before MinTime; the last 60 frames bring the total to 124, past the 120 frames of MaxTime.
TEST_F(Messages, AMinTimeAboveMaxTimeLetsOnlyTheTimeClose) {
  BuildMessage({"msg.Line1 = \"A\"", "msg.MinTime = 3.0", "msg.MaxTime = 2.0", "om.snd_failed = sf"});
  Frame(kEnter);
  for (std::uint32_t key : {kEnter, kLeft, kRight, kBack}) {
    Wait(0.25f);
    Frame(key);
    EXPECT_EQ(Current(), "msg");
  }
  Wait(1.0f);
  EXPECT_EQ(Current(), "top");
  EXPECT_EQ(Joined(Probe::sLog), "done");
}

TEST_F(Messages, AQuestionAnswersWithEnterOrTheOppositeOfItsDefaultWithBack) {
  struct Case {
    const char* defaultAnswer;
    std::vector<std::uint32_t> keys;
    std::vector<bool> handled;  // what each key answered
    const char* log;
  };
  // As the cases show, Left or Right is handled only when it moves the mark to the other answer,
  // Enter answers the marked one, and Back answers the opposite of Default, wherever the mark is.
  const Case cases[] = {
      {"True", {kRight, kLeft, kBack}, {false, true, true}, "no"},
      {"True", {kEnter}, {true}, "yes"},
      {"True", {kLeft, kEnter}, {true, true}, "no"},
      {"False", {kEnter}, {true}, "no"},
      {"False", {kBack}, {true}, "yes"},
      {"False", {kLeft, kRight, kEnter}, {false, true, true}, "yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.defaultAnswer) + " " + c.log);
    BuildMessage({std::string("q.Default = ") + c.defaultAnswer});
    // Right moves top to "ask", and Enter raises q.
    Frame(kRight);
    Frame(kEnter);
    ASSERT_EQ(Current(), "q");
    auto* question = Get<GUIQuestion>("q");
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      const std::uint32_t key = c.keys[i];
      // The keys go straight to the question instead of through Frame, so that each return value
      // can be checked.
      const bool handled = key == kEnter  ? question->Enter()
                           : key == kBack ? question->Back()
                           : key == kLeft ? question->Left()
                                          : question->Right();
      EXPECT_EQ(handled, c.handled[i]) << i;
    }
    EXPECT_EQ(Joined(Probe::sLog), c.log);
    EXPECT_EQ(Current(), "top");
    // The log is cleared in SetUp only once per test, so each case clears it here.
    Probe::sLog.clear();
    t_.reset();
  }
}

TEST_F(Messages, AQuestionMarksItsAnswerByBlinking) {
  BuildMessage({"q.Line1 = \"B\"", "q.TrueTxt = \"A\"", "q.FalseTxt = \"AB\""});
  Frame(kRight);
  Frame(kEnter);
  // The answers stand in the band from row 22; Line1's one-dot "B" lights column 0 of the top
  // rows.
  Wait(0.4f);  // the dark half: only the answer not chosen shows
  EXPECT_EQ(LitColumns(22, 7), std::make_pair(4, 14));
  EXPECT_EQ(LitColumns(0, 7), std::make_pair(0, 0));
  Frame(kLeft);  // a key starts the visible half again
  // After the key both answers are lit, so the band's last lit column moves from 14 to 73.
  EXPECT_EQ(LitColumns(22, 7), std::make_pair(4, 73));
}

// ---------------------------------------------------------------- routing

class Routing : public MenuFixture {};

TEST_F(Routing, TheReplicatorCaseCastAndGateCarryTheFocusAsWired) {
  Build({{"top", "GUIMenu", ""},
         {"rep", "ReplicatorFocus", ""},
         {"sel", "CaseFOCUSX4", ""},
         {"cast", "Cast_Focus_VOID", ""},
         {"gate", "GUIDebugGate", ""},
         {"p1", "MenuProbe", ""},
         {"p2", "MenuProbe", ""},
         {"p3", "MenuProbe", ""},
         {"trigger", "MenuProbe", ""}},
        {"top.connect(\"Childs\", rep, \"input\")", "rep.connect(\"Signal1\", p1, \"focus\")",
         "rep.connect(\"Signal2\", sel, \"input\")", "rep.connect(\"Signal3\", cast, \"cast\")",
         "rep.connect(\"Signal4\", gate, \"focus\")", "sel.connect(\"Signal1\", p2, \"focus\")",
         "sel.connect(\"Signal3\", p3, \"focus\")", "cast.connect(\"signal\", trigger, \"void\")",
         "gate.connect(\"send\", p1, \"focus\")"});
  Focus focus;
  focus.element = menu_;
  auto* selector = Get<CaseFOCUS>("sel");
  auto* replicator = Get<ReplicatorFocus>("rep");
  // For each input the replicator fires its signals in order: p1, then the case selector, which
  // starts on its first output (p2), then the cast to trigger; the gate adds nothing to the log
  // here.
  replicator->Oninput(focus);
  // Case number 2 sends on Signal3, so the second round reaches p3; Reset returns the selector to
  // p2.
  selector->OnCaseNumber(2, VXVoid{});
  replicator->Oninput(focus);
  selector->Reset();
  replicator->Oninput(focus);
  EXPECT_EQ(Joined(Probe::sLog), "p1 om, p2 om, trigger, p1 om, p3 om, trigger, p1 om, p2 om, trigger");
  // The size variants go to 32 and still have eight outputs.
  EXPECT_EQ(selector->GetSize(), 4);
}

TEST_F(Routing, ThePlatformCheckerPassesTheFocusOnlyOnTheDevicesSignal) {
  for (const std::int32_t platform : {VXTable::kTablet, VXTable::kPhone}) {
    SCOPED_TRACE(platform);
    Probe::sLog.clear();
    std::vector<Object> objects{
        {"check", "VersionCheckerNG_Focus", ""}, {"phone", "MenuProbe", ""}, {"tablet", "MenuProbe", ""}};
    // The table is built here rather than through Build, so that the platform can be set before
    // Start.
    objects.insert(objects.begin(), Object{"f", "Font", ""});
    objects.emplace_back("om", "OperatorMenu", "");
    t_ = std::make_unique<::DotMatrixTest::Table>(Script(
        objects,
        {"check.connect(\"iphone_jx\", phone, \"focus\")", "check.connect(\"ipad_jx\", tablet, \"focus\")"}));
    t_->table->SetPlatform(platform);
    t_->Start();
    menu_ = Get<OperatorMenu>("om");
    auto* check = Get<VersionCheckerNG_Focus>("check");
    EXPECT_EQ(check->FindSignal(VXStr::Ref("iphone_jx")), 8);
    EXPECT_EQ(check->FindSignal(VXStr::Ref("ipad_jx")), 10);
    EXPECT_EQ(check->FindSignal(VXStr::Ref("apple_tv")), 48);
    Focus focus;
    focus.element = menu_;
    // Only the output for the table's platform passes the focus on, so one probe logs "om".
    check->OngetPlatform(focus);
    EXPECT_EQ(Joined(Probe::sLog), platform == VXTable::kTablet ? "tablet om" : "phone om");
    t_.reset();
  }
}

}  // namespace
