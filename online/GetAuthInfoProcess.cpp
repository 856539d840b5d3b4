/*
 * Collects the credentials and user name an online operation signs in with. Create takes the
 * platform player's when one is online, else builds device-based guest credentials, and wraps them
 * in a process that only holds them for reading.
 */
#include "online/GetAuthInfoProcess.h"

#include "jy/core/Random.h"
#include "jy/core/Utf8Util.h"
#include "online/GameServerSettings.h"
#include "platformlib/system/System.h"

cQRTGetAuthInfoProcess::cQRTGetAuthInfoProcess(const Jy::PureString& name, bool retry)
    : cQRTOnlineOperationSubProcess(0, name), mRetry(retry) {
  // Every process starts with a random guest name; a given user name replaces it later.
  mUserName.format(Jy::PureString("Guest%n"), Jy::random.getU64());
}

PlatformLib::PPtr<cQRTGetAuthInfoProcess> cQRTGetAuthInfoProcess::Create(bool, int) {
  sQRTAuthInfo info;
  Jy::String userName;
  const cOnlinePlayer* player = cOnlinePlayer::Get();
  if (player != nullptr && player->IsUserOnline()) {
    info = player->GetAuthInfo();
    const Jy::Ucs2& name = player->GetUserOnlineName();
    std::uint8_t utf8[kUserNameCapacity];
    // A name that does not fit leaves the guest name, as no name does.
    const std::int32_t length = Jy::Utf8Util::encode(name.data, name.length, utf8, kUserNameCapacity - 1);
    if (length > 0) userName.set(reinterpret_cast<const char*>(utf8), length);
  } else {
    info.mAuthType = PlatformLib::eGameServerAuthenticationType::DeviceID;
    info.mAuthID = PlatformLib::Singleton<PlatformLib::System>::Get()->GetDeviceID_str();
    info.mPassword = PlatformLib::ReadSignInCredential();
    info.mConnectionType = 3;
  }
  // The retry flag is always false here.
  PlatformLib::PPtr<cQRTGetAuthInfoProcess> process(new cQRTStaticGetAuthInfoProcess(info, userName));
  process->Start();
  return process;
}

cQRTStaticGetAuthInfoProcess::cQRTStaticGetAuthInfoProcess(const sQRTAuthInfo& authInfo,
                                                           const Jy::PureString& userName)
    : cQRTGetAuthInfoProcess(Jy::PureString(kProcessName), false) {
  mAuthInfo.mAuthType = authInfo.mAuthType;
  mAuthInfo.mConnectionType = authInfo.mConnectionType;
  mAuthInfo.mAuthID = authInfo.mAuthID;
  mAuthInfo.mPassword = authInfo.mPassword;
  mAuthInfo.mToken = authInfo.mToken;
  // An empty name keeps the guest name set by the base constructor.
  if (userName.length > 0) mUserName = userName;
}
