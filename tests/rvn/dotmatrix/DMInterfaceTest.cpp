/*
 * Tests the queued dot-matrix interface DMInterface together with the events, forwarders,
 * emitters, clearer and routing objects that feed it. QueuedInterface::StartEvents builds a table
 * with the interface dmi, a score board, a 3-frame animation a, a 1 s message m and an event e
 * showing both, with a ReportProbe on each of e's report signals. Tests raise e on dmi through
 * emit_on_this with a DMI_AND_Data_Ref, advance with Step, and compare the joined probe log that
 * Log drains. ProbeSample and ProbeLamp write into the same log, so sounds, lamps and reports can
 * be checked in a single order.
 */
#include "rvn/dotmatrix/DMInterface.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rvn/dotmatrix/DMIRouting.h"
#include "rvn/dotmatrix/DotMatrixClearer.h"
#include "rvn/dotmatrix/EventEmitters.h"
#include "rvn/lights/LampTypes.h"
#include "rvn/lights/LightControllers.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "rvn/sound/SampleBase.h"
#include "rvn/sound/SoundTypes.h"
#include "tests/rvn/dotmatrix/MessageTestSupport.h"
#include "tools/dmd/DotMatrixFileWriter.h"
#include "vornix/VXResource.h"

using DotMatrixTest::Table;
using StockTest::Call;

namespace {

// Logs every report it receives as "<probe> <data>".
class ReportProbe : public VXTargetClass<ReportProbe, VXTarget> {
 public:
  // Shared by every probe and by ProbeSample and ProbeLamp; cleared in SetUp and by Log.
  static inline std::vector<std::string> sLog;
  static void DescribeType(VXTypeBuilder<ReportProbe>& type) {
    type.Name("ReportProbe");
    type.Slot<&ReportProbe::OnRef>("ref");
    type.Slot<&ReportProbe::OnVoid>("void");
    type.Slot<&ReportProbe::OnInt>("int");
  }
  void OnRef(const DMI_AND_Data_Ref& ref) {
    std::string data;
    // Each data unit is narrowed to a char; the data in these tests is plain ASCII.
    for (std::int32_t i = 0; i < ref.data.length; ++i) data += static_cast<char>(ref.data.data[i]);
    sLog.push_back(DotMatrixTest::ShortName(this) + " " + data);
  }
  void OnVoid() { sLog.push_back(DotMatrixTest::ShortName(this)); }
  void OnInt(const std::int64_t& n) {
    sLog.push_back(DotMatrixTest::ShortName(this) + " " + std::to_string(n));
  }
};

// A sample and a lamp controller that note when the display asks them to
// play and to light, in the report probes' log.
class ProbeSample : public VXTargetClass<ProbeSample, SampleBase> {
 public:
  static void DescribeType(VXTypeBuilder<ProbeSample>& type) { type.Name("ProbeSample"); }
  // Logs instead of playing and returns an empty SfxInstance.
  SfxInstance Play() override {
    ReportProbe::sLog.push_back("sound " + DotMatrixTest::ShortName(this));
    return SfxInstance();
  }
};

class ProbeLamp : public VXTargetClass<ProbeLamp, VXLightControllerBase> {
 public:
  static void DescribeType(VXTypeBuilder<ProbeLamp>& type) { type.Name("ProbeLamp"); }
  void Onactivate() override { ReportProbe::sLog.push_back("lamp " + DotMatrixTest::ShortName(this)); }
};

// Joins with commas and no trailing comma; score texts carry commas of their own, as in "emitted
// 1,500".
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += (all.empty() ? "" : ",") + line;
  return all;
}

// A movie of n frames of 4 x 1 lit dots.
std::vector<std::uint8_t> MovieBytes(std::int32_t frames) {
  JyTool::DotMatrixMovieArt art;
  for (std::int32_t i = 0; i < frames; ++i) {
    JyTool::DotMatrixPicture picture;
    picture.width = 4;
    picture.height = 1;
    picture.dots = {2, 2, 2, 2};
    art.frames.push_back(picture);
  }
  return JyTool::encodeMovie(art);
}

