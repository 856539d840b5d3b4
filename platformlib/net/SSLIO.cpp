/*
 * A TLS client layer built on OpenSSL with two memory pipes. SSLConf caches one client context per
 * thread and kind, and SSLIO builds a connection from it in CreateClient, which must run before
 * any other call. Bytes from the network enter through NIOReceive into mNetworkIn, or into
 * mPendingReceive when the pipe does not take them all. ProcessOutput then decrypts them upward
 * and drains mNetworkOut down through the lower layer's NIOSend. Sends made before the handshake
 * ends wait whole in mPendingSend until ProcessInput can write them. After Fail sets mFailed,
 * every entry point answers NetFailed.
 */
#include "platformlib/net/SSLIO.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstring>

namespace PlatformLib {

namespace {

// A null data pointer gives the empty string; otherwise exactly length bytes are copied, with no
// terminator needed.
std::string ToStd(const Jy::PureString& text) {
  return text.data == nullptr ? std::string() : std::string(text.data, static_cast<std::size_t>(text.length));
}

}  // namespace

// SSLConf ---------------------------------------------------------------------------------

SSLConf* SSLConf::Get() {
  // Made once under the language's own lock for static locals, and kept for
  // the whole run: OpenSSL cleans itself up at exit before static objects
  // would be destroyed.
  static SSLConf* instance = new SSLConf;
  return instance;
}

// Each cached context holds the reference SSL_CTX_new gave it, and this drops it.
SSLConf::~SSLConf() {
  for (const Entry& entry : mContexts) SSL_CTX_free(entry.context);
}

// The lookup is a linear scan keyed on the thread id and the kind. A new context is only cached
// once fully configured, so a setup that fails caches nothing, and the next call tries again.
SSL_CTX* SSLConf::GetClientContext(bool flexible) {
  Jy::MutexLock lock(mLock);
  const std::thread::id self = std::this_thread::get_id();
  for (const Entry& entry : mContexts) {
    if (entry.thread == self && entry.flexible == flexible) return entry.context;
  }
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (context == nullptr) return nullptr;
  // A strict context pins both the minimum and maximum version to TLS 1.2; if either setting
  // fails, the context is discarded.
  if (!flexible && (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 ||
                    SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION) != 1)) {
    SSL_CTX_free(context);
    return nullptr;
  }
  // Partial writes let SSL_write take part of a buffer and report the count. A retry then passes a
  // different pointer (data + written, or the scrolled pending data), which the moving-buffer mode
  // allows.
  SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  SSL_CTX_set_options(context, SSL_OP_NO_COMPRESSION);
  // With SSL_VERIFY_PEER and no callback, a chain that does not verify ends the handshake with an
  // error; Fail then reports the verify result.
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  const int trusted = mCAFile.empty() ? SSL_CTX_set_default_verify_paths(context)
                                      : SSL_CTX_load_verify_locations(context, mCAFile.c_str(), nullptr);
  if (trusted != 1) {
    SSL_CTX_free(context);
    return nullptr;
  }
  // The new context is cached under the same key the scan above matches.
  mContexts.push_back(Entry{self, flexible, context});
  return context;
}

void SSLConf::SetCAFile(const Jy::PureString& path) {
  Jy::MutexLock lock(mLock);
  // Contexts are cleared under the same lock, so the next GetClientContext on each thread builds a
  // context with the new trust anchors.
  mCAFile = ToStd(path);
  // Connections already made hold their own reference to their context.
  for (const Entry& entry : mContexts) SSL_CTX_free(entry.context);
  mContexts.clear();
}

Jy::String SSLConf::GetCAFile() {
  Jy::MutexLock lock(mLock);
  // The text is copied while the lock is held, so it cannot change mid-copy.
  return Jy::String(Jy::PureString(mCAFile.c_str(), static_cast<std::int32_t>(mCAFile.size())));
}

// SSLIO -----------------------------------------------------------------------------------

SSLIO::~SSLIO() {
  if (mSSL != nullptr) {
    if (SSL_is_init_finished(mSSL)) SSL_shutdown(mSSL);
    // SSL_set_bio gave both pipes to mSSL, so they are never freed on their own after setup.
    SSL_free(mSSL);  // frees both memory pipes
  }
}

