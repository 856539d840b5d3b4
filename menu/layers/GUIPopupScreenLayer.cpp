/*
 * Presents popup screens for the message-box service. A box that names a screen activates the
 * layer, which registers its key handler, shows the cursor, shows the background movie, builds the
 * camera and navigates to that screen. A box pushed aside stores the layer's screen stack, keeping
 * at most kMaxSavedScreens, and gets it back when it is activated again. The background is the
 * landscape or portrait movie for the current orientation, and the camera comes from a named space
 * in that movie's model. An orientation change deactivates the current screen with kReactivation,
 * either in Process or at once, and ChangeOrientation brings it back with the last flags.
 */
#include "menu/layers/GUIPopupScreenLayer.h"

#include "gui/ConfigSerializer.h"
#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUIInput.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "jy/base/Fatal.h"
#include "jy/core/Config.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Model.h"
#include "menu/layers/LOMScreenLayerHandler.h"
#include "menu/layers/LayerMovies.h"
#include "menu/screens/EULAPopupScreens.h"
#include "menu/screens/SpecialMsgBoxPopupScreen.h"
#include "menu/screens/TexturedInformScreen.h"
#include "shell/Applet.h"
#include "shell/GameFlow.h"

void EnsurePopupScreenLayerLinked() {
  // The popups are named only in the menus' data.
  EnsureEULAPopupScreensLinked();
  EnsureSpecialMsgBoxPopupScreenLinked();
  EnsureTexturedInformScreenLinked();
}

// ---------------------------------------------------------------- the box

cGUIPopupScreenMBoxInstance::cGUIPopupScreenMBoxInstance(const Jy::PureString& screenName,
                                                         std::int32_t popupFlags)
    : mScreenName(screenName), mPopupFlags(popupFlags) {
  // The box names the popup-layer interface as its presenter class; this layer exposes that
  // interface through PresenterOf.
  channel = 0;
  mPresenterClass = &cGUIPopupScreenLayerInterface::s_ClassRTI;
}

// Copies the stack bottom to top, keeping at most kMaxSavedScreens of its top entries. With a
// limit of 4 and 6 screens, first is 2 and screens 2 to 5 are kept in their order, with the top
// screen last.
void cGUIPopupScreenMBoxInstance::SaveStack(const Jy::DynamicArray<GUI::cGUIScreen*>& stack) {
  std::int32_t first = 0;
  if (stack.count > kMaxSavedScreens) {
    // Popups navigate no deeper; what lies beneath the top ones is dropped.
    first = stack.count - kMaxSavedScreens;
    JY_LOG(log_gui, Jy::logWarning, "popup %n pushed aside with %n screens; only the top %n come back",
           mScreenName, stack.count, kMaxSavedScreens);
  }
  // The count is reset first, so a second save replaces the earlier one instead of appending to
  // it.
  mSavedCount = 0;
  for (std::int32_t i = first; i < stack.count; ++i) mSaved[mSavedCount++] = stack[i];
}

RTI_DEFINE_ABSTRACT_CLASS(cGUIPopupScreenLayerInterface)
void cGUIPopupScreenLayerInterface::InitClass(cClassRTIBase* rti, cGUIPopupScreenLayerInterface*) {
  // The popup presenter interface is a kind of message-box presenter interface, so a lookup by the
  // parent interface also finds it.
  RTI_ADD_PARENT(rti, cGUIMsgBoxHandlerInterface);
}

// ---------------------------------------------------------------- the layer

