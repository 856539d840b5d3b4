/*
 * Runs a menu screen layer: a screen collection whose screens are built from its configuration by
 * an owned handler, drawn in the menu host's scene through a camera found in a background movie.
 * Initialize and PostInitialize prepare the handler, movies and components, and each activation
 * goes through PreActivate, which picks the movie for the current orientation and sets up keys,
 * cursor and camera. An orientation change runs as a state machine: PrepareForOrientationChange
 * marks the layer, Process waits for the current screen and components to finish and then
 * deactivates it with kReactivation flags, and ChangeOrientation brings it back. Touches and
 * gestures are mapped through the scene's current camera before screens see them.
 */
#include "menu/layers/LOMScreenLayer.h"

#include "menu/lb/LBScreen.h"
#include "menu/screens/SingleResultScreen.h"

#include <string>

#include "gui/ConfigSerializer.h"
#include "gui/GUI.h"
#include "gui/input/GUIInput.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "jy/base/Fatal.h"
#include "jy/core/Config.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Scene.h"
#include "menu/LOMMenuObject.h"
#include "menu/LOMRenderFlags.h"
#include "menu/layers/LOMScreenLayerHandler.h"
#include "menu/layers/LayerMovies.h"
#include "menu/screens/CollectionScreen.h"
#include "menu/screens/StartupScreen.h"
#include "shell/Applet.h"

// Calls the link function of each screen family this layer can build, so their classes are present
// even when only configuration names them.
void EnsureScreenLayerLinked() {
  EnsureMenuScreenClassesLinked();
  EnsureResultScreenClassesLinked();
  EnsureLBScreenClassesLinked();
  EnsureCollectionScreenClassesLinked();
}

// Yields null when there is no handler or the handler is not a background animation handler.
GUI::cGUIBackgroundAnimationHandler* cLOMScreenLayer::GetBackgroundAnimationHandler() {
  return dynamic_cast<GUI::cGUIBackgroundAnimationHandler*>(mHandler);
}

RTI_DEFINE_LAYER_CLASS(cLOMScreenLayer)
void cLOMScreenLayer::InitClass(cClassRTIBase* rti, cLOMScreenLayer*) {
  RTI_ADD_PARENT(rti, GUI::cGUIScreenCollection);
  RTI_ADD_PROPERTY(rti, cLOMScreenLayer, "SupportOrientationChange", mSupportOrientationChange);
  RTI_ADD_PROPERTY(rti, cLOMScreenLayer, "RenderToPrimary", mRenderToPrimary);
  RTI_ADD_PROPERTY(rti, cLOMScreenLayer, "RenderToSecondary", mRenderToSecondary);
  RTI_ADD_PROPERTY(rti, cLOMScreenLayer, "PauseMenu", mPauseMenu);
  RTI_ADD_PROPERTY(rti, cLOMScreenLayer, "FovChange", mFitMode);
  RTI_ADD_PROPERTY(rti, cLOMScreenLayer, "Camera", mCameraName);
  RTI_ADD_SETTER_PROPERTY(rti, cLOMScreenLayer, "LandscapeMovie", SetLandscapeMovie);
  RTI_ADD_SETTER_PROPERTY(rti, cLOMScreenLayer, "PortraitMovie", SetPortraitMovie);
  RTI_ADD_SETTER_PROPERTY(rti, cLOMScreenLayer, "BackgroundMovie", SetBackgroundMovie);
  RTI_ADD_OWNED_OBJECT_PROPERTY(rti, cLOMScreenLayer, "Handler", SetHandler, GetHandler);
  RTI_ADD_OWNED_OBJECT_PROPERTY(rti, cLOMScreenLayer, "NavigationInterface", SetNavigationInterface,
                                GetNavigationInterface);
  rti->AddInterface(new cInterfaceDefinitionBase(&cLOMScreenLayerInterface::s_ClassRTI, &ScreenInterfaceOf),
                    false);
  rti->AddInterface(
      new cInterfaceDefinitionBase(&cLOMGUIFlaggedRenderableLayerInterface::s_ClassRTI, &FlaggedInterfaceOf),
      false);
}

