#pragma once

#include <cstdint>
#include <memory>

#include "gui/GUIJYTexture.h"
#include "jy/core/Delegate.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "menu/layers/GUIPopupScreenLayer.h"

// The special message box: a popup ("SpecialMsgBoxPopup") with a text, up
// to two normal buttons and up to four list buttons (one option per line:
// an account to sign in with, a page to read), each with an optional icon
// and an optional delegate. A delegate that answers false keeps the box
// open (it may change the box); otherwise the box closes with the button's
// result: 0 and 1 for the normal buttons, 2 to 5 for the list buttons, 8
// for Back. Channel 1, option flags 4; the creator fills it before opening
// it and may set its priority.
//
//     PlatformLib::PPtr<cSpecialMsgBoxInstance> box(new cSpecialMsgBoxInstance);
//     box->text = ...;
//     box->normalButtons[0].Setup(1, "MBCANCEL", {});
//     box->normalButtonCount = 1;
//     box->Open();
class cSpecialMsgBoxInstance : public cGUIPopupScreenMBoxInstance {
 public:
  static constexpr const char* kScreenName = "SpecialMsgBoxPopup";
  static constexpr std::uint32_t kDefaultFlags = 4;
  static constexpr std::int32_t kMaxNormalButtons = 2;
  static constexpr std::int32_t kMaxListButtons = 4;
  // True: the box may close.
  using Callback = Jy::Delegate<bool(cSpecialMsgBoxInstance*)>;

  struct sButton {
    // The button code of an input event that chooses it (-1: none does).
    std::int32_t id = -1;
    Jy::Ucs2 caption;
    // Shown beside the caption when loaded.
    std::shared_ptr<cGUIJYTexture> icon;
    Callback delegate;

    // The id, the string table's text of the key, the delegate.
    void Setup(std::int32_t buttonId, const Jy::PureString& textKey, const Callback& callback);
  };

  cSpecialMsgBoxInstance();

  // Append a record and raise its count; false (not added) when full.
  bool AddNormalButton(const sButton& button);
  bool AddListButton(const sButton& button);
  // The counts the popup may use: within the records.
  std::int32_t GetNormalButtonCount() const;
  std::int32_t GetListButtonCount() const;

  sButton normalButtons[kMaxNormalButtons];
  std::int32_t normalButtonCount = 0;
  sButton listButtons[kMaxListButtons];
  std::int32_t listButtonCount = 0;

 protected:
  ~cSpecialMsgBoxInstance() override = default;
};
