#pragma once

// Surface materials and ball pairs: how a hit responds and sounds. Material
// numbers 0 ("no physics") and 1 ("sensor") are reserved; the table's
// material descriptors fill the entries from 2 upward.

#include <cmath>
#include <cstdint>

namespace Physics {

// A registered sound of the sound manager; -1 is none.
using Sfx = std::int32_t;
inline constexpr Sfx noSfx = -1;

inline constexpr std::int32_t materialCount = 32;
inline constexpr std::int32_t materialNoPhysics = 0;
inline constexpr std::int32_t materialSensor = 1;
inline constexpr std::int32_t firstSolidMaterial = 2;
// Ball materials are 0 to 3; the pair table is indexed a + 4 * b.
inline constexpr std::int32_t ballMaterialCount = 4;
inline constexpr std::int32_t ballPairCount = ballMaterialCount * ballMaterialCount;
inline constexpr std::int32_t maxContactSounds = 16;

// 1 / (max − min), 0 when the two speeds differ by at most 1e-10: every hit
// above the minimum then sounds at the minimum volume.
inline float soundRangeReciprocal(float minVelocity, float maxVelocity) {
  const float range = maxVelocity - minVelocity;
  return std::fabs(range) > 1.0e-10f ? 1.0f / range : 0.0f;
}

struct MaterialProperties {
  std::int32_t index = 0;
  float RestitutionCoefficient = 0.0f;
  float StaticFriction = 0.0f;
  float KineticFriction = 0.0f;
  // A hit sounds above the minimum speed, at full volume from the maximum;
  // 1000 and 2000 keep a material silent until the table sets it.
  float SfxMinVelocity = 1000.0f;
  // 1 / (SfxMaxVelocity - SfxMinVelocity), 0 when the two (nearly) coincide.
  float sfxRangeReciprocal = 0.0f;
  float SfxMinVolume = 0.0f;
  float RollingSfxVelocityDotNormalMax = 0.0f;
  float RollingSfxMinVelocity = 0.0f;
  float RollingSfxVolumeDelta = 0.0f;
  float RollingSfxMaxVolume = 0.0f;
  float RollingSfxPitchOffset = 0.0f;
  float RollingSfxPitchMultiplier = 0.0f;
  float RollingSfxContactNormalYMax = 0.0f;
  std::int32_t RollingSfxDecayCounter = 0;
  Sfx contactSounds[maxContactSounds] = {};
  std::int32_t contactSoundCount = 0;
  Sfx RollingSfx = noSfx;
  float SfxMaxVelocity = 2000.0f;

  // Sets both hit-sound speeds and the reciprocal of their range.
  void setSfxVelocities(float minVelocity, float maxVelocity) {
    SfxMinVelocity = minVelocity;
    SfxMaxVelocity = maxVelocity;
    sfxRangeReciprocal = soundRangeReciprocal(minVelocity, maxVelocity);
  }
};

// Response and sounds of a hit between balls of two materials.
struct BallPairProperties {
  float restitution = 0.9f;
  float SfxMinVelocity = 0.0f;
  float SfxMaxVelocity = 1.0f;
  float SfxMinVolume = 0.0f;
  Sfx sounds[maxContactSounds] = {};
  std::int32_t soundCount = 0;

  float rangeReciprocal() const { return soundRangeReciprocal(SfxMinVelocity, SfxMaxVelocity); }
};

}  // namespace Physics
