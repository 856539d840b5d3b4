/*
 * Implements a GUI layer configured from data. RTI setters create a handler from a class name and
 * load landscape, portrait and background movies. Initialize lets the handler build its
 * components; Process then drives a state machine from waiting through activating and active to
 * deactivating, with extra states for device rotation. Each step asks the handler whether its
 * transition has finished. Input reaches the handler and touch handler only while the layer is
 * active, after conversion through the render camera. The handler is owned, and deleted, only when
 * it was set through SetHandler or SetHandlerClass.
 */
#include "menu/layers/BasicGUILayer.h"
#include "menu/infopane/InfoPaneLayer.h"
#include "menu/infopane/LBPane.h"

#include <string>

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUIInput.h"
#include "gui/input/GUITouchEvent.h"
#include "jy/base/Fatal.h"
#include "jy/render/Graphics.h"
#include "menu/InGameGUILayer.h"
#include "menu/LOMMenuObject.h"
#include "menu/hud/InGameStickComponent.h"
#include "menu/hud/MetaGameInfoLayer.h"
#include "menu/hud/OpMenuModeLayer.h"
#include "menu/infopane/ChallengePane.h"
#include "menu/infopane/VedezizAvedPane.h"
#include "menu/layers/ButtonLayer.h"
#include "menu/layers/DemoButtonsHandler.h"
#include "menu/layers/DemoListHandler.h"
#include "menu/layers/DemoMenuWidgetsHandler.h"
#include "menu/layers/DemoMsgBoxHandler.h"
#include "menu/layers/DemoSettingsHandler.h"
#include "menu/layers/GUIMsgBoxLayer.h"
#include "menu/layers/GUIPopupScreenLayer.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/layers/LayerMovies.h"
#include "menu/screens/BookScreen.h"
#include "menu/screens/MobileControlsScreen.h"
#include "menu/screens/PauseScreen.h"
#include "menu/screens/TutorialLayer.h"

// Calls each group's link function so that their class registrations stay in the program even
// where only data names the classes.
void EnsureMenuLayerClassesLinked() {
  EnsureButtonLayerLinked();
  EnsureDemoButtonsHandlerLinked();
  EnsureDemoListHandlerLinked();
  EnsureDemoMenuWidgetsHandlerLinked();
  EnsureDemoPageHandlersLinked();
  EnsureMenuHostClassesLinked();
  EnsureScreenLayerLinked();
  EnsureMsgBoxLayerLinked();
  EnsureDemoMsgBoxHandlerLinked();
  EnsureTutorialLayerLinked();
  EnsureHudComponentsLinked();
  EnsurePopupScreenLayerLinked();
  EnsureInfoPaneLinked();
  EnsureOpMenuModeLayerLinked();
  EnsureMetaGameInfoLayerLinked();
  EnsureBookScreensLinked();
  EnsureChallengePaneLinked();
  EnsureVedezizAvedPaneLinked();
  EnsurePauseScreenClassesLinked();
  EnsureLBPaneLinked();
  EnsureControlsScreensLinked();
  EnsureInGameGUILayerLinked();
}

RTI_DEFINE_CLASS(cBasicGUILayerHandler)
void cBasicGUILayerHandler::InitClass(cClassRTIBase*, cBasicGUILayerHandler*) {}

void cBasicGUILayerHandler::AddTouchableComponents(GUI::cGUIComponentGroup& group,
                                                   GUI::cGUITouchHandler& touch) {
  for (std::int32_t i = 0; i < group.GetCount(); ++i) {
    GUI::cGUIComponent* component = group.GetComponentByIndex(i);
    const cObjectPtr handler =
        cObjectPtr(component, component->GetClass()).GetInterface(&GUI::cGUITouchInputHandler::s_ClassRTI);
    if (handler.mObject != nullptr) static_cast<GUI::cGUITouchInputHandler*>(handler.mObject)->AddTo(&touch);
  }
}

