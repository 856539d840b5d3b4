/*
 * Runs a switch whose options lie along one axis and repeat every mPeriod, turned by touch drags,
 * flicks, step gestures and Next/Prev. The touch member gives each event a ray and feeds its touch
 * area, and Update polls that area through a state machine. While a drag lasts, mPosition follows
 * the finger directly; in the other moving states mScroller drives it. Every move ends in
 * OnDialPositionChanged, whose default keeps mVisible as the options overlapping a window of
 * mDialLength centred on mPosition. The linear variant clamps positions and targets instead of
 * wrapping them. Activate must run before Update, since it measures the area and builds the
 * options.
 */
#include "gui/components/DialSwitch.h"

#include <cmath>

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/components/ComponentTouch.h"
#include "gui/input/GUIInput.h"
#include "gui/movie/GUIJYGroupNodes.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Scene.h"

namespace {

// UpdateSwitchAnim counts the scroller as arrived once it is this close to its target.
constexpr float kArrival = 0.001f;
// Options touching the window by less than this are not shown.
constexpr float kOverlapSlack = 0.01f;
// How far the nearest-target search starts.
constexpr float kFarAway = 1000.0f;
// A band that keeps going this many turns without reaching the window's
// end has options that measure nothing.
constexpr std::int32_t kMaxCycles = 10000;

}  // namespace

// ---------------------------------------------------------------- touch member

cDialSwitchBaseComponent* cGUIDialSwitchTouchArea::Switch() const {
  return static_cast<cDialSwitchBaseComponent*>(mOwner);
}

// The base area hit-tests only after the event has its ray; the event counts as taken only while a
// drag is under way.
bool cGUIDialSwitchTouchArea::OnTouchEvent(GUI::sTouchEventData& event) {
  GUI::detail::ConvertForArea(event, GetArea());
  cGUITouchArea::OnTouchEvent(event);
  return IsProcessing() && IsDragging();
}

void cGUIDialSwitchTouchArea::OnTouchEnter(std::int32_t touchId) {
  Switch()->OnTouchEnter(touchId);
  cGUITouchArea::OnTouchEnter(touchId);
}

// The area handles the gesture before the switch, so the switch's IsTouchOver check sees the
// area's state after this gesture.
void cGUIDialSwitchTouchArea::OnGesture(GUI::sGestureData& gesture) {
  GUI::detail::ConvertForArea(gesture, GetArea());
  cGUITouchArea::OnGesture(gesture);
  Switch()->OnGesture(gesture);
}

void cGUIDialSwitchTouchArea::AddTo(GUI::cGUITouchHandler* handler) { Switch()->AddTo(handler); }

// ---------------------------------------------------------------- dial

RTI_DEFINE_ABSTRACT_CLASS(cDialSwitchBaseComponent)

void cDialSwitchBaseComponent::InitClass(cClassRTIBase* rti, cDialSwitchBaseComponent*) {
  RTI_ADD_PARENT(rti, cBasicGUIComponent);
  // Lookups of the touch-handler interface through this record give mTouch, not the component.
  GUI::detail::AddTouchMemberInterface<cDialSwitchBaseComponent>(rti);
}

RTI_DEFINE_ABSTRACT_CLASS(cDialSwitchComponent)

void cDialSwitchComponent::InitClass(cClassRTIBase* rti, cDialSwitchComponent*) {
  RTI_ADD_PARENT(rti, cDialSwitchBaseComponent);
}

// mFirstActivation makes the next Activate jump to option 0's centre.
void cDialSwitchBaseComponent::PostInitialize() {
  mState = kIdle;
  mPosition = 0.0f;
  mFirstActivation = true;
  SetupNodes();
}

// Without an "Area" child, mArea is invalid, so AreaLength is 0 and Activate sets up no touch.
void cDialSwitchBaseComponent::SetupNodes() {
  cGUIJYMovieNode* area = mOwner.IsValid() ? mOwner.FindNodeByName("Area") : nullptr;
  if (area != nullptr)
    mArea.Set(mOwner.GetMovie(), area);
  else
    mArea.Invalidate();
}

