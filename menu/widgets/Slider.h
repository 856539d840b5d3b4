#pragma once

#include <cstdint>

#include "gui/components/BasicGUIComponent.h"
#include "gui/input/GUITouchArea.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/Matrix.h"
#include "jy/core/String.h"
#include "jy/core/Tuple.h"
#include "menu/LOMAutoNavInterface.h"
#include "menu/widgets/ButtonSet.h"

// The slide area of a slider: it gives touches and gestures the ray of the
// slider's movie camera and tells the slider of fingers and gestures.
class cGUISliderTouchArea : public cGUITouchArea {
 public:
  explicit cGUISliderTouchArea(GUI::cGUIComponent* owner) : mOwner(owner) {}

  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGesture(GUI::sGestureData& gesture) override;
  void OnTouchEnter(std::int32_t touchId) override;
  void OnTouchLeave(std::int32_t touchId) override;

 private:
  GUI::cGUIComponent* mOwner;
};

// What both sliders share: a value from 0 to 1 stepped once per update
// while a step button is held, and the drag position mapped to a value
// with a dead margin at each end.
class cSliderSlide {
 public:
  enum eDirection : std::int16_t { kNone = 0, kUp = 1, kDown = 2 };

  // A held event of a step button: starts a slide, or keeps the running
  // one going. True when it started or kept one.
  bool Hold(std::int32_t button, std::int32_t upButton, std::int32_t downButton);
  // One update: the signed step to take (0 for none), and whether a slide
  // ended (the button was let go).
  float Take(float step, bool& ended);
  void Clear();
  bool IsRunning() const { return mDirection != kNone; }

  // A place along the area (0 to 1) as a value: within `margin` of an end
  // it is that end, in between it is spread over the rest.
  static float FromPlace(float place, float margin);

 private:
  std::int16_t mDirection = kNone;
  bool mPending = false;
  std::int32_t mHeldButton = -1;
};

// A value between 0 and 1 shown by the time of "ScrollAnim" and changed by
// dragging on "SlideArea", by holding the step buttons (one step per
// update) or by the wheel. Reports 4 on every change, 5 when a change is
// finished (the drag or the held button let go, 0.3 s after the last wheel
// step) and 1 on focus.
//
// States: -1 hidden, 0 waiting for the delay, 1 "in" playing, 2 idle, 3
// dragging, 5 "out" playing.
class cGUISlider : public tBasicNavComponent<cGUISliderTouchArea> {
  RTI_DECLARE_CLASS(cGUISlider)

 public:
  struct sDescriptor {
    std::int16_t stepUpButton = 5;
    std::int16_t stepDownButton = 6;
    float step = 0.01f;
    // Of the slide area at each end that maps to 0 or 1.
    float endMargin = 0.0f;
    std::int16_t touchFilter = cGUITouchAreaBase::kFilterHorizontal;
    std::uint8_t reverse = 0;
  };
  enum eState : std::int32_t {
    kHidden = -1,
    kWaiting = 0,
    kAnimatingIn = 1,
    kIdle = 2,
    kDragging = 3,
    kAnimatingOut = 5,
  };
  static constexpr float kDisabledAlpha = 0.4f;
  static constexpr float kNoDelay = -0.5f;
  // After the last wheel step, the change counts as finished.
  static constexpr float kSettleTime = 0.3f;
  static constexpr float kWheelFactor = 3.0f;

  cGUISlider(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
             const Jy::PureString& path, const sDescriptor& descriptor, std::int32_t id, float delay);
  cGUISlider();

  void Initialize() override { mValue = 0.0f; }
  void PostInitialize() override;
  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void Disable() override;
  void Enable() override;
  void SetMovie(const Jy::SharedPointer<cGUIJYMovie>& movie) override;
  void SetupNodes() override;
  Jy::PureUcs2 GetTooltip() override;
  Jy::PureString GetDMDClip() const override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnFocused() override;
  void OnFocusLost() override;
  void OnGesture(GUI::sGestureData& gesture) override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override { return mTouch.CheckTouch(event); }
  void AddTo(GUI::cGUITouchHandler* handler) {
    if (handler != nullptr) handler->AddEventHandler(&mTouch);
  }

