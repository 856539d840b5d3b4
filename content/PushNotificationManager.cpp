/*
 * Queues notification requests and shows them one at a time as content boxes, driven by a step
 * machine in OnWork. Step 0 starts a package download, 1 waits for it and applies a newer package,
 * 2 waits for the main menu, 3 shows the queue head after a delay or schedules an hourly refresh,
 * and 4 idles while a box is open. Every queue operation goes through add, which resets the step
 * to 0 so the package is refreshed before the next box. The package, read from a file or wrapped
 * from memory, supplies version.txt and Config.cfg, whose records give the pictures, links and
 * text keys that ShowHead looks up by record id. The start-tip key and its 20-second hold keep a
 * box with the start-up tip's text from following that tip.
 */
#include "content/PushNotificationManager.h"

#include "content/ContentFiles.h"
#include "content/TableInfo.h"
#include "content/TableInfoHolder.h"
#include "content/VODHandler.h"
#include "jy/base/Fatal.h"
#include "jy/core/Config.h"
#include "jy/core/Time.h"
#include "jy/io/FileSystem.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/SimpleMemoryFileSystem.h"
#include "jy/render/Texture.h"
#include "shell/AppLog.h"
#include "shell/Applet.h"
#include "shell/PlatformHelpers.h"
#include "shell/StringTable.h"
#include "telemetry/PushNotificationTelemetry.h"

namespace {

double uptimeSeconds() { return Jy::BigTime::uptime().toSeconds(); }

bool isWebLink(const Jy::PureString& link) {
  const auto startsWith = [&link](const char* prefix) {
    const Jy::PureString head(prefix);
    return link.length > head.length && Jy::PureString(link.data, head.length).compareIgnoreCase(prefix) == 0;
  };
  return startsWith("http://") || startsWith("https://");
}

}  // namespace

// mSelf holds a reference to the manager itself, so it stays alive until OnFinished lets go of it.
cJXPushNotificationManager::cJXPushNotificationManager() : Process("cJXPushNotificationManager", true) {
  mSelf = PlatformLib::PPtr<cJXPushNotificationManager>(this);
}

cJXPushNotificationManager::~cJXPushNotificationManager() { ReleaseRecords(); }

void cJXPushNotificationManager::OnFinished() {
  // Shut down: the next Get makes a new manager.
  if (sInstance == this) sInstance = nullptr;
  mUpdate = PlatformLib::PPtr<cUpdatePushNotifDataProcess>();
  mShownBox = PlatformLib::PPtr<cContentBox>();
  // The self reference is copied into a local before mSelf is reset, so the last reference goes
  // only when this method returns, after the other members have been reset.
  const PlatformLib::PPtr<cJXPushNotificationManager> self = mSelf;
  mSelf = PlatformLib::PPtr<cJXPushNotificationManager>();
}

// Queue ------------------------------------------------------------------------

cJXPushNotificationManager::sNotificationData& cJXPushNotificationManager::add(std::int32_t kind,
                                                                               const Jy::PureString& id) {
  // The returned reference points into mQueue; the callers fill its fields at once, before the
  // queue changes again.
  sNotificationData& entry = mQueue.add();
  entry.kind = kind;
  entry.notificationId = id;
  // Fresh package data first, also while a box shows.
  mStep = 0;
  // Stays set until a shown box closes in OnWork.
  mNotificationPending = true;
  return entry;
}

void cJXPushNotificationManager::TableReleased(const Jy::PureString& id, std::int32_t tableContextId,
                                               std::int32_t dialogType, const Jy::PureString& textKey,
                                               const Jy::PureString& packageRecordId) {
  sNotificationData& entry = add(KindTableReleased, id);
  entry.tableContextId = tableContextId;
  entry.dialogType = dialogType;
  entry.textKey = textKey;
  entry.packageRecordId = packageRecordId;
}

void cJXPushNotificationManager::TexturedInform(const Jy::PureString& id,
                                                const Jy::PureString& packageRecordId,
                                                std::int32_t dialogType) {
  sNotificationData& entry = add(KindTexturedInform, id);
  entry.packageRecordId = packageRecordId;
  entry.dialogType = dialogType;
}

void cJXPushNotificationManager::OpenURL(const Jy::PureString& id, const Jy::PureString& textKey,
                                         const Jy::PureString& packageRecordId) {
  sNotificationData& entry = add(KindOpenURL, id);
  entry.textKey = textKey;
  entry.packageRecordId = packageRecordId;
}

