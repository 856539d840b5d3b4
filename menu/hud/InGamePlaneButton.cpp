/*
 * Drives the script's launch button on the HUD. SetGLState stores the script's target state and,
 * while the button is active, OnGLStateChanged compares it with the shown look: from idle it plays
 * the in clip at once, and from showing or shown a hidden target or a new look plays the out clip
 * first. Update steps the clip, then advances the animation state (a finished out clip brings the
 * new look in again), then follows touches. While a look is applied, the controller gets a touch
 * blank area for the button's rectangle in display fractions unless the target position is top or
 * bottom. Deactivate plays out, Deactivated ends everything at once.
 */
#include "menu/hud/InGamePlaneButton.h"

#include "gui/GUILog.h"
#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "menu/hud/HudInput.h"
#include "table/Controller.h"

namespace {
// Target positions for which SetBlock removes the blank area instead of setting one.
constexpr std::int32_t kPositionTop = 3;
constexpr std::int32_t kPositionBottom = 4;

// Only the enabled flag and the texture are compared, so a change to any other field of the state
// neither replays the clip nor reloads the icon.
bool sameLook(const OSBState& a, const OSBState& b) {
  return a.enabled == b.enabled && a.texture == b.texture;
}
}  // namespace

// A touch still held stays locked in the controller unless it is let go here.
cInGamePlaneButton::~cInGamePlaneButton() {
  if (mTouchId != -1) controller.releaseTouch(mTouchId);
  mIcon.Destroy();
}

void cInGamePlaneButton::PostInitialize() {
  mVisible = false;
  mAnimState = kIdle;
  // The first target's look is compared against an enabled shown state.
  mShownState.enabled = true;
}

// A second Activate while active changes nothing; mBusy stays set until ProcessAnimState finds the
// button idle.
void cInGamePlaneButton::Activate() {
  if (mActive) return;
  mActive = true;
  mBusy = true;
  mVisible = true;
  mPressed = false;
  mTouchId = -1;
  OnGLStateChanged();
}

void cInGamePlaneButton::SetGLState(const OSBState& state) {
  mTargetState = state;
  if (mActive) OnGLStateChanged();
}

void cInGamePlaneButton::OnGLStateChanged() {
  switch (mAnimState) {
    case kShowing:
    case kShown:
      // The new look is not applied yet: ProcessAnimState applies it once the out clip has
      // finished.
      if (!mTargetState.visible || !sameLook(mTargetState, mShownState)) {
        mAnim.Invert(kClipIn, kClipOut);
        mAnimState = kHiding;
      }
      break;
    case kHiding:
      // The target went back to the look still on screen: the out clip turns into the in clip
      // midway and the look is applied again.
      if (mTargetState.visible && sameLook(mTargetState, mShownState)) {
        mAnim.Invert(kClipOut, kClipIn);
        ApplyGLState();
        mAnimState = kShowing;
      }
      break;
    case kIdle:
      ApplyGLState();
      break;
  }
}

// From idle the in clip starts here; in any other state a clip is already running and keeps going.
// The shown state is recorded last so later calls compare against what is really on screen.
void cInGamePlaneButton::ApplyGLState() {
  if (!mTargetState.visible) JY_FATAL("the launch button was given a hidden state to show");
  if (mAnimState == kIdle) {
    mAnim.Play(kClipIn);
    mAnimState = kShowing;
  }
  SetBlock();
  // An enabled look shows the state's texture, a disabled one its disabledTexture.
  ChangeIconTexture(mTargetState.enabled, mTargetState.enabled
                                              ? Jy::PureString(mTargetState.texture)
                                              : Jy::PureString(mTargetState.disabledTexture));
  mShownState = mTargetState;
}

// Checks byte by byte; "a..b" is refused while "a.b" passes, and an empty name passes.
bool cInGamePlaneButton::IsSafeIconName(const Jy::PureString& name) {
  for (std::int32_t i = 0; i < name.length; ++i) {
    const char c = name.data[i];
    if (c == '/' || c == '\\' || c == '|') return false;
    if (c == '.' && i + 1 < name.length && name.data[i + 1] == '.') return false;
  }
  return true;
}

// With data path D and name N the path is D, then "meta/custom_icons/", then N. An empty name
// yields an empty path when enabled (the button's own icon) and the "not ok" icon when disabled.
bool cInGamePlaneButton::IconPathFor(bool enabled, const Jy::PureString& name, const Jy::PureString& dataPath,
                                     Jy::String& path) {
  path = Jy::String();
  if (name.length == 0) {
    if (!enabled) path = Jy::String(kNotOkIcon);
    return true;
  }
  if (!IsSafeIconName(name)) {
    JY_LOG(log_gui, Jy::logWarning, "the icon name \"%n\" leaves the custom icons: refused", name);
    return false;
  }
  path.format(Jy::PureString(kCustomIconFormat), dataPath, name);
  return true;
}

void cInGamePlaneButton::ChangeIconTexture(bool enabled, const Jy::PureString& name) {
  // Back to the button's own icon first.
  mIcon.Destroy();
  mIconPath = Jy::String();
  Jy::String path;
  if (!IconPathFor(enabled, name, Jy::PureString(mDataPath), path) || path.length == 0) return;
  mIconPath = path;
  // The package's "not ok" icon is the HUD's; a table's own icon is read now.
  if (path == Jy::PureString(kNotOkIcon)) return;
  if (mIcon.Create(Jy::PureString(path), true)) mIcon.Upload();
}

