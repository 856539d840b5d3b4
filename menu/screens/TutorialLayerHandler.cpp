/*
 * Runs the controls tutorial for its cTutorialLayer. Activate takes the pending name and puts away
 * the Screens layer and the info panes, and StartActivation shows the background for the
 * orientation and loads the blender's two textures. Each Update then adds to the total time, turns
 * a box closed by Back into a skip, places the anchor nodes from the HUD layout and runs the step
 * machine. RunStep opens one message box per step and parks in kWaiting until OnContinue or OnSkip
 * sets the next step. mReturnStep remembers which box was showing so that OnOrientationChanged can
 * show it again, and Deactivated brings the saved screen back.
 */
#include "menu/screens/TutorialLayerHandler.h"

#include <cmath>

#include "content/OnlineConfig.h"
#include "content/UserProfile.h"
#include "gui/GUI.h"
#include "gui/GUIParamHolder.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/screens/GUIScreen.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Space.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/infopane/InfoPaneLayer.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/TutorialLayer.h"
#include "table/TableHudLayout.h"
#include "telemetry/AppEvents.h"
#include "telemetry/SessionEvents.h"

namespace {

GUI::cGUIParamHolder* Holder() { return GUI::gGUI.GetParamHolder(); }

// With no param holder the orientation counts as 0, so it is treated as landscape.
std::int32_t HolderOrientation() {
  const GUI::cGUIParamHolder* holder = Holder();
  return holder != nullptr ? holder->GetOrientation() : 0;
}

// Orientations 1 and 3 are portrait and 0 and 2 are landscape, the same split the layer's
// SetRenderCamera uses.
bool IsPortrait(std::int32_t orientation) { return orientation == 1 || orientation == 3; }

}  // namespace

cTutorialLayerHandler::cTutorialLayerHandler(cTutorialLayer& layer) : mLayer(layer) {}

cTutorialLayerHandler::~cTutorialLayerHandler() { DropBox(true); }

// Binds each of the kNodeCount owners to its path in kNodePaths. Without a movie or a movie root,
// every owner is invalidated instead.
void cTutorialLayerHandler::SetupNodes(Jy::SharedPointer<cGUIJYMovie> movie) {
  for (std::int32_t i = 0; i < kNodeCount; ++i) {
    if (movie.get() != nullptr && movie->GetRoot() != nullptr)
      mNodes[i].Set(movie, Jy::PureString(kNodePaths[i]));
    else
      mNodes[i].Invalidate();
  }
}

// `node` indexes mNodes, so it must be below kNodeCount.
cGameGUIJYAnim* cTutorialLayerHandler::Anim(std::int32_t node) const { return mNodes[node].AsAnim(); }

// With `cancel`, a box that is neither Finished nor Stopped is invalidated first. In every case
// the handle is released.
void cTutorialLayerHandler::DropBox(bool cancel) {
  if (mBox.IsNull()) return;
  // A box still up must not call back into a run that is over.
  const PlatformLib::eProcessState state = mBox->GetState();
  if (cancel && state != PlatformLib::eProcessState::Finished && state != PlatformLib::eProcessState::Stopped)
    mBox->Invalidate(true);
  mBox = PlatformLib::PPtr<cGUIMsgBoxProcess>();
}

