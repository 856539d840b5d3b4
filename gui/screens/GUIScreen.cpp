/*
 * Drives each screen through its life and routes a collection's updates and input to its screens.
 * A cGUIScreen points its handler at the screen's own component group, focus graph and touch
 * dispatcher, then steps a state machine from Update (pre-activation, activation, active,
 * deactivation, inactive), calling the handler at each phase until it answers true. The collection
 * owns its screens and keeps one current screen plus a list of others still active, which are
 * deactivating or shown beneath; it updates and renders all of them each frame. Every change of
 * current screen is left to its navigator, and input reaches only the current screen once that
 * screen is active.
 */
#include "gui/screens/GUIScreen.h"

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/input/GUIInput.h"
#include "gui/screens/GUIScreenNavigators.h"
#include "jy/scene/Scene.h"

namespace GUI {

// ---------------------------------------------------------------- handler

RTI_DEFINE_CLASS(cGUIScreenHandler)

void cGUIScreenHandler::InitClass(cClassRTIBase*, cGUIScreenHandler*) {}

// Finishes at once when no component group is attached, otherwise only on the first update after
// the group stops processing.
bool cGUIScreenHandler::OnDeactivate(float) { return mComponents == nullptr || !mComponents->IsProcessing(); }

// ---------------------------------------------------------------- screen

namespace {

// A movie whose tree was never built has nothing to show or process.
cGUIJYMovie* BuiltMovie(const cGUIJYMovieNodeOwner& owner) {
  // The shared pointer keeps the movie alive; the raw pointer returned is only valid while the
  // owner still holds it.
  cGUIJYMovie* movie = owner.GetMovie().get();
  // Null both when there is no movie and when it exists but Initialize has not built its tree yet;
  // callers use this to skip showing, processing, rendering and hiding.
  return movie != nullptr && movie->GetRoot() != nullptr ? movie : nullptr;
}

}  // namespace

cGUIScreen::cGUIScreen(cGUIScreenHandler* handler, const Jy::PureString& name,
                       const Jy::PureString& movieName, cGUIScreenCollection* collection)
    : mHandler(handler), mCollection(collection) {
  // Screens are the program's own data.
  if (name.length > kNameCapacity) JY_FATAL("a screen name is longer than 32 characters");
  // A name of exactly 32 characters still fits; 33 is fatal.
  if (handler == nullptr) JY_FATAL("a screen without a handler");
  mName.set(name);
  // The handler receives pointers into this screen's own members, so they stay valid only as long
  // as the screen lives.
  mHandler->mScreen = this;
  mHandler->mComponents = &mComponents;
  mHandler->mNavigation = &mNavigation;
  mHandler->mTouch = &mTouch;
  mHandler->mCollection = collection;
  // Component events from the group now reach the handler's OnComponentEvent through
  // ComponentCallback.
  mComponents.SetEventHandler(
      cGUIComponentGroup::EventHandler::create<cGUIScreenHandler, &cGUIScreenHandler::ComponentCallback>(
          *mHandler));
  // Only the movie's name is known here, so the owner is bound with no node; Initialize rebinds it
  // to the loaded root.
  Set(Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(movieName)), static_cast<cGUIJYMovieNode*>(nullptr));
}

cGUIScreen::~cGUIScreen() {
  // The movie is hidden while the handler still exists; the screen owns the handler and deletes it
  // last.
  HideMovie();
  delete mHandler;
}

void cGUIScreen::HideMovie() {
  if (cGUIJYMovie* movie = BuiltMovie(*this); movie != nullptr && movie->IsShown()) movie->Hide();
}

void cGUIScreen::Initialize(Jy::LoadRepository& repository, cGraphicsLib* library, Jy::Fp::Scene* scene) {
  const Jy::SharedPointer<cGUIJYMovie> movie = GetMovie();
  movie->Initialize(repository, library, scene);
  // After this rebinding BuiltMovie finds the movie; the handler initialises before the component
  // group.
  Set(movie, movie->GetRoot());
  mHandler->OnInitialize(repository);
  mComponents.Initialize();
}