void cJXPushNotificationManager::Inform(const Jy::PureString& id, const Jy::PureString& textKey) {
  add(KindInform, id).textKey = textKey;
}

void cJXPushNotificationManager::MultiTableReleased(const Jy::PureString& id, const Jy::PureString& first,
                                                    const Jy::PureString* more, std::int32_t moreCount) {
  sNotificationData& entry = add(KindMultiTableReleased, id);
  // The texts travel joined by ";" as the command carried them.
  Jy::String texts(first);
  // Example: first "A" with more {"B","C"} gives "A;B;C"; at most four of `more` are joined
  // (kMaxMultiTableTexts - 1), and a null `more` leaves just `first`.
  for (std::int32_t i = 0; more != nullptr && i < moreCount && i < kMaxMultiTableTexts - 1; ++i)
    texts.format("%n;%n", Jy::String(texts), more[i]);
  entry.textKey = texts;
}

void cJXPushNotificationManager::ShowBundle(const Jy::PureString& id, const Jy::PureString& text) {
  add(KindShowBundle, id).textKey = text;
}

void cJXPushNotificationManager::StartSkillzGame(const Jy::PureString& id) { add(KindStartSkillzGame, id); }

const cJXPushNotificationManager::sNotificationData& cJXPushNotificationManager::GetPending(
    std::int32_t index) const {
  if (index < 0 || index >= mQueue.count)
    JY_FATAL("cJXPushNotificationManager::GetPending: index out of range");
  return mQueue.items[index];
}

// Copies the oldest entry out before removing it; on an empty queue the result is false and `out`
// is untouched.
bool cJXPushNotificationManager::PopPending(sNotificationData& out) {
  if (mQueue.count == 0) return false;
  out = mQueue.items[0];
  mQueue.removeAt(0);
  return true;
}

// Removes the head and does nothing on an empty queue, so every case of ShowHead can call it
// unconditionally.
void cJXPushNotificationManager::Drop() {
  if (mQueue.count > 0) mQueue.removeAt(0);
}

// Start tip ----------------------------------------------------------------------

void cJXPushNotificationManager::SetLastStartTipInfo(const Jy::PureString& textKey) {
  // An empty key clears the stored one; the 20-second hold restarts on every call, and OnWork
  // forgets the key when the hold runs out.
  mStartTipKey = textKey.length > 0 ? Jy::String(textKey) : Jy::String();
  mStartTipHold = kStartTipHoldSeconds;
}

bool cJXPushNotificationManager::LastMessageKeyIsStartTipKey() const {
  // Before any box there is no last key to match.
  return mLastShownKey.length > 0 && mLastShownKey == gVODHandler.GetStartTip().key;
}

// Package records --------------------------------------------------------------

Jy::Texture* cJXPushNotificationManager::GetTextureForNotification(const Jy::PureString& recordId,
                                                                   std::int32_t dialogType) const {
  // Records loaded on a limited device have an empty id, so they never match here.
  for (const sPackageRecord& record : mRecords) {
    if (record.id.length > 0 && record.id == recordId && record.dialogType == dialogType)
      return record.picture.get();
  }
  return nullptr;
}

Jy::PureString cJXPushNotificationManager::GetTextKeyForNotification(const Jy::PureString& recordId,
                                                                     std::int32_t dialogType) const {
  for (const sPackageRecord& record : mRecords) {
    if (record.id.length > 0 && record.id == recordId && record.dialogType == dialogType)
      return record.textKey;
  }
  // An explicit empty text when no record matches.
  return Jy::PureString("", 0);
}

void cJXPushNotificationManager::ReleaseRecords() { mRecords.destroy(); }

bool cJXPushNotificationManager::LoadPackageFile(const Jy::PureString& path, bool onlyIfNotOlder) {
  // Without the engine's global file system, nothing is read.
  if (Jy::fileSystem == nullptr) return false;
  Jy::String bytes;
  // The file is read whole, bounded by the package size limit; a failed read or zero bytes gives
  // false.
  if (!readWholeSmallFile(path, static_cast<std::int32_t>(VODHandler::kMaxPackageBytes), bytes) ||
      bytes.length == 0)
    return false;
  return ApplyPackageData(reinterpret_cast<const std::uint8_t*>(bytes.data), bytes.length, onlyIfNotOlder);
}

