/*
 * Registers the script properties of the material and table physics descriptors, then turns them
 * into the physics scene's material records and the table host's step settings.
 * SetPhysicsParameters walks the table descriptor's material properties in their registration
 * order and numbers them. For each slot that holds a descriptor, it gathers the sample waves
 * through SoundsOf and writes them, with the bounce and friction values, into the scene's record
 * through FillMaterialRecord. InitPhysics separately hands the host the gravity node, the substep
 * length checked by EffectiveSlice and the iteration counts clamped by Narrow.
 */
#include "rvn/runtime/PhysicsDescriptors.h"

#include <cmath>
#include <limits>

#include "table/Table.h"

// Each provider default here equals the matching field initializer in the header.
void MaterialPhysicsDescriptor::DescribeType(VXTypeBuilder<MaterialPhysicsDescriptor>& type) {
  using M = MaterialPhysicsDescriptor;
  type.Name("MaterialPhysicsDescriptor");
  type.Property<&M::collisionParticleFxName>("collisionParticleFxName", VX_PROVIDER(VXStringPVP, ""), 0);
  type.Property<&M::collisionParticleThresholdVelocity>("collisionParticleThresholdVelocity",
                                                        VX_PROVIDER(VXFloatPVP, 0.0f), 0);
  type.Property<&M::RestitutionCoefficient>("RestitutionCoefficient", VX_PROVIDER(VXFloatPVP, 0.15f), 0);
  type.Property<&M::StaticFriction>("StaticFriction", VX_PROVIDER(VXFloatPVP, 0.12f), 0);
  type.Property<&M::KineticFriction>("KineticFriction", VX_PROVIDER(VXFloatPVP, 0.1f), 0);
  type.Property<&M::ContactSound_A>("ContactSound_A", VX_PROVIDER(VXObjectPVPSampleBase, nullptr), 0);
  type.Property<&M::ContactSound_B>("ContactSound_B", VX_PROVIDER(VXObjectPVPSampleBase, nullptr), 0);
  type.Property<&M::ContactSound_C>("ContactSound_C", VX_PROVIDER(VXObjectPVPSampleBase, nullptr), 0);
  type.Property<&M::SfxMinVelocity>("SfxMinVelocity", VX_PROVIDER(VXFloatPVP, 0.05f), 0);
  type.Property<&M::SfxMaxVelocity>("SfxMaxVelocity", VX_PROVIDER(VXFloatPVP, 2.0f), 0);
  type.Property<&M::SfxMinVolume>("SfxMinVolume", VX_PROVIDER(VXFloatPVP, 0.05f), 0);
  type.Property<&M::RollingSfx>("RollingSfx", VX_PROVIDER(VXObjectPVPSampleBase, nullptr), 0);
  type.Property<&M::RollingSfxVelocityDotNormalMax>("RollingSfxVelocityDotNormalMax",
                                                    VX_PROVIDER(VXFloatPVP, 0.05f), 0);
  type.Property<&M::RollingSfxMinVelocity>("RollingSfxMinVelocity", VX_PROVIDER(VXFloatPVP, 0.2f), 0);
  type.Property<&M::RollingSfxVolumeDelta>("RollingSfxVolumeDelta", VX_PROVIDER(VXFloatPVP, 1.0f), 0);
  type.Property<&M::RollingSfxMaxVolume>("RollingSfxMaxVolume", VX_PROVIDER(VXFloatPVP, 0.6f), 0);
  type.Property<&M::RollingSfxPitchOffset>("RollingSfxPitchOffset", VX_PROVIDER(VXFloatPVP, -0.4f), 0);
  type.Property<&M::RollingSfxPitchMultiplier>("RollingSfxPitchMultiplier", VX_PROVIDER(VXFloatPVP, 0.8f), 0);
  type.Property<&M::RollingSfxContactNormalYMax>("RollingSfxContactNormalYMax",
                                                 VX_PROVIDER(VXFloatPVP, -0.5f), 0);
  type.Property<&M::RollingSfxDecayCounter>("RollingSfxDecayCounter", VX_PROVIDER(VXFloatPVP, 100.0f), 0);
}

namespace {

// A material may leave any sound unset; a null sample maps to Physics::noSfx, which
// FillMaterialRecord then skips.
Physics::Sfx WaveOf(const SampleBase* sample) {
  return sample != nullptr ? sample->GetSfx() : Physics::noSfx;
}

}  // namespace

// Keeps the order A, B, C in contact, so the record's contact sounds are appended in that order.
MaterialSounds SoundsOf(const MaterialPhysicsDescriptor& d) {
  return {{WaveOf(d.ContactSound_A), WaveOf(d.ContactSound_B), WaveOf(d.ContactSound_C)},
          WaveOf(d.RollingSfx)};
}