void cGUIScreen::Upload(Jy::UploadRepository& repository) { mHandler->OnUpload(repository); }

void cGUIScreen::PostInitialize() {
  // An unbuilt movie is skipped, but the handler and components still post-initialise.
  if (cGUIJYMovie* movie = BuiltMovie(*this)) movie->PostInitialize();
  mHandler->OnPostInitialize();
  mComponents.PostInitialize();
}

namespace {

bool OnTelevision() {
  const cGUIParamHolder* holder = gGUI.GetParamHolder();
  // Without a parameter holder the screen is treated as not on a television.
  return holder != nullptr && holder->IsRunningOnTVDevice();
}

}  // namespace

void cGUIScreen::SetInputMode(std::uint8_t mode) {
  // Values above kInputTelevision are ignored entirely.
  if (mode > kInputTelevision) return;
  gGUI.GetInput().NoteInputMode(mode);
  // The GUI still notes the given mode, but on a television the screen keeps kInputTelevision:
  // SetInputMode(kInputTouch) there notes 1 and leaves mInputMode at 4.
  mInputMode = OnTelevision() ? static_cast<std::uint8_t>(kInputTelevision) : mode;
}

void cGUIScreen::Activate(std::uint32_t param) {
  mInputMode = OnTelevision() ? static_cast<std::uint8_t>(kInputTelevision) : gGUI.GetInput().GetInputMode();
  // Activate has no guard, so calling it on an active screen restarts it; the counter lets Update
  // notice such a restart.
  ++mActivations;
  mActive = true;
  mState = kPreActivation;
  mHandler->Activate(static_cast<std::int32_t>(param));
  // This first update at zero time can finish pre-activation, and through the fallthrough even
  // activation, within this same call.
  Update(0.0f);
}

void cGUIScreen::Deactivate(std::uint32_t param) {
  if (!mActive) return;
  // Components of a screen still in pre-activation were never activated, so it ends at once
  // instead of waiting.
  if (mState == kPreActivation) {
    Deactivated();
    return;
  }
  mComponents.Deactivate();
  mHandler->Deactivate(static_cast<std::int32_t>(param));
  mState = kDeactivation;
  // A first update at zero time may end the deactivation immediately if the handler answers true.
  Update(0.0f);
}

// The final teardown, reached directly from Deactivate, from Update when deactivation finishes, or
// from the collection ending everything at once.
void cGUIScreen::Deactivated() {
  mHandler->Deactivated();
  mComponents.Deactivated();
  mNavigation.OnDeactivate();
  mActive = false;
  mState = kInactive;
  HideMovie();
}

void cGUIScreen::Update(float dt) {
  // The touch dispatcher and components update in every state, including inactive.
  mTouch.Update(dt);
  mComponents.Update(dt);
  switch (mState) {
    case kPreActivation: {
      // Nothing further happens until the handler answers true; it is asked again on the next
      // update.
      if (!mHandler->OnPreActivate(dt)) return;
      if (cGUIJYMovie* movie = BuiltMovie(*this)) {
        if (!movie->IsShown()) movie->Show();
      }
      // The movie is shown before the components activate, and processed once at zero time before
      // the handler's StartActivation.
      mComponents.Activate();
      if (cGUIJYMovie* movie = BuiltMovie(*this)) movie->Process(0.0f);
      // A snapshot of the counter; a changed count after StartActivation means Activate was called
      // again from inside it.
      const std::uint32_t activation = mActivations;
      mHandler->StartActivation();
      // The handler may have ended the activation or started another one,
      // which has run its own first update already.
      if (mState != kPreActivation || mActivations != activation) return;
      // The focus graph activates only once the handler's start has not replaced or ended this
      // activation.
      mNavigation.OnActivate();
      mState = kActivation;
      [[fallthrough]];
    }
    case kActivation:
      // Reached in the same update as the pre-activation that fell through, so a handler answering
      // true at once makes the screen active right away.
      if (!mHandler->OnActivate(dt)) return;
      mState = kActive;
      // The focus is checked once on becoming active, whether shown or not.
      mNavigation.CheckFocusedObject(false);
      return;
    case kDeactivation:
      // With the default OnDeactivate this waits until the component group stops processing.
      if (mHandler->OnDeactivate(dt)) Deactivated();
      return;
    case kActive:
      mHandler->OnUpdate(dt);
      // While active, the focus is kept on a node that can take it only when the focus is shown.
      if (mNavigation.IsFocusVisible()) mNavigation.CheckFocusedObject(false);
      return;
    case kInactive:
      return;
  }
}

