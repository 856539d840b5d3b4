/*
 * Puts per-skin textures onto the menu's effect materials. The changer reads Material/Texture name
 * pairs from its "Materials" config. On each skin load it builds a texture set from those files
 * that exist in the skin's folder, and it uploads them once loading ends. It tracks every material
 * of the updated models whose name matches a pair and which has a texture sampler, keeping the
 * material's own texture so it can be restored. The skin layer shows a landscape or portrait skin
 * movie. On the skin-loaded event it plays the movie's animation out, applies the loaded set and
 * plays it back in, or applies the set at once when nothing can animate.
 */
#include "menu/layers/TabletKZSkinLayer.h"

#include <algorithm>
#include <cstdio>

#include "gui/ConfigSerializer.h"
#include "gui/GUI.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "jy/base/Fatal.h"
#include "jy/core/Config.h"
#include "jy/io/FileSystem.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/EffectMaterial.h"
#include "menu/LOMMenuObject.h"
#include "menu/layers/LayerMovies.h"
#include "menu/skin/GUISkinChangers.h"

void EnsureTabletKZSkinLinked() {}

// ---------------------------------------------------------------- texture set

void cTabletKZSkinTextureSet::Apply() {
  // shared_from_this needs the set to be held by a std::shared_ptr already, as OnLoad creates it.
  if (mOwner != nullptr) mOwner->ApplyTextureSet(shared_from_this());
}

Jy::Texture* cTabletKZSkinTextureSet::TextureFor(std::int32_t definition) const {
  for (const sTextureSetEntry& entry : mEntries) {
    // The first entry for the definition wins; null when the skin folder lacked that file, and
    // callers then fall back to the material's own texture.
    if (entry.definition == definition) return entry.texture->texture();
  }
  return nullptr;
}

// ---------------------------------------------------------------- changer

RTI_DEFINE_CLASS_KIND(cTabletKZTextureChanger, tForwardingClassRTI<cTabletKZTextureChanger>)
void cTabletKZTextureChanger::InitClass(cClassRTIBase* rti, cTabletKZTextureChanger*) {
  RTI_ADD_PARENT(rti, cGUISkinChangerInterface);
  RTI_ADD_INTERFACE(rti, cTabletKZTextureChanger, cGUISkinChangerInterface);
}

void cTabletKZTextureChanger::AddMaterialDef(const Jy::PureString& material, const Jy::PureString& texture) {
  if (material.length > kNameCapacity || texture.length > kNameCapacity) {
    // The configuration is the program's own data: a cut name would name
    // another material or file.
    thread_local char reason[256];
    // Each name is quoted with at most 80 characters so the message fits the 256-byte buffer.
    std::snprintf(reason, sizeof(reason),
                  "cTabletKZTextureChanger: \"%.*s\" / \"%.*s\" is over %d characters",
                  static_cast<int>(std::min<std::int32_t>(material.length, 80)), material.data,
                  static_cast<int>(std::min<std::int32_t>(texture.length, 80)), texture.data, kNameCapacity);
    JY_FATAL(reason);
  }
  // A definition's number is its position here; set entries and material entries refer to it by
  // that index.
  mDefs.push_back(sMaterialDef{Jy::String(material), Jy::String(texture)});
}

void cTabletKZTextureChanger::SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer*) {
  if (node.name != "Materials") return;
  const std::int32_t n = node.value.nElements();
  for (std::int32_t i = 0; i < n; ++i) {
    const Jy::ConfigValue& group = node.value[i];
    // Elements that are not structures, and groups missing either key, are skipped without a
    // message.
    if (!group.isStruct()) continue;
    const Jy::ConfigValue* material = group.structure->findConfigValue("Material");
    const Jy::ConfigValue* texture = group.structure->findConfigValue("Texture");
    if (material == nullptr || texture == nullptr) continue;
    AddMaterialDef(material->text(), texture->text());
  }
}

