#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "gui/components/BasicGUIComponent.h"
#include "gui/input/GUITouchButton.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Matrix.h"
#include "jy/core/String.h"
#include "jy/core/Tuple.h"
#include "jy/core/Ucs2.h"
#include "menu/LOMAutoNavInterface.h"
#include "menu/widgets/ButtonSet.h"
#include "menu/widgets/MenuTextKey.h"

// The menu's text button whose caption, tooltip, icon, start delay and
// enabled state scripts set ("SetCaption", "SetTooltip", "SetIcon",
// "SetAnimDelay", "Enable", "Disable"). It stays hidden until its start
// delay has passed, then plays "in"; a disabled one shows its caption at
// alpha 0.4 and its "Saturation" material grey. An optional "Selection"
// node is shown while the button has the focus.
//
// Animation states: 0 waiting for the delay, 1 clip playing, 2 idle.
class cMenuButtonComponent : public cBasicNavComponent {
  RTI_DECLARE_CLASS(cMenuButtonComponent)

 public:
  enum eAnimState : std::int32_t { kWaiting = 0, kPlaying = 1, kIdle = 2 };
  // A delay at or below this shows the button at once, without "in".
  static constexpr float kNoDelay = -0.5f;
  // Made by class name: shown at once until a script or owner sets one.
  static constexpr float kDefaultDelay = -1.0f;
  static constexpr float kEnabledAlpha = 1.0f;
  static constexpr float kDisabledAlpha = 0.4f;
  static constexpr float kMinimumFontSize = 12.0f;

  cMenuButtonComponent(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                       const Jy::PureString& path, std::int32_t id, float delay,
                       cGUIJYMovieNodeOwner* creatorOwner, bool activatedWithGroup);
  cMenuButtonComponent();

  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void Disable() override;
  void Enable() override;
  void SetupNodes() override;
  Jy::PureUcs2 GetTooltip() override;
  Jy::PureString GetDMDClip() const override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnFocused() override;
  void OnFocusLost() override;
  void OnTouchEnter(std::int32_t touchId) override;
  void OnTouchLeave(std::int32_t touchId) override;
  void OnGesture(GUI::sGestureData& gesture) override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override;

  // False (nothing stored) for a key longer than 64 characters. An active
  // button shows the key's text at once; an inactive one at its next
  // Activate.
  bool SetCaption(const Jy::PureString& key);
  // Shows the text as it is; with clearKey, the stored key is dropped so
  // that Activate keeps the text.
  void SetCaption(const Jy::PureUcs2& text, bool clearKey);
  bool SetTooltipKey(const Jy::PureString& key);
  void SetIcon(bool show);
  void SetSaturation(float saturation);
  void SetAnimDelay(float delay) { mAnimDelay = delay; }

  void StartTooltip();
  void UpdateTooltip(float dt);
  void FinishTooltip();

  std::int32_t GetAnimState() const { return mAnimState; }
  float GetAnimDelay() const { return mAnimDelay; }
  Jy::PureString GetCaptionKey() const { return mCaptionKey.View(); }
  Jy::PureString GetTooltipKey() const { return mTooltipKey.View(); }
  std::int8_t GetTooltipState() const { return mTooltipState; }
  cGUIJYMovieNodeOwner* GetCreatorOwner() const { return mCreatorOwner; }
  const cGUIJYMovieNodeOwner& GetCaptionNode() const { return mCaption; }
  const cGUIJYMovieNodeOwner& GetSaturationNode() const { return mSaturation; }
  const cGUIJYMovieNodeOwner& GetSelectionNode() const { return mSelection; }
  cLOMAutoNavInterfaceBase& GetAutoNav() { return mAutoNav; }

  // The navigation interface's place: the caption shown.
  Jy::Matrix_float GetAreaWorldMatrix();
  Jy::Point2_float GetAreaSize() const;

 private:
  // The text node that stands for the button: "CaptionForIcon" while it is
  // bound and shown, else "Caption".
  const cGUIJYMovieNodeOwner& ShownCaption() const;
  void SetCaptionAlpha(float alpha) const;
  void SetCaptionSelected(bool selected) const;
  void PlayClip(const char* name) const;
  void PoseAt(const char* name, bool end);
  bool MovieShown() const;

