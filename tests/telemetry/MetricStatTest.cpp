#include "telemetry/MetricStat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "telemetry/GameServerParameter.h"
#include "telemetry/TelemetryStates.h"

namespace {

using PlatformLib::GameServerFloatParameter;
using PlatformLib::GameServerParameterBase;

struct Report {
  float window;
  float average;
  std::vector<std::int64_t> counts;
};

class ReportRecorder {
 public:
  ReportRecorder()
      : handler_(cFPSStatEvent::s_ClassRTI.mEvent,
                 Jy::Delegate<void(cObjectPtr)>::create<ReportRecorder, &ReportRecorder::OnEvent>(*this)) {}
  void OnEvent(cObjectPtr handle) {
    const auto& event = *static_cast<const cFPSStatEvent*>(handle.mObject);
    Report report{event.GetWindow(), event.GetAverageRate(), {}};
    for (std::int32_t i = 0; i < cFPSStatEvent::kCategoryCount; ++i)
      report.counts.push_back(event.GetCount(i));
    reports.push_back(report);
  }
  std::vector<Report> reports;

 private:
  tEventEmitterRTIClass::HandlerType handler_;
};

// The two window parameters of a test: they hide the game's own while they
// live, so a test can set them as the server would without leaving a value
// behind. Declared before the statistics, so they outlive them.
class MetricStatTest : public ::testing::Test {
 protected:
  void SetFPSWindow(float seconds) { Send(fpsWindow_, seconds); }
  void SetPlayMarkWindow(float seconds) { Send(playMarkWindow_, seconds); }

  GameServerFloatParameter fpsWindow_{"FPS_report_window_length", 1892, GameServerParameterBase::kNoIndex,
                                      3600.0f};
  GameServerFloatParameter playMarkWindow_{"PlayMark_report_window_length", 1893,
                                           GameServerParameterBase::kNoIndex, 60.0f};

