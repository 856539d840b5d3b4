#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "online/GameServerProfileTransactions.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

// Replaces the default nick name with the platform player's alias: the alias
// is stored on the game server as the account's name and, once the server
// took it, becomes the game's online name. Nothing happens without an
// authenticated platform player or a signed-in game server; a refused name
// leaves the online name as it was (the process carries the server's error).
// No message is shown. Registers and runs at once. Main thread only.
class cChangeDefaultNickNameToThirdPartyUserNameProcess : public PlatformLib::Process {
 public:
  static constexpr const char* kProcessName = "cChangeDefaultNickNameToThirdPartyUserNameProcess";
  // The name is kept as at most this many UTF-16 units.
  static constexpr std::int32_t kMaxNameUnits = 256;
  // The server takes a name of one length byte.
  static constexpr std::int32_t kMaxNameBytes = 255;

  enum eState : std::int32_t {
    ReadAlias = 0,
    CheckSignIn = 1,
    SendName = 2,
    TakeName = 3,
  };

  // The transactions go through the game-server client's manager unless
  // another is given.
  explicit cChangeDefaultNickNameToThirdPartyUserNameProcess(
      PlatformLib::PPtr<PlatformLib::GameServerTransactionManager> manager =
          PlatformLib::PPtr<PlatformLib::GameServerTransactionManager>());

  // The UTF-8 form of a name, cut on a character boundary to what one length
  // byte carries.
  static Jy::String EncodeName(const Jy::PureUcs2& name);

  std::int32_t GetStep() const { return mState; }
  const Jy::Ucs2& GetName() const { return mName; }
  PlatformLib::GameServerSetUserName* GetTransaction() const { return mTransaction.Get(); }

 protected:
  bool OnWork(double dt) override;

 private:
  std::int32_t mState = ReadAlias;
  Jy::Ucs2 mName;
  PlatformLib::PPtr<PlatformLib::GameServerSetUserName> mTransaction;
  PlatformLib::PPtr<PlatformLib::GameServerTransactionManager> mManager;
};
