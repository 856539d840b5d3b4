/*
 * Implements the menu host's state hooks mostly by forwarding to LOMLayerList and to the GUI root
 * gGUI, with the shared GUI scene taken from the game's parameter holder at construction. addTo
 * ties each layer to this host before loading; postInitialize joins the root and then trims the
 * config cache; destroy undoes the joining. Rendering helpers act on the global display manager
 * and the scene, checking holder, context and graphics for null before each use.
 */
#include "menu/LOMMenuObject.h"

#include "gui/ConfigSerializer.h"
#include "gui/GUI.h"
#include "jy/base/Fatal.h"
#include "jy/core/Config.h"
#include "jy/render/Graphics.h"
#include "jy/scene/Renderable.h"
#include "jy/scene/Scene.h"
#include "menu/LOMDisplayTargetInterfaces.h"
#include "menu/LOMGUIFlaggedRenderableLayerInterface.h"
#include "menu/LOMGUILayerInterface.h"
#include "menu/LOMGUIParamHolder.h"
#include "menu/LOMLayerList.h"
#include "menu/LOMRenderFlags.h"
#include "online/TextureManager.h"
#include "shell/DisplayManager.h"

namespace {
// Jy::Graphics::clear's depth bit.
constexpr std::uint32_t kDepthBuffer = 0x2;

// Null when the GUI root has no parameter holder; callers then skip their context work.
Jy::GraphicsContext* guiContext() {
  GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  return holder != nullptr ? holder->GetGraphicsContext() : nullptr;
}
}  // namespace

RTI_DEFINE_ABSTRACT_CLASS(cLOMMenuObject)
void cLOMMenuObject::InitClass(cClassRTIBase*, cLOMMenuObject*) {}

void EnsureMenuHostClassesLinked() { EnsureDisplayTargetInterfacesLinked(); }

cLOMMenuObject::cLOMMenuObject() {
  // Without this game's holder mScene stays null, and prerender and RenderSceneToPrimary then skip
  // the scene.
  if (cLOMGUIParamHolder* holder = cLOMGUIParamHolder::Current()) mScene = &holder->GetScene();
}

cLOMMenuObject::~cLOMMenuObject() = default;

void cLOMMenuObject::CreateFrom(const Jy::PureString& name) {
  LOMLayerList::AppendFromConfig(name, mLayers, true);
}

void cLOMMenuObject::AddGUILayer(GUI::cGUILayer* layer) {
  if (layer != nullptr) mLayers.add(Jy::SharedPointer<GUI::cGUILayer>(layer));
}

void cLOMMenuObject::SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) {
  // Only struct nodes can describe a layer; a null serializer leaves the node unread.
  if (serializer == nullptr || node.value.kind != Jy::ConfigValue::kindStruct) return;
  const cObjectPtr created = serializer->CreateObject(node, &GUI::cGUILayer::s_ClassRTI);
  if (created.mObject == nullptr) return;
  // AddGUILayer ignores a null result of FromObject.
  AddGUILayer(GUI::cGUILayer::FromObject(created, *serializer, node.name));
}

std::int32_t cLOMMenuObject::addTo(Jy::LoadRepository& repository) {
  // Every layer knows its host before the first one loads.
  for (const Jy::SharedPointer<GUI::cGUILayer>& layer : mLayers) {
    const cObjectPtr found =
        cObjectPtr(layer.get(), layer->GetClass()).GetInterface(&cLOMGUILayerInterface::s_ClassRTI);
    if (found.mObject != nullptr) static_cast<cLOMGUILayerInterface*>(found.mObject)->SetOwner(this);
  }
  LOMLayerList::Load(mLayers, repository);
  return 0;
}

void cLOMMenuObject::initialize(Jy::UploadRepository& repository) {
  LOMLayerList::Upload(mLayers, repository);
}

// Avatars whose pictures arrived while the state ran reach the context with
// the next state's upload; the cache is only looked at, never made here.
void cLOMMenuObject::upload() {
  if (TextureManager* avatars = TextureManager::Find()) {
    if (Jy::GraphicsContext* context = guiContext()) avatars->OnUpload(*context);
  }
  GUI::gGUI.GetGraphicsLib().Upload();
}

