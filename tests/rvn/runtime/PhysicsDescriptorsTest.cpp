/*
 * Checks the physics descriptors. TablePyhicsDescriptor holds named material slots that point at
 * MaterialPhysicsDescriptor objects. SetPhysicsParameters copies each referenced descriptor into
 * the matching record of a Physics::Scene and stores the slot index on the descriptor.
 * FillMaterialRecord does the copy for one record, including sounds and rolling decay, and
 * EffectiveSlice guards the physics time step. Tables here are built from script text alone.
 */
#include "rvn/runtime/PhysicsDescriptors.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "rvn/runtime/VXTable.h"

namespace {

class PhysicsDescriptorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDotMatrixTypes();
    RegisterRuntimeTypes();
  }
  // A script-only table of descriptors "m1", "m2" and "physics" with the lines.
  std::unique_ptr<VXTable> Load(const std::string& lines) {
    // The type table makes the material descriptor type 0 and the table descriptor type 1, which
    // the obj calls use; the caller's lines are appended to build.
    const std::string text =
        "setupTypeTable([\n    \"MaterialPhysicsDescriptor\",\n    \"TablePyhicsDescriptor\",\n])\n"
        "bd = \"T\"\ndef build():\nm1 = obj(0, \"Table.m1\")\nm2 = obj(0, \"Table.m2\")\n"
        "physics = obj(1, \"Table.physics\")\n" +
        lines;
    auto table = std::make_unique<VXTable>(64, 10, 0, nullptr);
    Jy::MemoryInputStream stream(text.data(), static_cast<std::int32_t>(text.size()));
    EXPECT_TRUE(table->LoadScriptText(stream));
    return table;
  }
  template <class T>
  static T* Find(VXTable& table, const char* name) {
    return static_cast<T*>(table.FindObjectByShortID(VXStr::Ref(name)));
  }
};

// Compares only the fields a material's response depends on here, not its index, so a record left
// alone matches the scene's defaults.
bool SameResponse(const Physics::MaterialProperties& a, const Physics::MaterialProperties& b) {
  return a.RestitutionCoefficient == b.RestitutionCoefficient && a.StaticFriction == b.StaticFriction &&
         a.KineticFriction == b.KineticFriction && a.SfxMinVelocity == b.SfxMinVelocity &&
         a.contactSoundCount == b.contactSoundCount && a.RollingSfx == b.RollingSfx;
}

TEST_F(PhysicsDescriptorsTest, OnlyTheReferencedSlotsFillTheirRecordsFromMaterialTwoOn) {
  std::unique_ptr<VXTable> table = Load(
      "m1.RestitutionCoefficient = 0.5\nm1.StaticFriction = 0.25\n"
      "physics.Rubber = m1\n");
  auto& physics = *Find<TablePyhicsDescriptor>(*table, "physics");
  // A fresh scene supplies the per-material defaults that the untouched records are compared with.
  Physics::Scene defaults;
  Physics::Scene scene;
  physics.SetPhysicsParameters(scene);
  EXPECT_EQ(scene.materials[3].RestitutionCoefficient, 0.5f);
  EXPECT_EQ(scene.materials[3].StaticFriction, 0.25f);
  EXPECT_EQ(scene.materials[3].KineticFriction, 0.1f);
  EXPECT_EQ(scene.materials[3].index, 3);
  for (std::int32_t i = 0; i < Physics::materialCount; ++i) {
    if (i != 3) {
      EXPECT_TRUE(SameResponse(scene.materials[i], defaults.materials[i])) << i;
    }
  }
  EXPECT_EQ(Find<MaterialPhysicsDescriptor>(*table, "m1")->materialIndex, 3);
  // m2 sits in no slot, so its index stays -1.
  EXPECT_EQ(Find<MaterialPhysicsDescriptor>(*table, "m2")->materialIndex, -1);
  // No contact sound: the hit-sound speeds stay silent.
  EXPECT_EQ(scene.materials[3].SfxMinVelocity, 1000.0f);
  EXPECT_EQ(scene.materials[3].SfxMaxVelocity, 2000.0f);
  EXPECT_EQ(scene.materials[3].contactSoundCount, 0);
}

