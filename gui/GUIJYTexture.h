#pragma once

// The GUI's handle on one 2-D texture: a file texture shared through the
// engine's texture registry, or the texture a model's material shows, which
// the handle can put on any mesh surface through the material's
// "textureSampler". It holds one reference on its texture while it has one.

#include <cstdint>

#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/render/Texture.h"

namespace Jy {
class GraphicsContext;
namespace Fp {
class Space;
}
}  // namespace Jy

class cGUIJYTexture {
 public:
  static constexpr const char* samplerName = "textureSampler";

  cGUIJYTexture() = default;
  cGUIJYTexture(const cGUIJYTexture&) = delete;
  cGUIJYTexture& operator=(const cGUIJYTexture&) = delete;
  virtual ~cGUIJYTexture() { Destroy(); }

  // A name with a '/', '\' or '|' is a path; any other name lies in the
  // GUI's graphics folder. Loading now takes the registry's texture of that
  // path or reads the file at once and registers it; otherwise the name is
  // entered in the registry for the next load pass. False when a file read
  // now cannot be loaded.
  bool Create(const Jy::PureString& name, bool loadNow);
  // Refers to the texture the surface's material shows (the surface of the
  // node's mesh; the material must have the sampler).
  void CreateRef(Jy::Fp::Space* node, std::int32_t surface);
  // Puts this handle's texture on the surface's material.
  void SetPlane(Jy::Fp::Space* node, std::int32_t surface) const;
  // Whether the node is a plane the two above can use: a mesh node whose
  // surface has an effect material with a texture parameter named
  // samplerName (downloaded data is checked with it first).
  static bool IsPlane(Jy::Fp::Space* node, std::int32_t surface);
  // Takes the texture from the registry when it has none yet, and uploads
  // it to the context when one is given.
  void Upload(Jy::GraphicsContext* context);
  // Gives everything back; the handle can be used again.
  void Destroy();

  bool IsLoaded() const { return mTexture.get() != nullptr; }
  Jy::Texture* texture() const { return mTexture.get(); }
  std::int32_t repositoryIndex() const { return mIndex; }
  bool isUploaded() const { return mUploaded; }

 private:
  Jy::SharedPointer<Jy::Texture> mTexture;
  std::int32_t mIndex = -1;
  bool mUploaded = false;
  Jy::GraphicsContext* mContext = nullptr;
};
