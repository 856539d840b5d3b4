/*
 * Shows the message-box service's boxes as a layer of their own. cGUIMsgBoxLayerBase owns the
 * movie (landscape, portrait or single), its camera, the touch and keyboard routing, and a state
 * machine run by Process that moves kIdle → kShowing → kShown → kHiding → kIdle. cGUIMsgBoxLayer
 * adds two cGUIMsgBoxButton slots, their textures and the choice logic. ActivateInstance shows the
 * movie, takes the display, the cursor and a keyboard handler, and then has the box fill its text
 * and buttons with the layer passed in. A key, a click or a touch outside the window ends in
 * Choose, which stores the result and starts the out animation; once that stops, Process gives
 * back what activation took. Initialize runs before PostInitialize, which binds the nodes and sets
 * up navigation.
 */
#include "menu/layers/GUIMsgBoxLayer.h"

#include <iterator>

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/RTIProperty.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUIInput.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "jy/base/Fatal.h"
#include "jy/core/Ucs2.h"
#include "jy/render/Graphics.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Model.h"
#include "menu/layers/LayerMovies.h"
#include "online/ZaruvidAVCHandler.h"
#include "shell/Applet.h"
#include "shell/StringTable.h"

void EnsureMsgBoxLayerLinked() {}

namespace {

// A touch ray hits a node when its intersection parameter is below this.
constexpr float kHitLimit = 1.5f;
// The smallest size a text shrinks to.
constexpr float kSmallestText = 12.0f;

GUI::cGUIParamHolder* Holder() { return GUI::gGUI.GetParamHolder(); }

float RayHit(const cGUIJYMovieNodeOwner& node, const float origin[3], const float direction[3]) {
  // An invalid node reports kHitLimit + 1, which the callers treat as a miss because they compare
  // against kHitLimit.
  if (!node.IsValid()) return kHitLimit + 1.0f;
  return node.IntersectSegmentMin(Jy::Point3_float(origin[0], origin[1], origin[2]),
                                  Jy::Vector3_float(direction[0], direction[1], direction[2]));
}

const Jy::Ucs2& TextOf(const Jy::PureString& key) {
  // Returns a reference to a function-local static when there is no string table or the key is
  // empty, so the reference stays valid after return.
  static const Jy::Ucs2 empty;
  if (StringTable::sInstance == nullptr || key.length <= 0) return empty;
  return StringTable::sInstance->getData(key);
}

}  // namespace

// ---------------------------------------------------------------- the base

RTI_DEFINE_LAYER_CLASS(cGUIMsgBoxLayerBase)
void cGUIMsgBoxLayerBase::InitClass(cClassRTIBase* rti, cGUIMsgBoxLayerBase*) {
  RTI_ADD_PARENT(rti, GUI::cGUILayer);
  RTI_ADD_PROPERTY(rti, cGUIMsgBoxLayerBase, "SupportOrientationChange", mSupportOrientationChange);
  RTI_ADD_PROPERTY(rti, cGUIMsgBoxLayerBase, "AnimateOrientationChange", mAnimateOrientationChange);
  RTI_ADD_PROPERTY(rti, cGUIMsgBoxLayerBase, "FovChange", mFovChange);
  // An older name of the same fit mode.
  RTI_ADD_PROPERTY(rti, cGUIMsgBoxLayerBase, "NewCameraSettings", mFovChange);
  RTI_ADD_PROPERTY(rti, cGUIMsgBoxLayerBase, "FakeOrientationChange", mFakeOrientationChange);
  RTI_ADD_PROPERTY(rti, cGUIMsgBoxLayerBase, "AllowNavigation", mAllowNavigation);
  RTI_ADD_PROPERTY(rti, cGUIMsgBoxLayerBase, "Camera", mCameraName);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIMsgBoxLayerBase, "LandscapeMovie", SetLandscapeMovie);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIMsgBoxLayerBase, "PortraitMovie", SetPortraitMovie);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIMsgBoxLayerBase, "Movie", SetMovie);
  // Registers FlaggedInterfaceOf, so a request for the flagged-render interface yields the
  // embedded mFlagged member rather than the layer.
  rti->AddInterface(
      new cInterfaceDefinitionBase(&cLOMGUIFlaggedRenderableLayerInterface::s_ClassRTI, &FlaggedInterfaceOf),
      false);
}

cObjectPtr cGUIMsgBoxLayerBase::FlaggedInterfaceOf(cObjectPtr object) {
  // A null object yields an empty pointer instead of a member address.
  if (object.mObject == nullptr) return cObjectPtr();
  cLOMGUIFlaggedRenderableLayerInterface* flagged =
      &static_cast<cGUIMsgBoxLayerBase*>(object.mObject)->mFlagged;
  return cObjectPtr(flagged, &cLOMGUIFlaggedRenderableLayerInterface::s_ClassRTI);
}

cGUIMsgBoxLayerBase::cGUIMsgBoxLayerBase() : mTarget(this), mKeyboard(this), mFlagged(this) {
  // The boxes this layer shows come from the service.
  cGUIMsgBoxHandler::Get();
}

cGUIMsgBoxLayerBase::~cGUIMsgBoxLayerBase() {
  // A layer that goes while a box is up gives the display back.
  if (mHoldsDisplay) gAVCHandler.EnableDisplay();
}

