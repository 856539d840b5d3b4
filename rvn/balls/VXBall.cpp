/*
 * Provides the ball script types and the helpers other ball scripts use to reach table nodes and
 * physics balls. TableNode and RequireTableNode find named nodes in the table model, and
 * RequireTableNode refuses the table when one is missing. TableBall and TablePhysicsBall resolve a
 * ball index through the VXTable. VXBall owns its physics ball, which RegisterBall creates and
 * DestroyGeometry drops, and keeps the capture and physics state in step with the table through
 * reset, save and load. VXPendulumBallConstraint hangs balls on a constraint and tracks them in a
 * bitmask. SlowBox copies damping values onto a ball.
 */
#include "rvn/balls/VXBall.h"

#include <cmath>

#include "jy/scene/Model.h"
#include "jy/scene/Space.h"
#include "rvn/balls/VelocityEffects.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "table/Ball.h"
#include "table/PlayTable.h"

namespace {

// Rejects NaN, infinities, zero and negatives.
bool Usable(float value) { return std::isfinite(value) && value > 0.0f; }

}  // namespace

Jy::Fp::Transformable* TableNode(Table& host, const VXStr& name) {
  const Jy::PureString text(name.data, name.length);
  // Only a recoverable host uses the find lookup, which can answer null; otherwise the get
  // lookup's result is taken by reference.
  Jy::Fp::Space* node =
      host.recoverable ? host.tableModel.findSpaceByName(text) : &host.tableModel.getSpaceByName(text);
  // A node that is not Transformable counts as missing.
  if (node == nullptr || !node->isInstanceOf(Jy::Fp::Transformable::staticTypeInfo())) return nullptr;
  return static_cast<Jy::Fp::Transformable*>(node);
}

VXBall* TableBall(VXEngine* engine, std::int64_t index) {
  auto* table = dynamic_cast<VXTable*>(engine);
  return table != nullptr ? table->GetBall(index) : nullptr;
}

Physics::Ball* TablePhysicsBall(VXEngine* engine, std::int64_t index) {
  VXBall* ball = TableBall(engine, index);
  return ball != nullptr ? ball->GetPhysicsBall() : nullptr;
}

Jy::Fp::Transformable* RequireTableNode(VXTarget* owner, const VXStr& name, const char* what) {
  auto* table = dynamic_cast<VXTable*>(owner->GetEngine());
  PlayTable* host = table != nullptr ? table->GetHost() : nullptr;
  // Without a host nothing is refused; the caller just gets null.
  if (host == nullptr) return nullptr;
  Jy::Fp::Space* node = host->tableModel.findSpaceByName(Jy::PureString(name.data, name.length));
  if (node != nullptr && node->isInstanceOf(Jy::Fp::Transformable::staticTypeInfo()))
    return static_cast<Jy::Fp::Transformable*>(node);
  Jy::String reason;
  reason.format("the %n \"%n\" has no node \"%n\" in the table model", what, owner->GetName(), name);
  // table is not null here, since a host was found through it.
  table->RefuseTable(reason);
  return nullptr;
}

// ---------------------------------------------------------------- VXBall

