#pragma once

#include <cstdint>

#include "gui/components/BasicGUIComponent.h"
#include "gui/components/ScrollBar.h"
#include "gui/components/SmoothScroller.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchArea.h"
#include "jy/core/Ucs2.h"

class cScrollableTextComponent;

// The scrollable text's touch member: its scroll area, telling the
// component of touch enter and gestures.
class cScrollableTextTouchArea : public cGUITouchArea {
 public:
  explicit cScrollableTextTouchArea(GUI::cGUIComponent* owner) : mOwner(owner) {}
  void OnTouchEnter(std::int32_t touchId) override;
  void OnGesture(GUI::sGestureData& gesture) override;

 private:
  GUI::cGUIComponent* mOwner;
};

// A text longer than its clip area that scrolls with the finger (coasting
// on after a flick), with held buttons or with scroll steps, and can drive
// a scroll bar. The text node's "Text", the "ClipArea" whose fade ramps
// clip it and the "ScrollArea" that takes the finger lie below the
// component's node.
class cScrollableTextComponent : public tBasicNavComponent<cScrollableTextTouchArea> {
  RTI_DECLARE_CLASS(cScrollableTextComponent)

 public:
  struct sDescriptor {
    std::int32_t downButton = GUI::eButton::down;
    std::int32_t upButton = GUI::eButton::up;
    // Units per second while a button is held.
    float buttonScrollSpeed = 3.0f;
    // The clip and scroll areas come through Init instead of by name.
    bool externalAreas = false;
  };
  enum eState : std::int8_t { kIdle = 0, kDragging = 1, kButtonScrolling = 2, kCoasting = 3 };
  enum eDirection : std::int16_t { kNone = 0, kTowardStart = 1, kTowardEnd = 2 };
  // The working copy of a text; longer texts are cut (logged once).
  static constexpr std::int32_t kMaxCharacters = 2048;
  // Texts within this of the clip height are not scrolled.
  static constexpr float kOverflowSlack = 0.05f;

  cScrollableTextComponent();
  cScrollableTextComponent(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                           const Jy::PureString& path, const sDescriptor& descriptor, std::int32_t id);

  void PostInitialize() override;
  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetMovie(const Jy::SharedPointer<cGUIJYMovie>& movie) override;
  void SetupNodes() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnFocused() override;
  void OnFocusLost() override { ClearFlags(kFlagFocused); }
  void OnTouchEnter(std::int32_t) override {}
  void OnTouchLeave(std::int32_t) override {}
  void OnGesture(GUI::sGestureData& gesture) override;
  // The touch's ray meets the scroll area.
  bool CheckTouch(const GUI::sTouchEventData& event) const override;

  void Init(const cGUIJYMovieNodeOwner& clip, const cGUIJYMovieNodeOwner& scroll);
  // An alignment of 0 takes the text node's own.
  void SetText(const Jy::PureUcs2& text, std::int32_t horizontal, std::int32_t vertical);
  // The text of a string-table key.
  void SetText(const Jy::PureString& key, std::int32_t horizontal, std::int32_t vertical);
  // The text moved up by `offset` from its top position, clipped again.
  void SetTextOffset(float offset);

  // The scroll bar's target.
  void ScrollBar_SetScrollPos(float position) { SetTextOffset(Clamp01(position) * mRange); }
  float ScrollBar_GetScrollPos() const;
  float ScrollBar_GetScrollRangeSize() const;
  bool ScrollBar_IsEnabled() const { return mReady; }
  void ScrollBar_OnNext() { Nudge(0.4f); }
  void ScrollBar_OnPrev() { Nudge(-0.4f); }
  cGUIScrollBar::cScrollableInterface* GetScrollBarTarget() { return &mScrollTarget; }

  bool IsReady() const { return mReady; }
  float GetRange() const { return mRange; }
  float GetOffset() const { return mOffset; }
  eState GetState() const { return mState; }
  const cSmoothScroller& GetScroller() const { return mScroller; }
  GUI::cGUITouchInputHandler& GetTouchMember() { return mTouch; }

 private:
  static float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
  float ClipHeight() const;
  float ScrollAreaHeight() const { return mTouch.GetAreaHeight(); }
  void BindTouchArea();
  void StartDrag();
  void UpdateTouchScroll();
  void FinishTouchScroll();
  void UpdateButtonScroll(float dt);
  void EndButtonScroll();
  void StartCoasting(float velocity);
  void Advance(float dt);
  void UpdateScroll(float dt);
  void Nudge(float by);

  cGUIJYMovieNodeOwner mText;
  cGUIJYMovieNodeOwner mClipArea;
  cGUIJYMovieNodeOwner mScrollArea;
  sDescriptor mDescriptor;
  eDirection mButtonDirection = kNone;
  bool mButtonHeld = false;
  std::int32_t mHeldButton = -1;
  float mRange = 0.0f;
  bool mReady = false;
  eState mState = kIdle;
  float mDragOffset = 0.0f;
  float mLastTouchY = 0.0f;
  float mOffset = 0.0f;
  cSmoothScroller mScroller;
  tBasicScrollBarTarget<cScrollableTextComponent> mScrollTarget{this};
};
