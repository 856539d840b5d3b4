#include "vornix/stock/Interpolator.h"

#include <cmath>

#include "vornix/VXInterface.h"

float VXNominalFrameRate() {
  return VXInterface::m_Instance != nullptr ? VXInterface::m_Instance->GetFrameRate()
                                            : VXInterface::kDefaultFrameRate;
}

void Interpolator::DescribeType(VXTypeBuilder<Interpolator>& type) {
  type.Name("Interpolator");
  DescribeMotionHead(type);
  DescribeMotionTail(type);
  type.Slot<&Interpolator::OnsetPosition>("setPosition");
  type.Slot<&Interpolator::OnsetGoal>("setGoal");
  type.Slot<&Interpolator::OnsetMaxDeltaPerFrame>("setMaxDeltaPerFrame");
  sPosition = type.Signal<float>("position");
  sGoalReached = type.Signal<VXVoid>("goalReached");
}

void Interpolator::OnsetPosition(const float& value) {
  // NaN never equals, so it is always taken.
  if (value == position) return;
  position = value;
  Raise(sPosition, position);
}

void Interpolator::OnsetGoal(const float& value) {
  goal = value;
  Check();
}

void Interpolator::OnsetMaxDeltaPerFrame(const float& value) {
  delta = value;
  Check();
}

void Interpolator::Check() {
  const float tolerance = CheckTolerance();
  const float distance = std::fabs(position - goal);
  if (IsProcessing()) {
    if (delta == 0.0f) {
      DisableProcess();
    } else if (distance <= tolerance) {
      GoalReached();
    }
  } else if (distance > tolerance && delta != 0.0f) {
    // Without a step it would stand still, and the next check would switch
    // it off again: a state saved either way would not load back the same.
    EnableProcess();
  }
}

void Interpolator::Initialize() {
  RegisterProcessable();
  ResetMotion();
}

bool Interpolator::PostLoad() {
  Check();
  return false;
}

bool Interpolator::IsPropertySerializable(const VXPropertyDesc& property) {
  static const char* const kHotseatNames[] = {"Goal", nullptr};
  return SavesProperty(property, kHotseatNames);
}

void Interpolator::Process(float dt) {
  const float f = dt * kFramesPerSecond;
  const float step = f * delta;
  const float distance = std::fabs(position - goal);
  float move = step < distance ? step : distance;
  if (move == 0.0f) return;
  if (position > goal) move = -move;
  if (smoothStop) {
    // Near the goal each frame halves what is left; farther out a running
    // average starts the motion slowly.
    move = delta > distance ? move * 0.5f : (move + 30.0f * lastDelta) / 31.0f;
    lastDelta = move;
  }
  position += move;
  Raise(sPosition, position);
  if (std::fabs(position - goal) <= f * epsilon) GoalReached();
}
