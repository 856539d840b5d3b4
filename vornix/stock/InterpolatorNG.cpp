/*
 * Drives InterpolatorNG. Setters normalise values through a per-object metric built from the
 * prototype and the range, then call Check. Check switches processing on or off, or completes the
 * goal, according to Mode. Each frame, Process either steps towards the goal through ProcessMetric
 * or counts by Delta per 1/60 s, while manual and idle modes leave the position alone. Initialize
 * records the starting range that Reset restores, and Reset rebuilds the metric and leaves the
 * object idle. OwnMetric makes the metric on first use, so every setter has one to work with.
 */
#include "vornix/stock/InterpolatorNG.h"

#include <cmath>

// The signal indices kept in the statics are what Raise uses; Mode and the original range are
// registered between the shared head and tail.
void InterpolatorNG::DescribeType(VXTypeBuilder<InterpolatorNG>& type) {
  type.Name("InterpolatorNG");
  DescribeMotionHead(type);
  type.Property<&InterpolatorNG::mode>("Mode", VX_PROVIDER(VXInt64PVP, kModeGoal), 3);
  type.Property<&InterpolatorNG::origRangeMin>("orig_range_min", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.Property<&InterpolatorNG::origRangeMax>("orig_range_max", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  DescribeMotionTail(type);
  type.Property<&InterpolatorNG::rangeMin>("range_min", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&InterpolatorNG::rangeMax>("range_max", VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Property<&InterpolatorNG::metric>("Metric", VX_PROVIDER(VXMetricPVP, MetricList::GetValue(0)), 0);
  type.Slot<&InterpolatorNG::OnsetPosition>("setPosition");
  type.Slot<&InterpolatorNG::OnsetPositionAndCheck>("setPosition_and_check");
  type.Slot<&InterpolatorNG::OnsetGoal>("setGoal");
  type.Slot<&InterpolatorNG::OnsetMaxDeltaPerFrame>("setMaxDeltaPerFrame");
  type.Slot<&InterpolatorNG::OnmanualControll>("manualControll");
  type.Slot<&InterpolatorNG::OnsetMin>("setMin");
  type.Slot<&InterpolatorNG::OnsetMax>("setMax");
  type.Slot<&InterpolatorNG::OnsetLastDelta>("setLastDelta");
  type.Slot<&InterpolatorNG::OncountUp>("countUp");
  type.Slot<&InterpolatorNG::OncountDown>("countDown");
  sPosition = type.Signal<float>("position");
  sGoalReached = type.Signal<VXVoid>("goalReached");
  sGoalAlreadySetted = type.Signal<VXVoid>("goalAlreadySetted");
  sGoalAlreadyReached = type.Signal<VXVoid>("goalAlreadyReached");
}

void InterpolatorNG::MakeOwnMetric() {
  // A label that named no metric leaves no prototype: such an object moves
  // on the line.
  const Metric* prototype = metric != nullptr ? metric : MetricList::GetValue(0);
  mOwnMetric = prototype->CreateInstance(rangeMin, rangeMax);
}

Metric& InterpolatorNG::OwnMetric() {
  if (mOwnMetric.IsNull()) MakeOwnMetric();
  return *mOwnMetric;
}

void InterpolatorNG::OnsetPosition(const float& value) {
  // Both position setters store the normalised value, so an input outside the range lands where
  // the metric puts it, and an unchanged result raises nothing.
  const float p = OwnMetric().Normalize(value);
  if (p == position) return;
  position = p;
  Raise(sPosition, position);
}

void InterpolatorNG::OnsetPositionAndCheck(const float& value) {
  // The raw value is compared before normalising, so a value that normalises to the current
  // position still runs Check.
  if (value == position) return;
  OnsetPosition(value);
  Check();
}

void InterpolatorNG::OnsetGoal(const float& value) {
  const float g = OwnMetric().Normalize(value);
  // Both reports come before the goal is stored and can fire together; setting a goal also ends
  // counting or manual control.
  if (g == goal) Raise(sGoalAlreadySetted);
  if (g == position) Raise(sGoalAlreadyReached);
  goal = g;
  mode = kModeGoal;
  Check();
}

void InterpolatorNG::OnsetMaxDeltaPerFrame(const float& value) {
  delta = value;
  Check();
}

void InterpolatorNG::OnmanualControll() {
  // Check ignores manual mode, so the object stays still until setGoal, countUp or countDown.
  DisableProcess();
  mode = kModeManual;
}

void InterpolatorNG::RangeChanged() {
  // The position is renormalised through its setter, raising "position" if it moved, while the
  // goal is renormalised silently.
  OwnMetric().Init(rangeMin, rangeMax);
  OnsetPosition(position);
  goal = OwnMetric().Normalize(goal);
  Check();
}

void InterpolatorNG::OnsetMin(const float& value) {
  rangeMin = value;
  RangeChanged();
}

void InterpolatorNG::OnsetMax(const float& value) {
  rangeMax = value;
  RangeChanged();
}

void InterpolatorNG::OnsetLastDelta(const float& value) {
  // The sign follows the direction of the next step, which moves by minus the distance: a negative
  // distance gives +value.
  lastDelta = OwnMetric().Distance(position, goal) < 0.0f ? value : -value;
}

void InterpolatorNG::OncountUp() {
  EnableProcess();
  mode = kModeCountUp;
}

void InterpolatorNG::OncountDown() {
  EnableProcess();
  mode = kModeCountDown;
}

void InterpolatorNG::Check() {
  // Counting has no goal and only needs processing on; manual, idle and other modes are left as
  // they are.
  if (mode == kModeCountUp || mode == kModeCountDown) {
    EnableProcess();
    return;
  }
  if (mode != kModeGoal) return;
  const float d = OwnMetric().Distance(position, goal);
  // With epsilon 0.001 at 30 frames per second the tolerance is 0.002.
  const float tolerance = CheckTolerance();
  if (IsProcessing()) {
    if (delta == 0.0f) {
      DisableProcess();
    } else if (std::fabs(d) <= tolerance) {
      GoalReached();
    }
  } else if (std::fabs(d) > tolerance) {
    if (delta != 0.0f) EnableProcess();  // standing still it would only be switched off again
  } else if (d != 0.0f && !std::isnan(d)) {
    GoalReached();  // within the tolerance but not there: completes it
  }
}

void InterpolatorNG::ProcessMetric(float dt) {
  const float d = OwnMetric().Distance(position, goal);
  const float f = dt * kFramesPerSecond;
  const float step = f * delta;
  // The move is -d clamped to one step: with step 1, d -5 gives +1, d 5 gives -1, and d 0.3 gives
  // -0.3, landing on the goal.
  float move = step < -d ? step : (d > step ? -step : -d);
  if (move == 0.0f) return;
  if (smoothStop) {
    // Starting from rest, lastDelta 0 and a move of 1 give 1/31, about 0.032.
    move = delta > std::fabs(d) ? move * 0.5f : (move + 30.0f * lastDelta) / 31.0f;
    lastDelta = move;
  }
  // Automatic steps are whole multiples of 0.00001, halves rounded upwards.
  move = std::floor(move * 100000.0f + 0.5f) / 100000.0f;
  OnsetPosition(position + move);
  // Asked afresh: the receivers of "position" may have reset the object.
  if (OwnMetric().Near(position, goal, f * epsilon)) GoalReached();
}

void InterpolatorNG::Process(float dt) {
  switch (mode) {
    case kModeGoal:
      ProcessMetric(dt);
      break;
    case kModeCountUp:
      // Counting never reaches a goal and never stops itself; delta 0.5 at dt 1/60 adds 0.5 per
      // frame.
      OnsetPosition(position + (delta * dt) * kFramesPerSecond);
      break;
    case kModeCountDown:
      OnsetPosition(position + (delta * dt) * -kFramesPerSecond);
      break;
    default:
      break;  // manual, idle or a mode set by the script: nothing moves
  }
}

void InterpolatorNG::Initialize() {
  RegisterProcessable();
  // The range read from the table is kept so Reset can restore it after setMin or setMax.
  origRangeMin = rangeMin;
  origRangeMax = rangeMax;
  ResetMotion();
  MakeOwnMetric();
}

void InterpolatorNG::Reset() {
  ResetMotion();
  rangeMin = origRangeMin;
  rangeMax = origRangeMax;
  MakeOwnMetric();
  // Idle leaves Process and Check inert until a goal or count is set; processing itself is not
  // switched off here.
  mode = kModeIdle;
}

bool InterpolatorNG::PostLoad() {
  // The metric takes the loaded range before Check measures any distance.
  OwnMetric().Init(rangeMin, rangeMax);
  const bool hotseat = GetEngine()->CheckUserFlag(VXStr::Ref("HotseatSaveMode"));
  if ((hotseat && positionVsHotseatSmartWorkaround) ||
      GetEngine()->GetEngineVersion() < kFirstVersionWithoutLoadCheck) {
    Check();
  }
  return false;
}

bool InterpolatorNG::IsPropertySerializable(const VXPropertyDesc& property) {
  // Mode is saved with Goal so a hot-seat save keeps counting or manual control.
  static const char* const kHotseatNames[] = {"Goal", "Mode", nullptr};
  return SavesProperty(property, kHotseatNames);
}