RTI_DEFINE_LAYER_CLASS(cGUIPopupScreenLayer)
void cGUIPopupScreenLayer::InitClass(cClassRTIBase* rti, cGUIPopupScreenLayer*) {
  RTI_ADD_PARENT(rti, GUI::cGUIScreenCollection);
  RTI_ADD_PROPERTY(rti, cGUIPopupScreenLayer, "SupportOrientationChange", mSupportOrientationChange);
  // Both "FovChange" and "NewCameraSettings" write mFitMode, the fit value that SetupCamera passes
  // to the render camera.
  RTI_ADD_PROPERTY(rti, cGUIPopupScreenLayer, "FovChange", mFitMode);
  RTI_ADD_PROPERTY(rti, cGUIPopupScreenLayer, "NewCameraSettings", mFitMode);
  RTI_ADD_PROPERTY(rti, cGUIPopupScreenLayer, "Camera", mCameraName);
  // These setters only create the movies; the movies are loaded later in Initialize, so the
  // properties must be set before it runs.
  RTI_ADD_SETTER_PROPERTY(rti, cGUIPopupScreenLayer, "LandscapeMovie", SetLandscapeMovie);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIPopupScreenLayer, "PortraitMovie", SetPortraitMovie);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIPopupScreenLayer, "BackgroundMovie", SetBackgroundMovie);
  // Each interface maps the layer object to one of its member views through the static functions
  // below.
  rti->AddInterface(
      new cInterfaceDefinitionBase(&cLOMGUIFlaggedRenderableLayerInterface::s_ClassRTI, &FlaggedInterfaceOf),
      false);
  rti->AddInterface(new cInterfaceDefinitionBase(&cGUIPopupScreenLayerInterface::s_ClassRTI, &PresenterOf),
                    false);
  rti->AddInterface(new cInterfaceDefinitionBase(&cLOMScreenLayerInterface::s_ClassRTI, &ScreenInterfaceOf),
                    false);
}

// Null gives an empty pointer. Otherwise the object is cast to this class, because the function is
// registered only on this class's RTI, and the result points at the member mPresenter, typed with
// the interface's RTI.
cObjectPtr cGUIPopupScreenLayer::PresenterOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  cGUIPopupScreenLayerInterface* view = &static_cast<cGUIPopupScreenLayer*>(object.mObject)->mPresenter;
  return cObjectPtr(view, &cGUIPopupScreenLayerInterface::s_ClassRTI);
}

cObjectPtr cGUIPopupScreenLayer::ScreenInterfaceOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  cLOMScreenLayerInterface* view = &static_cast<cGUIPopupScreenLayer*>(object.mObject)->mScreenView;
  return cObjectPtr(view, &cLOMScreenLayerInterface::s_ClassRTI);
}

cObjectPtr cGUIPopupScreenLayer::FlaggedInterfaceOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  cLOMGUIFlaggedRenderableLayerInterface* view =
      &static_cast<cGUIPopupScreenLayer*>(object.mObject)->mFlagged;
  return cObjectPtr(view, &cLOMGUIFlaggedRenderableLayerInterface::s_ClassRTI);
}

namespace {

// The holder may be null; every caller below checks before using it.
GUI::cGUIParamHolder* Holder() { return GUI::gGUI.GetParamHolder(); }

GUI::cGUIKeyboardEventDispatcher* KeyRoot() {
  GUI::cGUIParamHolder* holder = Holder();
  return holder != nullptr ? holder->GetKeyEventHandlersRoot() : nullptr;
}

}  // namespace

cGUIPopupScreenLayer::cGUIPopupScreenLayer()
    : mKeys(this), mFlagged(this), mPresenter(this), mScreenView(this) {
  // The collection's scene is the layer's own scene, and all three movies load into it.
  mScene = &mOwnScene;
  // Boxes reach the layer through the service.
  (void)cGUIMsgBoxHandler::Get();
}

// The qualified call runs this class's Destroy directly, without a virtual call.
cGUIPopupScreenLayer::~cGUIPopupScreenLayer() { cGUIPopupScreenLayer::Destroy(); }

void cGUIPopupScreenLayer::SetLandscapeMovie(const Jy::PureString& name) {
  mLandscape = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(name));
}

void cGUIPopupScreenLayer::SetPortraitMovie(const Jy::PureString& name) {
  mPortrait = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(name));
}

void cGUIPopupScreenLayer::SetBackgroundMovie(const Jy::PureString& name) {
  mBackground = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(name));
}

