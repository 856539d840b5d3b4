#include "menu/screens/TextureBlender.h"

#include "gui/GUILog.h"
#include "jy/scene/EffectMaterial.h"

cTextureBlender::~cTextureBlender() {
  mTextureA.Destroy();
  mTextureB.Destroy();
}

bool cTextureBlender::LoadTextureTo(cGUIJYTexture& texture, const Jy::PureString& file) {
  texture.Destroy();
  // A plain name lies in the GUI's graphics package ("gui.jyp|"), where the
  // registry shares it with every other user of the file.
  if (!texture.Create(file, true)) {
    JY_LOG(log_gui, Jy::logWarning, "tutorial: the texture %n cannot be loaded; the blend shows the other",
           file);
    return false;
  }
  texture.Upload();
  return true;
}

namespace {

// A texture parameter of the material at that index; the material's own
// data may lack it.
bool IsTextureParameter(const Jy::EffectMaterial& material, std::int32_t index) {
  return index >= 0 && index < material.parameters.count &&
         material.parameters[index].type == Jy::EffectMaterial::typeTexture;
}

void SetTexture(Jy::EffectMaterial& material, std::int32_t index, Jy::Texture* texture) {
  if (IsTextureParameter(material, index)) material.setParameterValue(index, texture);
}

}  // namespace

void cTextureBlender::Update() {
  mValue += mDirection * kStep;
  if (mValue < 0.0f) mValue = 0.0f;
  if (mValue > 1.0f) mValue = 1.0f;
  if (mMaterial == nullptr) return;
  // A texture that did not load leaves its parameter empty: the other one
  // carries the picture.
  SetTexture(*mMaterial, kTextureA, mTextureA.texture());
  SetTexture(*mMaterial, kTextureB, mTextureB.texture());
  SetTexture(*mMaterial, kTextureA2, mTextureA.texture());
  const bool hasA = mTextureA.texture() != nullptr;
  const bool hasB = mTextureB.texture() != nullptr;
  const float a = hasA && hasB ? mValue : (hasA ? 1.0f : 0.0f);
  // Each weight is written (and the material marked changed) only when it
  // differs.
  mMaterial->animatableSet(kWeightA, a);
  mMaterial->animatableSet(kWeightB, 1.0f - a);
  mMaterial->animatableSet(kWeightNone, 0.0f);
}

void cTextureBlender::Destroy() {
  if (mMaterial != nullptr) {
    for (const std::int32_t index : {kTextureA, kTextureB, kTextureA2})
      SetTexture(*mMaterial, index, nullptr);
  }
  mTextureA.Destroy();
  mTextureB.Destroy();
}
