#include "online/GameServer.h"

#include "platformlib/io/MD5.h"

namespace PlatformLib {

namespace {

constexpr const char* kAuthTypeNames[] = {
    "Google", "GameCenter", "Facebook", "Xbox",     "Steam",           "Swarm",
    "Debug",  "Velmor",     "Amazon",   "DeviceID", "GooglePlayGames", "FacebookPerPlatf",
    "Free",   "PS4",        "Oculus",   "Arcade",   "Random",
};

constexpr const char* kConnectionStateNames[] = {"Disconnected", "Connecting", "Connected", "SigningIn",
                                                 "SignedIn"};

}  // namespace

Jy::PureString GetAuthTypeName(eGameServerAuthenticationType type) {
  const auto index = static_cast<std::int32_t>(type);
  constexpr auto count = static_cast<std::int32_t>(sizeof(kAuthTypeNames) / sizeof(kAuthTypeNames[0]));
  if (index < 0 || index >= count) return Jy::PureString("");
  return Jy::PureString(kAuthTypeNames[index]);
}

Jy::PureString GetConnectionStateName(eGameServerConnectionState state) {
  const auto index = static_cast<std::int32_t>(state);
  constexpr auto count =
      static_cast<std::int32_t>(sizeof(kConnectionStateNames) / sizeof(kConnectionStateNames[0]));
  if (index < 0 || index >= count) return Jy::PureString("");
  return Jy::PureString(kConnectionStateNames[index]);
}

void GameServerConnection::SetState(eGameServerConnectionState state) {
  if (state == mState) return;
  mState = state;
  StateChanged.Trigger(state);
}

bool GameServerConnection::SetSysID(std::int32_t index, const Jy::PureString& id) {
  if (index < 0 || index >= kSysIDCount) return false;
  Jy::String digest;
  if (id.length > 0) {
    MD5 md5;
    md5.CalcDigest(id.data, id.length);
    char hex[33] = {};
    md5.GetHexText(hex);
    digest.set(hex, 32);
  }
  if (digest != mSysIDs[index]) {
    mSysIDs[index] = digest;
    ++mSysIDVersion;
  }
  return true;
}

Jy::PureString GameServerConnection::GetSysID(std::int32_t index) const {
  if (index < 0 || index >= kSysIDCount) return Jy::PureString("");
  return mSysIDs[index];
}

}  // namespace PlatformLib
