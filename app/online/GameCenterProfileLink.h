#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

namespace PlatformLib {
class GameServerGetUserInfoByUniqueID;
class GameServerGetUserUniqueIDList;
class GameServerSetUserUniqueID;
class GSUpdateFriendsTransaction;
}  // namespace PlatformLib

// Ties the signed-in platform player to the signed-in game-server account:
// an id the server does not know is stored as the account's unique id (unless
// the account already belongs to another platform player), an id that
// belongs to another account switches to that account; then the player's
// friends go to the server and the nick name follows the platform name.
// Registers itself and runs from the next frame.
class cJXQRTGameCenterProfileLinkSigninProcess : public PlatformLib::Process {
 public:
  static constexpr const char* kProcessName = "cJXQRTGameCenterProfileLinkSigninProcess";
  // The unique-id text is at most this long.
  static constexpr std::int32_t kMaxUniqueIDLength = 1024;

  cJXQRTGameCenterProfileLinkSigninProcess();

  std::int32_t GetStep() const { return mState; }

 protected:
  ~cJXQRTGameCenterProfileLinkSigninProcess() override;
  bool OnWork(double dt) override;
  bool OnStop(double dt) override;
  bool OnCancel(double dt) override;

 private:
  void Await(PlatformLib::Process* process);
  void OnFriendIds(const std::vector<std::string>& ids);

  std::int32_t mState = 0;
  PlatformLib::PPtr<PlatformLib::GameServerSetUserUniqueID> mSetUniqueID;
  PlatformLib::PPtr<PlatformLib::GameServerGetUserInfoByUniqueID> mLookup;
  PlatformLib::PPtr<PlatformLib::GameServerGetUserUniqueIDList> mUniqueIDList;
  PlatformLib::PPtr<PlatformLib::GSUpdateFriendsTransaction> mFriends;
  PlatformLib::PPtr<PlatformLib::Process> mSignout;
};

// Switches the game-server login to the platform player's own account: drops
// the link, forgets the stored login and signs in with the platform id.
class cJXQRTGameCenterProfileLinkSignoutProcess : public PlatformLib::Process {
 public:
  static constexpr const char* kProcessName = "cJXQRTGameCenterProfileLinkSignoutProcess";
  static constexpr std::int32_t kMaxTextLength = 256;

  cJXQRTGameCenterProfileLinkSignoutProcess();
  std::int32_t GetStep() const { return mStep; }

 protected:
  ~cJXQRTGameCenterProfileLinkSignoutProcess() override = default;
  bool OnWork(double dt) override;

 private:
  std::int32_t mStep = 0;
};
