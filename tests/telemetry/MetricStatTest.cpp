#include "telemetry/MetricStat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "telemetry/TelemetryStates.h"

namespace {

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

TEST(MetricStat, KeepsFrameCountShortestLongestAndMeanFrameTime) {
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

TEST(MetricStat, FrameTimesThatAreNoFramesAreIgnored) {
  cMetricStat stat;
  stat.SetFPSReportWindow(1.0f);
  for (const float dt : {0.0f, -0.016f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
    stat.OnUpdate(dt);
  }
  EXPECT_EQ(stat.GetFrameCount(), 0);
  EXPECT_EQ(stat.GetWindowFrames(), 0);
  EXPECT_EQ(stat.GetMaxFrameTime(), 0.0f);
  EXPECT_EQ(stat.GetPlayMarkAccumulated(), 0.0f);
}

TEST(MetricStat, FramesFallIntoTheHighestBandTheirRateReaches) {
  const struct {
    float dt;
    std::int32_t category;
  } cases[] = {
      {0.2f, 0},     // 5 fps
      {0.1f, 1},     // exactly 10
      {0.05f, 2},    // 20
      {0.034f, 2},   // 29.4
      {0.0333f, 3},  // 30.03
      {0.024f, 4},   // 41.7
      {0.02f, 5},    // 50
      {0.0166f, 6},  // 60.2
      {0.001f, 6},   // 1000
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dt);
    cMetricStat stat;
    stat.SetFPSReportWindow(100.0f);
    stat.OnUpdate(c.dt);
    for (std::int32_t i = 0; i < cFPSStatEvent::kCategoryCount; ++i)
      EXPECT_EQ(stat.GetCategoryCount(i), i == c.category ? 1 : 0) << "band " << i;
  }
}

TEST(MetricStat, AWindowThatRunsOutIsReportedAndStartsAgain) {
  ReportRecorder recorder;
  cMetricStat stat;
  stat.SetFPSReportWindow(1.0f);
  // 0.5 s of 20 fps, then 0.5 s of 50 fps: the window closes on the frame
  // that uses it up.
  for (int i = 0; i < 10; ++i) stat.OnUpdate(0.05f);
  for (int i = 0; i < 25; ++i) stat.OnUpdate(0.02f);
  ASSERT_EQ(recorder.reports.size(), 1u);
  const Report& report = recorder.reports[0];
  EXPECT_FLOAT_EQ(report.window, 1.0f);
  EXPECT_NEAR(report.average, (10 * 20.0f + 25 * 50.0f) / 35.0f, 0.01f);
  EXPECT_EQ(report.counts, (std::vector<std::int64_t>{0, 0, 10, 0, 0, 25, 0}));
  EXPECT_EQ(stat.GetWindowFrames(), 0);
  EXPECT_EQ(stat.GetCategoryCount(2), 0);

  // The next window counts from nothing: eight frames of 1/8 s (exact in
  // binary) fill it.
  for (int i = 0; i < 7; ++i) stat.OnUpdate(0.125f);
  EXPECT_EQ(recorder.reports.size(), 1u);
  stat.OnUpdate(0.125f);
  ASSERT_EQ(recorder.reports.size(), 2u);
  EXPECT_EQ(recorder.reports[1].counts, (std::vector<std::int64_t>{8, 0, 0, 0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(recorder.reports[1].average, 8.0f);
}

TEST(MetricStat, FlushClosesTheWindowWithTheNextFrame) {
  ReportRecorder recorder;
  cMetricStat stat;
  EXPECT_FLOAT_EQ(stat.GetFPSReportWindow(), 3600.0f);
  stat.OnUpdate(0.02f);
  stat.OnUpdate(0.02f);
  stat.OnFlush();
  EXPECT_TRUE(recorder.reports.empty());
  stat.OnUpdate(0.1f);
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_EQ(recorder.reports[0].counts, (std::vector<std::int64_t>{0, 1, 0, 0, 0, 2, 0}));
  EXPECT_NEAR(recorder.reports[0].average, 110.0f / 3.0f, 0.01f);
  // Back to the full window afterwards.
  stat.OnUpdate(0.02f);
  EXPECT_EQ(recorder.reports.size(), 1u);
}

TEST(MetricStat, AWindowOfNoLengthCountsNothing) {
  ReportRecorder recorder;
  cMetricStat stat;
  for (const float window : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
    stat.SetFPSReportWindow(window);
    for (int i = 0; i < 100; ++i) stat.OnUpdate(0.016f);
    EXPECT_EQ(stat.GetWindowFrames(), 0);
  }
  EXPECT_TRUE(recorder.reports.empty());
  // The overall figures still count.
  EXPECT_EQ(stat.GetFrameCount(), 300);
}

TEST(MetricStat, PlayTimeIsAddedToThePlayMarkStateAtTheEndOfEachWindow) {
  PlatformLib::GameServerFloatState* playMark = PlatformLib::GameServerTelemetryStates::StatePlayMark();
  const float before = playMark->Get();
  cMetricStat stat;
  EXPECT_FLOAT_EQ(stat.GetPlayMarkReportWindow(), 60.0f);
  stat.SetPlayMarkReportWindow(3.0f);  // raised to the least window
  EXPECT_FLOAT_EQ(stat.GetPlayMarkReportWindow(), 10.0f);
  for (int i = 0; i < 199; ++i) stat.OnUpdate(0.05f);
  EXPECT_FLOAT_EQ(playMark->Get(), before);
  EXPECT_NEAR(stat.GetPlayMarkAccumulated(), 9.95f, 0.001f);
  stat.OnUpdate(0.05f);
  EXPECT_NEAR(playMark->Get(), before + 10.0f, 0.01f);
  EXPECT_EQ(stat.GetPlayMarkAccumulated(), 0.0f);
  stat.SetPlayMarkReportWindow(25.0f);
  EXPECT_FLOAT_EQ(stat.GetPlayMarkReportWindow(), 25.0f);
}

TEST(MetricStat, IsOneProcessWideObject) { EXPECT_EQ(cMetricStat::Get(), cMetricStat::Get()); }

}  // namespace
