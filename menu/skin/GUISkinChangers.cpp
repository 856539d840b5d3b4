/*
 * Drives GUI skin changes through effect materials. The colour changer fades two skin colours
 * toward a target and writes them into material parameters and lamp lights. The texture changer
 * loads a skin folder's .jyt textures, matches them to materials by lower-case file name and
 * cross-fades three texture slots through weight parameters. The model changer creates a
 * configured holder object per skin and forwards the load steps to it. A skin goes through
 * OnStartLoad, OnLoad and OnLoadFinished, then Process runs per frame; UpdateMaterials registers
 * one model's materials, or with a null model every material in the repository.
 */
#include "menu/skin/GUISkinChangers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "content/TableInfoHolder.h"
#include "jy/base/Fatal.h"
#include "jy/io/FileSystem.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Light.h"
#include "jy/scene/Model.h"
#include "jy/scene/ModelMeta.h"
#include "shell/GameFlow.h"

// Does nothing; a reference to it pulls this unit, with its RTI class definitions, into a link.
void EnsureGUISkinChangersLinked() {}

namespace GUISkin {

// The skin folder of the table record for a context id. It is empty when there is no record, or
// when the path exceeds kSkinFolderCapacity, which refuses the whole path rather than cutting it.
Jy::String SkinFolderOf(std::int32_t contextId) {
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(contextId);
  if (record.get() == nullptr) return Jy::String();
  const Jy::PureString folder = record->GetSkinPath();
  if (folder.length > kSkinFolderCapacity) return Jy::String();
  return Jy::String(folder);
}

// With a model, its effect materials without duplicates, so a material shared by several parts
// appears once. With a null model, every effect material in the global repository, read under the
// repository mutex and not deduplicated.
std::vector<Jy::EffectMaterial*> MaterialsOf(Jy::Fp::Model* model) {
  std::vector<Jy::EffectMaterial*> out;
  if (model != nullptr) {
    Jy::ModelMeta meta;
    model->getModelMeta(meta);
    for (std::int32_t i = 0; i < meta.materials.count; ++i) {
      auto* material = dynamic_cast<Jy::EffectMaterial*>(meta.materials[i].get());
      if (material != nullptr && std::find(out.begin(), out.end(), material) == out.end())
        out.push_back(material);
    }
    return out;
  }
  Jy::MutexLock lock(Jy::materialRepository.mutex);
  for (std::int32_t i = 0; i < Jy::materialRepository.count(); ++i) {
    auto* material = dynamic_cast<Jy::EffectMaterial*>(Jy::materialRepository.material(i));
    if (material != nullptr) out.push_back(material);
  }
  return out;
}

// Unpacks 0xRRGGBB into 0..1 floats; the top byte is ignored. For example 0x00FF8000 gives 1.0,
// 128/255 ≈ 0.502 and 0.0.
void ColorFromInt(std::int32_t color, float rgb[3]) {
  const auto c = static_cast<std::uint32_t>(color);
  rgb[0] = static_cast<float>((c >> 16) & 0xFFu) / 255.0f;
  rgb[1] = static_cast<float>((c >> 8) & 0xFFu) / 255.0f;
  rgb[2] = static_cast<float>(c & 0xFFu) / 255.0f;
}

}  // namespace GUISkin

