#pragma once

#include <cstdint>
#include <initializer_list>

#include "gui/components/BasicGUIComponent.h"
#include "gui/layout/GUILayout.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/Matrix.h"
#include "jy/core/Tuple.h"
#include "jy/core/Ucs2.h"
#include "menu/LOMAutoNavInterface.h"

namespace Jy::Fp {
class Space;
class Transformable;
}  // namespace Jy::Fp

class cGUIButtonComponent;

// What a layout container measures and places for a button: its "Area" in
// hundredths of a scene unit (y down), scaled down to fit when the
// container asks for less.
class cLayoutButton : public GUI::cGUILayoutObjectInterface {
 public:
  explicit cLayoutButton(cGUIButtonComponent* button) : mButton(button) {}

  bool OnMeasure(const GUI::sGUILayoutMeasureParam& spec) override;
  // The reference of the position is the scene space the button is placed
  // in (a Jy::Fp::Transformable*).
  bool OnLayout(const GUI::sGUILayoutRefPosition& position, const GUI::sGUILayoutSize& size) override;
  const GUI::cGUILayoutParam* GetParams() const override { return &mParams; }

  // A translation of at most 0.0001 in magnitude is 0; others are rounded
  // to hundredths, halves away from 0.
  static float RoundTranslation(float t);

  bool IsScaled() const { return mScaled; }
  float GetScale() const { return mScale; }

 private:
  cGUIButtonComponent* mButton;
  GUI::cGUILayoutParam mParams;
  bool mScaled = false;
  float mScale = 1.0f;
};

// The basic movie button: a navigable component with a hit area ("Area"),
// clicked (event 0) by a confirm press or a tap, that layout containers can
// measure and place.
class cGUIButtonComponent : public cBasicNavComponent {
  RTI_DECLARE_ABSTRACT_CLASS(cGUIButtonComponent)

 public:
  cGUIButtonComponent(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                      const Jy::PureString& path, std::int32_t id);
  cGUIButtonComponent();

  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnGesture(GUI::sGestureData& gesture) override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override;

  virtual float GetWidth() const;
  virtual float GetHeight() const;
  // The button's node hangs below `space`, offset by the matrix.
  virtual void SetLayoutPosition(Jy::Fp::Transformable* space, const Jy::Matrix_float& matrix);
  // The button's pivot is its centre, the layout's position its top-left.
  virtual bool NeedPivotCorrection() const { return true; }

  cLayoutButton& GetLayoutObject() { return mLayout; }
  const cGUIJYMovieNodeOwner& GetArea() const { return mArea; }
  // The "Area" node's world matrix (brought up to date) and size.
  Jy::Matrix_float GetAreaWorldMatrix();
  Jy::Point2_float GetAreaSize() const { return Jy::Point2_float(GetWidth(), GetHeight()); }

 protected:
  cGUIJYMovieNodeOwner mArea;
  cLayoutButton mLayout;

 private:
  static cObjectPtr LayoutObjectOf(cObjectPtr object);
};

// The common menu button: a staggered in and out animation ("Anim" with the
// clips "in", "out", "select", "default", "hit"), normal, selected and
// pressed looks, a press sound that can hold the click back until it has
// played, a delayed tooltip, selection particles, a caption and an icon.
//
// States: 0 normal, 1 waiting for the start delay, 2 in or out animation,
// 3 selected, 4 pressed by touch, 5 pressed by a button, 6 waiting for the
// press sound before the click. Tooltip states: 0 hidden, 1 waiting, 2
// appearing, 3 shown, 4 disappearing.
class cButtonSetButton : public cGUIButtonComponent {
  RTI_DECLARE_CLASS(cButtonSetButton)

 public:
  // Plays the press sound when clicked.
  static constexpr std::uint32_t kFlagPressSound = 0x80;
  // A click waits for the press sound.
  static constexpr std::uint32_t kFlagClickHeld = 0x100;
  // A start delay at or above this shows the button without its in
  // animation.
  static constexpr float kAnimatedDelayLimit = 0.5f;
  static constexpr float kTooltipDelay = 0.5f;
  // Made by class name (no delay given): the in animation starts at once.
  static constexpr float kDefaultStartDelay = 0.0f;

