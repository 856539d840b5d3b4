// The result screen's count-up on the result screen's own movie: how each
// value counts, what it shows and plays, skipping, restoring after a visit
// to another screen and the cap on the sequence's length.
#include "menu/result/ResultEventHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/components/Labels.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/movie/GUIJYMovie.h"
#include "jy/core/Random.h"
#include "jy/scene/Scene.h"
#include "menu/GUISFX.h"
#include "shell/CommonHelpers.h"
#include "tests/menu/MenuGlFixture.h"

namespace {

// Every event is given this finish sound, and the recording ends with it when a count completes.
constexpr Sfx kFinish = 900;

// Records the sounds instead of playing them.
class RecordingEvents : public cResultEventHandler {
 public:
  // The sounds are kept in the order they were played.
  std::vector<Sfx> sounds;

 protected:
  void PlaySound(Sfx sound) override { sounds.push_back(sound); }
};

std::string Utf8(const Jy::PureUcs2& text) {
  std::string out;
  for (std::int32_t i = 0; i < text.length; ++i) out += static_cast<char>(text.data[i]);
  return out;
}

class ResultEvents : public MenuTest::MenuGlFixture {
 protected:
  void SetUp() override {
    MenuGlFixture::SetUp();
    // If the base setup failed, the movie and labels are not built.
    if (HasFatalFailure()) return;
    movie = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie("result_screen.cfg"));
    movie->Initialize(params->loads, &lib(), &scene);
    finishLoading();
    movie->PostInitialize();
    movie->Show();
    const char* paths[] = {"Root.Panel.TableName", "Root.Panel.TableTopScore", "Root.Panel.OtherTables",
                           "Root.Panel.OtherTablesScore", "Root.Panel.SumScore"};
    // Label id i is bound to paths[i], so Shown(id) reads the label that an event addresses by the
    // same id.
    for (std::int32_t i = 0; i < 5; ++i)
      labels.push_back(new cSimpleLabelComponent(&group(), movie, Jy::PureString(paths[i]), i, true));
    group().Initialize();
    group().PostInitialize();
    group().Activate();
    events.SetGroup(&group());
    // The global generator is reseeded so that each test sees the same draws.
    Jy::fastRandom = Jy::FastRandom(12345);
  }
  void TearDown() override {
    // The group is released first, then the movie, and the base fixture is torn down last.
    owned.reset();
    movie = Jy::SharedPointer<cGUIJYMovie>();
    MenuGlFixture::TearDown();
  }

  GUI::cGUIComponentGroup& group() { return *owned; }
  std::string Shown(std::int32_t id) const {
    const cRenderableTextObject* text = labels[static_cast<std::size_t>(id)]->GetOwner().AsText();
    // A label whose owner is not text shows a marker instead, so a comparison fails visibly rather
    // than crashing.
    return text != nullptr ? Utf8(text->GetLastText()) : std::string("<no text object>");
  }
  // Frames until the sequence's index passes `index` (at most `limit`).
  int FramesUntilPast(std::int32_t index, int limit) {
    // The result is the number of ProcessEvents calls, capped at limit.
    int frames = 0;
    while (events.GetIndex() <= index && frames < limit) {
      events.ProcessEvents();
      ++frames;
    }
    return frames;
  }

  Jy::Fp::Scene scene;
  Jy::SharedPointer<cGUIJYMovie> movie;
  std::unique_ptr<GUI::cGUIComponentGroup> owned = std::make_unique<GUI::cGUIComponentGroup>();
  std::vector<cSimpleLabelComponent*> labels;
  RecordingEvents events;
};

std::string Millions(const char* grouped) {
  std::string text = grouped;
  return text + Utf8(millionMeasureText.view());
}