namespace {

// A byte-wise, case-sensitive prefix test; an empty prefix matches any text.
bool startsWith(const Jy::PureString& text, const char* prefix) {
  const auto n = static_cast<std::int32_t>(std::strlen(prefix));
  return text.length >= n && std::memcmp(text.data, prefix, static_cast<std::size_t>(n)) == 0;
}

// Writes three floats into a colour parameter; true when they changed.
bool setColor(Jy::EffectMaterial& material, std::int32_t index, const float rgb[3]) {
  // An out-of-range index, including -1 from a failed name lookup, writes nothing.
  if (index < 0 || index >= material.parameters.count) return false;
  Jy::EffectMaterial::Parameter& parameter = material.parameters[index];
  // Skipping an equal write keeps instanceHashDirty from being set every frame once a fade has
  // settled.
  if (std::memcmp(parameter.value, rgb, sizeof(float) * 3) == 0) return false;
  std::memcpy(parameter.value, rgb, sizeof(float) * 3);
  material.instanceHashDirty = true;
  return true;
}

// The file name of a texture path, lower case: skin textures stand for the
// material textures of the same file name.
Jy::String textureKey(const Jy::PureString& path) {
  // The last '/', '\\' or '|' starts the name, and only ASCII A–Z is lowered. For example
  // "Skins\\T1/Felt.JYT" gives "felt.jyt".
  std::int32_t start = 0;
  for (std::int32_t i = 0; i < path.length; ++i) {
    const char c = path.data[i];
    if (c == '/' || c == '\\' || c == '|') start = i + 1;
  }
  std::string key(path.data + start, static_cast<std::size_t>(path.length - start));
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return Jy::String(Jy::PureString(key.data(), static_cast<std::int32_t>(key.size())));
}

// Case-sensitive, so a path ending in ".JYT" is not taken.
bool endsWithJyt(const Jy::PureString& path) {
  return path.length >= 4 && std::memcmp(path.data + path.length - 4, ".jyt", 4) == 0;
}

}  // namespace

// ---------------------------------------------------------------- colours

RTI_DEFINE_CLASS(cGUISkinColorChanger)
void cGUISkinColorChanger::InitClass(cClassRTIBase* rti, cGUISkinColorChanger*) {
  RTI_ADD_PARENT(rti, cGUISkinChangerInterface);
  RTI_ADD_PROPERTY(rti, cGUISkinColorChanger, "DefaultColor1", mDefaultColor1);
  RTI_ADD_PROPERTY(rti, cGUISkinColorChanger, "DefaultColor2", mDefaultColor2);
  RTI_ADD_INTERFACE(rti, cGUISkinColorChanger, cGUISkinChangerInterface);
}

// Current and target both start at the defaults, so Process has nothing to fade yet. Clearing the
// explicit flag lets later skin loads supply their record colours again.
void cGUISkinColorChanger::Initialize() {
  GUISkin::ColorFromInt(mDefaultColor1, mCurrent[0]);
  GUISkin::ColorFromInt(mDefaultColor2, mCurrent[1]);
  std::memcpy(mTarget, mCurrent, sizeof(mTarget));
  mExplicitColors = false;
}

// Colours set here win over every later skin load and refresh until Initialize clears the flag.
void cGUISkinColorChanger::SetSkinColors(std::int32_t color1, std::int32_t color2) {
  GUISkin::ColorFromInt(color1, mTarget[0]);
  GUISkin::ColorFromInt(color2, mTarget[1]);
  mExplicitColors = true;
}

// Takes the record's two colours for the skin; a skin without a record falls back to the defaults.
void cGUISkinColorChanger::TakeSkinColors(std::int32_t skin) {
  if (mExplicitColors) return;
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(skin);
  if (record.get() != nullptr) {
    std::memcpy(mTarget[0], record->GetSkinColor1(), sizeof(float) * 3);
    std::memcpy(mTarget[1], record->GetSkinColor2(), sizeof(float) * 3);
  } else {
    GUISkin::ColorFromInt(mDefaultColor1, mTarget[0]);
    GUISkin::ColorFromInt(mDefaultColor2, mTarget[1]);
  }
}

void cGUISkinColorChanger::OnStartLoad(std::int32_t skin, Jy::LoadRepository&, Jy::FileSystem*) {
  TakeSkinColors(skin);
}

void cGUISkinColorChanger::OnRefreshSkin(std::int32_t skin) { TakeSkinColors(skin); }