// Takes the name stored by SetParam and clears it, then remembers the Screens layer's current
// screen name so that Deactivated can bring it back. The Screens layer and both info panes are
// deactivated when they have the expected types.
void cTutorialLayerHandler::Activate() {
  mName.set(Jy::PureString(mPendingName));
  mPendingName = Jy::String();
  mSkipped = false;
  mBox = PlatformLib::PPtr<cGUIMsgBoxProcess>();
  mScreens = GUI::gGUI.GetGUILayerByName(Jy::PureString("Screens"));
  if (auto* screens = dynamic_cast<cLOMScreenLayer*>(mScreens.get())) {
    if (screens->mCurrent != nullptr) mSavedScreen.set(screens->mCurrent->GetName());
    screens->Deactivate(0);
  }
  mInfoPane = GUI::gGUI.GetGUILayerByName(Jy::PureString("InfoPane"));
  mGroupInfoPane = GUI::gGUI.GetGUILayerByName(Jy::PureString("GroupInfoPane"));
  for (const Jy::SharedPointer<GUI::cGUILayer>& pane : {mInfoPane, mGroupInfoPane}) {
    if (auto* layer = dynamic_cast<cInfoPaneLayer*>(pane.get())) layer->Deactivate(0);
  }
  // A restart after a turn raises no second event.
  if (mEntered == 0) {
    cZaruvidOnEnterScreenWithParamEvent(mLayer.GetLayerName(), mName.view()).Trigger();
    mEntered = 1;
  }
}

// Activation waits while the orientation is changing, and until the Screens layer is inactive or
// missing.
bool cTutorialLayerHandler::OnPreActivate(float) {
  if (GUI::gGUI.IsChangingOrientation()) return false;
  return mScreens.get() == nullptr || !mScreens->IsActive();
}

// Only the background node of the current orientation is shown, and the blender draws through its
// first material. Texture A is the plain background and texture B the plunger one, each in a
// portrait variant.
void cTutorialLayerHandler::StartActivation() {
  const bool portrait = IsPortrait(HolderOrientation());
  const cGUIJYMovieNodeOwner& shown = mNodes[portrait ? kBGP : kBG];
  mNodes[portrait ? kBG : kBGP].Hide();
  mBlender.SetMaterial(shown.AsMaterial(0));
  mBlender.LoadTextureA(Jy::PureString(portrait ? "tutorial_p.jyt" : "tutorial.jyt"));
  mBlender.LoadTextureB(Jy::PureString(portrait ? "tutorial_plunger_p.jyt" : "tutorial_plunger.jyt"));
  shown.Show();
  mEntered = 1;
  mTotalTime = 0.0f;
  mSkipped = false;
}

// The Back check comes before RunStep, so a skip takes effect in this same call.
void cTutorialLayerHandler::Update(float dt) {
  mTotalTime += dt;
  mTouch.Update(dt);
  // A box closed by the back action ends the run as a skip.
  const cGUIDefaultMsgBoxInstance* box = mBox.IsNull() ? nullptr : mBox->GetBox();
  if (!mSkipped && box != nullptr && box->GetResult() == cGUIMsgBoxInstance::resultBack) {
    mBox->Invalidate(true);
    OnSkip(nullptr);
  }
  PlaceAnchors();
  RunStep();
  mBlender.Update();
  mChanger.Update();
}

// backCloses lets the back action close the box, and Update then reads resultBack. Button 0
// continues and reads "PLAY" only on the closing box; the skip button, index 1, is added only to
// the welcome box and only when the online config enables it.
void cTutorialLayerHandler::OpenBox(const char* textKey, bool welcome, bool closing) {
  auto* box = new cGUIMsgBoxProcess(Jy::PureString(textKey), 0, 1, 0, nullptr);
  mBox = PlatformLib::PPtr<cGUIMsgBoxProcess>(box);
  if (cGUIDefaultMsgBoxInstance* instance = box->GetBox()) instance->backCloses = true;
  box->AddFunction(
      closing ? "TUTORIAL_BUTTON_PLAY" : "TUTORIAL_BUTTON_GOTIT", 0,
      cGUIMsgBoxProcess::Callback::create<cTutorialLayerHandler, &cTutorialLayerHandler::OnContinue>(*this),
      0);
  if (welcome && cQRTOnlineConfigBase::IsEnabledTutorialSkipButton())
    box->AddFunction(
        "TUTORIAL_BUTTON_SKIP", 1,
        cGUIMsgBoxProcess::Callback::create<cTutorialLayerHandler, &cTutorialLayerHandler::OnSkip>(*this), 0);
}

