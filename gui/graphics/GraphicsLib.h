#pragma once

#include <pthread.h>

#include <cstdint>

#include "gui/font/GUIFontStorage.h"
#include "gui/graphics/GUIManagedGraphicsResource.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Mutex.h"
#include "jy/core/String.h"
#include "jy/load/LoadRepository.h"
#include "jy/scene/LoadableAnimation.h"
#include "jy/scene/Model.h"

namespace Jy {
class Config;
class ConfigValue;
class EffectMaterial;
class UploadRepository;
}  // namespace Jy

namespace GUI {
class cGUI;
}

class cGUIJYMovie;
class cGUIJYTexture;
class cRenderableTextObject;

// The GUI's store of shared graphic assets, described by the GUI init
// configuration and owned by the GUI root: models that movies show (each
// loaded once, handed out as pooled clones), animations, the text
// materials, the fonts and textures preloaded by name. Everything it keeps
// on the GPU registers with its managed-resource handler.
//
//     lib.PreInit("gui.jyp|", initConfig);     // declares
//     lib.FindModelNode("button.jym");         // declared on first use too
//     lib.Initialize(false);                   // loads what is declared
//     lib.Upload();                            // main thread: to the GPU
//     cGraphicsLib::sModelRef ref = lib.GetModel(index);   // a pooled clone
//     lib.ReleaseModel(ref);
//
// Threads: declaring (FindModelNode, FindAnimNode) and Initialize(false)
// may run on the engine's loader thread; the library's tables take one
// lock. Uploads, and clones made with an upload, belong to the main thread
// (the thread that made the library); anywhere else they stop the program.
//
// The init configuration is the program's own data: an error in it stops
// the program naming the file and the key.
class cGraphicsLib {
 public:
  static constexpr std::int32_t kFileNameCapacity = 64;
  using SkinMaterialsHook = void (*)(Jy::Fp::Model* model);

  struct sModelNode {
    Jy::EmbeddedString<kFileNameCapacity> file;
    std::int32_t index = -1;
    // The loaded model; its resource owns it.
    Jy::Fp::Model* templateModel = nullptr;
    std::int32_t copyFlags = 1;
    bool copyMaterial = false;
    // Kept; the library does not act on it.
    bool noReload = false;
    bool loaded = false;
    std::int8_t poolSize = 1;
    // Free resources, handed out from the end.
    Jy::DynamicArray<cGUIManagedModelResource*> pool;
    // Every resource made for the node, the template's first; owned.
    Jy::DynamicArray<cGUIManagedModelResource*> resources;
  };

  struct sAnimationNode {
    Jy::EmbeddedString<kFileNameCapacity> file;
    std::int32_t index = -1;
    Jy::Fp::LoadableAnimation animation;
    bool loaded = false;
  };

  struct sTextMaterial {
    std::int32_t modelIndex = -1;
    // -1: the material keeps its own.
    std::int32_t renderPriority = -1;
    Jy::EmbeddedString<kFileNameCapacity> name;
    Jy::EffectMaterial* material = nullptr;
  };

  // A model handed out by GetModel: its node and the clone.
  struct sModelRef {
    std::int32_t index = -1;
    cGUIManagedModelResource* resource = nullptr;
  };

  explicit cGraphicsLib(GUI::cGUI& root);
  ~cGraphicsLib();
  cGraphicsLib(const cGraphicsLib&) = delete;
  cGraphicsLib& operator=(const cGraphicsLib&) = delete;

  // Declares what the init configuration lists; `configName` names the file
  // in the messages of its errors.
  void PreInit(const Jy::PureString& path, const Jy::Config& config,
               const Jy::PureString& configName = Jy::PureString());
  // Loads every model and animation declared and not loaded yet, then
  // fills each model's pool to its size with clones (not uploaded). Every
  // caller passes false.
  void Initialize(bool flag);
  // Main thread: every managed resource to the param holder's context, the
  // fonts, then the text materials are looked up.
  void Upload();
  // Main thread: the textures waiting for an upload repository go into it.
  void Upload(Jy::UploadRepository& repository);
  // The first time the preloaded textures are uploaded; every time the GUI
  // skin's materials are applied.
  void PostInitialize();
  void RemoveFrom() {}
  // Every model, animation, texture and resource goes; the library is empty
  // again (the skin hook stays).
  void Destroy();

