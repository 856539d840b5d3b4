#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "platformlib/core/Singleton.h"

// Keeps the commands that remote notifications carry until the menus can act
// on them: each call records one notification, in arrival order. Reached as
// PlatformLib::Singleton<cJXPushNotificationManager>::Get(). Main thread only.
class cJXPushNotificationManager : public PlatformLib::Singleton<cJXPushNotificationManager> {
 public:
  static constexpr std::int32_t kMaxTexts = 5;

  enum eCommand : std::int32_t {
    TableReleasedCommand,
    TexturedInformCommand,
    OpenURLCommand,
    InformCommand,
    MultiTableReleasedCommand,
    ShowBundleCommand,
    StartSkillzGameCommand,
  };

  // One received command with what it was given: its numbers and texts in
  // the order of the call's parameters.
  struct sNotification {
    eCommand command = InformCommand;
    Jy::String id;
    std::int32_t numbers[2] = {0, 0};
    std::int32_t numberCount = 0;
    Jy::String texts[kMaxTexts];
    std::int32_t textCount = 0;
  };

  // Public so that tests can make their own; the game uses the singleton.
  cJXPushNotificationManager() = default;
  cJXPushNotificationManager(const cJXPushNotificationManager&) = delete;
  cJXPushNotificationManager& operator=(const cJXPushNotificationManager&) = delete;

  void TableReleased(const Jy::PureString& id, std::int32_t a, std::int32_t b, const Jy::PureString& c,
                     const Jy::PureString& d);
  void TexturedInform(const Jy::PureString& id, const Jy::PureString& text, std::int32_t number);
  void OpenURL(const Jy::PureString& id, const Jy::PureString& a, const Jy::PureString& b);
  void Inform(const Jy::PureString& id, const Jy::PureString& text);
  // The first text and up to four more; `more` beyond four are not kept.
  void MultiTableReleased(const Jy::PureString& id, const Jy::PureString& first, const Jy::PureString* more,
                          std::int32_t moreCount);
  void ShowBundle(const Jy::PureString& id, const Jy::PureString& text);
  void StartSkillzGame(const Jy::PureString& id);

  // Whether the application was started by a notification.
  void SetStartWithNotification(bool value) { mStartWithNotification = value; }
  bool IsStartWithNotification() const { return mStartWithNotification; }

  // Popups are allowed only while the main menu's root screen is open.
  void SetPopupsEnabled(bool value) { mPopupsEnabled = value; }
  bool ArePopupsEnabled() const { return mPopupsEnabled; }

  // The text key of the last notification box shown (empty before any).
  void SetLastShownKey(const Jy::PureString& key) {
    mLastShownKey = key.length > 0 ? Jy::String(key) : Jy::String();
  }
  const Jy::String& GetLastShownKey() const { return mLastShownKey; }
  // Whether that box showed the catalogue's start-up tip: the profile then
  // does not count the tip again.
  bool LastMessageKeyIsStartTipKey() const;

  std::int32_t GetPendingCount() const { return mPending.count; }
  // A pending notification, oldest first; an index outside the count is a
  // fatal stop.
  const sNotification& GetPending(std::int32_t index) const;
  // Takes the oldest pending notification out into `out`; false when none waits.
  bool PopPending(sNotification& out);
  void Clear() { mPending.destroy(); }

 private:
  sNotification& add(eCommand command, const Jy::PureString& id);

  Jy::DynamicArray<sNotification> mPending;
  bool mStartWithNotification = false;
  bool mPopupsEnabled = false;
  Jy::String mLastShownKey;
};
