/*
 * Signs the device in to the game server as its own guest, once the privacy policy is accepted.
 * OnWork polls IsPolicyAccepted every frame. It then builds the parameters with MakeParams and
 * hands them to the shared GameServer through Setup followed by Connect. Once the policy passes,
 * the process ends on the next frame, whether or not it handed over.
 */
#include "content/DeviceGuestAccount.h"

#include "content/LOMGame.h"
#include "content/UserProfile.h"
#include "content/VODHandler.h"
#include "online/GameServer.h"
#include "online/GameServerSettings.h"
#include "platformlib/system/System.h"
#include "shell/AppLog.h"

cDeviceGuestAccountProcess::cDeviceGuestAccountProcess(const Jy::PureString& address,
                                                       const Jy::PureString& titleID)
    : Process(Jy::PureString("DeviceGuestAccount"), false), mAddress(address), mTitleID(titleID) {}

PlatformLib::GameServerConnectionParams cDeviceGuestAccountProcess::MakeParams(
    const Jy::PureString& address, const Jy::PureString& titleID) {
  PlatformLib::System& system = *PlatformLib::Singleton<PlatformLib::System>::Get();
  PlatformLib::GameServerConnectionParams params;
  params.ConnectionType = static_cast<PlatformLib::eConnectionType>(cLOMGame::kConnectionType);
  params.MetricVersion = cLOMGame::kMetricVersion;
  params.GameServerURL = address;
  params.TitleID = titleID;
  params.TitleVersion = system.GetGameVersionCode();
  params.AuthType = PlatformLib::eGameServerAuthenticationType::DeviceID;
  params.SigninAuthType = PlatformLib::eGameServerAuthenticationType::DeviceID;
  // The auth id is the device id's text when the system reports one, either through HasDeviceID or
  // through a non-zero numeric id. Otherwise it is empty, which OnWork treats as "no account".
  params.AuthID =
      system.HasDeviceID() || system.GetDeviceID() != 0 ? Jy::String(system.GetDeviceID_str()) : Jy::String();
  params.AuthPassword = PlatformLib::ReadSignInCredential();
  return params;
}

bool cDeviceGuestAccountProcess::IsPolicyAccepted() {
  return userProfile.IsLoaded() && userProfile.getAcceptedPPVersion() >= gVODHandler.GetPPVersion();
}

bool cDeviceGuestAccountProcess::OnWork(double) {
  // No timeout: the process stays alive until the profile has loaded and accepted the current
  // policy.
  if (!IsPolicyAccepted()) return false;
  const PlatformLib::GameServerConnectionParams params = MakeParams(mAddress, mTitleID);
  if (params.AuthID.length == 0) {
    // Without its own id the device must not sign in as anyone.
    JY_LOG(log_app, Jy::logWarning, "No device id: the game server is used without an account");
    return true;
  }
  PlatformLib::GameServer::Get()->Setup(params);
  PlatformLib::GameServer::Get()->Connect();
  // This is set only after Setup and Connect; the no-id path ends with it false.
  mHandedOver = true;
  return true;
}