void cGUISkinColorChanger::AddMaterial(Jy::EffectMaterial& material) {
  // Each light-colour parameter of a lamp material that is bound to a node registers that node
  // once. Process gives those lights colour 2.
  if (startsWith(material.name.view(), "gui_skin_lamp")) {
    for (std::int32_t i = 0; i < material.parameters.count; ++i) {
      const Jy::EffectMaterial::Parameter& parameter = material.parameters[i];
      const bool light = parameter.type == Jy::EffectMaterial::typeLightColour ||
                         parameter.type == Jy::EffectMaterial::typeLightTimesColour;
      if (!light || parameter.node == nullptr) continue;
      auto* lamp = static_cast<Jy::Fp::DirectionalLight*>(parameter.node);
      const bool known = std::any_of(mLights.begin(), mLights.end(),
                                     [lamp](const LightNode& node) { return node.light == lamp; });
      if (!known) mLights.push_back(LightNode{lamp});
    }
  }
  // The table icon's back keeps its own colours in every skin.
  if (material.name == "gui_table_icon_back") return;
  // A material with neither skinColor1 nor skinColor2 is not tracked. When only one is missing,
  // its index stays -1 and setColor skips it.
  MaterialNode node;
  node.color1 = material.findParameterIndexByName("skinColor1");
  node.color2 = material.findParameterIndexByName("skinColor2");
  if (node.color1 < 0 && node.color2 < 0) return;
  node.material = &material;
  mMaterials.push_back(node);
}

// A null model means a full rescan: the tracked lists are dropped and every repository material is
// reconsidered. With a model, only its untracked materials are added. The bool is ignored here.
void cGUISkinColorChanger::UpdateMaterials(Jy::Fp::Model* model, bool) {
  if (model == nullptr) {
    mMaterials.clear();
    mLights.clear();
  }
  for (Jy::EffectMaterial* material : GUISkin::MaterialsOf(model)) {
    const bool known =
        std::any_of(mMaterials.begin(), mMaterials.end(),
                    [material](const MaterialNode& node) { return node.material.get() == material; });
    if (!known) AddMaterial(*material);
  }
}

// The largest component difference moves by dt per call and the others keep to the same line. For
// example, from (0,0,0) toward (1,0.5,0) with dt 0.25, share is 0.25, so the next value is
// (0.25,0.125,0) and four such calls arrive. Under 0.001 the colour counts as arrived.
void cGUISkinColorChanger::Process(float dt) {
  for (std::int32_t c = 0; c < 2; ++c) {
    float* current = mCurrent[c];
    const float* target = mTarget[c];
    float largest = 0.0f;
    for (std::int32_t i = 0; i < 3; ++i) largest = std::max(largest, std::fabs(target[i] - current[i]));
    if (largest < 0.001f) continue;
    // Along a straight line in RGB: the largest difference moves by dt.
    if (largest <= dt) {
      std::memcpy(current, target, sizeof(float) * 3);
    } else {
      const float share = dt / largest;
      for (std::int32_t i = 0; i < 3; ++i) current[i] += (target[i] - current[i]) * share;
    }
  }
  // Colours are written to every tracked material each call; setColor skips unchanged values, but
  // the lights are copied unconditionally.
  for (MaterialNode& node : mMaterials) {
    setColor(*node.material, node.color1, mCurrent[0]);
    setColor(*node.material, node.color2, mCurrent[1]);
  }
  for (LightNode& node : mLights) std::memcpy(node.light->colour, mCurrent[1], sizeof(float) * 3);
}

// ---------------------------------------------------------------- textures

RTI_DEFINE_CLASS(cGUISkinTextureChanger)
void cGUISkinTextureChanger::InitClass(cClassRTIBase* rti, cGUISkinTextureChanger*) {
  RTI_ADD_PARENT(rti, cGUISkinChangerInterface);
  RTI_ADD_PROPERTY(rti, cGUISkinTextureChanger, "FirstTexture", mFirstTexture);
  RTI_ADD_PROPERTY(rti, cGUISkinTextureChanger, "SecondTexture", mSecondTexture);
  RTI_ADD_PROPERTY(rti, cGUISkinTextureChanger, "ThirdTexture", mThirdTexture);
  RTI_ADD_PROPERTY(rti, cGUISkinTextureChanger, "FirstTextureW", mFirstTextureW);
  RTI_ADD_INTERFACE(rti, cGUISkinTextureChanger, cGUISkinChangerInterface);
}