// Returns the address of the layer's own view member, so the view lives exactly as long as the
// layer; the cast assumes the object is a cLOMScreenLayer, and an empty pointer gives an empty
// result.
cObjectPtr cLOMScreenLayer::ScreenInterfaceOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  cLOMScreenLayerInterface* view = &static_cast<cLOMScreenLayer*>(object.mObject)->mScreenInterface;
  return cObjectPtr(view, &cLOMScreenLayerInterface::s_ClassRTI);
}

cObjectPtr cLOMScreenLayer::FlaggedInterfaceOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  cLOMGUIFlaggedRenderableLayerInterface* view = &static_cast<cLOMScreenLayer*>(object.mObject)->mFlagged;
  return cObjectPtr(view, &cLOMGUIFlaggedRenderableLayerInterface::s_ClassRTI);
}

namespace {

GUI::cGUIParamHolder* Holder() { return GUI::gGUI.GetParamHolder(); }

// Prefixes the message with the layer name and stops the program, e.g. a layer named Main missing
// its handler reports: screen layer "Main": no Handler.
[[noreturn]] void LayerFatal(const GUI::cGUILayer& layer, const std::string& what) {
  const Jy::PureString name = layer.GetLayerName();
  const std::string reason =
      "screen layer \"" + std::string(name.data, static_cast<std::size_t>(name.length)) + "\": " + what;
  JY_FATAL(reason.c_str());
}

}  // namespace

// The camera node name defaults to "Cam_GUI"; the key handler and both interface views all point
// back at this layer.
cLOMScreenLayer::cLOMScreenLayer()
    : mCameraName("Cam_GUI"), mKeys(this), mScreenInterface(this), mFlagged(this) {}

// The layer owns its handler and deletes it here.
cLOMScreenLayer::~cLOMScreenLayer() {
  delete mHandler;
  mHandler = nullptr;
}

void cLOMScreenLayer::SetHandler(cLOMScreenLayerHandler* handler) {
  // Setting the same handler again returns early, otherwise it would be deleted and then kept as a
  // dangling pointer.
  if (handler == mHandler) return;
  delete mHandler;
  mHandler = handler;
  // The new handler learns its layer; a null handler leaves the layer without one, which
  // Initialize treats as fatal.
  if (mHandler != nullptr) mHandler->SetLayer(this);
}

void cLOMScreenLayer::SetNavigationInterface(GUI::cGUIScreenCollectionNavigationInterface* navigator) {
  // The navigator is wrapped in a shared pointer, so the layer side takes over its lifetime.
  SetNavigator(Jy::SharedPointer<GUI::cGUIScreenCollectionNavigationInterface>(navigator));
}

void cLOMScreenLayer::SetLandscapeMovie(const Jy::PureString& name) {
  // Each movie setter replaces the previous movie; the new one stays uninitialised until
  // Initialize runs.
  mLandscape = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(name));
}

void cLOMScreenLayer::SetPortraitMovie(const Jy::PureString& name) {
  mPortrait = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(name));
}

void cLOMScreenLayer::SetBackgroundMovie(const Jy::PureString& name) {
  mBackground = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(name));
}

Jy::SharedPointer<cGUIJYMovie> cLOMScreenLayer::GetLandscapeMovie() const {
  // Falls back to the plain BackgroundMovie when no LandscapeMovie was configured; the portrait
  // getter below does the same.
  return mLandscape.get() != nullptr ? mLandscape : mBackground;
}

Jy::SharedPointer<cGUIJYMovie> cLOMScreenLayer::GetPortraitMovie() const {
  return mPortrait.get() != nullptr ? mPortrait : mBackground;
}

void cLOMScreenLayer::SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) {
  // Only structure entries are treated as screen definitions; any other node is ignored.
  if (node.value.kind != Jy::ConfigValue::kindStruct || serializer == nullptr) return;
  // Screens are created by the handler, so the Handler property must come before any screen in the
  // configuration, or the screen is reported as a data error and dropped.
  if (mHandler == nullptr) {
    serializer->DataError(node.name, "a screen comes before the layer's Handler");
    return;
  }
  mHandler->CreateScreen(node, serializer);
}

