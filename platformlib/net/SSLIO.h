#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "jy/core/Mutex.h"
#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/net/NetworkIO.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;
typedef struct bio_st BIO;

// TLS for the channel, over two memory pipes: bytes from the network are fed
// into one, bytes for the network are drained from the other. The server's
// certificate chain is verified against the system trust store (or a CA file
// set here) and must name the host that was dialled; the host name also goes
// out as SNI.

namespace PlatformLib {

// The process-wide TLS configuration: one client context per thread and kind.
class SSLConf {
 public:
  // Made on first use, under a lock.
  static SSLConf* Get();

  // The calling thread's context of that kind (flexible: any version the
  // library offers; otherwise TLS 1.2 only), made on its first request.
  // Null when the library cannot make one.
  SSL_CTX* GetClientContext(bool flexible);

  // Trust anchors for verifying servers: a PEM file of CA certificates, or
  // the empty text for the system's trust store (the default). Contexts made
  // before are dropped, so later connections use the new setting.
  void SetCAFile(const Jy::PureString& path);
  Jy::String GetCAFile();

 private:
  SSLConf() = default;
  ~SSLConf();

  struct Entry {
    std::thread::id thread;
    bool flexible;
    SSL_CTX* context;
  };

  Jy::Mutex mLock;
  std::vector<Entry> mContexts;
  std::string mCAFile;
};

class SSLIO : public NetworkIO {
 public:
  static constexpr std::int32_t kRun = 65536;

  SSLIO(NetworkIO* lower, NetworkIO* upper) : NetworkIO("SSL", lower, upper) {}
  ~SSLIO() override;

  // Sets up the connection to the host (a name or an address literal, with
  // or without brackets) and produces the first handshake message. 5 when the
  // connection object cannot be set up.
  std::int32_t CreateClient(bool flexible, const Jy::PureString& host);

  std::int32_t NIOReceive(std::uint8_t* data, std::int32_t n) override;
  std::int32_t NIOGetSendBufferSize(std::int32_t n) override;
  PPtr<WriteBuffer> NIOCreateSendBuffer(std::int32_t n) override;
  // Refuses (4) a send that the pending buffer or the layer below could not
  // take whole, so no part of it goes out.
  std::int32_t NIOSend(std::uint8_t* data, std::int32_t n) override;
  std::int32_t NIOIsConnected() override;
  bool NIOCanSend(std::int32_t n) override;
  std::int32_t NIOGetMaxSendSize() override;

  bool IsHandshakeComplete() const;
  // Why the last failure happened (a certificate that did not verify, a
  // protocol error), or the empty text.
  const Jy::String& GetErrorText() const { return mErrorText; }

  // Pumps both ways until nothing moves: decrypted bytes go up, bytes for
  // the network go down.
  std::int32_t ProcessOutput();
  // Feeds what waits in the pending buffers into TLS.
  std::int32_t ProcessInput();

 private:
  std::int32_t Fail();
  // What TLS may add to n bytes of application data (record headers, tags,
  // padding), as an upper bound.
  static std::int32_t RecordOverhead(std::int32_t n) { return (n / 16384 + 1) * 512; }

  SSL* mSSL = nullptr;
  BIO* mNetworkIn = nullptr;   // fed with bytes from the network
  BIO* mNetworkOut = nullptr;  // drained toward the network
  PPtr<CommunicationBuffer> mPendingSend;
  PPtr<CommunicationBuffer> mPendingReceive;
  Jy::String mErrorText;
  bool mFailed = false;
};

}  // namespace PlatformLib
