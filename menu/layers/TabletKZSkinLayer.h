#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/GUIJYTexture.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/render/Texture.h"
#include "jy/scene/EffectMaterial.h"
#include "menu/GUISkinHandler.h"
#include "menu/LOMGUILayer.h"
#include "menu/LOMSkinLayerInterface.h"
#include "platformlib/core/Event.h"

class cTabletKZTextureChanger;

// Keeps the tablet skin classes in programs that name them only in their
// configuration (the skin service calls it).
void EnsureTabletKZSkinLinked();

// The textures one table skin gives the tablet model: per material
// definition the texture read from the table's menu-skin folder.
class cTabletKZSkinTextureSet : public std::enable_shared_from_this<cTabletKZSkinTextureSet> {
 public:
  struct sTextureSetEntry {
    std::int32_t definition = -1;
    std::unique_ptr<cGUIJYTexture> texture;
  };

  explicit cTabletKZSkinTextureSet(cTabletKZTextureChanger* owner) : mOwner(owner) {}

  // Asks the owning changer to show this set.
  void Apply();

  cTabletKZTextureChanger* GetOwner() const { return mOwner; }
  bool IsApplied() const { return mApplied; }
  void SetApplied(bool applied) { mApplied = applied; }
  std::vector<sTextureSetEntry>& GetEntries() { return mEntries; }
  const std::vector<sTextureSetEntry>& GetEntries() const { return mEntries; }
  // The texture of the first entry of the definition, or null.
  Jy::Texture* TextureFor(std::int32_t definition) const;

 private:
  cTabletKZTextureChanger* mOwner;
  bool mApplied = false;
  std::vector<sTextureSetEntry> mEntries;
};

// The skin changer of the tablet model: for each configured material
// ("Materials": groups of "Material" and "Texture") it reads the texture of
// that name from the table's menu-skin folder on the worker. The skin layer
// decides when a loaded set is shown.
class cTabletKZTextureChanger : public cGUISkinChangerInterface {
  RTI_DECLARE_CLASS_KIND(cTabletKZTextureChanger, tForwardingClassRTI<cTabletKZTextureChanger>)

 public:
  static constexpr std::int32_t kNameCapacity = 64;

  struct sMaterialDef {
    Jy::String material;
    Jy::String texture;
  };
  struct sMaterialNode {
    Jy::SharedPointer<Jy::EffectMaterial> material;
    std::int32_t sampler = -1;
    std::int32_t definition = -1;
    // The material's own texture.
    Jy::SharedPointer<Jy::Texture> own;
  };

  cTabletKZTextureChanger() = default;

  // "Materials" (keys that name no property come here).
  void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer);

  void UpdateMaterials(Jy::Fp::Model* model, bool resetAll) override;
  void OnStartLoad(std::int32_t skin, Jy::LoadRepository& repository, Jy::FileSystem* files) override;
  void OnLoad(Jy::LoadRepository& repository, Jy::FileSystem* files) override;
  void OnLoadFinished(std::int32_t skin) override;

  // Shows the set on the materials (nothing when it is shown already).
  void ApplyTextureSet(const std::shared_ptr<cTabletKZSkinTextureSet>& set);
  // Every material back to its own texture.
  void SetDefaultTextures();

  void AddMaterialDef(const Jy::PureString& material, const Jy::PureString& texture);
  const std::vector<sMaterialDef>& GetMaterialDefs() const { return mDefs; }
  const std::vector<sMaterialNode>& GetEntries() const { return mEntries; }
  // The set the last load made (none for a skin without a folder).
  const std::shared_ptr<cTabletKZSkinTextureSet>& GetLoadedSet() const { return mLoaded; }
  const std::shared_ptr<cTabletKZSkinTextureSet>& GetAppliedSet() const { return mApplied; }
  const Jy::String& GetSkinFolder() const { return mSkinFolder; }

 private:
  void AddMaterial(Jy::EffectMaterial& material);
  void GiveTextures(std::size_t first);
  void ReleaseApplied();

  std::vector<sMaterialDef> mDefs;
  std::vector<sMaterialNode> mEntries;
  std::shared_ptr<cTabletKZSkinTextureSet> mApplied;
  std::shared_ptr<cTabletKZSkinTextureSet> mLoaded;
  Jy::String mSkinFolder;
};

// The layer "Skin" of the tablet menus: a model behind the screens ("skin.cfg",
// portrait "skin_p.cfg") whose textures follow the table. A loaded skin plays
// the model's out animation, takes the new set, and plays the in animation;
// a model not shown takes the set at once.
class cTabletKZSkinLayer : public cLOMGUILayer, public cLOMSkinLayerInterface {
  RTI_DECLARE_LAYER_CLASS(cTabletKZSkinLayer)

 public:
  enum eChangeState : std::int32_t { ChangeIdle = 0, ChangeIn = 1, ChangeOut = 2 };

  cTabletKZSkinLayer();
  ~cTabletKZSkinLayer() override;

  void Destroy() override;
  void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) override;
  void Upload(Jy::UploadRepository&) override {}
  void PostInitialize() override;
  void Process(float dt) override;
  bool IsActive() const override { return mActive; }
  bool HandleInput() const override { return false; }
  bool OnButtonEvent(GUI::sButtonEventData&) override { return false; }
  bool OnTouchEvent(GUI::sTouchEventData&) override { return false; }
  void OnGestureEvent(GUI::sGestureData&) override {}
  void PrepareForOrientationChange() override {}
  bool IsReadyForOrientationChange() const override { return true; }
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(std::int32_t orientation) override;
  void SetOwner(cLOMMenuObject* owner) override;

  void Activate();
  void Deactivate();
  void SetScene(Jy::Fp::Scene* scene) override;
  void OnSkinLoaded(std::int32_t skin);

  // What the chrome asks of the layer.
  Jy::SharedPointer<cGUIJYMovie> GetLandscapeMovie() override { return mLandscape; }
  Jy::SharedPointer<cGUIJYMovie> GetPortraitMovie() override { return mPortrait; }
  bool IsSkinActive() const override { return mActive; }
  void ActivateSkin() override { Activate(); }
  void DeactivateSkin() override { Deactivate(); }

  const Jy::SharedPointer<cGUIJYMovie>& GetCurrentMovie() const { return mCurrent; }
  const cGUIJYMovieNodeOwner& GetAnimNode() const { return mAnimNode; }
  std::int32_t GetChangeState() const { return mChangeState; }
  const std::shared_ptr<cTabletKZSkinTextureSet>& GetAppliedSet() const { return mApplied; }
  const std::shared_ptr<cTabletKZSkinTextureSet>& GetPendingSet() const { return mPending; }

 private:
  void StartChange();
  void StepChange();
  void FinishChange();
  bool CanAnimate() const;

  Jy::SharedPointer<cGUIJYMovie> mLandscape;
  Jy::SharedPointer<cGUIJYMovie> mPortrait;
  Jy::SharedPointer<cGUIJYMovie> mCurrent;
  cGUIJYMovieNodeOwner mAnimNode;
  Jy::Fp::Scene* mScene = nullptr;
  std::shared_ptr<cTabletKZSkinTextureSet> mApplied;
  std::shared_ptr<cTabletKZSkinTextureSet> mPending;
  std::int32_t mChangeState = ChangeIdle;
  bool mActive = false;
  PlatformLib::Event<void(std::int32_t)>::Handler mSkinLoaded;
};
