/*
 * Implements script objects that act on one ball, picked by index, when a slot fires.
 * DistanceMeter and ShadowBox resolve a geometry node once at geometry setup and later read its
 * world position. BallCaptureInterface and AttachBallToSpline work through the ball's script
 * object and the table host. VapourTrail keeps one bit per ball in States and recomputes each
 * ball's particle threshold from that bit and the table's arcade effect flags. Each slot first
 * looks the ball up and returns without effect when the lookup gives null.
 */
#include "rvn/balls/BallUtilities.h"

#include <cmath>

#include "jy/scene/Space.h"
#include "rvn/balls/VXBall.h"
#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"
#include "table/physics/Ball.h"

namespace {

// Maps a ball index to its bit in a 32-bit mask, using only the low five bits of the index. Ball
// 33 gets the same bit as ball 1, and -1 maps to bit 31.
std::uint32_t BallBit(std::int64_t ball) { return 1u << (static_cast<std::uint32_t>(ball) & 31u); }

}  // namespace

// ---------------------------------------------------------------- DistanceMeter

void DistanceMeter::DescribeType(VXTypeBuilder<DistanceMeter>& type) {
  type.Name("DistanceMeter");
  type.Property<&DistanceMeter::geometry>("geometry", VX_PROVIDER(VXGeometryPVPTable, ""));
  type.Slot<&DistanceMeter::OngetDistance>("getDistance");
  type.Slot<&DistanceMeter::OngetDistanceSquared>("getDistanceSquared");
  sDistance = type.Signal<float>("distance");
  sDistanceSquared = type.Signal<float>("distanceSquared");
}

// mNode is kept exactly as RequireTableNode returns it, and a null node makes every later distance
// query return nothing.
void DistanceMeter::InitializeGeometry() { mNode = RequireTableNode(this, geometry, "distance meter"); }

bool DistanceMeter::Offset(std::int64_t ball, float& squared) const {
  Physics::Ball* physics = TablePhysicsBall(GetEngine(), ball);
  if (physics == nullptr || mNode == nullptr) return false;
  // The squared length of the offset from the node's translation to the ball. A ball at (3,4,0)
  // with the node at the origin gives 25, so getDistance raises 5 and getDistanceSquared raises
  // 25.
  squared = (physics->position - mNode->worldMatrix().translation()).lengthSquared();
  return true;
}

void DistanceMeter::OngetDistance(const std::int64_t& ball) {
  float squared = 0.0f;
  // When the ball or the node is missing nothing is raised, so a listener gets no reply at all
  // rather than a zero.
  if (Offset(ball, squared)) Raise(sDistance, std::sqrt(squared));
}

void DistanceMeter::OngetDistanceSquared(const std::int64_t& ball) {
  float squared = 0.0f;
  if (Offset(ball, squared)) Raise(sDistanceSquared, squared);
}

// ---------------------------------------------------------------- BallCaptureInterface

void BallCaptureInterface::DescribeType(VXTypeBuilder<BallCaptureInterface>& type) {
  type.Name("BallCaptureInterface");
  type.Slot<&BallCaptureInterface::OnsetCaptured>("setCaptured");
  type.Slot<&BallCaptureInterface::OnunSetCaptured>("unSetCaptured");
  type.Slot<&BallCaptureInterface::OngetCaptured>("getCaptured");
  sBallCaptured = type.Signal<bool>("ballCaptured");
}

void BallCaptureInterface::OnsetCaptured(const std::int64_t& ball) {
  // The two setters only switch the captured state of the ball's script object, and getCaptured
  // reports that object's Captured field through ballCaptured.
  if (VXBall* script = TableBall(GetEngine(), ball)) script->BallCaptured(true);
}

void BallCaptureInterface::OnunSetCaptured(const std::int64_t& ball) {
  if (VXBall* script = TableBall(GetEngine(), ball)) script->BallCaptured(false);
}

void BallCaptureInterface::OngetCaptured(const std::int64_t& ball) {
  if (VXBall* script = TableBall(GetEngine(), ball)) Raise(sBallCaptured, script->Captured);
}

// ---------------------------------------------------------------- AttachBallToSpline

void AttachBallToSpline::DescribeType(VXTypeBuilder<AttachBallToSpline>& type) {
  type.Name("AttachBallToSpline");
  type.Property<&AttachBallToSpline::spline>("spline", VX_PROVIDER(VXGeometryPVPTable, ""));
  type.Property<&AttachBallToSpline::setCaptured>("setCaptured", VX_PROVIDER(VXBoolPVP, false));
  type.Slot<&AttachBallToSpline::Onattach>("attach");
  type.Slot<&AttachBallToSpline::Ondetach>("detach");
}

