#pragma once

#include <cstdint>

#include "jy/core/String.h"

namespace Jy {
class Config;
class FileSystem;
}  // namespace Jy

// What the program knows about itself before any server data arrives: its
// title for the game server, the default server addresses and the feedback
// address. One global, gGameConfig, filled once by Init during start-up.
// Main thread only.
class cGameConfig {
 public:
  // The program's own version: the menus refuse tables that need a higher one.
  static constexpr std::int32_t kProgramVersion = 75;
  // Where Init reads the configuration, through the engine file system.
  static constexpr const char* kFileName = "game.cfg";

  std::int32_t programVersion = kProgramVersion;
  Jy::String titleName;
  Jy::String companyID;
  // The title under which the game-server connection signs in.
  Jy::String titleID;
  std::int32_t ageRating = 0;
  bool usVersion = false;
  std::int32_t gameID = 0;
  Jy::String feedbackMail;
  Jy::String strServerIP;
  std::int32_t serverPort = 0;
  Jy::String gameServerIP;
  // The game server's address.
  Jy::String regServerIP;
  std::uint32_t oldGameServerIP = 0;
  std::uint32_t oldGameServerPort = 0;
  std::int32_t minDisplayWidth = 1024;
  std::int32_t minDisplayHeight = 768;
  // Init has run.
  bool loaded = false;

  // Back to the defaults, then reads kFileName through the engine file
  // system. A missing or broken file leaves the defaults and logs the error;
  // the configuration counts as loaded either way.
  void Init();
  // Reads the file through the given file system (the engine's when null)
  // over the current values; false, logged, when it is missing or does not
  // parse (the values are then untouched). A value of the wrong kind is
  // logged and skipped; the rest still apply.
  bool LoadFrom(const Jy::PureString& path, Jy::FileSystem* fileSystem = nullptr);
  // Applies the keys of a parsed configuration; false when one was of the
  // wrong kind (it is skipped, the others apply).
  bool Apply(const Jy::Config& config);
  void ResetToDefault();
};

extern cGameConfig gGameConfig;
