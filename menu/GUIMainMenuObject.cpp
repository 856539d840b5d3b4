/*
 * Brings up the main menu. cGUIMainMenuObject finds the main screen layer, opens the first screen
 * it has, starts the menu music and the start-up popups, and takes the display from the AVC
 * handler until destroy gives it back. cGUIMainMenuGameFlowObject wraps it for the game flow.
 * Built without a host, it makes its own from main_menu.cfg along with the default layers not yet
 * posted. addTo queues the loads, upload does the GUI uploads on the main thread, and
 * postInitialize silences the game's effect sounds before posting the layers and the host. The
 * other calls are passed straight on to the host.
 */
#include "menu/GUIMainMenuObject.h"

#include "content/TableInfoHolder.h"
#include "content/UserProfile.h"
#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/GUISFX.h"
#include "menu/GUISkinHandler.h"
#include "menu/LOMDefaultLayersHolder.h"
#include "menu/LOMGUIParamHolder.h"
#include "menu/LOMRenderFlags.h"
#include "menu/LOMScreenLayerInterface.h"
#include "menu/PopUpMessageBoxAtStartUpProcess.h"
#include "menu/layers/LOMScreenLayer.h"
#include "online/ZaruvidAVCHandler.h"
#include "shell/Applet.h"
#include "shell/BlockObstackAllocator.h"
#include "shell/DisplayManager.h"
#include "sound/SfxManager.h"

RTI_DEFINE_CLASS_KIND(cGUIMainMenuObject, tLOMMenuObjectClassRTI<cGUIMainMenuObject>)
void cGUIMainMenuObject::InitClass(cClassRTIBase* rti, cGUIMainMenuObject*) {
  RTI_ADD_PARENT(rti, cLOMMenuObject);
}

// The hooks are copied in, and the old set is returned so a caller can put it back.
cGUIMainMenuObject::sAppHooks cGUIMainMenuObject::SetAppHooks(const sAppHooks& hooks) {
  const sAppHooks previous = sHooks;
  sHooks = hooks;
  return previous;
}

cGUIMainMenuObject::cGUIMainMenuObject(bool startup) : mStartup(startup) {}

cGUIMainMenuObject::~cGUIMainMenuObject() = default;