  // The node of that file, declared (copy flags 1, one in the pool) when it
  // is new. A name longer than kFileNameCapacity stops the program: a cut
  // name could name another file.
  std::int32_t FindModelNode(const Jy::PureString& file);
  std::int32_t FindAnimNode(const Jy::PureString& file);
  // The last free resource of the node's pool (the template when no clone
  // was made); with the pool empty, a clone made, uploaded and skinned at
  // once (main thread). An index outside gives no model, logged once.
  sModelRef GetModel(std::int32_t index);
  // Back into its node's pool; a reference the library did not hand out,
  // or one already back, is ignored.
  void ReleaseModel(const sModelRef& reference);
  // The node's animation; null, logged once, for an index outside (a movie
  // node without a file): the node shows nothing.
  Jy::Fp::Animation* GetAnimation(std::int32_t index);
  cGUIJYTexture* GetPreloadedTextureByName(const Jy::PureString& name) const;
  // The first text of the pool that is free and made for that text
  // material and size class, else a new one (registered with the handler
  // and kept in the pool); it is then in use until its Release.
  cRenderableTextObject* GetTextObject(std::int32_t materialIndex, bool large);
  std::int32_t GetTextObjectCount() const { return mTextObjects.count; }
  // A copy of the node's template as a new resource of the node, uploaded
  // when asked (main thread).
  sModelRef CloneModel(sModelNode& node, bool upload);

  // A texture to hand to the next Upload(repository); one that goes before
  // then leaves the list.
  void AddWaitingTexture(cGUIJYTexture& texture);
  void RemoveWaitingTexture(const cGUIJYTexture& texture);
  // Managed resources of others (textures) join and leave the handler here,
  // under the library's lock.
  void AddManagedResource(cGUIManagedGraphicsResource& resource);
  void RemoveManagedResource(cGUIManagedGraphicsResource& resource);

  // Movies shown with the library's models and texts. Their holders may
  // outlive the GUI: Destroy hides those still shown first, so they give
  // everything back while it exists and keep no pointer into it.
  void AddShownMovie(cGUIJYMovie& movie);
  void RemoveShownMovie(const cGUIJYMovie& movie);
  std::int32_t GetShownMovieCount() const { return mShownMovies.count; }

  // Whether uploaded textures leave main memory (the GUI root's answer).
  bool FreesTexturesFromMainMemory() const;
  // The param holder's graphics context; null without one.
  Jy::GraphicsContext* GetGraphicsContext() const;
  // Has the game's GUI skin update materials (null: all the skin's).
  void SetSkinMaterialsHook(SkinMaterialsHook hook) { mSkinHook = hook; }

  std::int32_t GetModelNodeCount() const { return mModelNodes.count; }
  const sModelNode& GetModelNode(std::int32_t index) const { return *mModelNodes[index]; }
  std::int32_t GetAnimNodeCount() const { return mAnimNodes.count; }
  const sAnimationNode& GetAnimNode(std::int32_t index) const { return *mAnimNodes[index]; }
  std::int32_t GetTextMaterialCount() const { return mTextMaterials.count; }
  const sTextMaterial& GetTextMaterial(std::int32_t index) const { return mTextMaterials[index]; }
  std::int32_t GetPreloadedTextureCount() const { return mPreloaded.count; }
  bool AreTexturesUploaded() const { return mTexturesUploaded; }
  const cGUIManagedGraphicsResourceHandler& GetResourceHandler() const { return mResources; }
  GUI::cGUIFontStorage& GetFontStorage() { return mFonts; }
  const Jy::String& GetGraphicsPath() const { return mPath; }

 private:
  struct sPreloadedTexture {
    Jy::String name;
    cGUIJYTexture* texture = nullptr;
  };

  sModelNode& DeclareModelNode(const Jy::PureString& file);
  void AssertMainThread(const char* what) const;
  void ApplySkin(Jy::Fp::Model* model) const;

  GUI::cGUI& mRoot;
  Jy::DynamicArray<sModelNode*> mModelNodes;
  Jy::DynamicArray<sAnimationNode*> mAnimNodes;
  Jy::DynamicArray<sTextMaterial> mTextMaterials;
  Jy::DynamicArray<sPreloadedTexture> mPreloaded;
  bool mTexturesUploaded = false;
  Jy::DynamicArray<cGUIJYTexture*> mWaitingTextures;
  // Owned.
  Jy::DynamicArray<cRenderableTextObject*> mTextObjects;
  // Not owned: each leaves the list when it is hidden.
  Jy::DynamicArray<cGUIJYMovie*> mShownMovies;
  GUI::cGUIFontStorage mFonts;
  Jy::LoadRepository mLoadRepository;
  cGUIManagedGraphicsResourceHandler mResources;
  Jy::String mPath;
  SkinMaterialsHook mSkinHook = nullptr;
  mutable Jy::Mutex mLock;
  pthread_t mMainThread;
  bool mLoggedBadModel = false;
  bool mLoggedBadAnimation = false;
};