bool cJXPushNotificationManager::ApplyPackageData(const std::uint8_t* bytes, std::int32_t length,
                                                  bool onlyIfNotOlder) {
  if (bytes == nullptr || length <= 0) return false;
  // The bytes become the single file named kPackageName in a memory file system, and the files
  // inside it are then named below the prefix "PushNotifData.jyp|".
  Jy::SimpleMemoryFileSystem files;
  files.setNMaxOpenedFiles(8);
  files.addFile(Jy::PureString(kPackageName), bytes, length);
  Jy::String prefix;
  prefix.format("%n|", kPackageName);
  const bool applied = ApplyPackage(files, prefix, onlyIfNotOlder);
  // The memory file system lasts only for this call; ApplyPackage has loaded the textures before
  // it is destroyed.
  files.destroy();
  return applied;
}

bool cJXPushNotificationManager::ApplyPackage(Jy::FileSystem& fileSystem, const Jy::PureString& prefix,
                                              bool onlyIfNotOlder) {
  Jy::String name;
  name.format("%nversion.txt", prefix);
  Jy::String text;
  // A package without its version is skipped.
  if (!readWholeSmallFile(name, VODHandler::kMaxTextBytes, text, &fileSystem)) return false;
  const Jy::PureString line = firstLineOf(text);
  // Only the first line counts, cut to 1024 bytes; text that is not a 32-bit number gives version
  // -1.
  const Jy::PureString firstLine(line.data, line.length < kMaxVersionBytes ? line.length : kMaxVersionBytes);
  const std::int32_t version = firstLine.isS32() ? firstLine.asS32() : -1;
  // An equal version passes: with a held 5, a package of 5 is applied again and one of 4 is
  // refused. The held version starts at -1, so before any package a version of -1 is also taken.
  if (onlyIfNotOlder && version < mPackageVersion) {
    JY_LOG(log_app, Jy::logNotice, "Notification package version %n is older than the held %n", version,
           mPackageVersion);
    return false;
  }
  // The version is taken and reported before the records are read, so it stands even when
  // Config.cfg fails to load.
  mPackageVersion = version;
  PlatformLib::GameServerTelemetryStates::StatePushNotificationDataVersion()->Set(version);
  ReadRecords(fileSystem, prefix);
  return true;
}

bool cJXPushNotificationManager::ReadRecords(Jy::FileSystem& fileSystem, const Jy::PureString& prefix) {
  Jy::String name;
  name.format("%nConfig.cfg", prefix);
  Jy::TextFileMessages messages;
  Jy::Config config;
  // Any message from the loader counts as a failure, not only a failed load, and the current
  // records stay.
  if (!config.eloadFromFile(name, messages, &fileSystem) || messages.messages.length > 0) {
    JY_LOG(log_app, Jy::logWarning, "Notification package %n kept the previous records: %n", name,
           messages.messages);
    return false;
  }
  // The old records go only once the new configuration has loaded.
  ReleaseRecords();
  const Jy::ConfigValue* data = config.findConfigValue("Data");
  // A configuration without "Data" leaves no records and still counts as read.
  if (data == nullptr) return true;
  Jy::String languageKey;
  // The language-specific picture key, "BackgroundTexture_" followed by the applet's language, is
  // tried first.
  languageKey.format("BackgroundTexture_%n", gApplet.GetLanguage());
  const bool limited = gApplet.IsLimitedDevice();
  for (std::int32_t i = 0; i < data->nElements(); ++i) {
    const Jy::ConfigValue& element = (*data)[i];
    if (!element.isStruct()) continue;
    const Jy::Config& fields = *element.structure;
    const auto text = [&fields](const Jy::PureString& key) {
      const Jy::ConfigValue* value = fields.findConfigValue(key);
      return value != nullptr && value->isText() ? value->text() : Jy::PureString();
    };
    const Jy::PureString id = text("ID");
    const Jy::PureString dialogType = text("DialogType");
    Jy::PureString picture = text(languageKey);
    // The plain key is used only when the language key is missing; a language key with empty text
    // leaves the picture empty, and the record is skipped.
    if (picture.data == nullptr) picture = text("BackgroundTexture");
    // A record without its id, dialog type or picture is skipped.
    if (id.length == 0 || dialogType.length == 0 || !dialogType.isS32() || picture.length == 0) continue;
    // Link and text key are stored even on a limited device, where the record then stays without
    // id and picture.
    sPackageRecord& record = mRecords.add();
    record.link = text("URL").data != nullptr ? Jy::String(text("URL")) : Jy::String();
    record.textKey = text("TextKey").data != nullptr ? Jy::String(text("TextKey")) : Jy::String();
    // On a limited device no lookup finds a record.
    if (limited) continue;
    record.id = id;
    record.dialogType = dialogType.asS32();
    Jy::String textureName;
    // The texture is named after the package and the picture, and it is read from the picture's
    // path below the prefix.
    textureName.format("%n|%n", kPackageName, picture);
    Jy::String path;
    path.format("%n%n", prefix, picture);
    record.picture = loadNamedTexture(textureName, path, fileSystem, true);
  }
  return true;
}