void AttachBallToSpline::Onattach(const std::int64_t& ball) {
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  VXBall* script = TableBall(table, ball);
  if (script == nullptr || table->GetHost() == nullptr) return;
  // Capture is set before the host is asked, so the ball counts as captured even when the host
  // refuses the spline.
  if (setCaptured) script->BallCaptured(true);
  // The host refuses a spline it lacks (a downloaded table) or stops.
  table->GetHost()->attachBallToSpline(static_cast<std::int32_t>(ball), spline.view());
}

void AttachBallToSpline::Ondetach(const std::int64_t& ball) {
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  VXBall* script = TableBall(table, ball);
  if (script == nullptr || table->GetHost() == nullptr) return;
  // Capture is cleared only while setCaptured is on. If the flag is switched off between attach
  // and detach, the ball stays captured.
  if (setCaptured) script->BallCaptured(false);
  table->GetHost()->detachBallFromSpline(static_cast<std::int32_t>(ball));
}

// ---------------------------------------------------------------- ShadowBox

void ShadowBox::DescribeType(VXTypeBuilder<ShadowBox>& type) {
  type.Name("ShadowBox");
  type.Property<&ShadowBox::geometry>("geometry", VX_PROVIDER(VXGeometryPVPTable, ""));
  type.Slot<&ShadowBox::OnsetShadowLevel>("setShadowLevel");
  type.Slot<&ShadowBox::OnresetShadowLevel>("resetShadowLevel");
}

void ShadowBox::InitializeGeometry() { mNode = RequireTableNode(this, geometry, "shadow box"); }

void ShadowBox::OnsetShadowLevel(const std::int64_t& ball) {
  Physics::Ball* physics = TablePhysicsBall(GetEngine(), ball);
  // Only the height (y) of the node's world translation is used; its x and z do not matter.
  if (physics != nullptr && mNode != nullptr) physics->shadowHeight = mNode->worldMatrix().translation().y;
}

void ShadowBox::OnresetShadowLevel(const std::int64_t& ball) {
  VXBall* script = TableBall(GetEngine(), ball);
  Physics::Ball* physics = script != nullptr ? script->GetPhysicsBall() : nullptr;
  // physics comes from script, so script is non-null whenever physics is, and the dereference in
  // the condition is covered by the physics test.
  if (physics != nullptr && script->defaultShadowLevel.length > 0)
    physics->shadowHeight = script->GetShadowHeight();
}

// ---------------------------------------------------------------- VapourTrail

void VapourTrail::DescribeType(VXTypeBuilder<VapourTrail>& type) {
  // Scripts know this class by the registered name "VapourTail", not by the C++ class name.
  type.Name("VapourTail");
  type.Property<&VapourTrail::States>("States", VX_PROVIDER(VXIntPVP, 0));
  type.Property<&VapourTrail::fxname>("fxname", VX_PROVIDER(VXStringPVP, ""));
  type.Property<&VapourTrail::thresholdVelocity>("thresholdVelocity", VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Slot<&VapourTrail::OnapplyToBall>("applyToBall");
  type.Slot<&VapourTrail::OnremoveFromBall>("removeFromBall");
}

std::uint32_t VapourTrail::CurrentFlags() const {
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  // Without a VXTable engine the flags are 0, which turns every trail off.
  return table != nullptr ? table->GetArcadeFxRequest() : 0;
}

void VapourTrail::Update(std::int64_t ball, std::uint32_t flags) {
  Physics::Ball* physics = TablePhysicsBall(GetEngine(), ball);
  if (physics == nullptr) return;
  // A trail is on only when the ball-trails flag and the ball's own States bit are both set. With
  // trails on, States 0b101 lights balls 0 and 2.
  const bool on = (flags & kBallTrails) != 0 && (static_cast<std::uint32_t>(States) & BallBit(ball)) != 0;
  // An off trail keeps its particle slot; only its threshold moves to kOffThreshold.
  physics->particleSlots[physics->particleIndex(fxname.view())].threshold =
      on ? thresholdVelocity : kOffThreshold;
}

void VapourTrail::OnapplyToBall(const std::int64_t& ball) {
  // Only this ball is refreshed; every other ball keeps the threshold it already had.
  States = static_cast<std::int32_t>(static_cast<std::uint32_t>(States) | BallBit(ball));
  Update(ball, CurrentFlags());
}

void VapourTrail::OnremoveFromBall(const std::int64_t& ball) {
  States = static_cast<std::int32_t>(static_cast<std::uint32_t>(States) & ~BallBit(ball));
  Update(ball, CurrentFlags());
}

void VapourTrail::SetArcadeFXs(std::uint32_t flags) {
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  if (table == nullptr) return;
  // Uses the flags passed in rather than the table's current ones, and refreshes every ball index
  // from 0 up to the ball count.
  for (std::int32_t i = 0; i < table->GetBallCount(); ++i) Update(i, flags);
}

void VapourTrail::Reset() {
  // Clearing States comes first, so the refresh with flags 0 puts every ball's slot at the off
  // threshold and later applies start from an empty mask.
  States = 0;
  SetArcadeFXs(0);
}
