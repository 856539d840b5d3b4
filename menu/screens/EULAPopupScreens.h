#pragma once

#include <cstdint>

#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/Ucs2.h"
#include "menu/LOMAutoNavInterface.h"
#include "menu/screens/PopupScreenBase.h"
#include "menu/widgets/ButtonSet.h"
#include "platformlib/core/PPtr.h"

// Links the popup into a program that names it only in data.
void EnsureEULAPopupScreensLinked();

class cGUIJYTexture;
class cGUIMsgBoxInstance;

// The popups' button: under its node an "Area" (required: where it is
// touched and how it is navigated), an "Anim" with the clips "default",
// "select" and optionally "in", a "Selection" shown while focused, a
// "Caption" text and an "Icon" plane. Its node's visibility is its own:
// it shows only while the button is active. Disabled, the caption is drawn
// at 0.4 alpha. Clicked (event 0) by a confirm press or a tap; reports its
// focus (event 1).
class cEULAPopupScreenButton : public cGUIButtonComponent {
  RTI_DECLARE_CLASS(cEULAPopupScreenButton)

 public:
  static constexpr float kDisabledAlpha = 0.4f;
  static constexpr float kSmallestCaption = 12.0f;

  cEULAPopupScreenButton(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                         const Jy::PureString& path, std::int32_t id, bool activatedWithGroup);
  cEULAPopupScreenButton();

  void PostInitialize() override { SetupNodes(); }
  void Activate() override;
  void Update(float) override {}
  void Deactivate() override;
  void Deactivated() override;
  void Disable() override;
  void Enable() override;
  void SetupNodes() override;
  void OnFocused() override;
  void OnFocusLost() override;
  void OnTouchEnter(std::int32_t touchId) override;
  void OnTouchLeave(std::int32_t touchId) override;

  // Shrunk to fit (not below 12) while the caption shows.
  void SetCaption(const Jy::PureUcs2& text);
  // With a texture the icon shows it; without, it hides.
  void SetIconTexture(cGUIJYTexture* texture);

  bool IsEnabled() const { return mEnabled; }
  cLOMAutoNavInterfaceBase& GetAutoNav() { return mAutoNav; }
  const cGUIJYMovieNodeOwner& GetAnim() const { return mAnim; }
  const cGUIJYMovieNodeOwner& GetSelection() const { return mSelection; }
  const cGUIJYMovieNodeOwner& GetCaption() const { return mCaption; }
  const cGUIJYMovieNodeOwner& GetIcon() const { return mIcon; }

 private:
  void ApplyCaptionAlpha() const;

  tLOMAutoNavInterface<cEULAPopupScreenButton> mAutoNav;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mSelection;
  cGUIJYMovieNodeOwner mCaption;
  cGUIJYMovieNodeOwner mIcon;
  std::int32_t mSelectClip = -1;
  std::int32_t mDefaultClip = -1;
  bool mEnabled = true;
};

// Opens a link of the server's data package in the browser: only a whole
// http or https address (the package comes from the network), handed to the
// host as one argument. False (logged) when refused or nothing opened it.
bool OpenTermsLink(const Jy::PureString& link);

// The terms notice at start: "continue" (0), "info" (1) and, when the movie
// has "Root.Window.Exit", "exit" (2) close it with their result.
class cShowEULAStartPopupScreen : public cPopupScreenBase {
  RTI_DECLARE_CLASS(cShowEULAStartPopupScreen)

 public:
  enum : std::int32_t { kContinue = 0, kInfo = 1, kExit = 2 };

  void OnInitialize(Jy::LoadRepository& repository) override;
  void StartActivation() override;
  void Deactivated() override;
  void OnComponentEvent(std::int32_t event, std::int32_t componentId) override;

  cGUIMsgBoxInstance* GetBox() const { return mBox.Get(); }

 private:
  PlatformLib::PPtr<cGUIMsgBoxInstance> mBox;
};

// The terms page: buttons that open the licence agreement (3), the code of
// conduct (1) and the privacy policy (2) and leave the page up, and the
// accept button (0), which closes it with 6. Back never closes it: it
// reminds the player that the terms must be accepted ("EULA_ENFORCE").
class cShowEULAPopupScreen : public cPopupScreenBase {
  RTI_DECLARE_CLASS(cShowEULAPopupScreen)

 public:
  enum : std::int32_t { kAccept = 0, kCodeOfConduct = 1, kPrivacyPolicy = 2, kEula = 3 };
  static constexpr std::int32_t kAcceptResult = 6;

  void OnInitialize(Jy::LoadRepository& repository) override;
  void StartActivation() override;
  void Deactivated() override;
  void OnComponentEvent(std::int32_t event, std::int32_t componentId) override;
  void OnDefaultBack() override;

  cGUIMsgBoxInstance* GetBox() const { return mBox.Get(); }

 private:
  PlatformLib::PPtr<cGUIMsgBoxInstance> mBox;
};

// Takes the box the popup's layer presents (counted); a popup started
// without one is the fatal stop.
cGUIMsgBoxInstance* TakePresentedBox(const cPopupScreenBase& popup);
