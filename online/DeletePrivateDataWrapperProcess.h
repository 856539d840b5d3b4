#pragma once

#include "online/TransactionWrapperProcess.h"

// Asks the game server to delete the private data of the configured account
// (which also disables it until the player accepts the legal terms again),
// connecting first when needed. A failure keeps its error for the caller,
// which tells the player and offers the legal terms again.
class cQRTDeletePrivateDataWrapperProcess final : public cQRTConnectOnlyTransactionWrapperProcess {
 public:
  static constexpr const char* kProcessName = "cQRTDeletePrivateDataWrapperProcess";

  explicit cQRTDeletePrivateDataWrapperProcess(const sConfig& config);

  PlatformLib::PPtr<PlatformLib::Process> CreateTransaction(std::uint64_t key) override;

 protected:
  ~cQRTDeletePrivateDataWrapperProcess() override = default;
};
