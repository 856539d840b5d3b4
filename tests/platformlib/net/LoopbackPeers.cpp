/*
 * Builds loopback test servers and the certificates they present. TestPki makes one P-256 CA on
 * first use, writes it as PEM into a fresh temporary folder and signs server certificates for TLS
 * peers. A LoopbackPeer is set up by its constructor. Start then builds the TLS context if one is
 * needed, binds a listener and starts a thread. Run serves exactly one accepted connection through
 * Serve, which alternates writing queued chunks with reading, and hands each read to Consume to
 * decode frames. mLock guards the strings and vectors shared with the test thread; flags and
 * counters are atomics.
 */
#include "tests/platformlib/net/LoopbackPeers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace NetTest {

namespace {

// Parses OpenSSL extension config text such as "critical,CA:TRUE", with the issuer and subject as
// context so that values like "hash" can be resolved, and aborts if the text is rejected; the
// subject keeps its own copy, so the local extension is freed.
void AddExtension(X509* issuer, X509* subject, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, subject, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (extension == nullptr) std::abort();
  X509_add_ext(subject, extension, -1);
  X509_EXTENSION_free(extension);
}

// Returns an unsigned certificate with no issuer set, valid from one hour before now to seven days
// after; version value 2 is X.509 v3, and the caller must set the issuer and sign.
X509* NewCertificate(EVP_PKEY* key, const char* commonName, long serial) {
  X509* certificate = X509_new();
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
  X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 7 * 86400);
  X509_set_pubkey(certificate, key);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1,
                             -1, 0);
  return certificate;
}

// Self-signed: the issuer name is its own subject and it signs with its own key; the subject key
// identifier "hash" works because NewCertificate has already set the public key.
void MakeCA(EVP_PKEY*& key, X509*& certificate, const char* name, long serial) {
  key = EVP_EC_gen("P-256");
  certificate = NewCertificate(key, name, serial);
  X509_set_issuer_name(certificate, X509_get_subject_name(certificate));
  AddExtension(certificate, certificate, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(certificate, certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
  AddExtension(certificate, certificate, NID_subject_key_identifier, "hash");
  X509_sign(certificate, key, EVP_sha256());
}

}  // namespace

// TestPki ----------------------------------------------------------------------------------

TestPki& TestPki::Get() {
  // Created once on first call and never destroyed, so the CA key, certificate and PEM file stay
  // valid for the whole process.
  static TestPki* pki = new TestPki;
  return *pki;
}

TestPki::TestPki() {
  MakeCA(mCAKey, mCACert, "Pinball Test CA", 1);
  // Under TMPDIR: a test program's own temporary root.
  const char* base = std::getenv("TMPDIR");
  // TMPDIR is used only when it is an absolute path; mkdtemp rewrites the XXXXXX suffix in place,
  // and any failure here aborts the program.
  std::string folder = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/pinball-net-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) std::abort();
  mCAFile = std::string(folder) + "/ca.pem";
  FILE* file = std::fopen(mCAFile.c_str(), "w");
  if (file == nullptr) std::abort();
  PEM_write_X509(file, mCACert);
  std::fclose(file);
}

// Keeps one serial counter across all calls, so the first server certificate gets 101; a foreign
// call uses one serial for the stranger CA and the next for the server, e.g. 102 and 103. The
// common name is the first DNS name, or "server" when none is given.
void TestPki::MakeServerCertificate(const std::vector<std::string>& dnsNames,
                                    const std::vector<std::string>& ips, bool foreign, EVP_PKEY*& key,
                                    X509*& certificate) {
  static long serial = 100;
  EVP_PKEY* issuerKey = mCAKey;
  X509* issuer = mCACert;
  EVP_PKEY* strangerKey = nullptr;
  X509* stranger = nullptr;
  if (foreign) {
    MakeCA(strangerKey, stranger, "Stranger CA", ++serial);
    issuerKey = strangerKey;
    issuer = stranger;
  }
  key = EVP_EC_gen("P-256");
  certificate = NewCertificate(key, dnsNames.empty() ? "server" : dnsNames.front().c_str(), ++serial);
  X509_set_issuer_name(certificate, X509_get_subject_name(issuer));
  std::string names;
  auto add = [&names](const char* kind, const std::string& value) {
    if (!names.empty()) names.push_back(',');
    names.append(kind);
    names.append(value);
  };
  for (const std::string& dns : dnsNames) add("DNS:", dns);
  for (const std::string& ip : ips) add("IP:", ip);
  AddExtension(issuer, certificate, NID_basic_constraints, "CA:FALSE");
  AddExtension(issuer, certificate, NID_ext_key_usage, "serverAuth");
  // With no names at all, the certificate carries no subject alternative name.
  if (!names.empty()) AddExtension(issuer, certificate, NID_subject_alt_name, names);
  X509_sign(certificate, issuerKey, EVP_sha256());
  // The stranger CA is needed only for signing; the server certificate keeps just its name, so a
  // client trusting the test CA cannot build a chain.
  if (stranger != nullptr) X509_free(stranger);
  if (strangerKey != nullptr) EVP_PKEY_free(strangerKey);
}

