#pragma once

#include <cstdint>

#include "gui/input/GUITouchArea.h"

class cGUIJYMovieNodeOwner;

// A one-dimensional position over items 1..N that coasts with exponentially
// damped speed and comes to rest on an item, optionally wrapping from N
// round to 1. Constant time, no allocation: it runs inside every frame.
class cAnimatedSelector {
 public:
  // Screens fill descriptors word by word; the words this selector does not
  // read are kept so their layout stays.
  struct sDescriptor {
    float reserved0[2] = {0.0f, 0.0f};
    // One button step or scroll step changes the speed by 30 times this.
    float stepFactor = 0.0f;
    float reserved1[3] = {0.0f, 0.0f, 0.0f};
    // Per second.
    float damping = 0.0f;
    float stopSpeed = 0.0f;
    std::uint32_t reserved2 = 0;
    bool wrap = false;
  };
  enum eMode : std::int8_t { kIdle = 0, kCoasting = 2 };

  void Init(const sDescriptor& descriptor) { mDescriptor = descriptor; }
  void SetRange(std::int32_t range);
  // Starts coasting from the position at the speed.
  void SetSelection(float position, float speed);
  // With snapForward a moving selector rests on the item it heads for.
  void Stop(bool snapForward);
  void Lock();
  void Unlock() { mLocked = false; }
  void Process(float dt);

  const sDescriptor& GetDescriptor() const { return mDescriptor; }
  std::int32_t GetRange() const { return mRange; }
  std::int32_t GetSelection() const { return mSelection; }
  std::int32_t GetTarget() const { return mTarget; }
  float GetPosition() const { return mPosition; }
  float GetSpeed() const { return mSpeed; }
  bool IsLocked() const { return mLocked; }
  eMode GetMode() const { return mMode; }
  bool IsIdle() const { return mMode == kIdle; }

 private:
  void RestOn(std::int32_t item);

  sDescriptor mDescriptor;
  std::int32_t mRange = 0;
  std::int32_t mSelection = 1;
  std::int32_t mTarget = 1;
  float mPosition = 0.0f;
  float mSpeed = 0.0f;
  bool mLocked = true;
  eMode mMode = kIdle;
};

// Turns a finger dragging inside a rectangle area of a movie into a
// two-dimensional scroll position measured in items (1-based).
class cTouchScroller {
 public:
  struct sDescriptor {
    // Replaced by SetupItemSize.
    float itemWidth = 1.0f;
    float itemHeight = 1.0f;
    std::uint32_t reserved[2] = {0, 0};
    // A rectangle area node; not owned.
    const cGUIJYMovieNodeOwner* area = nullptr;
    cGUITouchAreaBase::eFilters filter = cGUITouchAreaBase::kFilterAny;
    bool wrap = false;
  };

  void Init(const sDescriptor& descriptor);
  // The area split into rows x columns items. A count of 0 leaves the
  // sizes as they were: there is nothing to divide by.
  void SetupItemSize(std::int32_t rows, std::int32_t columns);
  void SetRange(std::int32_t rangeX, std::int32_t rangeY);
  void SetScrollPosition(float x, float y);
  void Process(float dt);
  bool OnTouchEvent(GUI::sTouchEventData& event) { return mTouchArea.OnTouchEvent(event); }
  void OnGesture(GUI::sGestureData& gesture) { mTouchArea.OnGesture(gesture); }
  // The finger is dropped.
  void Reset() { mTouchArea.InvalidateTouch(); }
  void Lock();
  void Unlock();
  // Items per second along the axis: the area's last movement.
  float GetXScrollSpeed() const;
  float GetYScrollSpeed() const;
  void ClearLastStep() { mLastStep = {0.0f, 0.0f}; }

  bool IsDragging() const { return mDragState == 1; }
  bool IsLocked() const { return mLocked; }
  float GetScrollX() const { return mScrollX; }
  float GetScrollY() const { return mScrollY; }
  const sDescriptor& GetDescriptor() const { return mDescriptor; }
  cGUITouchArea& GetTouchArea() { return mTouchArea; }
  const cGUITouchArea& GetTouchArea() const { return mTouchArea; }

 private:
  float CheckPosition(float position, std::int32_t range) const;

  sDescriptor mDescriptor;
  std::int32_t mRangeX = 0;
  std::int32_t mRangeY = 0;
  bool mLocked = true;
  Jy::Point2_float mLastPoint{0.0f, 0.0f};
  Jy::Point2_float mStartPoint{0.0f, 0.0f};
  Jy::Point2_float mLastStep{0.0f, 0.0f};
  float mScrollX = 0.0f;
  float mScrollY = 0.0f;
  cGUITouchArea mTouchArea;
  std::int32_t mDragState = 0;
};

// A finger drag, a flick, scroll steps and button steps over items: while
// the finger drags, the touch scroller drives the position; on release the
// animated selector coasts on with the finger's speed and settles.
class cAbstractSelector {
 public:
  struct sDescriptor {
    cAnimatedSelector::sDescriptor animated;
    cTouchScroller::sDescriptor touch;
    bool vertical = true;
  };
  enum eState : std::int32_t { kAnimating = 1, kDragging = 2, kIdle = 3 };

  void Init(const sDescriptor& descriptor);
  // The touch area split into that many items along the axis.
  void SetupTouchScroller(std::int32_t items);
  void SetRange(std::int32_t range);
  void SetSelection(std::int32_t index) { mSelection = index; }
  void SetAnimPosition(float fraction) { mFraction = fraction; }
  void Process(float dt);
  void Stop(bool snapForward);
  void ForceStop() {
    Stop(false);
    mChanged = false;
  }
  void Lock();
  void Unlock();
  bool IsProcessing() const { return mState != kIdle || mChanged; }
  bool IsButtonScrollAllowed() const { return mState == kIdle; }
  bool OnTouchEvent(GUI::sTouchEventData& event) { return mTouch.OnTouchEvent(event); }
  void OnTouchEnter() { mPointerOver = true; }
  void OnTouchLeave() { mPointerOver = false; }
  void OnGesture(GUI::sGestureData& gesture);
  // Both only while no finger drags and the pointer is over the area.
  void ScrollToNext();
  void ScrollToPrev();

  std::int32_t GetSelection() const { return mSelection; }
  float GetFraction() const { return mFraction; }
  bool HasChanged() const { return mChanged; }
  eState GetState() const { return mState; }
  bool IsPointerOver() const { return mPointerOver; }
  const cAnimatedSelector& GetAnimated() const { return mAnimated; }
  cTouchScroller& GetTouchScroller() { return mTouch; }
  const cTouchScroller& GetTouchScroller() const { return mTouch; }

 private:
  float TouchAxisPosition() const { return mVertical ? mTouch.GetScrollY() : mTouch.GetScrollX(); }
  void TakePosition(float position);
  void Kick(float speedChange);

  cAnimatedSelector mAnimated;
  cTouchScroller mTouch;
  bool mVertical = true;
  std::int32_t mSelection = 1;
  float mFraction = 0.0f;
  bool mChanged = false;
  eState mState = kIdle;
  bool mPointerOver = false;
};