  cMenuTextKey mCaptionKey;
  cMenuTextKey mTooltipKey;
  cGUIJYMovieNodeOwner mCaptionForIcon;
  cGUIJYMovieNodeOwner mCaption;
  cGUIJYMovieNodeOwner mArea;
  cGUIJYMovieNodeOwner mTouchArea;
  cGUIJYMovieNodeOwner mBtn;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mData;
  cGUIJYMovieNodeOwner mSaturation;
  cGUIJYMovieNodeOwner mTooltip;
  cGUIJYMovieNodeOwner mTooltipAnim;
  cGUIJYMovieNodeOwner mIcon;
  cGUIJYMovieNodeOwner mSelection;
  cGUIJYMovieNodeOwner* mCreatorOwner = nullptr;
  std::int32_t mAnimState = kIdle;
  std::int32_t mClip = -1;
  float mDelayCountdown = 0.0f;
  float mAnimDelay = kDefaultDelay;
  float mTooltipCountdown = 0.0f;
  std::int8_t mTooltipState = 0;
  tLOMAutoNavInterface<cMenuButtonComponent> mAutoNav;
};

// The flat menu button: the same staggered in animation on "Caption",
// "Area", "Anim" and "Icon", an out clip before it hides, and the gamepad
// that pressed it. No script functions.
//
// States: 0 waiting for the delay, 1 in clip, 2 idle, 32 out clip, 33 out
// done, 64 waiting to hide, 65 hidden.
class cMETROMenuButtonComponent : public cBasicNavComponent {
  RTI_DECLARE_CLASS(cMETROMenuButtonComponent)

 public:
  enum eAnimState : std::int32_t {
    kWaiting = 0,
    kIn = 1,
    kIdle = 2,
    kOut = 32,
    kOutDone = 33,
    kWaitingToHide = 64,
    kHidden = 65,
  };

  cMETROMenuButtonComponent();

  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void Disable() override;
  void Enable() override;
  void SetupNodes() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnFocused() override;
  void OnFocusLost() override;
  void OnTouchEnter(std::int32_t touchId) override;
  void OnTouchLeave(std::int32_t touchId) override;
  void OnGesture(GUI::sGestureData& gesture) override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override;

  void SetAnimDelay(float delay) { mAnimDelay = delay; }
  cGUIJYTexture& GetIconTexture() { return mIconTexture; }
  std::int32_t GetAnimState() const { return mAnimState; }
  float GetDelayCountdown() const { return mDelayCountdown; }
  // The gamepad of the last confirm press; -1 after a tap.
  std::int32_t GetPressingDevice() const { return mPressingDevice; }
  cLOMAutoNavInterfaceBase& GetAutoNav() { return mAutoNav; }

  Jy::Matrix_float GetAreaWorldMatrix();
  Jy::Point2_float GetAreaSize() const;

 private:
  void PlayClip(const char* name, bool loop) const;
  bool NodeVisible() const;

  cGUIJYMovieNodeOwner mCaption;
  cGUIJYMovieNodeOwner mArea;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mIcon;
  cGUIJYTexture mIconTexture;
  std::int32_t mAnimState = kHidden;
  float mAnimDelay = cMenuButtonComponent::kDefaultDelay;
  float mDelayCountdown = -1.0f;
  std::int32_t mPressingDevice = -1;
  tLOMAutoNavInterface<cMETROMenuButtonComponent> mAutoNav;
};

// The menu set's plain button: "Anim" clip 0 while focused, clip 1
// otherwise; every click plays its press sound.
class cMenuSetButtonComponent : public cMenuSetBasicComponent {
  RTI_DECLARE_CLASS(cMenuSetButtonComponent)

 public:
  cMenuSetButtonComponent();

  void Activate() override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;
  void OnFocused() override;
  void OnFocusLost() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnGesture(GUI::sGestureData& gesture) override;

  // A GUI sound id; -1 (made by class name) plays nothing.
  std::int32_t mPressSound = -1;
  cLOMAutoNavInterfaceBase& GetAutoNav() { return mAutoNav; }

 private:
  void PlayPressSound() const;

  cGUIJYMovieNodeOwner mAnim;
  tLOMAutoNavInterface<cMenuSetButtonComponent> mAutoNav;
};

class cMenuSetChooserBaseComponent;