bool cGUIScreen::OnButtonEvent(sButtonEventData& event) {
  if (mState != kActive) return false;
  // Held repeats and hidden-focus presses leave the input mode as it is; any other button switches
  // to buttons mode.
  if (!event.IsHeld() && event.button != eButton::hiddenFocus) SetInputMode(kInputButtons);
  // The handler sees the event first; the focus graph moves only when the handler did not take it.
  return mHandler->OnButtonEvent(event) || mNavigation.OnButtonEvent(event);
}

bool cGUIScreen::OnTouchEvent(sTouchEventData& event) {
  if (mState != kActive) return false;
  // Any touch on an active screen switches to touch mode.
  SetInputMode(kInputTouch);
  return mHandler->OnTouchEvent(event) || mTouch.OnTouch(event);
}

void cGUIScreen::OnGestureEvent(sGestureData& gesture) {
  if (mState != kActive) return;
  mHandler->OnGestureEvent(gesture);
  // Unlike buttons and touches, a gesture always reaches both the handler and the touch
  // dispatcher.
  mTouch.OnGesture(gesture);
}

void cGUIScreen::PreRender() {
  cGUIJYMovie* movie = BuiltMovie(*this);
  if (movie == nullptr || !movie->IsShown()) return;
  // The movie advances by the GUI frame time here, and the handler's pre-render runs only for a
  // built, shown movie.
  movie->Process(gGUI.GetFrameTime());
  mHandler->OnPreRender();
}

void cGUIScreen::Render() {
  cGUIJYMovie* movie = BuiltMovie(*this);
  if (movie == nullptr || !movie->IsShown()) return;
  mHandler->OnRender();
}

void cGUIScreen::AutoRegisterTouchableComponents(bool clear) {
  if (clear) mTouch.RemoveAll();
  for (std::int32_t i = 0; i < mComponents.GetCount(); ++i) {
    cGUIComponent* component = mComponents.GetComponentByIndex(i);
    // Components are checked through the class information for the touch interface; those without
    // it are skipped.
    const cObjectPtr touch =
        cObjectPtr(component, component->GetClass()).GetInterface(&cGUITouchInputHandler::s_ClassRTI);
    if (touch.mObject != nullptr) static_cast<cGUITouchInputHandler*>(touch.mObject)->AddTo(&mTouch);
  }
}

std::int32_t cGUIScreen::GetFocusedComponentId() {
  const cGUINavigationNode* focused = mNavigation.GetFocused();
  // -1 when nothing is focused.
  if (focused == nullptr) return -1;
  for (std::int32_t i = 0; i < mComponents.GetCount(); ++i) {
    cGUIComponent* component = mComponents.GetComponentByIndex(i);
    const cObjectPtr node =
        cObjectPtr(component, component->GetClass()).GetInterface(&cGUINavigationNode::s_ClassRTI);
    // Compares each component's navigation interface pointer with the focused node; a focused node
    // matching no component of the group also gives -1.
    if (node.mObject == focused) return component->GetId();
  }
  return -1;
}

// ---------------------------------------------------------------- collection