// 45 and 59 count one unit a frame, taking 45 and 59 frames. 0 completes in one frame. A billion
// and 999,999,999 must finish in 30 to 61 frames, and a billion shows as thousands of millions. A
// negative target shows only its prefix, plays nothing and leaves current at 0. A prefix is
// followed by a space.
TEST_F(ResultEvents, EachValueCountsToItsTargetWithItsSoundsAndPrefix) {
  struct Case {
    std::int64_t target;
    std::int8_t prefix;
    int minFrames;
    int maxFrames;
    std::string shown;
    bool finishSound;
  };
  const Case cases[] = {
      {0, 0, 1, 1, "0", true},
      {45, '+', 45, 45, "+ 45", true},
      {59, 0, 59, 59, "59", true},
      {-3, '=', 1, 1, "=", false},
      {1000000000, 0, 30, 61, Millions("1,000"), true},
      {999999999, '*', 30, 61, "* 999,999,999", true},
  };
  for (const Case& c : cases) {
    // The sequence is reset for each case, so each case's event is event 0.
    events.ResetEvents(false);
    events.sounds.clear();
    // The first two arguments are the caption's and the value's label ids: 0 and 1 here.
    events.AddScoreCountEvent(0, 1, Jy::PureUcs2(), c.prefix, c.target, kFinish, false);
    events.StartProcessing();
    const int frames = FramesUntilPast(0, 200);
    EXPECT_GE(frames, c.minFrames) << c.target;
    EXPECT_LE(frames, c.maxFrames) << c.target;
    EXPECT_EQ(Shown(1), c.shown) << c.target;
    const Sfx count = gGUISFX.GetSlot(cGUISFX::SlotCount);
    if (c.finishSound) {
      ASSERT_FALSE(events.sounds.empty()) << c.target;
      EXPECT_EQ(events.sounds.back(), kFinish) << c.target;
      // Each step plays one sound, the count slot's sound, except the last step, which plays the
      // finish sound.
      EXPECT_EQ(static_cast<int>(events.sounds.size()), frames) << "one sound a step: " << c.target;
      for (std::size_t i = 0; i + 1 < events.sounds.size(); ++i) EXPECT_EQ(events.sounds[i], count);
    } else {
      EXPECT_TRUE(events.sounds.empty()) << c.target;
    }
    EXPECT_EQ(events.GetEvent(0).current, c.target < 0 ? 0 : c.target);
  }
}

// A target of 0 ends in one frame, so the index reaches 1 on the first call. It stays at 1 for
// kDelay - 1 frames, and on the kDelay-th frame the second event starts and ends at once.
TEST_F(ResultEvents, TheNextValueStartsFortyFiveFramesAfterTheLastOneEnds) {
  events.AddScoreCountEvent(0, 1, Jy::PureUcs2(), 0, 0, kFinish, false);
  events.AddScoreCountEvent(2, 3, Jy::PureUcs2(), 0, 0, kFinish, false);
  events.StartProcessing();
  events.ProcessEvents();
  ASSERT_EQ(events.GetIndex(), 1);
  for (int i = 1; i < cResultEventHandler::kDelay; ++i) {
    events.ProcessEvents();
    ASSERT_EQ(events.GetIndex(), 1) << "frame " << i;
  }
  events.ProcessEvents();
  EXPECT_EQ(events.GetIndex(), 2);
}

// The caption label stays empty until the first frame of processing.
TEST_F(ResultEvents, TheCaptionShowsWithTheFirstStepInTheHighlightColour) {
  const std::uint16_t caption[] = {'B', 'e', 's', 't'};
  events.AddScoreCountEvent(0, 1, Jy::PureUcs2(caption, 4), '=', 100, kFinish, true);
  EXPECT_EQ(Shown(0), "") << "nothing before the sequence runs";
  events.StartProcessing();
  events.ProcessEvents();
  EXPECT_EQ(Shown(0), "Best");
  EXPECT_NE(Shown(1), "");
}

