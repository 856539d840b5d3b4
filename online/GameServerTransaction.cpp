/*
 * Runs request and answer exchanges with the game server over channel 'T'. Each transaction is a
 * process that waits for a usable link, asks for a start, and receives an id and nonce. It then
 * uploads any data in chunks, sends its request and waits for an answer, which may come whole, as
 * more data or as streamed pieces assembled here. The manager lets only one transaction be in its
 * start exchange at a time (mCurrent), keeps every begun one in a list, and routes answers by id
 * and nonce. OnStop sends the finish message and removes the transaction from the manager.
 */
#include "online/GameServerTransaction.h"

#include <algorithm>

#include "online/GameServerErrorReport.h"
#include "platformlib/core/Time.h"

namespace PlatformLib {

// The names are indexed by the transaction state's value, so their order must follow
// eGSTransactionState.
const char* const GSTransactionStateNames[8] = {"Initialize",    "SendStartMsg", "WaitForStart",    "Upload",
                                                "WaitForUpload", "SendRequest",  "WaitForResponse", "Finish"};

// ----------------------------------------------------------------------- transaction

GameServerTransaction::GameServerTransaction(PPtr<GameServerTransactionManager> manager, char service,
                                             const Jy::PureString& name, std::uint64_t key,
                                             bool requiresSignin, bool skipResultOnError)
    : Process(name, false),
      mManager(manager),
      mKey(key),
      mService(service),
      mRequiresSignin(requiresSignin),
      mSkipResultOnError(skipResultOnError),
      mLastActivity(Time::GetSeconds()) {
  Start();
}

GameServerTransaction::~GameServerTransaction() = default;

Jy::PureString GameServerTransaction::GetTransactionStateName() const {
  return Jy::PureString(GSTransactionStateNames[static_cast<std::int32_t>(mState)]);
}

GameServerConnection* GameServerTransaction::GetConnection() const {
  return mManager.IsNull() ? nullptr : mManager->GetConnection();
}

void GameServerTransaction::SetUploadData(PPtr<DataBuffer> data) {
  mUploadData = data;
  mUploadPosition = 0;
}

void GameServerTransaction::SetIdentity(std::uint64_t id, std::uint64_t nonce) {
  mTransactionID = id;
  mNonce = nonce;
}

PPtr<WriteBuffer> GameServerTransaction::CreateSpecSendBuffer(eGameServerTransactionCommand command,
                                                              char service, std::int32_t payloadSize) {
  if (mManager.IsNull() || payloadSize < 0) return PPtr<WriteBuffer>();
  PPtr<WriteBuffer> buffer = mManager->CreateSendBuffer(payloadSize + kHeaderSize);
  if (buffer.IsNull()) return buffer;
  // The header is the command byte, the 8-byte id, the 8-byte nonce and the service byte, 18 bytes
  // ahead of the payload.
  buffer->WriteUInt8(command);
  buffer->WriteUInt64(mTransactionID);
  buffer->WriteUInt64(mNonce);
  buffer->WriteUInt8(static_cast<std::uint8_t>(service));
  return buffer;
}

bool GameServerTransaction::OnWork(double dt) {
  (void)dt;
  GameServerConnection* connection = GetConnection();
  const eGameServerConnectionState link =
      connection != nullptr ? connection->GetState() : eGameServerConnectionState::Disconnected;
  // Every state ordered at or above Connected counts as a link; a sign-in requirement narrows that
  // to SignedIn.
  const bool ready = link >= eGameServerConnectionState::Connected &&
                     (!mRequiresSignin || link == eGameServerConnectionState::SignedIn);

  // The idle limit is checked first, so even a transaction waiting for a link ends with a timeout
  // once it has been idle too long. mLastActivity moves only when an answer arrives.
  if (Time::GetSeconds() - mLastActivity > kIdleLimit) {
    ReportError(GetName(), GSErrorTimeout, GetTransactionStateName(), connection);
    SetError(GSErrorTimeout);
    return true;
  }
  if (!ready) {
    // Only a link that may still come up soon is worth the short wait.
    if (mState == eGSTransactionState::Initialize &&
        (link == eGameServerConnectionState::Disconnected || link == eGameServerConnectionState::Connected) &&
        GetTimeInState() < kConnectionGrace) {
      return false;
    }
    SetError(mRequiresSignin ? GSErrorNotSignedIn : GSErrorNotConnected);
    return true;
  }

  switch (mState) {
    case eGSTransactionState::Initialize:
      // Only one transaction may be in its start exchange; the others stay in Initialize until the
      // manager's mCurrent clears.
      if (!CanStart() || !mManager->CanCreateNewGameServerTransaction()) return false;
      mState = eGSTransactionState::SendStartMsg;
      [[fallthrough]];
    case eGSTransactionState::SendStartMsg:
      // Begin registers the transaction before the start message goes out, so the start answer
      // finds it as mCurrent.
      mManager->Begin(this);
      Initialize();
      SendStartMsg();
      mState = eGSTransactionState::WaitForStart;
      return false;
    case eGSTransactionState::Upload:
      if (!mUploadData.IsNull() && mUploadPosition < mUploadData->GetLength()) {
        // Each chunk waits until the connection has finished sending. Each answered chunk returns
        // to Upload for the next, and once all are sent the request follows.
        if (connection->IsSending()) return false;
        UploadNextChunk();
        mState = eGSTransactionState::WaitForUpload;
        return false;
      }
      mState = eGSTransactionState::SendRequest;
      [[fallthrough]];
    case eGSTransactionState::SendRequest: {
      if (!HasRequest()) {
        mState = eGSTransactionState::Finish;
        return true;
      }
      PPtr<WriteBuffer> request = CreateRequest();
      if (request.IsNull()) {
        // No link to send on (or a request too large for one message),
        // unless the request itself said why it could not be made.
        if (!HasError()) SetError(GSErrorNotConnected);
        mState = eGSTransactionState::Finish;
        return true;
      }
      mManager->Send(*request);
      mState = eGSTransactionState::WaitForResponse;
      return false;
    }
    case eGSTransactionState::Finish:
      return true;
    case eGSTransactionState::WaitForStart:
    case eGSTransactionState::WaitForUpload:
    case eGSTransactionState::WaitForResponse:
      return false;
  }
  return false;
}

void GameServerTransaction::SendStartMsg() {
  PPtr<WriteBuffer> buffer = mManager->CreateSendBuffer(9);
  if (buffer.IsNull()) return;
  buffer->WriteUInt8(GSTransactionStart);
  buffer->WriteUInt64(mKey);
  mManager->Send(*buffer);
}

void GameServerTransaction::UploadNextChunk() {
  const std::int32_t total = mUploadData->GetLength();
  // Each message carries the total as a u32 and this chunk's length as a u16, hence 6 bytes beyond
  // the chunk. With 10 bytes left and a larger chunk limit, the last message carries those 10.
  const std::int32_t length = std::min(total - mUploadPosition, kMaxUploadChunk);
  PPtr<WriteBuffer> buffer = CreateSpecSendBuffer(GSTransactionUpload, mService, 6 + length);
  if (!buffer.IsNull()) {
    buffer->WriteUInt32(static_cast<std::uint32_t>(total));
    buffer->WriteUInt16(static_cast<std::uint16_t>(length));
    buffer->Write(mUploadData->GetData() + mUploadPosition, length);
    mManager->Send(*buffer);
  }
  mUploadPosition += length;
}

void GameServerTransaction::SendFinishMsg() {
  PPtr<WriteBuffer> buffer = CreateSpecSendBuffer(GSTransactionFinish, mService, 0);
  if (!buffer.IsNull()) mManager->Send(*buffer);
}

void GameServerTransaction::OnResponseReceived(ReadBuffer& data, std::int32_t result) {
  mLastActivity = Time::GetSeconds();
  switch (mState) {
    case eGSTransactionState::WaitForResponse:
      HandleResponse(data, result);
      // More data and stream pieces keep the transaction waiting for further answers; any other
      // code ends it.
      if (result != GSErrorMoreData && result != GSErrorStream) mState = eGSTransactionState::Finish;
      break;
    case eGSTransactionState::WaitForUpload:
      if (result != GSErrorOK) HandleError(data, result);
      mState = eGSTransactionState::Upload;
      break;
    case eGSTransactionState::WaitForStart:
      // In the manager's start handling, only a malformed or refused start reaches this; an
      // accepted one moves to Upload without passing through here.
      HandleError(data, result);
      mState = eGSTransactionState::Finish;
      break;
    default:
      break;
  }
}

void GameServerTransaction::HandleResponse(ReadBuffer& data, std::int32_t result) {
  // The result code is recorded before anything is read, even for OK, more data or a stream piece.
  SetError(result);
  if (result == GSErrorStream) {
    ProcessStream(data);
    return;
  }
  if (result != GSErrorOK && result != GSErrorMoreData) {
    HandleError(data, result);
    return;
  }
  // A stream was begun, or refused for its size, so the closing answer's own bytes are ignored in
  // favour of the assembled ones.
  const bool streamed = !mStreamBuffer.IsNull() || mStreamBroken;
  if (streamed) {
    const bool whole = !mStreamBroken && !mStreamBuffer.IsNull() &&
                       static_cast<std::uint32_t>(mStreamBuffer->GetWritePosition()) == mStreamTotal;
    if (!whole) {
      mStreamBuffer.Set(nullptr);
      mStreamBroken = false;
      SetError(GSErrorInvalidPacket);
      if (!mSkipResultOnError) ProcessResult(data);
      return;
    }
    PPtr<WriteBuffer> assembled = mStreamBuffer;
    mStreamBuffer.Set(nullptr);
    ReadBuffer answer(assembled.Get());
    ProcessResult(answer);
    return;
  }
  ProcessResult(data);
}

std::int32_t GameServerTransaction::ProcessStream(ReadBuffer& data) {
  if (data.GetRemaining() < 6) return GSErrorInvalidPacket;
  const std::uint32_t total = data.ReadUInt32();
  const std::int32_t length = data.ReadUInt16();
  // A piece that runs past its message, or an answer beyond any real one,
  // is dropped; the closing reply then finds the answer incomplete.
  if (length > data.GetRemaining()) return GSErrorInvalidPacket;
  if (mStreamBuffer.IsNull()) {
    // Only the first piece's total is checked against kMaxStreamSize, and it fixes mStreamTotal;
    // later pieces must announce the same total.
    if (total > kMaxStreamSize) {
      mStreamBroken = true;
      return GSErrorInvalidPacket;
    }
    mStreamBuffer = new WriteBuffer;
    mStreamTotal = total;
  }
  const std::uint32_t written = static_cast<std::uint32_t>(mStreamBuffer->GetWritePosition());
  // This check keeps written from ever exceeding mStreamTotal. With 500 bytes left, a 1000-byte
  // piece is refused.
  if (total != mStreamTotal || static_cast<std::uint32_t>(length) > mStreamTotal - written)
    return GSErrorInvalidPacket;
  mStreamBuffer->Write(data.GetData() + data.GetPosition(), length);
  data.SetPosition(data.GetPosition() + length);
  return GSErrorOK;
}

void GameServerTransaction::HandleError(ReadBuffer& data, std::int32_t code) {
  // Only timeouts and internal errors are reported beyond the transaction; other codes are just
  // recorded.
  if (code == GSErrorTimeout || code == GSErrorInternal)
    ReportError(GetName(), code, GetTransactionStateName(), GetConnection());
  SetError(code);
  // With mSkipResultOnError set, as both timer transactions set it, a failed answer never reaches
  // ProcessResult.
  if (!mSkipResultOnError) ProcessResult(data);
}

bool GameServerTransaction::OnStop(double dt) {
  (void)dt;
  GameServerConnection* connection = GetConnection();
  // The finish message needs a signed-in link. Either way the manager forgets the transaction, and
  // returning true ends the stop at once.
  if (connection != nullptr && connection->GetState() == eGameServerConnectionState::SignedIn)
    SendFinishMsg();
  if (!mManager.IsNull()) mManager->FinishGameServerTransaction(this);
  return true;
}

// ----------------------------------------------------------------------- manager

GameServerTransactionManager::GameServerTransactionManager(GameServerConnection* connection)
    : Process(Jy::PureString("GameServerTransactionManager"), false),
      GameServerChannel('T', Jy::PureString("GameServerTransactionManager"), connection) {
  Start();
}

GameServerTransactionManager::~GameServerTransactionManager() = default;

bool GameServerTransactionManager::CanCreateNewGameServerTransaction() {
  if (mCurrent.IsNull()) return true;
  // A current transaction that finished without a start answer is removed here, so it does not
  // block the next one.
  if (mCurrent->Process::GetState() == eProcessState::Finished) {
    FinishGameServerTransaction(mCurrent.Get());
    return true;
  }
  return false;
}

void GameServerTransactionManager::Begin(GameServerTransaction* transaction) {
  mTransactions.push_back(PPtr<GameServerTransaction>(transaction));
  mCurrent = transaction;
}

void GameServerTransactionManager::FinishGameServerTransaction(GameServerTransaction* transaction) {
  // Keeps the transaction alive while it leaves the lists.
  PPtr<GameServerTransaction> keep(transaction);
  if (mCurrent.Get() == transaction) mCurrent.Set(nullptr);
  mTransactions.erase(
      std::remove_if(mTransactions.begin(), mTransactions.end(),
                     [&](const PPtr<GameServerTransaction>& t) { return t.Get() == transaction; }),
      mTransactions.end());
}

bool GameServerTransactionManager::AwaitsAnswer() const {
  for (const PPtr<GameServerTransaction>& transaction : mTransactions) {
    if (transaction.IsNull() || transaction->GetState() != eProcessState::Work) continue;
    switch (transaction->GetTransactionState()) {
      case eGSTransactionState::WaitForStart:
      case eGSTransactionState::WaitForUpload:
      case eGSTransactionState::WaitForResponse:
        return true;
      default:
        break;
    }
  }
  return false;
}

void GameServerTransactionManager::OnDataReceived(ReadBuffer& data) {
  if (data.GetRemaining() < 1) return;
  const std::uint8_t command = data.ReadUInt8();
  if (command == GSTransactionStart) {
    ProcessStartResponse(data);
  } else if (command == GSTransactionRequest || command == GSTransactionUpload) {
    ProcessRequestResponse(data);
  }
}

void GameServerTransactionManager::ProcessStartResponse(ReadBuffer& data) {
  // mCurrent is cleared whatever the answer, which lets the next transaction start.
  PPtr<GameServerTransaction> current = mCurrent;
  mCurrent.Set(nullptr);
  if (current.IsNull()) return;
  // At least 16 bytes, the id and the nonce, are needed. A further byte, when present, says
  // whether the start was accepted; its absence counts as accepted.
  if (data.GetRemaining() <= 15) {
    current->OnResponseReceived(data, GSErrorInvalidPacket);
    return;
  }
  const std::uint64_t id = data.ReadUInt64();
  const std::uint64_t nonce = data.ReadUInt64();
  const bool accepted = data.GetRemaining() > 0 ? data.ReadUInt8() != 0 : true;
  if (!accepted) {
    current->OnResponseReceived(data, GSErrorTokenAlreadyUsed);
    return;
  }
  current->SetIdentity(id, nonce);
  // Only a transaction still waiting for its start moves on, so a late start answer cannot rewind
  // one.
  if (current->mState == eGSTransactionState::WaitForStart) current->mState = eGSTransactionState::Upload;
}

void GameServerTransactionManager::ProcessRequestResponse(ReadBuffer& data) {
  // At least 17 bytes are needed: the id, the nonce and the result byte. The rest is the
  // transaction's answer.
  if (data.GetRemaining() <= 16) {
    SetError(GSErrorInvalidPacket);
    return;
  }
  const std::uint64_t id = data.ReadUInt64();
  const std::uint64_t nonce = data.ReadUInt64();
  const std::int32_t result = data.ReadUInt8();
  PPtr<GameServerTransaction> transaction = FindTransaction(id, nonce);
  if (!transaction.IsNull()) transaction->OnResponseReceived(data, result);
}

PPtr<GameServerTransaction> GameServerTransactionManager::FindTransaction(std::uint64_t id,
                                                                          std::uint64_t nonce) const {
  for (const PPtr<GameServerTransaction>& transaction : mTransactions) {
    // One still waiting for its identity has none to match yet: a forged
    // reply of id 0 must not end it as if it had been answered.
    if (transaction->mState == eGSTransactionState::WaitForStart) continue;
    if (transaction->mTransactionID != id) continue;
    // A matching id with the wrong nonce ends the search with nothing, rather than trying later
    // entries.
    if (transaction->mNonce != nonce) return PPtr<GameServerTransaction>();
    return transaction;
  }
  return PPtr<GameServerTransaction>();
}

}  // namespace PlatformLib
