#pragma once

#include <cstdint>

#include "gui/components/BasicGUIComponent.h"
#include "gui/components/SmoothScroller.h"
#include "gui/input/GUITouchArea.h"
#include "jy/containers/DynamicArray.h"

class cDialSwitchBaseComponent;

// The touch member of a switch: a touch area over the switch's "Area" node
// that tells its switch of touches and gestures.
class cGUIDialSwitchTouchArea : public cGUITouchArea {
 public:
  explicit cGUIDialSwitchTouchArea(GUI::cGUIComponent* owner) : mOwner(owner) {}

  // Consumed only while the area follows a finger that has moved.
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnTouchEnter(std::int32_t touchId) override;
  void OnGesture(GUI::sGestureData& gesture) override;
  void AddTo(GUI::cGUITouchHandler* handler) override;

 private:
  cDialSwitchBaseComponent* Switch() const;

  GUI::cGUIComponent* mOwner;
};

// A band of options laid out along one axis of a movie area that the player
// turns like a dial: dragged, flicked, stepped with buttons or the wheel; it
// always comes to rest centred on an option. The band is endless: options
// repeat after one period. Subclasses supply the options and show one
// object per visible option; option positions and sizes are in the area's
// own length unit.
class cDialSwitchBaseComponent : public tBasicNavComponent<cGUIDialSwitchTouchArea> {
  RTI_DECLARE_ABSTRACT_CLASS(cDialSwitchBaseComponent)

 public:
  enum eState : std::int32_t {
    kIdle = 0,
    kTouchDragging = 1,
    kLinked = 2,
    kSettling = 3,
    kFlick = 4,
    kButtonStep = 5,
    kSizeChange = 6,
  };
  enum eAxis : std::int32_t { kAxisBoth = 0, kAxisHorizontal = 1, kAxisVertical = 2 };

  struct sVisibleOption {
    std::int32_t index = -1;
    float size = 0.0f;
    // On the band; past the period by whole periods where the window wraps.
    float position = 0.0f;
    // What the subclass shows for the option (set in SetupVisibleOption).
    void* object = nullptr;
  };
  struct sOptionInfo {
    float centre = 0.0f;
    float size = 0.0f;
  };
  using tVisibleOptions = Jy::DynamicArray<sVisibleOption>;

  using tBasicNavComponent::tBasicNavComponent;

  void Initialize() override {}
  void PostInitialize() override;
  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;
  bool OnButtonEvent(GUI::sButtonEventData&) override { return false; }
  void OnFocused() override {}
  void OnFocusLost() override {}
  void OnTouchEnter(std::int32_t) override {}
  void OnGesture(GUI::sGestureData& gesture) override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override { return mTouch.CheckTouch(event); }

  virtual void Next();
  virtual void Prev();
  virtual void StartButtonSwitch(float speed);
  virtual void StepButtonSwitch(std::int32_t optionIndex);
  virtual void AddTo(GUI::cGUITouchHandler* handler);
  virtual std::int32_t GetReferenceOptionIndex() const { return -1; }
  virtual std::int32_t GetUserData(std::int32_t optionIndex) const {
    (void)optionIndex;
    return -1;
  }
  virtual void StartLinkedSwitch() {}
  virtual void LinkedSwitchFinished() {}
  virtual void OnFlick(GUI::sGestureData& gesture);
  virtual void OnScrollStarted() {}
  virtual void OnSwitchAnimStart() {}
  virtual void OnScrollFinished() {}
  virtual void OnSizeChangeFinished(bool finished) { (void)finished; }
  virtual void OnProcessLinkedSwitch(float dt) { (void)dt; }
  virtual void StartTouchSwitch();
  virtual void FinishTouchSwitch();
  virtual void UpdateScrollerSpeedFromTouch(float dt);
  virtual void UpdateDialAnim(const Jy::Point2_float& point);
  virtual void UpdateSwitchAnim(float dt);
  virtual void UpdateFlickSwitch(float dt) { UpdateSwitchAnim(dt); }
  virtual void OnDialPositionChanged() { DefaultOnDialPositionChanged(); }
  // The options: a subclass sets the period here.
  virtual void InitOptions() = 0;
  virtual void DeactivateVisibleOptions(bool final) = 0;
  virtual void DeactivateVisibleOption(std::int32_t visibleIndex) = 0;
  virtual void SetupVisibleOption(sVisibleOption& option, float bandOffset) = 0;
  virtual void UpdateVisibleOption(sVisibleOption& option, float relativePosition, float dialPosition) = 0;
  virtual std::int32_t GetOptionNum() const = 0;
  virtual sOptionInfo GetOptionInfo(std::int32_t optionIndex) const = 0;

