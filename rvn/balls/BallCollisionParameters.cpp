/*
 * Writes one material pair's collision response into the host scene's ball-pair table. Apply
 * writes the same values into both ordered entries for the pair and adds this object's sound.
 * RemoveSound takes that sound out of the pair for the current materials. Each setter in the
 * header stores the new value and then runs RemoveSound followed by Apply.
 */
#include "rvn/balls/BallCollisionParameters.h"

#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"
#include "table/physics/Scene.h"

void BallCollisionParameters::DescribeType(VXTypeBuilder<BallCollisionParameters>& type) {
  using B = BallCollisionParameters;
  type.Name("BallCollisionParameters");
  type.Property<&B::material_0>("material_0", VX_PROVIDER(VXInt64PVP, 0));
  type.Property<&B::material_1>("material_1", VX_PROVIDER(VXInt64PVP, 0));
  type.Property<&B::RestitutionCoefficient>("RestitutionCoefficient", VX_PROVIDER(VXFloatPVP, 0.9f));
  type.Property<&B::SfxMinVelocity>("SfxMinVelocity", VX_PROVIDER(VXFloatPVP, 0.05f));
  type.Property<&B::SfxMaxVelocity>("SfxMaxVelocity", VX_PROVIDER(VXFloatPVP, 2.0f));
  type.Property<&B::SfxMinVolume>("SfxMinVolume", VX_PROVIDER(VXFloatPVP, 0.05f));
  type.Property<&B::collisionSfx>("collisionSfx", VX_PROVIDER(VXObjectPVPSampleBase, nullptr));
  type.Slot<&B::OnsetMaterial_0>("setMaterial_0");
  type.Slot<&B::OnsetMaterial_1>("setMaterial_1");
  type.Slot<&B::OnsetRestitutionCoefficient>("setRestitutionCoefficient");
  type.Slot<&B::OnsetSfxMinVelocity>("setSfxMinVelocity");
  type.Slot<&B::OnsetSfxMaxVelocity>("setSfxMaxVelocity");
  type.Slot<&B::OnsetSfxMinVolume>("setSfxMinVolume");
  type.Slot<&B::OnsetcollisionSfx>("setcollisionSfx");
}

Physics::Scene* BallCollisionParameters::PairScene() const {
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  PlayTable* host = table != nullptr ? table->GetHost() : nullptr;
  if (host == nullptr) return nullptr;
  // Material numbers index a ballMaterialCount-square table; a negative or too large number gives
  // null, so nothing is written.
  const auto inRange = [](std::int64_t m) { return m >= 0 && m < Physics::ballMaterialCount; };
  return inRange(material_0) && inRange(material_1) ? &host->physicsScene : nullptr;
}

void BallCollisionParameters::Apply() {
  Physics::Scene* scene = PairScene();
  if (scene == nullptr) return;
  const auto a = static_cast<std::int32_t>(material_0);
  const auto b = static_cast<std::int32_t>(material_1);
  // Both orders are written. With a count of 4, materials 1 and 2 fill entries 1+4*2=9 and
  // 2+4*1=6; equal materials write the same entry twice.
  for (const std::int32_t entry : {a + Physics::ballMaterialCount * b, b + Physics::ballMaterialCount * a}) {
    Physics::BallPairProperties& pair = scene->ballPairs[entry];
    pair.restitution = RestitutionCoefficient;
    pair.SfxMinVelocity = SfxMinVelocity;
    pair.SfxMaxVelocity = SfxMaxVelocity;
    pair.SfxMinVolume = SfxMinVolume;
  }
  // A full pair takes no further sound; a sample whose file was not found
  // has no sound to add.
  if (collisionSfx != nullptr && collisionSfx->GetSfx() != Physics::noSfx)
    scene->addBallSfx(a, b, collisionSfx->GetSfx());
}

void BallCollisionParameters::RemoveSound() {
  Physics::Scene* scene = PairScene();
  // Nothing is removed without a scene, a sample, or a sound found for that sample. Otherwise the
  // pair for the current materials loses this sample's sound id.
  if (scene == nullptr || collisionSfx == nullptr || collisionSfx->GetSfx() == Physics::noSfx) return;
  scene->removeBallSfx(static_cast<std::int32_t>(material_0), static_cast<std::int32_t>(material_1),
                       collisionSfx->GetSfx());
}
