#pragma once

// The native lamp: its brightness (level, 0 dark to 1 full) eased toward the
// power it is given and written into one parameter of the lamp's one or two
// effect materials. The table host binds it to its model node and to its own
// copies of the node's lamp materials; the host steps it every frame.

#include <cstdint>

#include "light/Light.h"

namespace Jy {
class EffectMaterial;
}

class Light1 : public Light {
 public:
  // The level last written is reset to this to force the next write.
  static constexpr float notApplied = -42.0f;

  Jy::EffectMaterial* material = nullptr;
  Jy::EffectMaterial* material2 = nullptr;
  std::int32_t parameter = -1;
  std::int32_t parameter2 = -1;
  // When set, the node is shown exactly while the level is not 0.
  bool autoHide = false;
  float onValue = 1.0f;
  float offValue = 0.0f;
  // Level units per second.
  float riseSpeed = 1.0f;
  float fallSpeed = 1.0f;
  float level = 0.0f;
  float appliedLevel = notApplied;

  // Drives the first of "additiveAmount", "amount" and "alpha" the material
  // has; a material with none of them stops the program.
  void setMaterial(Jy::EffectMaterial& first);
  void setMaterial(Jy::EffectMaterial& first, Jy::EffectMaterial& second);

  // Eases the level toward its controller's power and writes it when it
  // changed.
  void process(float dt) override;
  // Writes the level into the materials (and the node's visibility).
  void setPowerOnMaterial();
  // The level, a big-endian float; a load writes the materials at once.
  void saveState(Jy::OutputStream& stream) override;
  bool loadState(Jy::InputStream& stream) override;
};
