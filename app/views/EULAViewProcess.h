#pragma once

#include <cstdint>
#include <memory>

#include "app/views/ViewControllers.h"
#include "platformlib/process/Process.h"

// Shows the agreement page and waits until the player has closed it; the
// root does not turn while the page is up.
class ciOSViewEULAProcess final : public PlatformLib::Process {
 public:
  enum eState : std::int32_t { StateStart = 0, StateShowing = 1, StateDone = 2 };

  ciOSViewEULAProcess();
  ~ciOSViewEULAProcess() override;

  // The opener the application installs.
  static PlatformLib::PPtr<PlatformLib::Process> Open();

  std::int32_t GetViewState() const { return mState; }
  EULAViewController* GetController() const { return mController.get(); }

 protected:
  bool OnWork(double dt) override;

 private:
  std::int32_t mState = StateStart;
  std::unique_ptr<EULAViewController> mController;
};