  // Clamped to 0..1; no event, shown at the next idle update.
  void SetValue(float value);
  // Clamped, shown at once, event 4.
  void SetValue_(float value);
  float GetValue() const { return mValue; }
  std::int32_t GetState() const { return mState; }
  const sDescriptor& GetDescriptor() const { return mDescriptor; }
  // Of the slide area at each end that maps to 0 or 1.
  void SetEndMargin(float margin) { mDescriptor.endMargin = margin; }
  void SetDelay(float delay) { mDelay = delay; }
  GUI::cGUITouchInputHandler& GetTouchMember() { return mTouch; }
  cGUISliderTouchArea& GetTouchArea() { return mTouch; }
  cLOMAutoNavInterfaceBase& GetAutoNav() { return mAutoNav; }
  const cGUIJYMovieNodeOwner& GetScrollAnim() const { return mScrollAnim; }
  // The "Caption" rectangle's world matrix and size.
  Jy::Matrix_float GetAreaWorldMatrix() const;
  Jy::Point2_float GetAreaSize() const;

  Jy::EmbeddedString<64> mCaptionKey;
  Jy::EmbeddedString<64> mTooltipKey;

 private:
  static cObjectPtr AutoNavOf(cObjectPtr object);
  void BindTouchArea();
  void ShowValue();
  void SetValueFromArea();
  void StartClip(const char* name) const;

  sDescriptor mDescriptor;
  float mValue = 0.0f;
  std::int32_t mState = kHidden;
  float mTimer = 0.0f;
  float mDelay = 0.0f;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mScrollAnim;
  cGUIJYMovieNodeOwner mCaption;
  cGUIJYMovieNodeOwner mSlideArea;
  cGUIJYMovieNodeOwner mData;
  cSliderSlide mSlide;
  float mSettle = -1.0f;
  tLOMAutoNavInterface<cGUISlider> mAutoNav{this};
};

// The menu sets' slider: a thumb ("Thumb") moved along a bar ("SlideBar"),
// dragged across "SlideArea" or stepped by the held step buttons. Made by
// class name only, with the plain slider's defaults. Reports 4, 5 and 1
// as the plain slider does.
//
// States: -1 hidden, 0 idle, 1 dragging.
class cMenuSetSliderComponent : public cMenuSetBasicComponent {
  RTI_DECLARE_CLASS(cMenuSetSliderComponent)

 public:
  cMenuSetSliderComponent();

  void PostInitialize() override;
  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetMovie(const Jy::SharedPointer<cGUIJYMovie>& movie) override;
  void SetupNodes() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnFocused() override;
  void OnFocusLost() override;
  void AddTo(GUI::cGUITouchHandler* handler) override;

  void SetValue(float value);
  void SetValue_(float value);
  float GetValue() const { return mValue; }
  std::int32_t GetState() const { return mState; }
  cGUISliderTouchArea& GetSlideArea() { return mSlideTouch; }
  const cGUIJYMovieNodeOwner& GetThumb() const { return mThumb; }
  const cGUIJYMovieNodeOwner& GetSlideBar() const { return mSlideBar; }

  cGUISlider::sDescriptor mDescriptor;

 private:
  void PlaceThumb();
  void BindTouchArea();

  float mValue = 0.0f;
  float mShownValue = -1.0f;
  std::int32_t mState = -1;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mCaption;
  cGUIJYMovieNodeOwner mSlideArea;
  cGUIJYMovieNodeOwner mSlideBar;
  cGUIJYMovieNodeOwner mThumb;
  cGUISliderTouchArea mSlideTouch{this};
  cSliderSlide mSlide;
};
