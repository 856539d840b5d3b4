#pragma once

#include <cstdint>

#include "content/ContentBoxes.h"
#include "content/PackageUpdateProcess.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/Singleton.h"
#include "platformlib/process/Process.h"

namespace Jy {
class FileSystem;
class Texture;
}  // namespace Jy

// Shows the notifications that remote notifications bring, one at a time, as
// message boxes in the menus once the main menu is up and pop-ups are
// allowed; pictures, texts and links come from the notification package
// "PushNotifData.jyp", shipped with the game and kept up to date from the
// makers' web server (every hour, and before a new notification is shown).
// Also keeps the start-up tip from being shown twice in a row.
//
// A process that runs for the whole game, reached as
// PlatformLib::Singleton<cJXPushNotificationManager>::Get(). Main thread only.
class cJXPushNotificationManager : public PlatformLib::Process,
                                   public PlatformLib::Singleton<cJXPushNotificationManager> {
 public:
  static constexpr const char* kPackageName = "PushNotifData.jyp";
  static constexpr float kShowDelaySeconds = 2.0f;
  static constexpr float kStartTipHoldSeconds = 20.0f;
  static constexpr double kRefreshSeconds = 3600.0;
  // Bound of the package's version text.
  static constexpr std::int32_t kMaxVersionBytes = 1024;
  static constexpr std::int32_t kMaxMultiTableTexts = 5;

  // What a notification does.
  enum eKind : std::int32_t {
    KindTableReleased = 0,
    KindOpenURL = 1,
    KindInform = 2,
    KindMultiTableReleased = 3,
    KindShowBundle = 4,
    KindStartSkillzGame = 5,
    KindTexturedInform = 6,
  };

  // One queued notification.
  struct sNotificationData {
    Jy::String notificationId;
    std::int32_t tableContextId = -1;
    Jy::String textKey;
    Jy::String packageRecordId;
    Jy::String link;
    std::int32_t dialogType = 0;
    std::int32_t kind = -1;
  };

  // One element of the package's "Data".
  struct sPackageRecord {
    Jy::String id;
    std::int32_t dialogType = -1;
    Jy::SharedPointer<Jy::Texture> picture;
    Jy::String link;
    Jy::String textKey;
  };

  // Registers with the process manager and keeps itself until it is shut
  // down; tests make their own.
  cJXPushNotificationManager();

  // Queue operations: each appends one notification, and has the package
  // refreshed before it is shown.
  void TableReleased(const Jy::PureString& id, std::int32_t tableContextId, std::int32_t dialogType,
                     const Jy::PureString& textKey, const Jy::PureString& packageRecordId);
  void TexturedInform(const Jy::PureString& id, const Jy::PureString& packageRecordId,
                      std::int32_t dialogType);
  void OpenURL(const Jy::PureString& id, const Jy::PureString& textKey,
               const Jy::PureString& packageRecordId);
  void Inform(const Jy::PureString& id, const Jy::PureString& textKey);
  // Kept for the record; never shown. `more` beyond four are not kept.
  void MultiTableReleased(const Jy::PureString& id, const Jy::PureString& first, const Jy::PureString* more,
                          std::int32_t moreCount);
  void ShowBundle(const Jy::PureString& id, const Jy::PureString& text);
  void StartSkillzGame(const Jy::PureString& id);

  // Whether the application was started by a notification.
  void SetStartWithNotification(bool value) { mStartWithNotification = value; }
  bool IsStartWithNotification() const { return mStartWithNotification; }
  // Set while the game allows pop-ups.
  void SetPopupsEnabled(bool value) { mPopupsEnabled = value; }
  bool ArePopupsEnabled() const { return mPopupsEnabled; }
  // Set by every queue operation, cleared when a shown box has closed; the
  // start-up popup waits while it is set.
  bool IsNotificationPending() const { return mNotificationPending; }

  // The start-up popup shows a tip: a notification box with the same text
  // is not shown within the next 20 s.
  void SetLastStartTipInfo(const Jy::PureString& textKey);
  const Jy::String& GetStartTipKey() const { return mStartTipKey; }
  // The text key of the last notification box of kind 0 or 2.
  void SetLastShownKey(const Jy::PureString& key) {
    mLastShownKey = key.length > 0 ? Jy::String(key) : Jy::String();
  }
  const Jy::String& GetLastShownKey() const { return mLastShownKey; }
  // Whether that box showed the catalogue's start-up tip: the profile then
  // does not count the tip again.
  bool LastMessageKeyIsStartTipKey() const;

  // The picture / text key of the first package record with that id and
  // dialog type; null / empty when none.
  Jy::Texture* GetTextureForNotification(const Jy::PureString& recordId, std::int32_t dialogType) const;
  Jy::PureString GetTextKeyForNotification(const Jy::PureString& recordId, std::int32_t dialogType) const;

  // Package loading ---------------------------------------------------------
  // A package file through the engine's file system, read whole; nothing for
  // a missing, empty, oversized or short file.
  bool LoadPackageFile(const Jy::PureString& path, bool onlyIfNotOlder);
  // A package held in memory.
  bool ApplyPackageData(const std::uint8_t* bytes, std::int32_t length, bool onlyIfNotOlder);
  // The package below `prefix` ("PushNotifData.jyp|") of the file system. A
  // package without "version.txt" is skipped; with onlyIfNotOlder a lower
  // version than the held one is not applied. A "Config.cfg" that does not
  // load cleanly keeps the previous records; the version is still taken.
  bool ApplyPackage(Jy::FileSystem& fileSystem, const Jy::PureString& prefix, bool onlyIfNotOlder);

  std::int32_t GetPackageVersion() const { return mPackageVersion; }
  const Jy::DynamicArray<sPackageRecord>& GetRecords() const { return mRecords; }
  std::int32_t GetStep() const { return mStep; }

  std::int32_t GetPendingCount() const { return mQueue.count; }
  // A queued notification, oldest first; an index outside is a fatal stop.
  const sNotificationData& GetPending(std::int32_t index) const;
  bool PopPending(sNotificationData& out);
  void Clear() { mQueue.destroy(); }

 protected:
  ~cJXPushNotificationManager() override;
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;
  void OnFinished() override;

 private:
  sNotificationData& add(std::int32_t kind, const Jy::PureString& id);
  void ShowHead();
  void Drop();
  PlatformLib::PPtr<cContentBox> OpenBox(const Jy::PureString& textKey);
  void ReleaseRecords();
  bool ReadRecords(Jy::FileSystem& fileSystem, const Jy::PureString& prefix);

  Jy::String mStartTipKey;
  Jy::String mLastShownKey;
  float mStartTipHold = 0.0f;
  float mShowDelay = kShowDelaySeconds;
  double mNextRefreshTime = 0.0;
  bool mPopupsEnabled = false;
  bool mStartWithNotification = false;
  bool mNotificationPending = false;
  std::int32_t mStep = 0;
  PlatformLib::PPtr<cContentBox> mShownBox;
  // The shown box is a link box: its "CONTINUE" opens the link.
  bool mShownIsLink = false;
  Jy::DynamicArray<sPackageRecord> mRecords;
  std::int32_t mPackageVersion = -1;
  PlatformLib::PPtr<cUpdatePushNotifDataProcess> mUpdate;
  Jy::DynamicArray<sNotificationData> mQueue;
  PlatformLib::PPtr<cJXPushNotificationManager> mSelf;
};
