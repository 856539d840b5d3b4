#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "gui/components/BasicGUIComponent.h"
#include "gui/components/ScrollBar.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"

// What a paged panel tells its page indicator, whichever kind it is: the
// owner makes the indicator by class name and talks to it only through this.
class cIndicatorInterface {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cIndicatorInterface)

 public:
  virtual ~cIndicatorInterface() = default;
  virtual void Activate() = 0;
  virtual void Deactivated() = 0;
  // The page count (its low 8 bits).
  virtual void SetSize(std::int32_t count) = 0;
  virtual void SetLoading(bool loading) = 0;
  // -1 selects no page.
  virtual void SetSelected(std::int32_t index) = 0;
  // Follows a scroll: position / range is the fraction of the strip.
  virtual void SetPosition(float position, float range) = 0;
  virtual void OnScrollFinished() = 0;
  // The smallest highlight width.
  virtual void SetSizeLimit(float limit) = 0;
};

// The interface of one indicator class C, forwarding to it.
template <class C>
class tIndicatorInterface : public cIndicatorInterface {
 public:
  explicit tIndicatorInterface(C* owner) : mOwner(owner) {}
  void Activate() override { mOwner->Activate(); }
  void Deactivated() override { mOwner->Deactivated(); }
  void SetSize(std::int32_t count) override { mOwner->SetSize(static_cast<std::uint8_t>(count & 0xff)); }
  void SetLoading(bool loading) override;
  void SetSelected(std::int32_t index) override { mOwner->SetSelected(static_cast<std::int8_t>(index)); }
  void SetPosition(float position, float range) override;
  void OnScrollFinished() override;
  void SetSizeLimit(float limit) override;

 private:
  C* mOwner;
};

// A highlight ("Indicator") sliding over a row of page slots ("Area"); it
// disappears and appears again at a new page ("Anim" clips 0 appear, 1
// idle loop, 2 disappear) and follows a scroll with its width set through
// "SizeAnim". One page needs no indicator: it hides.
//
// States: 0 idle, 1 disappearing before a move, 2 appearing after it, 3
// following a scroll.
class cIndicatorHandlerComponent : public cBasicGUIComponent {
  RTI_DECLARE_CLASS(cIndicatorHandlerComponent)

 public:
  enum eState : std::uint8_t { kIdle = 0, kDisappearing = 1, kAppearing = 2, kFollowing = 3 };
  static constexpr float kDefaultSizeLimit = 0.34f;

  cIndicatorHandlerComponent();

  void PostInitialize() override;
  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;

  void SetSize(std::uint8_t count);
  void SetSelected(std::int8_t index);
  void SetPosition(float position, float range);
  void OnScrollFinished();
  void OnSizeChanged();
  void SetIndicatorPosSize();
  void SetSizeLimit(float limit) { mSizeLimit = limit; }

  std::uint8_t GetSize() const { return mCount; }
  std::int8_t GetSelected() const { return mSelected; }
  std::uint8_t GetState() const { return mState; }
  cIndicatorInterface& GetIndicatorInterface() { return mInterface; }
  const cGUIJYMovieNodeOwner& GetIndicator() const { return mIndicator; }

 private:
  static cObjectPtr InterfaceOf(cObjectPtr object);
  float AreaWidth() const;
  // The highlight's offset along the strip from its centre.
  void PlaceIndicator(float x) const;
  void SetWidth(float width) const;

  cGUIJYMovieNodeOwner mArea;
  cGUIJYMovieNodeOwner mIndicator;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mSizeAnim;
  std::uint8_t mCount = 0;
  std::int8_t mSelected = -1;
  std::uint8_t mState = kIdle;
  float mSizeLimit = kDefaultSizeLimit;
  tIndicatorInterface<cIndicatorHandlerComponent> mInterface{this};
};

// A highlight arc ("Indicator") turning around a circle to the selected
// page, and a loading animation ("Loading") shown instead while loading.
//
// States: 0 idle, 1 loading shows up, 2 loading loop, 3 loading goes away.
class cCircleIndicatorHandlerComponent : public cBasicGUIComponent {
  RTI_DECLARE_CLASS(cCircleIndicatorHandlerComponent)

 public:
  enum eState : std::int32_t { kIdle = 0, kLoadingStarts = 1, kLoading = 2, kLoadingEnds = 3 };

  cCircleIndicatorHandlerComponent();

  void PostInitialize() override;
  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override { ClearFlags(kFlagActive); }
  void Deactivated() override { ClearFlags(kFlagActive); }
  void SetupNodes() override;

  void SetSize(std::uint8_t count);
  void SetSelected(std::int8_t index);
  void SetLoading(bool loading);
  void SetIndicatorPosSize();
  // The arc turned to that angle (degrees, clockwise seen from the front).
  void SetIndicatorPos(float degrees);

  std::uint8_t GetSize() const { return mCount; }
  std::int8_t GetSelected() const { return mSelected; }
  std::int32_t GetState() const { return mState; }
  bool IsActive() const { return HasFlags(kFlagActive); }
  cIndicatorInterface& GetIndicatorInterface() { return mInterface; }
  const cGUIJYMovieNodeOwner& GetIndicator() const { return mIndicator; }
  const cGUIJYMovieNodeOwner& GetIndicatorAnim() const { return mIndicatorAnim; }
  const cGUIJYMovieNodeOwner& GetLoading() const { return mLoading; }
  const cGUIJYMovieNodeOwner& GetLoadingAnim() const { return mLoadingAnim; }

 private:
  static cObjectPtr InterfaceOf(cObjectPtr object);

  cGUIJYMovieNodeOwner mIndicator;
  cGUIJYMovieNodeOwner mIndicatorAnim;
  cGUIJYMovieNodeOwner mLoading;
  cGUIJYMovieNodeOwner mLoadingAnim;
  std::uint8_t mCount = 0;
  std::int8_t mSelected = -1;
  std::int32_t mState = kIdle;
  bool mLoadingOn = false;
  tIndicatorInterface<cCircleIndicatorHandlerComponent> mInterface{this};
};

// A vertical scroll bar whose thumb is the indicator highlight: its length
// ("SizeAnim") shows the visible share of the target, from 0.5 to 5.
class cMETROScrollBarComponent : public cGUIScrollBar {
  RTI_DECLARE_CLASS(cMETROScrollBarComponent)

 public:
  static constexpr float kShortestThumb = 0.5f;
  static constexpr float kLongestThumb = 5.0f;

  cMETROScrollBarComponent() = default;

  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;
  void SetTarget(cScrollableInterface* target) override;
  using cGUIScrollBar::Disable;
  using cGUIScrollBar::Enable;
  void Enable(bool immediate) override;
  void Disable(bool immediate) override;
  void SetScrollPos(float position) override;
  float GetTouchPosFromArea() const override;
  // 0 puts the thumb's top at the bar's top, range its bottom at the bottom.
  void SetPosition(float position, float range);

  float GetThumbLength() const { return mThumbLength; }
  const cGUIJYMovieNodeOwner& GetIndicator() const { return mIndicator; }

 private:
  cGUIJYMovieNodeOwner mArea;
  cGUIJYMovieNodeOwner mIndicator;
  cGUIJYMovieNodeOwner mIndicatorAnim;
  cGUIJYMovieNodeOwner mSizeAnim;
  float mLastPosition = 0.0f;
  float mThumbLength = 0.0f;
};
