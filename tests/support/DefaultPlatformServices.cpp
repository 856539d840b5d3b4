// Every test program starts with the Linux platform services installed, as
// the program does; a test that wants others installs its own for its scope.

#include "host/services/LinuxPlatformServices.h"
#include "platformlib/system/PlatformServices.h"

namespace {

struct InstallLinuxServices {
  Host::LinuxPlatformServices services;
  InstallLinuxServices() { PlatformLib::installPlatformServices(&services); }
  ~InstallLinuxServices() { PlatformLib::installPlatformServices(nullptr); }
};

InstallLinuxServices installed;

}  // namespace
