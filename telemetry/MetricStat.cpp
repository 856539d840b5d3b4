#include "telemetry/MetricStat.h"

#include <cmath>

#include "telemetry/TelemetryStates.h"

cMetricStat::cMetricStat() = default;

void cMetricStat::OnUpdate(float dt) {
  if (!std::isfinite(dt) || dt <= 0.0f) return;
  if (mFrameCount == 0 || dt < mMinFrameTime) mMinFrameTime = dt;
  if (dt > mMaxFrameTime) mMaxFrameTime = dt;
  ++mFrameCount;
  mTotalTime += dt;
  UpdateFPS(dt);
  UpdatePlayMark(dt);
}

void cMetricStat::OnFlush() { mFPSRemaining = 0.0f; }

float cMetricStat::GetMeanFrameTime() const {
  return mFrameCount > 0 ? static_cast<float>(mTotalTime / static_cast<double>(mFrameCount)) : 0.0f;
}

void cMetricStat::ResetTotals() {
  mFrameCount = 0;
  mTotalTime = 0.0;
  mMinFrameTime = 0.0f;
  mMaxFrameTime = 0.0f;
}

void cMetricStat::SetFPSReportWindow(float seconds) {
  if (!std::isfinite(seconds)) seconds = 0.0f;
  mFPSWindow = seconds;
  mFPSRemaining = seconds;
  ResetCategories();
}

void cMetricStat::SetPlayMarkReportWindow(float seconds) {
  const float window = std::isfinite(seconds) && seconds > kMinPlayMarkWindow ? seconds : kMinPlayMarkWindow;
  mPlayMarkWindow = window;
  mPlayMarkRemaining = window;
}

std::int64_t cMetricStat::GetCategoryCount(std::int32_t category) const {
  return category >= 0 && category < cFPSStatEvent::kCategoryCount ? mCategories[category] : 0;
}

void cMetricStat::ResetCategories() {
  for (std::int64_t& count : mCategories) count = 0;
}

void cMetricStat::UpdateFPS(float dt) {
  if (mFPSWindow <= 0.0f) return;
  const float rate = 1.0f / dt;
  mRateSum += rate;
  ++mWindowFrames;
  for (std::int32_t i = cFPSStatEvent::kCategoryCount - 1; i >= 0; --i) {
    if (kFPSThresholds[i] <= rate) {
      ++mCategories[i];
      break;
    }
  }
  mFPSRemaining -= dt;
  if (mFPSRemaining > 0.0f) return;
  cFPSStatEvent report(mFPSWindow, mRateSum / static_cast<float>(mWindowFrames), mCategories);
  mFPSRemaining = mFPSWindow;
  mWindowFrames = 0;
  mRateSum = 0.0f;
  ResetCategories();
  // Raised after the window restarted: a listener may flush or read again.
  report.Trigger();
}

void cMetricStat::UpdatePlayMark(float dt) {
  mPlayMarkAccumulated += dt;
  mPlayMarkRemaining -= dt;
  if (mPlayMarkRemaining > 0.0f) return;
  PlatformLib::GameServerFloatState* playMark = PlatformLib::GameServerTelemetryStates::StatePlayMark();
  playMark->Set(playMark->Get() + mPlayMarkAccumulated);
  mPlayMarkAccumulated = 0.0f;
  mPlayMarkRemaining = mPlayMarkWindow;
}
