#pragma once

#include <cstdint>
#include <memory>

#include "jy/containers/DynamicArray.h"
#include "rvn/lights/LampProviders.h"
#include "rvn/runtime/ArcadeFX.h"
#include "rvn/runtime/VXTable.h"
#include "table/physics/Contact.h"
#include "table/physics/Pendulum.h"
#include "vornix/VXObjectPVP.h"

class Ball;
class MaterialPhysicsDescriptor;
class Table;
class SlowBox;

template <>
struct VXPortType<Physics::Contact> {
  static constexpr const char* kName = "Physics::Contact";
};

// Names a ball model: the editor offers the models of "ball.jym".
class VXGeometryPVPBall : public VXStringPVP {
 public:
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("GeometrySelector(\"ball.jym\")"); }
};

// A ball of the table as the script declares it: owns its physics ball,
// gives it index, material, mass, radius, restitution, gravity factor,
// damping and shadow height, and keeps the table's in-game mask while it is
// captured and released. Its physics ball is made in index order, 0 first,
// so the physics meets the balls in the same order on every run.
//
// Balls belong to the table, not to a player: in hot-seat save mode nothing
// of them is saved or loaded.
class VXBall : public VXTargetClass<VXBall, ArcadeFX> {
 public:
  // A collision effect nobody reaches while ball trails are off (m/s).
  static constexpr float kEffectsOffThreshold = 1000.0f;
  static constexpr std::int64_t kNoIndex = INT64_MIN;

  bool ActiveSave = true;
  bool DefaultWPEffects = true;
  bool Captured = false;
  std::int64_t index = kNoIndex;
  std::int64_t ballMaterialID = 0;
  float defaultRestitutionCoefficient = 1.0f;
  float gravityMultiplier = 1.0f;
  SlowBox* defaultSlow = nullptr;
  VXStr Geometry;
  VXStr defaultShadowLevel;
  bool defaultPhysics = true;
  float Mass = 120.0f;
  float Radius = 0.0135f;

  static inline std::int32_t sIndex = -1;
  static inline std::int32_t sMass = -1;
  static inline std::int32_t sBallContact = -1;

  static void DescribeType(VXTypeBuilder<VXBall>& type);
  VXBall();
  ~VXBall() override;

  void AddToLoadRepository() override;
  void InitializeGeometry() override;
  void Initialize() override;
  void PostInitialize() override;
  void Reset() override;
  void PreSave() override;
  void PreLoad() override {}
  bool PostLoad() override;
  bool IsPropertySerializable(const VXPropertyDesc& property) override;
  void DestroyGeometry() override;
  void SetArcadeFXs(std::uint32_t flags) override;

  // Makes the physics ball, registers it with the host under Geometry and
  // sets it up from the properties. Once, in index order.
  void RegisterBall();
  void BallCaptured(bool captured);
  // Null before RegisterBall.
  Physics::Ball* GetPhysicsBall() const;
  // Puts the ball at the matrix's translation, turned by its rotation; the
  // ball-path recorder hears that it jumped. The velocities stay.
  void SetMatrix(const Jy::Matrix_float& world);
  float GetShadowHeight() const { return mShadowHeight; }
  // Whether the script connected BallContact.
  bool IsBallContactConnected() const;

  void OngetIndex() { Raise(sIndex, index); }
  void Onphysics(const bool& on);
  void Onwpeffects(const bool& on) { DefaultWPEffects = on; }
  void OngetMass();
  void OnsetMass(const float& kilograms);
  void OnsetGravityMultiplier(const float& multiplier);

 private:
  VXTable* Table() const;
  bool HotseatSaveMode() const;

  std::unique_ptr<Ball> mBall;
  float mShadowHeight = 0.0f;
  Jy::DynamicArray<MaterialPhysicsDescriptor*> mEffectDescriptors;
};

// The script ball of that index on the engine's running table, or null.
VXBall* TableBall(VXEngine* engine, std::int64_t index);
// Its physics ball, or null (no such ball, or none made yet).
Physics::Ball* TablePhysicsBall(VXEngine* engine, std::int64_t index);
// The owner's node `name` of the running table's model. A node the model
// lacks refuses the table ("the <what> "<owner>" has no node "<name>" in the
// table model") and gives null; so does a table without a host.
Jy::Fp::Transformable* RequireTableNode(VXTarget* owner, const VXStr& name, const char* what);
// The first node of that name in the host's table model that can be placed,
// or null (a host that may not fail stops the program instead).
Jy::Fp::Transformable* TableNode(Table& host, const VXStr& name);

class VXObjectPVPVXBall : public VXObjectPVP<VXBall> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("Ball"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(Ball,True)"); }
};

// Hangs balls on a pendulum between a minimum and a maximum length from a
// node of the table model, or from another ball. A hanging ball is captured.
class VXPendulumBallConstraint : public VXTargetClass<VXPendulumBallConstraint, VXTarget> {
 public:
  std::int32_t Attached = 0;
  VXStr geometry;
  VXBall* ballCenter = nullptr;
  float minLength = 1.0f;
  float maxLength = 1.0f;

  static void DescribeType(VXTypeBuilder<VXPendulumBallConstraint>& type);
  VXPendulumBallConstraint();
  ~VXPendulumBallConstraint() override;

  void InitializeGeometry() override;
  void Initialize() override { Attached = 0; }
  void Reset() override;
  void PreLoad() override;
  bool PostLoad() override;
  bool IsPropertySerializable(const VXPropertyDesc& property) override;
  void DestroyGeometry() override { mConstraint.reset(); }

  // A ball naming no physics ball, or already holding four constraints, is
  // not attached.
  void Onattach(const std::int64_t& ball);
  void Ondetach(const std::int64_t& ball);
  void Onreset() { Reset(); }
  const Physics::PendulumBallConstraint* GetConstraint() const { return mConstraint.get(); }

 private:
  bool HotseatSaveMode() const;
  bool Hang(std::int64_t ball);

  std::unique_ptr<Physics::PendulumBallConstraint> mConstraint;
};

// "SlowBox", "ArcadeFX"'s ball "Ball", "PendulumBallConstraint", then
// "RawVelocityController" and "Explosion".
void RegisterBallTypes();