void cLOMScreenLayer::AddScreen(GUI::cGUIScreen* screen) {
  // Null screens are ignored rather than stored.
  if (screen != nullptr) mScreens.add(screen);
}

void cLOMScreenLayer::SetOwner(cLOMMenuObject* owner) {
  // The scene is taken only when the owner has one; Initialize stops the program if none was ever
  // set.
  if (owner != nullptr && owner->GetScene() != nullptr) mScene = owner->GetScene();
}

// ---------------------------------------------------------------- life cycle

void cLOMScreenLayer::Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) {
  // Both the handler and the host scene are required before anything is loaded.
  if (mHandler == nullptr) LayerFatal(*this, "no Handler");
  if (mScene == nullptr) LayerFatal(*this, "initialised without a menu host's GUI scene");
  mOrientation = static_cast<std::int8_t>(GUI::gGUI.GetOrientation());
  // All configured movies are loaded into the host's scene, including the one not chosen for the
  // current orientation.
  for (cGUIJYMovie* movie : {mLandscape.get(), mPortrait.get(), mBackground.get()}) {
    if (movie != nullptr) movie->Initialize(repository, library, mScene);
  }
  // With orientation support this may swap mBackground for the orientation's movie before the
  // handler is given it.
  ChooseBackgroundMovie();
  mHandler->SetMovie(mBackground.get());
  GUI::cGUIScreenCollection::Initialize(repository, library);
  mHandler->Initialize(repository, library);
  mComponents.Initialize();
}

void cLOMScreenLayer::PostInitialize() {
  // Key priority and id are fixed here; PreActivate and Deactivated find the handler again by
  // kKeyId.
  mKeys.mPriority = kKeyPriority;
  mKeys.mId = kKeyId;
  GUI::cGUIScreenCollection::PostInitialize();
  // With orientation support only the landscape and portrait movies are post-initialised,
  // otherwise only the background movie.
  if (mSupportOrientationChange) {
    for (cGUIJYMovie* movie : {mLandscape.get(), mPortrait.get()}) {
      if (movie != nullptr) movie->PostInitialize();
    }
  } else if (mBackground.get() != nullptr) {
    mBackground->PostInitialize();
  }
  mComponents.PostInitialize();
  mHandler->PostInitialize();
  // After start-up the layer counts as running and all screen spots are released.
  mActivationState = kRunning;
  FreeSpots();
}

void cLOMScreenLayer::Destroy() {
  // Deactivation comes first so the cursor, key handler and active screens are released before the
  // collection is destroyed.
  Deactivated();
  GUI::cGUIScreenCollection::Destroy();
  HideBackground();
  if (mHandler != nullptr) mHandler->Destroy();
  ClearSceneCamera();
}

// ---------------------------------------------------------------- activation

bool cLOMScreenLayer::ChooseBackgroundMovie() {
  // Returns true only when the background was switched; without orientation support the configured
  // background always stays.
  if (!mSupportOrientationChange) return false;
  const Jy::SharedPointer<cGUIJYMovie>& wanted =
      LayerMovies::ForOrientation(mOrientation, mLandscape, mPortrait);
  if (wanted.get() == mBackground.get()) return false;
  // The outgoing movie is hidden before being replaced so it does not stay on screen.
  HideBackground();
  mBackground = wanted;
  return true;
}

void cLOMScreenLayer::ChangeBackgroundOrientation() {
  // The camera is set up last because it is looked up inside the newly chosen background movie.
  ChooseBackgroundMovie();
  if (mBackground.get() != nullptr && !mBackground->IsShown()) mBackground->Show();
  LayerMovies::GiveToFollowers(mComponents, mBackground);
  mHandler->SetMovie(mBackground.get());
  SetupCamera();
}

