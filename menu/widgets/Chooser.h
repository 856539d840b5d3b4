#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "gui/components/BasicGUIComponent.h"
#include "gui/components/DialSwitch.h"
#include "gui/input/GUITouchButton.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Delegate.h"
#include "jy/core/Matrix.h"
#include "jy/core/String.h"
#include "jy/core/Tuple.h"
#include "jy/core/Ucs2.h"
#include "menu/LOMAutoNavInterface.h"

// The menus' option picker: a name ("Name") and one visible option out of
// a list, stepped with the direction buttons, on-screen arrow buttons
// ("PrevButton", "NextButton") or a step gesture (the wheel). A change fades
// the old option out and the new one in, plays the switch sound and reports
// event 4; gaining the focus reports event 1. Shown and hidden through
// "Anim" with the clips "in" and "out" (optional), "select" and "default".
//
// States: 0 waiting for the show (or hide) delay, 1 "in" playing, 2 idle,
// 3 old option fading out, 4 new option fading in, 5 "out" playing.
class cGUIChooserBase : public cBasicNavComponent {
  RTI_DECLARE_ABSTRACT_CLASS(cGUIChooserBase)

 public:
  // Maps (selected index, signed step, chooser) to the new index.
  using tStepFunction = Jy::Delegate<std::int32_t(std::int32_t, std::int32_t, cGUIChooserBase*)>;

  struct sDescriptor {
    std::int32_t nextButton = 5;
    std::int32_t prevButton = 6;
    tStepFunction step;
    // Clear: the confirm button also steps forwards.
    bool noConfirmStep = false;
  };

  static constexpr std::int32_t kTextCapacity = 64;
  struct sOption {
    // The option's key, or a literal text.
    Jy::EmbeddedUcs2<kTextCapacity> text;
    // The key's string-table index; -1 for a literal text.
    std::int32_t stringIndex = -1;
    std::int32_t data = 0;
  };

  enum eState : std::int32_t {
    kWaiting = 0,
    kAnimatingIn = 1,
    kIdle = 2,
    kFadingOut = 3,
    kFadingIn = 4,
    kAnimatingOut = 5,
  };

  static constexpr float kDisabledAlpha = 0.4f;
  static constexpr float kFadeStep = 0.1f;
  // A delay at or below this shows the chooser at once, without "in".
  static constexpr float kNoDelay = -0.5f;
  // Made by class name: no button matches, and the owner sets the rest.
  static constexpr std::int32_t kNoButton = -1;

  cGUIChooserBase(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                  const Jy::PureString& path, const sDescriptor& descriptor, std::int32_t id, float delay);
  cGUIChooserBase();
  ~cGUIChooserBase() override;

  void Initialize() override {}
  void PostInitialize() override;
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
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGesture(GUI::sGestureData& gesture) override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override;
  virtual void OnFocusChange();
  // Lays out the selected option's text.
  virtual void SetOption() = 0;
  virtual void SetOptionAlpha(float alpha) = 0;
  virtual void SetOptionPos() = 0;

  // The key formatted into the option's text, its string-table index and
  // the caller's value.
  void AddOption(const Jy::PureString& key, std::int32_t data);
  // Wraps by one step only (-1 is the last, n or more the first); while
  // shown and idle or fading another index fades in and reports event 4.
  void SetSelected(std::int32_t index);
  // The first option holding the value; nothing when none does.
  void SetSelectedByData(std::int32_t data);
  // The stored text of a literal option, else the key's localised text;
  // empty outside the list.
  Jy::PureUcs2 GetOptionName(std::int32_t index) const;
  Jy::PureUcs2 GetNameText() const;
  // From the arrow buttons: the next id steps on, the previous one back.
  void OnClicked(std::int32_t id);

  std::int32_t GetSelected() const { return mSelected; }
  std::int32_t GetState() const { return mState; }
  float GetCurrentAlpha() const { return mCurrentAlpha; }
  float GetTargetAlpha() const { return mTargetAlpha; }
  bool IsEnabled() const { return HasFlags(kFlagNavigable); }
  float GetDelay() const { return mDelay; }
  void SetDelay(float delay) { mDelay = delay; }
  const cGUIJYMovieNodeOwner& GetName() const { return mName; }
  cGUITouchButton* GetNextButton() const { return mNextButton; }
  cGUITouchButton* GetPrevButton() const { return mPrevButton; }
  cLOMAutoNavInterfaceBase& GetAutoNav() { return mAutoNav; }
  // The "Name" rectangle's world matrix (brought up to date) and size.
  Jy::Matrix_float GetAreaWorldMatrix() const;
  Jy::Point2_float GetAreaSize() const;