  // Keeps the visible list equal to the options that overlap a window of
  // the dial's length centred on its position, adding and removing options
  // only at the window's ends.
  void DefaultOnDialPositionChanged();
  // The options from `start` over `length`, continuing round the band.
  // Without options, or with a period of 0 or less, the list stays empty.
  void AddOptionsTo(tVisibleOptions& list, float start, float length);
  // The visible option nearest to the dial position (the first wins ties),
  // its position shifted by a period where that is nearer; -1 for none.
  std::int32_t FindNearestTarget(float& position) const;
  void UpdateDialPosToReference(std::int32_t optionIndex, float value, const Jy::Point2_float& point);

  GUI::cGUITouchInputHandler& GetTouchMember() { return mTouch; }
  eState GetState() const { return mState; }
  float GetPosition() const { return mPosition; }
  float GetPeriod() const { return mPeriod; }
  float GetDialLength() const { return mDialLength; }
  std::int32_t GetTargetIndex() const { return mTargetIndex; }
  const tVisibleOptions& GetVisibleOptions() const { return mVisible; }
  const cSmoothScroller& GetScroller() const { return mScroller; }
  bool IsTouchSwitching() const { return mTouchSwitching; }

 protected:
  bool HasOptions() const { return GetOptionNum() > 0; }
  bool AreaHoldsTouch() const { return mTouch.IsProcessing(); }
  bool AreaTouchMoved() const { return mTouch.IsProcessing() && mTouch.IsDragging(); }
  float AlongAxis(const Jy::Point2_float& p) const { return mAxis == kAxisHorizontal ? p.x : p.y; }
  float AreaLength() const;
  // The steps every switch takes once its scroller has arrived.
  void FinishArrival();
  void RemoveVisibleOptions(std::int32_t from, std::int32_t count);
  void AddVisibleOptionTo(tVisibleOptions& list, std::int32_t optionIndex, std::int32_t cycle);
  void AddVisibleOption(std::int32_t optionIndex, float relativePosition, std::int32_t cycle,
                        float dialPosition);
  std::int32_t NearestOptionIndex() const;

  eState mState = kIdle;
  eAxis mAxis = kAxisBoth;
  std::int32_t mTouchFilterOverride = -1;
  cGUITouchAreaBase::eTypes mTouchType = cGUITouchAreaBase::kTypeRelative;
  cGUIJYMovieNodeOwner mArea;
  float mDialLength = 0.0f;
  float mPosition = 0.0f;
  float mReferencePosition = 0.0f;
  float mPeriod = 0.0f;
  bool mFirstActivation = false;
  bool mButtonStep = false;
  bool mTouchLock = false;
  bool mTouchSwitching = false;
  float mArrivalTolerance = 1e-4f;
  std::int32_t mTargetIndex = -1;
  float mButtonSpeed = 0.0f;
  cDialSwitchBaseComponent* mLinked = nullptr;
  tVisibleOptions mVisible;
  tVisibleOptions mScratch;
  cSmoothScroller mScroller;
};

// A name for dials that show no more than the base does.
class cDialSwitchComponent : public cDialSwitchBaseComponent {
  RTI_DECLARE_ABSTRACT_CLASS(cDialSwitchComponent)

 public:
  using cDialSwitchBaseComponent::cDialSwitchBaseComponent;
};

// The same machine with the band clamped between two end positions instead
// of wrapping.
class cLinearSwitchBaseComponent : public cDialSwitchBaseComponent {
  RTI_DECLARE_ABSTRACT_CLASS(cLinearSwitchBaseComponent)

 public:
  using cDialSwitchBaseComponent::cDialSwitchBaseComponent;

  void StartButtonSwitch(float speed) override;
  void StepButtonSwitch(std::int32_t optionIndex) override;
  void FinishTouchSwitch() override;
  void UpdateDialAnim(const Jy::Point2_float& point) override;
  void UpdateSwitchAnim(float dt) override;
  void UpdateFlickSwitch(float dt) override { UpdateSwitchAnim(dt); }

 protected:
  float ClampTarget(float value) const;

  float mMinTarget = 0.0f;
  float mMinPosition = 0.0f;
  float mMaxTarget = 0.0f;
  float mMaxPosition = 0.0f;
  std::int8_t mMinIndex = 0;
  std::int8_t mMaxIndex = 0;
};