RTI_DEFINE_LAYER_CLASS(cBasicGUILayer)
void cBasicGUILayer::InitClass(cClassRTIBase* rti, cBasicGUILayer*) {
  RTI_ADD_PARENT(rti, GUI::cGUILayer);
  RTI_ADD_PROPERTY(rti, cBasicGUILayer, "SupportOrientationChange", mSupportOrientationChange);
  RTI_ADD_PROPERTY(rti, cBasicGUILayer, "ClearDepthBuffer", mClearDepthBuffer);
  RTI_ADD_SETTER_PROPERTY(rti, cBasicGUILayer, "HandlerClass", SetHandlerClass);
  RTI_ADD_SETTER_PROPERTY(rti, cBasicGUILayer, "LandscapeMovie", SetLandscapeMovie);
  RTI_ADD_SETTER_PROPERTY(rti, cBasicGUILayer, "PortraitMovie", SetPortraitMovie);
  RTI_ADD_SETTER_PROPERTY(rti, cBasicGUILayer, "BackgroundMovie", SetBackgroundMovie);
  // The flagged-render interface is given out through FlaggedInterfaceOf instead of the layer's
  // own pointer.
  rti->AddInterface(
      new cInterfaceDefinitionBase(&cLOMGUIFlaggedRenderableLayerInterface::s_ClassRTI, &FlaggedInterfaceOf),
      false);
}

cObjectPtr cBasicGUILayer::FlaggedInterfaceOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  // The interface is the embedded mFlagged member, so it lives exactly as long as the layer.
  cLOMGUIFlaggedRenderableLayerInterface* flagged = &static_cast<cBasicGUILayer*>(object.mObject)->mFlagged;
  return cObjectPtr(flagged, &cLOMGUIFlaggedRenderableLayerInterface::s_ClassRTI);
}

cBasicGUILayer::cBasicGUILayer() : mFlagged(this) {}

cBasicGUILayer::~cBasicGUILayer() {
  // An embedded handler belongs to someone else and is not deleted here.
  if (mOwnsHandler) delete mHandler;
  mHandler = nullptr;
}

void cBasicGUILayer::SetEmbeddedHandler(cBasicGUILayerHandler* handler) {
  // A handler set earlier and owned is deleted before the embedded one replaces it; the new one is
  // never deleted by the layer.
  if (mOwnsHandler) delete mHandler;
  mHandler = handler;
  mOwnsHandler = false;
  if (mHandler != nullptr) mHandler->mOwner = this;
}

namespace {

GUI::cGUIParamHolder* Holder() { return GUI::gGUI.GetParamHolder(); }

// The camera the scene's own movie brought: the one it chose, else its first.
Jy::Fp::Camera* SceneCamera(const Jy::Fp::Scene& scene) {
  // An out-of-range chosen index falls back to the first camera: cameraIndex 2 with two cameras
  // gives cameras[0], and no cameras gives null.
  if (scene.cameraIndex >= 0 && scene.cameraIndex < scene.cameras.count)
    return scene.cameras[scene.cameraIndex];
  return scene.cameras.count > 0 ? scene.cameras[0] : nullptr;
}

}  // namespace

void cBasicGUILayer::SetHandlerClass(const Jy::PureString& name) {
  cClassRTIBase* cls = cClassRTIRegistry::GetInstance()->GetClass(name);
  if (cls == nullptr || cls->IsAbstract() || !cls->IsInstanceOf(&cBasicGUILayerHandler::s_ClassRTI)) {
    // Every later step calls the handler: the program's own data must name one.
    const Jy::PureString layer = GetLayerName();
    const std::string reason =
        "basic GUI layer \"" + std::string(layer.data, static_cast<std::size_t>(layer.length)) +
        "\": HandlerClass \"" + std::string(name.data, static_cast<std::size_t>(name.length)) +
        "\" names no class derived from cBasicGUILayerHandler";
    JY_FATAL(reason.c_str());
  }
  // The created handler is owned through SetHandler and deleted by the destructor or by a later
  // replacement.
  cObjectPtr object = cls->CreateObject();
  SetHandler(static_cast<cBasicGUILayerHandler*>(object.mObject));
}

void cBasicGUILayer::SetHandler(cBasicGUILayerHandler* handler) {
  if (mOwnsHandler) delete mHandler;
  mHandler = handler;
  mOwnsHandler = true;
  if (mHandler != nullptr) mHandler->mOwner = this;
}