RTI_DEFINE_ABSTRACT_CLASS(cGUIScreenCollection)

void cGUIScreenCollection::InitClass(cClassRTIBase* rti, cGUIScreenCollection*) {
  RTI_ADD_PARENT(rti, cGUILayer);
}

cGUIScreenCollection::cGUIScreenCollection() {
  // Every collection starts with the stack navigator until SetNavigator replaces it.
  SetNavigator(
      Jy::SharedPointer<cGUIScreenCollectionNavigationInterface>(new cDefaultGUIScreenCollectionNavigator));
}

cGUIScreenCollection::~cGUIScreenCollection() {
  // Screens are ended and deleted before the navigator is released.
  Destroy();
  mNavigator = nullptr;
}

void cGUIScreenCollection::SetNavigator(
    const Jy::SharedPointer<cGUIScreenCollectionNavigationInterface>& navigator) {
  mNavigator = navigator;
  // The navigator reaches back into this collection for every change; a null navigator is stored
  // without being linked.
  if (mNavigator) mNavigator->mCollection = this;
}

void cGUIScreenCollection::Destroy() {
  // Screens end at once here, without waiting for their deactivation phases.
  if (mCurrent != nullptr) mCurrent->Deactivated();
  for (cGUIScreen* screen : mActiveScreens) screen->Deactivated();
  mCurrent = nullptr;
  mActiveScreens.removeAll();
  mStack.removeAll();
  // The screens are owned, so they are deleted after every list that refers to them is emptied.
  for (cGUIScreen* screen : mScreens) delete screen;
  mScreens.removeAll();
  mHistory.removeAll();
}

void cGUIScreenCollection::Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) {
  // The scene may still be null here; each screen receives it as it is.
  for (cGUIScreen* screen : mScreens) screen->Initialize(repository, library, mScene);
  mCurrent = nullptr;
}

void cGUIScreenCollection::Upload(Jy::UploadRepository& repository) {
  for (cGUIScreen* screen : mScreens) screen->Upload(repository);
}

void cGUIScreenCollection::PostInitialize() {
  for (cGUIScreen* screen : mScreens) screen->PostInitialize();
}

void cGUIScreenCollection::Process(float dt) {
  // The index advances only when the screen stays active, so removing one does not skip the next.
  for (std::int32_t i = 0; i < mActiveScreens.count;) {
    cGUIScreen* screen = mActiveScreens[i];
    if (screen->IsActive()) screen->Update(dt);
    if (screen->IsActive()) {
      ++i;
    } else {
      mActiveScreens.removeAt(i);
    }
  }
  // The current screen updates after all the others.
  if (mCurrent != nullptr) mCurrent->Update(dt);
  // Once nothing is current and no screen is still active, the stack and history are cleared.
  if (!IsActive()) Deactivated();
}

void cGUIScreenCollection::PreRender() {
  for (cGUIScreen* screen : mActiveScreens) screen->PreRender();
  // The current screen pre-renders and renders after the other active screens.
  if (mCurrent != nullptr) mCurrent->PreRender();
}

void cGUIScreenCollection::Render() {
  for (cGUIScreen* screen : mActiveScreens) screen->Render();
  if (mCurrent != nullptr) mCurrent->Render();
}

bool cGUIScreenCollection::OnButtonEvent(sButtonEventData& event) {
  // Only the current screen gets buttons; with none the event is not taken.
  return mCurrent != nullptr && mCurrent->OnButtonEvent(event);
}

namespace {

const Jy::Fp::Camera* CameraOf(const Jy::Fp::Scene* scene) {
  return scene != nullptr ? scene->currentCamera() : nullptr;
}

}  // namespace

