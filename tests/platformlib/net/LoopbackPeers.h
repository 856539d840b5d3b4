#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

// Real socket servers on the loopback interface that the channel tests talk
// to. Each serves one connection on its own thread with blocking calls and
// its own, independent codec: frames are cut and built here, AES runs through
// OpenSSL's ECB cipher, TLS through an OpenSSL server.

namespace NetTest {

// A CA and the server certificates it signs, made at test start.
class TestPki {
 public:
  // The process-wide PKI: a CA whose PEM file lies in a temporary folder.
  static TestPki& Get();

  // A server key and certificate signed by this CA (or self-signed by a
  // stranger when foreign) naming the given DNS names and IP addresses.
  void MakeServerCertificate(const std::vector<std::string>& dnsNames, const std::vector<std::string>& ips,
                             bool foreign, EVP_PKEY*& key, X509*& certificate);
  const std::string& GetCAFile() const { return mCAFile; }

 private:
  TestPki();
  EVP_PKEY* mCAKey = nullptr;
  X509* mCACert = nullptr;
  std::string mCAFile;
};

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

  // Framing of the protocol, written independently of the code under test.
  static std::string Frame(const std::string& message, int blockSize);
  static std::string EcbEncrypt(const std::string& bytes, const unsigned char* key);
  static std::string EcbDecrypt(const std::string& bytes, const unsigned char* key);

 private:
  void Run();
  void Serve(int connection);
  bool WriteAll(int connection, void* ssl, const std::string& bytes);
  void Consume(int connection, void* ssl, const std::string& plain);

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
  std::string mPendingPlain;   // bytes of an incomplete frame
  std::string mPendingCipher;  // bytes of an incomplete AES block
  std::string mServerName;
  std::string mError;
};

}  // namespace NetTest