void cGUIMsgBoxLayerBase::SetLandscapeMovie(const Jy::PureString& name) {
  // Each setter only constructs the movie and replaces any earlier one; Initialize loads it later.
  mLandscape = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(name));
}

void cGUIMsgBoxLayerBase::SetPortraitMovie(const Jy::PureString& name) {
  mPortrait = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(name));
}

void cGUIMsgBoxLayerBase::SetMovie(const Jy::PureString& name) {
  mMovie = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(name));
}

void cGUIMsgBoxLayerBase::Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) {
  // -1 differs from any change count of 0 or more, so a fresh layer never counts as having seen
  // the box's state.
  mSeenChangeCount = -1;
  for (cGUIJYMovie* movie : {mLandscape.get(), mPortrait.get()}) {
    if (movie != nullptr) movie->Initialize(repository, library, &mScene);
  }
  // With only oriented movies set, mMovie stays null here until SetupMovie picks one in
  // PostInitialize. With FakeOrientationChange and no movie at all, kDefaultMovie is loaded
  // instead.
  if (mMovie.get() != nullptr) {
    mMovie->Initialize(repository, library, &mScene);
  } else if (mFakeOrientationChange) {
    mMovie = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(Jy::PureString(kDefaultMovie)));
    mMovie->Initialize(repository, library, &mScene);
  }
  mState = kIdle;
}

void cGUIMsgBoxLayerBase::PostInitialize() {
  const auto priority = static_cast<std::int32_t>(GetPriority());
  // The keyboard handler's priority and id both come from the layer's priority. Destroy and
  // Process remove the handler by this id, so it must be set before a box opens.
  mKeyboard.mPriority = static_cast<std::int8_t>(232 - priority);
  mKeyboard.mId = static_cast<std::int8_t>(234 - priority);
  // The current movie may be one of the other two: each once.
  for (cGUIJYMovie* movie : {mLandscape.get(), mPortrait.get(), mMovie.get()}) {
    if (movie == nullptr) continue;
    // Skips mMovie when it is the same object as an oriented movie, because an earlier entry
    // already handled it.
    if (movie == mMovie.get() && (movie == mLandscape.get() || movie == mPortrait.get())) continue;
    movie->PostInitialize();
  }
  // SetupMovie runs first because SetupNodes binds to whichever movie is current.
  SetupMovie(GUI::gGUI.GetOrientation());
  SetupNodes();
}

void cGUIMsgBoxLayerBase::SetupNodes() {
  // These paths resolve in mMovie, so a movie swap means rebinding. ActivateInstance and
  // ChangeOrientation do this when SetupMovie returns true.
  mAnim.Set(mMovie, Jy::PureString("Root.Anim"));
  mBlacknessAnim.Set(mMovie, Jy::PureString("Root.Blackness.Anim"));
  mButtonLine.Set(mMovie, Jy::PureString("Root.ButtonLine"));
  mMsg.Set(mMovie, Jy::PureString("Root.Window.Msg"));
  mWindow.Set(mMovie, Jy::PureString("Root.Window"));
  mArea.Set(mMovie, Jy::PureString("Root.Window.Area"));
}

// Undoes whatever a box that is still up took (cursor, display, keyboard handler) without playing
// the out animation.
void cGUIMsgBoxLayerBase::Destroy() {
  if (!mBox.IsNull()) gApplet.HideCursor();
  if (mHoldsDisplay) {
    mHoldsDisplay = false;
    gAVCHandler.EnableDisplay();
  }
  if (!mBox.IsNull()) {
    if (GUI::cGUIKeyboardEventDispatcher* root =
            Holder() != nullptr ? Holder()->GetKeyEventHandlersRoot() : nullptr)
      root->RemoveHandler(mKeyboard.mId);
  }
  mBox = nullptr;
  mState = kIdle;
  // HideMovie uses mMovie and the anim owners, so it must run before they are invalidated and the
  // movies released.
  HideMovie();
  for (cGUIJYMovieNodeOwner* owner : {&mAnim, &mBlacknessAnim, &mButtonLine, &mMsg, &mWindow, &mArea})
    owner->Invalidate();
  mMovie = Jy::SharedPointer<cGUIJYMovie>();
  mLandscape = Jy::SharedPointer<cGUIJYMovie>();
  mPortrait = Jy::SharedPointer<cGUIJYMovie>();
}

bool cGUIMsgBoxLayerBase::SetupMovie(std::int32_t orientation) {
  // Returns true only when the current movie changed. Layers with FakeOrientationChange or without
  // SupportOrientationChange never swap.
  if (!mSupportOrientationChange || mFakeOrientationChange) return false;
  const Jy::SharedPointer<cGUIJYMovie>& wanted =
      LayerMovies::ForOrientation(orientation, mLandscape, mPortrait);
  // Same movie: nothing is hidden, so a box on screen stays as it is.
  if (wanted.get() == mMovie.get()) return false;
  HideMovie();
  mMovie = wanted;
  return true;
}

