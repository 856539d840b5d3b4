#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/localserver/FrameCodec.h"
#include "tools/localserver/Link.h"
#include "tools/localserver/Pki.h"

typedef struct ssl_ctx_st SSL_CTX;

// Echoing socket servers on the loopback interface that the channel tests
// and benchmarks talk to. Each serves one connection on its own thread with
// the independent codec of FrameCodec.h: AES runs through OpenSSL's ECB
// cipher, TLS through an OpenSSL server.

namespace LocalServer {

struct TlsOptions {
  std::vector<std::string> dnsNames{"localhost"};
  std::vector<std::string> ips{"127.0.0.1", "::1"};
  bool foreign = false;  // a certificate the client's CA did not sign
};

class LoopbackPeer {
 public:
  enum class Mode {
    Raw,     // echoes the bytes it gets
    Framed,  // echoes each framed message
    AES,     // the same, the stream AES-128-ECB encrypted with the key
    TLS,     // the same inside TLS
    Silent,  // accepts and then neither reads nor writes
  };

  explicit LoopbackPeer(Mode mode, bool ipv6 = false, const unsigned char* aesKey = nullptr,
                        TlsOptions tls = TlsOptions());
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  // False when the machine cannot listen there (no IPv6).
  bool Start();
  std::uint16_t GetPort() const { return mPort; }
  // "127.0.0.1:port", "[::1]:port", or with another host name.
  std::string Address(const std::string& host = "") const;

  // The peer stops echoing; only what the test queues is sent.
  void SetEcho(bool echo) { mEcho = echo; }
  // Without keeping, the peer only counts what arrives (for long runs).
  void SetKeep(bool keep) { mKeep = keep; }
  std::int64_t GetMessageCount() const { return mMessageCount.load(); }
  std::int64_t GetByteCount() const { return mByteCount.load(); }
  // Bytes written as they are (framed modes: wrapped only by the crypto),
  // one write per chunk. With waitBetween the peer pauses after each chunk
  // until Release is called.
  void QueueChunks(const std::vector<std::string>& chunks, bool waitBetween = false);
  void Release() { mReleased.fetch_add(1); }
  // Chunks written so far.
  int GetChunksWritten() const { return mChunksWritten.load(); }

  std::vector<std::string> GetMessages();
  std::string GetRawBytes();
  bool IsConnected() const { return mConnected.load(); }
  bool IsHandshakeDone() const { return mHandshakeDone.load(); }
  bool HasClientClosed() const { return mClientClosed.load(); }
  std::string GetServerName();
  std::string GetError();
  // Closes the connection from this side.
  void CloseConnection() { mCloseNow = true; }

 private:
  void Run();
  void Serve(int connection);
  void Consume(Link& link, const std::string& plain);

  Mode mMode;
  bool mIPv6;
  unsigned char mKey[16] = {};
  TlsOptions mTls;
  SSL_CTX* mContext = nullptr;
  int mListener = -1;
  std::uint16_t mPort = 0;
  std::thread mThread;
  std::atomic<bool> mStop{false};
  std::atomic<bool> mEcho{true};
  std::atomic<bool> mKeep{true};
  std::atomic<std::int64_t> mMessageCount{0};
  std::atomic<std::int64_t> mByteCount{0};
  std::atomic<bool> mConnected{false};
  std::atomic<bool> mHandshakeDone{false};
  std::atomic<bool> mClientClosed{false};
  std::atomic<bool> mCloseNow{false};
  std::atomic<int> mReleased{0};
  std::atomic<int> mChunksWritten{0};

  std::mutex mLock;
  std::vector<std::string> mOutgoing;
  bool mWaitBetween = false;
  std::vector<std::string> mMessages;
  std::string mRaw;
  FrameDecoder mDecoder;
  std::string mPendingCipher;  // bytes of an incomplete AES block
  std::string mServerName;
  std::string mError;
};

}  // namespace LocalServer
