#pragma once

#include "content/ContentBoxes.h"

// Shows the content processes' boxes as the menus' message boxes: questions
// and notices as cGUIMsgBoxProcess, "please wait" as cGUIWaitMsgBoxProcess
// downloads as cGUIProgressWaitMsgBox and notification pictures as
// cTexturedInformMsgBoxInstance popups.
class cGUIContentBoxPresenter final : public cContentBoxPresenter {
 public:
  PlatformLib::PPtr<cContentBox> Ask(const Jy::PureString& text, std::uint32_t flags, std::int8_t priority,
                                     std::initializer_list<sContentBoxButton> buttons) override;
  PlatformLib::PPtr<cContentBox> Wait(const Jy::PureString& textKey, float minimumSeconds,
                                      std::uint32_t flags, std::int8_t priority,
                                      const Jy::PureString& cancelKey) override;
  PlatformLib::PPtr<cContentBox> Progress(const Jy::PureUcs2& text, float minimumSeconds,
                                          std::int8_t priority, const Jy::PureString& cancelKey) override;
  PlatformLib::PPtr<cContentBox> TexturedInform(const Jy::PureString& recordId, std::int32_t dialogType,
                                                const Jy::PureString& textKey) override;
  bool IsShowingBox() const override;
};

// The game's presenter, installed at start-up.
extern cGUIContentBoxPresenter gGUIContentBoxPresenter;