  enum eState : std::int32_t {
    kNormal = 0,
    kWaitingForDelay = 1,
    kAnimating = 2,
    kSelected = 3,
    kPressedByTouch = 4,
    kPressedByButton = 5,
    kWaitingForSound = 6,
  };

  cButtonSetButton(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                   const Jy::PureString& path, std::int32_t id, float delay);
  cButtonSetButton();

  void Initialize() override {}
  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void Enable() override;
  void SetupNodes() override;
  Jy::PureUcs2 GetTooltip() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnFocused() override;
  void OnFocusLost() override;
  void OnTouchEnter(std::int32_t touchId) override;
  void OnTouchLeave(std::int32_t touchId) override;
  void OnGesture(GUI::sGestureData& gesture) override;
  virtual void OnActivate();
  virtual void OnDeactivate();
  virtual void ChangeState(std::int32_t state) { mState = state; }

  // The caption, shrunk to fit (at least 12 points); nothing without one.
  void SetText(const Jy::Ucs2& text);
  void SetFocusState(std::int32_t state);
  // Shows the pressed look in the pressed states and hides it otherwise.
  void ShowPressedLook();
  void UpdateTooltip(float dt);
  void StartTooltip();
  void FinishTooltip();

  std::int32_t GetState() const { return mState; }
  std::int32_t GetTooltipState() const { return mTooltipState; }
  float GetStartDelay() const { return mStartDelay; }
  void SetStartDelay(float delay) { mStartDelay = delay; }
  cLOMAutoNavInterfaceBase& GetAutoNav() { return mAutoNav; }
  const cGUIJYMovieNodeOwner& GetSelection() const { return mSelection; }
  // The pressed look ("Pressed"), shown while a touch or confirm holds the
  // button down.
  const cGUIJYMovieNodeOwner& GetPressed() const { return mPressed; }
  const cGUIJYMovieNodeOwner& GetTooltipNode() const { return mTooltip; }
  Jy::Fp::Space* GetParticleSpace() const { return mParticles; }

  bool mPlayInAndOut = true;
  bool mWaitForSound = false;

 protected:
  // The navigation layout the focus node belongs to; null outside one.
  GUI::cGUINavigationLayout* FocusLayout() const;
  void PlayPressSound() const;

  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mIcon;
  cGUIJYMovieNodeOwner mSelection;
  cGUIJYMovieNodeOwner mPressed;
  cGUIJYMovieNodeOwner mTooltip;
  cGUIJYMovieNodeOwner mTooltipAnim;
  cGUIJYMovieNodeOwner mLogoFader;
  cGUIJYMovieNodeOwner mData;
  cGUIJYMovieNodeOwner mCaption;
  float mDelayCountdown = 0.0f;
  float mStartDelay = kDefaultStartDelay;
  float mTooltipCountdown = 0.0f;
  std::int8_t mTooltipState = 0;
  std::int8_t mHitClip = -1;
  std::int8_t mDefaultClip = -1;
  std::int8_t mSelectClip = -1;
  std::int32_t mState = kNormal;
  Jy::Fp::Space* mParticles = nullptr;
  tLOMAutoNavInterface<cButtonSetButton> mAutoNav;

 private:
  static cObjectPtr AutoNavOf(cObjectPtr object);
  void ShowParticles(bool shown);
  void PlayClip(std::int8_t clip, bool reverse);
};

// A table icon: the menu button with optional planes and eggs that start
// hidden, and its logo fader started when the delay has run out.
class cZRKTableIconButton : public cButtonSetButton {
  RTI_DECLARE_CLASS(cZRKTableIconButton)

 public:
  cZRKTableIconButton() = default;
  void SetupNodes() override;
  void OnActivate() override;
  void ChangeState(std::int32_t state) override;

 private:
  cGUIJYMovieNodeOwner mPlaneTop;
  cGUIJYMovieNodeOwner mPlaneMid;
  cGUIJYMovieNodeOwner mPlaneBottom;
  cGUIJYMovieNodeOwner mEggs;
};

