#pragma once

#include <cstdint>

#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "menu/SpecialMsgBox.h"
#include "menu/screens/PopupScreenBase.h"
#include "platformlib/core/PPtr.h"

// Links the popup into a program that names it only in data.
void EnsureSpecialMsgBoxPopupScreenLinked();

class cEULAPopupScreenButton;
class cGUIAreaLayoutComponent;

// The popup of cSpecialMsgBoxInstance ("SpecialMsgBoxPopup"): the text in
// "Root.Window.Msg", normal buttons "Root.Window.NormalButton00" and "01"
// (one alone stands on the window's dummy "dummy_button02", two on
// "dummy_button01" and their own) and list buttons
// "Root.Window.ListButton00" to "03", laid out in a column in
// "Root.Window.ButtonArea" ("Padding" between them). Choosing a button plays
// the press sound and runs its delegate, which may keep the box open; the
// box closes with the button's result. An input event chooses the first
// record whose id is its button code; Back closes with 8.
class cSpecialMsgBoxPopupScreen : public cPopupScreenBase {
  RTI_DECLARE_CLASS(cSpecialMsgBoxPopupScreen)

 public:
  // Component ids: the area, the normal buttons, the list buttons.
  enum : std::int32_t { kButtonArea = 0, kFirstNormal = 1, kFirstList = 3 };
  static constexpr std::uint8_t kBackResult = 8;

  cSpecialMsgBoxPopupScreen();

  void OnInitialize(Jy::LoadRepository& repository) override;
  void StartActivation() override;
  void Deactivated() override;
  void OnComponentEvent(std::int32_t event, std::int32_t componentId) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void SetupNodes() override;
  void OnDefaultBack() override;

  // Fills the popup from the box: text, captions and icons, and which
  // buttons show.
  void SetupMsgBox();

  cSpecialMsgBoxInstance* GetBox() const { return mBox.Get(); }
  cEULAPopupScreenButton* GetNormalButton(std::int32_t index) const;
  cEULAPopupScreenButton* GetListButton(std::int32_t index) const;
  cGUIAreaLayoutComponent* GetButtonArea() const { return mButtonArea; }
  const cGUIJYMovieNodeOwner& GetMessage() const { return mMessage; }

  std::int32_t mPadding = 5;

 private:
  // The press sound, the record's delegate, then the result unless the
  // delegate keeps the box.
  void Choose(const cSpecialMsgBoxInstance::sButton& record, std::int32_t result);
  void SetupButton(cEULAPopupScreenButton* button, const cSpecialMsgBoxInstance::sButton& record);

  cGUIJYMovieNodeOwner mMessage;
  cEULAPopupScreenButton* mNormal[cSpecialMsgBoxInstance::kMaxNormalButtons] = {};
  cEULAPopupScreenButton* mList[cSpecialMsgBoxInstance::kMaxListButtons] = {};
  cGUIAreaLayoutComponent* mButtonArea = nullptr;
  PlatformLib::PPtr<cSpecialMsgBoxInstance> mBox;
};
