/*
 * Moves a selection over items numbered from 1 to a range, by touch and by momentum.
 * cAnimatedSelector keeps a fractional position that coasts with exponential damping, settles on
 * an item, and either wraps around or clamps at the ends. cTouchScroller turns drags on a touch
 * area into positions in item units, using item sizes taken from the area. cAbstractSelector joins
 * them: while a drag lasts it follows the touch scroller, and on release it hands the position and
 * flick speed to the animated selector. Step gestures and next or previous calls kick the speed;
 * the result is read as mSelection plus mFraction.
 */
#include "gui/components/Selectors.h"

#include <cmath>

#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "gui/movie/GUIJYSurfaceNodes.h"

namespace {

// Below this speed a selector counts as standing still.
constexpr float kStillSpeed = 1e-6f;
// A touch area's last movement per frame times this is a speed per second.
constexpr float kFramesPerSecond = 33.0f;
// A button step or a scroll step changes the speed by this many step factors.
constexpr float kStepKick = 30.0f;

// Rounds by adding 0.5 and truncating: 2.5 gives 3 and 2.4 gives 2.
std::int32_t nearestItem(float position) { return static_cast<std::int32_t>(position + 0.5f); }
std::int32_t floorItem(float position) { return static_cast<std::int32_t>(std::floor(position)); }

const cGUIJYRectangleAreaNode* areaOf(const cGUIJYMovieNodeOwner* owner) {
  return owner != nullptr ? owner->AsArea() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- animated selector

void cAnimatedSelector::RestOn(std::int32_t item) {
  // Puts the selector exactly on the item, with no speed, and makes it idle.
  mSpeed = 0.0f;
  mSelection = mTarget = item;
  mPosition = static_cast<float>(item);
  mMode = kIdle;
}

// A selection past a smaller range rests on the new last item.
void cAnimatedSelector::SetRange(std::int32_t range) {
  mRange = range;
  if (mTarget > range) mTarget = range;
  if (mSelection > range) RestOn(range);
}

// Starts coasting from a fractional position; the selection and target are rounded to the nearest
// item.
void cAnimatedSelector::SetSelection(float position, float speed) {
  mMode = kCoasting;
  mPosition = position;
  mSpeed = speed;
  mSelection = mTarget = nearestItem(position);
}

// With snapForward and motion, the selection moves to the next item in the direction of travel:
// position 2.3 gives 3 when moving forward and 2 when moving backward.
void cAnimatedSelector::Stop(bool snapForward) {
  if (snapForward && std::fabs(mSpeed) > kStillSpeed)
    mSelection = static_cast<std::int32_t>(mPosition) + (mSpeed > 0.0f ? 1 : 0);
  RestOn(mSelection);
}

void cAnimatedSelector::Lock() {
  mLocked = true;
  Stop(true);
}

// Damping multiplies the speed by exp(-damping*dt): with damping 2 and dt 0.5 the speed drops to
// about 0.37 of its value. Once it is no faster than stopSpeed, the selector stops at the floor of
// the position, using the position from before the step when it moves backward.
void cAnimatedSelector::Process(float dt) {
  if (mMode != kCoasting) return;
  if (std::fabs(mSpeed) < kStillSpeed) {
    mTarget = mSelection = nearestItem(mPosition);
    mMode = kIdle;
    mPosition += mSpeed * dt;
  } else {
    const float before = mPosition;
    const bool coasting = std::fabs(mSpeed) > mDescriptor.stopSpeed;
    if (coasting) mSpeed *= std::exp(-mDescriptor.damping * dt);
    mPosition += mSpeed * dt;
    if (coasting) {
      mTarget = floorItem(mPosition);
    } else {
      mSelection = mTarget = floorItem(mSpeed < 0.0f ? before : mPosition);
      mSpeed = 0.0f;
      mMode = kIdle;
    }
  }

  // When wrapping, a position rounding to 0 moves up by the range (range 5, position 0.4 becomes
  // 5.4 on item 5), and one past the range restarts at exactly 1. Without wrapping, the selector
  // rests on 1 or on the range.
  mSelection = nearestItem(mPosition);
  if (mDescriptor.wrap) {
    if (mSelection == 0) {
      mSelection = mRange;
      mPosition += static_cast<float>(mRange);
      mTarget += mRange;
    } else if (mSelection > mRange) {
      mSelection = 1;
      mPosition = 1.0f;
      mTarget -= mRange;
    }
  } else if (mPosition < 1.0f) {
    RestOn(1);
  } else if (mPosition >= static_cast<float>(mRange)) {
    RestOn(mRange);
  }
}

// ---------------------------------------------------------------- touch scroller

void cTouchScroller::Init(const sDescriptor& descriptor) {
  mDescriptor = descriptor;
  mDragState = 0;
}

// Example: an area width of 300 with 3 columns gives an item width of 100; a missing area or a
// count of zero or less leaves the sizes unchanged.
void cTouchScroller::SetupItemSize(std::int32_t rows, std::int32_t columns) {
  const cGUIJYRectangleAreaNode* area = areaOf(mDescriptor.area);
  if (area == nullptr || rows <= 0 || columns <= 0) return;
  mDescriptor.itemWidth = area->GetWidth() / static_cast<float>(columns);
  mDescriptor.itemHeight = area->GetHeight() / static_cast<float>(rows);
}

// Only the upper end is clamped here.
void cTouchScroller::SetRange(std::int32_t rangeX, std::int32_t rangeY) {
  mRangeX = rangeX;
  mRangeY = rangeY;
  if (mScrollX > static_cast<float>(rangeX)) mScrollX = static_cast<float>(rangeX);
  if (mScrollY > static_cast<float>(rangeY)) mScrollY = static_cast<float>(rangeY);
}

void cTouchScroller::SetScrollPosition(float x, float y) {
  mScrollX = CheckPosition(x, mRangeX);
  mScrollY = CheckPosition(y, mRangeY);
}

// Works on the truncated item. With range 5 and wrapping, 0.7 becomes 5.7 and 6.2 becomes 1.2;
// without wrapping, anything below item 1 becomes 1 and anything from the range up becomes the
// range.
float cTouchScroller::CheckPosition(float position, std::int32_t range) const {
  const std::int32_t item = static_cast<std::int32_t>(position);
  if (mDescriptor.wrap) {
    if (item == 0) return position + static_cast<float>(range);
    if (item > range) return position - static_cast<float>(range);
    return position;
  }
  if (item <= 0) return 1.0f;
  if (item >= range) return static_cast<float>(range);
  return position;
}

// The first frame of a touch only records the start point; releasing it ends the drag. Movement is
// converted into items: an area width of 300, an item width of 100 and a change in x of 0.1 give
// 0.3 of an item. x is subtracted and y is added.
void cTouchScroller::Process(float dt) {
  mTouchArea.Update(dt);
  if (mDragState == 0) {
    if (mTouchArea.IsProcessing()) {
      mStartPoint = mLastPoint = mTouchArea.GetValue();
      mDragState = 1;
    }
    return;
  }
  if (!mTouchArea.IsProcessing()) {
    mDragState = 0;
    return;
  }
  const Jy::Point2_float& current = mTouchArea.GetValue();
  const float width = mTouchArea.GetAreaWidth();
  const float height = mTouchArea.GetAreaHeight();
  mLastStep.x =
      mDescriptor.itemWidth != 0.0f ? (current.x - mLastPoint.x) * width / mDescriptor.itemWidth : 0.0f;
  mLastStep.y =
      mDescriptor.itemHeight != 0.0f ? (current.y - mLastPoint.y) * height / mDescriptor.itemHeight : 0.0f;
  SetScrollPosition(mScrollX - mLastStep.x, mScrollY + mLastStep.y);
  mLastPoint = current;
}

void cTouchScroller::Lock() {
  mLocked = true;
  mTouchArea.Deactivate();
}

// The touch area is bound again to the descriptor's area before it is activated.
void cTouchScroller::Unlock() {
  mLocked = false;
  if (mDescriptor.area != nullptr)
    mTouchArea.Init(mDescriptor.area->GetMovie(), mDescriptor.area->GetNode(), mDescriptor.filter,
                    cGUITouchAreaBase::kTypeRelative);
  mTouchArea.Activate();
}

// The per-frame change times the area size times 33 gives a speed per second in area units.
float cTouchScroller::GetXScrollSpeed() const {
  return mTouchArea.GetChange().x * mTouchArea.GetAreaWidth() * kFramesPerSecond;
}

float cTouchScroller::GetYScrollSpeed() const {
  return mTouchArea.GetChange().y * mTouchArea.GetAreaHeight() * kFramesPerSecond;
}

// ---------------------------------------------------------------- abstract selector

void cAbstractSelector::Init(const sDescriptor& descriptor) {
  mAnimated.Init(descriptor.animated);
  mTouch.Init(descriptor.touch);
  mVertical = descriptor.vertical;
  // Selections start on item 1.
  mSelection = 1;
  mFraction = 0.0f;
  mChanged = false;
}

void cAbstractSelector::SetupTouchScroller(std::int32_t items) {
  if (mVertical)
    mTouch.SetupItemSize(items, 1);
  else
    mTouch.SetupItemSize(1, items);
}

// The cross axis always has a range of 1.
void cAbstractSelector::SetRange(std::int32_t range) {
  mAnimated.SetRange(range);
  if (mVertical)
    mTouch.SetRange(1, range);
  else
    mTouch.SetRange(range, 1);
  if (mSelection > range) mSelection = range;
}

// Example: 3.25 gives selection 3 and fraction 0.25; mChanged is set only when the item differs.
void cAbstractSelector::TakePosition(float position) {
  const std::int32_t selection = static_cast<std::int32_t>(position);
  mChanged = selection != mSelection;
  mSelection = selection;
  mFraction = position - static_cast<float>(selection);
}

void cAbstractSelector::Process(float dt) {
  mTouch.Process(dt);
  // At the start of a drag the touch scroller is seeded with the current position on the
  // selector's axis, so the drag continues from where the selector is.
  if (mTouch.IsDragging() && mState != kDragging) {
    mState = kDragging;
    const float along = static_cast<float>(mSelection) + mFraction;
    if (mVertical)
      mTouch.SetScrollPosition(1.0f, along);
    else
      mTouch.SetScrollPosition(along, 1.0f);
  }
  switch (mState) {
    case kAnimating:
      mAnimated.Process(dt);
      TakePosition(mAnimated.GetPosition());
      if (mAnimated.IsIdle()) mState = kIdle;
      break;
    case kDragging: {
      const float position = TouchAxisPosition();
      TakePosition(position);
      if (mTouch.IsDragging()) break;
      // On release the position and flick speed go to the animated selector, and the touch step is
      // cleared so that it is not applied again.
      mAnimated.SetSelection(position, mVertical ? mTouch.GetYScrollSpeed() : mTouch.GetXScrollSpeed());
      mTouch.ClearLastStep();
      mState = kAnimating;
      break;
    }
    case kIdle:
      // Idle frames clear mChanged, so a change is reported only while the position moves.
      mChanged = false;
      break;
  }
}

void cAbstractSelector::Stop(bool snapForward) {
  if (mState == kDragging) {
    mTouch.Reset();
    if (snapForward) TakePosition(TouchAxisPosition());
  } else if (mState == kAnimating) {
    mAnimated.Stop(snapForward);
    if (snapForward) TakePosition(mAnimated.GetPosition());
  }
  mState = kIdle;
}

void cAbstractSelector::Lock() {
  Stop(true);
  mAnimated.Lock();
  mTouch.Lock();
}

void cAbstractSelector::Unlock() {
  mAnimated.Unlock();
  mTouch.Unlock();
}

// Restarts coasting from the current position with the extra speed added.
void cAbstractSelector::Kick(float speedChange) {
  mState = kAnimating;
  mAnimated.SetSelection(static_cast<float>(mSelection) + mFraction, mAnimated.GetSpeed() + speedChange);
}

void cAbstractSelector::OnGesture(GUI::sGestureData& gesture) {
  mTouch.OnGesture(gesture);
  if (gesture.IsTaken() || gesture.type != GUI::sGestureData::kStep ||
      !mTouch.GetTouchArea().IsTouchOver(gesture.touchId))
    return;
  gesture.SetTaken();
  // The gesture is taken even while dragging, but it only kicks the speed otherwise: dy 1 with a
  // stepFactor of 0.1 gives -3.
  if (mState != kDragging) Kick(gesture.dy * (mAnimated.GetDescriptor().stepFactor * -kStepKick));
}

// Next and previous act only when the pointer is over the selector and no drag is running.
void cAbstractSelector::ScrollToNext() {
  if (mState == kDragging || !mPointerOver) return;
  Kick(mAnimated.GetDescriptor().stepFactor * kStepKick);
}

void cAbstractSelector::ScrollToPrev() {
  if (mState == kDragging || !mPointerOver) return;
  Kick(-mAnimated.GetDescriptor().stepFactor * kStepKick);
  mChanged = true;
}
