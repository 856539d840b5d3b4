/*
 * Loads the server catalogue package and keeps what it holds: preview tables, texts, settings,
 * server lists and agreement links. A package is always read through a file-system root of the
 * form "<package>|". That root comes from the shipped file, the cached copy, or an in-memory file
 * system that wraps a downloaded buffer. CreateFromFS checks "version.txt" and then CreateData
 * reads each part and triggers `changed`. Update runs a small state machine that Init starts: Idle
 * waits for the hourly check, Updating polls the check, and finishUpdate loads any newer package
 * before returning to Idle.
 */
#include "content/VODHandler.h"

#include "content/ContentFiles.h"
#include "content/GDPRHandler.h"
#include "content/GameConfig.h"
#include "content/PackageUpdateProcess.h"
#include "content/PreviewTableInfo.h"
#include "content/TableInfoHolder.h"
#include "gui/ConfigSerializer.h"
#include "jy/core/Config.h"
#include "jy/core/Time.h"
#include "jy/io/FileSystem.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/SimpleMemoryFileSystem.h"
#include "shell/AppLog.h"
#include "shell/DataWarnings.h"
#include "shell/GameFlow.h"
#include "shell/PlatformHelpers.h"
#include "shell/StringTable.h"

VODHandler gVODHandler;

namespace {

// Seconds since start-up; mNextCheckTime is measured on this clock.
double uptimeSeconds() {
  Jy::BigTime now;
  now.setToUptime();
  return now.toSeconds();
}

}  // namespace

// The handler owns the running check, every preview entry and every tournament handed to
// AddTournament, so it deletes all of them.
VODHandler::~VODHandler() {
  delete mUpdate;
  destroyPreviewTables();
  for (cTournamentInfo* tournament : mTournaments) delete tournament;
}

void VODHandler::destroyPreviewTables() {
  for (cPreviewTableInfo* entry : mPreviewTables) delete entry;
  mPreviewTables.destroy();
}

// Server defaults are copied from the game configuration before any package loads, so a package
// setting that is present overrides them and one that is absent leaves them. State becomes Idle
// only at the end; before this, Update does nothing.
void VODHandler::Init() {
  mRegServerIP = gGameConfig.regServerIP;
  mGameServerIP = gGameConfig.gameServerIP;
  mStrServerIP = gGameConfig.strServerIP;
  mServerPort = gGameConfig.serverPort;
  mOldGameServerIP = gGameConfig.oldGameServerIP;
  mOldGameServerPort = gGameConfig.oldGameServerPort;
  // A path already given through SetCachedPackagePath is kept.
  if (mCachedPackagePath.isNull()) {
    const Jy::String library = getLibraryPath();
    // Without a library folder there is no cached copy (never one at the root).
    if (library.length > 0) mCachedPackagePath.format("%n/%n", library, kPackageName);
  }
  // The shipped package loads first with no version check. The cached copy then replaces it only
  // when its version is not lower.
  CreateDefault();
  // Unless one was chosen, the hourly check asks the makers' web server.
  if (mUpdateFactory == nullptr) mUpdateFactory = &CreateVODDataUpdate;
  // Zero makes the first Idle Update run the check at once, since uptime is already past it.
  mNextCheckTime = 0.0;
  // A check still running belongs to the state being left.
  delete mUpdate;
  mUpdate = nullptr;
  mState = eState::Idle;
}

void VODHandler::CreateDefault() {
  LoadFromFile(kPackageName, false);
  TryLoadCached();
}

bool VODHandler::TryLoadCached() {
  if (Jy::fileSystem != nullptr) Jy::fileSystem->closeCached();
  if (mCachedPackagePath.length == 0) return false;
  return LoadFromFile(mCachedPackagePath, true);
}

bool VODHandler::LoadFromFile(const Jy::PureString& path, bool checkVersion) {
  Jy::FileSystemEntryInformation information;
  Jy::fileSystem->getInformation(path, information);
  // A missing entry, a directory or an empty file is refused, and the loaded data stays as it was.
  if (information.kind != Jy::FileSystemEntryInformation::file || information.size == 0) return false;
  if (information.size > kMaxPackageBytes) {
    JY_LOG(log_app, Jy::logWarning, "Catalogue package %n refused: %n bytes, more than %n", path,
           information.size, kMaxPackageBytes);
    return false;
  }
  // Read through the package layer: the archive's entries are opened where
  // they lie instead of copying the whole file.
  Jy::String root;
  // For example, "Lib/VODData.jyp" gives the root "Lib/VODData.jyp|". Entries are then named like
  // "Lib/VODData.jyp|version.txt".
  root.format("%n|", path);
  return CreateFromFS(root, checkVersion);
}

