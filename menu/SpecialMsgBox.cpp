#include "menu/SpecialMsgBox.h"

#include "platformlib/core/PPtr.h"

cSpecialMsgBoxInstance::cSpecialMsgBoxInstance() {
  channel = 1;
  flags = kDefaultFlags;
}

void cSpecialMsgBoxInstance::SetLink(std::int32_t id, const Jy::PureString& textKey,
                                     const LinkCallback& callback) {
  mLinkID = id;
  mLinkTextKey = textKey;
  mLinkCallback = callback;
  mHasLink = true;
  ++changeCount;
}

bool cSpecialMsgBoxInstance::PressLink() {
  if (!mHasLink || !IsOpen()) return false;
  // The callback may drop the owner's last reference.
  PlatformLib::PPtr<cSpecialMsgBoxInstance> self(this);
  if (mLinkCallback.object == nullptr || !mLinkCallback(this)) return false;
  SetResult(static_cast<std::uint8_t>(mLinkID));
  Close();
  return true;
}
