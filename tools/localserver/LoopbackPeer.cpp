#include "tools/localserver/LoopbackPeer.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

namespace LocalServer {

LoopbackPeer::LoopbackPeer(Mode mode, bool ipv6, const unsigned char* aesKey, TlsOptions tls)
    : mMode(mode), mIPv6(ipv6), mTls(std::move(tls)) {
  // Copies exactly 16 bytes from aesKey when one is given.
  if (aesKey != nullptr) std::memcpy(mKey, aesKey, 16);
}

LoopbackPeer::~LoopbackPeer() {
  mStop = true;
  if (mThread.joinable()) mThread.join();
  if (mListener != -1) ::close(mListener);
  if (mContext != nullptr) SSL_CTX_free(mContext);
}

bool LoopbackPeer::Start() {
  if (mMode == Mode::TLS) {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    Pki::Temporary().MakeServerCertificate(mTls.dnsNames, mTls.ips, mTls.foreign, key, certificate);
    // The certificate and key are freed right after, whether or not a context was made.
    mContext = MakeServerContext(certificate, key, false);
    X509_free(certificate);
    EVP_PKEY_free(key);
    if (mContext == nullptr) return false;
  }
  // Port 0 takes any free port, and mPort receives the real one for Address().
  mListener = ListenOnLoopback(mIPv6, 0, mPort);
  if (mListener == -1) return false;
  mThread = std::thread([this] { Run(); });
  return true;
}

std::string LoopbackPeer::Address(const std::string& host) const {
  // The IPv6 literal is bracketed so that ":port" can follow it.
  std::string name = host.empty() ? (mIPv6 ? "[::1]" : "127.0.0.1") : host;
  return name + ":" + std::to_string(mPort);
}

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

void LoopbackPeer::Run() {
  while (!mStop) {
    // 10 ms slices let a stop be seen while no client has come. Only the first connection is
    // served, and then the thread ends.
    const int connection = AcceptWithin(mListener, 10);
    if (connection == -1) continue;
    mConnected = true;
    Serve(connection);
    return;
  }
}

void LoopbackPeer::Consume(Link& link, const std::string& bytes) {
  std::vector<std::string> replies;
  {
    std::lock_guard<std::mutex> guard(mLock);
    mByteCount.fetch_add(static_cast<std::int64_t>(bytes.size()));
    if (mMode == Mode::Raw) {
      if (mKeep) mRaw += bytes;
      if (mEcho) replies.push_back(bytes);
    } else {
      std::string plain = bytes;
      if (mMode == Mode::AES) {
        mPendingCipher += bytes;
        // Only whole 16-byte blocks are decrypted; the rest waits in mPendingCipher. Example: 40
        // bytes give 32 decrypted and 8 kept.
        const std::size_t whole = mPendingCipher.size() / 16 * 16;
        plain = EcbDecrypt(mPendingCipher.substr(0, whole), mKey);
        mPendingCipher.erase(0, whole);
      }
      std::vector<std::string> messages;
      // A frame error sets mError, but any messages decoded are still counted, echoed and kept.
      if (!mDecoder.Feed(plain, messages)) mError = "bad frame";
      for (std::string& message : messages) {
        mMessageCount.fetch_add(1);
        if (mEcho) {
          const std::string frame = Frame(message, mMode == Mode::AES ? 16 : 1);
          replies.push_back(mMode == Mode::AES ? EcbEncrypt(frame, mKey) : frame);
        }
        if (mKeep) mMessages.push_back(std::move(message));
      }
    }
  }
  // Replies are written after mLock is released, so getters are not blocked while WriteAll waits
  // on a slow peer.
  for (const std::string& reply : replies) link.WriteAll(reply, mStop);
}

void LoopbackPeer::Serve(int connection) {
  Link link(connection, mContext);
  // The handshake has no deadline and ends only on completion, failure or stop.
  if (!link.Handshake(mStop)) {
    std::lock_guard<std::mutex> guard(mLock);
    mError = link.GetError();
    return;
  }
  if (mMode == Mode::TLS) {
    {
      std::lock_guard<std::mutex> guard(mLock);
      mServerName = link.GetServerName();
    }
    mHandshakeDone = true;
  }
  // Silent mode reads nothing. It only holds the connection open and checks the flags every 2 ms.
  if (mMode == Mode::Silent) {
    while (!mStop && !mCloseNow) ::poll(nullptr, 0, 2);
    return;
  }
  std::string outPlainTail;
  while (!mStop && !mCloseNow) {
    std::string chunk;
    bool haveChunk = false;
    {
      std::lock_guard<std::mutex> guard(mLock);
      const int written = mChunksWritten.load();
      // With waitBetween, every chunk after the first waits until mReleased reaches the number of
      // chunks already written. Example: after 2 are written, the third goes once mReleased is at
      // least 2.
      if (!mOutgoing.empty() && (!mWaitBetween || written == 0 || mReleased.load() >= written)) {
        chunk = mOutgoing.front();
        mOutgoing.erase(mOutgoing.begin());
        haveChunk = true;
      }
    }
    if (haveChunk) {
      if (mMode == Mode::AES) {
        // Outgoing plain text is encrypted only in whole 16-byte blocks, and the remainder waits
        // for later chunks. A 20-byte chunk sends 16 and keeps 4.
        outPlainTail += chunk;
        const std::size_t whole = outPlainTail.size() / 16 * 16;
        chunk = EcbEncrypt(outPlainTail.substr(0, whole), mKey);
        outPlainTail.erase(0, whole);
      }
      link.WriteAll(chunk, mStop);
      mChunksWritten.fetch_add(1);
    }
    std::string got;
    // The 2 ms read timeout keeps the loop turning for queued chunks. False means the peer closed
    // or the link failed.
    if (!link.Read(got, 2)) {
      mClientClosed = true;
      break;
    }
    if (!got.empty()) Consume(link, got);
  }
}

}  // namespace LocalServer