void cGUIMsgBoxLayerBase::SetRenderCamera(std::int32_t orientation) {
  GUI::cGUIParamHolder* holder = Holder();
  cGUIJYModelNode* root = mMovie.get() != nullptr ? cGUIJYModelNode::AsModelNode(mMovie->GetRoot()) : nullptr;
  const Jy::Fp::Model* model = root != nullptr ? root->GetModel() : nullptr;
  if (model == nullptr || holder == nullptr) return;
  // Uses the camera named by the "Camera" property, or "Cam_GUI" when that is empty.
  const Jy::PureString name =
      mCameraName.length > 0 ? Jy::PureString(mCameraName) : Jy::PureString("Cam_GUI");
  // The movie is the program's own data: a missing camera stops it.
  Jy::Fp::Space& space = model->getSpaceByName(name);
  if (!space.isInstanceOf(Jy::Fp::Camera::staticTypeInfo()))
    JY_FATAL("a message box's camera is not a camera");
  const float width = static_cast<float>(holder->GetDisplayWidth());
  const float height = static_cast<float>(holder->GetDisplayHeight());
  // Aspect is width over height, so 1920 by 1080 gives about 1.778. A zero height falls back to 1.
  mScene.explicitCamera =
      mRenderCamera.Setup(static_cast<const Jy::Fp::Camera&>(space), mSupportOrientationChange, mFovChange,
                          orientation, height > 0.0f ? width / height : 1.0f);
}

void cGUIMsgBoxLayerBase::HideMovie() {
  if (!MovieShown()) return;
  // Both anims are left stopped at the end of their "out" clips before the movie is hidden.
  SetToClipEnd(mAnim, "out", true);
  SetToClipEnd(mBlacknessAnim, "out", true);
  mMovie->Hide();
}

bool cGUIMsgBoxLayerBase::AnimStopped(const cGUIJYMovieNodeOwner& anim) {
  const cGameGUIJYAnim* a = anim.AsAnim();
  // A node that is not an anim counts as stopped, so Process moves on at its next call instead of
  // waiting.
  return a == nullptr || !a->IsPlaying();
}

void cGUIMsgBoxLayerBase::StartClip(const cGUIJYMovieNodeOwner& anim, const char* clip) {
  cGameGUIJYAnim* a = anim.AsAnim();
  if (a == nullptr) return;
  a->ActivateClip(a->FindClip(Jy::PureString(clip)));
  a->SetPlaying(true);
}

void cGUIMsgBoxLayerBase::SetToClipEnd(const cGUIJYMovieNodeOwner& anim, const char* clip, bool stop) {
  cGameGUIJYAnim* a = anim.AsAnim();
  if (a == nullptr) return;
  const std::int32_t index = a->FindClip(Jy::PureString(clip));
  // Unlike StartClip, a missing clip is skipped here.
  if (index < 0) return;
  a->ActivateClip(index);
  a->SetTime(a->GetToTime());
  if (stop) a->SetPlaying(false);
}

void cGUIMsgBoxLayerBase::ActivateInstance(cGUIMsgBoxInstance* box) {
  if (box == nullptr) return;
  // Only a box opening from kIdle takes the display, the cursor and the keyboard handler. A box
  // arriving while another is showing or hiding just replaces mBox and restarts "in", so Process
  // releases each of these once.
  if (mState == kIdle) {
    const std::int32_t orientation = GUI::gGUI.GetOrientation();
    if (SetupMovie(orientation)) SetupNodes();
    if (mMovie.get() != nullptr && !mMovie->IsShown()) mMovie->Show();
    SetRenderCamera(orientation);
    // Outside content stays hidden while a box is up.
    if (!mHoldsDisplay) {
      // mHoldsDisplay pairs one DisableDisplay with one EnableDisplay, whichever of Process,
      // Destroy or the destructor comes first.
      mHoldsDisplay = true;
      gAVCHandler.DisableDisplay();
    }
    gApplet.ShowCursor();
    if (GUI::cGUIParamHolder* holder = Holder()) {
      if (GUI::cGUIKeyboardEventDispatcher* root = holder->GetKeyEventHandlersRoot())
        root->AddHandler(&mKeyboard, true);
    }
  }
  if (mAllowNavigation) mNavigation.OnActivate();
  mBox = box;
  mState = kShowing;
  SetupMsgBox(true);
  StartClip(mAnim, "in");
  StartClip(mBlacknessAnim, "in");
}

void cGUIMsgBoxLayerBase::DeactivateInstance(cGUIMsgBoxInstance* box) {
  // Only the box currently held can be closed; a request for any other is ignored.
  if (box == nullptr || box != mBox.Get()) return;
  mState = kHiding;
  if (mAllowNavigation) {
    mNavigation.SetFocused(nullptr);
    mNavigation.OnDeactivate();
  }
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) {
    const std::int32_t in = anim->FindClip(Jy::PureString("in"));
    const std::int32_t out = anim->FindClip(Jy::PureString("out"));
    // InvertClip is used when both clips exist; if either is missing, StartClip plays "out".
    if (in >= 0 && out >= 0) {
      anim->InvertClip(in, out);
    } else {
      StartClip(mAnim, "out");
    }
  }
  StartClip(mBlacknessAnim, "out");
}

void cGUIMsgBoxLayerBase::Choose(std::uint8_t result) {
  cGUIMsgBoxInstance* box = mBox.Get();
  if (box == nullptr) return;
  // Stores the result before closing: a button index, resultClosed or resultBack.
  box->SetResult(result);
  DeactivateInstance(box);
}

void cGUIMsgBoxLayerBase::PlaySound(cGUISFX::eSlot slot) {
  mLastSound = slot;
  gGUISFX.PlaySFX(gGUISFX.GetSlot(slot));
}