 private:
  // The server's configuration changes the value.
  void Send(GameServerFloatParameter& parameter, float seconds) {
    Jy::String text;
    if (std::isnan(seconds)) {
      text = Jy::String("nan");
    } else {
      text.format("%n", seconds);
    }
    parameter.UpdateCache(text, ++version_);
  }
  std::int32_t version_ = 1000;
};

TEST_F(MetricStatTest, KeepsFrameCountShortestLongestAndMeanFrameTime) {
  cMetricStat stat;
  EXPECT_EQ(stat.GetFrameCount(), 0);
  EXPECT_EQ(stat.GetMinFrameTime(), 0.0f);
  EXPECT_EQ(stat.GetMeanFrameTime(), 0.0f);
  for (const float dt : {0.02f, 0.01f, 0.05f, 0.03f}) stat.OnUpdate(dt);
  EXPECT_EQ(stat.GetFrameCount(), 4);
  EXPECT_FLOAT_EQ(stat.GetMinFrameTime(), 0.01f);
  EXPECT_FLOAT_EQ(stat.GetMaxFrameTime(), 0.05f);
  EXPECT_FLOAT_EQ(stat.GetMeanFrameTime(), 0.0275f);
  stat.ResetTotals();
  stat.OnUpdate(0.04f);
  EXPECT_EQ(stat.GetFrameCount(), 1);
  EXPECT_FLOAT_EQ(stat.GetMinFrameTime(), 0.04f);
  EXPECT_FLOAT_EQ(stat.GetMaxFrameTime(), 0.04f);
}

// A frame time of 0 once gave an infinite rate.
TEST_F(MetricStatTest, FrameTimesThatAreNoFramesAreIgnoredByEveryModule) {
  ReportRecorder recorder;
  cMetricStat stat;
  stat.OnUpdate(0.02f);  // binds both windows
  SetFPSWindow(1.0f);
  for (const float dt : {0.0f, -0.016f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
    stat.OnUpdate(dt);
  }
  EXPECT_EQ(stat.GetFrameCount(), 1);
  EXPECT_EQ(stat.GetFPSModule().GetFrames(), 1);
  EXPECT_FLOAT_EQ(stat.GetPlayMarkModule().GetAccumulated(), 0.02f);
  EXPECT_TRUE(recorder.reports.empty());
}

TEST_F(MetricStatTest, FramesFallIntoTheHighestBandTheirRateReaches) {
  const struct {
    float dt;
    std::int32_t category;
  } cases[] = {
      {0.2f, 0},          // 5 fps
      {0.1f, 1},          // exactly 10
      {0.05f, 2},         // 20
      {0.034f, 2},        // 29.4
      {0.0333f, 3},       // 30.03
      {0.025f, 4},        // 40
      {0.02f, 5},         // 50
      {1.0f / 60.0f, 5},  // 59.999996 as a float
      {0.0125f, 6},       // 80
      {0.01f, 6},         // 100
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dt);
    cFPSStatModule module;
    module.OnUpdate(c.dt);
    for (std::int32_t i = 0; i < cFPSStatModule::kCategoryCount; ++i)
      EXPECT_EQ(module.GetCategoryCount(i), i == c.category ? 1 : 0) << "band " << i;
  }
}

TEST_F(MetricStatTest, AModuleBindsItsWindowParameterOnItsFirstFrame) {
  std::optional<cFPSStatModule> fps;
  std::optional<cPlayMarkStatModule> playMark;
  fps.emplace();
  playMark.emplace();
  EXPECT_FALSE(fps->IsInitialized());
  fps->OnUpdate(0.02f);
  playMark->OnUpdate(0.02f);
  EXPECT_TRUE(fps->IsInitialized());
  EXPECT_TRUE(playMark->IsInitialized());
  EXPECT_FLOAT_EQ(fps->GetWindow(), 3600.0f);
  EXPECT_FLOAT_EQ(playMark->GetWindow(), 60.0f);
  EXPECT_EQ(fps->GetFrames(), 1);
  // Bound through the value notification: a new value reaches them.
  SetFPSWindow(2.0f);
  SetPlayMarkWindow(30.0f);
  EXPECT_FLOAT_EQ(fps->GetWindow(), 2.0f);
  EXPECT_FLOAT_EQ(playMark->GetWindow(), 30.0f);
  // Destroyed modules leave the notification.
  fps.reset();
  playMark.reset();
  EXPECT_EQ(fpsWindow_.GetHandlerCount(), 0);
  EXPECT_EQ(playMarkWindow_.GetHandlerCount(), 0);
}

TEST_F(MetricStatTest, AWindowThatRunsOutIsReportedAndStartsAgain) {
  ReportRecorder recorder;
  SetFPSWindow(1.0f);
  cMetricStat stat;
  // 0.5 s of 20 fps, then 0.5 s of 50 fps: the window closes on the frame
  // that uses it up.
  for (int i = 0; i < 10; ++i) stat.OnUpdate(0.05f);
  for (int i = 0; i < 25; ++i) stat.OnUpdate(0.02f);
  ASSERT_EQ(recorder.reports.size(), 1u);
  const Report& report = recorder.reports[0];
  EXPECT_FLOAT_EQ(report.window, 1.0f);
  EXPECT_NEAR(report.average, (10 * 20.0f + 25 * 50.0f) / 35.0f, 0.01f);
  EXPECT_EQ(report.counts, (std::vector<std::int64_t>{0, 0, 10, 0, 0, 25, 0}));
  EXPECT_EQ(stat.GetFPSModule().GetFrames(), 0);
  EXPECT_EQ(stat.GetFPSModule().GetCategoryCount(2), 0);

  // The next window counts from nothing: eight frames of 1/8 s (exact in
  // binary) fill it.
  for (int i = 0; i < 7; ++i) stat.OnUpdate(0.125f);
  EXPECT_EQ(recorder.reports.size(), 1u);
  stat.OnUpdate(0.125f);
  ASSERT_EQ(recorder.reports.size(), 2u);
  EXPECT_EQ(recorder.reports[1].counts, (std::vector<std::int64_t>{8, 0, 0, 0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(recorder.reports[1].average, 8.0f);
}

TEST_F(MetricStatTest, AFlushRaisesTheReportOnTheNextFrameThatFrameIncluded) {
  ReportRecorder recorder;
  cMetricStat stat;
  stat.OnUpdate(0.02f);
  stat.OnUpdate(0.02f);
  EXPECT_FLOAT_EQ(stat.GetFPSModule().GetWindow(), 3600.0f);
  stat.OnFlush();
  EXPECT_TRUE(recorder.reports.empty());
  stat.OnUpdate(0.1f);
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_EQ(recorder.reports[0].counts, (std::vector<std::int64_t>{0, 1, 0, 0, 0, 2, 0}));
  EXPECT_NEAR(recorder.reports[0].average, 110.0f / 3.0f, 0.01f);
  // Back to the full window afterwards.
  stat.OnUpdate(0.02f);
  EXPECT_EQ(recorder.reports.size(), 1u);
  // A flush right after a report: a report of one frame.
  stat.OnFlush();
  stat.OnUpdate(0.05f);
  ASSERT_EQ(recorder.reports.size(), 2u);
  EXPECT_EQ(recorder.reports[1].counts, (std::vector<std::int64_t>{0, 0, 1, 0, 0, 1, 0}));
}

TEST_F(MetricStatTest, AWindowOfNoLengthCountsNothingUntilAPositiveOneComes) {
  ReportRecorder recorder;
  cMetricStat stat;
  stat.OnUpdate(0.02f);
  for (const float window : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(window);
    SetFPSWindow(window);
    for (int i = 0; i < 100; ++i) stat.OnUpdate(0.016f);
    EXPECT_EQ(stat.GetFPSModule().GetFrames(), 1);
  }
  EXPECT_TRUE(recorder.reports.empty());
  // A positive window starts at once.
  SetFPSWindow(0.1f);
  for (int i = 0; i < 5; ++i) stat.OnUpdate(0.02f);
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_FLOAT_EQ(recorder.reports[0].window, 0.1f);
  // The overall figures count every frame.
  EXPECT_EQ(stat.GetFrameCount(), 306);
}

TEST_F(MetricStatTest, AChangeMidWindowKeepsTheFramesAndStartsTheBandsAfresh) {
  ReportRecorder recorder;
  cMetricStat stat;
  for (int i = 0; i < 4; ++i) stat.OnUpdate(0.05f);  // 20 fps, band 2
  SetFPSWindow(0.1f);
  for (int i = 0; i < 5; ++i) stat.OnUpdate(0.02f);  // 50 fps, band 5
  ASSERT_EQ(recorder.reports.size(), 1u);
  // The average has all nine frames, the bands only the last five.
  EXPECT_NEAR(recorder.reports[0].average, (4 * 20.0f + 5 * 50.0f) / 9.0f, 0.01f);
  EXPECT_EQ(recorder.reports[0].counts, (std::vector<std::int64_t>{0, 0, 0, 0, 0, 5, 0}));
}

TEST_F(MetricStatTest, PlayTimeIsAddedToThePlayMarkStateAtTheEndOfEachWindow) {
  PlatformLib::GameServerFloatState* playMark = PlatformLib::GameServerTelemetryStates::StatePlayMark();
  const float before = playMark->Get();
  cMetricStat stat;
  cPlayMarkStatModule& module = stat.GetPlayMarkModule();
  stat.OnUpdate(0.05f);
  EXPECT_FLOAT_EQ(module.GetWindow(), 60.0f);
  // Windows shorter than 10 s, and 10 s itself, are used as 10 s.
  for (const float window : {5.0f, 10.0f, -1.0f}) {
    SetPlayMarkWindow(window);
    EXPECT_FLOAT_EQ(module.GetWindow(), 10.0f) << window;
  }
  // The change kept the first frame's time.
  EXPECT_FLOAT_EQ(module.GetAccumulated(), 0.05f);
  // The window restarted with the change: 200 more frames fill it.
  for (int i = 0; i < 199; ++i) stat.OnUpdate(0.05f);
  EXPECT_FLOAT_EQ(playMark->Get(), before);
  EXPECT_NEAR(module.GetAccumulated(), 10.0f, 0.001f);
  stat.OnUpdate(0.05f);
  EXPECT_NEAR(playMark->Get(), before + 10.05f, 0.01f);
  EXPECT_EQ(module.GetAccumulated(), 0.0f);
  // A flush does not close a play-mark window.
  stat.OnFlush();
  stat.OnUpdate(0.05f);
  EXPECT_FLOAT_EQ(module.GetAccumulated(), 0.05f);
  SetPlayMarkWindow(25.0f);
  EXPECT_FLOAT_EQ(module.GetWindow(), 25.0f);
  playMark->Set(before);
}

TEST_F(MetricStatTest, IsOneProcessWideObjectThatCanStartAgain) {
  cMetricStat* first = cMetricStat::Get();
  EXPECT_EQ(first, cMetricStat::Get());
  first->OnUpdate(0.02f);
  cMetricStat::Destroy();
  EXPECT_EQ(fpsWindow_.GetHandlerCount(), 0);
  EXPECT_EQ(cMetricStat::Get()->GetFrameCount(), 0);
  cMetricStat::Destroy();
}

}  // namespace