void cBasicGUILayer::SetLandscapeMovie(const Jy::PureString& name) {
  // Each setter replaces its movie with a new one built from the name; Initialize later loads
  // whatever these hold.
  mLandscape = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(name));
}

void cBasicGUILayer::SetPortraitMovie(const Jy::PureString& name) {
  mPortrait = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(name));
}

void cBasicGUILayer::SetBackgroundMovie(const Jy::PureString& name) {
  mMovie = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(name));
}

void cBasicGUILayer::Destroy() {
  // Deactivated(false) skips the handler's Deactivated hook, because the handler is about to be
  // destroyed.
  Deactivated(false);
  if (mHandler != nullptr) mHandler->Destroy();
  HideMovie();
}

void cBasicGUILayer::Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) {
  // Every later step calls the handler without a null check, so a missing one is fatal here.
  if (mHandler == nullptr) {
    JY_LOG(log_gui_config, Jy::logError, "layer %n has no HandlerClass", GetLayerName());
    JY_FATAL("a basic GUI layer without a handler");
  }
  for (cGUIJYMovie* movie : {mLandscape.get(), mPortrait.get(), mMovie.get()}) {
    if (movie != nullptr) movie->Initialize(repository, library, &mScene);
  }
  mOrientation = GUI::gGUI.GetOrientation();
  // The orientation's movie is chosen before CreateComponents, so the handler builds its
  // components against the movie that will actually be shown.
  SetupBackgroundMovie();
  mComponents.SetEventHandler(
      GUI::cGUIComponentGroup::EventHandler::create<cBasicGUILayer, &cBasicGUILayer::ComponentCallback>(
          *this));
  mHandler->CreateComponents(mComponents, mMovie);
  mComponents.Initialize();
  // Touchables are registered only after the group has initialized its components.
  mHandler->AddTouchableComponents(mComponents, mTouch);
}

void cBasicGUILayer::PostInitialize() {
  // The current movie is one of the other two once an orientation chose it.
  for (cGUIJYMovie* movie : {mLandscape.get(), mPortrait.get(), mMovie.get()}) {
    if (movie == nullptr) continue;
    // Skipping the aliased pointer gives each movie exactly one PostInitialize.
    if (movie == mMovie.get() && (movie == mLandscape.get() || movie == mPortrait.get())) continue;
    movie->PostInitialize();
  }
  mComponents.PostInitialize();
  mHandler->PostInitialize();
  // Nodes are bound only after the movies and components are post-initialized, and the layer then
  // waits inactive for Activate.
  mHandler->SetupNodes(mMovie);
  mState = kInactive;
}

bool cBasicGUILayer::SetupBackgroundMovie() {
  // Returns true only when mMovie was swapped; without orientation support the background movie is
  // kept. The old movie is hidden before the swap so that it does not stay on screen.
  if (!mSupportOrientationChange) return false;
  const Jy::SharedPointer<cGUIJYMovie>& wanted =
      LayerMovies::ForOrientation(mOrientation, mLandscape, mPortrait);
  if (wanted.get() == mMovie.get()) return false;
  HideMovie();
  mMovie = wanted;
  return true;
}

void cBasicGUILayer::ChangeBackgroundOrientation() {
  if (SetupBackgroundMovie()) {
    // After a swap, the handler rebinds its nodes and the components that follow the movie get the
    // new one.
    mHandler->SetupNodes(mMovie);
    LayerMovies::GiveToFollowers(mComponents, mMovie);
  }
  if (mMovie.get() != nullptr && !mMovie->IsShown()) mMovie->Show();
  SetRenderCamera(mOrientation);
}

void cBasicGUILayer::SetRenderCamera(std::int32_t orientation) {
  SetRenderCameraFrom(SceneCamera(mScene), orientation);
}

void cBasicGUILayer::SetRenderCameraFrom(const Jy::Fp::Camera* source, std::int32_t orientation) {
  GUI::cGUIParamHolder* holder = Holder();
  // A missing camera or param holder clears both camera pointers, and touch conversion then stays
  // off because OnTouchEvent checks mCamera.
  if (source == nullptr || holder == nullptr) {
    mCamera = nullptr;
    mScene.explicitCamera = nullptr;
    return;
  }
  const float width = static_cast<float>(holder->GetDisplayWidth());
  const float height = static_cast<float>(holder->GetDisplayHeight());
  mCamera =
      mRenderCamera.Setup(*source, true, kCameraFit, orientation, height > 0.0f ? width / height : 1.0f);
  mScene.explicitCamera = mCamera;
}

