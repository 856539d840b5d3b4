#include "gui/GUIJYTexture.h"

#include "gui/GUI.h"
#include "jy/base/Fatal.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/Texture.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/TransformableMesh.h"

namespace {

bool isPath(const Jy::PureString& name) {
  for (std::int32_t i = 0; i < name.length; ++i) {
    if (name[i] == '/' || name[i] == '\\' || name[i] == '|') return true;
  }
  return false;
}

// The surface's effect material and the index of its texture sampler, or
// null.
Jy::EffectMaterial* findSamplerMaterial(Jy::Fp::Space* node, std::int32_t surface, std::int32_t& index) {
  if (node == nullptr || !node->isInstanceOf(Jy::Fp::Transformable_Mesh::staticTypeInfo())) return nullptr;
  Jy::Fp::Mesh* mesh = static_cast<Jy::Fp::Transformable_Mesh*>(node)->mesh();
  if (mesh == nullptr || surface < 0 || surface >= mesh->nSurfaces()) return nullptr;
  Jy::Material* material = mesh->surface(surface).material();
  if (material == nullptr || !material->isInstanceOf(Jy::EffectMaterial::staticTypeInfo())) return nullptr;
  auto* effect = static_cast<Jy::EffectMaterial*>(material);
  index = effect->findParameterIndexByName(Jy::PureString(cGUIJYTexture::samplerName));
  if (index < 0 || effect->parameters[index].type != Jy::EffectMaterial::typeTexture) return nullptr;
  return effect;
}

// The same where a plane that is not one stops the program (the program's
// own GUI data; downloaded data is checked with IsPlane first).
Jy::EffectMaterial& samplerMaterial(Jy::Fp::Space* node, std::int32_t surface, std::int32_t& index) {
  Jy::EffectMaterial* material = findSamplerMaterial(node, surface, index);
  if (material == nullptr) JY_FATAL("a GUI texture's plane has no texture sampler");
  return *material;
}

}  // namespace

bool cGUIJYTexture::Create(const Jy::PureString& name, bool loadNow) {
  Jy::String path;
  if (name.length > 0 && isPath(name)) {
    path = name;
  } else {
    const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
    path.format("%n%n", holder != nullptr ? holder->GetGFxPath() : Jy::String(""), name);
  }
  if (!loadNow) {
    mIndex = Jy::bitmapRepository.addTexture(path, false);
    return true;
  }
  mIndex = Jy::bitmapRepository.findTexture(path);
  if (mIndex >= 0) {
    if (Jy::bitmapRepository.hasTexture(mIndex)) mTexture = Jy::bitmapRepository.texture(mIndex);
    return true;
  }
  Jy::Texture* loaded = Jy::BitmapLoader::sloadTexture(path, Jy::bitmapRepository.objectAllocator,
                                                       Jy::bitmapRepository.pixelAllocator);
  if (loaded == nullptr) return false;
  mIndex = Jy::bitmapRepository.add(*loaded, false);
  mTexture = loaded;
  return true;
}

void cGUIJYTexture::CreateRef(Jy::Fp::Space* node, std::int32_t surface) {
  std::int32_t index = -1;
  Jy::EffectMaterial& material = samplerMaterial(node, surface, index);
  mTexture = material.parameters[index].texture.get();
}

bool cGUIJYTexture::IsPlane(Jy::Fp::Space* node, std::int32_t surface) {
  std::int32_t index = -1;
  return findSamplerMaterial(node, surface, index) != nullptr;
}

void cGUIJYTexture::SetPlane(Jy::Fp::Space* node, std::int32_t surface) const {
  std::int32_t index = -1;
  Jy::EffectMaterial& material = samplerMaterial(node, surface, index);
  material.setParameterValue(index, mTexture.get());
}

void cGUIJYTexture::Upload(Jy::GraphicsContext* context) {
  if (mUploaded) return;
  if (mTexture.get() == nullptr && mIndex >= 0 && Jy::bitmapRepository.hasTexture(mIndex))
    mTexture = Jy::bitmapRepository.texture(mIndex);
  if (mTexture.get() == nullptr || context == nullptr) return;
  mTexture->upload(*context, false);
  mContext = context;
  mUploaded = true;
}

void cGUIJYTexture::Destroy() {
  if (Jy::Texture* held = mTexture.get()) {
    if (mUploaded && mContext != nullptr) held->removeFrom(*mContext);
    // This handle and the registry are the last holders: the file texture
    // leaves the registry with its last handle.
    if (held->referenceCount == 2 && mIndex >= 0 && Jy::bitmapRepository.hasTexture(mIndex) &&
        Jy::bitmapRepository.texture(mIndex) == held)
      Jy::bitmapRepository.remove(*held);
    mTexture = nullptr;
  }
  mUploaded = false;
  mContext = nullptr;
  mIndex = -1;
}
