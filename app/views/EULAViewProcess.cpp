/*
 * Runs as a three-state process. The first OnWork stops root rotation and shows the controller.
 * Showing then polls until the page is no longer presented and is finished, and turns rotation
 * back on. Done returns true to end the process, and the destructor restores rotation if the
 * process goes away while still showing.
 */
#include "app/views/EULAViewProcess.h"

ciOSViewEULAProcess::ciOSViewEULAProcess() : Process("ciOSViewEULAProcess", false) {}

ciOSViewEULAProcess::~ciOSViewEULAProcess() {
  // Gone while showing (cancelled): the page goes and the root turns again.
  if (mState == StateShowing) nativeViewHost().SetRootRotation(true);
}

PlatformLib::PPtr<PlatformLib::Process> ciOSViewEULAProcess::Open() {
  PlatformLib::PPtr<PlatformLib::Process> process(new ciOSViewEULAProcess);
  // The process is started before it is returned.
  process->Start();
  return process;
}

bool ciOSViewEULAProcess::OnWork(double) {
  switch (mState) {
    case StateStart:
      nativeViewHost().SetRootRotation(false);
      mController = std::make_unique<EULAViewController>();
      mController->Show();
      mState = StateShowing;
      return false;
    case StateShowing:
      // The process keeps waiting while the page is still presented or not yet finished; both must
      // clear.
      if (mController->IsPresented() || !mController->IsFinished()) return false;
      nativeViewHost().SetRootRotation(true);
      mState = StateDone;
      return false;
    default:
      return true;
  }
}
