/*
 * Puts the operator menu's four touch icons on the in-game HUD model and turns their presses into
 * controller button bits. Initialize builds the buttons and reads the two pictures, and
 * PostInitialize uploads them and hooks up the group's events. Activate and Deactivate switch the
 * key handler, touch play and the cursor on and off. Process binds lazily: while the layer is
 * active but unbound, it looks up the HUD layer each frame and binds once that HUD has a movie
 * root. Once bound, it only drives the touch handler and the group. Unbinding, by Deactivate or a
 * rotation, invalidates the root, so the next active frame binds again.
 */
#include "menu/hud/OpMenuModeLayer.h"

#include "gui/GUI.h"
#include "gui/GUIParamHolder.h"
#include "gui/input/GUIInput.h"
#include "gui/movie/GUIJYMovie.h"
#include "jy/base/Fatal.h"
#include "jy/scene/Model.h"
#include "jy/scene/Scene.h"
#include "menu/InGameUIInterface.h"
#include "menu/widgets/FlatButtons.h"
#include "shell/Applet.h"
#include "table/Controller.h"

void EnsureOpMenuModeLayerLinked() {}

namespace {

// The GUI host's keyboard dispatcher; null without one.
GUI::cGUIKeyboardEventDispatcher* KeyRoot() {
  GUI::cGUIParamHolder* params = GUI::gGUI.GetParamHolder();
  return params != nullptr ? params->GetKeyEventHandlersRoot() : nullptr;
}

}  // namespace

const char* const cOpMenuModeLayer::kSpaces[kButtons][3] = {
    {"icon_left", "icon_left_select", "rectangle_icon_left"},
    {"icon_right", "icon_right_select", "rectangle_icon_right"},
    {"icon_ok", "icon_ok_select", "rectangle_icon_ok"},
    {"icon_cancel", "icon_cancel_select", "rectangle_icon_cancel"},
};

RTI_DEFINE_LAYER_CLASS(cOpMenuModeLayer)
void cOpMenuModeLayer::InitClass(cClassRTIBase* rti, cOpMenuModeLayer*) { RTI_ADD_PARENT(rti, cLOMGUILayer); }

cOpMenuModeLayer::cOpMenuModeLayer() : mKeys(this) {}

cOpMenuModeLayer::~cOpMenuModeLayer() = default;

void cOpMenuModeLayer::Initialize(Jy::LoadRepository&, cGraphicsLib*) {
  for (std::int32_t i = 0; i < kButtons; ++i) {
    // Each position's component id comes from kButtonIds, which OnComponentEvent matches back to
    // the position. Adding each button to mTouch lets OnTouchEvent reach it.
    mButtons[i] = new cGUIJYPlaneButton(&mGroup, kButtonIds[i]);
    mButtons[i]->AddTo(&mTouch);
  }
  // Read now: the pictures must be there when PostInitialize uploads them.
  mOkTexture.Create(Jy::PureString("gui_icon_ok.jyt"), true);
  mCancelTexture.Create(Jy::PureString("gui_icon_cancel.jyt"), true);
  mGroup.Initialize();
}

void cOpMenuModeLayer::PostInitialize() {
  mOkTexture.Upload();
  mCancelTexture.Upload();
  // The key handler takes the layer's priority and a fixed id, the id by which Deactivate and
  // Destroy remove it again.
  mKeys.mId = kKeyHandlerId;
  mKeys.mPriority = static_cast<std::int8_t>(GetPriority());
  mActive = false;
  mGroup.PostInitialize();
  mGroup.SetEventHandler(
      GUI::cGUIComponentGroup::EventHandler::create<cOpMenuModeLayer, &cOpMenuModeLayer::OnComponentEvent>(
          *this));
}

void cOpMenuModeLayer::Destroy() {
  // Undoes Activate when the layer is torn down while still active, without going through
  // Deactivate's Unbind.
  if (mActive) {
    mGroup.Deactivated();
    controller.enableTouch();
    gApplet.HideCursor();
    if (GUI::cGUIKeyboardEventDispatcher* keys = KeyRoot()) keys->RemoveHandler(kKeyHandlerId);
    mActive = false;
  }
  mHudRoot.Invalidate();
  mOkTexture.Destroy();
  mCancelTexture.Destroy();
}

void cOpMenuModeLayer::Activate(std::uint32_t) {
  // Repeated calls do nothing, so the key handler is added once per activation.
  if (mActive) return;
  if (GUI::cGUIKeyboardEventDispatcher* keys = KeyRoot()) keys->AddHandler(&mKeys, true);
  // Touches on the playfield would flip; the icons take them instead.
  controller.touchDisabled = 1;
  gApplet.ShowCursor();
  mActive = true;
}

void cOpMenuModeLayer::Deactivate(std::uint32_t) {
  if (!mActive) return;
  if (GUI::cGUIKeyboardEventDispatcher* keys = KeyRoot()) keys->RemoveHandler(kKeyHandlerId);
  gApplet.HideCursor();
  mActive = false;
  // Unbind drops the HUD root, so a later Activate binds afresh on its next Process.
  Unbind();
  controller.enableTouch();
}

