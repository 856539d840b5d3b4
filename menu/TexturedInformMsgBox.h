#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "menu/layers/GUIPopupScreenLayer.h"

// A notification's popup: the notification manager's picture of a record
// (name and kind) and a string-table text, drawn by the popup screen
// "TexturedInformScreen". Channel 0, popup flags 128.
class cTexturedInformMsgBoxInstance : public cGUIPopupScreenMBoxInstance {
 public:
  static constexpr const char* kScreenName = "TexturedInformScreen";
  static constexpr std::int32_t kPopupFlags = 128;

  // A kind outside 1 to 3 is kind 1.
  cTexturedInformMsgBoxInstance(const Jy::PureString& pictureName, std::int32_t kind,
                                const Jy::PureString& textKey)
      : cGUIPopupScreenMBoxInstance(Jy::PureString(kScreenName), kPopupFlags),
        mKind(kind >= 1 && kind <= 3 ? kind : 1),
        mPictureName(pictureName),
        mTextKey(textKey) {}

  std::int32_t GetKind() const { return mKind; }
  const Jy::String& GetPictureName() const { return mPictureName; }
  // May be empty.
  const Jy::String& GetTextKey() const { return mTextKey; }

 protected:
  ~cTexturedInformMsgBoxInstance() override = default;

 private:
  std::int32_t mKind;
  Jy::String mPictureName;
  Jy::String mTextKey;
};
