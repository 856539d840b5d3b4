#include "content/VODHandler.h"

#include "content/ContentFiles.h"
#include "content/GameConfig.h"
#include "jy/core/Config.h"
#include "jy/core/Time.h"
#include "shell/AppLog.h"
#include "shell/PlatformHelpers.h"

VODHandler gVODHandler;

namespace {

double uptimeSeconds() {
  Jy::BigTime now;
  now.setToUptime();
  return now.toSeconds();
}

}  // namespace

VODHandler::~VODHandler() { delete mUpdate; }

void VODHandler::Init() {
  mRegServerIP = gGameConfig.regServerIP;
  mGameServerIP = gGameConfig.gameServerIP;
  mStrServerIP = gGameConfig.strServerIP;
  mServerPort = gGameConfig.serverPort;
  if (mCachedPackagePath.isNull()) {
    const Jy::String library = getLibraryPath();
    // Without a library folder there is no cached copy (never one at the root).
    if (library.length > 0) mCachedPackagePath.format("%n/%n", library, kPackageName);
  }
  Jy::String root;
  root.format("%n|", kPackageName);
  LoadPackage(root, false);
  if (mCachedPackagePath.length > 0) {
    root.format("%n|", mCachedPackagePath);
    LoadPackage(root, true);
  }
  mNextCheckTime = 0.0;
  // A check still running belongs to the state being left.
  delete mUpdate;
  mUpdate = nullptr;
  mState = eState::Idle;
}

bool VODHandler::LoadPackage(const Jy::PureString& root, bool checkVersion, Jy::FileSystem* fileSystem) {
  Jy::String name;
  name.format("%nversion.txt", root);
  Jy::String text;
  if (!readWholeSmallFile(name, kMaxTextBytes, text, fileSystem)) return false;
  const Jy::PureString line = firstLineOf(text);
  const std::int32_t version = line.isS32() ? line.asS32() : -1;
  if (checkVersion && version < mVersion) {
    JY_LOG(log_app, Jy::logNotice, "Catalogue package %n (version %n) is older than the loaded one (%n)",
           root, version, mVersion);
    return false;
  }
  mVersion = version;
  applySettings(root, fileSystem);
  ++mLoadCount;
  changed.Trigger();
  return true;
}

void VODHandler::applySettings(const Jy::PureString& root, Jy::FileSystem* fileSystem) {
  static const char* const kNames[] = {"Config2.cfg", "Config.cfg"};
  for (const char* fileName : kNames) {
    Jy::String name;
    name.format("%n%n", root, fileName);
    Jy::TextFileMessages messages;
    Jy::Config config;
    if (!config.eloadFromFile(name, messages, fileSystem)) continue;
    // A setting is taken only with the right kind of value.
    const auto text = [&config](const char* key, Jy::String& out) {
      const Jy::ConfigValue* value = config.findConfigValue(key);
      if (value != nullptr && value->isText()) out = value->text();
    };
    text("RegServerIP", mRegServerIP);
    text("GameServerIP", mGameServerIP);
    text("StrServerIP", mStrServerIP);
    config.egetl("ServerPort", mServerPort);
    config.egetl("PPVersion", mPPVersion);
    applyStartTip(config);
    return;
  }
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
  tip.id = "NONE";
  text("TipType", tip.tipType);
  text("ID", tip.id);
  tip.showToNewUsers = 1;
  block.egetl("TableID", tip.tableId);
  block.egetl("ShowToNewUsers", tip.showToNewUsers);
  mStartTip = tip;
}

void VODHandler::Update(float) {
  switch (mState) {
    case eState::Uninitialised:
      return;
    case eState::Idle: {
      const double now = uptimeSeconds();
      if (now <= mNextCheckTime) return;
      mNextCheckTime = now + kCheckIntervalSeconds;
      if (mUpdateFactory == nullptr) return;
      mUpdate = mUpdateFactory(mVersion);
      if (mUpdate != nullptr) mState = eState::Updating;
      return;
    }
    case eState::Updating:
      if (mUpdate->IsFinished()) finishUpdate();
      return;
  }
}

void VODHandler::finishUpdate() {
  const bool newer = !mUpdate->HasFailed() && mUpdate->GetFoundVersion() > mVersion;
  delete mUpdate;
  mUpdate = nullptr;
  mState = eState::Idle;
  if (!newer || mCachedPackagePath.length == 0) return;
  Jy::String root;
  root.format("%n|", mCachedPackagePath);
  if (!LoadPackage(root, true)) {
    JY_LOG(log_app, Jy::logWarning, "Downloaded catalogue package %n could not be loaded",
           mCachedPackagePath);
  }
}