// Nodes that are not structs are skipped. Each struct node becomes a screen built by the
// screen-layer handler, and a null result is dropped.
void cGUIPopupScreenLayer::SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) {
  if (!node.value.isStruct()) return;
  GUI::cGUIScreen* screen =
      cPSScreenLayerHandler::MakeScreen(node, serializer, this, mSupportOrientationChange);
  if (screen != nullptr) mScreens.add(screen);
}

// ---------------------------------------------------------------- life cycle

void cGUIPopupScreenLayer::Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) {
  // The orientation is read first so that SetupBackgroundMovie picks the matching movie.
  mOrientation = GUI::gGUI.GetOrientation();
  for (cGUIJYMovie* movie : {mLandscape.get(), mPortrait.get(), mBackground.get()}) {
    if (movie != nullptr) movie->Initialize(repository, library, &mOwnScene);
  }
  // With orientation support, this can replace the "BackgroundMovie" movie with the landscape or
  // portrait one.
  SetupBackgroundMovie();
  GUI::cGUIScreenCollection::Initialize(repository, library);
}

void cGUIPopupScreenLayer::PostInitialize() {
  // The id must be set before Activate registers the handler, because RemoveHandler finds the
  // handler by this id.
  mKeys.mPriority = kKeyPriority;
  mKeys.mId = kKeyId;
  GUI::cGUIScreenCollection::PostInitialize();
  // The background may be one of the other two: each once.
  for (cGUIJYMovie* movie : {mLandscape.get(), mPortrait.get(), mBackground.get()}) {
    if (movie == nullptr) continue;
    // After setup, the background is often the landscape movie. The loop then post-initializes
    // landscape and portrait and skips the background, so no movie is post-initialized twice.
    if (movie == mBackground.get() && (movie == mLandscape.get() || movie == mPortrait.get())) continue;
    if (movie == mPortrait.get() && movie == mLandscape.get()) continue;
    movie->PostInitialize();
  }
  mState = kIdle;
}

// Deactivating first hands back the cursor and the key handler while the screens still exist. The
// background is hidden before the movies are released, and clearing the camera makes Render draw
// nothing.
void cGUIPopupScreenLayer::Destroy() {
  Deactivated();
  GUI::cGUIScreenCollection::Destroy();
  HideBackground();
  mBackground = Jy::SharedPointer<cGUIJYMovie>();
  mLandscape = Jy::SharedPointer<cGUIJYMovie>();
  mPortrait = Jy::SharedPointer<cGUIJYMovie>();
  mBox = nullptr;
  mOwnScene.explicitCamera = nullptr;
}

// ---------------------------------------------------------------- background and camera

void cGUIPopupScreenLayer::SetupBackgroundMovie() {
  // Without orientation support, the "BackgroundMovie" movie stays as it is.
  if (!mSupportOrientationChange) return;
  const Jy::SharedPointer<cGUIJYMovie>& wanted =
      LayerMovies::ForOrientation(mOrientation, mLandscape, mPortrait);
  // When the wanted movie is already the background, nothing happens, so a shown background is not
  // hidden and shown again.
  if (wanted.get() == mBackground.get()) return;
  // The old background is hidden before the swap so it does not stay on screen.
  HideBackground();
  mBackground = wanted;
}

// The camera is set up last because it is read from the new background's model.
void cGUIPopupScreenLayer::ChangeBackgroundOrientation() {
  SetupBackgroundMovie();
  ShowBackground();
  SetupCamera();
}

void cGUIPopupScreenLayer::SetupCamera() {
  if (mBackground.get() == nullptr) return;
  cGUIJYModelNode* root = cGUIJYModelNode::AsModelNode(mBackground->GetRoot());
  const Jy::Fp::Model* model = root != nullptr ? root->GetModel() : nullptr;
  GUI::cGUIParamHolder* holder = Holder();
  if (model == nullptr || holder == nullptr) return;
  // The movie is the program's own data: a missing camera stops it.
  Jy::Fp::Space& space = model->getSpaceByName(mCameraName);
  if (!space.isInstanceOf(Jy::Fp::Camera::staticTypeInfo()))
    JY_FATAL("a popup layer's camera is not a camera");
  const float width = static_cast<float>(holder->GetDisplayWidth());
  const float height = static_cast<float>(holder->GetDisplayHeight());
  // The aspect ratio is width over height, and 1 when the height is 0; for example, 1920 by 1080
  // gives about 1.78.
  mOwnScene.explicitCamera =
      mRenderCamera.Setup(static_cast<const Jy::Fp::Camera&>(space), mSupportOrientationChange, mFitMode,
                          mOrientation, height > 0.0f ? width / height : 1.0f);
}