// The chooser's touch buttons report their clicks to it.
template <class C>
class tSimpleGUITouchButtonTarget : public cGUIBasicTouchButton::cGUITouchButtonTarget {
 public:
  explicit tSimpleGUITouchButtonTarget(C* owner) : mOwner(owner) {}
  void OnClick(std::int32_t id) override { mOwner->OnClicked(id); }
  bool IsEnabled() const override { return true; }
  void OnTouchOver(std::int32_t, std::int32_t) override {}
  void OnTouchLeave(std::int32_t, std::int32_t) override {}

 private:
  C* mOwner;
};

// A menu-set option stepped through a list: the confirm button and the
// next button step forwards, the previous button backwards, each step
// wrapping; the "Name" display fades out over five updates, shows the new
// option and fades in over five more. Raises 4 when the option changes.
class cMenuSetChooserBaseComponent : public cMenuSetBasicComponent {
  RTI_DECLARE_ABSTRACT_CLASS(cMenuSetChooserBaseComponent)

 public:
  enum eFade : std::int32_t { kSteady = 0, kFadingOut = 1, kFadingIn = 2 };
  static constexpr float kFadeStep = 0.2f;
  // A fade of 1.0 takes five steps each way.
  static constexpr float kFadeSlack = 1e-5f;

  cMenuSetChooserBaseComponent();
  ~cMenuSetChooserBaseComponent() override;

  void PostInitialize() override;
  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;
  void OnFocused() override;
  void OnFocusLost() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override;
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGesture(GUI::sGestureData& gesture) override;

  // Shows the selected option; fades the option display; places it.
  virtual void SetOption() = 0;
  virtual void SetOptionAlpha(float alpha) = 0;
  virtual void SetOptionPos() = 0;

  // Wraps the index into the list; an active chooser starts its fade and
  // raises 4 when the option changes, an inactive one only stores it.
  void SetSelected(std::int32_t index);
  void OnClicked(std::int32_t id);

  void AddOption(const Jy::PureString& key);
  void ClearOptions() { mOptions.removeAll(); }
  std::int32_t GetOptionCount() const { return mOptions.count; }
  // The selected option's key; empty without one.
  Jy::PureString GetSelectedOption() const;
  std::int32_t GetSelected() const { return mSelected; }
  std::int32_t GetFadeState() const { return mFade; }
  float GetOptionAlpha() const { return mAlpha; }
  const cGUIJYMovieNodeOwner& GetNameNode() const { return mName; }

  // Button ids that step; -1 (made by class name) matches no button.
  std::int32_t mNextButton = -1;
  std::int32_t mPrevButton = -1;

 protected:
  cGUIJYMovieNodeOwner mName;
  cGUIJYMovieNodeOwner mAnim;
  tSimpleGUITouchButtonTarget<cMenuSetChooserBaseComponent> mTarget;
  // Created by subclasses that draw touch buttons; owned.
  GUI::cGUITouchInputHandler* mPrevTouch = nullptr;
  GUI::cGUITouchInputHandler* mNextTouch = nullptr;

 private:
  void Step(std::int32_t delta);

  std::int32_t mFade = kSteady;
  float mAlpha = 1.0f;
  float mTargetAlpha = 1.0f;
  Jy::DynamicArray<Jy::String> mOptions;
  std::int32_t mSelected = -1;
};

// The two-state menu-set switch: option 0 lights "gui_choser_on" of
// "PrevButton", any other that of "NextButton".
class cMenuSetSwitchComponent : public cMenuSetChooserBaseComponent {
  RTI_DECLARE_CLASS(cMenuSetSwitchComponent)

 public:
  cMenuSetSwitchComponent();

  void SetupNodes() override;
  void SetOption() override;
  void SetOptionAlpha(float) override {}
  void SetOptionPos() override {}

  cLOMAutoNavInterfaceBase& GetAutoNav() { return mAutoNav; }
  const cGUIJYMovieNodeOwner& GetPrevButton() const { return mPrevButtonNode; }
  const cGUIJYMovieNodeOwner& GetNextButton() const { return mNextButtonNode; }

 private:
  cGUIJYMovieNodeOwner mPrevButtonNode;
  cGUIJYMovieNodeOwner mNextButtonNode;
  tLOMAutoNavInterface<cMenuSetSwitchComponent> mAutoNav;
};
