/*
 * Takes one frame time per frame, keeps overall frame-time figures, and passes each valid frame to
 * two window modules in turn: frame rate first, then play marks. cMetricStat owns both modules
 * through mModules. Each module binds to its float window parameter on the first update after that
 * parameter exists, then registers a change handler. Its destructor unregisters that handler only
 * while the same parameter object is still registered. The frame-rate module sorts each frame's
 * rate into bands and raises a cFPSStatEvent at each window end; the play-mark module adds the
 * time it gathered to the PlayMark state.
 */
#include "telemetry/MetricStat.h"

#include <cmath>

#include "telemetry/GameServerParameter.h"
#include "telemetry/GameServerTelemetry.h"
#include "telemetry/TelemetryStates.h"

namespace {

using FloatParameter = PlatformLib::GameServerParameter<float>;

// The dynamic_cast gives null both for an unknown name and for a parameter that is not of float
// type, so callers treat both as "not available yet".
FloatParameter* FindFloatParameter(const char* name) {
  return dynamic_cast<FloatParameter*>(PlatformLib::GameServerTelemetry::GetParameter(name));
}

// Whether the parameter found at binding is still the registered one: a
// parameter that went (tests end theirs) must not be touched.
bool StillRegistered(FloatParameter* parameter, const char* name) {
  // Compares addresses, so a different parameter object registered later under the same name also
  // counts as gone.
  return parameter != nullptr && FindFloatParameter(name) == parameter;
}

constexpr const char* kFPSWindowName = "FPS_report_window_length";
constexpr const char* kPlayMarkWindowName = "PlayMark_report_window_length";

// A window length the server sent as text may be anything: what is not a
// finite number is no window.
float ValidWindow(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

// Frame rate --------------------------------------------------------------------------------

cFPSStatModule::cFPSStatModule() { ResetFPSCategory(); }

cFPSStatModule::~cFPSStatModule() {
  if (StillRegistered(mParameter, kFPSWindowName)) mParameter->UnregisterAndDeleteEventHandlerByObject(this);
}

void cFPSStatModule::ResetFPSCategory() {
  // Each band gets its index, a zero count and its lower bound from fpsTreshold.
  for (std::int32_t i = 0; i < kCategoryCount; ++i) mCategories[i] = {i, 0, fpsTreshold[i]};
}

std::int64_t cFPSStatModule::GetCategoryCount(std::int32_t category) const {
  // An index outside 0..kCategoryCount-1 reads 0 instead of going past the array.
  return category >= 0 && category < kCategoryCount ? mCategories[category].count : 0;
}

// The previous value is unused; mFrames and mRateSum are not reset, so the next report's mean also
// covers frames from before the change.
void cFPSStatModule::OnFPSReportWindowChanged(const float&, const float& value) {
  mWindow = ValidWindow(value);
  mRemaining = mWindow;
  ResetFPSCategory();
}

void cFPSStatModule::OnUpdate(float dt) {
  // Until the parameter is registered, every call returns here and counts nothing.
  if (!mInitialized) {
    FloatParameter* parameter = FindFloatParameter(kFPSWindowName);
    if (parameter == nullptr) return;
    mParameter = parameter;
    mInitialized = true;
    // A parameter that already has a configured value calls the handler at
    // once; the value is taken here as well for one that has none yet.
    mWindow = ValidWindow(parameter->Get());
    mRemaining = mWindow;
    ResetFPSCategory();
    parameter->RegisterEventHandler(
        FloatParameter::DelegateType::create<cFPSStatModule, &cFPSStatModule::OnFPSReportWindowChanged>(
            *this));
  }
  // A zero or negative window keeps the module idle; ValidWindow has already turned NaN and
  // infinities into 0.
  if (!(mWindow > 0.0f)) return;
  // Frame times that reach here through cMetricStat::OnUpdate are positive and finite; for example
  // dt 0.025 gives a rate of 40.
  const float rate = 1.0f / dt;
  mRateSum += rate;
  ++mFrames;
  // The search runs from the highest band down and counts the frame in the first band whose bound
  // the rate reaches, so 45 goes to the 40 band and 75 to the 60 band. Band 0 starts at 0, so it
  // catches any lower rate that is not negative.
  for (std::int32_t i = kCategoryCount - 1; i >= 0; --i) {
    if (mCategories[i].threshold <= rate) {
      ++mCategories[i].count;
      break;
    }
  }
  mRemaining -= dt;
  if (mRemaining > 0.0f) return;
  // The counts are copied before ResetFPSCategory below clears them.
  std::int64_t counts[kCategoryCount];
  for (std::int32_t i = 0; i < kCategoryCount; ++i) counts[i] = mCategories[i].count;
  // mFrames is at least 1 because this frame was counted; for example rates 30, 60 and 60 give a
  // mean of 50.
  cFPSStatEvent report(mWindow, mRateSum / static_cast<float>(mFrames), counts);
  // The time by which the window overran is dropped, not carried into the next window.
  mRemaining = mWindow;
  mFrames = 0;
  mRateSum = 0.0f;
  ResetFPSCategory();
  // Raised after the window restarted: a listener may flush or read again.
  report.Trigger();
}

// Play marks --------------------------------------------------------------------------------

cPlayMarkStatModule::~cPlayMarkStatModule() {
  if (StillRegistered(mParameter, kPlayMarkWindowName))
    mParameter->UnregisterAndDeleteEventHandlerByObject(this);
}

void cPlayMarkStatModule::OnPlayMarkReportWindowChanged(const float&, const float& value) {
  // A non-finite value or one below 10 becomes 10, so 5 gives 10 and 30 stays 30.
  mWindow = std::isfinite(value) && value > kMinWindow ? value : kMinWindow;
  mRemaining = mWindow;
}

void cPlayMarkStatModule::OnUpdate(float dt) {
  if (!mInitialized) {
    FloatParameter* parameter = FindFloatParameter(kPlayMarkWindowName);
    if (parameter == nullptr) return;
    mParameter = parameter;
    mInitialized = true;
    const float value = parameter->Get();
    // Passing the current value through the change handler applies the same clamping that later
    // changes get.
    OnPlayMarkReportWindowChanged(value, value);
    parameter->RegisterEventHandler(
        FloatParameter::DelegateType::create<cPlayMarkStatModule,
                                             &cPlayMarkStatModule::OnPlayMarkReportWindowChanged>(*this));
  }
  // After binding the window is at least 10, so this only stops updates before the parameter is
  // found.
  if (!(mWindow > 0.0f)) return;
  mAccumulated += dt;
  mRemaining -= dt;
  if (mRemaining > 0.0f) return;
  PlatformLib::GameServerFloatState* playMark = PlatformLib::GameServerTelemetryStates::StatePlayMark();
  // Adds to the state's current value, so the state keeps growing across windows.
  playMark->Set(playMark->Get() + mAccumulated);
  mRemaining = mWindow;
  mAccumulated = 0.0f;
}

// The statistics object ---------------------------------------------------------------------

cMetricStat::cMetricStat() : mFPS(new cFPSStatModule), mPlayMark(new cPlayMarkStatModule) {
  // The order of these calls sets the update order.
  mModules.add(mFPS);
  mModules.add(mPlayMark);
}

cMetricStat::~cMetricStat() {
  // Each module's destructor unregisters its own handler.
  for (cMetricStatModule* module : mModules) delete module;
}

void cMetricStat::Destroy() {
  delete sInstance;
  sInstance = nullptr;
}

void cMetricStat::OnUpdate(float dt) {
  // NaN, infinities, zero and negative times change no figure and reach no module.
  if (!std::isfinite(dt) || dt <= 0.0f) return;
  // The first frame always sets the minimum, because the starting value 0 would otherwise beat
  // every real frame time.
  if (mFrameCount == 0 || dt < mMinFrameTime) mMinFrameTime = dt;
  if (dt > mMaxFrameTime) mMaxFrameTime = dt;
  ++mFrameCount;
  mTotalTime += dt;
  for (cMetricStatModule* module : mModules) module->OnUpdate(dt);
}

void cMetricStat::OnFlush() {
  for (cMetricStatModule* module : mModules) module->OnFlush();
}

float cMetricStat::GetMeanFrameTime() const {
  // The total is kept as a double; for example 3 frames totalling 0.05 give about 0.0167.
  return mFrameCount > 0 ? static_cast<float>(mTotalTime / static_cast<double>(mFrameCount)) : 0.0f;
}

void cMetricStat::ResetTotals() {
  // Only the overall figures are cleared; the modules' windows go on unchanged.
  mFrameCount = 0;
  mTotalTime = 0.0;
  mMinFrameTime = 0.0f;
  mMaxFrameTime = 0.0f;
}
