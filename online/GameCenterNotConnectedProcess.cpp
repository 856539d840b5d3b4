/*
 * Shows the sign-in prompt when the process starts and finishes once that box is closed; stop,
 * cancel and destruction each close a box that is still open.
 */
#include "online/GameCenterNotConnectedProcess.h"

using PlatformLib::eProcessState;

ciOSGameCenterNotConnectedProcess::ciOSGameCenterNotConnectedProcess() : Process(kProcessName, true) {}

ciOSGameCenterNotConnectedProcess::~ciOSGameCenterNotConnectedProcess() {
  if (mBox) mBox->Close();
}

bool ciOSGameCenterNotConnectedProcess::IsRunning() const {
  const eProcessState state = GetState();
  return state != eProcessState::Finished && state != eProcessState::Stopped;
}

bool ciOSGameCenterNotConnectedProcess::OnStart(double) {
  mBox = ShowUserPrompt(kTextKey, kButtonKey);
  return true;
}

// A null box (nothing could be shown) ends the process on its first work step.
bool ciOSGameCenterNotConnectedProcess::OnWork(double) { return mBox.IsNull() || mBox->IsClosed(); }

bool ciOSGameCenterNotConnectedProcess::OnStop(double) {
  if (mBox) mBox->Close();
  mBox.Set(nullptr);
  return true;
}

bool ciOSGameCenterNotConnectedProcess::OnCancel(double dt) { return OnStop(dt); }
