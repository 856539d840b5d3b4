#pragma once

#include "online/UserPrompt.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

// Tells the player, who asked for the leaderboards without a signed-in
// platform player, to sign in, and waits until the player confirms. It
// registers itself when made and ends when the box is closed (at once when
// there is no box to show).
class ciOSGameCenterNotConnectedProcess : public PlatformLib::Process {
 public:
  static constexpr const char* kProcessName = "ciOSGameCenterNotConnectedProcess";
  static constexpr const char* kTextKey = "SIGNIN_GAMECENTER";
  static constexpr const char* kButtonKey = "GAMECENTER_NOT_CONNECTED_ACCEPT";

  ciOSGameCenterNotConnectedProcess();

  // Whether it is still running (neither finished nor stopped): the caller
  // makes no second notice while one is.
  bool IsRunning() const;

 protected:
  ~ciOSGameCenterNotConnectedProcess() override;
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;
  bool OnStop(double dt) override;
  bool OnCancel(double dt) override;

 private:
  PlatformLib::PPtr<cUserPrompt> mBox;
};