// Steps ----------------------------------------------------------------------------

bool cJXPushNotificationManager::OnStart(double) {
  // With pop-ups disabled, nothing is loaded and the start reports false.
  if (!mPopupsEnabled) return false;
  // The shipped package is applied whatever its version; a copy in the library folder then
  // replaces it only when its version is not lower.
  LoadPackageFile(kPackageName, false);
  const Jy::String library = getLibraryPath();
  if (library.length > 0 && Jy::fileSystem != nullptr) {
    // A replaced file must not be read through an old handle.
    Jy::fileSystem->closeCached();
    Jy::String cached;
    cached.format("%n/%n", library, kPackageName);
    LoadPackageFile(cached, true);
  }
  return true;
}

PlatformLib::PPtr<cContentBox> cJXPushNotificationManager::OpenBox(const Jy::PureString& textKey) {
  // Without a presenter no box is made, and the null result tells the callers that nothing shows.
  cContentBoxPresenter* presenter = GetContentBoxPresenter();
  if (presenter == nullptr) return PlatformLib::PPtr<cContentBox>();
  // The "CONTINUE" button carries result 0, which OnWork checks before opening a link.
  return presenter->Ask(textKey, 2, 1, {{"CONTINUE", 0}});
}

void cJXPushNotificationManager::ShowHead() {
  mShownBox = PlatformLib::PPtr<cContentBox>();
  mShownIsLink = false;
  // Precondition: the queue is not empty; step 3 of OnWork checks this before calling.
  sNotificationData& head = mQueue.items[0];
  cPushNotificationReceivedEvent(head.notificationId, mStartWithNotification).Trigger();
  // Only the first notification shown after start-up reports that the application was started by
  // one.
  mStartWithNotification = false;
  // An empty text key never counts as the start tip.
  const bool notStartTip = head.textKey.length == 0 || head.textKey != mStartTipKey;
  switch (head.kind) {
    case KindTableReleased: {
      const Jy::SharedPointer<cTableInfoBase> table =
          gTableInfoHolder.FindTableInfoPtrByContextID(head.tableContextId);
      // A box opens only for a known table that is neither startable nor a base table and whose
      // text is not the start tip; the notification is dropped either way.
      if (table.get() != nullptr && !table->IsStartable() && !table->IsBaseTable() && notStartTip) {
        mLastShownKey = head.textKey;
        mShownBox = OpenBox(head.textKey);
      }
      Drop();
      break;
    }
    case KindOpenURL: {
      // The link is looked up afresh from the first record with the same id, whatever its dialog
      // type; no match leaves the link empty.
      head.link = Jy::String();
      for (const sPackageRecord& record : mRecords) {
        if (record.id.length > 0 && record.id == head.packageRecordId) {
          head.link = record.link;
          break;
        }
      }
      // Only web links go to the browser: the package comes from outside.
      if (head.link.length > 0 && isWebLink(head.link)) {
        mShownBox = OpenBox(head.textKey);
        // The head stays while its box shows; "CONTINUE" takes it.
        mShownIsLink = !mShownBox.IsNull();
        if (!mShownIsLink) Drop();
      } else {
        Drop();
      }
      break;
    }
    case KindInform: {
      // The text key must have a non-empty entry in the string table.
      const bool hasText = StringTable::sInstance != nullptr &&
                           StringTable::sInstance->getIndex(head.textKey) >= 0 &&
                           StringTable::sInstance->getData(head.textKey).length > 0;
      if (hasText && notStartTip) {
        mLastShownKey = head.textKey;
        mShownBox = OpenBox(head.textKey);
      }
      Drop();
      break;
    }
    case KindTexturedInform: {
      Jy::Texture* picture = GetTextureForNotification(head.packageRecordId, head.dialogType);
      const Jy::String textKey(GetTextKeyForNotification(head.packageRecordId, head.dialogType));
      // With a picture, the presenter shows the textured box; without one, a plain box shows the
      // record's text key, unless that key is empty or is the start tip.
      if (picture != nullptr) {
        if (cContentBoxPresenter* presenter = GetContentBoxPresenter())
          mShownBox = presenter->TexturedInform(head.packageRecordId, head.dialogType, textKey);
      } else if (textKey.length > 0 && textKey != mStartTipKey) {
        mShownBox = OpenBox(textKey);
      }
      Drop();
      break;
    }
    // Kinds 3 to 5 are dropped without a box.
    default:
      Drop();
      break;
  }
  // Step 4 idles in OnWork until the box closes; when no box opened, the step stays at 3.
  if (!mShownBox.IsNull()) mStep = 4;
}