void cTabletKZTextureChanger::AddMaterial(Jy::EffectMaterial& material) {
  for (std::size_t d = 0; d < mDefs.size(); ++d) {
    if (material.name != Jy::PureString(mDefs[d].material)) continue;
    const std::int32_t sampler = material.findParameterIndexByName(cGUIJYTexture::samplerName);
    // A material whose name matches but has no texture sampler is tried against later definitions
    // of the same name.
    if (sampler < 0 || material.parameters[sampler].type != Jy::EffectMaterial::typeTexture) continue;
    sMaterialNode entry;
    entry.material = &material;
    entry.sampler = sampler;
    entry.definition = static_cast<std::int32_t>(d);
    entry.own = material.parameters[sampler].texture;
    // A material is tracked for the first definition that fits, with its own texture kept for
    // restoring.
    mEntries.push_back(entry);
    return;
  }
}

void cTabletKZTextureChanger::GiveTextures(std::size_t first) {
  for (std::size_t e = first; e < mEntries.size(); ++e) {
    sMaterialNode& entry = mEntries[e];
    Jy::Texture* texture = mApplied != nullptr ? mApplied->TextureFor(entry.definition) : nullptr;
    entry.material->setParameterValue(entry.sampler, texture != nullptr ? texture : entry.own.get());
  }
}

void cTabletKZTextureChanger::UpdateMaterials(Jy::Fp::Model* model, bool) {
  if (model == nullptr) {
    // A null model puts every tracked material back on its own texture and forgets all of them.
    for (sMaterialNode& entry : mEntries) entry.material->setParameterValue(entry.sampler, entry.own.get());
    mEntries.clear();
  }
  // Example: with 4 materials tracked and a model bringing 2 new ones, first is 4, so only entries
  // 4 and 5 get textures; the ones already tracked keep theirs.
  const std::size_t first = mEntries.size();
  for (Jy::EffectMaterial* material : GUISkin::MaterialsOf(model)) {
    const bool known = std::any_of(mEntries.begin(), mEntries.end(), [material](const sMaterialNode& entry) {
      return entry.material.get() == material;
    });
    // Materials already tracked are not added a second time.
    if (!known) AddMaterial(*material);
  }
  GiveTextures(model == nullptr ? 0 : first);
}

void cTabletKZTextureChanger::OnStartLoad(std::int32_t skin, Jy::LoadRepository&, Jy::FileSystem*) {
  // A new load drops the previous loaded set before anything else is read.
  mLoaded.reset();
  mSkinFolder = GUISkin::SkinFolderOf(skin);
}

void cTabletKZTextureChanger::OnLoad(Jy::LoadRepository&, Jy::FileSystem* files) {
  // Without a skin folder or file system mLoaded stays empty, and the layer then takes a null set,
  // which means default textures.
  if (mSkinFolder.length == 0 || files == nullptr) return;
  auto set = std::make_shared<cTabletKZSkinTextureSet>(this);
  for (std::size_t d = 0; d < mDefs.size(); ++d) {
    Jy::String path;
    path.format("%n%n", mSkinFolder, mDefs[d].texture);
    // Missing files are left out of the set, so their materials keep their own textures.
    if (!files->exists(path)) continue;
    cTabletKZSkinTextureSet::sTextureSetEntry entry;
    entry.definition = static_cast<std::int32_t>(d);
    entry.texture = std::make_unique<cGUIJYTexture>();
    // A file of a downloaded table that cannot be read is left out.
    if (!entry.texture->Create(path, true)) continue;
    set->GetEntries().push_back(std::move(entry));
  }
  // The set is published even when it has no entries.
  mLoaded = set;
}

void cTabletKZTextureChanger::OnLoadFinished(std::int32_t) {
  Jy::bitmapRepository.updateBitmapManagers();
  Jy::materialRepository.updateMaterialManagers();
  // Without a loaded set only the repositories are updated.
  if (mLoaded == nullptr) return;
  for (cTabletKZSkinTextureSet::sTextureSetEntry& entry : mLoaded->GetEntries()) entry.texture->Upload();
}

