/*
 * Links the platform player to the game-server account through a step machine in OnWork, one step
 * per call. It waits until both are signed in, then looks up the platform id on the server. It
 * then either stores the id as the account's unique id or switches login through the signout
 * process. After that it sends the platform friend list and ends by starting the nick-name
 * process. Each sub-process is handed to the base class's WaitForProcess. The signout process
 * disconnects, clears the stored server data, waits until the connection is idle and then
 * reconnects with the platform name and id.
 */
#include "app/online/GameCenterProfileLink.h"

#include "app/online/GameCenter.h"
#include "app/online/QRTUserProcess.h"
#include "content/UserProfile.h"
#include "host/account/PlayerAccountService.h"
#include "jy/containers/DynamicArray.h"
#include "online/GameServer.h"
#include "online/GameServerProfileTransactions.h"
#include "online/GameServerSettings.h"
#include "online/NickNameProcess.h"
#include "online/ScoreboardTransactions.h"
#include "online/VELMORGameServer.h"

namespace {

using Auth = PlatformLib::eGameServerAuthenticationType;
using PlatformLib::eProcessState;
using PlatformLib::eSubProcessFinishTask;

// Keeps at most limit characters: a 1500-character text with limit 1024 keeps its first 1024, and
// a shorter text is kept whole.
Jy::String cut(const Jy::PureString& text, std::int32_t limit) {
  return Jy::String(Jy::PureString(text.data, text.length < limit ? text.length : limit));
}

}  // namespace

cJXQRTGameCenterProfileLinkSigninProcess::cJXQRTGameCenterProfileLinkSigninProcess()
    : Process(Jy::PureString(kProcessName), true) {}

cJXQRTGameCenterProfileLinkSigninProcess::~cJXQRTGameCenterProfileLinkSigninProcess() = default;

void cJXQRTGameCenterProfileLinkSigninProcess::Await(PlatformLib::Process* process) {
  // Only a process that has not yet started is started here; one already under way is just waited
  // for.
  if (process->GetState() == eProcessState::None) process->Start();
  WaitForProcess(process, eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Nothing,
                 eSubProcessFinishTask::Cancel, eProcessState::Finished);
}

void cJXQRTGameCenterProfileLinkSigninProcess::OnFriendIds(const std::vector<std::string>& ids) {
  // Friend ids that arrive in any step other than 9 are dropped, so a late or repeated answer
  // starts no second transaction.
  if (mState != 9) return;
  Jy::DynamicArray<Jy::String> friends;
  for (const std::string& id : ids)
    friends.add(Jy::String(Jy::PureString(id.data(), static_cast<std::int32_t>(id.size()))));
  mFriends = new PlatformLib::GSUpdateFriendsTransaction(
      PlatformLib::GameServer::Get()->GetTransactionManager(), Auth::GameCenter, friends);
  mFriends->Start();
  mState = 10;
}

