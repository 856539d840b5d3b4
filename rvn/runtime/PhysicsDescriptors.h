#pragma once

#include <cstdint>

#include "rvn/sound/SampleBase.h"
#include "table/physics/Material.h"
#include "table/physics/Scene.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"

namespace Physics {
class Scene;
}
class Table;

// One surface material of the table: how a ball bounces and slides on it,
// and how a hit and rolling on it sound. Read once, when the running table
// initialises; nothing of it is saved.
class MaterialPhysicsDescriptor : public VXTargetClass<MaterialPhysicsDescriptor, VXTarget> {
 public:
  VXStr collisionParticleFxName;
  float collisionParticleThresholdVelocity = 0.0f;
  float RestitutionCoefficient = 0.15f;
  float StaticFriction = 0.12f;
  float KineticFriction = 0.1f;
  // The hit sounds (each may be none) and the rolling sound.
  SampleBase* ContactSound_A = nullptr;
  SampleBase* ContactSound_B = nullptr;
  SampleBase* ContactSound_C = nullptr;
  SampleBase* RollingSfx = nullptr;
  float SfxMinVelocity = 0.05f;
  float SfxMaxVelocity = 2.0f;
  float SfxMinVolume = 0.05f;
  float RollingSfxVelocityDotNormalMax = 0.05f;
  float RollingSfxMinVelocity = 0.2f;
  float RollingSfxVolumeDelta = 1.0f;
  float RollingSfxMaxVolume = 0.6f;
  float RollingSfxPitchOffset = -0.4f;
  float RollingSfxPitchMultiplier = 0.8f;
  float RollingSfxContactNormalYMax = -0.5f;
  float RollingSfxDecayCounter = 100.0f;
  // The number of the physics material this descriptor fills; -1 while no
  // slot of the table's physics descriptor refers to it.
  std::int32_t materialIndex = -1;

  static void DescribeType(VXTypeBuilder<MaterialPhysicsDescriptor>& type);
};

// The wave indices of a material's sounds (Physics::noSfx where none).
struct MaterialSounds {
  Physics::Sfx contact[3] = {Physics::noSfx, Physics::noSfx, Physics::noSfx};
  Physics::Sfx rolling = Physics::noSfx;
};

// The waves of the descriptor's samples (given when the samples' files
// were queued).
MaterialSounds SoundsOf(const MaterialPhysicsDescriptor& descriptor);

// Fills one physics material record from a descriptor and its sounds: the
// response always; the hit-sound speeds and volume only when a contact sound
// is set (else the record's keep theirs); the rolling fields only with a
// rolling sound, its decay count rounded half up and truncated toward zero.
void FillMaterialRecord(const MaterialPhysicsDescriptor& descriptor, const MaterialSounds& sounds,
                        Physics::MaterialProperties& record);

class VXObjectPVPMaterialPhysicsDescriptor : public VXObjectPVP<MaterialPhysicsDescriptor> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("MaterialPhysicsDescriptor"); }
  VXStr GetDefinition(std::int32_t) override {
    return VXStr::Ref("ObjectSelector(MaterialPhysicsDescriptor,True)");
  }
};

// The table's single physics descriptor: the node that gives gravity its
// direction, the nineteen material slots that give the collision meshes'
// material numbers 2 to 20 their meaning, the substep length, the iteration
// counts of the collision passes and the ball impact that vibrates the pad.
class TablePyhicsDescriptor : public VXTargetClass<TablePyhicsDescriptor, VXTarget> {
 public:
  static constexpr std::int32_t kSlotCount = 19;
  static constexpr float kDefaultPhysicsSlice = Physics::defaultMaximumStep;

  VXStr gravity;
  // The material slots, numbered 2 to 20 in this order.
  MaterialPhysicsDescriptor* Plastic = nullptr;
  MaterialPhysicsDescriptor* Rubber = nullptr;
  MaterialPhysicsDescriptor* Arms = nullptr;
  MaterialPhysicsDescriptor* Glass = nullptr;
  MaterialPhysicsDescriptor* Metal = nullptr;
  MaterialPhysicsDescriptor* BluntPlastic = nullptr;
  MaterialPhysicsDescriptor* BluntRubber = nullptr;
  MaterialPhysicsDescriptor* BluntMetal = nullptr;
  MaterialPhysicsDescriptor* Blunt = nullptr;
  MaterialPhysicsDescriptor* Wood = nullptr;
  MaterialPhysicsDescriptor* BluntWood = nullptr;
  MaterialPhysicsDescriptor* RampPlastic = nullptr;
  MaterialPhysicsDescriptor* RampMetal = nullptr;
  MaterialPhysicsDescriptor* SuperRubber = nullptr;
  MaterialPhysicsDescriptor* SpecMat1 = nullptr;
  MaterialPhysicsDescriptor* SpecMat2 = nullptr;
  MaterialPhysicsDescriptor* SpecMat3 = nullptr;
  MaterialPhysicsDescriptor* SpecMat4 = nullptr;
  MaterialPhysicsDescriptor* SpecMat5 = nullptr;
  float PhysicsSlice = kDefaultPhysicsSlice;
  std::int64_t NSnappingIterations = 3;
  std::int64_t NBluntIterations = 3;
  std::int64_t NSeparationIterations = 3;
  float BallCollisionNudgeLimit = 1.5f;

  static void DescribeType(VXTypeBuilder<TablePyhicsDescriptor>& type);

  // Numbers the material slots from 2 in registration order (every slot takes
  // a number, empty or not) and fills the scene's record of each slot that
  // holds a descriptor; the descriptor keeps the number of the last slot
  // that refers to it.
  void SetPhysicsParameters(Physics::Scene& scene);

  // The substep length the host takes: a slice that is not positive and
  // finite keeps the default.
  float EffectiveSlice() const;
  // Gravity node (when named), substep length and iteration counts (narrowed
  // to 32 bits, negatives 0) into the table host. False when the gravity node
  // is missing from the table model.
  bool InitPhysics(Table& host) const;
};

// Registers the runtime's script types in their fixed order.
void RegisterRuntimeTypes();