void cLOMScreenLayer::SetupCamera() {
  // Without a background movie there is no camera node, so the scene camera is left as it is.
  if (mBackground.get() == nullptr) return;  // nothing to look at
  cGUIJYModelNode* model = cGUIJYModelNode::AsModelNode(mBackground->GetRoot());
  Jy::Fp::Transformable* node = model != nullptr ? model->FindSpaceByName(mCameraName) : nullptr;
  const std::uint32_t type = node != nullptr ? node->typeInfo().id() : 0;
  // A missing node gives type 0 and so also fails here; the static_cast below relies on this
  // check.
  if (type != Jy::Fp::OrthoCamera::typeId && type != Jy::Fp::PerspectiveCamera::typeId) {
    LayerFatal(*this, "the background movie has no camera \"" +
                          std::string(mCameraName.data, static_cast<std::size_t>(mCameraName.length)) + "\"");
  }
  GUI::cGUIParamHolder* holder = Holder();
  // The aspect ratio comes from the display, e.g. 1920 by 1080 gives about 1.78; a zero height or
  // missing holder gives 1.
  const float width = holder != nullptr ? static_cast<float>(holder->GetDisplayWidth()) : 1.0f;
  const float height = holder != nullptr ? static_cast<float>(holder->GetDisplayHeight()) : 1.0f;
  mScene->explicitCamera = mRenderCamera.Setup(static_cast<const Jy::Fp::Camera&>(*node), true, mFitMode,
                                               mOrientation, height > 0.0f ? width / height : 1.0f);
  // Pixel scaling is refreshed because the camera just changed.
  if (holder != nullptr) holder->UpdateVertexToPixelScale();
}

void cLOMScreenLayer::ShowCursor() {
  // The flag keeps ShowCursor and the hide in Deactivated paired, however often activation
  // repeats.
  if (mCursorShown) return;
  gApplet.ShowCursor();
  mCursorShown = true;
}

void cLOMScreenLayer::PreActivate(std::uint32_t flags) {
  GUI::cGUIParamHolder* holder = Holder();
  // The handler with kKeyId is removed before adding this one, so only one copy is registered.
  if (GUI::cGUIKeyboardEventDispatcher* keys =
          holder != nullptr ? holder->GetKeyEventHandlersRoot() : nullptr) {
    keys->RemoveHandler(kKeyId);
    keys->AddHandler(&mKeys, true);
  }
  mActivationFlags = flags;
  ShowCursor();
  // The plain path runs when orientation is unsupported, or the orientation is unchanged and no
  // global change is in progress.
  bool plain = true;
  if (mSupportOrientationChange) {
    const std::int32_t orientation = holder != nullptr ? holder->GetOrientation() : mOrientation;
    // E.g. the layer was set up for orientation 0 and the holder reports 1: components stop, the
    // background switches, and if a global change is under way the layer stays deactivated until
    // ChangeOrientation.
    if (orientation != mOrientation) {
      plain = false;
      mOrientation = static_cast<std::int8_t>(orientation);
      mComponents.Deactivated();
      ChangeBackgroundOrientation();
      if (GUI::gGUI.IsChangingOrientation()) {
        mActivationState = kDeactivated;
      } else {
        mActivationState = kRunning;
        mComponents.Activate();
        mHandler->Activate(flags);
      }
    } else if (GUI::gGUI.IsChangingOrientation()) {
      plain = false;
      mComponents.Deactivated();
      mActivationState = kDeactivated;
    }
  }
  if (plain) {
    mActivationState = kRunning;
    if (mBackground.get() != nullptr && !mBackground->IsShown()) mBackground->Show();
    mComponents.Activate();
    SetupCamera();
    mHandler->Activate(flags);
  }
  cGUIJYModelNode* model =
      mBackground.get() != nullptr ? cGUIJYModelNode::AsModelNode(mBackground->GetRoot()) : nullptr;
  // The 3D camera node is looked up anew on each activation and is null when there is no
  // background or no such node.
  m3DCamera = model != nullptr ? model->FindSpaceByName(Jy::PureString(k3DCameraNode)) : nullptr;
}

void cLOMScreenLayer::Activate(const Jy::PureString& name, std::uint32_t flags) {
  // Layer setup (keys, cursor, background, camera, handler) runs before the collection shows the
  // named screen.
  PreActivate(flags);
  GUI::cGUIScreenCollection::Activate(name, flags);
}

void cLOMScreenLayer::ActivateLastScreenStack(const Jy::PureString& name, std::uint32_t flags) {
  PreActivate(flags);
  GUI::cGUIScreenCollection::ActivateLastScreenStack(name, flags);
}