bool cJXQRTGameCenterProfileLinkSigninProcess::OnWork(double) {
  switch (mState) {
    case 0:
      // Returning true finishes the process, so nothing is linked unless both the platform player
      // and the server account are signed in.
      if (!Host::playerAccount().isAuthenticated() || !gVELMORGameServer.IsSignedIn()) return true;
      mState = 1;
      break;
    case 1:
      mLookup = new PlatformLib::GameServerGetUserInfoByUniqueID(
          Auth::GameCenter, GameCenter::GetUserIDFromLocalUser(), PlatformLib::UniqueIDListFormatCommon);
      Await(mLookup.Get());
      mState = 2;
      break;
    case 2:
      if (mLookup->HasError()) {
        // Our server answers an unknown id with NotFound, others with
        // NotRegistered: both mean the id is free to link.
        const std::int32_t code = mLookup->GetErrorCode();
        // Any other error finishes the process without linking.
        if (code != PlatformLib::GSErrorNotRegistered && code != PlatformLib::GSErrorNotFound) return true;
        ClearError();
        mState = 3;
      } else {
        // If the id already belongs to this account, the flow goes straight to the nick-name step
        // (11). If another account owns it, the login switches to that account (6).
        mState = mLookup->GetUserID() == gVELMORGameServer.GetUserID() ? 11 : 6;
      }
      break;
    case 3:
      mUniqueIDList = new PlatformLib::GameServerGetUserUniqueIDList();
      Await(mUniqueIDList.Get());
      mState = 4;
      break;
    case 4: {
      // If the account already carries a GameCenter unique id, it belongs to another platform
      // player, so the login switches instead of overwriting it.
      bool linkedElsewhere = false;
      for (const PlatformLib::UserUniqueID& entry : mUniqueIDList->GetIDs())
        linkedElsewhere = linkedElsewhere || entry.type == Auth::GameCenter;
      if (linkedElsewhere) {
        mSignout = new cJXQRTGameCenterProfileLinkSignoutProcess;
        Await(mSignout.Get());
        mState = 8;
      } else {
        mState = 5;
      }
      break;
    }
    case 5: {
      Jy::String uniqueID;
      // Example: a local id of 12345 gives the text {"Common":"12345"}.
      uniqueID.format(Jy::PureString("{\"Common\":\"%n\"}"), GameCenter::GetUserIDFromLocalUser());
      mSetUniqueID = new PlatformLib::GameServerSetUserUniqueID(Auth::GameCenter,
                                                                cut(uniqueID, kMaxUniqueIDLength), false);
      Await(mSetUniqueID.Get());
      mState = 7;
      break;
    }
    case 6:
      mSignout = new cJXQRTGameCenterProfileLinkSignoutProcess;
      Await(mSignout.Get());
      mState = 8;
      break;
    // Reached after the unique id was stored; this joins the signout path at the friend step.
    case 7:
      mState = 8;
      break;
    case 8: {
      // The state moves to 9 before the request, so OnFriendIds accepts an answer even if it
      // arrives during this call.
      mState = 9;
      PlatformLib::PPtr<cJXQRTGameCenterProfileLinkSigninProcess> self(this);
      Host::playerAccount().loadFriendIds(
          [self](const std::vector<std::string>& ids, const Host::AccountError&) { self->OnFriendIds(ids); });
      break;
    }
    case 9:
      break;
    case 10:
      // Only a finished friend transaction moves on to the nick-name step.
      if (mFriends->GetState() == eProcessState::Finished) mState = 11;
      break;
    case 11:
      // The nick-name process is made and left to run; this process then finishes.
      new cChangeDefaultNickNameToThirdPartyUserNameProcess();
      return true;
    default:
      return true;
  }
  return false;
}

bool cJXQRTGameCenterProfileLinkSigninProcess::OnStop(double) { return true; }
bool cJXQRTGameCenterProfileLinkSigninProcess::OnCancel(double) { return true; }

cJXQRTGameCenterProfileLinkSignoutProcess::cJXQRTGameCenterProfileLinkSignoutProcess()
    : Process(Jy::PureString(kProcessName), true) {}

bool cJXQRTGameCenterProfileLinkSignoutProcess::OnWork(double) {
  PlatformLib::GameServerConnection& connection = PlatformLib::GameServer::Get()->GetConnection();
  switch (mStep) {
    case 0:
      mStep = 1;
      break;
    case 1:
      connection.Disconnect(false);
      userProfile.gameServer.ClearSensitiveData();
      mStep = 2;
      break;
    case 2:
      // Polled on each call, so the new sign-in never starts before the old connection is idle.
      if (connection.GetInternalState() == PlatformLib::eInternalConnectionState::Idle) mStep = 3;
      break;
    case 3:
      // Name and id are each cut to 256 characters.
      cJXiOSQRTUserProcess::Connect(
          cut(GameCenter::GetUserName(), kMaxTextLength), static_cast<std::int32_t>(Auth::GameCenter),
          cut(GameCenter::GetUserIDFromLocalUser(), kMaxTextLength), PlatformLib::ReadSignInCredential());
      mStep = 4;
      break;
    default:
      return true;
  }
  return false;
}
