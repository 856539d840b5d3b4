#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "jy/core/String.h"

namespace Jy {
class EffectMaterial;
}

// Cross-fades two textures on one material: each Update moves the blend a
// twentieth of the way in its direction (a whole fade takes 20 frames,
// whatever their length). The material pairs its texture parameters 4, 2
// and 3 with the weights in parameters 5, 6 and 7: A weighs f, B 1 - f.
class cTextureBlender {
 public:
  static constexpr float kStep = 0.05f;
  static constexpr std::int32_t kTextureA = 4;
  static constexpr std::int32_t kTextureB = 2;
  static constexpr std::int32_t kTextureA2 = 3;
  static constexpr std::int32_t kWeightA = 5;
  static constexpr std::int32_t kWeightB = 6;
  static constexpr std::int32_t kWeightNone = 7;
  // The package the textures come from.
  static constexpr const char* kTextureKey = "gui.jyp|%n";

  cTextureBlender() = default;
  virtual ~cTextureBlender();
  cTextureBlender(const cTextureBlender&) = delete;
  cTextureBlender& operator=(const cTextureBlender&) = delete;

  // The material driven (not owned); null drives nothing.
  void SetMaterial(Jy::EffectMaterial* material) { mMaterial = material; }
  // The texture from the GUI package: the registry's when it has it, else
  // read and registered. False, logged, when it cannot be loaded: the
  // handle is then empty and the blend shows the other texture.
  static bool LoadTextureTo(cGUIJYTexture& texture, const Jy::PureString& file);
  bool LoadTextureA(const Jy::PureString& file) { return LoadTextureTo(mTextureA, file); }
  bool LoadTextureB(const Jy::PureString& file) { return LoadTextureTo(mTextureB, file); }
  // -1 towards B, +1 towards A.
  void SetDirection(float direction) { mDirection = direction; }
  void Update();
  // The material's textures cleared and both released; the blend and the
  // direction stay.
  void Destroy();

  float GetValue() const { return mValue; }
  float GetDirection() const { return mDirection; }
  Jy::EffectMaterial* GetMaterial() const { return mMaterial; }
  const cGUIJYTexture& GetTextureA() const { return mTextureA; }
  const cGUIJYTexture& GetTextureB() const { return mTextureB; }

 private:
  Jy::EffectMaterial* mMaterial = nullptr;
  float mValue = 1.0f;
  float mDirection = -1.0f;
  cGUIJYTexture mTextureA;
  cGUIJYTexture mTextureB;
};
