/*
 * Provides three script types that act on balls by table index. WackySpeedKeeper holds a list of
 * attached balls and, while that list is non-empty, is processed each frame to push their speeds
 * back into its band. BallInformator and DirectionalSpeed answer a getSpeed call with a signal
 * carrying a speed, and raise nothing when the index has no physics ball.
 */
#include "rvn/balls/SpeedKeepers.h"

#include <cmath>

#include "jy/scene/Space.h"
#include "rvn/balls/VXBall.h"
#include "table/physics/Ball.h"

void WackySpeedKeeper::DescribeType(VXTypeBuilder<WackySpeedKeeper>& type) {
  using W = WackySpeedKeeper;
  type.Name("WackySpeedKeeper");
  type.Property<&W::Balls>("Balls", VX_PROVIDER(VXInt64ArrayPVP, Jy::DynamicArray<std::int64_t>()), 3);
  type.Property<&W::min_speed>("min_speed", VX_PROVIDER(VXFloatPVP, 0.2f));
  type.Property<&W::speed>("speed", VX_PROVIDER(VXFloatPVP, 0.3f));
  type.Property<&W::max_speed>("max_speed", VX_PROVIDER(VXFloatPVP, 5.0f));
  type.Property<&W::smooth_change>("smooth_change", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Slot<&W::Onattach>("attach");
  type.Slot<&W::Ondetach>("detach");
}

void WackySpeedKeeper::Reset() {
  Balls.removeAll();
  // For example, speed 0.3 with smooth_change 0.25 gives a base of 0.225. Later property changes
  // take effect only at the next reset.
  mBaseSpeed = speed * (1.0f - smooth_change);
  ResetProcess();
}

bool WackySpeedKeeper::PostLoad() {
  // After a load the restored Balls list decides whether the keeper is queued.
  if (Balls.count > 0) {
    EnableProcess();
  } else {
    DisableProcess();
  }
  return false;
}

void WackySpeedKeeper::EnableProcess() {
  // A request to enable with no balls attached is turned into a removal from the queue.
  if (Balls.count > 0) {
    EnableProcessInternal();
  } else {
    DisableProcessInternal();
  }
}

void WackySpeedKeeper::DisableProcess() {
  // Clearing the list means a later EnableProcess keeps the keeper idle until a ball is attached.
  Balls.removeAll();
  DisableProcessInternal();
}

void WackySpeedKeeper::Onattach(const std::int64_t& ball) {
  // A ball already attached is ignored, so each index appears at most once.
  for (const std::int64_t attached : Balls) {
    if (attached == ball) return;
  }
  Balls.add(ball);
  EnableProcess();
}

void WackySpeedKeeper::Ondetach(const std::int64_t& ball) {
  for (std::int32_t i = 0; i < Balls.count; ++i) {
    if (Balls[i] != ball) continue;
    Balls.removeAt(i);
    // Removing the last ball takes the keeper out of the queue.
    if (Balls.count == 0) DisableProcess();
  }
}

void WackySpeedKeeper::Process(float) {
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  if (table == nullptr) return;
  for (const std::int64_t index : Balls) {
    VXBall* script = table->GetBall(index);
    Physics::Ball* ball = script != nullptr ? script->GetPhysicsBall() : nullptr;
    if (ball == nullptr) continue;
    const Jy::Vector3_float v = ball->velocity;
    const float s = v.length();
    // A ball inside the band is left alone; only speeds outside it are corrected.
    if (min_speed <= s && s <= max_speed) continue;
    // A resting ball is started diagonally across the playfield.
    const Jy::Vector3_float d = s != 0.0f ? v / s : Jy::Vector3_float(1.0f, 1.0f, 0.0f) / std::sqrt(2.0f);
    // For example, with smooth_change 0.25 and base 0.225, a ball at 6 becomes 6 × 0.25 + 0.225 =
    // 1.725, and one at 0.1 becomes 0.25.
    ball->velocity = d * (s * smooth_change + mBaseSpeed);
  }
}

void BallInformator::DescribeType(VXTypeBuilder<BallInformator>& type) {
  type.Name("BallInformator");
  type.Slot<&BallInformator::OngetSpeed>("getSpeed");
  sBallSpeed = type.Signal<float>("ballSpeed");
}

void BallInformator::OngetSpeed(const std::int64_t& index) {
  // The speed raised is the length of the physics ball's velocity vector.
  if (Physics::Ball* ball = TablePhysicsBall(GetEngine(), index)) Raise(sBallSpeed, ball->velocity.length());
}

void DirectionalSpeed::DescribeType(VXTypeBuilder<DirectionalSpeed>& type) {
  type.Name("DirectionalSpeed");
  type.Property<&DirectionalSpeed::geometry>("geometry", VX_PROVIDER(VXStringPVP, ""));
  type.Slot<&DirectionalSpeed::OngetSpeed>("getSpeed");
  sSpeed = type.Signal<float>("speed");
}

// The node is resolved once. A missing node refuses the table and leaves mNode null, so getSpeed
// then raises nothing.
void DirectionalSpeed::PostInitialize() { mNode = RequireTableNode(this, geometry, "directional speed"); }

void DirectionalSpeed::OngetSpeed(const std::int64_t& index) {
  Physics::Ball* ball = TablePhysicsBall(GetEngine(), index);
  if (ball == nullptr || mNode == nullptr) return;
  const Jy::Matrix_float& world = mNode->worldMatrix();
  // Elements 0 to 2 of the world matrix are used as the X axis without normalizing, so the node's
  // scale carries into the answer.
  const Jy::Vector3_float x(world.m[0], world.m[1], world.m[2]);
  Raise(sSpeed, Jy::dot(ball->velocity, x));
}