void cLOMScreenLayer::Process(float dt) {
  GUI::cGUIScreenCollection::Process(dt);
  // After the base processing, the rest runs only while active or while waiting to come back from
  // a rotation, which the kReactivation flags mark.
  if (!IsActive() && mActivationFlags != kReactivation) return;
  mHandler->Update(dt);
  mTouch.Update(dt);
  mComponents.Update(dt);
  if (mBackground.get() != nullptr && mBackground->IsShown()) mBackground->Process(dt);
  switch (mActivationState) {
    case kDeactivatingForRotation: {
      // A screen still animating in or out is left to finish; the state is checked again on the
      // next frame.
      if (mCurrent != nullptr && (mCurrent->GetState() == GUI::cGUIScreen::kActivation ||
                                  mCurrent->GetState() == GUI::cGUIScreen::kDeactivation)) {
        return;  // the screen finishes its animation first
      }
      // Screen, components and handler are told to deactivate, then the code falls through to wait
      // for them.
      if (mCurrent != nullptr) mCurrent->Deactivate(kReactivation);
      mComponents.Deactivate();
      mHandler->Deactivate(0);
      mActivationState = kWaitingForScreens;
      [[fallthrough]];
    }
    case kWaitingForScreens:
      // Waiting ends when the current screen is no longer active and components have finished,
      // then the layer fully deactivates and marks itself for reactivation.
      if ((mCurrent == nullptr || !mCurrent->IsActive()) && !mComponents.IsProcessing()) {
        mActivationState = kDeactivated;
        mActivationFlags = kReactivation;
        Deactivated();
      }
      return;
    case kRunning:
    case kDeactivated:
      return;
    default:
      // Any other state value stops the program.
      LayerFatal(*this, "an activation state outside 0..3");
  }
}

void cLOMScreenLayer::Deactivated() {
  // Each step checks its own state, so calling this when already deactivated only repeats harmless
  // clears.
  mComponents.Deactivated();
  // The current screen stays current: an orientation change brings it back.
  if (mCurrent != nullptr && mCurrent->IsActive()) mCurrent->Deactivated();
  // Every active screen is told it is deactivated and the list is emptied.
  for (GUI::cGUIScreen* screen : mActiveScreens) screen->Deactivated();
  mActiveScreens.removeAll();
  if (mHandler != nullptr) mHandler->Deactivated();
  if (mCursorShown) {
    gApplet.HideCursor();
    mCursorShown = false;
  }
  HideBackground();
  if (GUI::cGUIParamHolder* holder = Holder()) {
    if (GUI::cGUIKeyboardEventDispatcher* keys = holder->GetKeyEventHandlersRoot())
      keys->RemoveHandler(kKeyId);
  }
  // The host scene stops using this layer's camera.
  ClearSceneCamera();
}

void cLOMScreenLayer::HideBackground() {
  if (mBackground.get() != nullptr && mBackground->IsShown()) mBackground->Hide();
}

void cLOMScreenLayer::ClearSceneCamera() {
  if (mScene == nullptr) return;
  mScene->explicitCamera = nullptr;
  // Index -1 is written together with the null camera.
  mScene->cameraIndex = -1;
}

void cLOMScreenLayer::FreeSpots() {
  // Releases the right-menu spot, info-pane spot and screen lock, whoever held them.
  mRightMenuSpot = nullptr;
  mInfoPaneSpot = nullptr;
  mScreenLock = nullptr;
}

// A free spot is taken by the caller; returns true only if the caller holds it, e.g. A locks an
// empty spot (true), B then fails (false), A locking again still gets true.
bool cLOMScreenLayer::Lock(void*& spot, void* owner) {
  if (spot == nullptr) spot = owner;
  return spot == owner;
}

void cLOMScreenLayer::Unlock(void*& spot, void* owner) {
  // Only the holder can release a spot; other callers leave it unchanged.
  if (spot == owner) spot = nullptr;
}

// ---------------------------------------------------------------- orientation

void cLOMScreenLayer::PrepareForOrientationChange() { mActivationState = kDeactivatingForRotation; }

