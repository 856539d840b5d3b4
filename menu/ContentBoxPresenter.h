#pragma once

#include "content/ContentBoxes.h"

// Shows the content processes' boxes as the menus' message boxes: questions
// and notices as cGUIMsgBoxProcess, "please wait" as cGUIWaitMsgBoxProcess
// and downloads as cGUIProgressWaitMsgBox.
class cGUIContentBoxPresenter final : public cContentBoxPresenter {
 public:
  PlatformLib::PPtr<cContentBox> Ask(const Jy::PureString& text, std::uint32_t flags, std::int8_t priority,
                                     std::initializer_list<sContentBoxButton> buttons) override;
  PlatformLib::PPtr<cContentBox> Wait(const Jy::PureString& textKey, float minimumSeconds,
                                      std::uint32_t flags, std::int8_t priority,
                                      const Jy::PureString& cancelKey) override;
  PlatformLib::PPtr<cContentBox> Progress(const Jy::PureUcs2& text, float minimumSeconds,
                                          std::int8_t priority, const Jy::PureString& cancelKey) override;
};

// The game's presenter, installed at start-up.
extern cGUIContentBoxPresenter gGUIContentBoxPresenter;
