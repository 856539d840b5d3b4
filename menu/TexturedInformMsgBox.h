#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "menu/GUIMsgBox.h"

// A notification's popup: the picture and text of the notification
// manager's package record (id and dialog type), drawn by the textured-inform
// screen. Opened as a popup of the message-box service.
class cTexturedInformMsgBoxInstance : public cGUIDefaultMsgBoxInstance {
 public:
  static constexpr std::int32_t channel = 1;

  cTexturedInformMsgBoxInstance(const Jy::PureString& recordId, std::int32_t dialogType,
                                const Jy::PureString& textKey)
      : mRecordId(recordId), mDialogType(dialogType), mTextKey(textKey) {}

  const Jy::String& GetRecordId() const { return mRecordId; }
  std::int32_t GetDialogType() const { return mDialogType; }
  const Jy::String& GetTextKey() const { return mTextKey; }

 private:
  Jy::String mRecordId;
  std::int32_t mDialogType;
  Jy::String mTextKey;
};
