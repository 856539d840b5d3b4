#pragma once

#include <cstdint>
#include <vector>

#include "jy/core/String.h"
#include "online/GameServerConnection.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/process/Process.h"

// Requests to the game server on the transaction channel 'T'. A transaction
// is a process: it waits for the connection, asks the server for an identity
// (id and nonce; one such handshake at a time), uploads its data in chunks,
// sends one request to a service, hands the replies to its subclass and
// tells the server it is done. Its outcome is its process error: none for
// success, else an eGameServerErrorCode.
//
//   class Ping : public GameServerTransaction {
//    public:
//     explicit Ping(PPtr<GameServerTransactionManager> m) : GameServerTransaction(m, 'S', "Ping", 0, true,
//     true) {}
//    protected:
//     PPtr<WriteBuffer> CreateRequest() override { return CreateSpecSendBuffer(GSTransactionRequest, 'S', 0);
//     } void ProcessResult(ReadBuffer& reply) override { ... }
//   };
//
// Messages after 'T' (big-endian): start = command 0, key u64; request,
// finish and upload = command, id u64, nonce u64, service byte (the 18-byte
// header), then the payload (upload: total u32, chunk length u16, bytes).
// Replies: start = 0, id, nonce, optional accepted byte; request and upload
// = command, id, nonce, result byte, payload. Result 26 carries one piece of
// a streamed answer (total u32, piece length u16, bytes); 23 is a complete
// part that more replies follow.

namespace PlatformLib {

enum eGameServerTransactionCommand : std::uint8_t {
  GSTransactionStart = 0,
  GSTransactionRequest = 1,
  GSTransactionFinish = 2,
  GSTransactionUpload = 4,
};

enum class eGSTransactionState : std::int32_t {
  Initialize = 0,
  SendStartMsg = 1,
  WaitForStart = 2,
  Upload = 3,
  WaitForUpload = 4,
  SendRequest = 5,
  WaitForResponse = 6,
  Finish = 7,
};
extern const char* const GSTransactionStateNames[8];

class GameServerTransactionManager;

class GameServerTransaction : public Process {
 public:
  // Seconds: the wait for a ready connection, and the longest silence.
  static constexpr double kConnectionGrace = 2.0;
  static constexpr double kIdleLimit = 30.0;
  static constexpr std::int32_t kHeaderSize = 18;
  static constexpr std::int32_t kMaxUploadChunk = 65000;
  // A streamed answer announcing more is broken: the largest answer any
  // service gives is far below it.
  static constexpr std::uint32_t kMaxStreamSize = 16u * 1024u * 1024u;

  // Registers and starts the process: it works from the next update.
  GameServerTransaction(PPtr<GameServerTransactionManager> manager, char service, const Jy::PureString& name,
                        std::uint64_t key, bool requiresSignin, bool skipResultOnError);

  eGSTransactionState GetTransactionState() const { return mState; }
  Jy::PureString GetTransactionStateName() const;
  std::uint64_t GetTransactionID() const { return mTransactionID; }
  std::uint64_t GetNonce() const { return mNonce; }
  std::uint64_t GetKey() const { return mKey; }
  char GetService() const { return mService; }
  double GetLastActivity() const { return mLastActivity; }

  // A reply routed by the manager, the reader after the result byte.
  void OnResponseReceived(ReadBuffer& data, std::int32_t result);

 protected:
  ~GameServerTransaction() override;

  // False: the transaction ends without a request after its upload.
  virtual bool HasRequest() { return true; }
  // False keeps the transaction waiting before its start message.
  virtual bool CanStart() { return true; }
  // Once, just before the start message.
  virtual void Initialize() {}
  // The complete request, made with CreateSpecSendBuffer and command 1.
  virtual PPtr<WriteBuffer> CreateRequest() = 0;
  // The answer: after the result byte, or the whole assembled stream.
  virtual void ProcessResult(ReadBuffer& data) = 0;

  // A 'T' message of the payload size with the transaction header written;
  // null without a working link.
  PPtr<WriteBuffer> CreateSpecSendBuffer(eGameServerTransactionCommand command, char service,
                                         std::int32_t payloadSize);
  // Data to upload before the request.
  void SetUploadData(PPtr<DataBuffer> data);
  GameServerConnection* GetConnection() const;

  bool OnWork(double dt) override;
  bool OnStop(double dt) override;
  bool OnCancel(double dt) override { return OnStop(dt); }

 private:
  friend class GameServerTransactionManager;

  void SendStartMsg();
  void UploadNextChunk();
  void SendFinishMsg();
  void HandleResponse(ReadBuffer& data, std::int32_t result);
  void HandleError(ReadBuffer& data, std::int32_t code);
  // 0 when the piece was taken, else why it was dropped.
  std::int32_t ProcessStream(ReadBuffer& data);
  void SetIdentity(std::uint64_t id, std::uint64_t nonce);

  PPtr<GameServerTransactionManager> mManager;
  eGSTransactionState mState = eGSTransactionState::Initialize;
  std::uint64_t mTransactionID = 0;
  std::uint64_t mNonce = 0;
  std::uint64_t mKey = 0;
  char mService = 0;
  bool mRequiresSignin = true;
  bool mSkipResultOnError = true;
  PPtr<DataBuffer> mUploadData;
  std::int32_t mUploadPosition = 0;
  PPtr<WriteBuffer> mStreamBuffer;
  std::uint32_t mStreamTotal = 0;
  bool mStreamBroken = false;
  double mLastActivity = 0.0;
};

// The channel 'T': runs the start handshakes one at a time and routes every
// reply to its transaction. A process that does nothing itself and lives as
// long as the game-server service.
class GameServerTransactionManager : public Process, public GameServerChannel {
 public:
  explicit GameServerTransactionManager(GameServerConnection* connection);

  // True when no start reply is awaited (a finished awaited one is dropped).
  bool CanCreateNewGameServerTransaction();
  // Forgets the transaction: no longer current, no longer routed to.
  void FinishGameServerTransaction(GameServerTransaction* transaction);
  void OnDataReceived(ReadBuffer& data) override;
  // A transaction at work waits for the server's start, upload or request
  // reply.
  bool AwaitsAnswer() const override;
  // The first transaction of the id, when its nonce matches.
  PPtr<GameServerTransaction> FindTransaction(std::uint64_t id, std::uint64_t nonce) const;

  GameServerTransaction* GetCurrent() const { return mCurrent.Get(); }
  std::int32_t GetTransactionCount() const { return static_cast<std::int32_t>(mTransactions.size()); }

 protected:
  ~GameServerTransactionManager() override;
  bool OnWork(double) override { return false; }

 private:
  friend class GameServerTransaction;
  void ProcessStartResponse(ReadBuffer& data);
  void ProcessRequestResponse(ReadBuffer& data);
  void Begin(GameServerTransaction* transaction);

  PPtr<GameServerTransaction> mCurrent;
  std::vector<PPtr<GameServerTransaction>> mTransactions;
};

}  // namespace PlatformLib
