#pragma once

#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"
#include "platformlib/process/Shutdownable.h"

// A process that lives for the whole run and is reached as a singleton (the
// job manager, the online state, the game-server services). It keeps itself
// alive with a reference to itself, and a stop or cancel does not end it: it
// waits in Stopped and starts again as soon as its dependencies work. Only a
// shutdown of the process manager ends it in Finished; Shutdown_AtExit drops
// the self reference so the last outside reference can destroy it.

namespace PlatformLib {

class Service : public Process, public Shutdownable {
 public:
  Service(const Jy::PureString& name, bool registerNow);
  ~Service() override;

  void Shutdown_AtExit() override;

 protected:
  // A cancelled service runs its stop code.
  bool OnCancel(double dt) override { return OnStop(dt); }

 private:
  PPtr<Service> mSelf;
};

}  // namespace PlatformLib