void VXBall::DescribeType(VXTypeBuilder<VXBall>& type) {
  using B = VXBall;
  type.Name("Ball");
  type.Property<&B::Captured>("Captured", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&B::ActiveSave>("ActiveSave", VX_PROVIDER(VXBoolPVP, true), 3);
  type.Property<&B::DefaultWPEffects>("DefaultWPEffects", VX_PROVIDER(VXBoolPVP, true),
                                      VXPropertyDesc::kSaved, 42);
  type.Property<&B::index>("index", VX_PROVIDER(VXInt64PVP, kNoIndex));
  type.Property<&B::ballMaterialID>("ballMaterialID", VX_PROVIDER(VXInt64PVP, 0));
  type.Property<&B::defaultRestitutionCoefficient>("defaultRestitutionCoefficient",
                                                   VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Property<&B::gravityMultiplier>("gravityMultiplier", VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Property<&B::defaultSlow>("defaultSlow", VX_PROVIDER(VXObjectPVPSlowBox, nullptr));
  type.Property<&B::Geometry>("Geometry", VX_PROVIDER(VXGeometryPVPBall, ""));
  type.Property<&B::defaultShadowLevel>("defaultShadowLevel",
                                        VX_PROVIDER(VXGeometryPVPTable, "default_shadow"));
  type.Property<&B::defaultPhysics>("defaultPhysics", VX_PROVIDER(VXBoolPVP, true));
  type.Property<&B::Mass>("Mass", VX_PROVIDER(VXFloatPVP, 120.0f));
  type.Property<&B::Radius>("Radius", VX_PROVIDER(VXFloatPVP, 0.0135f));
  type.Slot<&B::OngetIndex>("getIndex");
  type.Slot<&B::Onphysics>("physics");
  type.Slot<&B::Onwpeffects>("wpeffects");
  type.Slot<&B::OngetMass>("getMass");
  type.Slot<&B::OnsetMass>("setMass");
  type.Slot<&B::OnsetGravityMultiplier>("setGravityMultiplier");
  sIndex = type.Signal<std::int64_t>("Index");
  sMass = type.Signal<float>("mass");
  sBallContact = type.Signal<Physics::Contact>("BallContact");
}

VXBall::VXBall() = default;
VXBall::~VXBall() = default;

VXTable* VXBall::Table() const { return dynamic_cast<VXTable*>(GetEngine()); }

bool VXBall::HotseatSaveMode() const {
  VXTable* table = Table();
  // The flag is read from the table on each call, so it can change between a save and a load.
  return table != nullptr && table->CheckUserFlag(VXStr::Ref("HotseatSaveMode"));
}

Physics::Ball* VXBall::GetPhysicsBall() const { return mBall.get(); }

void VXBall::SetMatrix(const Jy::Matrix_float& world) {
  // The tracker hears of the teleport even when the ball has no physics ball yet.
  if (VXTable* table = Table()) table->GetBallTracker().OnBallTeleported(this);
  if (mBall == nullptr) return;
  mBall->position = world.translation();
  world.setRotationTo(mBall->orientation);
}

bool VXBall::IsBallContactConnected() const {
  // Connected means the signal was registered and its connection has a target.
  return sBallContact >= 0 && GetConnection(static_cast<std::uint32_t>(sBallContact)).target != nullptr;
}

void VXBall::AddToLoadRepository() {
  VXTable* table = Table();
  // An empty geometry name adds no model repository.
  if (table != nullptr && table->GetHost() != nullptr && Geometry.length > 0)
    table->GetHost()->addModelRepository(Jy::PureString(Geometry.data, Geometry.length));
}

void VXBall::InitializeGeometry() {
  VXTable* table = Table();
  // If the table does not accept this ball under its index, no physics ball is made.
  if (table == nullptr || !table->RegisterBall(this, index)) return;
  // Every ball whose lower indices all have their physics balls makes its own.
  while (VXBall* next = table->GetBall(table->GetPhysicsBallCount())) {
    // For example, with balls 0 and 2 registered, the count goes from 0 to 1 as ball 0 makes its
    // ball. GetBall(1) is then empty, so ball 2 waits until ball 1 registers and the loop reaches
    // it.
    table->CountPhysicsBall();
    next->RegisterBall();
  }
}

void VXBall::RegisterBall() {
  // A second call keeps the existing physics ball.
  if (mBall != nullptr) return;
  mBall = std::make_unique<::Ball>();
  VXTable* table = Table();
  PlayTable* host = table != nullptr ? table->GetHost() : nullptr;
  // Without a host the ball goes on without a model; a host that cannot add the model refuses the
  // table.
  if (host != nullptr && !host->add(Jy::PureString(Geometry.data, Geometry.length), *mBall)) {
    Jy::String reason;
    reason.format("the ball \"%n\" cannot take its model \"%n\"", GetName(), Geometry);
    table->RefuseTable(reason);
    return;
  }
  // A radius or mass that is no positive number leaves the ball's own.
  if (Usable(Radius)) {
    mBall->radius = Radius;
    // Inverse inertia for a solid sphere with the mass left out. The default radius 0.0135 gives 1
    // / (0.4 × 0.00018225), about 13717.
    mBall->inverseInertia = 1.0f / (0.4f * Radius * Radius);
  }
  // The default Mass 120 gives an inverse mass of 8.333. getMass then answers 1 / 8.333 = 0.12, so
  // getMass and setMass work in Mass / 1000.
  if (Usable(Mass)) mBall->inverseMass = 1000.0f / Mass;
  mBall->material = static_cast<std::int32_t>(ballMaterialID);
  mBall->restitutionMultiplier = defaultRestitutionCoefficient;
  mBall->gravityMultiplier = gravityMultiplier;
  if (host != nullptr && defaultShadowLevel.length > 0) {
    Jy::Fp::Transformable* shadow = TableNode(*host, defaultShadowLevel);
    if (shadow == nullptr) {
      Jy::String reason;
      reason.format("the table model has no node \"%n\" for the ball's shadow", defaultShadowLevel);
      table->RefuseTable(reason);
      return;
    }
    // Taken from element 13 of the shadow node's world matrix and kept so Reset can put it back.
    mShadowHeight = shadow->worldMatrix().m[13];
    mBall->shadowHeight = mShadowHeight;
  }
  // The list is refilled on each registration, so effects from an earlier registration are not
  // kept.
  mEffectDescriptors.removeAll();
  // Without a table there are no descriptors to scan, and the ball has no material effects.
  if (table == nullptr) return;
  VXTypeManager::VXMultiMapIterator descriptors =
      table->GetTypeManager().GetIterator(VXStr::Ref("MaterialPhysicsDescriptor"));
  VXTarget* object = nullptr;
  while (descriptors.GetNext(object)) {
    auto* descriptor = static_cast<MaterialPhysicsDescriptor*>(object);
    const VXStr& name = descriptor->collisionParticleFxName;
    // A descriptor with no effect name gives no slot.
    if (name.length == 0) continue;
    const std::int32_t material = descriptor->materialIndex;
    // A descriptor no physics slot refers to has no material to show it on.
    if (material < 0 || material >= Physics::materialCount) continue;
    // The material's effect slot is given the emitter of the particle slot for the named effect.
    const std::int32_t slot = mBall->particleIndex(Jy::PureString(name.data, name.length));
    mBall->materialFxSlots[material].emitter = mBall->particleSlots[slot].emitter;
    // Kept so SetArcadeFXs can turn these effects on and off later.
    mEffectDescriptors.add(descriptor);
  }
}

void VXBall::Initialize() {
  // The ball is in game unless Captured was set when it initialized.
  if (VXTable* table = Table()) table->SetBallInGame(index, !Captured);
}

// After initialization the ball starts released, whatever Captured was set to.
void VXBall::PostInitialize() { BallCaptured(false); }

void VXBall::Reset() {
  if (mBall == nullptr) return;
  // With no defaultSlow the linear damping is zero. Angular damping is not touched by Reset.
  mBall->linearDamping[0] = defaultSlow != nullptr ? defaultSlow->v0 : 0.0f;
  mBall->linearDamping[1] = defaultSlow != nullptr ? defaultSlow->v1 : 0.0f;
  mBall->linearDamping[2] = defaultSlow != nullptr ? defaultSlow->v2 : 0.0f;
  // The shadow height is restored only when a shadow node was named.
  if (defaultShadowLevel.length > 0) mBall->shadowHeight = mShadowHeight;
  BallCaptured(false);
  mBall->physicsOn = defaultPhysics;
}

void VXBall::BallCaptured(bool captured) {
  Captured = captured;
  if (mBall != nullptr) mBall->captured = captured;
  VXTable* table = Table();
  // A ball with an index below 0 updates itself but none of the table's bookkeeping.
  if (table == nullptr || index < 0) return;
  table->SetBallInGame(index, !captured);
  // A capture or a release is no stuck ball: its stick timer starts again.
  if (TableStickBarrier* barrier = table->GetStickBarrier()) barrier->ResetBallStickTimer(index);
}

void VXBall::PreSave() {
  // Records whether physics was on, so PostLoad can restore it.
  if (!HotseatSaveMode() && mBall != nullptr) ActiveSave = mBall->physicsOn;
}

bool VXBall::PostLoad() {
  // In hot-seat save mode the ball's physics and capture state are left as they are.
  if (HotseatSaveMode()) return false;
  if (mBall != nullptr) mBall->physicsOn = ActiveSave;
  // Applies the loaded Captured to the physics ball and the table, and restarts the stick timer.
  BallCaptured(Captured);
  return false;
}

bool VXBall::IsPropertySerializable(const VXPropertyDesc& property) {
  // In hot-seat save mode none of the ball's properties are saved or loaded.
  return !HotseatSaveMode() && VXTarget::IsPropertySerializable(property);
}

// Once the physics ball is dropped, every method that checks mBall does nothing until RegisterBall
// makes a new one.
void VXBall::DestroyGeometry() { mBall.reset(); }

void VXBall::SetArcadeFXs(std::uint32_t flags) {
  if (mBall == nullptr) return;
  // With trails on, a descriptor's own threshold applies; with them off, kEffectsOffThreshold
  // does.
  for (const MaterialPhysicsDescriptor* descriptor : mEffectDescriptors) {
    mBall->materialFxSlots[descriptor->materialIndex].threshold =
        (flags & kBallTrails) != 0 ? descriptor->collisionParticleThresholdVelocity : kEffectsOffThreshold;
  }
}

void VXBall::Onphysics(const bool& on) {
  if (mBall != nullptr) mBall->physicsOn = on;
}

void VXBall::OngetMass() {
  // Without a physics ball no mass signal is raised.
  if (mBall != nullptr) Raise(sMass, 1.0f / mBall->inverseMass);
}

void VXBall::OnsetMass(const float& kilograms) {
  // A mass that is not a positive finite number is ignored.
  if (mBall != nullptr && Usable(kilograms)) mBall->inverseMass = 1.0f / kilograms;
}

void VXBall::OnsetGravityMultiplier(const float& multiplier) {
  // The multiplier is applied as given, with no range check.
  if (mBall != nullptr) mBall->gravityMultiplier = multiplier;
}

// ---------------------------------------------------------------- pendulum

void VXPendulumBallConstraint::DescribeType(VXTypeBuilder<VXPendulumBallConstraint>& type) {
  using P = VXPendulumBallConstraint;
  type.Name("PendulumBallConstraint");
  type.Property<&P::Attached>("Attached", VX_PROVIDER(VXIntPVP, 0), 3);
  type.Property<&P::geometry>("geometry", VX_PROVIDER(VXGeometryPVPTable, ""));
  type.Property<&P::ballCenter>("ballCenter", VX_PROVIDER(VXObjectPVPVXBall, nullptr));
  type.Property<&P::minLength>("minLength", VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Property<&P::maxLength>("maxLength", VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Slot<&P::Onattach>("attach");
  type.Slot<&P::Ondetach>("detach");
  type.Slot<&P::Onreset>("reset");
}

VXPendulumBallConstraint::VXPendulumBallConstraint() = default;
VXPendulumBallConstraint::~VXPendulumBallConstraint() = default;

bool VXPendulumBallConstraint::HotseatSaveMode() const {
  VXEngine* engine = GetEngine();
  return engine != nullptr && engine->CheckUserFlag(VXStr::Ref("HotseatSaveMode"));
}

void VXPendulumBallConstraint::InitializeGeometry() {
  DuplicateCheck(geometry);
  // Each call makes a new constraint, replacing any earlier one.
  mConstraint = std::make_unique<Physics::PendulumBallConstraint>();
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  PlayTable* host = table != nullptr ? table->GetHost() : nullptr;
  // The geometry node is the centre only when no centre ball is set.
  if (host != nullptr && ballCenter == nullptr) {
    Jy::Fp::Transformable* node = TableNode(*host, geometry);
    if (node == nullptr) {
      Jy::String reason;
      reason.format("the table model has no pendulum centre \"%n\"", geometry);
      table->RefuseTable(reason);
      return;
    }
    mConstraint->setCenter(*node);
  }
  mConstraint->minLength = minLength;
  mConstraint->maxLength = maxLength;
  if (ballCenter == nullptr) return;
  // With a centre ball the pendulum hangs from that ball's physics ball instead of a pivot.
  mConstraint->pivot = nullptr;
  mConstraint->partner = ballCenter->GetPhysicsBall();
  // Physics balls appear in index order, so a centre ball whose physics ball is not made yet
  // refuses the table.
  if (mConstraint->partner == nullptr && table != nullptr) {
    Jy::String reason;
    reason.format("the pendulum \"%n\" hangs on the ball \"%n\", which has no physics ball yet", GetName(),
                  ballCenter->GetName());
    table->RefuseTable(reason);
  }
}

bool VXPendulumBallConstraint::Hang(std::int64_t ball) {
  VXBall* script = TableBall(GetEngine(), ball);
  Physics::Ball* physics = script != nullptr ? script->GetPhysicsBall() : nullptr;
  // A failed lookup or a refused addConstraint leaves the ball unattached.
  if (physics == nullptr || mConstraint == nullptr || !physics->addConstraint(*mConstraint)) return false;
  // A hung ball counts as captured, so the table takes it out of game.
  script->BallCaptured(true);
  return true;
}

void VXPendulumBallConstraint::Onattach(const std::int64_t& ball) {
  // Each ball is one bit of Attached; for example, ball 3 is bit 8.
  if (ball < 0 || ball >= VXTable::kMaxBalls) return;
  const std::uint32_t bit = 1u << ball;
  // A ball already attached is ignored.
  if ((static_cast<std::uint32_t>(Attached) & bit) != 0) return;
  // The bit is set only when the ball was actually hung.
  if (Hang(ball)) Attached = static_cast<std::int32_t>(static_cast<std::uint32_t>(Attached) | bit);
}

void VXPendulumBallConstraint::Ondetach(const std::int64_t& ball) {
  if (ball < 0 || ball >= VXTable::kMaxBalls) return;
  const std::uint32_t bit = 1u << ball;
  if ((static_cast<std::uint32_t>(Attached) & bit) == 0) return;
  // The bit is cleared before the ball lookup, so an index with no ball still leaves the mask.
  Attached = static_cast<std::int32_t>(static_cast<std::uint32_t>(Attached) & ~bit);
  VXBall* script = TableBall(GetEngine(), ball);
  if (script == nullptr) return;
  if (Physics::Ball* physics = script->GetPhysicsBall(); physics != nullptr && mConstraint != nullptr)
    physics->removeConstraint(*mConstraint);
  // The detached ball is released back into the game.
  script->BallCaptured(false);
}

void VXPendulumBallConstraint::Reset() {
  // Detaches every attached ball; Ondetach returns at once for indices whose bit is clear.
  for (std::int64_t i = 0; i < VXTable::kMaxBalls; ++i) Ondetach(i);
}

void VXPendulumBallConstraint::PreLoad() {
  // Emptying the pendulum before a load lets PostLoad rebuild it from the loaded mask.
  if (!HotseatSaveMode()) Reset();
}

bool VXPendulumBallConstraint::PostLoad() {
  if (HotseatSaveMode()) return false;
  // The mask is rebuilt from the balls that hang again. For example, a loaded mask of 0b101 with
  // ball 2 missing leaves Attached at 0b001.
  const auto loaded = static_cast<std::uint32_t>(Attached);
  Attached = 0;
  // A saved ball the table does not have stays off the pendulum.
  for (std::int64_t i = 0; i < VXTable::kMaxBalls; ++i) {
    if ((loaded & (1u << i)) != 0 && Hang(i))
      Attached = static_cast<std::int32_t>(static_cast<std::uint32_t>(Attached) | (1u << i));
  }
  return false;
}

bool VXPendulumBallConstraint::IsPropertySerializable(const VXPropertyDesc& property) {
  // In hot-seat save mode none of the pendulum's properties are saved or loaded.
  return !HotseatSaveMode() && VXTarget::IsPropertySerializable(property);
}

// ---------------------------------------------------------------- SlowBox

void SlowBox::DescribeType(VXTypeBuilder<SlowBox>& type) {
  type.Name("SlowBox");
  type.Property<&SlowBox::v0>("v0", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&SlowBox::v1>("v1", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&SlowBox::v2>("v2", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&SlowBox::angular_v0>("angular_v0", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&SlowBox::angular_v1>("angular_v1", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&SlowBox::angular_v2>("angular_v2", VX_PROVIDER(VXFloatPVP, 0.025f));
  type.Slot<&SlowBox::Onsetup>("setup");
}

// Copies all six damping values onto the ball; an index with no physics ball changes nothing.
void SlowBox::Onsetup(const std::int64_t& ball) {
  VXBall* script = TableBall(GetEngine(), ball);
  Physics::Ball* physics = script != nullptr ? script->GetPhysicsBall() : nullptr;
  if (physics == nullptr) return;
  physics->linearDamping[0] = v0;
  physics->linearDamping[1] = v1;
  physics->linearDamping[2] = v2;
  physics->angularDamping[0] = angular_v0;
  physics->angularDamping[1] = angular_v1;
  physics->angularDamping[2] = angular_v2;
}

void RegisterBallTypes() {
  // Registers all five of this module's script types with the engine in one call.
  VXRegisterTypes<SlowBox, VXBall, VXPendulumBallConstraint, RawVelocityController, Explosion>();
}
