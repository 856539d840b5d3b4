/*
 * Runs the start-up chain of game-flow states. The starter clears the screen and drives the GUI,
 * then changes to the first splash state once its conditions hold. That state loads and starts the
 * splash host, then hands the same host to the second state. The second state keeps the splash
 * playing while it loads the default layers and the main menu, and changes to the main-menu
 * game-flow object when the splash stops. Ownership passes with each hand-off: a flag or a nulled
 * pointer marks what a state no longer deletes.
 */
#include "menu/GUIStarterObject.h"

#include "content/UserProfile.h"
#include "gui/GUI.h"
#include "jy/base/Fatal.h"
#include "menu/GUIMainMenuObject.h"
#include "menu/LOMDefaultLayersHolder.h"
#include "menu/LOMGUIParamHolder.h"
#include "menu/LOMRenderFlags.h"
#include "menu/layers/SplashLayer.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"

// ---------------------------------------------------------------- the starter's host

namespace {
// Every load and run hook of the host stops the program. The starter uses only the host's
// rendering and resolution calls.
[[noreturn]] void NeverLoaded() { JY_FATAL("the starter's host is only drawn, never loaded or run"); }
}  // namespace

std::int32_t cGUIStarterMenuObject::addTo(Jy::LoadRepository&) { NeverLoaded(); }
void cGUIStarterMenuObject::initialize(Jy::UploadRepository&) { NeverLoaded(); }
void cGUIStarterMenuObject::upload() { NeverLoaded(); }
void cGUIStarterMenuObject::postInitialize() { NeverLoaded(); }
void cGUIStarterMenuObject::removeFrom() { NeverLoaded(); }
void cGUIStarterMenuObject::process(float) { NeverLoaded(); }
void cGUIStarterMenuObject::prerender() { NeverLoaded(); }

// ---------------------------------------------------------------- the starter

std::int32_t cGUIStarterObject::addTo(Jy::LoadRepository&) { return 0; }
void cGUIStarterObject::initialize(Jy::UploadRepository&) {}

void cGUIStarterObject::postInitialize() {
  mPostInitialized = true;
  // sCurrent points at this starter from postInitialize until destroy clears it, and destroy
  // clears it only if it still points here.
  sCurrent = this;
}

void cGUIStarterObject::removeFrom() { GUI::gGUI.GetGraphicsLib().RemoveFrom(); }

void cGUIStarterObject::destroy() {
  if (sCurrent == this) sCurrent = nullptr;
}

void cGUIStarterObject::process(float dt) {
  ++mFrames;
  mRunTime += dt;
  GUI::gGUI.Process(dt);
  mCountdown -= dt;
  // The start needs all of these: the countdown run out, the profile loaded, no change under way,
  // a start still pending, and no quit. At 1/60 s frames the countdown reaches zero near frame
  // 120, or later if the profile is still loading.
  if (mCountdown > 0.0f || !userProfile.IsLoaded() || gameFlow.isChanging() || !mStartPending ||
      gameFlow.isQuitting())
    return;
  // The flag is cleared first so the splash is requested only once.
  mStartPending = false;
  gameFlow.changeTo(new cGUISplashObjectP1());
}

void cGUIStarterObject::prerender() { GUI::gGUI.PreRender(); }

void cGUIStarterObject::onResolutionChanged() { mHost.OnResolutionChanged(); }

void cGUIStarterObject::render() {
  // This unpacks 0xAARRGGBB into red, green, blue and alpha bytes: 0xFF102040 gives 0x10, 0x20,
  // 0x40 and 0xFF.
  clearMainFrameBuffer(Jy::ColorRgba4u8{
      static_cast<std::uint8_t>(kClearColour >> 16), static_cast<std::uint8_t>(kClearColour >> 8),
      static_cast<std::uint8_t>(kClearColour), static_cast<std::uint8_t>(kClearColour >> 24)});
  mHost.PrepareSecondaryRender(0);
  mHost.RenderSceneToSecondary();
  mHost.FinishSecondaryRender(0);
  mHost.PreparePrimaryRender(0);
  mHost.RenderSceneToPrimary();
  mHost.FinishPrimaryRender(0);
}

// ---------------------------------------------------------------- the splash's host

cSplashMenuObject::cSplashMenuObject() : mSplash(new cSplashLayer()) { AddGUILayer(mSplash.get()); }

cSplashMenuObject::~cSplashMenuObject() = default;

void cSplashMenuObject::upload() {
  cLOMMenuObject::upload();
  mSplash->Upload();
}

void cSplashMenuObject::postInitialize() {
  cLOMMenuObject::postInitialize();
  mSplash->Activate(0);
}

void cSplashMenuObject::removeFrom() {
  cLOMMenuObject::removeFrom();
  mSplash->RemoveFrom();
}

