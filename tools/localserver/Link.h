#pragma once

#include <atomic>
#include <cstdint>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

// The socket side of the loopback servers: listeners on the loopback
// interface, and one accepted connection, plain or inside TLS. Waits block
// in poll() on the socket and, when one is set, a wake descriptor (an
// eventfd another thread writes to when the link must look at a stop or a
// change), so an idle link costs no processor time.

namespace LocalServer {

// A TLS server context with the certificate and key; TLS 1.2 only when
// asked. Null when OpenSSL refuses them.
SSL_CTX* MakeServerContext(X509* certificate, EVP_PKEY* key, bool tls12Only);

// A listening socket on 127.0.0.1 or ::1 at the port (0: any free one);
// -1 when the machine cannot listen there. `port` receives the real port.
int ListenOnLoopback(bool ipv6, std::uint16_t requested, std::uint16_t& port);

// Waits up to `milliseconds` for the listener to have a connection and
// accepts it; -1 when none came.
int AcceptWithin(int listener, int milliseconds);

class Link {
 public:
  // Takes over the connected socket; with a context, speaks TLS on it.
  Link(int socket, SSL_CTX* context);
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // A descriptor whose readability ends every wait early (not owned; -1:
  // none). Its counter is drained by the waits that saw it.
  void SetWakeDescriptor(int fd) { mWake = fd; }
  // Completes the TLS handshake (at once true without TLS); false when it
  // failed or did not complete within `seconds` (the reason in GetError),
  // or `stop` was set meanwhile. A negative time waits as long as it takes.
  bool Handshake(const std::atomic<bool>& stop, double seconds = -1.0);
  // Waits up to `milliseconds` (negative: until bytes or a wake-up) for
  // bytes and appends what came to `out`. False when the peer closed the
  // connection or it failed.
  bool Read(std::string& out, int milliseconds);
  // Writes every byte unless the connection fails, `stop` is set or the
  // peer takes nothing for kWriteStallSeconds.
  bool WriteAll(const std::string& bytes, const std::atomic<bool>& stop);
  static constexpr double kWriteStallSeconds = 10.0;
  // The name the client asked for in TLS (empty without one).
  std::string GetServerName() const;
  const std::string& GetError() const { return mError; }

 private:
  // Waits for the events on the socket (or the wake descriptor) up to
  // `milliseconds`; true when the socket is ready.
  bool Wait(short events, int milliseconds);

  int mSocket;
  int mWake = -1;
  SSL* mSsl = nullptr;
  std::string mError;
};

}  // namespace LocalServer