void cLOMMenuObject::postInitialize() {
  LOMLayerList::Post(mLayers);
  // Without a holder of this game's type the cache is left as it is.
  if (cLOMGUIParamHolder* holder = cLOMGUIParamHolder::Current())
    holder->GetConfigLoader().CloseCached(false);
}

void cLOMMenuObject::removeFrom() {
  GUI::gGUI.GetGraphicsLib().RemoveFrom();
  // The library's RemoveFrom runs before the avatar cache's OnRemoveFrom, the reverse of upload's
  // order.
  if (TextureManager* avatars = TextureManager::Find()) {
    if (Jy::GraphicsContext* context = guiContext()) avatars->OnRemoveFrom(*context);
  }
}

void cLOMMenuObject::destroy() { LOMLayerList::Destroy(mLayers); }

void cLOMMenuObject::process(float dt) { GUI::gGUI.Process(dt); }

void cLOMMenuObject::prerender() {
  GUI::gGUI.PreRender();
  GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  Jy::GraphicsContext* context = holder != nullptr ? holder->GetGraphicsContext() : nullptr;
  if (mScene != nullptr && context != nullptr) mScene->updateOn(*context);
}

void cLOMMenuObject::OnResolutionChanged() { GUI::gGUI.OnResolutionChanged(); }

Jy::Fp::Transformable* cLOMMenuObject::Get3DCameraSpace() const {
  // JY_FATAL stops the program here, so this never returns a value.
  JY_FATAL("this menu host has no 3-D camera space");
}

void cLOMMenuObject::PreparePrimaryRender(std::int32_t flags) {
  // Example: flags 0x1000 (kClearDepth only) bind the main frame buffer, set the viewport, zero
  // the glow and clear depth; 0x1200 adds kTargetPrepared and only clears depth.
  if ((flags & LOMRenderFlags::kTargetPrepared) == 0) {
    displayManager.setMainFrameBuffer();
    if (displayManager.mGraphics != nullptr)
      displayManager.mGraphics->setViewport(0, 0, displayManager.mWidth, displayManager.mHeight);
    // Menus are drawn without glow.
    displayManager.mGlow.settings.glowAmount = 0.0f;
  }
  // Depth is cleared after any frame-buffer binding above, so it clears the target just bound.
  if ((flags & LOMRenderFlags::kClearDepth) != 0 && displayManager.mGraphics != nullptr)
    displayManager.mGraphics->clear(kDepthBuffer);
}

void cLOMMenuObject::RenderSceneToPrimary() {
  GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  Jy::Graphics* graphics = holder != nullptr ? holder->GetGraphics() : nullptr;
  if (mScene == nullptr || graphics == nullptr) return;
  // Only this draw of the shared scene is cut: the cut is planned for it.
  mScene->drawCut = &mDrawCut;
  mScene->render(*graphics, Jy::RenderFlags{});
  // Detaching at once keeps other draws of the shared scene rendering every surface.
  mScene->drawCut = nullptr;
}

void cLOMMenuObject::FinishPrimaryRender(std::int32_t flags) {
  if ((flags & LOMRenderFlags::kTargetPrepared) == 0) displayManager.calculatePostEffect();
}

void cLOMMenuObject::RenderFlaggedRenderables(std::int32_t flags) {
  GUI::gGUI.RenderSpecific<cLOMGUIFlaggedRenderableLayerInterface>(flags);
}

void cLOMMenuObject::RenderGUIToPrimaryAfterPost(std::int32_t flags) {
  // Example: flags 0x2000 with glow enabled clear depth; with glow disabled, or without
  // kMessageBoxOpen, the depth buffer is kept.
  if ((flags & LOMRenderFlags::kMessageBoxOpen) != 0 && displayManager.mGlowEnabled &&
      displayManager.mGraphics != nullptr)
    displayManager.mGraphics->clear(kDepthBuffer);
  // kAfterPostEffect is added so flagged layers can tell this pass from the primary one.
  RenderFlaggedRenderables(flags | LOMRenderFlags::kAfterPostEffect);
}