void cGUIMsgBoxLayerBase::Process(float) {
  switch (mState) {
    case kShowing:
      // The box counts as shown once mAnim stops, that is, when its "in" clip ends.
      if (AnimStopped(mAnim)) mState = kShown;
      break;
    case kShown:
      // A changeCount that differs from the one recorded by SetupMsgBox rebuilds the box once.
      // This is how edits to an open box reach the screen.
      if (!mBox.IsNull() && mBox->changeCount != mSeenChangeCount) SetupMsgBox(false);
      break;
    case kHiding:
      // Teardown waits for the out animation, so the box stays visible while it closes.
      if (!AnimStopped(mAnim)) break;
      HideMsgBox();
      mBox = nullptr;
      mState = kIdle;
      if (mHoldsDisplay) {
        mHoldsDisplay = false;
        gAVCHandler.EnableDisplay();
      }
      gApplet.HideCursor();
      if (GUI::cGUIParamHolder* holder = Holder()) {
        if (GUI::cGUIKeyboardEventDispatcher* root = holder->GetKeyEventHandlersRoot())
          root->RemoveHandler(mKeyboard.mId);
      }
      break;
    default:
      break;
  }
}

void cGUIMsgBoxLayerBase::ShowMessage(const Jy::PureUcs2& text) {
  // The text is kept even when mMsg is not bound.
  mMessageText = Jy::Ucs2(text);
  if (!mMsg.IsValid()) return;
  mMsg.SetScaleText(text, -1.0f, kSmallestText);
  if (cRenderableTextObject* object = mMsg.AsText()) object->SetAlpha(1.0f);
}

void cGUIMsgBoxLayerBase::ShowListMessage(const Jy::PureUcs2& text) {
  mMessageText = Jy::Ucs2(text);
  if (!mMsg.IsValid()) return;
  // Each list entry is prefixed with the two characters '-' and ' '.
  static const std::uint16_t kBullet[] = {u'-', u' '};
  mMsg.SetListText(text, Jy::PureUcs2(kBullet, 2), 7, 12.0f, true, 0.0f);
  if (cRenderableTextObject* object = mMsg.AsText()) object->SetAlpha(1.0f);
}

void cGUIMsgBoxLayerBase::HideMsgBox() {
  // Shows again the button line that SetupMsgBox hid.
  if (mButtonLine.IsValid()) mButtonLine.Show();
  HideMovie();
}

void cGUIMsgBoxLayerBase::PreRender() {
  if (!MovieShown()) return;
  mMovie->Process(GUI::gGUI.GetFrameTime());
}

void cGUIMsgBoxLayerBase::Render() {
  GUI::cGUIParamHolder* holder = Holder();
  Jy::Graphics* graphics = holder != nullptr ? holder->GetGraphics() : nullptr;
  if (graphics == nullptr) return;
  // Over whatever the pass drew before.
  graphics->clear(2);
  mScene.updateOn(graphics->context());
  mScene.render(*graphics, Jy::RenderFlags{});
}

void cGUIMsgBoxLayerBase::Render(std::int32_t flags) {
  // Flagged rendering draws only in the after-post-effect pass; any other flags draw nothing.
  if ((flags & cLOMGUIFlaggedRenderableLayerInterface::kAfterPostEffect) != 0) Render();
}

bool cGUIMsgBoxLayerBase::ConvertForCamera(GUI::sTouchEventData& event) const {
  GUI::cGUIParamHolder* holder = Holder();
  const Jy::Fp::Camera* camera = mScene.explicitCamera;
  if (camera == nullptr || holder == nullptr) return false;
  // Gives the touch this layer's camera ray, so hit tests match the movie. Before the first
  // SetRenderCamera there is no camera, and the call returns false.
  GUI::cGUIInput::ConvertTouchTo(event, *camera, holder->GetDisplayWidth(), holder->GetDisplayHeight());
  return true;
}

bool cGUIMsgBoxLayerBase::ConvertForCamera(GUI::sGestureData& gesture) const {
  GUI::cGUIParamHolder* holder = Holder();
  const Jy::Fp::Camera* camera = mScene.explicitCamera;
  if (camera == nullptr || holder == nullptr) return false;
  GUI::cGUIInput::ConvertTouchTo(gesture, *camera, holder->GetDisplayWidth(), holder->GetDisplayHeight());
  return true;
}

bool cGUIMsgBoxLayerBase::OnTouchEvent(GUI::sTouchEventData& event) {
  // Nothing below a box sees touches.
  if (mBox.IsNull() || mState != kShown || !ConvertForCamera(event)) return true;
  mTouch.OnTouch(event);
  // A lift outside the window closes the box without a choice.
  if (event.kind == GUI::sTouchEventData::kEnded && mState == kShown &&
      RayHit(mArea, event.rayOrigin, event.rayDirection) >= kHitLimit)
    Choose(cGUIMsgBoxInstance::resultClosed);
  return true;
}

void cGUIMsgBoxLayerBase::OnGestureEvent(GUI::sGestureData& gesture) {
  if (!mBox.IsNull() && mState == kShown && ConvertForCamera(gesture)) mTouch.OnGesture(gesture);
  // The gesture is marked taken even when no box is up.
  gesture.SetTaken();
}