// Mode 1 runs the blender backwards (direction -1) and any other mode runs it forwards. Only the
// plunger step passes 1. The current step becomes mReturnStep so that a turn shows this same box
// again.
void cTutorialLayerHandler::ShowState(std::int32_t mode, std::int32_t animation, const char* textKey,
                                      std::int32_t next) {
  mBlender.SetDirection(mode == 1 ? -1.0f : 1.0f);
  mChanger.SetTarget(Anim(animation));
  OpenBox(textKey, false, false);
  mReturnStep = mStep;
  mNextStep = next;
  mStep = kWaiting;
}

// Example: in kPlunger, ShowState sets mReturnStep to kPlunger, mNextStep to kFlippers and mStep
// to kWaiting. kWaiting falls to the default case and does nothing until "GOTIT" calls OnContinue,
// and the next Update then runs kFlippers.
void cTutorialLayerHandler::RunStep() {
  switch (mStep) {
    case kWelcome:
      mBlender.SetDirection(1.0f);
      mChanger.SetTarget(nullptr);
      mNodes[kDummyLeftNudge].Hide();
      mNodes[kDummyLeftNudgeP].Hide();
      OpenBox("TUTORIAL_DESC_01_1", true, false);
      mNextStep = kPlunger;
      mReturnStep = kWelcome;
      mStep = kWaiting;
      return;
    case kPlunger:
      ShowState(1, kPlungerAnim, "TUTORIAL_DESC_01_2", kFlippers);
      return;
    case kFlippers:
      ShowState(0, kFlippersAnim, "TUTORIAL_DESC_01_3", kNudge);
      return;
    case kNudge: {
      // Exactly one nudge anchor shows: the centre one of the orientation.
      const std::int32_t orientation = HolderOrientation();
      // An orientation outside 0..3 leaves the nudge anchors as they were.
      if (orientation >= 0 && orientation <= 3) {
        const std::int32_t shown = IsPortrait(orientation) ? kDummyCenterNudgeP : kDummyCenterNudge;
        // The loop relies on the nudge nodes lying contiguously from kDummyLeftNudge to
        // kDummyRightNudgeP.
        for (std::int32_t node = kDummyLeftNudge; node <= kDummyRightNudgeP; ++node) {
          if (node == shown)
            mNodes[node].Show();
          else
            mNodes[node].Hide();
        }
      }
      ShowState(0, kNudgeAnim, "TUTORIAL_DESC_01_4", kLaunch);
      return;
    }
    case kLaunch:
      ShowState(0, kLaunchButtonAnim, "TUTORIAL_DESC_01_5", kCamera);
      return;
    case kCamera:
      ShowState(0, kCameraAnim, "TUTORIAL_DESC_01_6", kPause);
      return;
    case kPause:
      ShowState(0, kPauseAnim, "TUTORIAL_DESC_01_7", kClosing);
      return;
    case kClosing:
      OpenBox("TUTORIAL_DESC_01_8", false, true);
      mChanger.SetTarget(nullptr);
      mNextStep = kFinished;
      mReturnStep = kClosing;
      mStep = kWaiting;
      return;
    // Only a completed run reports the end event with its time; a skip has already reported its
    // own event in OnSkip. Both reset to kWelcome, so the next start begins with the welcome box.
    case kFinished:
      cTutorialEndEvent(mTotalTime).Trigger();
      [[fallthrough]];
    case kSkipped:
      mStep = kWelcome;
      mNextStep = kWelcome;
      mChanger.SetTarget(nullptr);
      mLayer.Deactivate();
      return;
    default:
      return;
  }
}

void cTutorialLayerHandler::OnContinue(cGUIMsgBoxProcess*) { mStep = mNextStep; }

void cTutorialLayerHandler::OnSkip(cGUIMsgBoxProcess*) {
  // Once skipped, a box that then reports Back skips nothing more.
  mSkipped = true;
  mStep = kSkipped;
  cTutorialSkippedEvent().Trigger();
}

