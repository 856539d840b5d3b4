#include "platformlib/process/Service.h"

namespace PlatformLib {

Service::Service(const Jy::PureString& name, bool registerNow) : Process(name, registerNow) {
  mSelf = this;
  SetRestartable(true);
}

Service::~Service() { mSelf.Set(nullptr); }

void Service::Shutdown_AtExit() {
  // May destroy this service: nothing touches it after the release.
  mSelf.Set(nullptr);
}

}  // namespace PlatformLib