bool cGUIMsgBoxLayerBase::OnKeyEvent(GUI::sButtonEventData& event) {
  if (mBox.IsNull() || mState != kShown) return true;
  // Indexed by key code: 0 to 3 are the arrows, 4 is ignored, 5 is confirm and 6 is back. Codes
  // outside 0 to 6 are ignored. Keys become pad-button events, so they share OnButtonEvent's path.
  static constexpr std::int32_t kButtonOfKey[] = {
      GUI::eButton::left,    GUI::eButton::right, GUI::eButton::up, GUI::eButton::down, -1,
      GUI::eButton::confirm, GUI::eButton::back};
  if (event.button < 0 || event.button >= static_cast<std::int32_t>(std::size(kButtonOfKey))) return true;
  const std::int32_t button = kButtonOfKey[event.button];
  if (button < 0) return true;
  GUI::sButtonEventData pad;
  pad.kind = event.kind;
  pad.device = event.device;
  pad.button = button;
  OnButtonEvent(pad);
  return true;
}

void cGUIMsgBoxLayerBase::PrepareForOrientationChange() {
  // With animated changes, "in" is inverted into "out" before the swap, so
  // IsReadyForOrientationChange reports false until mAnim stops.
  if (mSupportOrientationChange && mAnimateOrientationChange && mAnim.IsValid() && MovieShown()) {
    if (cGameGUIJYAnim* anim = mAnim.AsAnim())
      anim->InvertClip(anim->FindClip(Jy::PureString("in")), anim->FindClip(Jy::PureString("out")));
  }
}

bool cGUIMsgBoxLayerBase::IsReadyForOrientationChange() const {
  if (mSupportOrientationChange && mAnimateOrientationChange && mAnim.IsValid() && MovieShown())
    return AnimStopped(mAnim);
  return true;
}

void cGUIMsgBoxLayerBase::ChangeOrientation(std::int32_t orientation) {
  // Nothing shown: the next box takes the orientation when it opens.
  if (!MovieShown() || !mSupportOrientationChange) return;
  // On a movie swap: show the new movie, rebind the nodes, then play "in" or jump to its end
  // depending on AnimateOrientationChange.
  if (SetupMovie(orientation)) {
    mMovie->Show();
    SetupNodes();
    for (const cGUIJYMovieNodeOwner* anim : {&mAnim, &mBlacknessAnim}) {
      if (mAnimateOrientationChange) {
        StartClip(*anim, "in");
      } else {
        SetToClipEnd(*anim, "in", false);
      }
    }
    // Forces the window's world matrix to be rebuilt in the new movie.
    if (mAnim.IsValid() && mWindow.IsValid()) mWindow.InvalidateWorldMatrix();
  }
  // Runs even without a swap, so the box contents and the camera always match the new orientation.
  SetupMsgBox(false);
  SetRenderCamera(orientation);
}

void cGUIMsgBoxLayerBase::OnResolutionChanged() {
  if (MovieShown()) SetRenderCamera(GUI::gGUI.GetOrientation());
}

// ---------------------------------------------------------------- buttons

cGUIMsgBoxButton::cGUIMsgBoxButton() : mNavNode(this) { SetButtonId(-1); }

void cGUIMsgBoxButton::Initialize(const Jy::SharedPointer<cGUIJYMovie>& movie, const Jy::PureString& path) {
  mNode.Set(movie, path);
  cGUIJYMovieNode* caption = mNode.GetNodeByName(Jy::PureString("Caption"));
  mCaption.Set(movie, caption);
  mArea.Set(movie, mNode.FindNodeByName(Jy::PureString("Area")));
  mAnim.Set(movie, mNode.FindNodeByName(Jy::PureString("Anim")));
  mBackground.Set(movie, mNode.FindNodeByName(Jy::PureString("ButtonBG")));
}

void cGUIMsgBoxButton::Set(std::int32_t id, std::uint8_t style, cGUIJYTexture*, const Jy::PureString& key,
                           std::int32_t index, std::int32_t count) {
  SetButtonId(id);
  mStyle = style;
  mTextKey = key;
  const char* dummy = nullptr;
  // Button placement depends on the count. One button uses dummy_button02. With two, index 0 uses
  // dummy_button01 and index 1 uses dummy_button03. Zero buttons leaves the position as it was,
  // and more than two is fatal.
  if (count == 1) {
    dummy = "dummy_button02";
  } else if (count == 2) {
    dummy = index == 0 ? "dummy_button01" : "dummy_button03";
  } else if (count != 0) {
    JY_FATAL("a message box lays out more than two buttons");
  }
  if (dummy != nullptr) {
    if (cGUIJYModelNode* root = cGUIJYModelNode::AsModelNode(mNode.GetNode()))
      root->SetPositionDummyName(Jy::PureString(dummy));
  }
  // A focused button keeps its selection colour; only unfocused ones are reset.
  if (!mFocused) mCaption.SetDefaultTextColor(true);
  ShowKeyText();
}

void cGUIMsgBoxButton::SetCountdown(float seconds, const Jy::PureString& key) {
  mCountdownSeconds = seconds;
  mCountdownKey = key;
  // The countdown text appears only for the countdown style with time left.
  if (mStyle == kStyleCountdown && mCountdownSeconds > 0.0f) ShowCountdown();
}

