#include "online/GameServer.h"

#include <cstddef>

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

// The name at an enumeration's value; empty text for a value without one.
template <std::size_t N>
Jy::PureString NameAt(const char* const (&names)[N], std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= N) return Jy::PureString("");
  return Jy::PureString(names[index]);
}

}  // namespace

Jy::PureString GetAuthTypeName(eGameServerAuthenticationType type) {
  return NameAt(kAuthTypeNames, static_cast<std::int32_t>(type));
}

Jy::PureString GetConnectionStateName(eGameServerConnectionState state) {
  return NameAt(kConnectionStateNames, static_cast<std::int32_t>(state));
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
