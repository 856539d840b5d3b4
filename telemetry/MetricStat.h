#pragma once

#include <cstdint>

#include "platformlib/core/Singleton.h"
#include "telemetry/AppEvents.h"

// Frame statistics, fed once per frame with the whole frame time:
// - overall figures since start (or the last ResetTotals): frames, shortest,
//   longest and mean frame time;
// - frame-rate windows: over each report window (3600 s unless the server
//   sets another length) the frames per rate band and the mean rate, raised
//   as a cFPSStatEvent when the window runs out or is flushed;
// - play marks: the frame time added up over windows of at least 10 s
//   (60 s by default) and added to the "PlayMark" telemetry state at the end
//   of each.
// A frame time that is not a positive finite number is not a frame: it is
// ignored rather than turned into an infinite or negative rate.
class cMetricStat : public PlatformLib::Singleton<cMetricStat> {
 public:
  static constexpr float kDefaultFPSWindow = 3600.0f;
  static constexpr float kDefaultPlayMarkWindow = 60.0f;
  static constexpr float kMinPlayMarkWindow = 10.0f;
  // Lower bounds of the rate bands, frames per second.
  static constexpr float kFPSThresholds[cFPSStatEvent::kCategoryCount] = {0, 10, 20, 30, 40, 50, 60};

  cMetricStat();

  void OnUpdate(float dt);
  // Closes the frame-rate window with the next frame (pause, loading,
  // restart).
  void OnFlush();

  // Overall figures.
  std::int64_t GetFrameCount() const { return mFrameCount; }
  float GetMinFrameTime() const { return mFrameCount > 0 ? mMinFrameTime : 0.0f; }
  float GetMaxFrameTime() const { return mMaxFrameTime; }
  float GetMeanFrameTime() const;
  void ResetTotals();

  // The report windows, as the server-tunable parameters set them. The
  // frame-rate window restarts its bands; a length of 0 or less stops
  // counting. The play-mark window is at least 10 s.
  void SetFPSReportWindow(float seconds);
  void SetPlayMarkReportWindow(float seconds);
  float GetFPSReportWindow() const { return mFPSWindow; }
  float GetPlayMarkReportWindow() const { return mPlayMarkWindow; }

  // The current frame-rate window.
  std::int32_t GetWindowFrames() const { return mWindowFrames; }
  std::int64_t GetCategoryCount(std::int32_t category) const;
  float GetPlayMarkAccumulated() const { return mPlayMarkAccumulated; }

 private:
  void UpdateFPS(float dt);
  void UpdatePlayMark(float dt);
  void ResetCategories();

  std::int64_t mFrameCount = 0;
  double mTotalTime = 0.0;
  float mMinFrameTime = 0.0f;
  float mMaxFrameTime = 0.0f;

  float mFPSWindow = kDefaultFPSWindow;
  float mFPSRemaining = kDefaultFPSWindow;
  std::int32_t mWindowFrames = 0;
  float mRateSum = 0.0f;
  std::int64_t mCategories[cFPSStatEvent::kCategoryCount] = {};

  float mPlayMarkWindow = kDefaultPlayMarkWindow;
  float mPlayMarkRemaining = kDefaultPlayMarkWindow;
  float mPlayMarkAccumulated = 0.0f;
};