std::int32_t SSLIO::CreateClient(bool flexible, const Jy::PureString& hostText) {
  SSL_CTX* context = SSLConf::Get()->GetClientContext(flexible);
  if (context == nullptr || mSSL != nullptr) return NetFailed;
  std::string host = ToStd(hostText);
  // Only one pair of enclosing brackets is removed: "[::1]" becomes "::1".
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty()) {
    mErrorText = "no host name to verify the server against";
    return NetFailed;
  }
  // A second call finds mSSL set and fails above without touching the existing connection.
  mSSL = SSL_new(context);
  mNetworkIn = BIO_new(BIO_s_mem());
  mNetworkOut = BIO_new(BIO_s_mem());
  if (mSSL == nullptr || mNetworkIn == nullptr || mNetworkOut == nullptr) {
    // The pipes are not yet attached to mSSL here, so each is freed on its own.
    if (mNetworkIn != nullptr) BIO_free(mNetworkIn);
    if (mNetworkOut != nullptr) BIO_free(mNetworkOut);
    mNetworkIn = mNetworkOut = nullptr;
    if (mSSL != nullptr) SSL_free(mSSL);
    mSSL = nullptr;
    return NetFailed;
  }
  // An empty input pipe means "more bytes later", not end of stream.
  BIO_set_mem_eof_return(mNetworkIn, -1);
  // From here on mSSL owns both pipes.
  SSL_set_bio(mSSL, mNetworkIn, mNetworkOut);
  SSL_set_mode(mSSL, SSL_MODE_AUTO_RETRY);

  // Sixteen bytes hold an IPv6 address; the parsed value is only used to tell an address literal
  // from a name.
  unsigned char literal[16];
  const bool isAddress =
      inet_pton(AF_INET, host.c_str(), literal) == 1 || inet_pton(AF_INET6, host.c_str(), literal) == 1;
  bool configured;
  if (isAddress) {
    // An address is checked against the certificate's IP entries; SNI only
    // carries names.
    configured = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(mSSL), host.c_str()) == 1;
  } else {
    configured = SSL_set_tlsext_host_name(mSSL, host.c_str()) == 1 && SSL_set1_host(mSSL, host.c_str()) == 1;
  }
  if (!configured) {
    mErrorText = "the host name cannot be used for verification";
    return NetFailed;
  }
  SSL_set_connect_state(mSSL);
  // In connect state the first SSL_read inside ProcessOutput starts the handshake, and the
  // ClientHello it writes to mNetworkOut is sent down in the same pump.
  return ProcessOutput();
}

bool SSLIO::IsHandshakeComplete() const { return mSSL != nullptr && SSL_is_init_finished(mSSL); }

// mFailed stays set, so the layer refuses all later work. The text prefers a certificate verify
// result, then the last queued OpenSSL error, then any earlier text, then a generic message. The
// error queue is cleared so the entries do not show up in this thread's next TLS call.
std::int32_t SSLIO::Fail() {
  mFailed = true;
  if (mSSL != nullptr && SSL_get_verify_result(mSSL) != X509_V_OK) {
    mErrorText = "certificate verify failed: ";
    mErrorText += X509_verify_cert_error_string(SSL_get_verify_result(mSSL));
  } else {
    char text[256] = {};
    const unsigned long code = ERR_peek_last_error();
    if (code != 0) {
      ERR_error_string_n(code, text, sizeof(text));
      mErrorText = text;
    } else if (mErrorText.length == 0) {
      mErrorText = "TLS connection failed";
    }
  }
  ERR_clear_error();
  return NetFailed;
}

