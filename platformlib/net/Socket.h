#pragma once

#include <sys/socket.h>

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Mutex.h"
#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/ReferenceCountedObject.h"
#include "platformlib/net/NetResult.h"

// Stream sockets for the TCP channel: "host:port" resolution, non-blocking
// connects polled for completion, send and receive. Every result is an
// eNetResult.

namespace PlatformLib {

enum eAddressType : std::int32_t {
  AddressIPv4 = AF_INET,
  AddressIPv6 = AF_INET6,
};

// A socket address of either family in the system's own layout; copied as
// its bytes. A new address is the IPv6 loopback address, port 0.
class IPNetworkAddress {
 public:
  static constexpr std::int32_t kSize = 128;
  static_assert(sizeof(sockaddr_storage) == kSize, "the system's largest socket address");

  IPNetworkAddress();

  std::int32_t GetFamily() const { return mStorage.ss_family; }
  std::uint16_t GetPort() const;
  void SetPort(std::uint16_t port);
  // The system's length of an address of this family.
  socklen_t GetLength() const;
  // "a.b.c.d:port" or "[v6]:port".
  Jy::String ToString() const;

  const sockaddr* GetSockAddr() const { return reinterpret_cast<const sockaddr*>(&mStorage); }
  sockaddr* GetSockAddr() { return reinterpret_cast<sockaddr*>(&mStorage); }
  // Copies a system address; false (address unchanged) for a length that is
  // not that of an IPv4 or IPv6 address.
  bool Set(const sockaddr* address, socklen_t length);

 private:
  sockaddr_storage mStorage;
};

using AddressList = Jy::DynamicArray<IPNetworkAddress>;

class SocketBase : public ReferenceCountedObject {
 public:
  SocketBase();
  ~SocketBase() override;
  SocketBase(const SocketBase&) = delete;
  SocketBase& operator=(const SocketBase&) = delete;

  // One-time set-up of the socket library (records that it ran).
  static void CheckInitialize();
  static bool IsInitialized();
  // Splits "host:port" into host and service: a text ending in "]" is all
  // host (service "0"), otherwise the last ":" divides them (none: service
  // "0"); brackets around the host are dropped.
  static void SplitAddress(const Jy::PureString& text, Jy::String& host, Jy::String& service);
  // Why the port of "host:port" (the service SplitAddress gives) is refused;
  // empty when it is a decimal number from 1 to 65535. The resolver would
  // keep the low 16 bits of a larger one and reach another port. The reason
  // shows the port only when it is all digits: what follows the last ":" of
  // a text without a port may be part of a password.
  static Jy::String PortRefusal(const Jy::PureString& text);
  // Every IPv6 and IPv4 address the resolver gives for "host:port", in its
  // order, appended to list. A resolver failure, or a port PortRefusal
  // refuses (never looked up), is 5.
  static std::int32_t ResolveAddress(const Jy::PureString& text, AddressList& list);
  // A non-blocking (or blocking) socket of the address's family with its
  // connect started; the caller polls IsConnected.
  static PPtr<SocketBase> Connect(const IPNetworkAddress& address, bool blocking);

  virtual std::int32_t Create(eAddressType family, bool blocking);
  virtual std::int32_t SetBlockingMode(bool blocking);
  virtual std::int32_t Connect(const IPNetworkAddress& address);
  virtual std::int32_t IsConnected();
  virtual std::int32_t Bind(std::uint16_t port);
  virtual std::int32_t Listen();
  virtual std::int32_t Send(const char* data, std::int32_t n, std::int32_t& sent);
  virtual std::int32_t Receive(char* buffer, std::int32_t size, std::int32_t& received);
  virtual std::int32_t StartIOCompletionPortRead();
  virtual std::int32_t FinishIOCompletionPortRead(char* buffer, std::int32_t size, std::int32_t& received);
  virtual std::int32_t StartIOCompletionPortWrite(const char* data, std::int32_t n, std::int32_t& sent);
  virtual std::int32_t FinishIOCompletionPortWrite();
  virtual bool IsClosed();
  virtual void Close(bool callerHoldsLock);
  // Waits at most `seconds` of real time for the socket to become readable
  // (mode bit 0) or writable (bit 1); true when it did. The base cannot wait.
  virtual bool WaitReady(std::int32_t mode, double seconds);

  const IPNetworkAddress& GetAddress() const { return mAddress; }
  std::int32_t GetAddressFamily() const { return mFamily; }
  bool IsBlocking() const { return mBlocking; }

 protected:
  Jy::Mutex mMutex;
  IPNetworkAddress mAddress;
  std::int32_t mFamily = 0;
  bool mBlocking = true;
};

class LinuxSocket : public SocketBase {
 public:
  LinuxSocket() = default;
  // Closes a descriptor that is still open.
  ~LinuxSocket() override;

  std::int32_t Create(eAddressType family, bool blocking) override;
  std::int32_t SetBlockingMode(bool blocking) override;
  std::int32_t Connect(const IPNetworkAddress& address) override;
  std::int32_t IsConnected() override;
  std::int32_t Bind(std::uint16_t port) override;
  std::int32_t Listen() override;
  std::int32_t Send(const char* data, std::int32_t n, std::int32_t& sent) override;
  std::int32_t Receive(char* buffer, std::int32_t size, std::int32_t& received) override;
  std::int32_t StartIOCompletionPortRead() override { return NetDone; }
  std::int32_t FinishIOCompletionPortRead(char* buffer, std::int32_t size, std::int32_t& received) override {
    return Receive(buffer, size, received);
  }
  std::int32_t StartIOCompletionPortWrite(const char* data, std::int32_t n, std::int32_t& sent) override {
    return Send(data, n, sent);
  }
  std::int32_t FinishIOCompletionPortWrite() override { return NetDone; }
  bool IsClosed() override { return mDescriptor == -1; }
  void Close(bool callerHoldsLock) override;
  bool WaitReady(std::int32_t mode, double seconds) override;

  // Mode bit 0: readable, bit 1: writable. One poll without waiting: 0 when
  // exactly the asked events are reported, else 2.
  std::int32_t IsReady(std::int32_t mode);
  // The socket's pending error, mapped.
  std::int32_t GetSocketError();
  int GetDescriptor() const { return mDescriptor; }

  // System error number to result.
  static std::int32_t MapError(int number);

 private:
  int mDescriptor = -1;
};

}  // namespace PlatformLib