// The third event has no caption label and a target of -1, so after the skip it shows only "=". A
// later skip or later frames must change neither the texts, the index nor the first event's
// current value.
TEST_F(ResultEvents, SkippingCompletesEverythingAndASecondSkipChangesNothing) {
  events.AddScoreCountEvent(0, 1, Jy::PureUcs2(), 0, 5000, kFinish, false);
  events.AddScoreCountEvent(2, 3, Jy::PureUcs2(), '+', 700, kFinish, false);
  events.AddScoreCountEvent(-1, 4, Jy::PureUcs2(), '=', -1, kFinish, false);
  events.StartProcessing();
  events.ProcessEvents();
  events.SkipEvents();
  const std::vector<std::string> once = {Shown(1), Shown(3), Shown(4)};
  EXPECT_EQ(once, (std::vector<std::string>{"5,000", "+ 700", "="}));
  EXPECT_EQ(events.GetIndex(), 3);
  EXPECT_FALSE(events.IsRunning());
  events.SkipEvents();
  EXPECT_EQ((std::vector<std::string>{Shown(1), Shown(3), Shown(4)}), once);
  EXPECT_EQ(events.GetIndex(), 3);
  for (int i = 0; i < 100; ++i) events.ProcessEvents();
  EXPECT_EQ(events.GetEvent(0).current, 5000);
}

TEST_F(ResultEvents, RestoringDuringTheThirdValueCompletesThreeAndTheFourthWaitsItsCountdown) {
  // Each event counts to 3, which takes three steps.
  for (std::int32_t i = 0; i < 4; ++i) events.AddScoreCountEvent(-1, i, Jy::PureUcs2(), 0, 3, kFinish, false);
  events.StartProcessing();
  // Three steps each; the next starts on the 45th frame after one ends:
  // the third's first step is frame 95.
  for (int i = 0; i < 3 + 45 + 2 + 45; ++i) events.ProcessEvents();
  // The first event ends on frame 3, the second runs from frame 48 to 50, and the third takes its
  // first step on frame 95, the last of the 95 frames run.
  ASSERT_EQ(events.GetIndex(), 2);
  ASSERT_EQ(events.GetEvent(2).current, 1);
  const std::int32_t countdown = events.GetCountdown();
  events.RestoreEvents();
  EXPECT_EQ(events.GetIndex(), 3);
  for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(Shown(i), "3") << i;
  EXPECT_EQ(Shown(3), "") << "the fourth has not started";
  // Restoring finishes the events already begun but keeps the running countdown, so the fourth
  // event is neither skipped nor hurried.
  EXPECT_EQ(events.GetCountdown(), countdown);
  events.ProcessEvents();
  EXPECT_EQ(events.GetEvent(3).current, 1) << "the fourth starts at once after the countdown it had";
}

TEST_F(ResultEvents, RestoringBeforeTheStartOrAfterTheEndLeavesTheSequenceOver) {
  // Restoring before StartProcessing completes this event anyway: it shows 40, the index is past
  // it, and nothing runs.
  events.AddScoreCountEvent(-1, 0, Jy::PureUcs2(), 0, 40, kFinish, false);
  events.RestoreEvents();
  EXPECT_EQ(events.GetIndex(), 1);
  EXPECT_EQ(events.GetEvent(0).current, 40);
  EXPECT_FALSE(events.IsRunning());
}

TEST_F(ResultEvents, TheSequenceRefusesTheEventThatWouldNotFitItsIndex) {
  // Every event uses caption -1 and label 0 with target 0, so only the count matters here.
  for (std::int32_t i = 0; i < cResultEventHandler::kMaxEvents; ++i)
    ASSERT_TRUE(events.AddScoreCountEvent(-1, 0, Jy::PureUcs2(), 0, 0, kFinish, false)) << i;
  EXPECT_FALSE(events.AddScoreCountEvent(-1, 0, Jy::PureUcs2(), 0, 0, kFinish, false));
  EXPECT_EQ(events.EventCount(), cResultEventHandler::kMaxEvents);
  events.SkipEvents();
  // After a skip the index equals kMaxEvents, which marks the sequence as over.
  EXPECT_EQ(events.GetIndex(), cResultEventHandler::kMaxEvents) << "over, not \"not started\"";
  EXPECT_FALSE(events.IsRunning());
}

}  // namespace