float cDialSwitchBaseComponent::AreaLength() const {
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  if (area == nullptr) return 0.0f;
  return mAxis == kAxisHorizontal ? area->GetWidth() : area->GetHeight();
}

// InitOptions must come before GetOptionInfo(0). mDialLength is read once here, so a later area
// resize reaches the window and the flick speed only at the next Activate, while drags read
// AreaLength live.
void cDialSwitchBaseComponent::Activate() {
  SetFlags(kFlagActive);
  mButtonStep = false;
  mTargetIndex = -1;
  mDialLength = AreaLength();
  mArrivalTolerance = 1e-4f;
  InitOptions();
  if (mFirstActivation && HasOptions()) {
    mPosition = GetOptionInfo(0).centre;
    mFirstActivation = false;
  }
  if (mArea.IsValid()) {
    // Without an override the axis value itself is cast to the touch filter.
    const auto filter = static_cast<cGUITouchAreaBase::eFilters>(
        mTouchFilterOverride != -1 ? mTouchFilterOverride : static_cast<std::int32_t>(mAxis));
    mTouch.Init(mArea.GetMovie(), mArea.GetNode(), filter, mTouchType);
    mTouch.Activate();
  }
  // Resets the drag reference, redraws at mPosition and reports a finished scroll, so listeners
  // see a settled value.
  mReferencePosition = mPosition;
  OnDialPositionChanged();
  mState = kIdle;
  OnScrollFinished();
}

void cDialSwitchBaseComponent::Deactivate() {
  ClearFlags(kFlagActive | kFlagProcessing | kFlagFocused);
  mTouch.Deactivate();
}

// Emptying mVisible makes the next position change rebuild the window from scratch.
void cDialSwitchBaseComponent::Deactivated() {
  Deactivate();
  DeactivateVisibleOptions(true);
  mVisible.removeAll();
}

void cDialSwitchBaseComponent::Update(float dt) {
  // A switch without options shows nothing and has nothing to turn to.
  if (!HasOptions()) return;
  switch (mState) {
    case kIdle:
      // mTouchLock blocks new drags, and a touch that has not moved starts none.
      if (!mTouchLock && AreaTouchMoved()) StartTouchSwitch();
      break;
    case kTouchDragging:
      // The drag follows the finger each frame; once the area loses the touch, FinishTouchSwitch
      // moves to settling.
      if (AreaHoldsTouch()) {
        UpdateScrollerSpeedFromTouch(dt);
        UpdateDialAnim(mTouch.GetValue());
      } else {
        FinishTouchSwitch();
      }
      break;
    case kLinked:
      OnProcessLinkedSwitch(dt);
      break;
    case kSettling:
    case kButtonStep:
    case kFlick:
      // In these states a held touch suspends the animation, unless mTouchLock is set.
      if (!mTouchLock && AreaHoldsTouch()) {
        // A still finger holds the dial where it is for this frame.
        if (AreaTouchMoved()) StartTouchSwitch();
      } else if (mState == kFlick) {
        UpdateFlickSwitch(dt);
      } else {
        UpdateSwitchAnim(dt);
      }
      break;
    // A size change runs to its end whatever the touches do.
    case kSizeChange:
      UpdateSwitchAnim(dt);
      break;
  }
}

void cDialSwitchBaseComponent::Next() {
  if (!HasOptions()) return;
  // During a button step with a known target this moves the target by one option; when idle it
  // starts a button switch; any other state ignores the call.
  if (mState == kButtonStep && mTargetIndex != -1)
    StepButtonSwitch(mTargetIndex + 1);
  else if (mState == kIdle)
    StartButtonSwitch(mButtonSpeed);
}

void cDialSwitchBaseComponent::Prev() {
  if (!HasOptions()) return;
  if (mState == kButtonStep && mTargetIndex != -1)
    StepButtonSwitch(mTargetIndex - 1);
  else if (mState == kIdle)
    StartButtonSwitch(-mButtonSpeed);
}

void cDialSwitchBaseComponent::AddTo(GUI::cGUITouchHandler* handler) {
  if (handler != nullptr) handler->AddEventHandler(&mTouch);
}