std::int32_t SSLIO::ProcessOutput() {
  if (mSSL == nullptr) return NetFailed;
  if (mFailed) return NetFailed;
  // A local buffer: an upper layer's handler may send, which pumps again.
  std::uint8_t buffer[16384];
  for (;;) {
    bool moved = false;
    ERR_clear_error();
    // SSL_read also advances the handshake; with no application data it fails with WANT_READ,
    // which is not treated as a failure.
    const int got = SSL_read(mSSL, buffer, static_cast<int>(sizeof(buffer)));
    if (got > 0) {
      moved = true;
      if (mUpper != nullptr) {
        const std::int32_t result = mUpper->NIOReceive(buffer, got);
        // On an upper failure the pump stops; records not yet read stay inside the TLS object for
        // the next pump.
        if (result != NetDone) return result;
      }
    } else {
      const int error = SSL_get_error(mSSL, got);
      if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return Fail();
    }
    const std::size_t waiting = BIO_ctrl_pending(mNetworkOut);
    if (waiting > 0) {
      if (mLower == nullptr) return NetClosed;
      // Only what the layer below takes whole leaves the pipe; the rest waits.
      const std::size_t room = static_cast<std::size_t>(std::max(mLower->NIOGetMaxSendSize(), 0));
      const int take = static_cast<int>(std::min({waiting, sizeof(buffer), room}));
      if (take > 0) {
        const int read = BIO_read(mNetworkOut, buffer, take);
        if (read > 0) {
          moved = true;
          const std::int32_t result = mLower->NIOSend(buffer, read);
          if (result != NetDone) return result;
        }
      }
    }
    // The loop only ends once a whole round has neither delivered nor sent anything.
    if (!moved) return NetDone;
  }
}

// Received bytes are fed before queued sends. Queued sends are only written once the handshake has
// ended. NetPending means either buffer still holds bytes.
std::int32_t SSLIO::ProcessInput() {
  if (mSSL == nullptr || mFailed) return NetFailed;
  if (!mPendingReceive.IsNull()) {
    const int fed = BIO_write(mNetworkIn, mPendingReceive->GetData(), mPendingReceive->GetCount());
    // Only what the pipe took is dropped from the front; the rest waits for the next call.
    if (fed > 0) mPendingReceive->Scroll(fed);
    if (mPendingReceive->IsEmpty()) mPendingReceive.Set(nullptr);
  }
  if (!mPendingSend.IsNull() && SSL_is_init_finished(mSSL)) {
    // A local reference keeps the buffer alive through the loop. It is released only if it is
    // still the current pending buffer.
    PPtr<CommunicationBuffer> pending = mPendingSend;
    while (!pending->IsEmpty()) {
      ERR_clear_error();
      const int written = SSL_write(mSSL, pending->GetData(), pending->GetCount());
      if (written > 0) {
        pending->Scroll(written);
        continue;
      }
      const int error = SSL_get_error(mSSL, written);
      if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return Fail();
      break;
    }
    if (pending->IsEmpty() && mPendingSend == pending) mPendingSend.Set(nullptr);
  }
  if (!mPendingSend.IsNull() || !mPendingReceive.IsNull()) return NetPending;
  return NetDone;
}

// Older pending input is fed first, and new bytes go straight into the pipe only when nothing is
// pending. Otherwise they are appended behind it, so the pipe always sees bytes in arrival order.
std::int32_t SSLIO::NIOReceive(std::uint8_t* data, std::int32_t n) {
  if (mSSL == nullptr || mFailed) return NetFailed;
  std::int32_t result = ProcessInput();
  if (result != NetDone && result != NetPending) return result;
  if (n > 0) {
    std::int32_t fed = 0;
    if (mPendingReceive.IsNull()) {
      const int written = BIO_write(mNetworkIn, data, n);
      fed = written > 0 ? written : 0;
    }
    if (fed < n) {
      if (mPendingReceive.IsNull()) mPendingReceive = new CommunicationBuffer;
      if (mPendingReceive->Write(data + fed, n - fed) != n - fed) return NetFailed;  // bytes would be lost
    }
  }
  result = ProcessOutput();
  if (result != NetDone) return result;
  // The handshake may have just finished: what waited for it goes out now.
  if (!mPendingSend.IsNull() && SSL_is_init_finished(mSSL)) {
    result = ProcessInput();
    if (result != NetDone && result != NetPending) return result;
    return ProcessOutput();
  }
  return NetDone;
}

