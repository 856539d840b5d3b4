/*
 * Sends the three user requests on channel 'U' and reads their replies. Each process sizes its
 * request with GetRequestSize, has OnStart allocate a send buffer of that size and fill it through
 * WriteRequest, then waits in OnWork, which only checks the link. The reply arrives in
 * OnDataReceived, which turns the result byte into the process error, keeps what it can read and
 * stops the process. The size and the writer must agree byte for byte, and CutText keeps every
 * text within its length prefix so that they can.
 */
#include "online/GameServerUserProcesses.h"

#include "platformlib/system/System.h"

namespace PlatformLib {

namespace {

// The longest text a one-byte length prefix can state; k2L is the same for a two-byte prefix.
constexpr std::int32_t k1L = 255;
constexpr std::int32_t k2L = 65535;

}  // namespace

// A null or empty text gives an empty string; otherwise at most limit characters are kept, e.g. a
// text of length 300 with limit 255 keeps its first 255.
Jy::PureString CutText(const Jy::PureString& text, std::int32_t limit) {
  if (text.data == nullptr || text.length <= 0) return Jy::PureString();
  return Jy::PureString(text.data, text.length > limit ? limit : text.length);
}

// ------------------------------------------------------------------------------- common

GameServerUserProcess::GameServerUserProcess(const char* name, GameServerConnection* connection)
    : Process(Jy::PureString(name), false),
      GameServerChannel('U', Jy::PureString(name), connection),
      mOwner(connection) {}

GameServerUserProcess::~GameServerUserProcess() = default;

bool GameServerUserProcess::OnStart(double) {
  // This size must match exactly what WriteRequest writes, since the buffer is allocated from it.
  const std::int32_t size = GetRequestSize();
  PPtr<WriteBuffer> buffer = CreateSendBuffer(size);
  if (buffer.IsNull()) {
    // Without a link the next step's check ends the wait; a request too
    // large for a frame is never sent.
    if (mOwner->GetTCPChannel() != nullptr && mOwner->GetTCPChannel()->GetState() == eProcessState::Work) {
      SetError(GSErrorInvalidPacket);
      Stop();
    }
    return true;
  }
  WriteRequest(*buffer);
  Send(*buffer);
  // AwaitsAnswer turns true only from here, so a process that never sent is not counted as waiting
  // on the server.
  mSent = true;
  return true;
}

bool GameServerUserProcess::OnWork(double dt) {
  // While the link holds, the process keeps waiting; only the Stop in OnDataReceived ends it with
  // the server's answer.
  if (mOwner->CheckConnection(dt)) return false;
  SetError(GSErrorNotConnected);
  return true;
}

// ------------------------------------------------------------------------- set title id

GameServerSetTitleIDProcess::GameServerSetTitleIDProcess(GameServerConnection* connection,
                                                         const Jy::PureString& titleID)
    : GameServerUserProcess("GameServerSetTitleID", connection),
      mTitleID(titleID),
      mLanguage(Singleton<System>::Get()->GetDeviceLanguage()),
      mDeviceID(Singleton<System>::Get()->GetDeviceID()) {}

// 12 fixed bytes: command 1, two 1L prefixes 2, platform 1, device id 8; e.g. title "abc" and
// language "en" give 17.
std::int32_t GameServerSetTitleIDProcess::GetRequestSize() const {
  return 12 + CutText(mTitleID.view(), k1L).length + CutText(mLanguage, k1L).length;
}

void GameServerSetTitleIDProcess::WriteRequest(WriteBuffer& buffer) const {
  buffer.WriteUInt8(GameServerConnection::UserSetTitleID);
  buffer.WriteJyString1L(CutText(mTitleID.view(), k1L));
  buffer.WriteUInt8(static_cast<std::uint8_t>(GetGSPlatform()));
  buffer.WriteUInt64(mDeviceID);
  buffer.WriteJyString1L(CutText(mLanguage, k1L));
}

void GameServerSetTitleIDProcess::OnDataReceived(ReadBuffer& data) {
  // A reply without its result byte is no reply: the process waits on.
  if (data.GetRemaining() < 1) return;
  const std::uint8_t result = data.ReadUInt8();
  if (result != GSErrorOK) SetError(result);
  // The fields are read after an error too: a server may send them.
  mLocation = GeoLocation::Read(data);
  // Each later field is optional: a reply that ends after the location leaves the seed at 0 and
  // the reply text as it was.
  if (data.GetRemaining() >= 4) mParameterSeed = data.ReadUInt32();
  if (data.GetRemaining() >= 2) mReplyText.set(data.ReadJyString1L());
  Stop();
}

// ---------------------------------------------------------------------------- register

GameServerRegisterProcess::GameServerRegisterProcess(GameServerConnection* connection,
                                                     const GameServerRegisterRequest& request)
    : GameServerUserProcess("GameServerRegister", connection), mRequest(request) {}

// 11 fixed bytes: command, the byte 16, auth type, platform and flag (5), four 1L prefixes (4) and
// the 2L prefix of uniqueIDs (2).
std::int32_t GameServerRegisterProcess::GetRequestSize() const {
  return 11 + CutText(mRequest.userName, k1L).length + CutText(mRequest.titleID, k1L).length +
         CutText(mRequest.authID, k1L).length + CutText(mRequest.authPassword, k1L).length +
         CutText(mRequest.uniqueIDs, k2L).length;
}

void GameServerRegisterProcess::WriteRequest(WriteBuffer& buffer) const {
  buffer.WriteUInt8(GameServerConnection::UserRegister);
  buffer.WriteUInt8(16);
  buffer.WriteJyString1L(CutText(mRequest.userName, k1L));
  buffer.WriteJyString1L(CutText(mRequest.titleID, k1L));
  buffer.WriteUInt8(static_cast<std::uint8_t>(mRequest.authType));
  buffer.WriteJyString1L(CutText(mRequest.authID, k1L));
  buffer.WriteJyString1L(CutText(mRequest.authPassword, k1L));
  buffer.WriteJyString2L(CutText(mRequest.uniqueIDs, k2L));
  buffer.WriteUInt8(static_cast<std::uint8_t>(GetGSPlatform()));
  buffer.WriteUInt8(mRequest.clientFlag ? 1 : 0);
}

void GameServerRegisterProcess::OnDataReceived(ReadBuffer& data) {
  // A reply without its result byte is no reply: the process waits on.
  if (data.GetRemaining() < 1) return;
  const std::uint8_t result = data.ReadUInt8();
  // AlreadyRegistered is read like OK: no error is set and the id and password that follow are
  // taken.
  if (result != GSErrorOK && result != GSErrorAlreadyRegistered) {
    SetError(result);
    Stop();
    return;
  }
  // The id needs 8 bytes and the password at least its 1-byte prefix; e.g. a reply of the result
  // byte plus exactly 8 bytes yields an id that is then cleared below.
  bool complete = data.GetRemaining() >= 8;
  if (complete) mUserID = data.ReadUInt64();
  complete = complete && data.GetRemaining() >= 1;
  if (complete) mUserPassword = data.ReadJyString1L();
  // A password cut short by the end of the message is no password.
  if (!complete || data.GetPosition() > data.GetLength()) {
    // Nothing partial is kept: id and password are reset together, so a caller never sees half an
    // account.
    mUserID = 0;
    mUserPassword = Jy::PureString();
    SetError(GSErrorInvalidPacket);
  }
  // Stop follows every outcome; the error, if any, tells them apart.
  Stop();
}

// ------------------------------------------------------------------------------ sign in

GameServerSigninProcess::GameServerSigninProcess(GameServerConnection* connection,
                                                 const GameServerSigninRequest& request)
    : GameServerUserProcess("GameServerSignin", connection),
      mRequest(request),
      mLanguage(Singleton<System>::Get()->GetDeviceLanguage()),
      mDeviceID(Singleton<System>::Get()->GetDeviceID()) {
  // The request is cut once to these limits; GetRequestSize and WriteRequest cut again to 255, so
  // a 256-character name goes out as 255.
  mRequest.titleID = CutText(mRequest.titleID, kTitleIDLimit);
  mRequest.userName = CutText(mRequest.userName, kNameLimit);
  mRequest.authID = CutText(mRequest.authID, kNameLimit);
}

std::int32_t GameServerSigninProcess::GetRequestSize() const {
  // 30 fixed bytes: command 1, byte 16 1, metric 2, six 1L prefixes 6, user id 8, device id 8, and
  // platform, auth type and two flags 4.
  return 30 + CutText(mRequest.titleID, k1L).length + CutText(mRequest.titleVersion, k1L).length +
         CutText(mRequest.userPassword, k1L).length + CutText(mRequest.userName, k1L).length +
         CutText(mRequest.authID, k1L).length + CutText(mLanguage, k1L).length;
}

void GameServerSigninProcess::WriteRequest(WriteBuffer& buffer) const {
  buffer.WriteUInt8(GameServerConnection::UserSignin);
  buffer.WriteUInt8(16);
  // Only the low 16 bits go out: the default -1 is sent as 65535.
  buffer.WriteUInt16(static_cast<std::uint16_t>(mRequest.metricVersion & 0xFFFF));
  buffer.WriteJyString1L(CutText(mRequest.titleID, k1L));
  buffer.WriteJyString1L(CutText(mRequest.titleVersion, k1L));
  buffer.WriteUInt64(mRequest.userID);
  buffer.WriteJyString1L(CutText(mRequest.userPassword, k1L));
  buffer.WriteJyString1L(CutText(mRequest.userName, k1L));
  buffer.WriteJyString1L(CutText(mRequest.authID, k1L));
  buffer.WriteUInt64(mDeviceID);
  buffer.WriteUInt8(static_cast<std::uint8_t>(GetGSPlatform()));
  buffer.WriteJyString1L(CutText(mLanguage, k1L));
  buffer.WriteUInt8(static_cast<std::uint8_t>(mRequest.signinAuthType));
  buffer.WriteUInt8(mRequest.clientFlag ? 1 : 0);
  buffer.WriteUInt8(mRequest.forceEnabled ? 1 : 0);
}

void GameServerSigninProcess::OnDataReceived(ReadBuffer& data) {
  // A reply without its result byte is no reply: the process waits on.
  if (data.GetRemaining() < 1) return;
  const std::uint8_t result = data.ReadUInt8();
  if (result != GSErrorOK) SetError(result);
  // Read only when two bytes remain, so a reply holding just the trailing byte keeps the requested
  // name, which GetUserName then returns.
  if (data.GetRemaining() >= 2) mRequest.userName = CutText(data.ReadJyString1L(), kNameLimit);
  // Stays 0 when nothing follows the name.
  if (data.GetRemaining() >= 1) mReplyByte = data.ReadUInt8();
  Stop();
}

}  // namespace PlatformLib
