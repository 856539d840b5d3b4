// Every test program starts with the Linux platform services installed, as
// the program does; a test that wants others installs its own for its scope.
//
// It also starts the platform library's clock on a virtual clock at uptime 0.
// That clock counts whole milliseconds from its first reading; every test's
// virtual clock starts at uptime 0 too, so its readings fall on the same
// millisecond steps whichever test runs first, and never depend on when the
// real clock was read or how busy the machine was.

#include <cstdio>
#include <cstdlib>

#include "host/services/LinuxPlatformServices.h"
#include "jy/core/EngineClock.h"
#include "platformlib/core/Time.h"
#include "platformlib/system/PlatformServices.h"

namespace {

struct StartPlatformClock {
  StartPlatformClock() {
    Jy::ScopedVirtualClock origin;
    if (PlatformLib::Time::GetStartTime().value != 0) {
      std::fputs("the platform clock was read before the test program started it\n", stderr);
      std::abort();
    }
  }
};

struct InstallLinuxServices {
  Host::LinuxPlatformServices services;
  InstallLinuxServices() { PlatformLib::installPlatformServices(&services); }
  ~InstallLinuxServices() { PlatformLib::installPlatformServices(nullptr); }
};

StartPlatformClock started;
InstallLinuxServices installed;

}  // namespace
