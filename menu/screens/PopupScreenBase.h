#pragma once

#include <cstdint>

#include "gui/input/GUIKeyboardEventHandler.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/Tuple.h"
#include "menu/OrientedScreenHandler.h"

class cGUIMsgBoxInstance;

// What a screen collection that shows popups for message boxes offers its
// popups: the box it shows now (null while it shows none).
class cPopupMsgBoxHost {
 public:
  virtual ~cPopupMsgBoxHost() = default;
  virtual cGUIMsgBoxInstance* GetShownMsgBoxInstance() const = 0;
};

// The base of every popup screen: its window ("Root.Anim") and the
// darkening behind it ("Root.DarkenAnim") play "in" as it opens and "out"
// as it closes (an opening cut short closes from where it stands); it waits
// until it is the only active screen of its collection, reports each opening
// once (cZaruvidPopupScreenActivatedEvent), moves the focus between its
// components by direction ("UseAutoNav"), may close on a back button
// ("BackEnabled"), and closes with a result written into the message box
// its collection shows.
class cPopupScreenBase : public cOrientedScreenHandler {
  RTI_DECLARE_CLASS(cPopupScreenBase)

 public:
  // The deactivation code of a box that still shows (and no code yet).
  static constexpr std::uint8_t kNoCode = 0xFF;

  cPopupScreenBase();

  void OnPostInitialize() override;
  void Activate(std::int32_t param) override;
  bool OnPreActivate(float dt) override;
  void StartActivation() override;
  bool OnActivate(float dt) override;
  void Deactivate(std::int32_t code) override;
  bool OnDeactivate(float dt) override;
  void Deactivated() override;
  void SetupNodes() override;
  void OnResolutionChanged() override {}
  virtual bool OnKeyEvent(GUI::sButtonEventData& event);
  virtual void OnGainKeyboardFocus();
  virtual void OnLoseKeyboardFocus();
  virtual void OnDefaultBack();
  virtual void TriggerActivationEvent() const;

  // Writes the result into the shown box and closes the collection's
  // screens with it as the code.
  void Close(std::int32_t result);
  // The box the collection shows now; null when it shows none.
  cGUIMsgBoxInstance* GetPresentedBox() const;
  // The focus starts on the node (which joins the screen's focus graph).
  void StartFocusOn(GUI::cGUINavigationNode* node);
  // The navigation layout's delegate: the candidate in the direction among
  // the active components; null (the focus stays) from a node of none.
  GUI::cGUINavigationNode* DoNavigation(GUI::cGUINavigationNode* from, Jy::Point2_float direction);
  void MyComponentCallback(std::int32_t event, std::int32_t componentId) {
    OnComponentEvent(event, componentId);
  }

  bool IsActivationReported() const { return mActivationReported; }
  std::int32_t GetActivationParam() const { return mActivationParam; }
  std::uint8_t GetDeactivationCode() const { return mDeactivationCode; }
  GUI::cGUIFocusableKeyboardEventHandler& GetKeyboardMember() { return mKeyboard; }
  const cGUIJYMovieNodeOwner& GetWindowAnim() const { return mWindowAnim; }
  const cGUIJYMovieNodeOwner& GetDarkenAnim() const { return mDarkenAnim; }

  bool mUseAutoNav = true;
  bool mBackEnabled = false;

 private:
  bool AnimationsPlaying() const;

  bool mActivationReported = false;
  std::int32_t mActivationParam = -1;
  std::uint8_t mDeactivationCode = kNoCode;
  cGUIJYMovieNodeOwner mWindowAnim;
  cGUIJYMovieNodeOwner mDarkenAnim;
  GUI::tGUIFocusableKeyboardEventHandler<cPopupScreenBase> mKeyboard;
};