void cGUIMsgBoxButton::SetCaption(const Jy::PureUcs2& text) {
  mCaptionText = Jy::Ucs2(text);
  mCaption.SetScaleText(text, -1.0f, kSmallestText);
}

void cGUIMsgBoxButton::ShowKeyText() { SetCaption(TextOf(mTextKey)); }

void cGUIMsgBoxButton::ShowCountdown() {
  // Whole seconds truncated, so 2.9 shows as 2. This is the single parameter formatted into the
  // countdown key's text.
  const auto seconds = static_cast<std::int32_t>(mCountdownSeconds);
  const Jy::FormatParameter_Ucs2 parameter(seconds);
  Jy::Ucs2 text;
  Jy::Private::formatUcs2(text, TextOf(mCountdownKey), 1, &parameter);
  SetCaption(text);
}

void cGUIMsgBoxButton::Show() {
  mShown = true;
  if (mNode.IsValid()) mNode.Show();
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) {
    // A focused button jumps to the end of "select", and an unfocused one to the end of clip 0.
    // Both stay stopped. A missing "select" leaves the anim as it is.
    const std::int32_t clip = mFocused ? anim->FindClip(Jy::PureString("select")) : 0;
    if (clip >= 0) {
      anim->ActivateClip(clip);
      anim->SetTime(anim->GetToTime());
      anim->SetPlaying(false);
    }
  }
  if (mNode.IsValid()) {
    // Marks the world matrix invalid and rebuilds it at once.
    mNode.InvalidateWorldMatrix();
    mNode.GetNode()->ValidateWorldMatrix();
  }
  Activate();
}

void cGUIMsgBoxButton::Hide() {
  mShown = false;
  if (mNode.IsValid()) mNode.Hide();
  // Focus is cleared directly rather than through OnFocusLost, so no "default" clip plays on a
  // hidden button.
  mFocused = false;
  Deactivate();
}

void cGUIMsgBoxButton::Update(float dt) {
  if (!IsActive()) return;
  cGUITouchButton::Update(dt);
  if (mStyle != kStyleCountdown) return;
  if (mCountdownSeconds <= 0.0f) return;
  // For example, 3.0 seconds with dt 0.5 leaves 2.5, which shows 2. At zero the caption returns to
  // the key text, and CheckTouch accepts touches again.
  mCountdownSeconds -= dt;
  if (mCountdownSeconds <= 0.0f) {
    mCountdownSeconds = 0.0f;
    ShowKeyText();
  } else {
    ShowCountdown();
  }
}

bool cGUIMsgBoxButton::CheckTouch(const GUI::sTouchEventData& event) const {
  // While a countdown runs, the button ignores touches.
  if (mStyle == kStyleCountdown && mCountdownSeconds > 0.0f) return false;
  if (RayHit(mBackground, event.rayOrigin, event.rayDirection) < kHitLimit) return true;
  return RayHit(mArea, event.rayOrigin, event.rayDirection) <= kHitLimit;
}

void cGUIMsgBoxButton::OnTouchEnter(std::int32_t touchId) {
  // For a touch id of -2, focus is left alone and only the base class is told.
  if (touchId != -2) {
    if (mLayout != nullptr) {
      mLayout->SetFocused(&mNavNode);
      // On a TV device with a layout, focus changes only through the layout's SetFocused and
      // OnFocused is not called directly.
      if (Holder() == nullptr || !Holder()->IsRunningOnTVDevice()) OnFocused();
    } else {
      OnFocused();
    }
  }
  cGUITouchButton::OnTouchEnter(touchId);
}

void cGUIMsgBoxButton::OnTouchLeave(std::int32_t touchId) {
  if (touchId != -2) {
    if (mLayout == nullptr || Holder() == nullptr || !Holder()->IsRunningOnTVDevice()) OnFocusLost();
  }
  cGUITouchButton::OnTouchLeave(touchId);
}

bool cGUIMsgBoxButton::RootVisible() const { return mNode.IsVisible() && mNode.GetNode()->IsVisible(); }

void cGUIMsgBoxButton::OnFocused() {
  if (mFocused) return;
  mFocused = true;
  // The flag is set even when the button is hidden, so a later Show starts in the "select" pose.
  if (!RootVisible()) return;
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) {
    anim->ActivateClip(anim->FindClip(Jy::PureString("select")));
    anim->SetPlaying(true);
  }
  mCaption.SetSelectionTextColor(true);
}

void cGUIMsgBoxButton::OnFocusLost() {
  if (!mFocused) return;
  mFocused = false;
  if (!RootVisible()) return;
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) {
    anim->ActivateClip(anim->FindClip(Jy::PureString("default")));
    anim->SetPlaying(true);
  }
  mCaption.SetDefaultTextColor(true);
}

void cGUIMsgBoxButton::OnGesture(GUI::sGestureData& gesture) {
  // Only a tap or a drag end over this button clicks. Taking the gesture keeps other handlers from
  // acting on it.
  if (gesture.type != GUI::sGestureData::kTap && gesture.type != GUI::sGestureData::kDragEnd) return;
  if (gesture.IsTaken() || !IsTouchOver(gesture.touchId)) return;
  gesture.SetTaken();
  gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotPress));
  if (mClickTarget != nullptr) mClickTarget->OnClick(GetButtonId());
}

