#include "content/PushNotificationManager.h"

#include "content/VODHandler.h"
#include "jy/base/Fatal.h"

cJXPushNotificationManager::sNotification& cJXPushNotificationManager::add(eCommand command,
                                                                           const Jy::PureString& id) {
  sNotification& entry = mPending.add();
  entry.command = command;
  entry.id = id;
  return entry;
}

void cJXPushNotificationManager::TableReleased(const Jy::PureString& id, std::int32_t a, std::int32_t b,
                                               const Jy::PureString& c, const Jy::PureString& d) {
  sNotification& entry = add(TableReleasedCommand, id);
  entry.numbers[0] = a;
  entry.numbers[1] = b;
  entry.numberCount = 2;
  entry.texts[0] = c;
  entry.texts[1] = d;
  entry.textCount = 2;
}

void cJXPushNotificationManager::TexturedInform(const Jy::PureString& id, const Jy::PureString& text,
                                                std::int32_t number) {
  sNotification& entry = add(TexturedInformCommand, id);
  entry.texts[0] = text;
  entry.textCount = 1;
  entry.numbers[0] = number;
  entry.numberCount = 1;
}

void cJXPushNotificationManager::OpenURL(const Jy::PureString& id, const Jy::PureString& a,
                                         const Jy::PureString& b) {
  sNotification& entry = add(OpenURLCommand, id);
  entry.texts[0] = a;
  entry.texts[1] = b;
  entry.textCount = 2;
}

void cJXPushNotificationManager::Inform(const Jy::PureString& id, const Jy::PureString& text) {
  sNotification& entry = add(InformCommand, id);
  entry.texts[0] = text;
  entry.textCount = 1;
}

void cJXPushNotificationManager::MultiTableReleased(const Jy::PureString& id, const Jy::PureString& first,
                                                    const Jy::PureString* more, std::int32_t moreCount) {
  sNotification& entry = add(MultiTableReleasedCommand, id);
  entry.texts[0] = first;
  entry.textCount = 1;
  if (more == nullptr) return;
  for (std::int32_t i = 0; i < moreCount && entry.textCount < kMaxTexts; ++i) {
    entry.texts[entry.textCount++] = more[i];
  }
}

void cJXPushNotificationManager::ShowBundle(const Jy::PureString& id, const Jy::PureString& text) {
  sNotification& entry = add(ShowBundleCommand, id);
  entry.texts[0] = text;
  entry.textCount = 1;
}

void cJXPushNotificationManager::StartSkillzGame(const Jy::PureString& id) {
  add(StartSkillzGameCommand, id);
}

const cJXPushNotificationManager::sNotification& cJXPushNotificationManager::GetPending(
    std::int32_t index) const {
  if (index < 0 || index >= mPending.count)
    JY_FATAL("cJXPushNotificationManager::GetPending: index out of range");
  return mPending.items[index];
}

bool cJXPushNotificationManager::PopPending(sNotification& out) {
  if (mPending.count == 0) return false;
  out = mPending.items[0];
  mPending.removeAt(0);
  return true;
}

bool cJXPushNotificationManager::LastMessageKeyIsStartTipKey() const {
  // Before any box there is no last key to match.
  return mLastShownKey.length > 0 && mLastShownKey == gVODHandler.GetStartTip().key;
}
