/*
 * Fills the global game configuration. The file's values reach the object through the serializer
 * and the properties that InitClass registers. Most are plain fields written directly. TitleName,
 * FacebookAppID, BOSSCode and AccessKey instead go through setters that trim, parse or copy. Init
 * runs the fixed sequence: reset to defaults, read the configuration, check the server port and
 * address, mark the object loaded, then append the built-in catalogue entries and read the
 * football meta-game. The object owns the preview-table entries, and both ResetToDefault and the
 * destructor delete them.
 */
#include "content/GameConfig.h"

#include <cstdint>

#include "content/PreviewTableInfo.h"
#include "gui/ConfigSerializer.h"
#include "gui/GUIConfigLoader.h"
#include "jy/core/Config.h"
#include "platformlib/net/Socket.h"
#include "shell/AppLog.h"
#include "shell/DataWarnings.h"

cGameConfig gGameConfig;

namespace {

// The first `characters` UTF-8 characters of a text.
Jy::PureString firstCharacters(const Jy::PureString& text, std::int32_t characters) {
  std::int32_t at = 0;
  std::int32_t seen = 0;
  while (at < text.length) {
    // A byte whose top two bits are 10 continues a UTF-8 character. Characters are counted only at
    // lead bytes, so the cut never splits one. Trace of "héllo" with 2 characters: 'h' makes seen
    // 1, byte C3 makes seen 2, byte A9 is a continuation, then 'l' finds seen == 2 and stops at 3.
    // The result is "hé" in 3 bytes. With 0 characters the result is empty; a text that is too
    // short comes back whole.
    if ((static_cast<std::uint8_t>(text.data[at]) & 0xC0) != 0x80) {
      if (seen == characters) break;
      ++seen;
    }
    ++at;
  }
  return Jy::PureString(text.data, at);
}

}  // namespace

RTI_DEFINE_CLASS(cGameConfig)

void cGameConfig::InitClass(cClassRTIBase* rti, cGameConfig*) {
  using T = cGameConfig;
  // Each name is the key used in the file. Setter properties route the value through the named
  // method; the others write the field itself.
  RTI_ADD_SETTER_PROPERTY(rti, T, "TitleName", SetTitleName);
  RTI_ADD_SETTER_PROPERTY(rti, T, "FacebookAppID", SetFacebookAppID);
  RTI_ADD_PROPERTY(rti, T, "CompanyID", companyID);
  RTI_ADD_PROPERTY(rti, T, "TitleID", titleID);
  RTI_ADD_PROPERTY(rti, T, "AgeRating", ageRating);
  RTI_ADD_PROPERTY(rti, T, "USVersion", usVersion);
  RTI_ADD_PROPERTY(rti, T, "PreviewTables", previewTables);
  RTI_ADD_SETTER_PROPERTY(rti, T, "BOSSCode", SetBOSSCode);
  RTI_ADD_PROPERTY(rti, T, "BOSSMaxFileSize", bossMaxFileSize);
  RTI_ADD_PROPERTY(rti, T, "GameID", gameID);
  RTI_ADD_SETTER_PROPERTY(rti, T, "AccessKey", SetAccessKey);
  RTI_ADD_PROPERTY(rti, T, "StrServerIP", strServerIP);
  RTI_ADD_PROPERTY(rti, T, "ServerPort", serverPort);
  RTI_ADD_PROPERTY(rti, T, "MinDisplayWidth", minDisplayWidth);
  RTI_ADD_PROPERTY(rti, T, "MinDisplayHeight", minDisplayHeight);
  RTI_ADD_PROPERTY(rti, T, "GameServerIP", gameServerIP);
  RTI_ADD_PROPERTY(rti, T, "RegServerIP", regServerIP);
  RTI_ADD_PROPERTY(rti, T, "OldGameServerIP", oldGameServerIP);
  RTI_ADD_PROPERTY(rti, T, "OldGameServerPort", oldGameServerPort);
  RTI_ADD_PROPERTY(rti, T, "FeedbackMail", feedbackMail);
}

cGameConfig::~cGameConfig() {
  // The array holds raw pointers that this object owns, so each entry must be deleted here or it
  // leaks.
  for (cPreviewTableInfo* entry : previewTables) delete entry;
}

void cGameConfig::SetTitleName(const Jy::PureString& name) {
  titleName = firstCharacters(name, kMaxTitleNameCharacters);
}