void cTabletKZTextureChanger::ReleaseApplied() {
  if (mApplied == nullptr) return;
  mApplied->SetApplied(false);
  mApplied.reset();
  for (sMaterialNode& entry : mEntries) entry.material->setParameterValue(entry.sampler, entry.own.get());
  Jy::materialRepository.cleanup();
  Jy::bitmapRepository.updateBitmapManagers();
  Jy::bitmapRepository.cleanup();
}

void cTabletKZTextureChanger::ApplyTextureSet(const std::shared_ptr<cTabletKZSkinTextureSet>& set) {
  // Applying the same set again does nothing, so its textures are not released and given again.
  if (set == mApplied) return;
  // The old set is released and its materials restored before the new set's textures go in.
  ReleaseApplied();
  mApplied = set;
  GiveTextures(0);
  if (mApplied != nullptr) mApplied->SetApplied(true);
}

void cTabletKZTextureChanger::SetDefaultTextures() {
  ReleaseApplied();
  // Once the release has left mApplied null, this gives each tracked material its own texture, and
  // it does the same when no set was applied at all.
  GiveTextures(0);
}

// ---------------------------------------------------------------- layer

RTI_DEFINE_LAYER_CLASS(cTabletKZSkinLayer)
void cTabletKZSkinLayer::InitClass(cClassRTIBase* rti, cTabletKZSkinLayer*) {
  RTI_ADD_PARENT(rti, cLOMGUILayer);
  RTI_ADD_INTERFACE(rti, cTabletKZSkinLayer, cLOMSkinLayerInterface);
}

cTabletKZSkinLayer::cTabletKZSkinLayer() = default;

// Unregistering keeps the skin-loaded event from calling into a destroyed layer.
cTabletKZSkinLayer::~cTabletKZSkinLayer() { mSkinLoaded.Unregister(); }

void cTabletKZSkinLayer::Destroy() {
  // PostInitialize registers the event again, so Destroy and PostInitialize can pair up.
  mSkinLoaded.Unregister();
  mAnimNode.Invalidate();
  mCurrent = Jy::SharedPointer<cGUIJYMovie>();
  mLandscape = Jy::SharedPointer<cGUIJYMovie>();
  mPortrait = Jy::SharedPointer<cGUIJYMovie>();
}

void cTabletKZSkinLayer::Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) {
  mLandscape = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie("skin.cfg"));
  mPortrait = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie("skin_p.cfg"));
  mLandscape->Initialize(repository, library, mScene);
  mPortrait->Initialize(repository, library, mScene);
}

void cTabletKZSkinLayer::PostInitialize() {
  if (mLandscape.get() != nullptr) mLandscape->PostInitialize();
  if (mPortrait.get() != nullptr) mPortrait->PostInitialize();
  mChangeState = ChangeIdle;
  mSkinLoaded.Register(
      gGUISkinHandler.GetSkinLoadedEvent(),
      PlatformLib::Event<void(std::int32_t)>::DelegateType::create<cTabletKZSkinLayer,
                                                                   &cTabletKZSkinLayer::OnSkinLoaded>(*this));
}

void cTabletKZSkinLayer::SetOwner(cLOMMenuObject* owner) {
  // A null owner leaves the current scene in place.
  if (owner != nullptr) SetScene(owner->GetScene());
}

void cTabletKZSkinLayer::SetScene(Jy::Fp::Scene* scene) {
  mScene = scene;
  if (mLandscape.get() != nullptr) mLandscape->SetScene(scene);
  if (mPortrait.get() != nullptr) mPortrait->SetScene(scene);
}