// The layer calls this while restarting for a new orientation, before Deactivated(false) and
// Activate.
void cTutorialLayerHandler::OnOrientationChanged() {
  DropBox(true);
  // The box that was showing comes again with the new background.
  mStep = mReturnStep;
  mBlender.Destroy();
  mChanger.Reset();
}

void cTutorialLayerHandler::ForgetLayers() {
  mScreens = Jy::SharedPointer<GUI::cGUILayer>();
  mInfoPane = Jy::SharedPointer<GUI::cGUILayer>();
  mGroupInfoPane = Jy::SharedPointer<GUI::cGUILayer>();
}

// Restores the saved screen stack, or "CollectionScreen" when no screen name was saved. Clearing
// mEntered lets the next start raise the enter event again.
void cTutorialLayerHandler::Deactivated() {
  if (auto* screens = dynamic_cast<cLOMScreenLayer*>(mScreens.get())) {
    if (mSavedScreen.length > 0)
      screens->ActivateLastScreenStack(mSavedScreen.view(), 0);
    else
      screens->Activate(Jy::PureString("CollectionScreen"), 0);
  }
  mSavedScreen.set(Jy::PureString());
  // The info panes come back with the screen that wants them.
  ForgetLayers();
  mEntered = 0;
  DropBox(true);
  mBlender.Destroy();
}

void cTutorialLayerHandler::Destroy() {
  DropBox(true);
  ForgetLayers();
}

bool cTutorialLayerHandler::OnTouchEvent(GUI::sTouchEventData& event) { return mTouch.OnTouch(event); }

void cTutorialLayerHandler::OnGestureEvent(GUI::sGestureData& gesture) { mTouch.OnGesture(gesture); }

// Overwrites the whole local matrix, so any rotation or scale the node had is lost. Example with
// g=1920, h=1080 and c=1: sx is 9.6 and sy is 5.4. Pixel (0,0) maps to (depth, 5.4, 9.6) and
// (1920,1080) to (depth, -5.4, -9.6), so y=0 is the top edge. Without `zeroDepth`, the node keeps
// its current m[12].
void cTutorialLayerHandler::SetPos(const cGUIJYMovieNodeOwner& node, std::int32_t x, std::int32_t y,
                                   bool zeroDepth, float sx, float sy) {
  Jy::Fp::Transformable* space = node.AsSpace();
  if (space == nullptr) return;
  float* m = space->localMatrix.m;
  const float depth = zeroDepth ? 0.0f : m[12];
  // The GUI's frame: depth along x, up along y, across along -z; one unit
  // is 100 pixels from the display's centre.
  const float rows[16] = {0.0f,
                          0.0f,
                          -1.0f,
                          0.0f,
                          -1.0f,
                          0.0f,
                          0.0f,
                          0.0f,
                          0.0f,
                          1.0f,
                          0.0f,
                          0.0f,
                          depth,
                          sy - static_cast<float>(y) * 0.01f,
                          sx - static_cast<float>(x) * 0.01f,
                          1.0f};
  for (int i = 0; i < 16; ++i) m[i] = rows[i];
  space->setDirty(Jy::Fp::Space::dirtyTransform);
}