// Codec ----------------------------------------------------------------------------------------

std::string LoopbackPeer::Frame(const std::string& message, int blockSize) {
  // Rounds 3 header bytes plus the message up to a multiple of blockSize. For a 5-byte message and
  // block 16: 8 rounds to 16, length 13, padding 8. With block 1: length 5, padding 0. Length goes
  // out big-endian in two bytes, padding in one.
  const std::size_t whole = (3 + message.size() + static_cast<std::size_t>(blockSize) - 1) /
                            static_cast<std::size_t>(blockSize) * static_cast<std::size_t>(blockSize);
  const std::size_t length = whole - 3;
  const std::size_t padding = length - message.size();
  std::string frame;
  frame += static_cast<char>(length >> 8);
  frame += static_cast<char>(length & 0xFF);
  frame += static_cast<char>(padding);
  frame += message;
  frame.append(padding, '\x5A');
  return frame;
}

// Padding is turned off and no final call is made, so output equals input only for whole 16-byte
// blocks; callers pass only such lengths. The extra 16 bytes are room for the update buffer.
static std::string Ecb(const std::string& bytes, const unsigned char* key, bool encrypt) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(context, EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0);
  EVP_CIPHER_CTX_set_padding(context, 0);
  std::string out(bytes.size() + 16, '\0');
  int length = 0;
  EVP_CipherUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &length,
                   reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  EVP_CIPHER_CTX_free(context);
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string LoopbackPeer::EcbEncrypt(const std::string& bytes, const unsigned char* key) {
  return Ecb(bytes, key, true);
}
std::string LoopbackPeer::EcbDecrypt(const std::string& bytes, const unsigned char* key) {
  return Ecb(bytes, key, false);
}

// Peer -------------------------------------------------------------------------------------------

LoopbackPeer::LoopbackPeer(Mode mode, bool ipv6, const unsigned char* aesKey, TlsOptions tls)
    : mMode(mode), mIPv6(ipv6), mTls(std::move(tls)) {
  // Without a key, mKey keeps its in-class initial value.
  if (aesKey != nullptr) std::memcpy(mKey, aesKey, 16);
}

// mStop is set before the join so the poll loops in Run, Serve and WriteAll exit within a few
// milliseconds; the listener and context are released only after the thread no longer uses them.
LoopbackPeer::~LoopbackPeer() {
  mStop = true;
  if (mThread.joinable()) mThread.join();
  if (mListener != -1) ::close(mListener);
  if (mContext != nullptr) SSL_CTX_free(mContext);
}