std::int32_t SSLIO::NIOGetSendBufferSize(std::int32_t n) {
  return mLower != nullptr ? mLower->NIOGetSendBufferSize(n) : n;
}

PPtr<WriteBuffer> SSLIO::NIOCreateSendBuffer(std::int32_t n) {
  return mLower != nullptr ? mLower->NIOCreateSendBuffer(n) : TCPBuffer::Get()->GetBuffer(n, 4);
}

// A send goes out whole or is refused. Before the handshake, or behind queued bytes, it is queued
// whole. Otherwise the lower layer must have room for all of it plus its record overhead and what
// already waits in mNetworkOut.
std::int32_t SSLIO::NIOSend(std::uint8_t* data, std::int32_t n) {
  if (mSSL == nullptr || mFailed) return NetFailed;
  if (n < 0 || (data == nullptr && n > 0)) return NetFailed;
  std::int32_t result = ProcessInput();
  if (result != NetDone && result != NetPending) return result;
  if (!SSL_is_init_finished(mSSL) || !mPendingSend.IsNull()) {
    // Before the handshake ends (or behind bytes already waiting) the bytes
    // wait whole in the pending buffer, or are refused whole.
    if (mPendingSend.IsNull()) mPendingSend = new CommunicationBuffer;
    if (mPendingSend->GetFree() < n) {
      // A buffer made just now and left empty is dropped, so a null mPendingSend keeps meaning
      // nothing is queued.
      if (mPendingSend->IsEmpty()) mPendingSend.Set(nullptr);
      return NetClosed;
    }
    mPendingSend->Write(data, n);
    return ProcessOutput();
  }
  if (mLower == nullptr) return NetClosed;
  const std::int64_t needed =
      std::int64_t{n} + RecordOverhead(n) + static_cast<std::int64_t>(BIO_ctrl_pending(mNetworkOut));
  if (needed > mLower->NIOGetMaxSendSize()) return NetClosed;
  std::int32_t written = 0;
  while (written < n) {
    ERR_clear_error();
    const int taken = SSL_write(mSSL, data + written, n - written);
    if (taken > 0) {
      written += taken;
      // Pumping after each accepted chunk drains the output pipe between records.
      result = ProcessOutput();
      if (result != NetDone) return result;
      continue;
    }
    const int error = SSL_get_error(mSSL, taken);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return Fail();
    break;
  }
  if (written < n) {
    // The part SSL_write would not take yet is queued and later written by ProcessInput.
    if (mPendingSend.IsNull()) mPendingSend = new CommunicationBuffer;
    if (mPendingSend->Write(data + written, n - written) != n - written) return NetFailed;
  }
  return NetDone;
}

// The layer below must report connected first. The handshake is then pumped, and the answer is
// NetPending until it ends. Sends queued before the handshake are flushed once it has.
std::int32_t SSLIO::NIOIsConnected() {
  if (mSSL == nullptr || mFailed) return NetFailed;
  std::int32_t result = mLower != nullptr ? mLower->NIOIsConnected() : NetClosed;
  if (result != NetDone) return result;
  result = ProcessOutput();
  if (result != NetDone) return result;
  if (!SSL_is_init_finished(mSSL)) return NetPending;
  if (!mPendingSend.IsNull()) {
    result = ProcessInput();
    if (result != NetDone && result != NetPending) return result;
    result = ProcessOutput();
    if (result != NetDone) return result;
  }
  return NetDone;
}

bool SSLIO::NIOCanSend(std::int32_t n) {
  // The send is refused when n would fill or overflow the pending buffer, even if the lower layer
  // has room.
  if (!mPendingSend.IsNull() && n >= mPendingSend->GetFree()) return false;
  return mLower != nullptr && mLower->NIOCanSend(n);
}

std::int32_t SSLIO::NIOGetMaxSendSize() {
  // This is the room left in one pending buffer, 131,104 bytes when nothing is queued; the lower
  // layer's room is checked by NIOSend itself.
  return CommunicationBuffer::kSize - (mPendingSend.IsNull() ? 0 : mPendingSend->GetCount());
}

}  // namespace PlatformLib