void cGameConfig::SetFacebookAppID(const Jy::PureString& text) {
  // Text that is not an unsigned 64-bit number leaves the previous value in place, which by
  // default is all bits set.
  if (text.isU64()) facebookAppID = text.asU64();
}

void cGameConfig::SetBOSSCode(const Jy::PureString& code) { bossCode = code; }

void cGameConfig::SetAccessKey(const Jy::PureString& key) {
  accessKey = firstCharacters(key, kMaxAccessKeyCharacters);
}

void cGameConfig::ResetToDefault() {
  // The entries are deleted before the array is emptied, since destroy drops only the pointers.
  for (cPreviewTableInfo* entry : previewTables) delete entry;
  previewTables.destroy();
  programVersion = kProgramVersion;
  titleName = Jy::String();
  companyID = Jy::String();
  titleID = Jy::String();
  ageRating = 0;
  facebookAppID = ~std::uint64_t(0);
  usVersion = false;
  bossCode = Jy::String();
  bossMaxFileSize = 0;
  gameID = 0;
  accessKey = Jy::String();
  feedbackMail = Jy::String();
  footballMetaGame.teams.destroy();
  footballMetaGame.countries.destroy();
  strServerIP = Jy::String();
  serverPort = 0;
  gameServerIP = Jy::String();
  regServerIP = Jy::String();
  oldGameServerIP = 0;
  oldGameServerPort = 0;
  minDisplayWidth = 1024;
  minDisplayHeight = 768;
  loaded = false;
}

void cGameConfig::Init() {
  ResetToDefault();
  // The result is not checked. A failed read leaves the defaults just set, and loaded still
  // becomes true below.
  LoadFrom(kConfigFile);
  // Checked here, once, under this file's name: the catalogue starts from
  // these and checks only the settings it holds itself.
  if (!acceptServerPort(kConfigFile, serverPort)) serverPort = 0;
  if (!acceptServerAddress(kConfigFile, regServerIP)) regServerIP = Jy::String();
  loaded = true;
  // Entries are appended to previewTables, which ResetToDefault has just emptied. A null file
  // system means the engine's own.
  if (!appendPreviewTables(kPreviewTablesFile, nullptr, previewTables)) {
    JY_LOG(log_app, Jy::logNotice, "No built-in catalogue entries (%n)", kPreviewTablesFile);
  }
  footballMetaGame.LoadFrom(kFootballFile, nullptr);
}

bool cGameConfig::LoadFrom(const Jy::PureString& path, Jy::FileSystem* fileSystem) {
  cGUIDefaultConfigLoader loader;
  Jy::Config* config = nullptr;
  // Both failure cases return before the serializer is created, so no field is written.
  if (loader.TryLoadConfig(path, config, fileSystem) != cGUIConfigLoader::kLoaded || config == nullptr) {
    JY_LOG(log_app, Jy::logError, "Game configuration %n not read, defaults kept", path);
    return false;
  }
  cConfigSerializer serializer;
  serializer.SetLoader(&loader);
  // A value of the wrong kind costs that value, logged, not the run.
  serializer.SetOutsideData(true);
  if (fileSystem != nullptr) serializer.SetFileSystem(fileSystem);
  serializer.SetupDefaultPath(path);
  // The serializer writes straight into this object, through the properties registered in
  // InitClass.
  serializer.SerializeRoot(*config, cObjectPtr(this, &s_ClassRTI));
  serializer.ReleaseFiles();
  loader.ReleaseConfig(*config);
  return true;
}

bool acceptServerPort(const Jy::PureString& file, std::int32_t port) {
  // The bounds are inclusive: 0 (no server) and 65535 pass, while -1 or 65536 is warned about and
  // rejected.
  if (port >= 0 && port <= 65535) return true;
  warnFileFault(file, "%n: ServerPort: \"%n\" is not a whole number from 0 to 65535; the setting is left out",
                file, port);
  return false;
}

bool acceptServerAddress(const Jy::PureString& file, const Jy::PureString& address) {
  // An empty address means no server and is accepted without any lookup.
  if (address.length == 0) return true;
  const Jy::String why = PlatformLib::SocketBase::PortRefusal(address);
  // PortRefusal returns empty text when it has no objection. Otherwise its text is the reason, and
  // the warning logs that reason instead of the address itself.
  if (why.length == 0) return true;
  warnFileFault(file, "%n: RegServerIP: %n; the setting is left out", file, why);
  return false;
}
