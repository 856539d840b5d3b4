#pragma once

#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/render/Texture.h"

namespace Jy {
class GraphicsContext;
}

// A named texture that a producer fills in the background (a player's
// avatar once its picture has arrived); GUI texture handles follow it. It
// holds one count of its texture, so the texture outlives it while a handle
// still shows it.
//
//     Jy::SharedPointer<TextureObject> avatar(new TextureObject);
//     handle.Set(avatar);                      // nothing to show yet
//     avatar->SetTexture(picture);              // the producer, later
//     avatar->SetUploaded(context);             // once it uploaded it
class TextureObject : public Jy::SharedObject {
 public:
  TextureObject() = default;
  TextureObject(const TextureObject&) = delete;
  TextureObject& operator=(const TextureObject&) = delete;
  ~TextureObject() { DestroyTexture(); }

  // The producer's texture, taking a count and registering it when it has
  // no registry slot yet; the one before goes.
  void SetTexture(Jy::PlaneTexture* texture);
  // The producer uploaded the texture to the context (it removes it again
  // when the texture goes).
  void SetUploaded(Jy::GraphicsContext& context);
  // The producer takes its upload back from the context (the texture stays,
  // to be uploaded again).
  void RemoveUpload(Jy::GraphicsContext& context);
  // The producer's upload is taken back, the texture leaves the texture
  // registry and this object's count goes.
  void DestroyTexture();

  Jy::PlaneTexture* GetTexture() const { return mTexture.get(); }
  bool IsUploaded() const { return mUploadedTo != nullptr; }

  Jy::String mName;

 private:
  Jy::SharedPointer<Jy::PlaneTexture> mTexture;
  Jy::GraphicsContext* mUploadedTo = nullptr;
};
