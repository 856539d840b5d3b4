/*
 * Plays the logo splash as a 3D model in the menu scene. Initialize looks up the landscape and
 * portrait model and animation nodes in the graphics library, so it must run before
 * PostInitialize. PostInitialize fetches them, adds the landscape model to the scene and then
 * switches to the GUI's current orientation. Activate restarts from clip 0, and Process then
 * chains the clips. A turn puts the other model into the scene, continues the running clip at the
 * same time and refits the scene's camera. Destroy gives back the camera, the scene slot and both
 * models.
 */
#include "menu/layers/SplashLayer.h"

#include "gui/GUI.h"
#include "gui/graphics/GUIManagedGraphicsResource.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "jy/base/Fatal.h"
#include "jy/scene/Animation.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Model.h"
#include "jy/scene/Processable.h"
#include "jy/scene/Scene.h"
#include "menu/LOMGUIParamHolder.h"
#include "telemetry/GameServerTelemetryParameters.h"

cSplashLayer::cSplashLayer() {
  SetLayerName(kLayerName);
  SetPriority(kPriority);
}

cSplashLayer::~cSplashLayer() = default;

Jy::Fp::Model* cSplashLayer::Model(const cGraphicsLib::sModelRef& ref) {
  return ref.resource != nullptr ? ref.resource->GetModel() : nullptr;
}

void cSplashLayer::Initialize(Jy::LoadRepository&, cGraphicsLib* library) {
  // The host's load runs the library's, which reads what is declared here.
  mLibrary = library;
  // Without a library the node indices stay -1, and PostInitialize returns early because mLibrary
  // is null.
  if (library == nullptr) return;
  mLandscapeNode = library->FindModelNode(kLandscapeModel);
  mLandscapeAnimNode = library->FindAnimNode(kLandscapeAnimation);
  mPortraitNode = library->FindModelNode(kPortraitModel);
  mPortraitAnimNode = library->FindAnimNode(kPortraitAnimation);
}

void cSplashLayer::Upload() {
  Jy::GraphicsContext* context = mLibrary != nullptr ? mLibrary->GetGraphicsContext() : nullptr;
  if (context == nullptr) return;
  for (const cGraphicsLib::sModelRef* ref : {&mLandscape, &mPortrait}) {
    if (ref->resource != nullptr) ref->resource->Upload(*context);
  }
}

void cSplashLayer::RemoveFrom() {
  Jy::GraphicsContext* context = mLibrary != nullptr ? mLibrary->GetGraphicsContext() : nullptr;
  if (context == nullptr) return;
  for (const cGraphicsLib::sModelRef* ref : {&mLandscape, &mPortrait}) {
    if (ref->resource != nullptr) ref->resource->RemoveFrom(*context);
  }
}

void cSplashLayer::PostInitialize() {
  // With no current param holder mScene stays null, so no model is ever added and FitCamera
  // returns at once.
  if (cLOMGUIParamHolder* holder = cLOMGUIParamHolder::Current()) mScene = &holder->GetScene();
  if (mLibrary == nullptr) return;
  mLandscape = mLibrary->GetModel(mLandscapeNode);
  mPortrait = mLibrary->GetModel(mPortraitNode);
  mLandscapeAnim = mLibrary->GetAnimation(mLandscapeAnimNode);
  mPortraitAnim = mLibrary->GetAnimation(mPortraitAnimNode);
  // The player starts on the landscape model so that it has a model to bind to; ChangeOrientation
  // below moves it to portrait when needed.
  mCurrent = Model(mLandscape);
  mCurrentAnim = mLandscapeAnim;
  if (mCurrent == nullptr) return;
  if (mScene != nullptr) mScene->add(*mCurrent);
  mPlayer.Init(*mCurrent, mCurrentAnim);
  // Resetting the stored orientation makes the next call do the full swap and camera fit even when
  // the GUI reports orientation 0.
  mOrientation = -1;
  ChangeOrientation(GUI::gGUI.GetOrientation());
}

void cSplashLayer::Activate(std::uint32_t) {
  mClip = 0;
  mPlayer.ActivateClip(0);
  mPlayer.SetPlaying(true);
  // The splash takes no gamepad until the menus pick one.
  GUI::gGUI.SetControllerDeviceIndex(-1);
  // Until SetMainMenuLoaded(true) arrives, IsPlaying stays true and Skip is ignored.
  mActive = true;
  mMainMenuLoaded = false;
}

std::int32_t cSplashLayer::GetClipCount() const {
  return mCurrentAnim != nullptr ? mCurrentAnim->clips.count : 0;
}