bool VODHandler::CreateFromBuffer(const std::uint8_t* bytes, std::int32_t length) {
  if (bytes == nullptr || length <= 0) return false;
  // The buffer is registered as a one-file system under kPackageName, so the root becomes
  // "VODData.jyp|". It is destroyed once CreateFromFS returns.
  Jy::SimpleMemoryFileSystem files;
  files.setNMaxOpenedFiles(16);
  files.addFile(Jy::PureString(kPackageName), bytes, length);
  Jy::String root;
  root.format("%n|", kPackageName);
  const bool loaded = CreateFromFS(root, true, &files);
  files.destroy();
  return loaded;
}

bool VODHandler::CreateFromFS(const Jy::PureString& root, bool checkVersion, Jy::FileSystem* fileSystem) {
  Jy::String name;
  name.format("%nversion.txt", root);
  Jy::String text;
  // A package without its version is a data error: it is refused.
  if (!readWholeSmallFile(name, kMaxTextBytes, text, fileSystem)) return false;
  // Only the first line counts, cut to 1024 bytes. Text that is not a number gives -1, and it is
  // still loaded whenever no check applies.
  const Jy::PureString line = firstLineOf(text);
  const Jy::PureString firstLine(line.data, line.length < 1024 ? line.length : 1024);
  const std::int32_t version = firstLine.isS32() ? firstLine.asS32() : -1;
  if (!firstLine.isS32()) {
    warnFileFault(name,
                  "%n: version: \"%n\" is not a whole number from -2147483648 to 2147483647; taken as -1",
                  name, shownValue(firstLine));
  }
  // With the check on, a loaded version of 7 gives these results: a package saying "8" loads, "7"
  // loads again, and "abc" (-1) is refused. Before any load mVersion is -1, so -1 is accepted too.
  if (checkVersion && version < mVersion) {
    JY_LOG(log_app, Jy::logNotice, "Catalogue package %n (version %n) is older than the loaded one (%n)",
           root, version, mVersion);
    return false;
  }
  // The version is stored before the contents are read. CreateData has no failure path, so a
  // package that passes here always counts as loaded.
  mVersion = version;
  CreateData(root, fileSystem);
  return true;
}

void VODHandler::CreateData(const Jy::PureString& root, Jy::FileSystem* fileSystem) {
  // The old entries are freed first, so readCatalogue appends to an empty list.
  destroyPreviewTables();
  Jy::String name;
  if (StringTable::sInstance != nullptr) {
    name.format("%nVODText", root);
    if (fileSystem != nullptr) {
      StringTable::sInstance->addFile(*fileSystem, name, true);
    } else {
      StringTable::sInstance->addFile(name, true);
    }
  }
  readCatalogue(root, fileSystem);
  name.format("%nFootball.cfg", root);
  gGameConfig.footballMetaGame.LoadFrom(name, fileSystem);
  name.format("%nGDPR.cfg", root);
  cZiDezozudGDPRHandler::Get()->LoadFrom(name, fileSystem);
  applySettings(root, fileSystem);
  readServers(root, fileSystem);
  // Counts every load, including a reload of the same version.
  ++mLoadCount;
  changed.Trigger();
}

void VODHandler::readCatalogue(const Jy::PureString& root, Jy::FileSystem* fileSystem) {
  // The files are read in this order and appended in file order.
  static const char* const kFiles[] = {"PreviewTables.cfg", "PreviewTables2.cfg", "ExtraTables.cfg"};
  for (const char* fileName : kFiles) {
    Jy::String path;
    path.format("%n%n", root, fileName);
    appendPreviewTables(path, fileSystem, mPreviewTables);
  }
}

void VODHandler::readServers(const Jy::PureString& root, Jy::FileSystem* fileSystem) {
  // Cleared first, so a package without the list leaves no servers rather than the previous
  // package's.
  mDLCServers.destroy();
  Jy::String name;
  name.format("%ndlc_servers.txt", root);
  Jy::String text;
  // Without the list the package has no servers.
  if (!readWholeSmallFile(name, kMaxTextBytes, text, fileSystem)) return;
  std::int32_t position = 0;
  // The text is split at '\n' and any trailing '\r' is dropped, then each line is cut to
  // kMaxServerLineBytes. For example, "a\r\n\nb" gives "a", "" and "b". A final newline adds no
  // empty entry, because position then equals the length.
  while (position < text.length) {
    std::int32_t end = position;
    while (end < text.length && text.data[end] != '\n') ++end;
    std::int32_t stop = end;
    while (stop > position && text.data[stop - 1] == '\r') --stop;
    const std::int32_t kept = stop - position < kMaxServerLineBytes ? stop - position : kMaxServerLineBytes;
    mDLCServers.add(Jy::String(Jy::PureString(text.data + position, kept)));
    position = end + 1;
  }
}