TEST_F(PhysicsDescriptorsTest, OneDescriptorInTwoSlotsFillsBothAndKeepsTheLaterNumber) {
  // m1 fills Plastic (record 2) and Glass (record 5), and the later slot, 5, is the index stored
  // on m1. SpecMat5 is record 20, where m2, with nothing set, gives a restitution of 0.15.
  std::unique_ptr<VXTable> table =
      Load("m1.KineticFriction = 0.3\nphysics.Plastic = m1\nphysics.Glass = m1\nphysics.SpecMat5 = m2\n");
  Physics::Scene scene;
  Find<TablePyhicsDescriptor>(*table, "physics")->SetPhysicsParameters(scene);
  EXPECT_EQ(scene.materials[2].KineticFriction, 0.3f);
  EXPECT_EQ(scene.materials[5].KineticFriction, 0.3f);
  EXPECT_EQ(Find<MaterialPhysicsDescriptor>(*table, "m1")->materialIndex, 5);
  EXPECT_EQ(Find<MaterialPhysicsDescriptor>(*table, "m2")->materialIndex, 20);
  EXPECT_EQ(scene.materials[20].RestitutionCoefficient, 0.15f);
}

TEST_F(PhysicsDescriptorsTest, SoundsFillTheirFieldsOnlyWhenSet) {
  MaterialPhysicsDescriptor d;
  d.SfxMinVelocity = 0.5f;
  d.SfxMaxVelocity = 2.5f;
  d.SfxMinVolume = 0.3f;
  struct Case {
    MaterialSounds sounds;
    std::int32_t count;
    float minVelocity;
    float reciprocal;
    Physics::Sfx rolling;
  };
  // The velocity range 0.5 to 2.5 gives a reciprocal of 1 / (2.5 - 0.5) = 0.5. Only set sound
  // slots are counted. With none, the record takes the silent speed 1000, a reciprocal of 0 and no
  // minimum volume, while the rolling sound is still copied.
  const Case cases[] = {
      {{{Physics::noSfx, 9, Physics::noSfx}, Physics::noSfx}, 1, 0.5f, 0.5f, Physics::noSfx},
      {{{4, 5, 6}, 11}, 3, 0.5f, 0.5f, 11},
      {{{Physics::noSfx, Physics::noSfx, Physics::noSfx}, 11}, 0, 1000.0f, 0.0f, 11},
  };
  for (const Case& c : cases) {
    Physics::MaterialProperties record;
    FillMaterialRecord(d, c.sounds, record);
    EXPECT_EQ(record.contactSoundCount, c.count);
    EXPECT_EQ(record.SfxMinVelocity, c.minVelocity);
    EXPECT_EQ(record.sfxRangeReciprocal, c.reciprocal);
    EXPECT_EQ(record.RollingSfx, c.rolling);
    EXPECT_EQ(record.SfxMinVolume, c.count > 0 ? 0.3f : 0.0f);
  }
  Physics::MaterialProperties single;
  FillMaterialRecord(d, {{Physics::noSfx, 9, Physics::noSfx}, Physics::noSfx}, single);
  // The one set sound, given in the middle slot, is stored in the first.
  EXPECT_EQ(single.contactSounds[0], 9);
  EXPECT_EQ(single.SfxMaxVelocity, 2.5f);

  // With an empty velocity range the reciprocal is 0, so nothing divides by zero.
  d.SfxMaxVelocity = d.SfxMinVelocity;
  Physics::MaterialProperties flat;
  FillMaterialRecord(d, {{1, Physics::noSfx, Physics::noSfx}, Physics::noSfx}, flat);
  EXPECT_EQ(flat.sfxRangeReciprocal, 0.0f);
}