// Turns the nearest visible slot into an option index; with no visible options the result is -1.
std::int32_t cDialSwitchBaseComponent::NearestOptionIndex() const {
  float unused = 0.0f;
  const std::int32_t nearest = FindNearestTarget(unused);
  return nearest != -1 ? mVisible[nearest].index : -1;
}

// Tries each visible option at its own position and one period either side, since the band wraps.
// With period 10, mPosition 9.5 and an option at 0.5, the distances are 9 and 1 (at 10.5), so
// position becomes 10.5. The result is a slot in mVisible; position is untouched when it is -1,
// and ties keep the earliest slot.
std::int32_t cDialSwitchBaseComponent::FindNearestTarget(float& position) const {
  std::int32_t best = -1;
  float distance = kFarAway;
  for (std::int32_t i = 0; i < mVisible.count; ++i) {
    for (const float shift : {0.0f, -mPeriod, mPeriod}) {
      const float candidate = mVisible[i].position + shift;
      const float d = std::fabs(candidate - mPosition);
      if (d < distance) {
        distance = d;
        best = i;
        position = candidate;
      }
    }
  }
  return best;
}

// Places the dial so that the point's offset from value, divided by point.y, is that fraction of
// the option's size from its centre. For centre 5, size 2, point (3, 4) and value 1: 5 - 2*2/4 =
// 4. A zero point.y is skipped so nothing is divided by it.
void cDialSwitchBaseComponent::UpdateDialPosToReference(std::int32_t optionIndex, float value,
                                                        const Jy::Point2_float& point) {
  if (point.y == 0.0f) return;
  const sOptionInfo info = GetOptionInfo(optionIndex);
  mPosition = info.centre - info.size * (point.x - value) / point.y;
}

// The reference is taken from the current position so the drag measures from here; the immediate
// UpdateDialAnim applies the touch in this same frame.
void cDialSwitchBaseComponent::StartTouchSwitch() {
  mTouchSwitching = true;
  // A drag settles on whatever lies nearest when it ends.
  mButtonStep = false;
  mState = kTouchDragging;
  mReferencePosition = mPosition;
  if (mLinked != nullptr) mLinked->StartLinkedSwitch();
  OnScrollStarted();
  UpdateDialAnim(mTouch.GetValue());
}

// Position is the reference minus the touch value along the axis times the area length: reference
// 3, value 0.25, length 8 gives 1.
void cDialSwitchBaseComponent::UpdateDialAnim(const Jy::Point2_float& point) {
  mPosition = mReferencePosition - AlongAxis(point) * AreaLength();
  OnDialPositionChanged();
}

void cDialSwitchBaseComponent::UpdateScrollerSpeedFromTouch(float dt) {
  if (dt <= 0.0f) return;
  // Negated like UpdateDialAnim so the scroller keeps the drag's direction; a non-positive dt
  // leaves the velocity as it was.
  mScroller.velocity = -AlongAxis(mTouch.GetChange()) * mDialLength / dt;
}

// The target becomes the nearest visible option, possibly a copy one period away; with no visible
// option it stays. UpdateSwitchAnim calls this every frame outside button steps, so the target is
// chosen again as the scroller moves. OnSwitchAnimStart fires only when entering settling.
void cDialSwitchBaseComponent::FinishTouchSwitch() {
  mScroller.position = mPosition;
  float target = mPosition;
  if (FindNearestTarget(target) != -1) mScroller.target = target;
  if (mState != kSettling && mState != kButtonStep) {
    mState = kSettling;
    OnSwitchAnimStart();
  }
}

// The target starts at the current position, so only the velocity moves the scroller. With
// mButtonStep false, each frame picks the nearest option as the target, and the recorded
// mTargetIndex lets later Next/Prev step from it.
void cDialSwitchBaseComponent::StartButtonSwitch(float speed) {
  mTargetIndex = NearestOptionIndex();
  mScroller.position = mScroller.target = mPosition;
  mScroller.velocity = speed;
  // A fresh kick settles on the nearest option each frame.
  mButtonStep = false;
  mState = kButtonStep;
  OnScrollStarted();
  OnSwitchAnimStart();
}