cGUISkinTextureChanger::cGUISkinTextureChanger() = default;
cGUISkinTextureChanger::~cGUISkinTextureChanger() = default;

// Without an owner a change always counts as prepared.
bool cGUISkinTextureChanger::ChangePrepared() const {
  return GetOwner() == nullptr || GetOwner()->IsGuiSkinChangePrepared();
}

// Slot 0 maps to the first texture parameter, 1 to the second, and any other slot to the third.
std::int32_t cGUISkinTextureChanger::SlotParameter(std::int32_t slot) const {
  return slot == 0 ? mFirstTexture : (slot == 1 ? mSecondTexture : mThirdTexture);
}

// A material qualifies only with all of these: at least 8 parameters, every configured index
// inside them, three texture parameters, three consecutive float weights from mFirstTextureW with
// the last named "tw3", and a non-null first texture.
bool cGUISkinTextureChanger::Qualifies(const Jy::EffectMaterial& material) const {
  const std::int32_t n = material.parameters.count;
  if (n < 8) return false;
  const auto inside = [n](std::int32_t i) { return i >= 0 && i < n; };
  if (!inside(mFirstTexture) || !inside(mSecondTexture) || !inside(mThirdTexture) ||
      !inside(mFirstTextureW) || !inside(mFirstTextureW + 2))
    return false;
  for (const std::int32_t i : {mFirstTexture, mSecondTexture, mThirdTexture}) {
    if (material.parameters[i].type != Jy::EffectMaterial::typeTexture) return false;
  }
  for (std::int32_t i = 0; i < 3; ++i) {
    if (material.parameters[mFirstTextureW + i].type != Jy::EffectMaterial::typeFloat) return false;
  }
  if (material.parameters[mFirstTextureW + 2].name != "tw3") return false;
  return material.parameters[mFirstTexture].texture.get() != nullptr;
}

float cGUISkinTextureChanger::GetWeight(std::int32_t entry, std::int32_t slot) const {
  // An invalid entry or slot gives 0. The weight is read as the raw 4 bytes of its parameter.
  if (entry < 0 || entry >= static_cast<std::int32_t>(mEntries.size()) || slot < 0 || slot > 2) return 0.0f;
  float w = 0.0f;
  std::memcpy(&w, mEntries[static_cast<std::size_t>(entry)].material->parameters[mFirstTextureW + slot].value,
              4);
  return w;
}

void cGUISkinTextureChanger::SetWeight(sMaterialNode& entry, std::int32_t slot, float weight) {
  Jy::EffectMaterial::Parameter& parameter = entry.material->parameters[mFirstTextureW + slot];
  float old = 0.0f;
  std::memcpy(&old, parameter.value, 4);
  // An unchanged weight neither writes nor dirties the instance hash.
  if (old == weight) return;
  std::memcpy(parameter.value, &weight, 4);
  entry.material->instanceHashDirty = true;
}

void cGUISkinTextureChanger::AddMaterial(Jy::EffectMaterial& material) {
  // Slots 2 and 3 start on the material's own texture, with weights 1, 0, 0. done 7 marks all
  // three slot bits settled, so nothing fades until MatchEntries picks a skin texture.
  if (!Qualifies(material)) return;
  Jy::Texture* own = material.parameters[mFirstTexture].texture.get();
  material.setParameterValue(mSecondTexture, own);
  material.setParameterValue(mThirdTexture, own);
  sMaterialNode entry;
  entry.material = &material;
  entry.slots[0] = own;
  entry.target = 0;
  entry.done = 7;
  mEntries.push_back(entry);
  sMaterialNode& added = mEntries.back();
  SetWeight(added, 0, 1.0f);
  SetWeight(added, 1, 0.0f);
  SetWeight(added, 2, 0.0f);
}

