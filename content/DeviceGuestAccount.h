#pragma once

#include "jy/core/String.h"
#include "online/GameServerConnection.h"
#include "platformlib/process/Process.h"

// The account step of a player without a platform account: the device signs
// in as a guest of its own (account type 9, the device's id as the auth id,
// the sign-in credential setting as the auth password, the program's
// version as the title version), handed to the game server once the
// profile has accepted the current privacy policy.
class cDeviceGuestAccountProcess final : public PlatformLib::Process {
 public:
  cDeviceGuestAccountProcess(const Jy::PureString& address, const Jy::PureString& titleID);

  // The guest's connection settings for this device.
  static PlatformLib::GameServerConnectionParams MakeParams(const Jy::PureString& address,
                                                            const Jy::PureString& titleID);
  // The profile is loaded and its accepted privacy-policy version is the
  // current one (or later).
  static bool IsPolicyAccepted();

  bool IsHandedOver() const { return mHandedOver; }

 protected:
  bool OnWork(double dt) override;

 private:
  Jy::String mAddress;
  Jy::String mTitleID;
  bool mHandedOver = false;
};