void cDialSwitchBaseComponent::StepButtonSwitch(std::int32_t optionIndex) {
  // Steps only once the scroller has reached its last target.
  if (std::fabs(mScroller.target - mScroller.position) > mArrivalTolerance) return;
  const std::int32_t n = GetOptionNum();
  if (n <= 0 || mTargetIndex < 0 || mTargetIndex >= n) return;
  // base keeps the whole periods the target is shifted by. With four options centred 1, 3, 5, 7,
  // period 8 and a target of 15 on option 3, base is 8; stepping to index 4 wraps to option 0 with
  // base 16, giving a target of 17.
  float base = mScroller.target - GetOptionInfo(mTargetIndex).centre;
  if (optionIndex < 0) {
    optionIndex = n - 1;
    base -= mPeriod;
  } else if (optionIndex >= n) {
    optionIndex = 0;
    base += mPeriod;
  }
  mTargetIndex = optionIndex;
  mScroller.target = base + GetOptionInfo(optionIndex).centre;
  // From here on UpdateSwitchAnim no longer picks the nearest option, so the chosen one is kept.
  mButtonStep = true;
}

// The linked switch is told first, and the size-change callback runs while the state still reads
// kSizeChange.
void cDialSwitchBaseComponent::FinishArrival() {
  if (mLinked != nullptr) mLinked->LinkedSwitchFinished();
  if (mState == kSizeChange) OnSizeChangeFinished(true);
  mState = kIdle;
  OnScrollFinished();
  mTouchSwitching = false;
}

void cDialSwitchBaseComponent::UpdateSwitchAnim(float dt) {
  mScroller.Update(dt);
  mPosition = mScroller.position;
  OnDialPositionChanged();
  if (std::fabs(mScroller.position - mScroller.target) < kArrival)
    FinishArrival();
  else if (!mButtonStep)
    FinishTouchSwitch();
}

// Gestures already taken, or by a touch not over the area, are ignored. A flick end matches unless
// the switch lies on the other axis; a step gesture works only on a vertical switch and kicks it
// at twice the button speed times dy.
void cDialSwitchBaseComponent::OnGesture(GUI::sGestureData& gesture) {
  if (!HasOptions() || !mTouch.IsTouchOver(gesture.touchId) || gesture.IsTaken()) return;
  if ((gesture.type == GUI::sGestureData::kFlickEndHorizontal && mAxis != kAxisVertical) ||
      (gesture.type == GUI::sGestureData::kFlickEndVertical && mAxis != kAxisHorizontal)) {
    OnFlick(gesture);
  } else if (gesture.type == GUI::sGestureData::kStep && mAxis == kAxisVertical) {
    gesture.SetTaken();
    mTargetIndex = NearestOptionIndex();
    mScroller.position = mScroller.target = mPosition;
    mScroller.velocity = 2.0f * mButtonSpeed * gesture.dy;
    mButtonStep = false;
    mState = kButtonStep;
    OnScrollStarted();
    OnSwitchAnimStart();
  }
}

void cDialSwitchBaseComponent::OnFlick(GUI::sGestureData& gesture) {
  // A flick settles only in kFlick and takes the gesture; elsewhere it is left for others.
  if (mState == kFlick && mTouch.IsTouchOver(gesture.touchId)) {
    FinishTouchSwitch();
    gesture.SetTaken();
  }
}

// Each option is deactivated before the range leaves the list; a count of 0 does nothing.
void cDialSwitchBaseComponent::RemoveVisibleOptions(std::int32_t from, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) DeactivateVisibleOption(from + i);
  mVisible.removeArrayAt(from, count);
}

void cDialSwitchBaseComponent::AddVisibleOptionTo(tVisibleOptions& list, std::int32_t optionIndex,
                                                  std::int32_t cycle) {
  const sOptionInfo info = GetOptionInfo(optionIndex);
  sVisibleOption& option = list.add();
  option = sVisibleOption{};
  option.index = optionIndex;
  option.size = info.size;
  // The shift of cycle periods is given to SetupVisibleOption as well.
  option.position = info.centre + mPeriod * static_cast<float>(cycle);
  SetupVisibleOption(option, mPeriod * static_cast<float>(cycle));
}