void cSplashMenuObject::render() {
  PrepareSecondaryRender(0);
  RenderSceneToSecondary();
  FinishSecondaryRender(0);
  PreparePrimaryRender(LOMRenderFlags::kClearDepth);
  RenderSceneToPrimary();
  // The splash layer draws after the scene, inside the primary pass.
  mSplash->Render();
  FinishPrimaryRender(0);
}

// ---------------------------------------------------------------- first splash state

cGUISplashObjectP1::cGUISplashObjectP1() : mHost(new cSplashMenuObject()) {}

cGUISplashObjectP1::~cGUISplashObjectP1() {
  // Once handed on, the host belongs to the second state, which destroys it.
  if (mHandedOn) return;
  mHost->destroy();
  delete mHost;
}

std::int32_t cGUISplashObjectP1::addTo(Jy::LoadRepository& repository) {
  mHost->addTo(repository);
  return 0;
}

// The GUI library takes uploads on the main thread only.
void cGUISplashObjectP1::initialize(Jy::UploadRepository&) {}

void cGUISplashObjectP1::upload() {
  if (cLOMGUIParamHolder* params = cLOMGUIParamHolder::Current())
    mHost->initialize(params->GetUploadRepository());
  mHost->upload();
}

void cGUISplashObjectP1::postInitialize() {
  mHost->postInitialize();
  // process hands the host on only after this point.
  mReady = true;
}

void cGUISplashObjectP1::removeFrom() {
  // A splash handed on stays on the graphics context: its textures may have
  // left main memory, and the next state goes on showing it.
  if (!mHandedOn) mHost->removeFrom();
}

void cGUISplashObjectP1::process(float dt) {
  // Handed on, the splash still plays here until the next state is current.
  mHost->process(dt);
  if (gameFlow.isChanging() || !mReady || gameFlow.isQuitting()) return;
  mReady = false;
  // This flag also keeps removeFrom and the destructor from tearing down the host that the second
  // state now owns.
  mHandedOn = true;
  gameFlow.changeTo(new cGUISplashObjectP2(mHost));
}

void cGUISplashObjectP1::prerender() { mHost->prerender(); }
void cGUISplashObjectP1::render() { mHost->render(); }
void cGUISplashObjectP1::onResolutionChanged() { mHost->OnResolutionChanged(); }

// ---------------------------------------------------------------- second splash state

cGUISplashObjectP2::cGUISplashObjectP2(cSplashMenuObject* splash)
    : mSplash(splash), mMain(new cGUIMainMenuObject(true)), mHolder(nullptr) {
  // With no current parameter holder, the default layers are neither loaded nor passed on.
  if (cLOMGUIParamHolder* holder = cLOMGUIParamHolder::Current()) mHolder = &holder->GetDefaultLayers();
}

cGUISplashObjectP2::~cGUISplashObjectP2() { destroy(); }

std::int32_t cGUISplashObjectP2::addTo(Jy::LoadRepository& repository) {
  if (mHolder != nullptr) mHolder->addTo(repository);
  mMain->CreateFrom(kMainMenuConfig);
  mMain->addTo(repository);
  return 0;
}

void cGUISplashObjectP2::upload() { mSplash->upload(); }

void cGUISplashObjectP2::postInitialize() { mSplash->GetSplashLayer().SetMainMenuLoaded(true); }

void cGUISplashObjectP2::removeFrom() {
  if (mSplash != nullptr) mSplash->removeFrom();
  if (mMain != nullptr) mMain->removeFrom();
}

void cGUISplashObjectP2::destroy() {
  // The holder is destroyed only together with the main menu. After both go to the main-menu
  // object, mMain is null and neither is touched here.
  if (mMain != nullptr) {
    mMain->destroy();
    delete mMain;
    mMain = nullptr;
    if (mHolder != nullptr) mHolder->destroy();
  }
  mHolder = nullptr;
  if (mSplash != nullptr) {
    mSplash->destroy();
    delete mSplash;
    mSplash = nullptr;
  }
}

void cGUISplashObjectP2::process(float dt) {
  if (mSplash == nullptr) return;
  mSplash->process(dt);
  if (mSplash->GetSplashLayer().IsPlaying() || gameFlow.isChanging()) return;
  if (mMain == nullptr || gameFlow.isQuitting()) return;
  // The menu and holder go to the main-menu object, and nulling them keeps destroy from freeing
  // them. The splash host stays here and is freed in destroy.
  gameFlow.changeTo(new cGUIMainMenuGameFlowObject(mMain, mHolder, true));
  mMain = nullptr;
  mHolder = nullptr;
}

void cGUISplashObjectP2::prerender() {
  if (mSplash != nullptr) mSplash->prerender();
}

void cGUISplashObjectP2::render() {
  if (mSplash != nullptr) mSplash->render();
}

void cGUISplashObjectP2::onResolutionChanged() {
  if (mSplash != nullptr) mSplash->OnResolutionChanged();
}

// Unlike the splash's hand-off, this object gets no loaded menu or holder, and false.
GameFlowObject* MakeMainMenuFlowObject() { return new cGUIMainMenuGameFlowObject(nullptr, nullptr, false); }