bool cGUIScreenCollection::OnTouchEvent(sTouchEventData& event) {
  if (mCurrent == nullptr) return false;
  const cGUIParamHolder* holder = gGUI.GetParamHolder();
  // Touches are converted through the scene's camera to the display size only when both a camera
  // and a parameter holder exist; otherwise they pass on unchanged.
  if (const Jy::Fp::Camera* camera = CameraOf(mScene); camera != nullptr && holder != nullptr)
    cGUIInput::ConvertTouchTo(event, *camera, holder->GetDisplayWidth(), holder->GetDisplayHeight());
  return mCurrent->OnTouchEvent(event);
}

void cGUIScreenCollection::OnGestureEvent(sGestureData& gesture) {
  if (mCurrent == nullptr) return;
  const cGUIParamHolder* holder = gGUI.GetParamHolder();
  if (const Jy::Fp::Camera* camera = CameraOf(mScene); camera != nullptr && holder != nullptr)
    cGUIInput::ConvertTouchTo(gesture, *camera, holder->GetDisplayWidth(), holder->GetDisplayHeight());
  mCurrent->OnGestureEvent(gesture);
}

void cGUIScreenCollection::Activate(const Jy::PureString& name, std::uint32_t param) {
  // Goes through the navigator's entry point with a deactivation parameter of 0.
  mNavigator->NavToEntryPoint(name, param, 0);
}

void cGUIScreenCollection::Deactivate(std::uint32_t param) {
  if (mCurrent == nullptr) return;
  cGUIScreen* screen = mCurrent;
  screen->Deactivate(param);
  // The screen leaves the current slot but stays in the active list so Process keeps updating it
  // until it finishes; the stack is left unchanged.
  mActiveScreens.add(screen);
  mCurrent = nullptr;
}

void cGUIScreenCollection::Deactivated() {
  // Unlike Destroy, the screens are kept; only activity, the stack and the history are cleared.
  if (mCurrent != nullptr) mCurrent->Deactivated();
  for (cGUIScreen* screen : mActiveScreens) screen->Deactivated();
  mCurrent = nullptr;
  mActiveScreens.removeAll();
  mStack.removeAll();
  mHistory.removeAll();
}

void cGUIScreenCollection::ActivateLastScreenStack(const Jy::PureString& name, std::uint32_t param) {
  mNavigator->NavBackToScreenInStack(name, param);
}

void cGUIScreenCollection::NavToEntryPoint(const Jy::PureString& name, std::uint32_t activation,
                                           std::uint32_t deactivation) {
  mNavigator->NavToEntryPoint(name, activation, deactivation);
}

void cGUIScreenCollection::NavForward(const Jy::PureString& name, std::uint32_t activation,
                                      std::uint32_t deactivation) {
  mNavigator->NavForward(name, activation, deactivation);
}

void cGUIScreenCollection::NavBack(std::uint32_t count, std::uint32_t activation,
                                   std::uint32_t deactivation) {
  mNavigator->NavBack(count, activation, deactivation);
}

void cGUIScreenCollection::NavBackToEntryPoint(std::uint32_t activation, std::uint32_t deactivation) {
  mNavigator->NavBackToEntryPoint(activation, deactivation);
}

std::int32_t cGUIScreenCollection::FindScreenByName(const Jy::PureString& name) const {
  for (std::int32_t i = 0; i < mScreens.count; ++i)
    if (mScreens[i]->GetName() == name) return i;
  return -1;
}

cGUIScreen* cGUIScreenCollection::GetScreenByName(const Jy::PureString& name) const {
  const std::int32_t index = FindScreenByName(name);
  return index >= 0 ? mScreens[index] : nullptr;
}

void cGUIScreenCollection::RemoveFromActiveList(cGUIScreen* screen) {
  for (std::int32_t i = 0; i < mActiveScreens.count; ++i) {
    // Only the first occurrence is removed.
    if (mActiveScreens[i] == screen) {
      mActiveScreens.removeAt(i);
      return;
    }
  }
}

std::int32_t cGUIScreenCollection::GetOrientation() const { return gGUI.GetOrientation(); }

}  // namespace GUI
