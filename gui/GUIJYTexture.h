#pragma once

// The GUI's handle on one 2-D texture: a file texture shared through the
// engine's texture registry, a texture that exists already (the one a
// model's material shows), or the texture of a TextureObject that a
// producer fills in the background. The handle holds one count of its
// texture while it has one, uploads it to the GUI's graphics context once
// the GUI root is initialised, and registers with the GUI graphics
// library's managed resources so that it is uploaded again after the
// context was lost. It can put its texture on any mesh surface through the
// material parameter "textureSampler".
//
//     cGUIJYTexture icon;
//     icon.Create("icon.jyt", true);     // the GUI's graphics folder
//     icon.Upload();
//     icon.SetPlane(plane, 0);
//     icon.Destroy();                    // the last handle takes it out of the registry
//
// Main thread, except Create, which the loader thread may call.

#include <cstdint>

#include "gui/TextureObject.h"
#include "gui/graphics/GUIManagedGraphicsResource.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/render/Texture.h"

namespace Jy {
class GraphicsContext;
class UploadRepository;
namespace Fp {
class Space;
}
}  // namespace Jy

class cGUIJYTexture {
 public:
  static constexpr const char* samplerName = "textureSampler";
  // Longest texture path; a longer one is refused, since a cut path could
  // name another texture.
  static constexpr std::int32_t kPathCapacity = 256;

  // The handle as a managed resource: uploading it again after a context
  // loss uploads the handle's texture.
  class cResourceInterface : public cGUIManagedGraphicsResource {
   public:
    explicit cResourceInterface(cGUIJYTexture& handle) : mHandle(handle) {}

   protected:
    void OnUpload(Jy::GraphicsContext& context) override;
    void OnRemoveFrom(Jy::GraphicsContext& context) override;

   private:
    cGUIJYTexture& mHandle;
  };

  cGUIJYTexture() : mResource(*this) {}
  // Shares the other's texture (a count of its own) and texture object; an
  // uploaded original has the copy uploaded and registered too.
  cGUIJYTexture(const cGUIJYTexture& other);
  cGUIJYTexture& operator=(const cGUIJYTexture&) = delete;
  virtual ~cGUIJYTexture();

  // A name with a '/', '\' or '|' is a path; any other name lies in the
  // GUI's graphics folder. Loading now takes the registry's texture of that
  // path or reads the file at once and registers it; otherwise the name is
  // entered in the registry for the next load pass. False, with nothing
  // bound, when a file read now cannot be loaded or the path is longer than
  // kPathCapacity.
  bool Create(const Jy::PureString& name, bool loadNow);
  // Gives back what it holds, then shares the other handle's texture (not
  // uploaded, not registered).
  void Create(const cGUIJYTexture& other);
  // A texture that exists already, counted and uploaded.
  void CreateRef(Jy::Texture* texture);
  // Refers to the texture the surface's material shows (the surface of the
  // node's mesh; the material must have the sampler). No upload.
  void CreateRef(Jy::Fp::Space* node, std::int32_t surface);
  // Puts this handle's texture on the surface's material.
  void SetPlane(Jy::Fp::Space* node, std::int32_t surface) const;
  // Whether the name holds a '/', '\\' or '|': a path, used as it is.
  static bool IsPath(const Jy::PureString& name);
  // Whether the node is a plane the two above can use: a mesh node whose
  // surface has an effect material with a texture parameter named
  // samplerName (downloaded data is checked with it first).
  static bool IsPlane(Jy::Fp::Space* node, std::int32_t surface);
  // Follows a texture object: its texture as soon as there is one.
  void Set(const Jy::SharedPointer<TextureObject>& object);

  // Takes the texture (from the texture object or the registry) when it has
  // none yet; uploads it once the GUI root is initialised and registers the
  // handle with the graphics library. Before the root is initialised the
  // handle registers as uploaded, and its next Upload uploads.
  void Upload();
  // Hands the texture to an upload repository for the engine to upload.
  void Upload(Jy::UploadRepository& repository);
  // Off the context; a handle following a texture object also lets go of
  // the texture, to take it again at its next upload.
  void RemoveFrom();
  // Gives everything back; the handle can be used again.
  void Destroy();

  // True when a texture is held; a handle following a texture object takes
  // the object's texture once the producer has set it (and uploads it when
  // the producer has uploaded it).
  bool IsLoaded();

  Jy::Texture* texture() const { return mTexture.get(); }
  std::int32_t repositoryIndex() const { return mIndex; }
  bool isUploaded() const { return mUploaded; }
  // In the GUI graphics library's managed-resource list.
  bool isRegistered() const { return mResource.isLinked(); }
  const Jy::SharedPointer<TextureObject>& textureObject() const { return mTextureObject; }
  const cResourceInterface& resource() const { return mResource; }

 private:
  Jy::SharedPointer<Jy::Texture> mTexture;
  std::int32_t mIndex = -1;
  bool mUploaded = false;
  Jy::SharedPointer<TextureObject> mTextureObject;
  cResourceInterface mResource;
  // The context the texture went to, which it leaves again.
  Jy::GraphicsContext* mContext = nullptr;
};