void cTabletKZSkinLayer::ChangeOrientation(std::int32_t orientation) {
  // ForOrientation stops fatally on orientations outside 0..3.
  const Jy::SharedPointer<cGUIJYMovie>& selected =
      LayerMovies::ForOrientation(orientation, mLandscape, mPortrait);
  // Only a real swap hides the old movie and binds the animation node to the new movie's
  // "Root.SkinnedModel.Anim".
  if (selected.get() != mCurrent.get()) {
    if (mCurrent.get() != nullptr && mCurrent->IsShown()) mCurrent->Hide();
    mCurrent = selected;
    mAnimNode.Set(mCurrent, "Root.SkinnedModel.Anim");
  }
  // While the layer is inactive a swapped-in movie stays hidden until Activate.
  if (mActive && mCurrent.get() != nullptr && !mCurrent->IsShown()) mCurrent->Show();
}

void cTabletKZSkinLayer::Activate() {
  if (mActive) return;
  // Here mActive is still false, so this call only selects the movie and the Show below displays
  // it.
  ChangeOrientation(GUI::gGUI.GetOrientation());
  mActive = true;
  if (mCurrent.get() != nullptr && !mCurrent->IsShown()) mCurrent->Show();
  mChangeState = ChangeIdle;
}

void cTabletKZSkinLayer::Deactivate() {
  if (!mActive) return;
  mActive = false;
  if (mCurrent.get() != nullptr && mCurrent->IsShown()) mCurrent->Hide();
}

bool cTabletKZSkinLayer::CanAnimate() const {
  return mCurrent.get() != nullptr && mCurrent->IsShown() && mAnimNode.AsAnim() != nullptr;
}

void cTabletKZSkinLayer::OnSkinLoaded(std::int32_t) {
  // Only the notice of the last requested skin counts.
  if (!gGUISkinHandler.IsGuiSkinChangePrepared()) return;
  const auto changer = gGUISkinHandler.GetHandler<cTabletKZTextureChanger>();
  // With no changer or no loaded set the pending set is null, and FinishChange treats that as a
  // return to default textures.
  mPending = changer != nullptr ? changer->GetLoadedSet() : nullptr;
  if (CanAnimate()) {
    StartChange();
  } else {
    FinishChange();
  }
}

void cTabletKZSkinLayer::StartChange() {
  // While already going out the newer pending set simply replaces the older one and is applied
  // when the out animation ends.
  if (mChangeState == ChangeOut) return;
  // A running in animation turns into the out animation where it is.
  mAnimNode.AsAnim()->InvertClip(1, 0);
  mChangeState = ChangeOut;
}

void cTabletKZSkinLayer::FinishChange() {
  // A null pending set after an applied one restores the defaults through that set's changer.
  if (mApplied != nullptr && mPending == nullptr) mApplied->GetOwner()->SetDefaultTextures();
  mApplied = mPending;
  mPending.reset();
  if (mApplied != nullptr) mApplied->Apply();
  mChangeState = ChangeIdle;
  // The animation restarts from time 0 once the textures are in.
  if (CanAnimate()) mAnimNode.AsAnim()->SetTime(0.0f);
}

void cTabletKZSkinLayer::StepChange() {
  cGameGUIJYAnim* anim = mAnimNode.AsAnim();
  switch (mChangeState) {
    case ChangeIdle:
      return;
    case ChangeIn:
      // The in phase ends when the animation stops or the node is no longer an animation.
      if (anim == nullptr || !anim->IsPlaying()) mChangeState = ChangeIdle;
      return;
    case ChangeOut:
      // The out phase waits for the animation to finish and for the skin change to be prepared.
      if ((anim != nullptr && anim->IsPlaying()) || !gGUISkinHandler.IsGuiSkinChangePrepared()) return;
      FinishChange();
      if (anim != nullptr) {
        // Clip 1 plays after the new textures are applied, bringing the movie back in.
        anim->ActivateClip(1);
        anim->SetPlaying(true);
      }
      mChangeState = ChangeIn;
      return;
    default:
      JY_FATAL("tablet skin layer in an unknown change state");
  }
}

void cTabletKZSkinLayer::Process(float dt) {
  if (!mActive) return;
  // The movie is processed before the change steps, so StepChange sees this frame's animation
  // state.
  if (mCurrent.get() != nullptr) mCurrent->Process(dt);
  StepChange();
}