void FillMaterialRecord(const MaterialPhysicsDescriptor& d, const MaterialSounds& sounds,
                        Physics::MaterialProperties& record) {
  record.RestitutionCoefficient = d.RestitutionCoefficient;
  record.StaticFriction = d.StaticFriction;
  record.KineticFriction = d.KineticFriction;
  // anyContact is set for every named hit sound, even one dropped because the record is full, so
  // the speeds and volume follow the descriptor whenever it names any hit sound.
  bool anyContact = false;
  for (const Physics::Sfx sound : sounds.contact) {
    if (sound == Physics::noSfx) continue;
    anyContact = true;
    // Appends after whatever the record already holds and drops sounds once contactSoundCount
    // reaches Physics::maxContactSounds. Example: a count of 0 and sounds A, noSfx, C give
    // contactSounds {A, C} and a count of 2.
    if (record.contactSoundCount < Physics::maxContactSounds) {
      record.contactSounds[record.contactSoundCount++] = sound;
    }
  }
  if (anyContact) {
    record.setSfxVelocities(d.SfxMinVelocity, d.SfxMaxVelocity);
    record.SfxMinVolume = d.SfxMinVolume;
  }
  // Without a rolling sound, every rolling field of the record, the decay counter included, keeps
  // its previous value.
  if (sounds.rolling == Physics::noSfx) return;
  record.RollingSfx = sounds.rolling;
  record.RollingSfxVelocityDotNormalMax = d.RollingSfxVelocityDotNormalMax;
  record.RollingSfxMinVelocity = d.RollingSfxMinVelocity;
  record.RollingSfxVolumeDelta = d.RollingSfxVolumeDelta;
  record.RollingSfxMaxVolume = d.RollingSfxMaxVolume;
  record.RollingSfxPitchOffset = d.RollingSfxPitchOffset;
  record.RollingSfxPitchMultiplier = d.RollingSfxPitchMultiplier;
  record.RollingSfxContactNormalYMax = d.RollingSfxContactNormalYMax;
  // A count outside the integers (or NaN) would be undefined to convert.
  const float count = d.RollingSfxDecayCounter + 0.5f;
  // Adding 0.5 and then truncating rounds halves up for positives: 100.0 becomes 100.5 and then
  // 100, and 2.5 becomes 3. A negative value moves toward zero instead: -3.7 becomes -3.2 and then
  // -3. This branch catches NaN, which fails every comparison and becomes 0, and values at or
  // below the int32 minimum, which clamp to it.
  if (!(count > -2147483648.0f)) {
    record.RollingSfxDecayCounter = count < 0.0f ? std::numeric_limits<std::int32_t>::min() : 0;
  } else if (!(count < 2147483648.0f)) {
    record.RollingSfxDecayCounter = std::numeric_limits<std::int32_t>::max();
  } else {
    record.RollingSfxDecayCounter = static_cast<std::int32_t>(count);
  }
}

