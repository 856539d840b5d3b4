/*
 * Parses a fresh configuration for each request through the given file system, or the engine's
 * when none is given, and deletes it on release; LoadConfig runs TryLoadConfig and drops its
 * status.
 */
#include "gui/GUIConfigLoader.h"

#include "gui/GUILog.h"
#include "jy/io/FileSystem.h"
#include "jy/io/FileSystem_General.h"

cGUIConfigLoader* gGUIConfigLoader = nullptr;

Jy::Config* cGUIDefaultConfigLoader::LoadConfig(const Jy::PureString& path, Jy::FileSystem* fileSystem) {
  Jy::Config* config = nullptr;
  TryLoadConfig(path, config, fileSystem);
  return config;
}

std::int32_t cGUIDefaultConfigLoader::TryLoadConfig(const Jy::PureString& path, Jy::Config*& out,
                                                    Jy::FileSystem* fileSystem) {
  Jy::FileSystem* files = fileSystem != nullptr ? fileSystem : Jy::fileSystem;
  // A missing file returns before `out` is written, so it keeps its old value.
  if (files == nullptr || !files->exists(path)) return kMissing;
  out = new Jy::Config;
  Jy::TextFileMessages messages;
  const bool read = out->eloadFromFile(path, messages, files);
  // A read that succeeds but reports any message still counts as a failure: it is logged and the
  // configuration deleted.
  if (read && messages.messages.length == 0) return kLoaded;
  JY_LOG(log_gui_config, Jy::logError, "%n not loaded: %n", path, messages.messages);
  delete out;
  out = nullptr;
  // Parse problems carry the line they were found on; a file that could not
  // be read has none.
  return messages.line > 0 ? kReportedProblems : kMissing;
}

void cGUIDefaultConfigLoader::ReleaseConfig(Jy::Config& config) { delete &config; }
