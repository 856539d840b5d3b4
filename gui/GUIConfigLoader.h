#pragma once

#include <cstdint>

#include "jy/core/Config.h"
#include "jy/core/String.h"

namespace Jy {
class FileSystem;
}

// Where config serializers get their files. The game installs a caching
// loader in gGUIConfigLoader at start-up; every serializer constructed after
// that uses it, and one constructed before uses its own default loader.
// Loaders are used from the loader thread as well: an implementation that
// keeps state locks it.
class cGUIConfigLoader {
 public:
  // TryLoadConfig's answers.
  static constexpr std::int32_t kLoaded = 0;
  static constexpr std::int32_t kMissing = 1;
  static constexpr std::int32_t kReportedProblems = 2;

  cGUIConfigLoader() = default;
  virtual ~cGUIConfigLoader() = default;
  cGUIConfigLoader(const cGUIConfigLoader&) = delete;
  cGUIConfigLoader& operator=(const cGUIConfigLoader&) = delete;

  // The parsed file, or null when it cannot be used (missing, unreadable, or
  // parsed with problems).
  virtual Jy::Config* LoadConfig(const Jy::PureString& path, Jy::FileSystem* fileSystem) = 0;
  // kLoaded with the configuration in `out`; kMissing (or any failed read) and
  // kReportedProblems with `out` null (a missing file leaves `out` as it was).
  virtual std::int32_t TryLoadConfig(const Jy::PureString& path, Jy::Config*& out,
                                     Jy::FileSystem* fileSystem) = 0;
  // Hands a configuration from LoadConfig or TryLoadConfig back.
  virtual void ReleaseConfig(Jy::Config& config) = 0;
};

// Loads every file anew and deletes it on release. The file system is the
// given one, the engine's when none is given. Parse problems are logged to
// "gui.config".
class cGUIDefaultConfigLoader : public cGUIConfigLoader {
 public:
  Jy::Config* LoadConfig(const Jy::PureString& path, Jy::FileSystem* fileSystem) override;
  std::int32_t TryLoadConfig(const Jy::PureString& path, Jy::Config*& out,
                             Jy::FileSystem* fileSystem) override;
  void ReleaseConfig(Jy::Config& config) override;
};

extern cGUIConfigLoader* gGUIConfigLoader;