void VODHandler::applySettings(const Jy::PureString& root, Jy::FileSystem* fileSystem) {
  // A package that omits it offers no data page.
  mManageDataURL = Jy::String();
  // Config2.cfg is tried first. The first file that loads without messages is the only one applied
  // (see the return below). A file that is missing, unreadable or has messages falls through to
  // the next, and if neither qualifies nothing is applied.
  static const char* const kNames[] = {"Config2.cfg", "Config.cfg"};
  for (const char* fileName : kNames) {
    Jy::String name;
    name.format("%n%n", root, fileName);
    Jy::TextFileMessages messages;
    Jy::Config config;
    if (!config.eloadFromFile(name, messages, fileSystem)) continue;
    if (messages.messages.length > 0) {
      JY_LOG(log_app, Jy::logWarning, "Catalogue settings %n skipped: %n", name, messages.messages);
      continue;
    }
    // A setting is taken only with the right kind of value; true when it was.
    const auto text = [&config](const char* key, Jy::String& out) {
      const Jy::ConfigValue* value = config.findConfigValue(key);
      if (value == nullptr || !value->isText()) return false;
      out = value->text();
      return true;
    };
    // A number that is not of its kind is left out, and said so once a run
    // (the shipped and the cached package, and every update, read settings).
    const auto refused = [&name](const char* key, const Jy::PureString& value, const char* range) {
      warnFileFault(name, "%n: %n: \"%n\" is not a whole number %n; the setting is left out", name,
                    Jy::PureString(key), shownValue(value), Jy::PureString(range));
    };
    // An absent key is silent; only text that does not parse raises the warning.
    const auto number = [&config, &refused](const char* key, std::int32_t& out) {
      const Jy::ConfigValue* value = config.findConfigValue(key);
      if (value == nullptr || !value->isText()) return false;
      if (!value->text().isS32()) {
        refused(key, value->text(), "from -2147483648 to 2147483647");
        return false;
      }
      out = value->text().asS32();
      return true;
    };
    // An address or a port: an unsigned number (an IPv4 address above
    // 0x7FFFFFFF), or a signed one taken as its 32 bits.
    const auto unsignedNumber = [&config, &refused](const char* key, std::uint32_t& out) {
      const Jy::ConfigValue* value = config.findConfigValue(key);
      if (value == nullptr || !value->isText()) return;
      const Jy::PureString given = value->text();
      if (given.isU32()) {
        out = given.asU32();
      } else if (given.isS32()) {
        out = static_cast<std::uint32_t>(given.asS32());
      } else {
        refused(key, given, "from -2147483648 to 4294967295");
      }
    };
    text("GameHTTPLink", mGameHTTPLink);
    text("GameHTTPIcon", mGameHTTPIcon);
    text("FacebookActor", mFacebookActor);
    // The start tip and the agreement are read from the same file as the flat settings.
    applyStartTip(config);
    applyEula(config);
    number("AppVersion", mAppVersion);
    text("StrServerIP", mStrServerIP);
    // The server settings are checked only when the package holds them:
    // what they start from was checked where it came from.
    std::int32_t serverPort = 0;
    // The port is replaced only when the value both parses and passes acceptServerPort; otherwise
    // the previous port stays. The game and string server addresses are taken without that check.
    if (number("ServerPort", serverPort) && acceptServerPort(name, serverPort)) mServerPort = serverPort;
    text("GameServerIP", mGameServerIP);
    Jy::String regServerIP;
    if (text("RegServerIP", regServerIP) && acceptServerAddress(name, regServerIP))
      mRegServerIP = regServerIP;
    unsignedNumber("OldGameServerIP", mOldGameServerIP);
    unsignedNumber("OldGameServerPort", mOldGameServerPort);
    number("GameVersion", mGameVersion);
    text("ManageDataURL", mManageDataURL);
    number("PPVersion", mPPVersion);
    return;
  }
}