// A chrome button (back, home) whose focus node is lent by the screen shown
// under the chrome, so the screen's own focus graph reaches it.
class cGUIMultiScreenButton : public cButtonSetButton {
  RTI_DECLARE_CLASS(cGUIMultiScreenButton)

 public:
  // The screen's node that stands for the chrome button.
  class cScreenNavNode : public GUI::cGUINavigationNode {
   public:
    bool IsNavigationActive() const override {
      return mActive && mButton != nullptr && mButton->IsNavigationActive();
    }
    bool IsFocused() const override { return mButton != nullptr && mButton->IsFocused(); }
    bool OnButtonEvent(GUI::sButtonEventData& event) override {
      return mButton != nullptr && mButton->OnButtonEvent(event);
    }
    void OnFocused() override {
      if (mButton != nullptr) mButton->OnFocused();
    }
    void OnFocusLost() override {
      if (mButton != nullptr) mButton->OnFocusLost();
    }
    cGUIMultiScreenButton* GetButton() const { return mButton; }
    // A screen that does not use the button makes its node inactive.
    void SetActive(bool active) { mActive = active; }
    bool IsActive() const { return mActive; }

   private:
    cGUIMultiScreenButton* mButton = nullptr;
    bool mActive = true;
    friend class cGUIMultiScreenButton;
  };

  cGUIMultiScreenButton(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                        const Jy::PureString& path, std::int32_t id, float delay)
      : cButtonSetButton(group, movie, path, id, delay) {}
  cGUIMultiScreenButton() = default;

  void OnTouchEnter(std::int32_t touchId) override;
  void OnTouchLeave(std::int32_t touchId) override;

  void SetScreenNavNode(cScreenNavNode* node);
  void ClearScreenNavNode() { mScreenNode = nullptr; }
  cScreenNavNode* GetScreenNavNode() const { return mScreenNode; }

 private:
  cScreenNavNode* mScreenNode = nullptr;
};

// A button that repeats its click while the finger stays down: at once,
// then after 0.5 s, 0.5 s, 0.3 s, … and every 0.08 s at the fastest.
class cPressableGUIButton : public cButtonSetButton {
  RTI_DECLARE_CLASS(cPressableGUIButton)

 public:
  static constexpr float kFirstRepeat = 0.5f;
  static constexpr float kRepeatFactor = 0.6f;
  static constexpr float kShortestRepeat = 0.08f;

  cPressableGUIButton(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                      const Jy::PureString& path, std::int32_t id, float delay)
      : cButtonSetButton(group, movie, path, id, delay) {}
  cPressableGUIButton() = default;

  void Update(float dt) override;
  void Deactivated() override;
  void OnTouchLeave(std::int32_t touchId) override;
  void OnGesture(GUI::sGestureData& gesture) override;

  bool IsHeld() const { return mHeld; }

 private:
  bool mHeld = false;
  std::int32_t mHeldTouch = -1;
  float mRepeatCountdown = 0.0f;
  float mRepeatInterval = 0.0f;
};

class cGUIAreaLayoutComponent;

// A row of menu buttons laid out side by side over an area of the movie:
// weighted alike, centred across, aligned and spaced as given; the buttons
// that are null are left out. The area component takes the id.
cGUIAreaLayoutComponent* CreateButtonRow(GUI::cGUIComponentGroup* group,
                                         const Jy::SharedPointer<cGUIJYMovie>& movie,
                                         const Jy::PureString& area, std::int32_t id, std::int8_t hAlign,
                                         std::int8_t padding,
                                         std::initializer_list<cButtonSetButton*> buttons);

// The base record of the menu-set widgets; nothing is made of it.
class cMenuSetBasicComponent : public cGUIButtonComponent {
  RTI_DECLARE_ABSTRACT_CLASS(cMenuSetBasicComponent)

 public:
  using cGUIButtonComponent::cGUIButtonComponent;
};

// A record data may name with no class behind it: nothing is made of it.
class cSimpleLabelButton {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cSimpleLabelButton)

 public:
  virtual ~cSimpleLabelButton() = default;
};