void cBasicGUILayer::UpdateInput(float dt) {
  mTouch.Update(dt);
  mComponents.Update(dt);
}

void cBasicGUILayer::Process(float dt) {
  switch (mState) {
    case kWaiting:
      // The orientation is read only when the handler is ready, so the movie matches the screen at
      // the moment of activation.
      if (mHandler->OnPreActivate(dt)) {
        mOrientation = GUI::gGUI.GetOrientation();
        ChangeBackgroundOrientation();
        mState = kActivating;
        mComponents.Activate();
        mHandler->StartActivation();
      }
      break;
    case kActivating:
      UpdateInput(dt);
      if (mHandler->OnActivate(dt)) {
        mState = kActive;
        mHandler->Activated();
      }
      break;
    case kActive:
      UpdateInput(dt);
      mHandler->Update(dt);
      break;
    case kDeactivating:
      UpdateInput(dt);
      // A normal deactivation notifies the handler; a rotation deactivation does not, and it parks
      // the layer in kReadyForRotation.
      if (mHandler->OnDeactivate(dt)) Deactivated(true);
      break;
    case kDeactivatingForRotation:
      UpdateInput(dt);
      if (mHandler->OnDeactivate(dt)) {
        Deactivated(false);
        mState = kReadyForRotation;
      }
      break;
    default:
      break;
  }
}

void cBasicGUILayer::PreRender() {
  if (mMovie.get() == nullptr || !mMovie->IsShown()) return;
  mMovie->Process(GUI::gGUI.GetFrameTime());
  mHandler->MoviePostProcess();
}

void cBasicGUILayer::Render() {
  GUI::cGUIParamHolder* holder = Holder();
  Jy::Graphics* graphics = holder != nullptr ? holder->GetGraphics() : nullptr;
  if (graphics == nullptr) return;
  if (mClearDepthBuffer) graphics->clear(2);
  mScene.updateOn(graphics->context());
  mScene.render(*graphics, Jy::RenderFlags{});
}

void cBasicGUILayer::Render(std::int32_t flags) {
  constexpr std::int32_t wanted = cLOMGUIFlaggedRenderableLayerInterface::kMenuOnPrimary |
                                  cLOMGUIFlaggedRenderableLayerInterface::kPrimaryPass;
  // The menu host's pass after the post effect keeps the primary bits: the
  // layer is already in the picture then, and drawing it again would shade
  // every one of its pixels twice and blend its see-through parts twice.
  constexpr std::int32_t afterPost = cLOMGUIFlaggedRenderableLayerInterface::kAfterPostEffect;
  // Renders only when both primary bits are set and kAfterPostEffect is clear; a flags value
  // missing either primary bit also draws nothing.
  if ((flags & (wanted | afterPost)) == wanted) Render();
}

bool cBasicGUILayer::OnButtonEvent(GUI::sButtonEventData& event) {
  if (mState == kActive) mHandler->OnButtonEvent(event);
  // Taken in every state: no layer below an active one sees buttons.
  return true;
}

bool cBasicGUILayer::OnTouchEvent(GUI::sTouchEventData& event) {
  // An inactive layer still takes touches so that layers below it never see them.
  if (mState != kActive) return true;
  if (GUI::cGUIParamHolder* holder = Holder(); mCamera != nullptr && holder != nullptr)
    GUI::cGUIInput::ConvertTouchTo(event, *mCamera, holder->GetDisplayWidth(), holder->GetDisplayHeight());
  // Both receivers always get the event, since the results are computed before they are combined.
  const bool handler = mHandler->OnTouchEvent(event);
  const bool touch = mTouch.OnTouch(event);
  return handler || touch;
}

void cBasicGUILayer::OnGestureEvent(GUI::sGestureData& gesture) {
  if (mState != kActive) {
    // Single-touch handlers of the layers below skip a taken gesture.
    gesture.flags |= GUI::sGestureData::kFlagTaken;
    return;
  }
  if (GUI::cGUIParamHolder* holder = Holder(); mCamera != nullptr && holder != nullptr)
    GUI::cGUIInput::ConvertTouchTo(gesture, *mCamera, holder->GetDisplayWidth(), holder->GetDisplayHeight());
  mHandler->OnGestureEvent(gesture);
  mTouch.OnGesture(gesture);
}

