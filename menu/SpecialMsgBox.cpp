#include "menu/SpecialMsgBox.h"

#include "jy/base/Fatal.h"
#include "platformlib/core/PPtr.h"

cSpecialMsgBoxInstance::cSpecialMsgBoxInstance() {
  channel = 1;
  flags = kDefaultFlags;
}

bool cSpecialMsgBoxInstance::AddLink(std::int32_t id, const Jy::PureString& textKey,
                                     const LinkCallback& callback, std::int32_t value) {
  if (mLinks.count >= kMaxLinks) return false;
  sLink link;
  link.id = id;
  link.textKey = textKey;
  link.value = value;
  link.callback = callback;
  mLinks.add(link);
  ++changeCount;
  return true;
}

const cSpecialMsgBoxInstance::sLink& cSpecialMsgBoxInstance::GetLink(std::int32_t index) const {
  if (index < 0 || index >= mLinks.count) JY_FATAL("cSpecialMsgBoxInstance: link index out of range");
  return mLinks[index];
}

bool cSpecialMsgBoxInstance::PressLink(std::int32_t index) {
  if (index < 0 || index >= mLinks.count || !IsOpen()) return false;
  // The callback may drop the owner's last reference.
  PlatformLib::PPtr<cSpecialMsgBoxInstance> self(this);
  const sLink link = mLinks[index];
  if (link.callback.object == nullptr || !link.callback(this, link.value)) return false;
  if (link.id >= 0 && link.id < resultClosed) SetResult(static_cast<std::uint8_t>(link.id));
  Close();
  return true;
}