  tStepFunction mStepFunction;
  Jy::DynamicArray<sOption> mOptions;
  Jy::EmbeddedString<kTextCapacity> mNameKey;
  Jy::EmbeddedString<kTextCapacity> mTooltipKey;

 protected:
  // The arrow buttons' target.
  class cButtonTarget : public cGUIBasicTouchButton::cGUITouchButtonTarget {
   public:
    explicit cButtonTarget(cGUIChooserBase* owner) : mOwner(owner) {}
    void OnClick(std::int32_t id) override { mOwner->OnClicked(id); }
    bool IsEnabled() const override { return true; }
    void OnTouchOver(std::int32_t, std::int32_t) override {}
    void OnTouchLeave(std::int32_t, std::int32_t) override {}

   private:
    cGUIChooserBase* mOwner;
  };

  // The selected option's stored text; empty without one.
  Jy::PureUcs2 StoredText() const;
  // The name, localised and upper-cased when the node asks for it.
  void SetupNameText();
  void StartClip(const char* name) const;
  // A step by buttons, arrow buttons or the wheel.
  void Step(std::int32_t step, bool soundFirst);
  void SetArrowButtonsActive(bool active);
  // The name's alpha and colour again (a new text box resets them).
  void RestyleName() const;
  float RectangleWidth() const;
  float RectangleHeight() const;

  std::int32_t mNextButtonId = kNoButton;
  std::int32_t mPrevButtonId = kNoButton;
  std::int32_t mThirdButtonId = kNoButton;
  std::int32_t mState = kIdle;
  float mTimer = 0.0f;
  float mDelay = 0.0f;
  float mCurrentAlpha = 1.0f;
  float mTargetAlpha = 1.0f;
  std::int32_t mSelected = -1;
  cGUIJYMovieNodeOwner mName;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mBtn;
  cGUIJYMovieNodeOwner mData;
  cGUIAnimatedTouchButton* mNextButton = nullptr;
  cGUIAnimatedTouchButton* mPrevButton = nullptr;
  cButtonTarget mButtonTarget{this};
  tLOMAutoNavInterface<cGUIChooserBase> mAutoNav{this};

 private:
  static cObjectPtr AutoNavOf(cObjectPtr object);
};

// Name and localised option side by side on one line ("Option"), with an
// optional top text ("TopText") that pulses between alpha 0.5 and 1.0.
class cGUIChooser : public cGUIChooserBase {
  RTI_DECLARE_CLASS(cGUIChooser)

 public:
  cGUIChooser(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
              const Jy::PureString& path, const sDescriptor& descriptor, std::int32_t id, float delay)
      : cGUIChooserBase(group, movie, path, descriptor, id, delay) {}
  cGUIChooser() = default;

  void PostInitialize() override;
  void Update(float dt) override;
  void SetupNodes() override;
  void OnFocusChange() override;
  void SetOption() override;
  void SetOptionAlpha(float alpha) override;
  void SetOptionPos() override;

  void SetTopTextVisibility(bool visible) { mTopTextVisible = visible; }
  const cGUIJYMovieNodeOwner& GetOption() const { return mOption; }
  const cGUIJYMovieNodeOwner& GetTopText() const { return mTopText; }

 private:
  cGUIJYMovieNodeOwner mOption;
  cGUIJYMovieNodeOwner mTopText;
  float mTopTextClock = 0.0f;
  bool mTopTextVisible = false;
};

// Name above, the option's stored text (not localised) below.
class cMETROChooser : public cGUIChooserBase {
  RTI_DECLARE_CLASS(cMETROChooser)

 public:
  using cGUIChooserBase::cGUIChooserBase;
  cMETROChooser() = default;

  void PostInitialize() override;
  void SetupNodes() override;
  void SetOption() override;
  void SetOptionAlpha(float alpha) override;
  void SetOptionPos() override;

  const cGUIJYMovieNodeOwner& GetOption() const { return mOption; }

 private:
  cGUIJYMovieNodeOwner mOption;
};