void cGUISkinTextureChanger::UpdateMaterials(Jy::Fp::Model* model, bool resetAll) {
  // When the change is not prepared nothing happens, not even the clear.
  if (!ChangePrepared()) return;
  if (model == nullptr) {
    // resetAll takes the second and third textures off the tracked materials before they are
    // dropped.
    if (resetAll) {
      for (sMaterialNode& entry : mEntries) {
        entry.material->setParameterValue(mSecondTexture, nullptr);
        entry.material->setParameterValue(mThirdTexture, nullptr);
      }
    }
    mEntries.clear();
  }
  // After a rescan every entry is matched again; otherwise only the entries added now are matched.
  const std::size_t first = model == nullptr ? 0 : mEntries.size();
  for (Jy::EffectMaterial* material : GUISkin::MaterialsOf(model)) {
    const bool known = std::any_of(mEntries.begin(), mEntries.end(), [material](const sMaterialNode& entry) {
      return entry.material.get() == material;
    });
    if (!known) AddMaterial(*material);
  }
  MatchEntries(first);
}

// For settled entries, drops the handles in slots 1 and 2 except the target's. Slot 0, the
// material's own texture, stays held; with target 0 both extra slots are dropped.
void cGUISkinTextureChanger::ReleaseNonTargetHandles() {
  for (sMaterialNode& entry : mEntries) {
    if (entry.done != 7) continue;
    for (std::int32_t s = 1; s < 3; ++s) {
      if (s != entry.target) entry.slots[s] = nullptr;
    }
  }
}

void cGUISkinTextureChanger::OnStartLoad(std::int32_t skin, Jy::LoadRepository&, Jy::FileSystem*) {
  // Empty when the skin has no record, which makes OnLoad load nothing.
  mSkinFolder = GUISkin::SkinFolderOf(skin);
  ReleaseNonTargetHandles();
}

void cGUISkinTextureChanger::OnLoad(Jy::LoadRepository&, Jy::FileSystem* files) {
  // Sorting by name gives a fixed load order. Only names ending in .jyt are kept, and one leading
  // '\\' and then one leading '/' are stripped.
  mLoading.clear();
  if (mSkinFolder.length == 0 || files == nullptr) return;
  Jy::DynamicArray<Jy::String> list;
  // A folder that cannot be listed is an empty one.
  if (files->getFileList(mSkinFolder, list, 16) != 0) return;
  std::vector<Jy::String> paths;
  for (std::int32_t i = 0; i < list.count; ++i) paths.push_back(list[i]);
  std::sort(paths.begin(), paths.end(),
            [](const Jy::String& a, const Jy::String& b) { return Jy::PureString(a) < Jy::PureString(b); });
  for (const Jy::String& listed : paths) {
    Jy::PureString path = listed;
    if (!endsWithJyt(path)) continue;
    if (path.length > 0 && path.data[0] == '\\') path = Jy::PureString(path.data + 1, path.length - 1);
    if (path.length > 0 && path.data[0] == '/') path = Jy::PureString(path.data + 1, path.length - 1);
    Jy::String full;
    // Folder and path are joined with no separator added between them.
    full.format("%n%n", mSkinFolder, path);
    sSkinTexture skinTexture;
    skinTexture.key = textureKey(path);
    skinTexture.texture = std::make_unique<cGUIJYTexture>();
    // A texture of a downloaded table that cannot be read is left out.
    if (!skinTexture.texture->Create(full, true)) continue;
    mLoading.push_back(std::move(skinTexture));
  }
}

void cGUISkinTextureChanger::OnLoadFinished(std::int32_t) {
  // The repository managers are updated before the new textures upload. After the swap, clearing
  // mLoading releases the previous skin's textures, and then every entry is matched again.
  Jy::bitmapRepository.updateBitmapManagers();
  Jy::materialRepository.updateMaterialManagers();
  for (sSkinTexture& loaded : mLoading) loaded.texture->Upload();
  // The previous skin's handles go once the new ones hold theirs.
  mCurrent.swap(mLoading);
  mLoading.clear();
  ReleaseNonTargetHandles();
  MatchEntries(0);
}