namespace {

// Clamps a 64-bit script count into the int32 range, with negatives raised to 0: -1 gives 0,
// 5000000000 gives 2147483647 and 3 stays 3.
std::int32_t Narrow(std::int64_t count) {
  if (count < 0) return 0;
  if (count > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(count);
}

}  // namespace

// The order of the material properties here is the numbering order SetPhysicsParameters uses.
// Moving, inserting or removing one renumbers every later slot and so changes which scene record
// it fills.
void TablePyhicsDescriptor::DescribeType(VXTypeBuilder<TablePyhicsDescriptor>& type) {
  using T = TablePyhicsDescriptor;
  type.Name("TablePyhicsDescriptor");
  type.Property<&T::gravity>("gravity", VX_PROVIDER(VXStringPVP, ""), 0);
  type.Property<&T::Plastic>("Plastic", VX_PROVIDER(VXObjectPVPMaterialPhysicsDescriptor, nullptr), 0);
  type.Property<&T::Rubber>("Rubber", VX_PROVIDER(VXObjectPVPMaterialPhysicsDescriptor, nullptr), 0);
  type.Property<&T::Arms>("Arms", VX_PROVIDER(VXObjectPVPMaterialPhysicsDescriptor, nullptr), 0);
  type.Property<&T::Glass>("Glass", VX_PROVIDER(VXObjectPVPMaterialPhysicsDescriptor, nullptr), 0);
  type.Property<&T::Metal>("Metal", VX_PROVIDER(VXObjectPVPMaterialPhysicsDescriptor, nullptr), 0);
  type.Property<&T::BluntPlastic>("BluntPlastic", VX_PROVIDER(VXObjectPVPMaterialPhysicsDescriptor, nullptr),
                                  0);
  type.Property<&T::BluntRubber>("BluntRubber", VX_PROVIDER(VXObjectPVPMaterialPhysicsDescriptor, nullptr),
                                 0);
  type.Property<&T::BluntMetal>("BluntMetal", VX_PROVIDER(VXObjectPVPMaterialPhysicsDescriptor, nullptr), 0);
  type.Property<&T::Blunt>("Blunt", VX_PROVIDER(VXObjectPVPMaterialPhysicsDescriptor, nullptr), 0);
  type.Property<&T::Wood>("Wood", VX_PROVIDER(VXObjectPVPMaterialPhysicsDescriptor, nullptr), 0);
  type.Property<&T::BluntWood>("BluntWood", VX_PROVIDER(VXObjectPVPMaterialPhysicsDescriptor, nullptr), 0);
  type.Property<&T::RampPlastic>("RampPlastic", VX_PROVIDER(VXObjectPVPMaterialPhysicsDescriptor, nullptr),
                                 0);
  type.Property<&T::RampMetal>("RampMetal", VX_PROVIDER(VXObjectPVPMaterialPhysicsDescriptor, nullptr), 0);
  type.Property<&T::SuperRubber>("SuperRubber", VX_PROVIDER(VXObjectPVPMaterialPhysicsDescriptor, nullptr),
                                 0);
  type.Property<&T::SpecMat1>("SpecMat1", VX_PROVIDER(VXObjectPVPMaterialPhysicsDescriptor, nullptr), 0);
  type.Property<&T::SpecMat2>("SpecMat2", VX_PROVIDER(VXObjectPVPMaterialPhysicsDescriptor, nullptr), 0);
  type.Property<&T::SpecMat3>("SpecMat3", VX_PROVIDER(VXObjectPVPMaterialPhysicsDescriptor, nullptr), 0);
  type.Property<&T::SpecMat4>("SpecMat4", VX_PROVIDER(VXObjectPVPMaterialPhysicsDescriptor, nullptr), 0);
  type.Property<&T::SpecMat5>("SpecMat5", VX_PROVIDER(VXObjectPVPMaterialPhysicsDescriptor, nullptr), 0);
  type.Property<&T::PhysicsSlice>("PhysicsSlice", VX_PROVIDER(VXFloatPVP, kDefaultPhysicsSlice), 0);
  type.Property<&T::NSnappingIterations>("NSnappingIterations", VX_PROVIDER(VXInt64PVP, 3), 0);
  type.Property<&T::NBluntIterations>("NBluntIterations", VX_PROVIDER(VXInt64PVP, 3), 0);
  type.Property<&T::NSeparationIterations>("NSeparationIterations", VX_PROVIDER(VXInt64PVP, 3), 0);
  type.Property<&T::BallCollisionNudgeLimit>("BallCollisionNudgeLimit", VX_PROVIDER(VXFloatPVP, 1.5f), 0);
}

void TablePyhicsDescriptor::SetPhysicsParameters(Physics::Scene& scene) {
  // Material slots are recognised by their property's signature, the string
  // VXObjectPVPMaterialPhysicsDescriptor reports, so properties of other types take no number.
  const VXStr signature = VXStr::Ref("MaterialPhysicsDescriptor");
  const VXTargetDesc* desc = GetDesc();
  std::int32_t number = Physics::firstSolidMaterial;
  for (std::int32_t i = 0; i < desc->properties.count; ++i) {
    if (VXCompareStr(desc->properties[i].signature, signature) != 0) continue;
    // The number is taken before the null check, so an empty slot still uses up its number: with
    // Rubber empty, Arms keeps the number after Rubber's. Numbering starts at
    // Physics::firstSolidMaterial, and the loop stops at the first number that reaches
    // Physics::materialCount.
    const std::int32_t slot = number++;
    if (slot >= Physics::materialCount) break;
    // GetPropertyPointer gives the address of the field, and that field is itself a descriptor
    // pointer, hence the read through a pointer to a const pointer.
    MaterialPhysicsDescriptor* material =
        *static_cast<MaterialPhysicsDescriptor* const*>(GetPropertyPointer(static_cast<std::uint32_t>(i)));
    if (material == nullptr) continue;
    // A descriptor referred to by two slots fills both records and keeps the later slot's number
    // here.
    material->materialIndex = slot;
    FillMaterialRecord(*material, SoundsOf(*material), scene.materials[slot]);
  }
}

float TablePyhicsDescriptor::EffectiveSlice() const {
  // NaN, the infinities, zero and negatives fall back to kDefaultPhysicsSlice: a slice of 0 or
  // -0.01 gives the default, while 0.005 stays 0.005.
  return std::isfinite(PhysicsSlice) && PhysicsSlice > 0.0f ? PhysicsSlice : kDefaultPhysicsSlice;
}

bool TablePyhicsDescriptor::InitPhysics(Table& host) const {
  // An empty gravity name leaves the host's gravity alone. A name that setGravity rejects returns
  // false before any step or iteration setting is written.
  if (gravity.length > 0 && !host.setGravity(Jy::PureString(gravity.data, gravity.length))) return false;
  host.maximumStep = EffectiveSlice();
  host.physicsScene.maximumStep = host.maximumStep;
  // The int64 script counts go through Narrow, so a negative count gives 0 iterations.
  host.physicsScene.collisionIterations = Narrow(NSnappingIterations);
  host.physicsScene.contactIterations = Narrow(NBluntIterations);
  host.physicsScene.separationIterations = Narrow(NSeparationIterations);
  return true;
}