// The probes of an event's reports, each named after its signal.
std::vector<std::string> Reports(const std::string& event, const std::string& prefix) {
  std::vector<std::string> lines;
  for (const char* signal :
       {"emitted", "anim_end", "msg_end", "anim_cleared", "msg_cleared", "last_message_end"})
    lines.push_back(event + ".connect(\"" + signal + "\", " + prefix + signal + ", \"ref\")");
  // eventSkipped carries no data, so it goes to the void slot.
  lines.push_back(event + ".connect(\"eventSkipped\", " + prefix + "eventSkipped, \"void\")");
  return lines;
}
// The same seven names as objects, so each connection made by Reports finds its probe when both
// use the same prefix.
std::vector<std::pair<std::string, std::string>> ReportProbes(const std::string& prefix) {
  std::vector<std::pair<std::string, std::string>> objects;
  for (const char* signal :
       {"emitted", "anim_end", "msg_end", "anim_cleared", "msg_cleared", "last_message_end", "eventSkipped"})
    objects.emplace_back(prefix + signal, "ReportProbe");
  return objects;
}

class QueuedInterface : public DotMatrixTest::MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    VXRegisterTypes<ReportProbe>();
    RegisterScoreBoardTypes();
    VXRegisterResourceTypes();
    ReportProbe::sLog.clear();
    // Stored where a.filename = "a3.dmv" finds it.
    files.put("t/dotmatrix/a3.dmv", MovieBytes(3));
  }

  // A table with a queued interface "dmi", a score board, an animation "a"
  // of 3 frames at 15 a second, a message "m" of 1 s and an event "e"
  // showing both, its reports probed.
  std::unique_ptr<Table> StartEvents(std::vector<std::pair<std::string, std::string>> objects,
                                     std::vector<std::string> lines) {
    std::vector<std::pair<std::string, std::string>> all = {{"dmi", "DMInterface"},
                                                            {"sb", "ScoreBoard"},
                                                            {"a", "DotmatrixAnimation"},
                                                            {"m", "Message"},
                                                            {"e", "Event"}};
    for (const auto& probe : ReportProbes("")) all.push_back(probe);
    // A test's objects and lines come after the defaults, so a line such as m.msg = "D" overrides
    // the default.
    all.insert(all.end(), objects.begin(), objects.end());
    std::vector<std::string> setup = {"a.filename = \"a3.dmv\"", "m.font = f",
                                      "m.msg = \"A$\"",          "m.time = 1.0",
                                      "e.animation = a",         "e.msg = m"};
    for (const std::string& line : Reports("e", "")) setup.push_back(line);
    setup.insert(setup.end(), lines.begin(), lines.end());
    return Start(all, setup);
  }

  // Returns the log joined and clears it, so each check sees only what happened since the last
  // call.
  static std::string Log() {
    const std::string all = Joined(ReportProbe::sLog);
    ReportProbe::sLog.clear();
    return all;
  }
};

// One frame: the device's movies, then the table's step.
void Step(Table& t, float dt) {
  t.device.process(dt);
  t.table->ProcessCoreVX(dt);
}

// Pairs the named interface with data text, empty by default; empty data logs as nothing after the
// probe's name.
DMI_AND_Data_Ref Ref(Table& t, const char* dmi, const char* data = "") {
  return DMI_AND_Data_Ref(t.Find<DMInterface>(dmi), StockTest::Ucs2(data));
}

TEST_F(QueuedInterface, AShownEventPlaysItsContentScoresAndReportsItsNaturalEnds) {
  auto t = StartEvents({}, {"e.score = 250"});
  auto* dmi = t->Find<DMInterface>("dmi");
  auto* board = t->Find<ScoreBoard>("sb");
  Call(t->Find<Event>("e"), "emit_on_this", Ref(*t, "dmi"));
  EXPECT_EQ(Log(), "emitted 250") << "the score's text becomes the data";
  EXPECT_EQ(board->Score, 250);
  EXPECT_EQ(dmi->Anims.count, 1);
  ASSERT_EQ(dmi->Messages.count, 1);
  // m's text "A$" is expected with $ replaced by the data, 250.
  EXPECT_EQ(::DotMatrixTest::Text(dmi->Messages[0]->Txt), u"A250");
  EXPECT_TRUE(dmi->Run);
  // Both state bits are set while a movie and a message are queued.
  EXPECT_EQ(dmi->GetState(), DMInterface::kStateAnims | DMInterface::kStateMessages);

  // 3 frames at 15 a second: the movie stops within 0.25 s, the message
  // after 1 s; the interface leaves the list when both are gone.
  for (std::int32_t frame = 0; frame < 5; ++frame) Step(*t, 0.1f);
  EXPECT_EQ(Log(), "anim_end 250");
  EXPECT_EQ(dmi->Anims.count, 0);
  // Seven more steps take the time to 1.2 s, past the message's 1 s, which reports msg_end and
  // then last_message_end.
  for (std::int32_t frame = 0; frame < 7; ++frame) Step(*t, 0.1f);
  EXPECT_EQ(Log(), "msg_end 250,last_message_end 250");
  EXPECT_FALSE(dmi->Run);
  EXPECT_TRUE(dmi->IsEmpty());
  EXPECT_EQ(t->List(), "");
}

