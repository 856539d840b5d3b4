#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/GUIJYTexture.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/scene/EffectMaterial.h"
#include "menu/GUISkinHandler.h"

namespace Jy::Fp {
class DirectionalLight;
}  // namespace Jy::Fp

// Keeps the changer classes in programs that name them only in
// "skin_handlers.cfg" (the skin service calls it).
void EnsureGUISkinChangersLinked();

// Helpers the skin changers share.
namespace GUISkin {
// Longest menu-skin folder; a longer one is refused (a cut path names
// another folder) and the skin then has no folder.
constexpr std::int32_t kSkinFolderCapacity = 1024;
// The menu-skin folder of the table record with that context id: empty
// without a record, without a folder or with one over the capacity.
Jy::String SkinFolderOf(std::int32_t contextId);
// Every effect material of the model, or with no model of the global
// material registry, each once.
std::vector<Jy::EffectMaterial*> MaterialsOf(Jy::Fp::Model* model);
// 0xRRGGBB into red, green and blue from 0 to 1.
void ColorFromInt(std::int32_t color, float rgb[3]);
}  // namespace GUISkin

// The menu models' two accent colours ("skinColor1", "skinColor2") and the
// lights of the "gui_skin_lamp" materials fade to the table's skin colours.
// A full change of one colour component takes one second.
class cGUISkinColorChanger : public cGUISkinChangerInterface {
  RTI_DECLARE_CLASS(cGUISkinColorChanger)

 public:
  struct MaterialNode {
    Jy::SharedPointer<Jy::EffectMaterial> material;
    std::int32_t color1 = -1;
    std::int32_t color2 = -1;
  };
  struct LightNode {
    Jy::Fp::DirectionalLight* light = nullptr;
  };

  cGUISkinColorChanger() = default;

  void Initialize() override;
  void UpdateMaterials(Jy::Fp::Model* model, bool resetAll) override;
  void Process(float dt) override;
  void OnStartLoad(std::int32_t skin, Jy::LoadRepository& repository, Jy::FileSystem* files) override;
  void OnRefreshSkin(std::int32_t skin) override;

  // Fixed colours: later skins no longer change the targets.
  void SetSkinColors(std::int32_t color1, std::int32_t color2);

  const float* GetCurrentColor(std::int32_t i) const { return mCurrent[i & 1]; }
  const float* GetTargetColor(std::int32_t i) const { return mTarget[i & 1]; }
  const std::vector<MaterialNode>& GetMaterialNodes() const { return mMaterials; }
  const std::vector<LightNode>& GetLightNodes() const { return mLights; }

  std::int32_t mDefaultColor1 = 0xFFFFFF;
  std::int32_t mDefaultColor2 = 0xFFFFFF;

 private:
  void AddMaterial(Jy::EffectMaterial& material);
  void TakeSkinColors(std::int32_t skin);

  float mCurrent[2][3] = {{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
  float mTarget[2][3] = {{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
  bool mExplicitColors = false;
  std::vector<MaterialNode> mMaterials;
  std::vector<LightNode> mLights;
};

// Materials that blend three textures by three weights (the third weight
// named "tw3") cross-fade from their own texture to the table's version of
// it in the skin folder, 0.03 per step.
class cGUISkinTextureChanger : public cGUISkinChangerInterface {
  RTI_DECLARE_CLASS(cGUISkinTextureChanger)

 public:
  static constexpr float kStep = 0.03f;

  struct sMaterialNode {
    Jy::SharedPointer<Jy::EffectMaterial> material;
    // Slot 0 is always the material's own texture.
    Jy::SharedPointer<Jy::Texture> slots[3];
    std::int32_t target = 0;
    // Bit s: slot s's weight has reached its end value; 7 settled.
    std::int32_t done = 7;
  };

  cGUISkinTextureChanger();
  ~cGUISkinTextureChanger() override;

  void UpdateMaterials(Jy::Fp::Model* model, bool resetAll) override;
  void Process(float dt) override;
  void OnStartLoad(std::int32_t skin, Jy::LoadRepository& repository, Jy::FileSystem* files) override;
  void OnLoad(Jy::LoadRepository& repository, Jy::FileSystem* files) override;
  void OnLoadFinished(std::int32_t skin) override;

  const std::vector<sMaterialNode>& GetEntries() const { return mEntries; }
  const Jy::String& GetSkinFolder() const { return mSkinFolder; }
  const std::vector<Jy::String>& GetSkinTextureNames() const { return mNames; }
  bool IsBlending() const { return mBlending; }
  // The weight of a blend slot of an entry's material.
  float GetWeight(std::int32_t entry, std::int32_t slot) const;

  std::int32_t mFirstTexture = 4;
  std::int32_t mSecondTexture = 2;
  std::int32_t mThirdTexture = 3;
  std::int32_t mFirstTextureW = 5;

 private:
  struct sSkinTexture {
    Jy::String key;
    std::unique_ptr<cGUIJYTexture> texture;
  };

  bool Qualifies(const Jy::EffectMaterial& material) const;
  void AddMaterial(Jy::EffectMaterial& material);
  void MatchEntries(std::size_t first);
  void ReleaseNonTargetHandles();
  void SetWeight(sMaterialNode& entry, std::int32_t slot, float weight);
  std::int32_t SlotParameter(std::int32_t slot) const;
  bool ChangePrepared() const;

  Jy::String mSkinFolder;
  std::vector<sSkinTexture> mCurrent;
  std::vector<Jy::String> mNames;
  // Filled by the worker; the main thread takes them once the job is back.
  std::vector<sSkinTexture> mLoading;
  bool mBlending = false;
  bool mReleasePending = false;
  std::vector<sMaterialNode> mEntries;
};

// A table's own additions to the menus (models, animations): created per
// skin by the model changer from its "Holder" class, which names this class
// as its parent and as an interface. The system itself defines no holder.
class cGUISkinModelHolder {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cGUISkinModelHolder)

 public:
  cGUISkinModelHolder() = default;
  virtual ~cGUISkinModelHolder() = default;
  cGUISkinModelHolder(const cGUISkinModelHolder&) = delete;
  cGUISkinModelHolder& operator=(const cGUISkinModelHolder&) = delete;

  virtual void OnStartLoad(std::int32_t skin, Jy::LoadRepository& repository, Jy::FileSystem* files) = 0;
  virtual void OnLoad(Jy::LoadRepository& repository, Jy::FileSystem* files) = 0;
  virtual void OnLoadFinished(std::int32_t skin) = 0;
  virtual void OnRefreshSkin(std::int32_t skin) = 0;
};

class cGUISkinModelChanger : public cGUISkinChangerInterface {
  RTI_DECLARE_CLASS(cGUISkinModelChanger)

 public:
  cGUISkinModelChanger() = default;

  void Initialize() override;
  void OnStartLoad(std::int32_t skin, Jy::LoadRepository& repository, Jy::FileSystem* files) override;
  void OnLoad(Jy::LoadRepository& repository, Jy::FileSystem* files) override;
  void OnLoadFinished(std::int32_t skin) override;
  void OnRefreshSkin(std::int32_t skin) override;

  void SetHolder(const Jy::PureString& className) { mHolderName = Jy::String(className); }
  const std::shared_ptr<cGUISkinModelHolder>& GetHolder() const { return mHolder; }

 private:
  Jy::String mHolderName;
  const cClassRTIBase* mHolderClass = nullptr;
  std::shared_ptr<cGUISkinModelHolder> mHolder;
};