bool cJXPushNotificationManager::OnWork(double dt) {
  // The start-tip hold counts down with frame time while the other steps wait; at zero the key is
  // forgotten.
  if (mStartTipHold > 0.0f) {
    mStartTipHold -= static_cast<float>(dt);
    if (mStartTipHold <= 0.0f) {
      mStartTipHold = 0.0f;
      mStartTipKey = Jy::String();
    }
  }
  // A shown box that has closed, whatever the step (a new notification
  // restarts the steps while one shows).
  if (!mShownBox.IsNull() && mShownBox->IsClosed()) {
    // Only a link box closed by "CONTINUE" (result 0) opens the head's link and drops the head.
    if (mShownIsLink && mQueue.count > 0) {
      if (mShownBox->GetResult() == 0) {
        openURL(mQueue.items[0].link);
        Drop();
      }
    }
    mShownBox = PlatformLib::PPtr<cContentBox>();
    mShownIsLink = false;
    mNotificationPending = false;
    // Back to showing the queue; when a new notification has reset the step in the meantime, the
    // refresh steps run first.
    if (mStep == 4) mStep = 3;
  }
  switch (mStep) {
    case 0:
      // The download is given the held version.
      mUpdate = cUpdatePushNotifDataProcess::Create(mPackageVersion);
      mStep = 1;
      return false;
    case 1: {
      // Waits frame by frame until the download process has finished.
      if (mUpdate->GetState() != PlatformLib::eProcessState::Finished) return false;
      // The download is applied only without error or cancel and with a newer version, and
      // ApplyPackageData checks once more that it is not older.
      if (!mUpdate->HasError() && !mUpdate->IsCanceled() && mUpdate->GetNewVersion() > mPackageVersion) {
        const PlatformLib::PPtr<PlatformLib::DataBuffer> data = mUpdate->GetData();
        if (!data.IsNull()) ApplyPackageData(data->GetData(), data->GetLength(), true);
      }
      mUpdate = PlatformLib::PPtr<cUpdatePushNotifDataProcess>();
      mStep = 2;
      return false;
    }
    case 2:
      // Nothing is shown before the main menu has been reached.
      if (gApplet.mMainMenuReached) mStep = 3;
      return false;
    case 3: {
      if (mQueue.count == 0) {
        const double now = uptimeSeconds();
        // mNextRefreshTime starts at 0, so the first empty queue here starts a refresh at once;
        // later refreshes come at most once every 3600 s.
        if (mNextRefreshTime < now) {
          mNextRefreshTime = now + kRefreshSeconds;
          mStep = 0;
        }
        return false;
      }
      const cContentBoxPresenter* presenter = GetContentBoxPresenter();
      // Any box the presenter shows, not only this manager's, holds the queue back.
      if (presenter != nullptr && presenter->IsShowingBox()) return false;
      // The delay runs only while a notification waits and no box shows: with 0.5-second frames it
      // goes 1.5, 1.0, 0.5, 0.0, and the head shows on the fourth such frame.
      mShowDelay -= static_cast<float>(dt);
      if (mShowDelay > 0.0f) return false;
      mShowDelay = kShowDelaySeconds;
      // With pop-ups disabled the delay still restarts, and the head stays queued.
      if (mPopupsEnabled) ShowHead();
      return false;
    }
    default:
      return false;
  }
}