bool LoopbackPeer::Start() {
  // The peers write through OpenSSL's socket calls, which do not ask for
  // MSG_NOSIGNAL: a client that hangs up must not end the test program.
  static const bool ignored = (std::signal(SIGPIPE, SIG_IGN), true);
  (void)ignored;
  // The context must exist before the thread starts, since Serve builds each SSL from it; the
  // context holds its own references, so the local certificate and key are dropped.
  if (mMode == Mode::TLS) {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    TestPki::Get().MakeServerCertificate(mTls.dnsNames, mTls.ips, mTls.foreign, key, certificate);
    mContext = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(mContext, certificate);
    SSL_CTX_use_PrivateKey(mContext, key);
    X509_free(certificate);
    EVP_PKEY_free(key);
  }
  mListener = ::socket(mIPv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (mListener == -1) return false;
  const int one = 1;
  setsockopt(mListener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_storage address;
  std::memset(&address, 0, sizeof(address));
  socklen_t length;
  if (mIPv6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    v6->sin6_family = AF_INET6;
    v6->sin6_addr = in6addr_loopback;
    length = sizeof(sockaddr_in6);
  } else {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    v4->sin_family = AF_INET;
    v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    length = sizeof(sockaddr_in);
  }
  // Port zero lets the kernel choose a free port, read back by getsockname below; binding to ::1
  // fails on machines without IPv6, which gives false.
  if (::bind(mListener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(mListener, 4) != 0)
    return false;
  socklen_t actual = sizeof(address);
  getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &actual);
  mPort = ntohs(mIPv6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                      : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  // Started last, after mListener and mPort are set, since Run reads the listener.
  mThread = std::thread([this] { Run(); });
  return true;
}

std::string LoopbackPeer::Address(const std::string& host) const {
  // The IPv6 literal is bracketed so the colon before the port stays unambiguous, e.g.
  // "[::1]:40000".
  std::string name = host.empty() ? (mIPv6 ? "[::1]" : "127.0.0.1") : host;
  return name + ":" + std::to_string(mPort);
}

// waitBetween applies to everything queued and is overwritten by each call.
void LoopbackPeer::QueueChunks(const std::vector<std::string>& chunks, bool waitBetween) {
  std::lock_guard<std::mutex> guard(mLock);
  mWaitBetween = waitBetween;
  for (const std::string& chunk : chunks) mOutgoing.push_back(chunk);
}

std::vector<std::string> LoopbackPeer::GetMessages() {
  std::lock_guard<std::mutex> guard(mLock);
  return mMessages;
}

std::string LoopbackPeer::GetRawBytes() {
  std::lock_guard<std::mutex> guard(mLock);
  return mRaw;
}

std::string LoopbackPeer::GetServerName() {
  std::lock_guard<std::mutex> guard(mLock);
  return mServerName;
}

std::string LoopbackPeer::GetError() {
  std::lock_guard<std::mutex> guard(mLock);
  return mError;
}

// Polls in 10 ms steps so mStop is seen promptly; after serving the first connection it returns
// and accepts nothing more.
void LoopbackPeer::Run() {
  while (!mStop) {
    pollfd entry{mListener, POLLIN, 0};
    if (::poll(&entry, 1, 10) <= 0) continue;
    const int connection = ::accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection == -1) continue;
    mConnected = true;
    Serve(connection);
    ::close(connection);
    return;
  }
}

// The socket is non-blocking, so on would-block it waits up to 5 ms for writability and retries
// from the same offset; it gives up on other errors or on mStop and reports true only when every
// byte went out.
bool LoopbackPeer::WriteAll(int connection, void* sslHandle, const std::string& bytes) {
  SSL* ssl = static_cast<SSL*>(sslHandle);
  std::size_t done = 0;
  while (done < bytes.size() && !mStop) {
    int written;
    if (ssl != nullptr) {
      written = SSL_write(ssl, bytes.data() + done, static_cast<int>(bytes.size() - done));
      if (written <= 0) {
        const int error = SSL_get_error(ssl, written);
        if (error != SSL_ERROR_WANT_WRITE && error != SSL_ERROR_WANT_READ) return false;
        pollfd entry{connection, POLLOUT, 0};
        ::poll(&entry, 1, 5);
        continue;
      }
    } else {
      written = static_cast<int>(::send(connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL));
      if (written < 0) {
        if (errno != EAGAIN && errno != EINTR) return false;
        pollfd entry{connection, POLLOUT, 0};
        ::poll(&entry, 1, 5);
        continue;
      }
    }
    done += static_cast<std::size_t>(written);
  }
  return done == bytes.size();
}

// All decoding happens under mLock, but the replies are written after the lock is released so
// test-thread getters are not held up by a slow write.
void LoopbackPeer::Consume(int connection, void* ssl, const std::string& bytes) {
  std::vector<std::string> replies;
  {
    std::lock_guard<std::mutex> guard(mLock);
    mByteCount.fetch_add(static_cast<std::int64_t>(bytes.size()));
    if (mMode == Mode::Raw) {
      if (mKeep) mRaw += bytes;
      if (mEcho) replies.push_back(bytes);
    } else {
      if (mMode == Mode::AES) {
        mPendingCipher += bytes;
        // Only whole blocks are decrypted, e.g. with 20 bytes pending, 16 are decrypted and 4 wait
        // for more.
        const std::size_t whole = mPendingCipher.size() / 16 * 16;
        mPendingPlain += EcbDecrypt(mPendingCipher.substr(0, whole), mKey);
        mPendingCipher.erase(0, whole);
      } else {
        mPendingPlain += bytes;
      }
      std::size_t at = 0;
      while (mPendingPlain.size() - at >= 3) {
        const auto* p = reinterpret_cast<const unsigned char*>(mPendingPlain.data() + at);
        const std::size_t length = (std::size_t{p[0]} << 8) | p[1];
        const std::size_t padding = p[2];
        // A bad header drops everything pending and records the error; later bytes are parsed as
        // if a new frame started there.
        if (padding > 15 || padding >= length) {
          mError = "bad frame";
          at = mPendingPlain.size();
          break;
        }
        // A partial frame stays in mPendingPlain, e.g. header 00 0D 08 waits until 16 bytes are
        // present.
        if (mPendingPlain.size() - at < 3 + length) break;
        mMessageCount.fetch_add(1);
        if (mKeep || mEcho) {
          std::string message = mPendingPlain.substr(at + 3, length - padding);
          if (mEcho) {
            // The echo is rebuilt with Frame rather than copying the received bytes, so its
            // padding is this codec's own.
            const std::string frame = Frame(message, mMode == Mode::AES ? 16 : 1);
            replies.push_back(mMode == Mode::AES ? EcbEncrypt(frame, mKey) : frame);
          }
          if (mKeep) mMessages.push_back(std::move(message));
        }
        at += 3 + length;
      }
      // Consumed frames are removed once, after the loop, keeping any incomplete tail.
      mPendingPlain.erase(0, at);
    }
  }
  for (const std::string& reply : replies) WriteAll(connection, ssl, reply);
}

// The connection is made non-blocking so every loop below can also check mStop and mCloseNow.
void LoopbackPeer::Serve(int connection) {
  const int flags = fcntl(connection, F_GETFL, 0);
  fcntl(connection, F_SETFL, flags | O_NONBLOCK);
  SSL* ssl = nullptr;
  if (mMode == Mode::TLS) {
    ssl = SSL_new(mContext);
    SSL_set_fd(ssl, connection);
    for (;;) {
      if (mStop) {
        SSL_free(ssl);
        return;
      }
      const int result = SSL_accept(ssl);
      if (result == 1) break;
      const int error = SSL_get_error(ssl, result);
      // Only WANT_READ and WANT_WRITE are retried; any other result records the first queued
      // OpenSSL error and ends the connection.
      if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
        char text[256] = {};
        ERR_error_string_n(ERR_get_error(), text, sizeof(text));
        std::lock_guard<std::mutex> guard(mLock);
        mError = std::string("handshake: ") + text;
        SSL_free(ssl);
        return;
      }
      pollfd entry{connection, POLLIN, 0};
      ::poll(&entry, 1, 5);
    }
    // The name the client sent for SNI, or empty when it sent none.
    const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
    {
      std::lock_guard<std::mutex> guard(mLock);
      mServerName = name != nullptr ? name : "";
    }
    mHandshakeDone = true;
  }
  // Keeps the connection open without reading or writing until stop or CloseConnection; Run then
  // closes it.
  if (mMode == Mode::Silent) {
    while (!mStop && !mCloseNow) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return;
  }
  // Holds AES plaintext that does not yet fill a block. A 20-byte chunk sends 16 encrypted bytes
  // and keeps 4, and a chunk under 16 bytes sends nothing yet still counts as written.
  std::string outPlainTail;
  char buffer[65536];
  while (!mStop && !mCloseNow) {
    std::string chunk;
    bool haveChunk = false;
    {
      std::lock_guard<std::mutex> guard(mLock);
      const int written = mChunksWritten.load();
      // With waitBetween, the first chunk goes at once and chunk N+1 only once Release has been
      // called N times, e.g. the third chunk needs two releases.
      if (!mOutgoing.empty() && (!mWaitBetween || written == 0 || mReleased.load() >= written)) {
        chunk = mOutgoing.front();
        mOutgoing.erase(mOutgoing.begin());
        haveChunk = true;
      }
    }
    if (haveChunk) {
      if (mMode == Mode::AES) {
        outPlainTail += chunk;
        const std::size_t whole = outPlainTail.size() / 16 * 16;
        chunk = EcbEncrypt(outPlainTail.substr(0, whole), mKey);
        outPlainTail.erase(0, whole);
      }
      WriteAll(connection, ssl, chunk);
      mChunksWritten.fetch_add(1);
    }
    pollfd entry{connection, POLLIN, 0};
    // OpenSSL may already hold decrypted bytes that poll cannot see, so poll is skipped while
    // SSL_pending is nonzero; the 2 ms timeout keeps the outgoing queue serviced.
    if ((ssl == nullptr || SSL_pending(ssl) == 0) && ::poll(&entry, 1, 2) <= 0) continue;
    int got;
    if (ssl != nullptr) {
      got = SSL_read(ssl, buffer, sizeof(buffer));
      if (got <= 0) {
        const int error = SSL_get_error(ssl, got);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) continue;
        mClientClosed = true;
        break;
      }
    } else {
      got = static_cast<int>(::recv(connection, buffer, sizeof(buffer), 0));
      if (got < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        mClientClosed = true;
        break;
      }
      // A zero-byte recv is the client's orderly close.
      if (got == 0) {
        mClientClosed = true;
        break;
      }
    }
    Consume(connection, ssl, std::string(buffer, static_cast<std::size_t>(got)));
  }
  // Only the SSL object is freed here; Run closes the descriptor.
  if (ssl != nullptr) SSL_free(ssl);
}

}  // namespace NetTest
