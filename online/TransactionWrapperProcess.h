#pragma once

#include <cstdint>

#include "online/OnlineOperation.h"
#include "online/VELMORGameServer.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

// A user-visible online operation that runs exactly one game-server
// transaction: the wait box while it runs, the recorded errors, the error box
// with Retry and Cancel, the retry with the same key after a network failure
// (2, 13, 31) and a new key after any other, and the hand-over of the result.
// A concrete operation creates its transaction in CreateTransaction and reads
// it in ProcessResult; its OnWork switches on the step.
class cQRTTransactionWrapperBaseProcess : public cQRTOnlineOperationBaseProcess {
 public:
  // Codes of the wrapper itself.
  enum : std::int32_t {
    kErrorBadState = -2,
    kErrorNoConnection = -4,
    kErrorInvalidAuthInfo = -7,
    kErrorNoTransaction = -11,
  };

  cQRTTransactionWrapperBaseProcess(const Jy::PureString& name, const sConfig& config);

  // Starts the one transaction; on success the step becomes next.
  virtual void StartGSTransaction(std::int32_t nextStep);
  // Once the awaited transaction has finished: next on success, else OnError.
  virtual void OnGSTransactionCompleted(std::int32_t nextStep);
  // The concrete operation's transaction for the key; null: none could be
  // made.
  virtual PlatformLib::PPtr<PlatformLib::Process> CreateTransaction(std::uint64_t key);
  // Reads the finished transaction; true ends the operation.
  virtual bool ProcessResult() { return true; }
  // Drives the error box and the retry; true ends the operation.
  virtual bool ProcessErrorState();
  virtual void OnError(std::int32_t code, bool canceled, std::int32_t nextStep);
  virtual void OnRetry();
  // The player gave up: the operation ends with its error.
  virtual bool OnRetryCancel();
  Jy::Ucs2 GetErrorMsg() const override;

  std::int32_t GetStep() const { return mStep; }
  std::int32_t GetRetryStep() const { return mRetryStep; }
  std::uint64_t GetTransactionKey() const { return mTransactionKey; }
  PlatformLib::Process* GetTransaction() const { return mTransaction.Get(); }

 protected:
  ~cQRTTransactionWrapperBaseProcess() override;
  // An error with its developer text ("Error [source;code] in function F in
  // FILE at line N"); the defaults name the caller.
  void RecordError(std::int16_t source, std::int32_t code, bool retryAllowed,
                   const char* function = __builtin_FUNCTION(), const char* file = __builtin_FILE(),
                   std::uint32_t line = __builtin_LINE());
  void DropTransaction();

  std::int8_t mStep = -1;
  std::int8_t mRetryStep = -1;
  std::uint64_t mTransactionKey = 0;
  PlatformLib::PPtr<PlatformLib::Process> mTransaction;
};

// A wrapper that makes sure the game-server connection is up (connecting with
// the address, title, metric version and connection type the game connected
// with, never signing in itself), runs the one transaction and closes the
// connection again if it opened it. Steps: 0 check the connection, 1 wait for
// it, 2 start the transaction, 3 its completion, 4 the error box, 5 the
// result. Retry starts again at 0.
class cQRTConnectOnlyTransactionWrapperProcess : public cQRTTransactionWrapperBaseProcess {
 public:
  struct sConfig : cQRTOnlineOperationBaseProcess::sConfig {
    sQRTAuthInfo AuthInfo;
    // Close a connection it opened even when it shows no wait box.
    bool DisconnectWhenDone = false;
  };

  cQRTConnectOnlyTransactionWrapperProcess(const Jy::PureString& name, const sConfig& config);

  // The connection's error event while the operation waits for the link.
  void OnConnectionError(int code);

  const sQRTAuthInfo& GetAuthInfo() const { return mAuthInfo; }
  bool HasOpenedConnection() const { return mOpenedConnection; }

 protected:
  ~cQRTConnectOnlyTransactionWrapperProcess() override;
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;
  bool OnStop(double dt) override;
  bool OnCancel(double dt) override;

 private:
  void StopListening() { mErrorHandler.Unregister(); }
  void CloseOwnConnection();

  PlatformLib::EventHandler<void(int)> mErrorHandler;
  sQRTAuthInfo mAuthInfo;
  bool mDisconnectWhenDone;
  bool mOpenedConnection = false;
};