void cDialSwitchBaseComponent::AddVisibleOption(std::int32_t optionIndex, float relativePosition,
                                                std::int32_t cycle, float dialPosition) {
  AddVisibleOptionTo(mVisible, optionIndex, cycle);
  UpdateVisibleOption(mVisible[mVisible.count - 1], mPeriod * static_cast<float>(cycle) + relativePosition,
                      dialPosition);
}

// Clears the list, then walks the options period by period from cycle 0, skipping those ending at
// or before start and stopping at the first one beginning at or past end, both with kOverlapSlack.
// With period 10, options centred 2 and 7 of size 2, start 8 and length 6, only option 0 of cycle
// 1 (centre 12) is added. No options or a non-positive period leave the list empty.
void cDialSwitchBaseComponent::AddOptionsTo(tVisibleOptions& list, float start, float length) {
  list.removeAll();
  const std::int32_t n = GetOptionNum();
  if (n <= 0 || !(mPeriod > 0.0f)) return;
  const float end = start + length;
  for (std::int32_t cycle = 0; cycle < kMaxCycles; ++cycle) {
    for (std::int32_t i = 0; i < n; ++i) {
      const sOptionInfo info = GetOptionInfo(i);
      const float centre = info.centre + mPeriod * static_cast<float>(cycle);
      if (centre + info.size / 2.0f - kOverlapSlack <= start) continue;
      if (!(centre - info.size / 2.0f + kOverlapSlack < end)) return;
      AddVisibleOptionTo(list, i, cycle);
    }
  }
  // Reached only after kMaxCycles periods without passing end.
  JY_LOG(log_gui, Jy::logError, "a switch's options never reach the end of its window: shown in part");
}

void cDialSwitchBaseComponent::DefaultOnDialPositionChanged() {
  // With nothing to show, any visible options are deactivated and dropped.
  if (!HasOptions() || !(mPeriod > 0.0f)) {
    if (mVisible.count > 0) {
      DeactivateVisibleOptions(false);
      mVisible.removeAll();
    }
    return;
  }
  // Scroller position and target shift with mPosition, so a running animation carries on across
  // the wrap into [0, mPeriod].
  while (mPosition < 0.0f) {
    mPosition += mPeriod;
    mScroller.position += mPeriod;
    mScroller.target += mPeriod;
  }
  while (mPosition > mPeriod) {
    mPosition -= mPeriod;
    mScroller.position -= mPeriod;
    mScroller.target -= mPeriod;
  }
  const float length = mDialLength;
  float start = mPosition - length / 2.0f;
  // The window start wraps once, so the window can run past one period: period 10, position 1 and
  // length 6 give start 8 and end 14.
  if (start < 0.0f) start += mPeriod;
  const float end = start + length;

  std::int32_t first = -1;
  std::int32_t last = -1;
  // Finds the run of current options overlapping the window; the break relies on mVisible being
  // ordered by position.
  for (std::int32_t i = 0; i < mVisible.count; ++i) {
    const sVisibleOption& o = mVisible[i];
    if (o.position - o.size / 2.0f > end) break;
    if (o.position + o.size / 2.0f > start) {
      if (first == -1) first = i;
      last = i;
    }
  }
  // When none overlap, whether after a jump or on an empty list, the window is built again from
  // the start.
  if (first == -1) {
    DeactivateVisibleOptions(false);
    AddOptionsTo(mVisible, start, length);
  } else {
    // The tail goes first so that the index of first still holds when the head is removed.
    RemoveVisibleOptions(last + 1, mVisible.count - last - 1);
    RemoveVisibleOptions(0, first);
    const sVisibleOption front = mVisible[0];
    const float frontBegin = front.position - front.size / 2.0f;
    // Gaps before the front and after the back are filled through mScratch, keeping the order.
    if (frontBegin > start) {
      AddOptionsTo(mScratch, start, frontBegin - start);
      for (std::int32_t i = 0; i < mScratch.count; ++i) mVisible.addAt(i, mScratch[i]);
    }
    const sVisibleOption back = mVisible[mVisible.count - 1];
    const float backEnd = back.position + back.size / 2.0f;
    if (backEnd < end) {
      AddOptionsTo(mScratch, backEnd, end - backEnd);
      for (std::int32_t i = 0; i < mScratch.count; ++i) mVisible.add(mScratch[i]);
    }
    mScratch.removeAll();
  }
  // Each option gets its offset from the window's centre: start 8, length 6 and an option at 12
  // give 1.
  for (std::int32_t i = 0; i < mVisible.count; ++i)
    UpdateVisibleOption(mVisible[i], mVisible[i].position - start - length / 2.0f, mPosition);
}

