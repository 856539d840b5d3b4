#pragma once

#include <cstdint>

#include "platformlib/core/PPtr.h"
#include "vornix/stock/Interpolator.h"
#include "vornix/stock/Metrics.h"

// The second-generation interpolator: it moves inside a range through a
// chosen metric, rounds each automatic step to 0.00001, can count up or down
// without a goal, can be put under manual control and reports a goal that
// is already set or already reached. Mode says what a frame does.
class InterpolatorNG : public VXTargetClass<InterpolatorNG, VXInterpolatorMotion<InterpolatorNG>> {
 public:
  static constexpr std::int64_t kModeGoal = 0;
  static constexpr std::int64_t kModeCountUp = 1;
  static constexpr std::int64_t kModeCountDown = -1;
  static constexpr std::int64_t kModeManual = 1000000;
  static constexpr std::int64_t kModeIdle = INT64_MIN;
  // Older tables check their motion after every load.
  static constexpr std::int32_t kFirstVersionWithoutLoadCheck = 6;

  std::int64_t mode = kModeGoal;
  float origRangeMin = 0.0f;
  float origRangeMax = 0.0f;
  float rangeMin = 0.0f;
  float rangeMax = 1.0f;
  Metric* metric = nullptr;  // the chosen prototype; takes effect at Reset

  static inline std::int32_t sGoalAlreadySetted = -1;
  static inline std::int32_t sGoalAlreadyReached = -1;

  static void DescribeType(VXTypeBuilder<InterpolatorNG>& type);

  void OnsetPosition(const float& value);
  void OnsetPositionAndCheck(const float& value);
  void OnsetGoal(const float& value);
  void OnsetMaxDeltaPerFrame(const float& value);
  void OnmanualControll();
  void OnsetMin(const float& value);
  void OnsetMax(const float& value);
  void OnsetLastDelta(const float& value);
  void OncountUp();
  void OncountDown();
  void Check();
  void ProcessMetric(float dt);
  // The working metric, made from the chosen prototype over the range when
  // there is none yet.
  Metric& OwnMetric();

  void Initialize() override;
  void Reset() override;
  bool PostLoad() override;
  bool IsPropertySerializable(const VXPropertyDesc& property) override;
  void Process(float dt) override;

 private:
  void MakeOwnMetric();
  void RangeChanged();

  PlatformLib::PPtr<Metric> mOwnMetric;
};