void cBasicGUILayer::PrepareForOrientationChange() {
  switch (mState) {
    // Activation in progress is reversed. Waiting and deactivating layers are left as they are.
    // Any other state, inactive included, is marked kDeactivatingForRotation.
    case kActivating:
    case kActive:
      mState = kDeactivatingForRotation;
      mHandler->InvertActivation();
      break;
    case kWaiting:
    case kDeactivating:
      break;
    default:
      mState = kDeactivatingForRotation;
      break;
  }
}

void cBasicGUILayer::BeReadyForOrientationChangeNow() {
  // A waiting layer is left as it is. A deactivating one finishes normally with notification, and
  // the rest deactivate silently and wait for the rotation.
  if (mState == kWaiting) return;
  if (mState == kDeactivating) {
    Deactivated(true);
    return;
  }
  Deactivated(false);
  mState = kReadyForRotation;
}

void cBasicGUILayer::ChangeOrientation(std::int32_t) {
  // Any state whose value is below kActivating returns unchanged. Otherwise the layer restarts
  // through kWaiting, so Process picks up the new orientation's movie.
  if (mState < kActivating) return;
  mHandler->Activate();
  mState = kWaiting;
}

void cBasicGUILayer::OnResolutionChanged() {
  // A hidden layer skips the update; Process recomputes the camera when the layer activates.
  if (mMovie.get() == nullptr || !mMovie->IsShown()) return;
  SetRenderCamera(mOrientation);
  mHandler->OnResolutionChanged();
}

void cBasicGUILayer::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  mHandler->OnComponentEvent(event, componentId);
}

void cBasicGUILayer::Activate() {
  // Activate reverses a deactivation in progress. An inactive layer starts waiting, and every
  // other state ignores the call.
  if (mState == kDeactivating) {
    mHandler->InvertDeactivation();
    mState = kActivating;
  } else if (mState == kInactive) {
    mHandler->Activate();
    mState = kWaiting;
  }
}

void cBasicGUILayer::Activate(std::int32_t param) {
  // The parameter is set first so the handler's activation hooks can read it.
  mHandler->SetParam(param);
  Activate();
}

void cBasicGUILayer::Deactivate(std::int32_t) {
  switch (mState) {
    // Waiting and rotation-ready layers have nothing shown yet to animate out, so they finish at
    // once.
    case kWaiting:
    case kReadyForRotation:
      Deactivated(true);
      break;
    case kActivating:
      mState = kDeactivating;
      mHandler->InvertActivation();
      break;
    case kActive:
      mState = kDeactivating;
      mHandler->Deactivate();
      break;
    case kDeactivatingForRotation:
      mState = kDeactivating;
      break;
    default:
      break;
  }
}

void cBasicGUILayer::Deactivated(bool notify) {
  mComponents.Deactivated();
  // The handler is told only on a normal deactivation; rotation and Destroy pass false.
  if (notify && mHandler != nullptr) mHandler->Deactivated();
  HideMovie();
  mState = kInactive;
}

void cBasicGUILayer::HideMovie() {
  if (mMovie.get() != nullptr && mMovie->IsShown()) mMovie->Hide();
}

cGUIJYMovieNodeOwner cBasicGUILayer::GetMovieRoot() const {
  cGUIJYMovieNodeOwner owner;
  // Without a shown movie, the owner returned is left invalid.
  if (mMovie.get() != nullptr && mMovie->IsShown()) owner.Set(mMovie, mMovie->GetRoot());
  return owner;
}

std::int32_t cBasicGUILayer::GetFocusedComponentId() const {
  // Returns the id of the first focused component in group order, or -1 when none is focused.
  for (std::int32_t i = 0; i < mComponents.GetCount(); ++i) {
    const GUI::cGUIComponent* component = mComponents.GetComponentByIndex(i);
    if (component != nullptr && component->HasFlags(GUI::cGUIComponent::kFlagFocused))
      return component->GetId();
  }
  return -1;
}
