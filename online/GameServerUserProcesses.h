#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "online/GameServerConnection.h"
#include "online/GeoLocation.h"
#include "platformlib/process/Process.h"

// The three user-management requests of the connection, one short-lived
// process each, which is also the 'U' channel the reply comes back on:
// announce the title, register an account, sign an account in. Each sends
// its request when it starts, checks the link on every step while it waits
// and stops when the reply came; its error code is the result (none on
// success). A request that does not fit one frame is not sent and ends
// with 4 ("InvalidPacket").

namespace PlatformLib {

class GameServerUserProcess : public Process, public GameServerChannel {
 public:
  GameServerUserProcess(const char* name, GameServerConnection* connection);

  // The request's payload (after the letter) and its size.
  virtual std::int32_t GetRequestSize() const = 0;
  virtual void WriteRequest(WriteBuffer& buffer) const = 0;
  // The request went out and the reply has not ended the process yet.
  bool AwaitsAnswer() const override { return mSent && GetState() == eProcessState::Work; }

 protected:
  ~GameServerUserProcess() override;
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;

  PPtr<GameServerConnection> mOwner;

 private:
  bool mSent = false;
};

// Texts of the requests go out as 1L or 2L strings: they are cut to what
// the length prefix can say, and a buffer is sized from the cut length.
Jy::PureString CutText(const Jy::PureString& text, std::int32_t limit);

class GameServerSetTitleIDProcess final : public GameServerUserProcess {
 public:
  static constexpr std::int32_t kTitleIDLimit = 64;
  static constexpr std::int32_t kReplyTextLimit = 128;

  GameServerSetTitleIDProcess(GameServerConnection* connection, const Jy::PureString& titleID);

  std::int32_t GetRequestSize() const override;
  void WriteRequest(WriteBuffer& buffer) const override;
  void OnDataReceived(ReadBuffer& data) override;

  const GeoLocation& GetLocation() const { return mLocation; }
  std::uint32_t GetParameterSeed() const { return mParameterSeed; }
  Jy::PureString GetReplyText() const { return mReplyText.view(); }

 private:
  Jy::EmbeddedString<kTitleIDLimit> mTitleID;
  Jy::String mLanguage;
  std::uint64_t mDeviceID = 0;
  GeoLocation mLocation;
  std::uint32_t mParameterSeed = 0;
  Jy::EmbeddedString<kReplyTextLimit> mReplyText;
};

struct GameServerRegisterRequest {
  Jy::String titleID;
  Jy::String userName;
  eGameServerAuthenticationType authType = eGameServerAuthenticationType::Google;
  Jy::String authID;
  Jy::String authPassword;
  Jy::String uniqueIDs;
  bool clientFlag = false;
};

class GameServerRegisterProcess final : public GameServerUserProcess {
 public:
  GameServerRegisterProcess(GameServerConnection* connection, const GameServerRegisterRequest& request);

  std::int32_t GetRequestSize() const override;
  void WriteRequest(WriteBuffer& buffer) const override;
  void OnDataReceived(ReadBuffer& data) override;

  std::uint64_t GetUserID() const { return mUserID; }
  const Jy::String& GetUserPassword() const { return mUserPassword; }

 private:
  GameServerRegisterRequest mRequest;
  std::uint64_t mUserID = 0;
  Jy::String mUserPassword;
};

struct GameServerSigninRequest {
  Jy::String titleID;
  Jy::String titleVersion;
  std::uint64_t userID = 0;
  Jy::String userPassword;
  Jy::String userName;
  Jy::String authID;
  std::int32_t metricVersion = -1;
  eGameServerAuthenticationType signinAuthType = eGameServerAuthenticationType::Velmor;
  bool clientFlag = false;
  bool forceEnabled = false;
};

class GameServerSigninProcess final : public GameServerUserProcess {
 public:
  static constexpr std::int32_t kTitleIDLimit = 64;
  static constexpr std::int32_t kNameLimit = 256;

  GameServerSigninProcess(GameServerConnection* connection, const GameServerSigninRequest& request);

  std::int32_t GetRequestSize() const override;
  void WriteRequest(WriteBuffer& buffer) const override;
  void OnDataReceived(ReadBuffer& data) override;

  // The request's name until the reply names the account.
  const Jy::String& GetUserName() const { return mRequest.userName; }
  std::int32_t GetReplyByte() const { return mReplyByte; }

 private:
  GameServerSigninRequest mRequest;
  Jy::String mLanguage;
  std::uint64_t mDeviceID = 0;
  std::int32_t mReplyByte = 0;
};

}  // namespace PlatformLib