void cGUISkinTextureChanger::MatchEntries(std::size_t first) {
  // mNames is rebuilt from the current keys. An entry without its own texture keeps its done bits.
  // Others restart all three fades with done 0; with no skin textures, or no match by key, their
  // target is slot 0 and they fade back to their own texture.
  mNames.clear();
  for (const sSkinTexture& skinTexture : mCurrent) mNames.push_back(skinTexture.key);
  for (std::size_t e = first; e < mEntries.size(); ++e) {
    sMaterialNode& entry = mEntries[e];
    entry.target = 0;
    if (entry.slots[0].get() == nullptr) continue;
    entry.done = 0;
    if (mCurrent.empty()) continue;
    const Jy::String key = textureKey(entry.slots[0]->name);
    Jy::Texture* skinTexture = nullptr;
    for (const sSkinTexture& candidate : mCurrent) {
      if (Jy::PureString(candidate.key) == Jy::PureString(key)) {
        skinTexture = candidate.texture->texture();
        break;
      }
    }
    if (skinTexture == nullptr || skinTexture == entry.slots[0].get()) continue;
    Jy::EffectMaterial& material = *entry.material;
    // A skin texture already sitting in slot 2 or 3 is reused without reloading or resetting its
    // weight.
    if (material.parameters[mSecondTexture].texture.get() == skinTexture) {
      entry.target = 1;
    } else if (material.parameters[mThirdTexture].texture.get() == skinTexture) {
      entry.target = 2;
    } else {
      // The slot that shows less takes the new texture.
      float w2 = 0.0f;
      float w3 = 0.0f;
      std::memcpy(&w2, material.parameters[mFirstTextureW + 1].value, 4);
      std::memcpy(&w3, material.parameters[mFirstTextureW + 2].value, 4);
      // A tie picks slot 1. For example w2 0.7 and w3 0.3 pick slot 2, and its weight is zeroed
      // before the texture shows.
      const std::int32_t slot = w2 > w3 ? 2 : 1;
      entry.target = slot;
      material.setParameterValue(SlotParameter(slot), skinTexture);
      SetWeight(entry, slot, 0.0f);
      entry.slots[slot] = skinTexture;
    }
  }
  // Set even when no entry changed; the next Process clears it if nothing is left to blend.
  mBlending = true;
}

// Weights move by kStep per call, not by dt. The target rises to 1 and the others fall to 0, each
// setting its done bit at the bound.
void cGUISkinTextureChanger::Process(float) {
  if (!mBlending) return;
  mBlending = false;
  bool settledSome = false;
  for (sMaterialNode& entry : mEntries) {
    if (entry.done == 7) continue;
    for (std::int32_t s = 0; s < 3; ++s) {
      const std::int32_t bit = 1 << s;
      if ((entry.done & bit) != 0) continue;
      float w = 0.0f;
      std::memcpy(&w, entry.material->parameters[mFirstTextureW + s].value, 4);
      if (s == entry.target) {
        w += kStep;
        if (w >= 1.0f) {
          w = 1.0f;
          entry.done |= bit;
        }
      } else {
        w -= kStep;
        if (w <= 0.0f) {
          w = 0.0f;
          entry.done |= bit;
        }
      }
      SetWeight(entry, s, w);
    }
    if (entry.done != 7) {
      mBlending = true;
      continue;
    }
    settledSome = true;
    // Once all three bits are set, the non-target slots 2 and 3 go back to the own texture with
    // weight 0. Their handles are dropped only when the change is prepared.
    Jy::Texture* own = entry.slots[0].get();
    const bool prepared = ChangePrepared();
    for (std::int32_t s = 1; s < 3; ++s) {
      if (s == entry.target) continue;
      entry.material->setParameterValue(SlotParameter(s), own);
      SetWeight(entry, s, 0.0f);
      if (prepared) entry.slots[s] = nullptr;
    }
  }
  // mReleasePending carries the cleanup across calls. It waits until nothing blends and the game
  // flow is not changing.
  if (settledSome) mReleasePending = true;
  // Textures the fade let go of leave memory once nothing blends.
  if (!mBlending && mReleasePending && !gameFlow.flowManager().isChanging()) {
    mReleasePending = false;
    Jy::bitmapRepository.cleanup();
  }
}

