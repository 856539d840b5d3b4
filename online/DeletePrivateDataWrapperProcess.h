#pragma once

#include "online/TransactionWrapperProcess.h"

// Asks the game server to delete the private data of the configured account
// (which also disables it until the player accepts the legal terms again),
// connecting first when needed. A failure keeps its error for the caller,
// which tells the player and offers the legal terms again.
class cQRTDeletePrivateDataWrapperProcess final : public cQRTConnectOnlyTransactionWrapperProcess {
 public:
  static constexpr const char* kProcessName = "cLOMGSDeletePrivateDataWrapperProcess";

  explicit cQRTDeletePrivateDataWrapperProcess(const sConfig& config);

  // The connection forgets its kept login of the account first: the server
  // disables it.
  PlatformLib::PPtr<PlatformLib::Process> CreateTransaction(std::uint64_t key) override;
  // The account is gone: the link is dropped.
  bool ProcessResult() override;

 protected:
  ~cQRTDeletePrivateDataWrapperProcess() override = default;
};
