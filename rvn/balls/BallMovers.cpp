/*
 * Carries out the ball movers' script slots. Each slot first finds the script ball by index
 * together with its physics ball and returns if either is missing. It then writes velocity, spin,
 * matrix or position straight into the physics record. BallMoverNG and BallMover look up their
 * node at geometry initialisation and use its world matrix both to place the ball and for the
 * launch direction. DBG_BallMover ignores nodes and takes fixed coordinates.
 */
#include "rvn/balls/BallMovers.h"

#include <cmath>

#include "jy/scene/Space.h"
#include "rvn/balls/VXBall.h"
#include "rvn/lights/LampProviders.h"
#include "table/PlayTable.h"

namespace {

// Turns the debug mover's centimetre properties into physics units. For example, Pos_X 25 gives
// 0.25.
constexpr float kCentimetre = 0.01f;
const Jy::Vector3_float kZero(0.0f, 0.0f, 0.0f);

}  // namespace

VXBall* BallMoverCommon::FindBall(VXEngine* engine, std::int64_t index) const {
  VXBall* ball = TableBall(engine, index);
  // Only balls that have a physics ball are returned, so PhysicsOf may dereference without
  // checking.
  return ball != nullptr && ball->GetPhysicsBall() != nullptr ? ball : nullptr;
}

Physics::Ball& BallMoverCommon::PhysicsOf(VXBall& ball) { return *ball.GetPhysicsBall(); }

void BallMoverCommon::Vibrate(VXEngine* engine) {
  auto* table = dynamic_cast<VXTable*>(engine);
  // Vibrates only when the engine is a table that has a controller.
  if (table != nullptr && table->GetController() != nullptr)
    table->GetController()->SetLeftVibration(0.1f, 1.0f);
}

void BallMoverCommon::FindNode(VXTarget* owner, const VXStr& name) {
  // mNode is set only when the lookup finds a node, so a failed lookup leaves any earlier node in
  // place.
  if (Jy::Fp::Transformable* node = RequireTableNode(owner, name, "ball mover")) mNode = node;
}

void BallMoverCommon::PlaceAtNode(VXBall& ball) const {
  // Copies the whole world matrix, so the ball takes the node's orientation as well as its
  // position.
  if (mNode != nullptr) ball.SetMatrix(mNode->worldMatrix());
}

Jy::Vector3_float BallMoverCommon::Direction() const {
  if (mNode == nullptr) return kZero;
  const Jy::Matrix_float& world = mNode->worldMatrix();
  const Jy::Vector3_float x(world.m[0], world.m[1], world.m[2]);
  const float length = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
  // For example, an axis of (0, 3, 4) has length 5 and gives (0, 0.6, 0.8). A zero-length axis, or
  // a missing node, gives zero, so any launch leaves the ball at rest.
  return length > 0.0f ? Jy::Vector3_float(x.x / length, x.y / length, x.z / length) : kZero;
}

void BallMoverCommon::PlaySound(SampleBase* sound) const {
  // The handle is let go at once: the sample plays on by itself.
  if (sound != nullptr) sound->PositionedPlay(mNode);
}

// ---- BallMoverNG ------------------------------------------------------------

void BallMoverNG::DescribeType(VXTypeBuilder<BallMoverNG>& type) {
  using T = BallMoverNG;
  type.Name("BallMoverNG");
  type.Property<&T::sound>("sound", VX_PROVIDER(VXObjectPVPSampleBase, nullptr), 0);
  type.Property<&T::Geometry>("Geometry", VX_PROVIDER(VXGeometryPVPTable, ""), 0);
  type.Property<&T::autoMoveBeforeLaunch>("autoMoveBeforeLaunch", VX_PROVIDER(VXBoolPVP, true), 0);
  type.Property<&T::autoStopVelocity>("autoStopVelocity", VX_PROVIDER(VXBoolPVP, true), 0);
  type.Property<&T::autoStopAngularVelocity>("autoStopAngularVelocity", VX_PROVIDER(VXBoolPVP, true), 0);
  type.Property<&T::launchVibration>("launchVibration", VX_PROVIDER(VXBoolPVP, true), 0);
  type.Property<&T::launchPower>("launchPower", VX_PROVIDER(VXFloatPVP, 1.0f), 0);
  type.Slot<&T::Onmove>("move");
  type.Slot<&T::OnstopVelocity>("stopVelocity");
  type.Slot<&T::OnstopAngularVelocity>("stopAngularVelocity");
  type.Slot<&T::Onlaunch>("launch");
  type.Slot<&T::OnsetLaunchPower>("setLaunchPower");
}