// ---------------------------------------------------------------- models

RTI_DEFINE_ABSTRACT_CLASS(cGUISkinModelHolder)
void cGUISkinModelHolder::InitClass(cClassRTIBase*, cGUISkinModelHolder*) {}

RTI_DEFINE_CLASS(cGUISkinModelChanger)
void cGUISkinModelChanger::InitClass(cClassRTIBase* rti, cGUISkinModelChanger*) {
  RTI_ADD_PARENT(rti, cGUISkinChangerInterface);
  RTI_ADD_SETTER_PROPERTY(rti, cGUISkinModelChanger, "Holder", SetHolder);
  RTI_ADD_INTERFACE(rti, cGUISkinModelChanger, cGUISkinChangerInterface);
}

// An empty name leaves no holder class, so OnStartLoad creates nothing.
void cGUISkinModelChanger::Initialize() {
  mHolderClass = nullptr;
  if (mHolderName.length == 0) return;
  const cClassRTIBase* cls = cClassRTIRegistry::GetInstance()->GetClass(mHolderName);
  // The class must exist, derive from cGUISkinModelHolder and not be abstract.
  if (cls == nullptr || !cls->IsInstanceOf(&cGUISkinModelHolder::s_ClassRTI) || cls->IsAbstract()) {
    // The configuration is the program's own data: a wrong name is a build fault.
    thread_local char reason[512];
    const Jy::String path = GetOwner() != nullptr ? GetOwner()->GetConfigPath() : Jy::String();
    // Path and name are clipped to 200 characters each, so the message stays within the 512-byte
    // buffer.
    std::snprintf(reason, sizeof(reason),
                  "%.*s: cGUISkinModelChanger: Holder \"%.*s\" names no model holder class",
                  static_cast<int>(std::min<std::int32_t>(path.length, 200)), path.data,
                  static_cast<int>(std::min<std::int32_t>(mHolderName.length, 200)), mHolderName.data);
    JY_FATAL(reason);
  }
  mHolderClass = cls;
}

void cGUISkinModelChanger::OnStartLoad(std::int32_t skin, Jy::LoadRepository& repository,
                                       Jy::FileSystem* files) {
  // The previous holder is destroyed first. Skin -1, no class, no record or an empty skin path
  // leave none.
  mHolder.reset();
  if (skin == -1 || mHolderClass == nullptr) return;
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(skin);
  if (record.get() == nullptr || record->GetSkinPath().length == 0) return;
  // A new object of the class is owned through its model-holder interface and gets the start of
  // the load.
  const cObjectPtr object = mHolderClass->CreateObject().GetInterface(&cGUISkinModelHolder::s_ClassRTI);
  if (object.mObject == nullptr) return;
  mHolder.reset(static_cast<cGUISkinModelHolder*>(object.mObject));
  mHolder->OnStartLoad(skin, repository, files);
}

void cGUISkinModelChanger::OnLoad(Jy::LoadRepository& repository, Jy::FileSystem* files) {
  // The load steps reach the holder only when one exists.
  if (mHolder != nullptr) mHolder->OnLoad(repository, files);
}

void cGUISkinModelChanger::OnLoadFinished(std::int32_t skin) {
  if (mHolder != nullptr) mHolder->OnLoadFinished(skin);
}

void cGUISkinModelChanger::OnRefreshSkin(std::int32_t skin) {
  if (mHolder != nullptr) mHolder->OnRefreshSkin(skin);
}