// Unlike the Process path, this does not wait for screen animations: the screen is deactivated at
// once and all spots are freed.
void cLOMScreenLayer::BeReadyForOrientationChangeNow() {
  mActivationFlags = kReactivation;
  if (mCurrent != nullptr && mCurrent->IsActive()) mCurrent->Deactivate(kReactivation);
  Deactivated();
  mActivationState = kDeactivated;
  FreeSpots();
}

// The handler and current screen are reactivated with the saved flags, which both rotation paths
// set to kReactivation.
void cLOMScreenLayer::ChangeOrientation(std::int32_t orientation) {
  mOrientation = static_cast<std::int8_t>(orientation);
  ChangeBackgroundOrientation();
  mComponents.Activate();
  mHandler->Activate(mActivationFlags);
  if (mCurrent != nullptr) mCurrent->Activate(mActivationFlags);
  ShowCursor();
  // Keys reach the layer again (its deactivation took the handler out).
  if (GUI::cGUIParamHolder* holder = Holder()) {
    if (GUI::cGUIKeyboardEventDispatcher* keys = holder->GetKeyEventHandlersRoot()) {
      keys->RemoveHandler(kKeyId);
      keys->AddHandler(&mKeys, true);
    }
  }
  mActivationState = kRunning;
}

void cLOMScreenLayer::OnResolutionChanged() {
  // The camera is only rebuilt while the background is shown; the handler is always told of the
  // new resolution.
  if (mBackground.get() != nullptr && mBackground->IsShown()) SetupCamera();
  if (mHandler != nullptr) mHandler->SetResolution();
}

// ---------------------------------------------------------------- input and drawing

bool cLOMScreenLayer::OnButtonEvent(GUI::sButtonEventData& event) {
  // The current screen gets the button first; the handler sees it only if the screen did not take
  // it.
  if (mCurrent != nullptr && mCurrent->OnButtonEvent(event)) return true;
  return mHandler != nullptr && mHandler->OnButtonEvent(event);
}

bool cLOMScreenLayer::OnTouchEvent(GUI::sTouchEventData& event) {
  // Touches are mapped into scene space with the current camera and display size; without either
  // the event is reported unhandled.
  const Jy::Fp::Camera* camera = mScene != nullptr ? mScene->currentCamera() : nullptr;
  GUI::cGUIParamHolder* holder = Holder();
  if (camera == nullptr || holder == nullptr) return false;
  GUI::cGUIInput::ConvertTouchTo(event, *camera, holder->GetDisplayWidth(), holder->GetDisplayHeight());
  if (mCurrent != nullptr && mCurrent->OnTouchEvent(event)) return true;
  return mTouch.OnTouch(event);
}

// Unlike touches, a gesture reaches both the current screen and the touch tracker.
void cLOMScreenLayer::OnGestureEvent(GUI::sGestureData& gesture) {
  const Jy::Fp::Camera* camera = mScene != nullptr ? mScene->currentCamera() : nullptr;
  GUI::cGUIParamHolder* holder = Holder();
  if (camera == nullptr || holder == nullptr) return;
  GUI::cGUIInput::ConvertTouchTo(gesture, *camera, holder->GetDisplayWidth(), holder->GetDisplayHeight());
  if (mCurrent != nullptr) mCurrent->OnGestureEvent(gesture);
  mTouch.OnGesture(gesture);
}

bool cLOMScreenLayer::OnKeyEvent(GUI::sButtonEventData& event) {
  // Only the back key is forwarded; every other key is reported unhandled.
  return event.button == kBackKey && OnButtonEvent(event);
}

// Draws once for the primary pass and once for the secondary pass, each gated by its own property,
// so one call can draw the collection twice.
void cLOMScreenLayer::Render(std::int32_t flags) {
  using namespace LOMRenderFlags;
  if (mRenderToPrimary && Has(flags, kPrimaryPass | kMenuOnPrimary)) GUI::cGUIScreenCollection::Render();
  if (mRenderToSecondary && Has(flags, kSecondaryPass | kMenuOnSecondary))
    GUI::cGUIScreenCollection::Render();
}