bool cSplashLayer::IsPlaying() const {
  // Example: with 3 clips, once the menu is loaded and clip 2 has stopped, 2 + 1 < 3 is false and
  // the splash reports finished.
  return !mMainMenuLoaded || mPlayer.IsPlaying() || mClip + 1 < GetClipCount();
}

void cSplashLayer::Process(float dt) {
  if (!mActive) return;
  mPlayer.Update(dt);
  // Both models run their processables every frame, not only the one in the scene.
  for (Jy::Fp::Model* model : {Model(mLandscape), Model(mPortrait)}) {
    if (model == nullptr) continue;
    for (Jy::Fp::Processable* processable : model->processables) processable->process(dt);
  }
  if (mPlayer.IsPlaying()) return;
  // The clips play once each, in order; the last one's last frame stays.
  if (mClip + 1 < GetClipCount()) {
    ++mClip;
    mPlayer.ActivateClip(mClip);
    mPlayer.SetPlaying(true);
  }
}

void cSplashLayer::Skip() {
  const bool skippable = PlatformLib::GameServerTelemetryParameters::ParameterLogoSkippable().Get();
  // Stopping the player makes the next Process start the following clip, or end the splash after
  // the last one.
  if (skippable && mMainMenuLoaded) mPlayer.SetPlaying(false);
}

bool cSplashLayer::OnButtonEvent(GUI::sButtonEventData& event) {
  // Only a press of button 0 skips; returning false leaves the event to other layers.
  if (event.kind == GUI::sButtonEventData::kPressed && event.button == 0) Skip();
  return false;
}

void cSplashLayer::OnGestureEvent(GUI::sGestureData& gesture) {
  if (gesture.type == GUI::sGestureData::kTap || gesture.type == GUI::sGestureData::kDragEnd) Skip();
  // Every gesture is marked taken, whether or not it skipped.
  gesture.SetTaken();
}

void cSplashLayer::ChangeOrientation(std::int32_t orientation) {
  if (orientation == mOrientation) return;
  if (orientation < 0 || orientation > 3) JY_FATAL("an interface orientation outside 0 to 3");
  // The old model leaves the scene before mCurrent is pointed at the other one.
  if (mScene != nullptr && mCurrent != nullptr) mScene->remove(*mCurrent);
  const bool portrait = (orientation & 1) != 0;
  mCurrent = Model(portrait ? mPortrait : mLandscape);
  mCurrentAnim = portrait ? mPortraitAnim : mLandscapeAnim;
  // The orientation is stored even when the new model is missing, so a repeated call returns at
  // the first check.
  mOrientation = static_cast<std::int8_t>(orientation);
  if (mCurrent == nullptr) return;
  if (mScene != nullptr) mScene->add(*mCurrent);
  if (mPlayer.IsPlaying()) {
    // The clip goes on where it was, on the other model.
    const float time = mPlayer.GetTime();
    mPlayer.Init(*mCurrent, mCurrentAnim);
    mPlayer.ActivateClip(mClip);
    mPlayer.SetTime(time);
    mPlayer.SetPlaying(true);
  } else {
    mPlayer.Init(*mCurrent, mCurrentAnim);
  }
  FitCamera(orientation);
}

void cSplashLayer::FitCamera(std::int32_t orientation) {
  if (mScene == nullptr || mScene->cameras.count == 0) return;
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // Without a param holder, or with a zero height, the ratio is 1; a 1920 by 1080 display gives
  // about 1.78.
  const float width = holder != nullptr ? static_cast<float>(holder->GetDisplayWidth()) : 1.0f;
  const float height = holder != nullptr ? static_cast<float>(holder->GetDisplayHeight()) : 1.0f;
  mFitted = mCamera.Setup(*mScene->cameras[0], true, 0, orientation, height > 0.0f ? width / height : 1.0f);
  mScene->explicitCamera = mFitted;
}

void cSplashLayer::OnResolutionChanged() {
  if (mActive) FitCamera(GUI::gGUI.GetOrientation());
}

void cSplashLayer::Destroy() {
  mActive = false;
  if (mScene != nullptr && mCurrent != nullptr) mScene->remove(*mCurrent);
  // The scene's camera is cleared only while it is still the one fitted here.
  if (mScene != nullptr && mFitted != nullptr && mScene->explicitCamera == mFitted)
    mScene->explicitCamera = nullptr;
  mFitted = nullptr;
  if (mLibrary != nullptr) {
    mLibrary->ReleaseModel(mLandscape);
    mLibrary->ReleaseModel(mPortrait);
  }
  // Emptied references make Model() return null for both models afterwards.
  mLandscape = {};
  mPortrait = {};
  mCurrent = nullptr;
}