bool cGUIMsgBoxButton::OnButtonEvent(GUI::sButtonEventData& event) {
  // Only a confirm press counts; returning false leaves any other event to the caller.
  if (event.kind != GUI::sButtonEventData::kPressed || event.button != GUI::eButton::confirm) return false;
  gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotPress));
  if (mClickTarget != nullptr) mClickTarget->OnClick(GetButtonId());
  return true;
}

// ---------------------------------------------------------------- the standard layer

RTI_DEFINE_LAYER_CLASS(cGUIMsgBoxLayer)
void cGUIMsgBoxLayer::InitClass(cClassRTIBase* rti, cGUIMsgBoxLayer*) {
  RTI_ADD_PARENT(rti, cGUIMsgBoxLayerBase);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIMsgBoxLayer, "ButtonTextureA", SetButtonTextureA);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIMsgBoxLayer, "ButtonTextureB", SetButtonTextureB);
  rti->AddInterface(
      new cInterfaceDefinitionBase(&cGUIDefaultMsgBoxHandlerInterface::s_ClassRTI, &PresenterOf), false);
}

cObjectPtr cGUIMsgBoxLayer::PresenterOf(cObjectPtr object) {
  // A null object yields an empty pointer; otherwise the embedded mPresenter stands for the layer
  // as the default-box interface.
  if (object.mObject == nullptr) return cObjectPtr();
  cGUIDefaultMsgBoxHandlerInterface* presenter = &static_cast<cGUIMsgBoxLayer*>(object.mObject)->mPresenter;
  return cObjectPtr(presenter, &cGUIDefaultMsgBoxHandlerInterface::s_ClassRTI);
}

cGUIMsgBoxLayer::cGUIMsgBoxLayer() : mPresenter(this) {}

cGUIMsgBoxLayer::~cGUIMsgBoxLayer() { DeleteTextures(); }

void cGUIMsgBoxLayer::DeleteTextures() {
  for (cGUIJYTexture** texture : {&mTextureA, &mTextureB}) {
    // Each pointer is nulled after delete, so the destructor's call after Destroy finds nothing
    // left to free.
    if (*texture != nullptr) (*texture)->Destroy();
    delete *texture;
    *texture = nullptr;
  }
}

void cGUIMsgBoxLayer::LoadTexture(cGUIJYTexture*& slot, const Jy::PureString& name) {
  auto* texture = new cGUIJYTexture;
  // On failure, the texture already in the slot is kept.
  if (!texture->Create(name, true)) {
    JY_LOG(log_gui_config, Jy::logError, "message-box button texture %n cannot be loaded", name);
    delete texture;
    return;
  }
  if (slot != nullptr) slot->Destroy();
  delete slot;
  slot = texture;
}

void cGUIMsgBoxLayer::SetButtonTextureA(const Jy::PureString& name) {
  // Where the platform swaps confirm and cancel, the looks swap with them.
  const GUI::cGUIParamHolder* holder = Holder();
  // With IsXOSwitch, the slots swap, so "ButtonTextureA" loads into mTextureB.
  LoadTexture(holder != nullptr && holder->IsXOSwitch() ? mTextureB : mTextureA, name);
}

void cGUIMsgBoxLayer::SetButtonTextureB(const Jy::PureString& name) {
  const GUI::cGUIParamHolder* holder = Holder();
  LoadTexture(holder != nullptr && holder->IsXOSwitch() ? mTextureA : mTextureB, name);
}

void cGUIMsgBoxLayer::Destroy() {
  cGUIMsgBoxLayerBase::Destroy();
  DeleteTextures();
}

void cGUIMsgBoxLayer::Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) {
  cGUIMsgBoxLayerBase::Initialize(repository, library);
  for (cGUIMsgBoxButton& button : mButtons) {
    // Buttons join mTouch and report clicks to mTarget here, before PostInitialize binds their
    // nodes.
    button.AddTo(&mTouch);
    button.SetClickTarget(&mTarget);
  }
}

void cGUIMsgBoxLayer::PostInitialize() {
  cGUIMsgBoxLayerBase::PostInitialize();
  for (cGUIJYTexture* texture : {mTextureA, mTextureB}) {
    if (texture != nullptr) texture->Upload();
  }
  if (!mAllowNavigation) return;
  // Navigation is set up only when AllowNavigation is on.
  for (cGUIMsgBoxButton& button : mButtons) button.EnableNavigation(&mNavigation);
  // Joined by a link; the ring itself follows the box's buttons.
  mNavigation.SetHLink(&mButtons[0].GetNavNode(), &mButtons[1].GetNavNode());
  mNavigation.mFirst = &mButtons[0].GetNavNode();
}

void cGUIMsgBoxLayer::SetupNodes() {
  for (std::int32_t i = 0; i < kButtons; ++i) {
    Jy::EmbeddedString<64> path;
    // Paths are Root.Window.Button00 and Root.Window.Button01. The buttons are bound before the
    // base's nodes.
    path.format("Root.Window.Button0%n", i);
    mButtons[i].Initialize(mMovie, path.view());
  }
  cGUIMsgBoxLayerBase::SetupNodes();
}

void cGUIMsgBoxLayer::Process(float dt) {
  // The buttons are the touch handler's only members: updated once here.
  for (cGUIMsgBoxButton& button : mButtons) button.Update(dt);
  cGUIMsgBoxLayerBase::Process(dt);
}

