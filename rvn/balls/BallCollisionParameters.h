#pragma once

#include <cstdint>

#include "rvn/sound/SampleBase.h"
#include "vornix/VXTargetClass.h"

namespace Physics {
class Scene;
}

template <>
struct VXPortType<SampleBase*> {
  static constexpr const char* kName = "PSampleBase";
};

// Fills one pair of the physics scene's ball-to-ball table: the response
// and the sounds of a hit between balls of material_0 and material_1, in
// either order. Material numbers outside 0..3 name no pair: nothing is
// written.
class BallCollisionParameters : public VXTargetClass<BallCollisionParameters, VXTarget> {
 public:
  std::int64_t material_0 = 0;
  std::int64_t material_1 = 0;
  float RestitutionCoefficient = 0.9f;
  float SfxMinVelocity = 0.05f;
  float SfxMaxVelocity = 2.0f;
  float SfxMinVolume = 0.05f;
  SampleBase* collisionSfx = nullptr;

  static void DescribeType(VXTypeBuilder<BallCollisionParameters>& type);

  // Writes the pair once every sample has its sound id.
  void Initialize() override { Apply(); }

  // Each stores its value and writes the current pair again; the pair's
  // copy of this object's sound is replaced, never doubled. Pairs written
  // under earlier materials keep what they got.
  void OnsetMaterial_0(const std::int64_t& value) { Change(material_0, value); }
  void OnsetMaterial_1(const std::int64_t& value) { Change(material_1, value); }
  void OnsetRestitutionCoefficient(const float& value) { Change(RestitutionCoefficient, value); }
  void OnsetSfxMinVelocity(const float& value) { Change(SfxMinVelocity, value); }
  void OnsetSfxMaxVelocity(const float& value) { Change(SfxMaxVelocity, value); }
  void OnsetSfxMinVolume(const float& value) { Change(SfxMinVolume, value); }
  void OnsetcollisionSfx(SampleBase* const& value) { Change(collisionSfx, value); }

 private:
  template <class T>
  void Change(T& field, const T& value) {
    field = value;
    RemoveSound();
    Apply();
  }
  // The host's scene with both materials in range, else null.
  Physics::Scene* PairScene() const;
  void Apply();
  void RemoveSound();
};
