#pragma once

#include <cstdint>
#include <memory>

#include "jy/containers/DynamicArray.h"
#include "platformlib/core/Singleton.h"
#include "telemetry/AppEvents.h"

namespace PlatformLib {
template <class T>
class GameServerParameter;
}

// One measurement the frame statistics feed with every frame time.
class cMetricStatModule {
 public:
  virtual ~cMetricStatModule() = default;
  virtual void OnUpdate(float dt) = 0;
  virtual void OnFlush() {}
};

// Frame-rate windows: over each report window (the float parameter
// "FPS_report_window_length", 3600 s by default) the frames per rate band
// and the mean rate, raised as a cFPSStatEvent when the window runs out or
// at the first frame after a flush. Idle until the parameter is registered;
// a window of 0 or less counts nothing.
class cFPSStatModule : public cMetricStatModule {
 public:
  static constexpr std::int32_t kCategoryCount = cFPSStatEvent::kCategoryCount;
  // Lower bounds of the rate bands, frames per second.
  static constexpr float fpsTreshold[kCategoryCount] = {0, 10, 20, 30, 40, 50, 60};

  struct sFPSCategory {
    std::int32_t category;
    std::int64_t count;
    float threshold;
  };

  cFPSStatModule();
  ~cFPSStatModule() override;

  void OnUpdate(float dt) override;
  // Closes the window with the next frame.
  void OnFlush() override { mRemaining = 0.0f; }
  // The window parameter changed: a new window starts with fresh bands; the
  // frames and the rate sum gathered so far stay.
  void OnFPSReportWindowChanged(const float& previous, const float& value);

  bool IsInitialized() const { return mInitialized; }
  float GetWindow() const { return mWindow; }
  std::int32_t GetFrames() const { return mFrames; }
  std::int64_t GetCategoryCount(std::int32_t category) const;

 private:
  void ResetFPSCategory();

  bool mInitialized = false;
  std::int32_t mFrames = 0;
  float mRateSum = 0.0f;
  float mRemaining = 0.0f;
  float mWindow = 0.0f;
  sFPSCategory mCategories[kCategoryCount];
  PlatformLib::GameServerParameter<float>* mParameter = nullptr;
};

// Play marks: the frame time added up over windows of the float parameter
// "PlayMark_report_window_length" (60 s by default, at least 10 s) and added
// to the "PlayMark" telemetry state at the end of each window.
class cPlayMarkStatModule : public cMetricStatModule {
 public:
  static constexpr float kMinWindow = 10.0f;

  ~cPlayMarkStatModule() override;

  void OnUpdate(float dt) override;
  // A new window of the new length (at least 10 s); the seconds gathered
  // so far stay.
  void OnPlayMarkReportWindowChanged(const float& previous, const float& value);

  bool IsInitialized() const { return mInitialized; }
  float GetWindow() const { return mWindow; }
  float GetAccumulated() const { return mAccumulated; }

 private:
  bool mInitialized = false;
  float mWindow = 0.0f;
  float mRemaining = 0.0f;
  float mAccumulated = 0.0f;
  PlatformLib::GameServerParameter<float>* mParameter = nullptr;
};

// Frame statistics, fed once per frame with the whole frame time: the
// frame-rate and play-mark modules, and overall figures since start (or the
// last ResetTotals): frames, shortest, longest and mean frame time.
// A frame time that is not a positive finite number is not a frame: it is
// ignored rather than turned into an infinite or negative rate.
class cMetricStat : public PlatformLib::Singleton<cMetricStat> {
 public:
  cMetricStat();
  ~cMetricStat();
  cMetricStat(const cMetricStat&) = delete;
  cMetricStat& operator=(const cMetricStat&) = delete;

  // Ends the process-wide object; the next Get makes a fresh one.
  static void Destroy();

  void OnUpdate(float dt);
  // Closes the frame-rate window with the next frame (pause, loading,
  // restart).
  void OnFlush();

  cFPSStatModule& GetFPSModule() { return *mFPS; }
  cPlayMarkStatModule& GetPlayMarkModule() { return *mPlayMark; }

  // Overall figures.
  std::int64_t GetFrameCount() const { return mFrameCount; }
  float GetMinFrameTime() const { return mFrameCount > 0 ? mMinFrameTime : 0.0f; }
  float GetMaxFrameTime() const { return mMaxFrameTime; }
  float GetMeanFrameTime() const;
  void ResetTotals();

 private:
  // In update order; owned.
  Jy::DynamicArray<cMetricStatModule*> mModules;
  cFPSStatModule* mFPS;
  cPlayMarkStatModule* mPlayMark;

  std::int64_t mFrameCount = 0;
  double mTotalTime = 0.0;
  float mMinFrameTime = 0.0f;
  float mMaxFrameTime = 0.0f;
};
