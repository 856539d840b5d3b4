/*
 * Implements the GUI texture handle and the texture object it can follow. A handle gets its
 * texture in one of three ways: by path through the engine's bitmap repository, by reference to an
 * existing texture or to a mesh surface's sampler, or from a TextureObject. Upload later takes a
 * still-missing texture from the object or the repository slot before sending it to the GUI's
 * context. Upload also links the handle's cResourceInterface into the graphics library's managed
 * list, and that list calls back into Upload and RemoveFrom after a context loss. Destroy undoes
 * all of this and takes a file texture out of the repository when the count shows only the handle
 * and the repository still hold it.
 */
#include "gui/GUIJYTexture.h"

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "jy/base/Fatal.h"
#include "jy/load/UploadRepository.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/Texture.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/TransformableMesh.h"

namespace {

// The surface's effect material and the index of its texture sampler, or
// null.
Jy::EffectMaterial* findSamplerMaterial(Jy::Fp::Space* node, std::int32_t surface, std::int32_t& index) {
  // Only a transformable-mesh node carries a mesh; any other node, or null, counts as no sampler.
  if (node == nullptr || !node->isInstanceOf(Jy::Fp::Transformable_Mesh::staticTypeInfo())) return nullptr;
  Jy::Fp::Mesh* mesh = static_cast<Jy::Fp::Transformable_Mesh*>(node)->mesh();
  // The surface must lie in 0 to nSurfaces()-1; on a mesh with 3 surfaces, 3 or -1 answers null.
  if (mesh == nullptr || surface < 0 || surface >= mesh->nSurfaces()) return nullptr;
  Jy::Material* material = mesh->surface(surface).material();
  if (material == nullptr || !material->isInstanceOf(Jy::EffectMaterial::staticTypeInfo())) return nullptr;
  auto* effect = static_cast<Jy::EffectMaterial*>(material);
  // The caller's index is written before the type check below, so it means something only when the
  // function returns non-null.
  index = effect->findParameterIndexByName(Jy::PureString(cGUIJYTexture::samplerName));
  // A parameter with the sampler's name but of another type counts as no sampler.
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

// ---------------------------------------------------------------- the resource

void cGUIJYTexture::cResourceInterface::OnUpload(Jy::GraphicsContext&) { mHandle.Upload(); }

// Both callbacks go back to the owning handle, so a lost and restored context runs the handle's
// own RemoveFrom and Upload.
void cGUIJYTexture::cResourceInterface::OnRemoveFrom(Jy::GraphicsContext&) { mHandle.RemoveFrom(); }

// ---------------------------------------------------------------- the handle

bool cGUIJYTexture::IsPath(const Jy::PureString& name) {
  // Any one separator makes a path: "icon.jyt" is looked up in the graphics folder, while
  // "gui.jyp|icon.jyt" is used as given.
  for (std::int32_t i = 0; i < name.length; ++i) {
    if (name[i] == '/' || name[i] == '\\' || name[i] == '|') return true;
  }
  return false;
}

cGUIJYTexture::cGUIJYTexture(const cGUIJYTexture& other)
    : mTexture(other.mTexture), mIndex(other.mIndex), mTextureObject(other.mTextureObject), mResource(*this) {
  // mUploaded, mContext and the resource link are not copied; the copy runs its own Upload to get
  // its own context and its own managed-list entry.
  if (other.mUploaded) Upload();
}

cGUIJYTexture::~cGUIJYTexture() { Destroy(); }

bool cGUIJYTexture::Create(const Jy::PureString& name, bool loadNow) {
  Jy::EmbeddedString<kPathCapacity> path;
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // With no holder yet, a bare name is used without a folder.
  const Jy::String folder =
      IsPath(name) ? Jy::String() : (holder != nullptr ? holder->GetGFxPath() : Jy::String());
  // Summed in 64 bits so the addition cannot overflow; a 250-character folder with a 7-character
  // name gives 257 and is refused.
  if (static_cast<std::int64_t>(folder.length) + name.length > kPathCapacity) {
    JY_LOG(log_gui, Jy::logError, "GUI texture \"%n%n\" refused: its path is longer than %n characters",
           folder, name, kPathCapacity);
    return false;
  }
  path.format("%n%n", folder, name);
  // Deferred load: the repository only records the path, and a later Upload takes the texture from
  // slot mIndex once it has been loaded.
  if (!loadNow) {
    mIndex = Jy::bitmapRepository.addTexture(path.view(), false);
    return true;
  }
  mIndex = Jy::bitmapRepository.findTexture(path.view());
  // A path already registered reuses its slot; if that slot has no texture yet, mTexture stays
  // null and Upload fills it later.
  if (mIndex >= 0) {
    if (Jy::bitmapRepository.hasTexture(mIndex)) mTexture = Jy::bitmapRepository.texture(mIndex);
    return true;
  }
  // Reads the file now with the repository's own allocators.
  Jy::Texture* loaded = Jy::BitmapLoader::sloadTexture(path.view(), Jy::bitmapRepository.objectAllocator,
                                                       Jy::bitmapRepository.pixelAllocator);
  // On a failed read, mIndex keeps findTexture's negative answer and nothing is bound.
  if (loaded == nullptr) return false;
  mIndex = Jy::bitmapRepository.add(*loaded, false);
  mTexture = loaded;
  return true;
}

void cGUIJYTexture::Create(const cGUIJYTexture& other) {
  // Returning early on self-copy matters, since Destroy would clear the fields that are about to
  // be copied.
  if (&other == this) return;
  Destroy();
  mIndex = other.mIndex;
  mTexture = other.mTexture;
}

void cGUIJYTexture::CreateRef(Jy::Texture* texture) {
  mTexture = texture;
  if (texture != nullptr) Upload();
}

void cGUIJYTexture::CreateRef(Jy::Fp::Space* node, std::int32_t surface) {
  std::int32_t index = -1;
  // samplerMaterial stops the program if the surface has no sampler, so downloaded data must pass
  // IsPlane before it reaches here.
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
  // The material receives the handle's texture as it is, null included.
  material.setParameterValue(index, mTexture.get());
}

void cGUIJYTexture::Set(const Jy::SharedPointer<TextureObject>& object) {
  // Held first: the object may be only this handle's.
  const Jy::SharedPointer<TextureObject> followed = object;
  Destroy();
  mTextureObject = followed;
  // If the producer has not set a texture yet, the handle stays empty; IsLoaded or Upload takes
  // the texture later.
  if (followed.get() != nullptr && followed->GetTexture() != nullptr) {
    mTexture = followed->GetTexture();
    Upload();
  }
}

void cGUIJYTexture::Upload() {
  // Repeated calls do nothing while uploaded; RemoveFrom clears the flag so that uploading can
  // happen again.
  if (mUploaded) return;
  // The texture object is tried first, then the repository slot; if neither yields a texture, the
  // handle is not registered either.
  if (mTexture.get() == nullptr) {
    if (mTextureObject.get() != nullptr) {
      mTexture = mTextureObject->GetTexture();
    } else if (mIndex >= 0 && Jy::bitmapRepository.hasTexture(mIndex)) {
      mTexture = Jy::bitmapRepository.texture(mIndex);
    }
    if (mTexture.get() == nullptr) return;
  }
  // Without an initialised GUI or a context, the handle is only registered, and mUploaded stays
  // false so a later call uploads.
  if (GUI::gGUI.IsInitialized()) {
    if (Jy::GraphicsContext* context = GUI::gGUI.GetParamHolder()->GetGraphicsContext()) {
      // A texture registered since the managers last grew needs its slot.
      Jy::bitmapRepository.updateBitmapManagers();
      mTexture->upload(*context, GUI::gGUI.FreesTexturesFromMainMemory());
      mContext = context;
      mUploaded = true;
    }
  }
  if (!mResource.isLinked()) {
    // The list would upload it again at once otherwise.
    mResource.SetUploaded(true);
    GUI::gGUI.GetGraphicsLib().AddManagedResource(mResource);
  }
}

void cGUIJYTexture::Upload(Jy::UploadRepository& repository) {
  // Unlike Upload(), this never consults the texture object.
  if (mTexture.get() == nullptr && mIndex >= 0 && Jy::bitmapRepository.hasTexture(mIndex))
    mTexture = Jy::bitmapRepository.texture(mIndex);
  if (mTexture.get() != nullptr) repository.add(*mTexture);
}

void cGUIJYTexture::RemoveFrom() {
  // Only a texture this handle uploaded is removed; a handle that never uploaded does nothing.
  if (mTexture.get() == nullptr || !mUploaded) return;
  if (mContext != nullptr) mTexture->removeFrom(*mContext);
  mContext = nullptr;
  mUploaded = false;
  // Taken from the object again at the next upload.
  if (mTextureObject.get() != nullptr) mTexture = nullptr;
}

void cGUIJYTexture::Destroy() {
  if (Jy::Texture* held = mTexture.get()) {
    if (mUploaded && mContext != nullptr) held->removeFrom(*mContext);
    // This handle and the registry are the last holders: the file texture
    // leaves the registry with its last handle. The reserved entries (the
    // missing texture) never leave.
    if (held->referenceCount == 2 && held->index >= Jy::bitmapRepository.nReserved &&
        Jy::bitmapRepository.hasTexture(held->index) && Jy::bitmapRepository.texture(held->index) == held)
      Jy::bitmapRepository.remove(*held);
    // The reference is dropped only after the registry check, because that check counts this
    // handle's own reference.
    mTexture = nullptr;
    mUploaded = false;
  }
  // These resets run even when no texture is held, so a handle with only a deferred path or an
  // unfilled object is cleared too.
  mContext = nullptr;
  if (mResource.isLinked()) GUI::gGUI.GetGraphicsLib().RemoveManagedResource(mResource);
  // Cleared so that a later Upload marks it uploaded again before relinking it.
  mResource.SetUploaded(false);
  mTextureObject = nullptr;
  mIndex = -1;
}

bool cGUIJYTexture::IsLoaded() {
  if (mTexture.get() != nullptr) return true;
  if (mTextureObject.get() == nullptr) return false;
  mTexture = mTextureObject->GetTexture();
  if (mTexture.get() == nullptr) return false;
  // The handle uploads only when the producer has already uploaded its own copy; otherwise the
  // texture is merely taken.
  if (mTextureObject->IsUploaded() && GUI::gGUI.IsInitialized()) Upload();
  return true;
}

// ---------------------------------------------------------------- texture objects

void TextureObject::SetTexture(Jy::PlaneTexture* texture) {
  // Setting the same texture again does nothing, which keeps DestroyTexture from removing the very
  // texture being set.
  if (texture == mTexture.get()) return;
  DestroyTexture();
  mTexture = texture;
  // A context keeps textures by their registry slot: a handle that follows
  // this object may upload the picture at once.
  if (texture != nullptr && texture->index < 0) Jy::bitmapRepository.add(*texture, true);
}

// Only records the context and uploads nothing; with no texture the call is ignored.
void TextureObject::SetUploaded(Jy::GraphicsContext& context) {
  if (mTexture.get() != nullptr) mUploadedTo = &context;
}

void TextureObject::RemoveUpload(Jy::GraphicsContext& context) {
  // Removal happens only from the recorded context; any other context, or no texture, does
  // nothing.
  if (mUploadedTo != &context || mTexture.get() == nullptr) return;
  mTexture->removeFrom(context);
  mUploadedTo = nullptr;
}

void TextureObject::DestroyTexture() {
  Jy::PlaneTexture* texture = mTexture.get();
  if (texture == nullptr) return;
  if (mUploadedTo != nullptr) texture->removeFrom(*mUploadedTo);
  // The registry entry is removed only while its slot still holds this very texture, so a slot now
  // holding another texture is left alone.
  if (texture->index >= 0 && Jy::bitmapRepository.hasTexture(texture->index) &&
      Jy::bitmapRepository.texture(texture->index) == texture)
    Jy::bitmapRepository.remove(*texture);
  mTexture = nullptr;
  mUploadedTo = nullptr;
}