TEST_F(QueuedInterface, OneEventShowsItsMessageAnimationSoundLampAndScoreTogether) {
  RegisterSoundTypes();
  RegisterLampTypes();
  VXRegisterTypes<ProbeSample, ProbeLamp>();
  auto t = StartEvents({{"bell", "ProbeSample"}, {"flash", "ProbeLamp"}},
                       {"e.score = 1500", "e.sound = bell", "e.lamp = flash"});
  auto* dmi = t->Find<DMInterface>("dmi");
  auto* board = t->Find<ScoreBoard>("sb");
  // Starting from 100, the board should reach 1600 after the event's 1500.
  board->Score = 100;
  Call(t->Find<Event>("e"), "emit_on_this", Ref(*t, "dmi"));
  // The lamp lights and the sound plays as the event is shown; the score's
  // text is the data its reports carry.
  EXPECT_EQ(Log(), "lamp flash,sound bell,emitted 1,500");
  EXPECT_EQ(board->Score, 1600);
  ASSERT_EQ(dmi->Anims.count, 1);
  EXPECT_EQ(dmi->Anims[0], t->Find<DotmatrixAnimation>("a"));
  ASSERT_EQ(dmi->Messages.count, 1);
  EXPECT_EQ(::DotMatrixTest::Text(dmi->Messages[0]->Txt), u"A1,500");
  Step(*t, 0.01f);
  EXPECT_EQ(t->List(), "dmi") << "on the display";
  // 12 steps of 0.1 s outlast both the movie and the 1 s message.
  for (std::int32_t frame = 0; frame < 12; ++frame) Step(*t, 0.1f);
  EXPECT_EQ(Log(), "anim_end 1,500,msg_end 1,500,last_message_end 1,500");
  // Passed over, its score still counts and its ends report at once; its
  // lamp stays dark and its sound plays only when it always should.
  auto* e = t->Find<Event>("e");
  // Forwarded with empty data, emitted and last_message_end carry the empty data, while anim_end
  // and msg_end carry the score text.
  for (const bool always : {false, true}) {
    e->alwaysPlaySound = always;
    board->Score = 0;
    EXPECT_TRUE(dmi->ForwardEvent(e, VXUcs2()));
    EXPECT_EQ(board->Score, 1500);
    EXPECT_EQ(Log(), std::string("emitted ,") + (always ? "sound bell," : "") +
                         "anim_end 1,500,msg_end 1,500,last_message_end ")
        << "the chain's last report carries the data as raised";
  }
}

TEST_F(QueuedInterface, FinishedFiresOnceInTheStepThatFindsTheInterfaceEmpty) {
  auto t = StartEvents({{"fin", "ReportProbe"}}, {"dmi.connect(\"finished\", fin, \"void\")"});
  auto* dmi = t->Find<DMInterface>("dmi");
  // Play queues the animation and On turns the interface on; one short step puts it in the list.
  dmi->Play(t->Find<DotmatrixAnimation>("a"));
  dmi->On();
  Step(*t, 0.01f);
  EXPECT_EQ(t->List(), "dmi");
  // One second of steps ends the 3-frame movie; finished fires once and dmi leaves the list.
  for (std::int32_t frame = 0; frame < 10; ++frame) Step(*t, 0.1f);
  EXPECT_EQ(Log(), "fin");
  EXPECT_EQ(t->List(), "");
}