// ---------------------------------------------------------------- linear

RTI_DEFINE_ABSTRACT_CLASS(cLinearSwitchBaseComponent)

void cLinearSwitchBaseComponent::InitClass(cClassRTIBase* rti, cLinearSwitchBaseComponent*) {
  RTI_ADD_PARENT(rti, cDialSwitchBaseComponent);
}

float cLinearSwitchBaseComponent::ClampTarget(float value) const {
  return value < mMinTarget ? mMinTarget : (value > mMaxTarget ? mMaxTarget : value);
}

// Unlike the dial version, this reports the animation start before setting up, reports no scroll
// start, and aims at the clamped nearest position.
void cLinearSwitchBaseComponent::StartButtonSwitch(float speed) {
  OnSwitchAnimStart();
  float target = mPosition;
  const std::int32_t nearest = FindNearestTarget(target);
  mTargetIndex = nearest != -1 ? mVisible[nearest].index : -1;
  mScroller.position = mPosition;
  mScroller.target = ClampTarget(target);
  mScroller.velocity = speed;
  mButtonStep = false;
  mState = kButtonStep;
}

void cLinearSwitchBaseComponent::StepButtonSwitch(std::int32_t optionIndex) {
  if (std::fabs(mScroller.target - mScroller.position) > mArrivalTolerance) return;
  const std::int32_t n = GetOptionNum();
  // Indices are clamped to [mMinIndex, mMaxIndex] instead of wrapping; one outside the options is
  // ignored.
  if (optionIndex < mMinIndex) optionIndex = mMinIndex;
  if (optionIndex > mMaxIndex) optionIndex = mMaxIndex;
  if (optionIndex < 0 || optionIndex >= n) return;
  mTargetIndex = optionIndex;
  mScroller.target = ClampTarget(GetOptionInfo(optionIndex).centre);
  mButtonStep = true;
}

void cLinearSwitchBaseComponent::FinishTouchSwitch() {
  // The nearest option chosen by the dial version is then clamped to the allowed targets.
  cDialSwitchBaseComponent::FinishTouchSwitch();
  mScroller.target = ClampTarget(mScroller.target);
}

void cLinearSwitchBaseComponent::UpdateDialAnim(const Jy::Point2_float& point) {
  float position = mReferencePosition - AlongAxis(point) * AreaLength();
  // The drag stops at the position limits.
  if (position < mMinPosition) position = mMinPosition;
  if (position > mMaxPosition) position = mMaxPosition;
  mPosition = position;
  OnDialPositionChanged();
}

void cLinearSwitchBaseComponent::UpdateSwitchAnim(float dt) {
  mScroller.Update(dt);
  // The scroller may overshoot a limit by up to 0.1 before it is put back on it and stopped.
  if (mScroller.position < mMinPosition - 0.1f) {
    mScroller.position = mMinPosition;
    mScroller.velocity = 0.0f;
  } else if (mScroller.position > mMaxPosition + 0.1f) {
    mScroller.position = mMaxPosition;
    mScroller.velocity = 0.0f;
  }
  mPosition = mScroller.position;
  OnDialPositionChanged();
  if (std::fabs(mScroller.position - mScroller.target) < kArrival) {
    // On arrival the position lands exactly on the target.
    mPosition = mScroller.target;
    FinishArrival();
  } else if (!mButtonStep) {
    FinishTouchSwitch();
  }
}