void cGUIMsgBoxLayer::HideMsgBox() {
  for (cGUIMsgBoxButton& button : mButtons) button.Hide();
  cGUIMsgBoxLayerBase::HideMsgBox();
}

void cGUIMsgBoxLayer::SetupMsgBox(bool first) {
  if (mBox.IsNull()) return;
  // The button line stays hidden while a box is up, until HideMsgBox.
  if (mButtonLine.IsValid()) mButtonLine.Hide();
  // The count is recorded before the box fills itself, so Process sees no change for this state.
  mSeenChangeCount = mBox->changeCount;
  mBox->SetupMsgBoxText(this, mMsg, first);
  mBox->SetupMsgBoxButtons(this, first);
}

cGUIDefaultMsgBoxInstance* cGUIMsgBoxLayer::DefaultBox() const {
  // Null for a box that is not a default box; the button logic then sees no buttons.
  return dynamic_cast<cGUIDefaultMsgBoxInstance*>(mBox.Get());
}

void cGUIMsgBoxLayer::SetupMsgBoxText(cGUIDefaultMsgBoxInstance* box) {
  if (box != nullptr) ShowMessage(box->text);
}

void cGUIMsgBoxLayer::SetupMsgBoxButtons(cGUIDefaultMsgBoxInstance* box, bool) {
  if (box == nullptr) return;
  const std::int32_t count = box->GetButtonCount();
  // A count of 0 is allowed, and both slots are then hidden.
  if (count > kButtons) JY_FATAL("a standard message box holds more than two buttons");
  for (std::int32_t i = 0; i < count; ++i) {
    const cGUIDefaultMsgBoxInstance::sButton& record = box->GetButton(i);
    cGUIMsgBoxButton& button = mButtons[i];
    button.Show();
    cGUIJYTexture* texture = nullptr;
    // Id 0 takes texture A and id 1 takes texture B; any other id is fatal.
    if (record.id == 0) {
      texture = mTextureA;
    } else if (record.id == 1) {
      texture = mTextureB;
    } else {
      JY_FATAL("a standard message box's button id is neither 0 nor 1");
    }
    button.Set(record.id, record.style, texture, record.textKey, i, count);
    if (record.style == cGUIMsgBoxButton::kStyleCountdown)
      button.SetCountdown(record.countdownSeconds, record.countdownKey);
  }
  // Slots beyond the box's count are hidden.
  for (std::int32_t i = count; i < kButtons; ++i) mButtons[i].Hide();
  if (!mAllowNavigation) return;
  // With two buttons this links 0 to 1 and 1 to 0 (i + 1 wraps through % count). A single button
  // gets no link.
  if (count > 1) {
    for (std::int32_t i = 0; i < count; ++i)
      mNavigation.SetHLink(&mButtons[i].GetNavNode(), &mButtons[(i + 1) % count].GetNavNode());
  }
  // Focus that already sits on a shown button is kept; otherwise focus is cleared and given to
  // button 0.
  for (std::int32_t i = 0; i < count; ++i) {
    if (mButtons[i].IsFocused()) return;
  }
  mNavigation.SetFocused(nullptr);
  if (count >= 1) mNavigation.SetFocused(&mButtons[0].GetNavNode());
}

bool cGUIMsgBoxLayer::OnButtonEvent(GUI::sButtonEventData& event) {
  cGUIDefaultMsgBoxInstance* box = DefaultBox();
  if (mBox.IsNull() || mState != kShown) return true;
  // Navigation gets the first chance, so arrows and confirm on a focused node are consumed there.
  if (mAllowNavigation && mNavigation.OnButtonEvent(event)) return true;
  // Repeats and holds answer nothing.
  if (event.kind != GUI::sButtonEventData::kPressed) return true;
  const std::int32_t count = box != nullptr ? box->GetButtonCount() : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    // A press whose button value equals a button's id chooses that button's index. For example,
    // with ids {0,1}, a button value of 1 chooses index 1.
    if (box->GetButton(i).id == event.button) {
      PlaySound(cGUISFX::SlotPress);
      Choose(static_cast<std::uint8_t>(i));
      return true;
    }
  }
  // Without backCloses, hiddenFocus picks the last button with the failed sound, and back does
  // nothing. With backCloses, either hiddenFocus or back ends the box with resultBack.
  if (count > 0 && event.button == GUI::eButton::hiddenFocus && !mBox->backCloses) {
    PlaySound(cGUISFX::SlotFailed);
    Choose(static_cast<std::uint8_t>(count - 1));
  } else if (mBox->backCloses &&
             (event.button == GUI::eButton::hiddenFocus || event.button == GUI::eButton::back)) {
    PlaySound(cGUISFX::SlotPress);
    Choose(cGUIMsgBoxInstance::resultBack);
  }
  return true;
}

void cGUIMsgBoxLayer::OnClicked(std::int32_t id) {
  cGUIDefaultMsgBoxInstance* box = DefaultBox();
  // Clicks count only while the box is shown, and the id maps to its index as in OnButtonEvent.
  if (box == nullptr || mState != kShown) return;
  for (std::int32_t i = 0; i < box->GetButtonCount(); ++i) {
    if (box->GetButton(i).id == id) {
      Choose(static_cast<std::uint8_t>(i));
      return;
    }
  }
}