void cGUIMainMenuObject::postInitialize() {
  cLOMMenuObject::postInitialize();
  // Each change of the table records refreshes the skin for the active table; destroy unregisters
  // it.
  mDataStamp.Register(
      gTableInfoHolder.tablesChanged,
      Jy::Delegate<void()>::create<cGUIMainMenuObject, &cGUIMainMenuObject::OnTIHDataStampEvent>(*this));
  // Nothing of the last table survives in the game's arena.
  gameAllocator.destroy();

  // Cleared, then set to each screen layer whose interface says it is the main one, so the last
  // such layer wins.
  mMainScreenLayer = Jy::SharedPointer<cLOMScreenLayer>();
  for (const Jy::SharedPointer<GUI::cGUILayer>& layer : GUI::gGUI.GetLayers()) {
    auto* screens = dynamic_cast<cLOMScreenLayer*>(layer.get());
    if (screens == nullptr) continue;
    const cObjectPtr view =
        cObjectPtr(screens, screens->GetClass()).GetInterface(&cLOMScreenLayerInterface::s_ClassRTI);
    if (view.mObject != nullptr && static_cast<cLOMScreenLayerInterface*>(view.mObject)->IsMainScreenLayer())
      mMainScreenLayer = Jy::SharedPointer<cLOMScreenLayer>(screens);
  }
  if (sHooks.offerPromotion != nullptr) sHooks.offerPromotion();
  gGUISFX.StartMenuMusic();

  // Screens are tried in a fixed order. At start-up StartupScreen comes first, with the start-up
  // flag. Otherwise CollectionScreen, then TableScreen, then StartupScreen. Example: a
  // non-start-up menu with only TableScreen and StartupScreen opens TableScreen.
  if (cLOMScreenLayer* screens = mMainScreenLayer.get()) {
    const std::uint32_t flags = mStartup ? kStartupActivation : 0;
    if (mStartup && screens->FindScreenByName("StartupScreen") >= 0) {
      screens->Activate("StartupScreen", kStartupActivation);
    } else if (screens->FindScreenByName("CollectionScreen") >= 0) {
      screens->Activate("CollectionScreen", flags);
    } else if (screens->FindScreenByName("TableScreen") >= 0) {
      screens->Activate("TableScreen", flags);
    } else if (screens->FindScreenByName("StartupScreen") >= 0) {
      // A menu of only the start-up screen comes back to it.
      screens->Activate("StartupScreen", flags);
    } else {
      JY_LOG(log_gui, Jy::logError, "the main screen layer has no screen to open");
    }
  } else {
    JY_LOG(log_gui, Jy::logError, "the main menu has no main screen layer: no screen opens");
  }
  OnResolutionChanged();
  gApplet.SetPresence("RP_MAINMENU");

  // A copied profile and a corrupt one get different texts; its OK button forces the profile to be
  // written.
  if (mStartup && userProfile.isCorrupt()) {
    auto* box = new cGUIMsgBoxProcess(
        Jy::PureString(userProfile.isCopy() ? "SYS_PROFILE_COPY" : "PROFILE_CORRUPT"), 2, 1, 0, nullptr);
    box->AddFunction(
        "MBOK", 0,
        cGUIMsgBoxProcess::Callback::create<cGUIMainMenuObject, &cGUIMainMenuObject::OnProfileCorruptOK>(
            *this),
        0);
  }
  if (mStartup) {
    const std::uint8_t platformByte = sHooks.platformDisplayByte != nullptr ? sHooks.platformDisplayByte() : 0;
    // The AVC handler is set up only at start-up, from the profile's first flag word and the
    // platform's byte (0 without a hook).
    gAVCHandler.Init(userProfile.flags.GetWord(0), platformByte);
  }
  // It registers itself and ends by itself.
  new cPopUpMessageBoxAtStartUpProcess(mStartup);
  // mHoldsDisplay makes the display be disabled once, and destroy re-enables it only if it was.
  if (!mHoldsDisplay) {
    gAVCHandler.DisableDisplay();
    mHoldsDisplay = true;
  }
  gApplet.mMainMenuReached = true;
  if (mStartup) {
    if (cAppletGame* game = gApplet.GetGame()) game->OnStartupFinished();
  }
  if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
      holder != nullptr && !holder->IsVertextToPixelScaleValid())
    holder->UpdateVertexToPixelScale();
}

void cGUIMainMenuObject::OnTIHDataStampEvent() { gGUISkinHandler.RefreshGUISkin(gActiveTableID, false); }

void cGUIMainMenuObject::OnProfileCorruptOK(cGUIMsgBoxProcess*) { userProfile.forceWrite(true); }

void cGUIMainMenuObject::destroy() {
  mDataStamp.Unregister();
  cLOMMenuObject::destroy();
  mMainScreenLayer = Jy::SharedPointer<cLOMScreenLayer>();
  gGUISFX.StopMenuMusic();
  if (mHoldsDisplay) {
    gAVCHandler.EnableDisplay();
    mHoldsDisplay = false;
  }
}

void cGUIMainMenuObject::process(float dt) {
  // The glow is zeroed on every frame, before the base class processes.
  displayManager.mGlow.settings.glowAmount = 0.0f;
  cLOMMenuObject::process(dt);
}

// The scene and the flagged renderables go to the primary target before it is finished; the GUI is
// drawn after the post step.
void cGUIMainMenuObject::render() {
  PreparePrimaryRender(kRenderFlags);
  RenderSceneToPrimary();
  RenderFlaggedRenderables(kRenderFlags);
  FinishPrimaryRender(kRenderFlags);
  RenderGUIToPrimaryAfterPost(kRenderFlags);
}

