#pragma once

#include <atomic>
#include <cstdint>

#include "jy/core/String.h"
#include "platformlib/process/Job.h"

// Turns a host name, or a numeric address written "0x" and hexadecimal
// digits, into an IPv4 address (the first number in the top byte) on a worker
// thread of the "Default" queue. The address stays 0 when the host is not
// known; the job itself reports no error. The creator reads the address once
// the job has finished.
class cAppleGetHostByNameJob final : public PlatformLib::Job {
 public:
  static constexpr const char* kJobName = "cAppleGetHostByNameJob";

  explicit cAppleGetHostByNameJob(const Jy::PureString& host);

  std::uint32_t GetAddress() const { return mAddress.load(std::memory_order_acquire); }
  const Jy::String& GetHost() const { return mHost; }

  // The numeric form: a text whose second character is "x" or "X" and which
  // is wholly one number from 0 to 0xFFFFFFFF (C syntax with its base
  // prefix) gives that number. Any other text, a larger number too, is a
  // name (false).
  static bool ParseNumericHost(const Jy::PureString& host, std::uint32_t& address);
  // The system resolver's first IPv4 address of the name; 0 when it knows
  // none.
  static std::uint32_t Resolve(const Jy::PureString& host);

 protected:
  ~cAppleGetHostByNameJob() override = default;
  void OnRun() override;

 private:
  Jy::String mHost;
  std::atomic<std::uint32_t> mAddress{0};
};
