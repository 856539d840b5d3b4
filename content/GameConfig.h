#pragma once

#include <cstdint>

#include "content/FootballMetaGame.h"
#include "gui/ClassRTI.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"

namespace Jy {
class Config;
class FileSystem;
}  // namespace Jy

class cPreviewTableInfo;

// What the program knows about itself before any server data arrives: its
// title for the game server, its built-in catalogue entries, the default
// server addresses, the feedback address and the football meta-game. One
// global, gGameConfig, of the run-time class "cGameConfig", filled once by
// Init during start-up. Main thread only.
class cGameConfig {
  RTI_DECLARE_ROOT_CLASS(cGameConfig)

 public:
  // The program's own version: the menus refuse tables that need a higher one.
  static constexpr std::int32_t kProgramVersion = 75;
  // Where Init reads, through the engine file system.
  static constexpr const char* kConfigFile = "game_cfg.jyp|Config.cfg";
  static constexpr const char* kPreviewTablesFile = "preview/Tables.jyp|PreviewTables.cfg";
  static constexpr const char* kFootballFile = "game_cfg.jyp|Football.cfg";
  static constexpr std::int32_t kMaxTitleNameCharacters = 128;
  static constexpr std::int32_t kMaxAccessKeyCharacters = 9;

  // The built-in catalogue entries (owned), merged before the package's.
  Jy::DynamicArray<cPreviewTableInfo*> previewTables;
  std::int32_t programVersion = kProgramVersion;
  Jy::String titleName;
  Jy::String companyID;
  // The title under which the game-server connection signs in.
  Jy::String titleID;
  std::int32_t ageRating = 0;
  std::uint64_t facebookAppID = ~std::uint64_t(0);
  bool usVersion = false;
  Jy::String bossCode;
  std::int32_t bossMaxFileSize = 0;
  std::int32_t gameID = 0;
  Jy::String accessKey;
  Jy::String feedbackMail;
  cFootballMetaGame footballMetaGame;
  Jy::String strServerIP;
  std::int32_t serverPort = 0;
  Jy::String gameServerIP;
  // The game server's address.
  Jy::String regServerIP;
  std::uint32_t oldGameServerIP = 0;
  std::uint32_t oldGameServerPort = 0;
  std::int16_t minDisplayWidth = 1024;
  std::int16_t minDisplayHeight = 768;
  // Init has run.
  bool loaded = false;

  cGameConfig() = default;
  virtual ~cGameConfig();
  cGameConfig(const cGameConfig&) = delete;
  cGameConfig& operator=(const cGameConfig&) = delete;

  // Back to the defaults, then the configuration, the built-in catalogue
  // entries and the football meta-game, each through the engine file system.
  // A missing or broken file leaves its part at the defaults, logged; the
  // configuration counts as loaded either way. A server port or address
  // that cannot serve is left at its default (0, none), said once.
  void Init();
  // Reads an object configuration over the current values through the file
  // system (the engine's when null); false, logged, when it is missing or
  // does not parse (the values are then untouched). A value of the wrong kind
  // is logged and skipped; the rest still apply.
  bool LoadFrom(const Jy::PureString& path, Jy::FileSystem* fileSystem = nullptr);
  void ResetToDefault();

  // Setters of the properties that need more than a copy.
  void SetTitleName(const Jy::PureString& name);
  void SetFacebookAppID(const Jy::PureString& text);
  void SetBOSSCode(const Jy::PureString& code);
  void SetAccessKey(const Jy::PureString& key);
};

extern cGameConfig gGameConfig;

// The checks of the server settings, shared by the game configuration and
// the catalogue, which each check what they set themselves. False, said once
// a run naming the file, for a value that cannot serve: the setting is then
// left out.
// The football meta-game server's port; 0 names none.
bool acceptServerPort(const Jy::PureString& file, std::int32_t port);
// The game server's "host:port"; empty names none. A port the resolver would
// wrap is refused before any lookup (the warning shows no address: it may
// carry a password).
bool acceptServerAddress(const Jy::PureString& file, const Jy::PureString& address);