Jy::Fp::Transformable* cGUIMainMenuObject::Get3DCameraSpace() const {
  return mMainScreenLayer.get() != nullptr ? mMainScreenLayer->Get3DCameraSpace() : nullptr;
}

// ---------------------------------------------------------------- game state

cGUIMainMenuGameFlowObject::cGUIMainMenuGameFlowObject(cGUIMainMenuObject* host,
                                                       cLOMDefaultLayersHolder* holder, bool startup)
    : mHost(host), mHolder(holder), mLoadsItself(host == nullptr) {
  // With a given host the given holder is used and nothing loads itself.
  if (mHost != nullptr) return;
  mHost = new cGUIMainMenuObject(startup);
  cLOMGUIParamHolder* params = cLOMGUIParamHolder::Current();
  // The default layers join the GUI root once for the whole run.
  mHolder =
      params != nullptr && !params->GetDefaultLayers().IsPosted() ? &params->GetDefaultLayers() : nullptr;
}

cGUIMainMenuGameFlowObject::~cGUIMainMenuGameFlowObject() {
  // destroy clears mHost before this runs, so the host is deleted only once.
  if (sCurrent == this) sCurrent = nullptr;
  delete mHost;
}

std::int32_t cGUIMainMenuGameFlowObject::addTo(Jy::LoadRepository& repository) {
  // Only a flow object that made its host queues the holder and the host; the menu music loads in
  // every case.
  if (mLoadsItself) {
    if (mHolder != nullptr) mHolder->addTo(repository);
    mHost->CreateFrom("main_menu.cfg");
    mHost->addTo(repository);
  }
  gGUISFX.LoadMenuMusicIfNotLoaded();
  return 0;
}

// The GUI library takes uploads on the main thread only: the layers' upload
// step runs in upload(), not on the loader thread.
void cGUIMainMenuGameFlowObject::initialize(Jy::UploadRepository&) {}

void cGUIMainMenuGameFlowObject::upload() {
  if (cLOMGUIParamHolder* params = cLOMGUIParamHolder::Current()) {
    // Without a parameter holder nothing is initialised, but the host still uploads.
    if (mHolder != nullptr && !mHolder->IsPosted()) mHolder->initialize(params->GetUploadRepository());
    mHost->initialize(params->GetUploadRepository());
  }
  mHost->upload();
}

void cGUIMainMenuGameFlowObject::postInitialize() {
  // Game effect sounds are paused, then killed, before the menu takes over.
  sfxManager.pauseAllByType(SfxManager::typeEffects);
  sfxManager.pauseAllByType(SfxManager::typePhysicalEffects);
  sfxManager.killAllByType(SfxManager::typeEffects);
  sfxManager.killAllByType(SfxManager::typePhysicalEffects);
  sfxManager.cleanupNonGui();
  if (mHolder != nullptr && !mHolder->IsPosted()) mHolder->postInitialize();
  mHost->postInitialize();
  // sCurrent names this object only from here until destroy or destruction.
  sCurrent = this;
}

void cGUIMainMenuGameFlowObject::removeFrom() { mHost->removeFrom(); }

void cGUIMainMenuGameFlowObject::destroy() {
  if (sCurrent == this) sCurrent = nullptr;
  // A null host makes a repeated destroy do nothing.
  if (mHost == nullptr) return;
  mHost->destroy();
  delete mHost;
  mHost = nullptr;
}

void cGUIMainMenuGameFlowObject::process(float dt) { mHost->process(dt); }
void cGUIMainMenuGameFlowObject::prerender() { mHost->prerender(); }
void cGUIMainMenuGameFlowObject::render() { mHost->render(); }
void cGUIMainMenuGameFlowObject::onResolutionChanged() { mHost->OnResolutionChanged(); }