TEST_F(QueuedInterface, ABusyInterfaceAboveForwardsTheEventWithItsEndsAtOnce) {
  struct Case {
    const char* what;
    std::int64_t otherPriority;
    bool otherHasContent;
    bool onlyShowIfAvailable;
    const char* log;
    bool shown;
  };
  // dmi's priority is 25, the default delta seen in the priority test. An equal-priority interface
  // with content is busy enough to forward e; when it is empty, lower, or OnlyShowIfAvailable is
  // off, e is shown.
  const Case cases[] = {
      {"equal priority with content: forwarded", 25, true, true,
       "emitted ,anim_end 250,msg_end 250,last_message_end ", false},
      {"higher priority, empty: shown", 30, false, true, "emitted 250", true},
      {"lower priority with content: shown", 20, true, true, "emitted 250", true},
      {"not only if available: shown", 30, true, false, "emitted 250", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t =
        StartEvents({{"other", "DMInterface"}, {"b", "DotmatrixAnimation"}},
                    {"e.score = 250", "other.priorityDelta = " + std::to_string(c.otherPriority),
                     "b.filename = \"a3.dmv\"", "b.loop_count = 0",
                     std::string("e.OnlyShowIfAvailable = ") + (c.onlyShowIfAvailable ? "True" : "False")});
    auto* other = t->Find<DMInterface>("other");
    other->On();
    if (c.otherHasContent) other->Play(t->Find<DotmatrixAnimation>("b"));
    Step(*t, 0.01f);
    if (c.otherHasContent) {
      // With content, other must be the visible interface before e is raised.
      ASSERT_EQ(t->Layer().GetVisible(), other);
    }
    // Drops anything logged while the case was built.
    Log();
    Call(t->Find<Event>("e"), "emit_on_this", Ref(*t, "dmi"));
    EXPECT_EQ(Log(), c.log);
    EXPECT_EQ(t->Find<ScoreBoard>("sb")->Score, 250) << "shown or forwarded, the score counts";
    // When forwarded, e's animation never reaches dmi.
    EXPECT_EQ(t->Find<DMInterface>("dmi")->Anims.count, c.shown ? 1 : 0);
  }
}

TEST_F(QueuedInterface, AClearReportsEveryPendingEndAsNotNatural) {
  struct Case {
    bool naturalOnly;
    const char* log;
  };
  // Clear ends the pending content. With endReport_Only_NaturalDeath off, the usual end reports
  // fire; with it on, the cleared reports fire instead and last_message_end does not.
  const Case cases[] = {
      {false, "anim_end x,msg_end x,last_message_end x"},
      {true, "anim_cleared x,msg_cleared x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.naturalOnly);
    auto t = StartEvents(
        {}, {std::string("e.endReport_Only_NaturalDeath = ") + (c.naturalOnly ? "True" : "False")});
    Call(t->Find<Event>("e"), "emit_on_this", Ref(*t, "dmi", "x"));
    Log();
    Call(t->Find<DMInterface>("dmi"), "clear");
    EXPECT_EQ(Log(), c.log);
    EXPECT_TRUE(t->Find<DMInterface>("dmi")->IsEmpty());
    EXPECT_EQ(t->List(), "");
  }
}

TEST_F(QueuedInterface, AnEventOnlyRecordsTheEndsItsConnectionsAskFor) {
  // Only msg_cleared and anim_cleared connected: nothing is recorded, so a
  // clear reports nothing.
  auto t =
      Start({{"dmi", "DMInterface"},
             {"a", "DotmatrixAnimation"},
             {"m", "Message"},
             {"e", "Event"},
             {"anim_cleared", "ReportProbe"},
             {"msg_cleared", "ReportProbe"}},
            {"a.filename = \"a3.dmv\"", "m.font = f", "m.msg = \"A\"", "e.animation = a", "e.msg = m",
             "e.endReport_Only_NaturalDeath = True", "e.connect(\"anim_cleared\", anim_cleared, \"ref\")",
             "e.connect(\"msg_cleared\", msg_cleared, \"ref\")"});
  auto* dmi = t->Find<DMInterface>("dmi");
  Call(t->Find<Event>("e"), "emit_on_this", Ref(*t, "dmi"));
  // Neither end list holds an entry for e.
  EXPECT_EQ(dmi->AnimEnd.Count(), 0);
  EXPECT_EQ(dmi->MsgEnd.Count(), 0);
  dmi->Clear();
  EXPECT_EQ(Log(), "");
}

TEST_F(QueuedInterface, RaisingAgainRestartsTheAnimationWithOneEndForTheLastRaise) {
  auto t = StartEvents({}, {});
  auto* anim = t->Find<DotmatrixAnimation>("a");
  Call(t->Find<Event>("e"), "emit_on_this", Ref(*t, "dmi", "one"));
  Step(*t, 0.1f);
  // 0.1 s at 15 frames a second takes the movie to frame 1.
  EXPECT_EQ(anim->CurrentFrame(), 1);
  Call(t->Find<Event>("e"), "emit_on_this", Ref(*t, "dmi", "two"));
  // Raising e again restarts the movie at frame 0.
  EXPECT_EQ(anim->CurrentFrame(), 0);
  // 1.5 s covers both the restarted movie and the message.
  for (std::int32_t frame = 0; frame < 15; ++frame) Step(*t, 0.1f);
  // The second message replaced the first of the same key without a report.
  EXPECT_EQ(Log(), "emitted one,emitted two,anim_end two,msg_end two,last_message_end two");
}

TEST_F(QueuedInterface, MessagesOfAnEarlierStepGiveWayUnlessReplaceOnly) {
  struct Case {
    const char* what;
    bool nextStep;
    bool replaceOnly;
    bool sameKey;
    const char* left;  // the keys still shown
    const char* log;
  };
  // first gets a step of its own only when nextStep is set; the second message differs from it by
  // step, ReplaceOnly or key.
  const Case cases[] = {
      {"same step: both stay", false, false, false, "k1,k2", ""},
      {"a step later: the first goes, the last at that moment", true, false, false, "k2",
       "msg_end x,last_message_end x"},
      {"a step later, ReplaceOnly: both stay", true, true, false, "k1,k2", ""},
      {"same key: replaced without a report", false, false, true, "k1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = StartEvents({}, {});
    auto* dmi = t->Find<DMInterface>("dmi");
    dmi->On();
    auto first = Make<Msg>(*t, "Msg");
    first->Key = VXStr::Ref("k1");
    // Only first gets an end entry, with data x, so any report in the log comes from it.
    dmi->MsgEnd.Add(first, DMIEventEntry(t->Find<Event>("e"), StockTest::Ucs2("x")));
    dmi->AddMsg(first);
    // A step between the two adds puts first in an earlier step than second.
    if (c.nextStep) Step(*t, 0.01f);
    auto second = Make<Msg>(*t, "Msg");
    second->Key = VXStr::Ref(c.sameKey ? "k1" : "k2");
    second->ReplaceOnly = c.replaceOnly;
    dmi->AddMsg(second);
    std::string keys;
    for (const VXPtr<MsgBase>& m : dmi->Messages) keys += (keys.empty() ? "" : ",") + StockTest::Text(m->Key);
    EXPECT_EQ(keys, c.left);
    EXPECT_EQ(Log(), c.log);
  }
}

TEST_F(QueuedInterface, TheAnimationPaintsUnderTheMessageUnlessItIsTop) {
  for (const bool top : {false, true}) {
    SCOPED_TRACE(top);
    auto t = StartEvents({}, {"m.msg = \"D\"", "m.horizontal = \"Left\"", "m.vertical = \"Up\"",
                              std::string("a.top = ") + (top ? "True" : "False")});
    Call(t->Find<Event>("e"), "emit_on_this", Ref(*t, "dmi"));
    Step(*t, 0.01f);
    // The movie lights columns 0 to 3 of row 0; the text starts at column 1
    // with the glyph "D", whose first column is in the half value.
    const std::uint8_t corner = t->device.presentBuffer()[1];
    // Index 1 is column 1 of row 0: 1 when the text paints over the movie, 2 when the movie,
    // marked top, paints over it.
    EXPECT_EQ(corner, top ? 2 : 1);
  }
}

TEST_F(QueuedInterface, ThePriorityComesFromTheOwnerOrTheDelta) {
  auto t = StartEvents(
      {{"plain", "DMInterface"}, {"owned", "DMInterface"}, {"own", "ResourceOwner"}},
      {"own.priority = 100", "owned.Owner = own", "owned.priorityDelta = 5", "plain.Priority = 70"});
  // plain's script Priority of 70 is replaced by its delta, 25 by default; owned gets owner 100
  // plus delta 5, giving 105.
  EXPECT_EQ(t->Find<DMInterface>("plain")->Priority, 25);
  EXPECT_EQ(t->Find<DMInterface>("plain")->priorityDelta, 25);
  EXPECT_EQ(t->Find<DMInterface>("owned")->Priority, 105);
}

TEST_F(QueuedInterface, ClearWithoutMessageQueueForwardsWhatTheReportsRaise) {
  for (const bool withoutQueue : {false, true}) {
    SCOPED_TRACE(withoutQueue);
    // e's msg_end raises q: queued during the clear with the queue on, or
    // forwarded at once.
    auto t = StartEvents({{"q", "Event"}, {"q_emitted", "ReportProbe"}},
                         {"dmi.usingEventQueue = True", "q.connect(\"emitted\", q_emitted, \"ref\")",
                          "e.connect(\"msg_end\", q, \"emit_on_this\")"});
    auto* dmi = t->Find<DMInterface>("dmi");
    Call(t->Find<Event>("e"), "emit_on_this", Ref(*t, "dmi", "x"));
    Log();
    if (withoutQueue) {
      Call(dmi, "clearWithoutMessageQueue");
    } else {
      dmi->Clear();
    }
    // clearWithoutMessageQueue leaves usingEventQueue on afterwards.
    EXPECT_TRUE(dmi->usingEventQueue);
    // (msg_end goes to q alone.) Forwarded: q reports at once, inside the
    // clear; queued: q is shown once the clear has finished.
    EXPECT_EQ(Log(), withoutQueue ? "anim_end x,q_emitted x,last_message_end x"
                                  : "anim_end x,last_message_end x,q_emitted x");
    EXPECT_EQ(dmi->Run, !withoutQueue) << "only the queued raise was shown";
  }
}

TEST_F(QueuedInterface, ATopEventClearsAnIdleInterfaceFirst) {
  auto t = StartEvents({{"g", "Event"}, {"g_emitted", "ReportProbe"}},
                       {"g.connect(\"emitted\", g_emitted, \"ref\")"});
  auto* dmi = t->Find<DMInterface>("dmi");
  Call(t->Find<Event>("e"), "emit_on_this", Ref(*t, "dmi", "x"));
  Log();
  // TopEvent, called by name, clears e's content and reports its ends with data x before raising g
  // with y.
  dmi->TopEvent(t->Find<Event>("g")->GetName(), StockTest::Ucs2("y"));
  EXPECT_EQ(Log(), "anim_end x,msg_end x,last_message_end x,g_emitted y");
}

TEST_F(QueuedInterface, AForwardChainSkipsAnEventForwardedTwice) {
  // e's emitted raises e again on the same interface while forwarding.
  auto t = StartEvents({}, {"e.connect(\"emitted\", e, \"emit_on_this\")"});
  auto* dmi = t->Find<DMInterface>("dmi");
  // ForwardEvent returns true; raising e again inside its own forward is reported as eventSkipped,
  // ahead of the ends.
  EXPECT_TRUE(dmi->ForwardEvent(t->Find<Event>("e"), StockTest::Ucs2("x")));
  // (emitted goes to e alone.)
  EXPECT_EQ(Log(), "eventSkipped,anim_end x,msg_end x,last_message_end x");
  // Afterwards the nesting depth is back to 0 and the Cleared list is empty.
  EXPECT_EQ(dmi->GetNesting(), 0);
  EXPECT_EQ(dmi->Cleared.count, 0);
}

TEST_F(QueuedInterface, TheLaterEventOfANameIsTheOneRaised) {
  auto t = StartEvents({{"e2", "Event"}, {"e2_emitted", "ReportProbe"}}, {});
  auto* second = t->Find<Event>("e2");
  // Registering e2 again makes it the event found under its name; an unknown name finds nothing.
  t->Layer().RegisterEvent(second);
  EXPECT_EQ(t->Layer().GetEvent(second->GetName()), second);
  EXPECT_EQ(t->Layer().GetEvent(VXStr::Ref("Table.nothing")), nullptr);
}

TEST_F(QueuedInterface, ABusyInterfaceSurvivesSaveAndLoadAndHotSeatLoadsClearIt) {
  for (const bool hotseat : {false, true}) {
    SCOPED_TRACE(hotseat);
    auto t = StartEvents({}, {});
    auto* dmi = t->Find<DMInterface>("dmi");
    Call(t->Find<Event>("e"), "emit_on_this", Ref(*t, "dmi", "x"));
    Step(*t, 0.01f);
    // Saved while the event's movie and message are on show.
    const std::vector<std::uint8_t> state = t->Save();
    // Clearing after the save changes the state and its reports are dropped, so the load has
    // something to restore.
    dmi->Clear();
    Log();
    t->table->SetHotseatSaveMode(hotseat);
    ASSERT_TRUE(t->Load(state));
    // In hot-seat mode the load reports the saved ends at once and leaves dmi empty.
    if (hotseat) {
      EXPECT_EQ(Log(), "anim_end x,msg_end x,last_message_end x");
      EXPECT_TRUE(dmi->IsEmpty());
    } else {
      EXPECT_EQ(Log(), "");
      EXPECT_EQ(dmi->Anims.count, 1);
      EXPECT_EQ(dmi->Messages.count, 1);
      EXPECT_EQ(dmi->AnimEnd.Count(), 1);
      ASSERT_EQ(dmi->MsgEnd.Count(), 1);
      EXPECT_EQ(dmi->MsgEnd.At(0).key.Get(), dmi->Messages[0].Get()) << "one message, referred to twice";
      EXPECT_EQ(t->List(), "dmi");
      // 1.5 s later the restored content ends naturally with the usual reports.
      for (std::int32_t frame = 0; frame < 15; ++frame) Step(*t, 0.1f);
      EXPECT_EQ(Log(), "anim_end x,msg_end x,last_message_end x");
    }
  }
}

TEST_F(QueuedInterface, TheClearerClearsFromTheTopWhileBothFlippersAreHeld) {
  struct Case {
    const char* what;
    bool ignore;
    bool topClearable;
    bool topStops;
    const char* cleared;  // interfaces emptied
  };
  // Priorities hi 90, mid 60 and lo 30; the clearer works down from hi once both arms are up. A
  // clearable top is cleared; if it does not stop, mid is passed over and lo is cleared. An
  // unclearable top halts everything unless the ignore flag lets the clearer go on to mid, and a
  // top that stops halts it even with the flag.
  const Case cases[] = {
      {"top clearable and stopping", false, true, true, "hi"},
      {"top clearable, not stopping: the one after it is passed over", false, true, false, "hi,lo"},
      {"top not clearable: nothing", false, false, false, ""},
      {"ignore flag: the clearable one below is cleared", true, false, false, "mid"},
      {"ignore flag, top stops: nothing", true, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = StartEvents(
        {{"hi", "DMInterface"}, {"mid", "DMInterface"}, {"lo", "DMInterface"}, {"c", "DotMatrixClearer"}},
        {"hi.priorityDelta = 90", "mid.priorityDelta = 60", "lo.priorityDelta = 30",
         std::string("hi.userClearAllowed = ") + (c.topClearable ? "True" : "False"),
         std::string("hi.stopProcess = ") + (c.topStops ? "True" : "False"), "mid.userClearAllowed = True",
         "mid.stopProcess = False", "lo.userClearAllowed = True",
         std::string("c.ignore_unclearable_background_interfaces = ") + (c.ignore ? "True" : "False")});
    // Each interface gets a message, so being cleared shows up as an empty message list.
    for (const char* name : {"hi", "mid", "lo"}) t->Find<DMInterface>(name)->AddMsg(Make<Msg>(*t, "Msg"));
    for (const char* name : {"hi", "mid", "lo"}) t->Find<DMInterface>(name)->On();
    auto* clearer = t->Find<DotMatrixClearer>("c");
    Call(clearer, "arm_1_up");
    EXPECT_EQ(t->List(), "hi,mid,lo") << "one flipper clears nothing";
    Call(clearer, "arm_2_up");
    std::string cleared;
    for (const char* name : {"hi", "mid", "lo"}) {
      if (t->Find<DMInterface>(name)->Messages.count == 0)
        cleared += (cleared.empty() ? "" : ",") + std::string(name);
    }
    EXPECT_EQ(cleared, c.cleared);
  }
}

TEST_F(QueuedInterface, AnEmitterOfThreeKeysClearsOnceThenRaisesInOrder) {
  auto t = StartEvents({{"g", "Event"},
                        {"h", "Event"},
                        {"g_emitted", "ReportProbe"},
                        {"h_emitted", "ReportProbe"},
                        {"ng", "EventEmiterNGX3"}},
                       {"g.connect(\"emitted\", g_emitted, \"ref\")",
                        "h.connect(\"emitted\", h_emitted, \"ref\")", "ng.topEvent = True", "ng.DMI = dmi",
                        "ng.data = \"d\"", "ng.key_00 = e", "ng.key_01 = g", "ng.key_02 = h"});
  Call(t->Find<Event>("e"), "emit_on_this", Ref(*t, "dmi", "x"));
  Log();
  auto* ng = t->Find<EventEmiterNG>("ng");
  ASSERT_EQ(ng->GetSize(), 3);
  Call(ng, "emit");
  // The clear reports e's ends; then e is shown again, and g and h (with
  // no content) after it without a clear.
  EXPECT_EQ(Log(), "anim_end x,msg_end x,last_message_end x,emitted d,g_emitted d,h_emitted d");
  // After emitWithData with "new", Reset is expected to restore the script's "d".
  Call(ng, "emitWithData", StockTest::Ucs2("new"));
  ng->Reset();
  EXPECT_EQ(::DotMatrixTest::Text(ng->data), u"d");
}

TEST_F(QueuedInterface, TheForwarderShowsOnAnIdleInterfaceAndForwardsOnABusyOne) {
  for (const bool busy : {false, true}) {
    SCOPED_TRACE(busy);
    auto t = StartEvents({{"fw", "ScoreingForwarder"}, {"b", "DotmatrixAnimation"}},
                         {"fw.event = e", "fw.score = 100", "b.filename = \"a3.dmv\""});
    auto* dmi = t->Find<DMInterface>("dmi");
    // Playing b makes dmi busy, so the forwarder forwards e, and its ends report at once with the
    // score text 100.
    if (busy) dmi->Play(t->Find<DotmatrixAnimation>("b"));
    Call(t->Find<ScoreingForwarder>("fw"), "emit_on_this", Ref(*t, "dmi"));
    // The score is added whether e is shown or forwarded.
    EXPECT_EQ(t->Find<ScoreBoard>("sb")->Score, 100);
    EXPECT_EQ(Log(), busy ? "emitted 100,anim_end 100,msg_end 100,last_message_end 100" : "emitted 100");
  }
}

TEST_F(QueuedInterface, ReferencesTravelUnchangedThroughTheRoutingObjects) {
  auto t = StartEvents(
      {{"r", "ReplicatorDMI_AND_Data_Ref"},
       {"sc", "StateCaseDMI_AND_Data_Ref"},
       {"cast", "Cast_DMI_AND_Data_Ref_VOID"},
       {"r1", "ReportProbe"},
       {"r2", "ReportProbe"},
       {"r3", "ReportProbe"},
       {"s0", "ReportProbe"},
       {"trigger", "ReportProbe"},
       {"out", "ReportProbe"}},
      {"r.connect(\"Signal3\", r3, \"ref\")", "r.connect(\"Signal1\", r1, \"ref\")",
       "r.connect(\"Signal2\", r2, \"ref\")", "sc.StateHolder = dmi", "sc.connect(\"Signal0\", s0, \"ref\")",
       "cast.connect(\"signal\", trigger, \"void\")", "sc.connect(\"outOfRange\", out, \"void\")"});
  // The connections were made with Signal3 first, yet the replicator reports 1, 2, 3.
  Call(t->Find<VXTarget>("r"), "input", Ref(*t, "dmi", "d"));
  EXPECT_EQ(Log(), "r1 d,r2 d,r3 d") << "in increasing number";
  // The interface's state picks the output: 0 idle, 3 with an animation
  // and a message, limited to the last output of the default size (one);
  // with RangeCheck a state the limit changed only reports outOfRange.
  Call(t->Find<VXTarget>("sc"), "input", Ref(*t, "dmi", "idle"));
  EXPECT_EQ(Log(), "s0 idle");
  Call(t->Find<Event>("e"), "emit_on_this", Ref(*t, "dmi", "x"));
  Log();
  Call(t->Find<VXTarget>("sc"), "input", Ref(*t, "dmi", "busy"));
  // The cast drops the reference and fires a void signal.
  Call(t->Find<VXTarget>("cast"), "cast", Ref(*t, "dmi", "busy"));
  EXPECT_EQ(Log(), "s0 busy,trigger");
  // With the range check on, the busy state (3, beyond the single output) only reports outOfRange.
  t->Find<StateCaseDMI_AND_Data_Ref>("sc")->rangeCheck = true;
  Call(t->Find<VXTarget>("sc"), "input", Ref(*t, "dmi", "busy"));
  EXPECT_EQ(Log(), "out");
}

}  // namespace