void VODHandler::applyEula(const Jy::Config& config) {
  const Jy::ConfigValue* value = config.findConfigValue("EULA");
  if (value == nullptr || !value->isStruct()) return;
  const Jy::Config& block = *value->structure;
  // The agreement is built in a local copy, so mEula changes only when every part was found.
  sEula eula;
  const auto text = [&block](const char* name, Jy::String& out) {
    const Jy::ConfigValue* found = block.findConfigValue(name);
    if (found == nullptr || !found->isText()) return false;
    out = found->text();
    return true;
  };
  // Every part is required: a partial agreement changes nothing.
  if (!block.egetl("Stamp", eula.stamp) || !block.egetl("Quanty", eula.quanty) ||
      !text("EulaLink", eula.eulaLink) || !text("PrivacyPolicyLink", eula.privacyPolicyLink) ||
      !text("CodeOfConductLink", eula.codeOfConductLink))
    return;
  mEula = eula;
}

// For a skin, the search uses its parent table's context id. The first tournament in list order
// that matches and is on is returned.
cTournamentInfo* VODHandler::GetTournamentOfTable(std::int32_t contextId) const {
  std::int32_t id = contextId;
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(contextId);
  if (record.get() != nullptr && record->parent != nullptr) id = record->parent->contextId;
  for (cTournamentInfo* tournament : mTournaments) {
    if (tournament->tableContextId == id && tournament->IsOn()) return tournament;
  }
  return nullptr;
}

void VODHandler::AddTournament(cTournamentInfo* tournament) {
  if (tournament != nullptr) mTournaments.add(tournament);
}

void VODHandler::applyStartTip(const Jy::Config& config) {
  const Jy::ConfigValue* value = config.findConfigValue("StartTip");
  if (value == nullptr || !value->isStruct()) return;
  const Jy::Config& block = *value->structure;
  // "Stamp", "Quanty" and "Key" make a tip; the rest have defaults.
  sStartTip tip;
  const Jy::ConfigValue* key = block.findConfigValue("Key");
  if (!block.egetl("Stamp", tip.stamp) || !block.egetl("Quanty", tip.quanty) || key == nullptr ||
      !key->isText())
    return;
  tip.key = key->text();
  const auto text = [&block](const char* name, Jy::String& out) {
    const Jy::ConfigValue* found = block.findConfigValue(name);
    if (found != nullptr && found->isText()) out = found->text();
  };
  // These defaults apply only to a tip that is accepted: ID "NONE", shown to new users (1), and
  // tableId -1 from the struct. An absent TipType stays empty.
  tip.id = "NONE";
  text("TipType", tip.tipType);
  text("ID", tip.id);
  tip.showToNewUsers = 1;
  block.egetl("TableID", tip.tableId);
  block.egetl("ShowToNewUsers", tip.showToNewUsers);
  mStartTip = tip;
}

// For example, Init sets the next check to 0, and an Update at uptime 12.5 starts a check with the
// next one due at 3612.5.
void VODHandler::Update(float) {
  switch (mState) {
    case eState::Uninitialised:
      return;
    case eState::Idle: {
      const double now = uptimeSeconds();
      if (now <= mNextCheckTime) return;
      // The next time is set before the factory runs, so a missing factory or a null update waits
      // a full hour before retrying.
      mNextCheckTime = now + kCheckIntervalSeconds;
      if (mUpdateFactory == nullptr) return;
      mUpdate = mUpdateFactory(mVersion);
      if (mUpdate != nullptr) mState = eState::Updating;
      return;
    }
    // mUpdate is non-null here, because the state only becomes Updating when the factory returned
    // one.
    case eState::Updating:
      // A new package is not loaded under a game state being loaded.
      if (mUpdate->IsFinished() && !gameFlow.isChanging()) finishUpdate();
      return;
  }
}

void VODHandler::finishUpdate() {
  // A failed check, or one that found a version that is not higher, loads nothing and returns
  // quietly.
  const bool newer = !mUpdate->HasFailed() && mUpdate->GetFoundVersion() > mVersion;
  std::int32_t length = 0;
  const std::uint8_t* data = newer ? mUpdate->GetData(length) : nullptr;
  bool loaded = false;
  if (data != nullptr && length > 0) {
    loaded = CreateFromBuffer(data, length);
  } else if (newer && mCachedPackagePath.length > 0) {
    loaded = LoadFromFile(mCachedPackagePath, true);
  }
  // The downloaded bytes belong to the check, so it is deleted only after CreateFromBuffer has
  // read them.
  delete mUpdate;
  mUpdate = nullptr;
  mState = eState::Idle;
  if (!newer) return;
  if (!loaded) JY_LOG(log_app, Jy::logWarning, "The downloaded catalogue package could not be loaded");
  // Listeners hear of every newer package found, loaded or refused.
  changed.Trigger();
}