void cGUIPopupScreenLayer::ShowBackground() {
  if (mBackground.get() != nullptr && !mBackground->IsShown()) mBackground->Show();
}

void cGUIPopupScreenLayer::HideBackground() {
  if (mBackground.get() != nullptr && mBackground->IsShown()) mBackground->Hide();
}

// The flag pairs each ShowCursor with one HideCursor in Deactivated.
void cGUIPopupScreenLayer::ShowCursor() {
  if (mCursorShown) return;
  gApplet.ShowCursor();
  mCursorShown = true;
}

// ---------------------------------------------------------------- showing

void cGUIPopupScreenLayer::Activate(const Jy::PureString& name, std::uint32_t flags) {
  // Removing the handler before adding it keeps a single registration when the layer activates
  // again.
  if (GUI::cGUIKeyboardEventDispatcher* keys = KeyRoot()) {
    keys->RemoveHandler(kKeyId);
    keys->AddHandler(&mKeys, true);
  }
  // The flags are kept so ChangeOrientation can activate the screen again with them.
  mLastFlags = flags;
  ShowCursor();
  // If the orientation has changed, the background and camera are rebuilt, and the state depends
  // on whether the turn is still going on. If the orientation is unchanged but a turn is under
  // way, the background waits for ChangeOrientation. Otherwise the layer becomes active at once.
  if (mSupportOrientationChange) {
    const std::int32_t orientation = GUI::gGUI.GetOrientation();
    if (orientation != mOrientation) {
      mOrientation = orientation;
      ChangeBackgroundOrientation();
      mState = GUI::gGUI.IsChangingOrientation() ? kReadyForOrientation : kActive;
      NavForward(name, flags, 0);
      return;
    }
    if (GUI::gGUI.IsChangingOrientation()) {
      mState = kReadyForOrientation;
      NavForward(name, flags, 0);
      return;
    }
  }
  mState = kActive;
  ShowBackground();
  SetupCamera();
  NavForward(name, flags, 0);
}

void cGUIPopupScreenLayer::Show(const Jy::PureString& name, std::uint32_t flags) {
  if (GetScreenByName(name) == nullptr) {
    // Nothing shows: the service ends the box without a choice.
    JY_LOG(log_gui, Jy::logError, "popup layer \"%n\" has no popup screen \"%n\"", GetLayerName(), name);
    return;
  }
  // A layer that is already showing navigates on top of the current screen; an idle layer
  // activates first.
  if (mState != kIdle) {
    NavForward(name, flags, 0);
  } else {
    Activate(name, flags);
  }
}

// Screens saved by a pushed-aside popup box are copied back from bottom to top and cleared from
// the box, so they are restored only once. The top screen is then reactivated; without saved
// screens, the box's named screen is shown.
void cGUIPopupScreenLayer::ActivateInstance(cGUIMsgBoxInstance* box) {
  mBox = box;
  mStack.removeAll();
  auto* popup = dynamic_cast<cGUIPopupScreenMBoxInstance*>(box);
  if (popup != nullptr) {
    for (std::int32_t i = 0; i < popup->GetSavedCount(); ++i) mStack.add(popup->GetSavedScreen(i));
    popup->ClearSavedStack();
  }
  if (mStack.count > 0) {
    ReActivate();
  } else if (popup != nullptr) {
    Show(popup->GetScreenName(), static_cast<std::uint32_t>(popup->GetPopupFlags()));
  } else {
    JY_LOG(log_gui, Jy::logError, "popup layer \"%n\" was given a box that names no popup screen",
           GetLayerName());
  }
}

