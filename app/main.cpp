#include <cstdio>
#include <string>
#include <utility>

#include "app/startup/HostApp.h"
#include "app/startup/ProgramData.h"
#include "app/startup/ScratchDataFolder.h"
#include "host/ConsoleLog.h"
#include "host/Options.h"
#include "host/QuitSignal.h"
#include "host/services/LinuxPlatformServices.h"
#include "jy/core/System.h"
#include "platformlib/system/PlatformServices.h"
#include "shell/AppLog.h"
#include "shell/DataWarnings.h"

int main(int argc, char** argv) {
  // Ctrl+C and SIGTERM end the run as closing the window does: from the
  // first moment, so that one pressed while the program starts still ends
  // it with its closing lines.
  Host::QuitSignalHandlers quitSignals;
  const Host::OptionsResult parsed = Host::parseOptions(argc, argv, Host::displayAvailable());
  if (!parsed.ok) {
    std::fprintf(stderr, "pinball: %s\n%s", parsed.error.c_str(), Host::usageText());
    return 2;
  }
  if (parsed.options.helpRequested) {
    std::fputs(Host::usageText(), stdout);
    return 0;
  }

  // Warnings about the player's files and downloaded data show on standard
  // error from the start.
  Host::attachConsoleLog(log_data);
  // Every exit from here on ends with the closing lines the run has, a
  // failed one too.
  sRunSummary summary;
  summary.headless = parsed.options.headless;

  // A partial build leaves packages out; the game would start without them.
  const std::string missing = missingProgramData(programFolder(argc > 0 ? argv[0] : nullptr));
  if (!missing.empty()) std::fputs(missing.c_str(), stderr);

  // A replay plays as a new player, the same from any home, unless asked
  // to play on the player's own profile.
  Host::LinuxPlatformSettings serviceSettings;
  ScratchDataFolder scratch;
  if (!parsed.options.inputPath.empty() && !parsed.options.keepProfile) {
    std::string error;
    if (!scratch.make(error)) {
      std::fprintf(stderr, "pinball: %s\n", error.c_str());
      std::fputs(describeRun(summary).c_str(), stdout);
      return 1;
    }
    serviceSettings.dataRoot = scratch.data();
    serviceSettings.cacheRoot = scratch.caches();
    std::fputs(
        "pinball: the replay plays as a new player, on a fresh data folder (--keep-profile: on yours)\n",
        stderr);
  }
  Host::LinuxPlatformServices platformServices(std::move(serviceSettings));
  for (const auto& [key, text] : parsed.options.settings) platformServices.overrideSetting(key, text);
  PlatformLib::installPlatformServices(&platformServices);
  Jy::initializeSystem(argc, argv);
  std::string error;
  const bool ok = runApplication(parsed.options, summary, error);
  if (!ok) std::fprintf(stderr, "pinball: %s\n", error.c_str());
  // The faults of files past their bound, counted and not listed.
  sayDataWarningsLeft();
  std::fputs(describeRun(summary).c_str(), stdout);
  Jy::shutdownSystem();
  PlatformLib::installPlatformServices(nullptr);
  return ok ? 0 : 1;
}
