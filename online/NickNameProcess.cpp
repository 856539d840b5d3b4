/*
 * Replaces the default nickname with the platform account's alias. OnWork reads the alias, checks
 * the game-server sign-in, sends a set-user-name transaction and, once that finishes without
 * error, stores the name on the online player. Each step returns false to continue next frame and
 * true to end. A missing account, alias or sign-in therefore ends the process without sending
 * anything.
 */
#include "online/NickNameProcess.h"

#include <string>

#include "host/account/PlayerAccountService.h"
#include "jy/core/Utf8Util.h"
#include "online/OnlinePlayer.h"
#include "online/VELMORGameServer.h"

cChangeDefaultNickNameToThirdPartyUserNameProcess::cChangeDefaultNickNameToThirdPartyUserNameProcess(
    PlatformLib::PPtr<PlatformLib::GameServerTransactionManager> manager)
    : Process(Jy::PureString(kProcessName), true), mManager(manager) {}

Jy::String cChangeDefaultNickNameToThirdPartyUserNameProcess::EncodeName(const Jy::PureUcs2& name) {
  std::uint8_t bytes[kMaxNameBytes];
  std::int32_t used = 0;
  // Unit by unit: a character that no longer fits is left out whole.
  for (std::int32_t i = 0; i < name.length; ++i) {
    // A negative result stops the loop, so the bytes already written are kept and nothing after
    // them is encoded.
    const std::int32_t written = Jy::Utf8Util::encode(name.data + i, 1, bytes + used, kMaxNameBytes - used);
    if (written < 0) break;
    used += written;
  }
  return Jy::String(Jy::PureString(reinterpret_cast<const char*>(bytes), used));
}

bool cChangeDefaultNickNameToThirdPartyUserNameProcess::OnWork(double) {
  switch (mState) {
    case ReadAlias: {
      Host::PlayerAccountService& account = Host::playerAccount();
      if (!account.isAuthenticated()) return true;
      const std::string alias = account.alias();
      // An alias the game cannot show (beyond 16-bit characters) or none at
      // all is no name to take.
      if (alias.empty() || !mName.set(alias.data(), static_cast<std::int32_t>(alias.size())) ||
          mName.length == 0) {
        return true;
      }
      // The name is cut to kMaxNameUnits 16-bit units here; EncodeName may shorten the sent bytes
      // further.
      if (mName.length > kMaxNameUnits) mName = Jy::PureUcs2(mName.data, kMaxNameUnits);
      mState = CheckSignIn;
      return false;
    }
    case CheckSignIn:
      if (!gVELMORGameServer.IsSignedIn()) return true;
      mState = SendName;
      return false;
    case SendName:
      mTransaction = new PlatformLib::GameServerSetUserName(EncodeName(mName), mManager);
      mState = TakeName;
      WaitForProcess(mTransaction.Get(), PlatformLib::eSubProcessFinishTask::Nothing,
                     PlatformLib::eSubProcessFinishTask::Nothing, PlatformLib::eSubProcessFinishTask::Cancel);
      return false;
    case TakeName:
      if (mTransaction.IsNull() || mTransaction->HasError()) return true;
      // The player gets the unit-limited mName, not the byte-limited text that was sent to the
      // server.
      if (cOnlinePlayer* player = cOnlinePlayer::Get()) player->SetUserOnlineName(mName);
      return true;
    default:
      return true;
  }
}