// Returns early without a param holder or with a zero display size, leaving the anchors where they
// were.
void cTutorialLayerHandler::PlaceAnchors() {
  const GUI::cGUIParamHolder* holder = Holder();
  if (holder == nullptr) return;
  const float width = static_cast<float>(holder->GetDisplayWidth());
  const float height = static_cast<float>(holder->GetDisplayHeight());
  if (width <= 0.0f || height <= 0.0f) return;
  // How many GUI pixels a display pixel is: 1 through an orthographic
  // camera; through a perspective one, what its depth shows across.
  float c = 1.0f;
  const Jy::Fp::Camera* camera = mLayer.GetCameraInUse();
  if (camera != nullptr && camera->isInstanceOf(Jy::Fp::PerspectiveCamera::staticTypeInfo())) {
    const auto* perspective = static_cast<const Jy::Fp::PerspectiveCamera*>(camera);
    const float d = camera->worldMatrix().m[12];
    // At depth d the camera shows 2·d·tan(fov/2) units across, which is 200·d·tan(fov/2) GUI
    // pixels. Dividing by the display width gives GUI pixels per display pixel.
    c = d * 200.0f * std::tan(perspective->perspective().horizontalFov() / 2.0f) / width;
  }
  // g and h are the display size in GUI pixels; sx and sy are half of that size in units of 100
  // pixels.
  const auto g = static_cast<std::int32_t>(c * width);
  const auto h = static_cast<std::int32_t>(c * height);
  const float sx = static_cast<float>(g) / 200.0f;
  const float sy = static_cast<float>(h) / 200.0f;

  TableHudLayout layout;
  layout.set(static_cast<unsigned short>(userProfile.tableHudLayout()));
  // The HUD positions are read with the safe frame set to zero.
  layout.safeFrameX = 0.0f;
  layout.safeFrameY = 0.0f;
  TableHudLayoutData hud;
  layout.get(hud, TableRenderTarget::screen, true, false, false, false, 1, 15, false, 0, true);
  // Converts HUD coordinates from display pixels to GUI pixels.
  const auto scaled = [c](std::int32_t v) { return static_cast<std::int32_t>(c * static_cast<float>(v)); };

  const std::int32_t orientation = HolderOrientation();
  if (orientation >= 0 && orientation <= 3) {
    // In portrait the launch anchor is centred horizontally and raised from the bottom edge by
    // kPortraitLaunchRise of the height. In landscape it sits on the HUD's launch button.
    if (IsPortrait(orientation))
      SetPos(mNodes[kDummyLaunch], static_cast<std::int32_t>(static_cast<float>(g) * 0.5f),
             static_cast<std::int32_t>(static_cast<float>(h) + static_cast<float>(h) * -kPortraitLaunchRise),
             true, sx, sy);
    else
      SetPos(mNodes[kDummyLaunch], scaled(hud[TableHudLayoutData::launchButtonX]),
             scaled(hud[TableHudLayoutData::launchButtonY]), true, sx, sy);
  }
  const std::int32_t half = static_cast<std::int32_t>(static_cast<float>(g) * 0.5f);
  // The plunger goes at the bottom-right corner, the flippers at the bottom corners and the nudge
  // anchors along the top edge. The background goes at the bottom centre and keeps its depth.
  SetPos(mNodes[kDummyPlunger], g, h, true, sx, sy);
  SetPos(mNodes[kDummyLeftFlipper], 0, h, true, sx, sy);
  SetPos(mNodes[kDummyRightFlipper], g, h, true, sx, sy);
  SetPos(mNodes[kDummyLeftNudge], 0, 0, true, sx, sy);
  SetPos(mNodes[kDummyLeftNudgeP], 0, 0, true, sx, sy);
  SetPos(mNodes[kDummyCenterNudge], half, 0, true, sx, sy);
  SetPos(mNodes[kDummyCenterNudgeP], half, 0, true, sx, sy);
  SetPos(mNodes[kDummyRightNudge], g, 0, true, sx, sy);
  SetPos(mNodes[kDummyRightNudgeP], g, 0, true, sx, sy);
  SetPos(mNodes[kBG], half, h, false, sx, sy);
  SetPos(mNodes[kDummyDotMatrix], hud[TableHudLayoutData::dmX], hud[TableHudLayoutData::dmY], true, sx, sy);
  SetPos(mNodes[kDummyCamera], scaled(hud[TableHudLayoutData::cameraIconX]),
         scaled(hud[TableHudLayoutData::cameraIconY]), true, sx, sy);
  SetPos(mNodes[kDummyPause], scaled(hud[TableHudLayoutData::pauseIconX]),
         scaled(hud[TableHudLayoutData::pauseIconY]), true, sx, sy);
}
