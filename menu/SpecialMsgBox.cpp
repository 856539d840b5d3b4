/*
 * Builds the special box with channel 1 and option flags 4, fills button records from the string
 * table, and appends buttons to the fixed arrays, raising changeCount on each append; the count
 * getters clamp the public counts into the arrays' bounds.
 */
#include "menu/SpecialMsgBox.h"

#include "shell/StringTable.h"

void cSpecialMsgBoxInstance::sButton::Setup(std::int32_t buttonId, const Jy::PureString& textKey,
                                            const Callback& callback) {
  id = buttonId;
  // Without a string table the caption is left empty.
  caption = StringTable::sInstance != nullptr ? StringTable::sInstance->getData(textKey) : Jy::Ucs2();
  delegate = callback;
}

cSpecialMsgBoxInstance::cSpecialMsgBoxInstance()
    : cGUIPopupScreenMBoxInstance(Jy::PureString(kScreenName), 0) {
  channel = 1;
  flags = kDefaultFlags;
}

bool cSpecialMsgBoxInstance::AddNormalButton(const sButton& button) {
  // A negative count, possible because the field is public, also refuses the append.
  if (normalButtonCount < 0 || normalButtonCount >= kMaxNormalButtons) return false;
  normalButtons[normalButtonCount++] = button;
  ++changeCount;
  return true;
}

bool cSpecialMsgBoxInstance::AddListButton(const sButton& button) {
  if (listButtonCount < 0 || listButtonCount >= kMaxListButtons) return false;
  listButtons[listButtonCount++] = button;
  ++changeCount;
  return true;
}

namespace {

// With limit 2: -3 gives 0, 5 gives 2, and 1 stays 1.
std::int32_t Within(std::int32_t count, std::int32_t limit) {
  return count < 0 ? 0 : (count > limit ? limit : count);
}

}  // namespace

std::int32_t cSpecialMsgBoxInstance::GetNormalButtonCount() const {
  return Within(normalButtonCount, kMaxNormalButtons);
}

std::int32_t cSpecialMsgBoxInstance::GetListButtonCount() const {
  return Within(listButtonCount, kMaxListButtons);
}
