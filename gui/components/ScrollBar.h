#pragma once

#include <cstdint>

#include "gui/components/BasicGUIComponent.h"
#include "gui/input/GUITouchArea.h"
#include "gui/input/GUITouchButton.h"

// The scroll bar's touch member: the bar's touch rectangle, read as a raw
// position along it.
class cGUIScrollBarTouchArea : public cGUITouchArea {};

// A thumb on a bar that shows and sets the position of any scrollable
// target; the thumb can be dragged, and subclasses may add two step
// buttons. While active the bar enables and disables itself as the target
// has something to scroll or not.
class cGUIScrollBar : public tBasicTouchComponent<cGUIScrollBarTouchArea> {
  RTI_DECLARE_CLASS(cGUIScrollBar)

 public:
  // What a scroll bar drives.
  class cScrollableInterface {
   public:
    virtual ~cScrollableInterface() = default;
    // 0 the start, 1 the end.
    virtual void SetScrollPos(float position) = 0;
    virtual float GetScrollPos() const = 0;
    // The content's size over the visible size.
    virtual float GetScrollRangeSize() const = 0;
    // There is something to scroll.
    virtual bool IsEnabled() const = 0;
    virtual void OnNext() = 0;
    virtual void OnPrev() = 0;
  };

  // Flag bits beside the component's.
  static constexpr std::uint32_t kFlagEnabled = 1u << 5;
  static constexpr std::uint32_t kFlagAnimOnDeactivate = 1u << 6;

  cGUIScrollBar() = default;
  cGUIScrollBar(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                const Jy::PureString& path, std::int32_t id);
  ~cGUIScrollBar() override;

  void PostInitialize() override;
  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetMovie(const Jy::SharedPointer<cGUIJYMovie>& movie) override;
  void SetupNodes() override;
  void OnGesture(GUI::sGestureData&) override {}
  bool CheckTouch(const GUI::sTouchEventData& event) const override { return mTouchArea.CheckTouch(event); }

  void AddTo(GUI::cGUITouchHandler* handler) override;
  // Not owned; null disables an enabled bar at once.
  virtual void SetTarget(cScrollableInterface* target);
  using cBasicGUIComponent::Disable;
  using cBasicGUIComponent::Enable;
  virtual void Enable(bool immediate);
  virtual void Disable(bool immediate);
  // 0 puts the thumb at the bar's top end, 1 at its bottom end.
  virtual void SetScrollPos(float position);
  virtual float GetTouchPosFromArea() const;
  virtual void OnClicked(std::int32_t buttonId);
  virtual bool IsButtonTouchEnabled() const;

  void SetPlayAnimOnDeactivate(bool on) {
    if (on)
      SetFlags(kFlagAnimOnDeactivate);
    else
      ClearFlags(kFlagAnimOnDeactivate);
  }
  bool IsEnabled() const { return HasFlags(kFlagEnabled); }
  bool IsDragging() const { return mDragState == 1; }
  GUI::cGUITouchInputHandler& GetTouchMember() { return mTouchArea; }
  const cGUIJYMovieNodeOwner& GetThumb() const { return mThumb; }

 protected:
  // The step buttons forward their clicks to the bar.
  class cTouchButtonInterface : public cGUIBasicTouchButton::cGUITouchButtonTarget {
   public:
    explicit cTouchButtonInterface(cGUIScrollBar* bar) : mBar(bar) {}
    void OnClick(std::int32_t buttonId) override { mBar->OnClicked(buttonId); }
    bool IsEnabled() const override { return mBar->IsButtonTouchEnabled(); }
    void OnTouchOver(std::int32_t, std::int32_t) override {}
    void OnTouchLeave(std::int32_t, std::int32_t) override {}

   private:
    cGUIScrollBar* mBar;
  };

  void BindTouchArea();
  void SetButtonsActive(bool active);
  void ShowButtons(bool shown);
  void FollowTarget();

  cGUIJYMovieNodeOwner mThumb;
  cGUIJYMovieNodeOwner mBar;
  cGUIJYMovieNodeOwner mBarTouch;
  cGUIJYMovieNodeOwner mBG;
  cGUIJYMovieNodeOwner mAnim;
  cScrollableInterface* mTarget = nullptr;
  std::int32_t mDragState = 0;
  cGUITouchAreaBase::eFilters mTouchFilter = cGUITouchAreaBase::kFilterVertical;
  // Set by subclasses; owned.
  cGUIAnimatedTouchButton* mButtons[2] = {nullptr, nullptr};
  cTouchButtonInterface mButtonTarget{this};
};

// A scroll bar whose thumb moves through the "PosAnim" animation.
class cGUIAnimatedScrollBar : public cGUIScrollBar {
  RTI_DECLARE_CLASS(cGUIAnimatedScrollBar)

 public:
  using cGUIScrollBar::cGUIScrollBar;

  void SetupNodes() override;
  void SetScrollPos(float position) override;

 protected:
  cGUIJYMovieNodeOwner mPosAnim;
};

// A scroll-bar target that forwards to its component's ScrollBar_* calls.
template <class T>
class tBasicScrollBarTarget : public cGUIScrollBar::cScrollableInterface {
 public:
  explicit tBasicScrollBarTarget(T* owner) : mOwner(owner) {}
  void SetScrollPos(float position) override { mOwner->ScrollBar_SetScrollPos(position); }
  float GetScrollPos() const override { return mOwner->ScrollBar_GetScrollPos(); }
  float GetScrollRangeSize() const override { return mOwner->ScrollBar_GetScrollRangeSize(); }
  bool IsEnabled() const override { return mOwner->ScrollBar_IsEnabled(); }
  void OnNext() override { mOwner->ScrollBar_OnNext(); }
  void OnPrev() override { mOwner->ScrollBar_OnPrev(); }

 private:
  T* mOwner;
};