// Pops the top screen and reuses its handler's activation parameter as the flags; the flags are 0
// when the handler is not a cPopupScreenBase.
void cGUIPopupScreenLayer::ReActivate() {
  if (mStack.count == 0) return;
  GUI::cGUIScreen* top = mStack[mStack.count - 1];
  mStack.removeAt(mStack.count - 1);
  const auto* handler = dynamic_cast<const cPopupScreenBase*>(top->GetHandler());
  const auto flags = static_cast<std::uint32_t>(handler != nullptr ? handler->GetActivationParam() : 0);
  if (mState != kIdle) {
    NavForward(top->GetName(), flags, 0);
  } else {
    Activate(top->GetName(), flags);
  }
}

void cGUIPopupScreenLayer::DeactivateInstance(cGUIMsgBoxInstance* box) {
  // Boxes other than the current one are ignored.
  if (box == nullptr || box != mBox.Get()) return;
  auto* popup = dynamic_cast<cGUIPopupScreenMBoxInstance*>(box);
  // Only a pushed-aside popup box keeps the stack for later; any other result empties the stack.
  if (box->GetResult() == cGUIMsgBoxInstance::resultPushedAside && popup != nullptr) {
    popup->SaveStack(mStack);
  } else {
    mStack.removeAll();
  }
  GUI::cGUIScreenCollection::Deactivate(box->GetResult());
}

// ---------------------------------------------------------------- frame

void cGUIPopupScreenLayer::Process(float dt) {
  GUI::cGUIScreenCollection::Process(dt);
  // The rest runs only while the layer is active or while a reactivation is pending after
  // Deactivated has set it to idle.
  if (!IsActive() && mLastFlags != kReactivation) return;
  if (mBackground.get() != nullptr && mBackground->IsShown()) mBackground->Process(dt);
  switch (mState) {
    // Waits while the current screen is animating in or out, then deactivates it with
    // kReactivation.
    case kPreparingOrientation:
      if (mCurrent != nullptr && (mCurrent->GetState() == GUI::cGUIScreen::kActivation ||
                                  mCurrent->GetState() == GUI::cGUIScreen::kDeactivation)) {
        return;  // the popup finishes its animation first
      }
      if (mCurrent != nullptr) mCurrent->Deactivate(kReactivation);
      mState = kWaitingForScreen;
      [[fallthrough]];
    case kWaitingForScreen:
      if (mCurrent == nullptr || !mCurrent->IsActive()) {
        mState = kReadyForOrientation;
        mLastFlags = kReactivation;
        // Deactivated resets mState to idle, which is why the ready state is set again after it.
        Deactivated();
        // Still turning: the screen comes back with the new orientation.
        mState = kReadyForOrientation;
      }
      return;
    default:
      return;
  }
}

// Notifies the current screen and the active screens, clears the active list, hides the cursor,
// removes the key handler and leaves the layer idle.
void cGUIPopupScreenLayer::Deactivated() {
  // The current screen stays current: an orientation change brings it back.
  if (mCurrent != nullptr && mCurrent->IsActive()) mCurrent->Deactivated();
  for (GUI::cGUIScreen* screen : mActiveScreens) screen->Deactivated();
  mActiveScreens.removeAll();
  if (mCursorShown) {
    gApplet.HideCursor();
    mCursorShown = false;
  }
  if (GUI::cGUIKeyboardEventDispatcher* keys = KeyRoot()) keys->RemoveHandler(kKeyId);
  mState = kIdle;
}

void cGUIPopupScreenLayer::Render(std::int32_t flags) {
  // Draws only in the pass after the post effect, and only once SetupCamera has given the scene a
  // camera.
  if (!LOMRenderFlags::Has(flags, LOMRenderFlags::kAfterPostEffect)) return;
  GUI::cGUIParamHolder* holder = Holder();
  Jy::Graphics* graphics = holder != nullptr ? holder->GetGraphics() : nullptr;
  if (graphics == nullptr || mOwnScene.explicitCamera == nullptr) return;
  // Over whatever the pass drew before.
  graphics->clear(2);
  // The scene is updated before it is drawn.
  mOwnScene.updateOn(graphics->context());
  mOwnScene.render(*graphics, Jy::RenderFlags{});
}