void BallMoverNG::Onmove(const std::int64_t& index) {
  VXBall* ball = FindBall(GetEngine(), index);
  if (ball == nullptr) return;
  // Spin and velocity are cleared before placing, each under its own flag. With a flag off, the
  // ball keeps that motion at the node.
  if (autoStopAngularVelocity) PhysicsOf(*ball).angularVelocity = kZero;
  if (autoStopVelocity) PhysicsOf(*ball).velocity = kZero;
  PlaceAtNode(*ball);
  PlaySound(sound);
}

void BallMoverNG::OnstopVelocity(const std::int64_t& index) {
  if (VXBall* ball = FindBall(GetEngine(), index)) PhysicsOf(*ball).velocity = kZero;
}

void BallMoverNG::OnstopAngularVelocity(const std::int64_t& index) {
  if (VXBall* ball = FindBall(GetEngine(), index)) PhysicsOf(*ball).angularVelocity = kZero;
}

void BallMoverNG::Onlaunch(const std::int64_t& index) {
  VXBall* ball = FindBall(GetEngine(), index);
  if (ball == nullptr) return;
  Physics::Ball& physics = PhysicsOf(*ball);
  if (autoStopAngularVelocity) physics.angularVelocity = kZero;
  if (autoMoveBeforeLaunch) PlaceAtNode(*ball);
  Jy::Vector3_float v = Direction() * launchPower;
  // For example, a direction of (1, 0, 0), launchPower 2 and an existing velocity of (0, 1, 0)
  // give (2, 1, 0) when autoStopVelocity is off and (2, 0, 0) when it is on.
  if (!autoStopVelocity) v = v + physics.velocity;
  physics.velocity = v;
  if (launchVibration) Vibrate(GetEngine());
  PlaySound(sound);
}

// ---- BallMover --------------------------------------------------------------

void BallMover::DescribeType(VXTypeBuilder<BallMover>& type) {
  type.Name("BallMover");
  type.Property<&BallMover::sound>("sound", VX_PROVIDER(VXObjectPVPSampleBase, nullptr), 0);
  type.Property<&BallMover::Geometry>("Geometry", VX_PROVIDER(VXGeometryPVPTable, ""), 0);
  type.Property<&BallMover::justLaunch>("justLaunch", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&BallMover::Power>("Power", VX_PROVIDER(VXFloatPVP, 0.0f), 0);
  type.Slot<&BallMover::Onmove>("move");
  type.Slot<&BallMover::Onlaunch>("launch");
}

void BallMover::Move(std::int64_t index, float power) {
  VXBall* ball = FindBall(GetEngine(), index);
  if (ball == nullptr) return;
  // Places the ball at the node unless justLaunch is set with a non-zero power. Spin and velocity
  // are overwritten either way, so a zero power leaves the ball still.
  if (!justLaunch || power == 0.0f) PlaceAtNode(*ball);
  Physics::Ball& physics = PhysicsOf(*ball);
  physics.angularVelocity = kZero;
  physics.velocity = Direction() * power;
}

void BallMover::Onlaunch(const std::int64_t& index) {
  if (FindBall(GetEngine(), index) == nullptr) return;
  Move(index, Power);
  // With zero Power the launch is only a move: there is no vibration and no sound.
  if (Power == 0.0f) return;
  Vibrate(GetEngine());
  PlaySound(sound);
}

// ---- DBG_BallMover ----------------------------------------------------------

void DBG_BallMover::DescribeType(VXTypeBuilder<DBG_BallMover>& type) {
  using T = DBG_BallMover;
  type.Name("DBG_BallMover");
  type.Property<&T::Pos_X>("Pos_X", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&T::Pos_Y>("Pos_Y", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&T::Pos_Z>("Pos_Z", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&T::justLaunch>("justLaunch", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&T::Power>("Power", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Slot<&T::Onmove>("move");
  type.Slot<&T::Onlaunch>("launch");
}

void DBG_BallMover::Onmove(const std::int64_t& index) {
  VXBall* ball = FindBall(GetEngine(), index);
  if (ball == nullptr) return;
  Physics::Ball& physics = PhysicsOf(*ball);
  physics.angularVelocity = kZero;
  physics.velocity = kZero;
  // The ball tracker hears of the teleport while the ball still holds its old position.
  if (auto* table = dynamic_cast<VXTable*>(GetEngine())) table->GetBallTracker().OnBallTeleported(ball);
  physics.position = Jy::Point3_float(Pos_X * kCentimetre, Pos_Y * kCentimetre, Pos_Z * kCentimetre);
}

void DBG_BallMover::Onlaunch(const std::int64_t& index) {
  if (FindBall(GetEngine(), index) == nullptr) return;
  Onmove(index);
  // No velocity is given. Power only decides whether the controller vibrates.
  if (Power > 0.0f) Vibrate(GetEngine());
}

void RegisterBallMoverTypes() { VXRegisterTypes<BallMoverNG, BallMover, DBG_BallMover>(); }
