#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "online/OnlineOperation.h"
#include "online/OnlinePlayer.h"
#include "online/VELMORGameServer.h"
#include "platformlib/core/PPtr.h"

// Delivers the credentials and the user name an online operation signs in
// with: the platform player's when one is online, else the device's guest
// (its device id and the sign-in credential, named "Guest" and a random
// number). Read them once the process has finished.
class cQRTGetAuthInfoProcess : public cQRTOnlineOperationSubProcess {
 public:
  // A user name's UTF-8 form must fit this buffer with its terminating 0.
  static constexpr std::int32_t kUserNameCapacity = 256;

  // A new process with the credentials of the moment, registered; it starts
  // on the next frame. The arguments are accepted and not used.
  static PlatformLib::PPtr<cQRTGetAuthInfoProcess> Create(bool retry, int mode);

  const sQRTAuthInfo& GetAuthInfo() const { return mAuthInfo; }
  const Jy::String& GetUserName() const { return mUserName; }
  bool GetRetryFlag() const { return mRetry; }
  virtual void ClearToken() {}

 protected:
  cQRTGetAuthInfoProcess(const Jy::PureString& name, bool retry);
  ~cQRTGetAuthInfoProcess() override = default;

  Jy::String mUserName;
  sQRTAuthInfo mAuthInfo;
  bool mRetry;
};

// Credentials given at construction: it finishes in its first step without
// error.
class cQRTStaticGetAuthInfoProcess final : public cQRTGetAuthInfoProcess {
 public:
  static constexpr const char* kProcessName = "cQRTStaticGetAuthInfoProcess";

  // An empty user name keeps the guest name.
  cQRTStaticGetAuthInfoProcess(const sQRTAuthInfo& authInfo, const Jy::PureString& userName);

 protected:
  ~cQRTStaticGetAuthInfoProcess() override = default;
};