// ---------------------------------------------------------------- input

bool cGUIPopupScreenLayer::OnButtonEvent(GUI::sButtonEventData& event) {
  // A press of back or hiddenFocus goes to the popup's default back, but only while the game flow
  // is steady, the layer is active and the screen is fully active. Any other button goes to the
  // current screen, and nothing below the layer gets buttons.
  const bool back = event.button == GUI::eButton::hiddenFocus || event.button == GUI::eButton::back;
  if (event.kind == GUI::sButtonEventData::kPressed && back && !gameFlow.isChanging() && mState == kActive &&
      mCurrent != nullptr && mCurrent->GetState() == GUI::cGUIScreen::kActive) {
    if (auto* popup = dynamic_cast<cPopupScreenBase*>(mCurrent->GetHandler())) popup->OnDefaultBack();
    return true;
  }
  if (mCurrent != nullptr) mCurrent->OnButtonEvent(event);
  return true;
}

bool cGUIPopupScreenLayer::OnTouchEvent(GUI::sTouchEventData& event) {
  const Jy::Fp::Camera* camera = mOwnScene.currentCamera();
  GUI::cGUIParamHolder* holder = Holder();
  // Touches are converted into the camera's space using the display size; without a camera or
  // holder, the raw coordinates are passed on.
  if (camera != nullptr && holder != nullptr)
    GUI::cGUIInput::ConvertTouchTo(event, *camera, holder->GetDisplayWidth(), holder->GetDisplayHeight());
  if (mCurrent != nullptr) mCurrent->OnTouchEvent(event);
  // Nothing below a popup sees touches.
  return true;
}

void cGUIPopupScreenLayer::OnGestureEvent(GUI::sGestureData& gesture) {
  const Jy::Fp::Camera* camera = mOwnScene.currentCamera();
  GUI::cGUIParamHolder* holder = Holder();
  if (camera != nullptr && holder != nullptr)
    GUI::cGUIInput::ConvertTouchTo(gesture, *camera, holder->GetDisplayWidth(), holder->GetDisplayHeight());
  if (mCurrent != nullptr) mCurrent->OnGestureEvent(gesture);
  // The gesture is always marked as taken, even when no screen is current.
  gesture.SetTaken();
}

// ---------------------------------------------------------------- orientation

void cGUIPopupScreenLayer::BeReadyForOrientationChangeNow() {
  // Does what Process does across several frames, but at once, without waiting for the screen's
  // animation to finish.
  mLastFlags = kReactivation;
  if (mCurrent != nullptr && mCurrent->IsActive()) mCurrent->Deactivate(kReactivation);
  Deactivated();
  mState = kReadyForOrientation;
}

// The current screen is activated again with the last flags, which are kReactivation after a
// change. The key handler is registered again because deactivation removed it.
void cGUIPopupScreenLayer::ChangeOrientation(std::int32_t orientation) {
  mOrientation = orientation;
  ChangeBackgroundOrientation();
  if (mCurrent != nullptr) mCurrent->Activate(mLastFlags);
  ShowCursor();
  // Keys reach the layer again (its deactivation took the handler out).
  if (GUI::cGUIKeyboardEventDispatcher* keys = KeyRoot()) {
    keys->RemoveHandler(kKeyId);
    keys->AddHandler(&mKeys, true);
  }
  mState = kActive;
}

void cGUIPopupScreenLayer::OnResolutionChanged() {
  // The camera is rebuilt only for a shown background, so that the new display size sets its
  // aspect ratio.
  if (mBackground.get() != nullptr && mBackground->IsShown()) SetupCamera();
  if (mCurrent != nullptr && mCurrent->IsActive()) {
    if (auto* popup = dynamic_cast<cPopupScreenBase*>(mCurrent->GetHandler())) popup->OnResolutionChanged();
  }
}
