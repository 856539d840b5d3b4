#pragma once

#include "jy/core/String.h"
#include "online/TransactionWrapperProcess.h"

// Fetches the token of the account's web pages for the configured account
// type and id, connecting first when needed. A failure offers Retry; its box
// says the token is unavailable.
class cQRTGetWebAuthenticationTokenWrapperProcess final : public cQRTConnectOnlyTransactionWrapperProcess {
 public:
  static constexpr const char* kProcessName = "cQRTGetWebAuthenticationTokenWrapperProcess";

  explicit cQRTGetWebAuthenticationTokenWrapperProcess(const sConfig& config);

  // Empty until the operation succeeded.
  const Jy::String& GetToken() const { return mToken; }

  PlatformLib::PPtr<PlatformLib::Process> CreateTransaction(std::uint64_t key) override;
  bool ProcessResult() override;
  void OnError(std::int32_t code, bool canceled, std::int32_t nextStep) override;

 protected:
  ~cQRTGetWebAuthenticationTokenWrapperProcess() override = default;

 private:
  Jy::String mToken;
};