// A scrolling horizontal band of option texts on the linear switch: the
// option at the band's left edge is the reference one, shown at full
// alpha, the others at half. A tap on an option settles the band on it. A
// linked switch can drive it (it follows the linked switch's reference
// option by user data). Its owner fills the options before activation;
// without options it shows nothing. "Area" is the band's window, "Sample"
// a hidden text node that lends font and size.
class cMETROTextSwitch : public cLinearSwitchBaseComponent {
  RTI_DECLARE_CLASS(cMETROTextSwitch)

 public:
  struct sOption {
    // Along the band, from the first option's start.
    float position = 0.0f;
    float size = 0.0f;
    // A string-table key, else the literal text is shown.
    Jy::EmbeddedString<32> key;
    Jy::EmbeddedUcs2<64> text;
    std::int32_t data = -1;
  };
  // Each option's room beyond its laid-out text.
  static constexpr float kOptionPadding = 0.3f;
  // The texts' inset from the window's left edge, of its width.
  static constexpr float kInset = 0.03f;
  static constexpr float kReferenceAlpha = 1.0f;
  static constexpr float kOtherAlpha = 0.5f;
  // Units of the band per second, and per second squared.
  static constexpr float kSettleSpeed = 12.0f;
  static constexpr float kSettleAcceleration = 40.0f;

  cMETROTextSwitch();
  cMETROTextSwitch(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                   const Jy::PureString& path, std::int32_t id);
  ~cMETROTextSwitch() override;

  void Activate() override;
  void Update(float dt) override;
  void Deactivated() override;
  void SetupNodes() override;
  void OnGesture(GUI::sGestureData& gesture) override;
  std::int32_t GetReferenceOptionIndex() const override { return mReference; }
  std::int32_t GetUserData(std::int32_t optionIndex) const override;
  void StartLinkedSwitch() override { mState = kLinked; }
  // Follows the leader's final place once more: it has arrived since the
  // last update.
  void LinkedSwitchFinished() override {
    OnProcessLinkedSwitch(0.0f);
    mState = kIdle;
  }
  void OnProcessLinkedSwitch(float dt) override;
  void OnDialPositionChanged() override;
  void InitOptions() override;
  void DeactivateVisibleOptions(bool final) override;
  void DeactivateVisibleOption(std::int32_t visibleIndex) override;
  void SetupVisibleOption(sVisibleOption& option, float bandOffset) override;
  void UpdateVisibleOption(sVisibleOption& option, float relativePosition, float dialPosition) override;
  std::int32_t GetOptionNum() const override { return mOptions.count; }
  // The option's position (its start) and size.
  sOptionInfo GetOptionInfo(std::int32_t optionIndex) const override;
  // Settles on the option, only while idle; no sound.
  virtual void GoToIndex(std::int32_t index);

  // The switch whose reference option this one follows; not owned.
  void SetLinkedSwitch(cDialSwitchBaseComponent* linked) { mLinked = linked; }
  const Jy::PureUcs2 GetOptionText(std::int32_t index) const;

  Jy::DynamicArray<sOption> mOptions;

 private:
  void SetupBand();
  // The visible option's text placed at its offset from the window's centre.
  void Place(const sVisibleOption& option) const;
  void StartSettling(std::int32_t index);

  cGUIJYMovieNodeOwner mSample;
  std::int32_t mReference = -1;
};

// Name and either the option's text or a picture: an option whose text ends
// in ".jyt" names a GUI texture shown on the "Btn" plane, 0.64 wide just
// after the name.
class cGUITextureChooser : public cGUIChooserBase {
  RTI_DECLARE_CLASS(cGUITextureChooser)

 public:
  static constexpr float kPictureWidth = 0.64f;
  // What the option text may take as a path, in UTF-8 bytes.
  static constexpr std::int32_t kPathCapacity = 128;

  using cGUIChooserBase::cGUIChooserBase;
  cGUITextureChooser() = default;
  ~cGUITextureChooser() override;

  void PostInitialize() override;
  void SetupNodes() override;
  void SetOption() override;
  void SetOptionAlpha(float alpha) override;
  void SetOptionPos() override;

  bool IsTextMode() const { return mTextMode; }
  const cGUIJYTexture& GetPicture() const { return mPicture; }
  const cGUIJYMovieNodeOwner& GetOption() const { return mOption; }
  const cGUIJYMovieNodeOwner& GetPlane() const { return mBtn; }

 private:
  cGUIJYMovieNodeOwner mOption;
  cGUIJYTexture mPicture;
  bool mTextMode = true;
};
