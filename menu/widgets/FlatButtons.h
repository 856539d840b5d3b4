#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "gui/components/BasicGUIComponent.h"
#include "gui/input/GUITouchButton.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "menu/LOMAutoNavInterface.h"
#include "menu/widgets/ButtonSet.h"

namespace Jy::Fp {
class Space;
}

// A flat button without animations: icon and caption tinted white while it
// is enabled and grey while it is not, "Selection" shown while it holds the
// focus. A click plays the press sound.
class cMETROButtonComponent : public cGUIButtonComponent {
  RTI_DECLARE_CLASS(cMETROButtonComponent)

 public:
  static constexpr std::int32_t kEnabledColor = -1;
  static constexpr std::int32_t kDisabledColor = static_cast<std::int32_t>(0x88888888u);

  cMETROButtonComponent();

  void Initialize() override {}
  void Activate() override;
  void Update(float) override {}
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

  // 0xAARRGGBB; the top byte is not used.
  void SetColor(std::int32_t color);

  cLOMAutoNavInterfaceBase& GetAutoNav() { return mAutoNav; }
  const cGUIJYMovieNodeOwner& GetSelection() const { return mSelection; }
  const cGUIJYMovieNodeOwner& GetCaption() const { return mCaption; }
  const cGUIJYMovieNodeOwner& GetIcon() const { return mIcon; }

 protected:
  bool MovieShown() const;
  void PlayPressSound() const;

  cGUIJYMovieNodeOwner mSelection;
  cGUIJYMovieNodeOwner mCaption;
  cGUIJYMovieNodeOwner mIcon;

 private:
  tLOMAutoNavInterface<cMETROButtonComponent> mAutoNav;
};

// The flat back button: the focus swaps its icon's texture (the default
// texture while focused, the model's own otherwise), and it goes at once.
class cMETROBackButton : public cMETROButtonComponent {
  RTI_DECLARE_CLASS(cMETROBackButton)

 public:
  cMETROBackButton() = default;

  void Activate() override;
  void Deactivate() override { Deactivated(); }
  void Deactivated() override;
  void SetupNodes() override;
  void OnFocused() override;
  void OnFocusLost() override;

  const cGUIJYMovieNodeOwner& GetBackIcon() const { return mBackIcon; }

 private:
  cGUIJYMovieNodeOwner mBackIcon;
};

// A plain button: "Selection" and the "FocusAnim" clips "select" and
// "default" follow the focus, which it never reports; clicks are silent.
class cSimpleGUIButtonComponent : public cGUIButtonComponent {
  RTI_DECLARE_CLASS(cSimpleGUIButtonComponent)

 public:
  cSimpleGUIButtonComponent();

  void Activate() override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;
  void OnFocused() override;
  void OnFocusLost() override;

  cLOMAutoNavInterfaceBase& GetAutoNav() { return mAutoNav; }
  const cGUIJYMovieNodeOwner& GetSelection() const { return mSelection; }
  const cGUIJYMovieNodeOwner& GetFocusAnim() const { return mFocusAnim; }

 private:
  void PlayFocusClip(const char* name) const;

  tLOMAutoNavInterface<cSimpleGUIButtonComponent> mAutoNav;
  cGUIJYMovieNodeOwner mSelection;
  cGUIJYMovieNodeOwner mButtonText;
  cGUIJYMovieNodeOwner mText;
  cGUIJYMovieNodeOwner mFocusAnim;
};

// A button drawn on spaces of a 3-D model: a plane whose texture its owner
// can change, a highlight shown while a touch is over it, and a touch area.
// Its owner binds the spaces before using it; until then it does nothing.
class cGUIJYPlaneButton : public tBasicTouchComponent<cGUIJYSpaceTouchButton> {
  RTI_DECLARE_ABSTRACT_CLASS(cGUIJYPlaneButton)

 public:
  // What the touch button reports to the plane button.
  class cTouchButtonInterface : public cGUIBasicTouchButton::cGUITouchButtonTarget {
   public:
    explicit cTouchButtonInterface(cGUIJYPlaneButton* button) : mButton(button) {}
    void OnClick(std::int32_t) override { mButton->GenerateEvent(GUI::kEventActivated); }
    bool IsEnabled() const override { return mButton->HasFlags(kFlagActive); }
    void OnTouchOver(std::int32_t, std::int32_t touchId) override { mButton->OnTouchEnter(touchId); }
    void OnTouchLeave(std::int32_t, std::int32_t touchId) override { mButton->OnTouchLeave(touchId); }

   private:
    cGUIJYPlaneButton* mButton;
  };

  cGUIJYPlaneButton(GUI::cGUIComponentGroup* group, std::int32_t id);
  ~cGUIJYPlaneButton() override;

  void Activate() override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override {}
  void OnTouchEnter(std::int32_t touchId) override;
  void OnTouchLeave(std::int32_t touchId) override;
  // Touches reach the button only through its touch button.
  void OnGesture(GUI::sGestureData& gesture) override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override;

  // The plane and the highlight are hidden until activation; the plane's
  // own texture is kept to put back.
  void BindToSpace(Jy::Fp::Space* plane, Jy::Fp::Space* highlight, Jy::Fp::Space* area);
  // Shown at once when the button is active and the texture has loaded,
  // otherwise by the next activation that finds it loaded.
  void ChangeTexture(cGUIJYTexture& texture);

  bool IsBound() const { return mPlane != nullptr; }
  Jy::Fp::Space* GetPlane() const { return mPlane; }
  Jy::Fp::Space* GetHighlight() const { return mHighlight; }
  cTouchButtonInterface& GetTouchInterface() { return mInterface; }

 private:
  // False, logged once, before BindToSpace.
  bool Bound();

  cTouchButtonInterface mInterface;
  Jy::Fp::Space* mPlane = nullptr;
  Jy::Fp::Space* mHighlight = nullptr;
  cGUIJYTexture mOwnTexture;
  cGUIJYTexture mCurrent;
  bool mLoggedUnbound = false;
};