TEST_F(PhysicsDescriptorsTest, TheRollingDecayCountRoundsHalfUpAndTruncatesTowardZero) {
  struct Case {
    float counter;
    std::int32_t handed;
  };
  // The counter has 0.5 added and is then truncated toward zero: 2.5 gives 3, -0.7 gives -0.2 and
  // so 0, and -3.0 gives -2.5 and so -2. NaN gives 0, and out-of-range values saturate at the
  // int32 limits.
  const Case cases[] = {{100.0f, 100},
                        {2.5f, 3},
                        {-0.7f, 0},
                        {-3.0f, -2},
                        {std::numeric_limits<float>::quiet_NaN(), 0},
                        {1e20f, std::numeric_limits<std::int32_t>::max()},
                        {-1e20f, std::numeric_limits<std::int32_t>::min()}};
  for (const Case& c : cases) {
    MaterialPhysicsDescriptor d;
    d.RollingSfxDecayCounter = c.counter;
    d.RollingSfxMaxVolume = 0.9f;
    Physics::MaterialProperties record;
    FillMaterialRecord(d, {{Physics::noSfx, Physics::noSfx, Physics::noSfx}, 3}, record);
    EXPECT_EQ(record.RollingSfxDecayCounter, c.handed) << c.counter;
    EXPECT_EQ(record.RollingSfxMaxVolume, 0.9f);
  }
}

TEST_F(PhysicsDescriptorsTest, TheSliceMustBePositiveAndFiniteAndStepsAFrameInItsSubsteps) {
  struct Case {
    float slice;
    float effective;
    std::int32_t substeps;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // A slice that is zero, negative, infinite or NaN falls back to 0.0012. Substeps for a 1/60
  // frame round up: 0.01667 / 0.0012 = 13.9 gives 14, and 0.01667 / 0.004 = 4.2 gives 5.
  const Case cases[] = {{0.0012f, 0.0012f, 14}, {0.004f, 0.004f, 5},
                        {0.0f, 0.0012f, 14},    {-0.01f, 0.0012f, 14},
                        {inf, 0.0012f, 14},     {std::numeric_limits<float>::quiet_NaN(), 0.0012f, 14}};
  for (const Case& c : cases) {
    TablePyhicsDescriptor physics;
    physics.PhysicsSlice = c.slice;
    EXPECT_EQ(physics.EffectiveSlice(), c.effective) << c.slice;
    EXPECT_EQ(Physics::substepCount(1.0f / 60, physics.EffectiveSlice()), c.substeps) << c.slice;
  }
}

TEST_F(PhysicsDescriptorsTest, TheVocabularyHasItsDefaultsAndSavesNothing) {
  std::unique_ptr<VXTable> table = Load("");
  auto* physics = Find<TablePyhicsDescriptor>(*table, "physics");
  EXPECT_EQ(physics->PhysicsSlice, 0.0012f);
  EXPECT_EQ(physics->NSnappingIterations, 3);
  EXPECT_EQ(physics->BallCollisionNudgeLimit, 1.5f);
  const VXTargetDesc* desc = physics->GetDesc();
  std::int32_t slots = 0;
  // No property of either descriptor is saved, and the material-typed properties of the table
  // descriptor number exactly kSlotCount.
  for (const VXPropertyDesc& p : desc->properties) {
    EXPECT_EQ(p.flags & VXPropertyDesc::kSaved, 0) << p.name.data;
    if (VXCompareStr(p.signature, VXStr::Ref("MaterialPhysicsDescriptor")) == 0) ++slots;
  }
  EXPECT_EQ(slots, TablePyhicsDescriptor::kSlotCount);
  for (const VXPropertyDesc& p : Find<MaterialPhysicsDescriptor>(*table, "m1")->GetDesc()->properties) {
    EXPECT_EQ(p.flags & VXPropertyDesc::kSaved, 0) << p.name.data;
  }
}

}  // namespace