void cOpMenuModeLayer::Unbind() {
  mGroup.Deactivate();
  mGroup.Deactivated();
  mHudRoot.Invalidate();
}

cInGameUIInterface* cOpMenuModeLayer::FindHud() {
  const Jy::SharedPointer<GUI::cGUILayer> layer = GUI::gGUI.GetGUILayerByName(Jy::PureString("InGameGUI"));
  return dynamic_cast<cInGameUIInterface*>(layer.get());
}

void cOpMenuModeLayer::Process(float dt) {
  // Once bound, only the touch handler and the group run, and the HUD is not looked up again until
  // the root is invalidated.
  if (mHudRoot.IsValid()) {
    mTouch.Update(dt);
    mGroup.Update(dt);
    return;
  }
  if (!mActive) return;
  const cInGameUIInterface* hud = FindHud();
  // Waits, frame after frame, until the HUD layer exists, is active and has a movie root.
  if (hud == nullptr || !hud->IsActive() || hud->GetMovieRoot() == nullptr) return;
  mHudRoot = *hud->GetMovieRoot();
  if (mHudRoot.IsValid()) Bind();
}

void cOpMenuModeLayer::Bind() {
  const Jy::Fp::Model* model = mHudRoot.AsModel();
  if (model == nullptr) JY_FATAL("the in-game HUD's movie root is not a model: no operator-menu icons");
  for (std::int32_t i = 0; i < kButtons; ++i) {
    Jy::Fp::Space* spaces[3] = {};
    for (std::int32_t s = 0; s < 3; ++s) {
      spaces[s] = model->findSpaceByName(Jy::PureString(kSpaces[i][s]));
      // The HUD model is the program's own: all twelve spaces are there.
      if (spaces[s] == nullptr) JY_FATAL("the in-game HUD's model lacks an operator-menu space");
    }
    mButtons[i]->BindToSpace(spaces[0], spaces[1], spaces[2]);
  }
  // The pictures follow TextureFor, so with the X/O switch on, the OK position shows the cancel
  // picture while still sending the OK bit.
  mButtons[kOk]->ChangeTexture(*const_cast<cGUIJYTexture*>(TextureFor(kOk)));
  mButtons[kCancel]->ChangeTexture(*const_cast<cGUIJYTexture*>(TextureFor(kCancel)));
  mGroup.Activate();
}

const cGUIJYTexture* cOpMenuModeLayer::TextureFor(std::int32_t index) const {
  if (index != kOk && index != kCancel) return nullptr;
  const GUI::cGUIParamHolder* params = GUI::gGUI.GetParamHolder();
  const bool swapped = params != nullptr && params->IsXOSwitch();
  // An exclusive-or: kOk unswapped gives the OK picture, kOk swapped gives the cancel picture, and
  // kCancel swapped gives the OK picture.
  return (index == kOk) != swapped ? &mOkTexture : &mCancelTexture;
}

bool cOpMenuModeLayer::OnTouchEvent(GUI::sTouchEventData& event) {
  if (!mHudRoot.IsValid()) return false;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mHudRoot.GetMovie();
  // Touches are refused unless the HUD movie is shown and its scene has a camera, which the
  // conversion needs.
  if (movie.get() == nullptr || !movie->IsShown()) return false;
  const Jy::Fp::Camera* camera = movie->GetScene() != nullptr ? movie->GetScene()->currentCamera() : nullptr;
  const GUI::cGUIParamHolder* params = GUI::gGUI.GetParamHolder();
  if (camera == nullptr || params == nullptr) return false;
  // Screen coordinates become the camera's coordinates over the display size, where the buttons'
  // touch spaces lie.
  GUI::cGUIInput::ConvertTouchTo(event, *camera, params->GetDisplayWidth(), params->GetDisplayHeight());
  return mTouch.OnTouch(event);
}

void cOpMenuModeLayer::OnGestureEvent(GUI::sGestureData& gesture) { mTouch.OnGesture(gesture); }

void cOpMenuModeLayer::OnComponentEvent(std::int32_t event, std::int32_t id) {
  // Closed or unbound icons press nothing, whatever a stale touch reports.
  if (event != GUI::kEventActivated || !mActive || !mHudRoot.IsValid()) return;
  for (std::int32_t i = 0; i < kButtons; ++i) {
    if (kButtonIds[i] != id) continue;
    // Read by the operator menu exactly like the pad's buttons this frame.
    controller.nodes[0].buttons |= kButtonBits[i];
    controller.nodes[0].buttonsPressed |= kButtonBits[i];
    return;
  }
}

// Stops the buttons before the rotation; ChangeOrientation then drops the binding.
void cOpMenuModeLayer::PrepareForOrientationChange() { mGroup.Deactivate(); }

void cOpMenuModeLayer::ChangeOrientation(std::int32_t) {
  // The next frame binds the icons to the model of the new orientation.
  mGroup.Deactivated();
  mHudRoot.Invalidate();
}