Jy::Texture* cInGamePlaneButton::GetIconTexture() const {
  if (mIconPath == Jy::PureString(kNotOkIcon)) return mNotOkTexture;
  return mIcon.texture();
}

void cInGamePlaneButton::SetRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                 std::int32_t displayWidth, std::int32_t displayHeight) {
  mX = x;
  mY = y;
  mWidth = width;
  mHeight = height;
  mDisplayWidth = displayWidth;
  mDisplayHeight = displayHeight;
  // The blank area only exists while the button is on screen or moving, so an idle or inactive
  // button just stores the rectangle.
  if (mActive && mAnimState != kIdle) SetBlock();
}

void cInGamePlaneButton::SetBlock() {
  const std::int32_t position = mTargetState.position;
  if (position == kPositionTop || position == kPositionBottom) {
    RemoveBlankArea();
  } else {
    SetupBlankArea();
  }
}

// Pixels become fractions of the display: x 100 and width 50 on a 1000-wide display cover 0.1 to
// 0.15. A zero-sized display sets no area.
void cInGamePlaneButton::SetupBlankArea() {
  if (mDisplayWidth <= 0 || mDisplayHeight <= 0) return;
  const auto w = static_cast<float>(mDisplayWidth);
  const auto h = static_cast<float>(mDisplayHeight);
  controller.addTouchBlankArea(mComponentId, static_cast<float>(mX) / w, static_cast<float>(mX + mWidth) / w,
                               static_cast<float>(mY) / h, static_cast<float>(mY + mHeight) / h);
}

void cInGamePlaneButton::RemoveBlankArea() { controller.removeTouchBlankArea(mComponentId); }

// Touch positions arrive as display fractions and are scaled to pixels; the edges count as over.
bool cInGamePlaneButton::IsOver(float x, float y) const {
  if (mDisplayWidth <= 0 || mDisplayHeight <= 0) return false;
  const float px = x * static_cast<float>(mDisplayWidth);
  const float py = y * static_cast<float>(mDisplayHeight);
  return px >= static_cast<float>(mX) && px <= static_cast<float>(mX + mWidth) &&
         py >= static_cast<float>(mY) && py <= static_cast<float>(mY + mHeight);
}

void cInGamePlaneButton::TrackTouch() {
  Controller::Node& node = controller.nodes[0];
  if (mPressed) {
    // Held: launch again while the finger stays on the button; lifting it or
    // sliding off lets go in the same frame.
    const Jy::Gamepad::Touch* touch = HudInput::FindTouch(mTouchId);
    if (touch != nullptr && IsOver(touch->x, touch->y)) {
      HudInput::PressLaunch(node);
    } else {
      ReleaseTouch();
    }
    return;
  }
  // New presses are taken only while active and coming in or shown, never while hiding or idle.
  if (!mActive || mAnimState == kIdle || mAnimState == kHiding) return;
  const std::int32_t count = HudInput::TouchCount();
  for (std::int32_t i = 0; i < count; ++i) {
    const Jy::Gamepad::Touch& touch = HudInput::TouchAt(i);
    // Only a touch that started this frame can press, so a finger sliding onto the button does not
    // launch.
    if (!HudInput::IsNewTouch(touch) || !IsOver(touch.x, touch.y)) continue;
    HudInput::PressLaunch(node);
    mPressed = true;
    mTouchId = touch.id;
    // The first new touch over the button wins and is locked in the controller until ReleaseTouch.
    controller.lockTouch(touch.id);
    return;
  }
}

void cInGamePlaneButton::ReleaseTouch() {
  if (mTouchId != -1) controller.releaseTouch(mTouchId);
  mPressed = false;
  mTouchId = -1;
}

void cInGamePlaneButton::Update(float dt) {
  mAnim.Step(dt);
  // The state advances before touches are read, so an out clip that ends this frame already stops
  // new presses.
  ProcessAnimState();
  TrackTouch();
}

void cInGamePlaneButton::ProcessAnimState() {
  switch (mAnimState) {
    case kIdle:
      mBusy = false;
      break;
    case kShowing:
      if (mAnim.IsFinished()) mAnimState = kShown;
      break;
    case kShown:
      break;
    case kHiding:
      // When active, an out clip that finished belongs to a change of look; otherwise it belongs
      // to Deactivate.
      if (!mAnim.IsFinished()) break;
      if (mActive) {
        // Out because the look changed: in again with the new one.
        mAnim.Invert(kClipOut, kClipIn);
        mAnimState = kShowing;
        if (mTargetState.visible) {
          ApplyGLState();
        } else {
          // The target was hidden: the button stays out and idle until a visible state arrives.
          mAnimState = kIdle;
          mVisible = false;
        }
      } else {
        mBusy = false;
        mAnimState = kIdle;
        mVisible = false;
        ReleaseTouch();
      }
      break;
  }
}

void cInGamePlaneButton::Deactivate() {
  if (!mActive) return;
  // An out clip already running keeps going; an idle button stays idle and Update clears mBusy on
  // the next frame.
  if (mAnimState == kShowing || mAnimState == kShown) mAnim.Invert(kClipIn, kClipOut);
  if (mAnimState != kIdle) mAnimState = kHiding;
  RemoveBlankArea();
  mActive = false;
  mBusy = true;
}

void cInGamePlaneButton::Deactivated() {
  mActive = false;
  mBusy = false;
  // The out clip is set to its end, so a later Activate starts from the out position.
  mAnim.JumpToEnd(kClipOut);
  mVisible = false;
  ReleaseTouch();
  mAnimState = kIdle;
  RemoveBlankArea();
}
