#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One HTTP transfer over libcurl, driven without blocking by Poll() on the
// thread that owns it (the main thread: processes pump it from OnWork), so
// every callback arrives there. The transfer never times out by itself: its
// owners measure their own time-outs on the engine clock.

namespace PlatformLib {

class CurlTransfer {
 public:
  enum class eState : std::int32_t { Idle = 0, Running = 1, Done = 2, Failed = 3 };

  // Receives the bytes of the body as they arrive; refusing them (false)
  // aborts the transfer, which then ends Failed.
  class Sink {
   public:
    virtual ~Sink() = default;
    virtual bool OnTransferData(const std::uint8_t* data, std::int32_t n) = 0;
  };

  CurlTransfer();
  ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  // Headers are complete "Name: value" lines. A non-empty body makes it a
  // POST of that body. False (state Failed, IsBadUrl) when the URL is not
  // usable at all or not allowed (CheckTransferUrl: plain http only to this
  // machine, no user information). Redirects are followed to https only.
  bool Start(const std::string& url, const std::vector<std::string>& headers,
             const std::vector<std::uint8_t>& body, Sink* sink);
  // Moves the transfer on; answers the state afterwards.
  eState Poll();
  // Moves the transfer on until it has ended, waiting on its socket for at
  // most `milliseconds` of real time in all; answers the state afterwards
  // (still Running when the bound passed first).
  eState PollUntilEnded(std::int32_t milliseconds);
  // Ends the transfer at once (a finished one is forgotten); the state goes
  // back to Idle, the last status stays readable.
  void Abort();

  eState GetState() const { return mState; }
  // The HTTP status of the last response (0 before one arrived).
  std::int32_t GetStatus() const;
  // The transport's error text of a failed transfer.
  const std::string& GetErrorText() const { return mErrorText; }
  // The URL was malformed or of a protocol the transport does not speak.
  bool IsBadUrl() const { return mBadUrl; }
  // The transfer failed because the data callback refused the bytes.
  bool IsWriteRefused() const { return mWriteRefused; }
  // The transfer was refused rather than lost: its address (IsBadUrl), a
  // redirect to other than https or to an address that cannot be parsed, or
  // a server certificate that failed verification. The error text says
  // which and why, for the owner to tell the player; of a redirect's
  // address it names the scheme, host and port only.
  bool IsRefused() const { return mRefused; }

 private:
  static std::size_t WriteCallback(char* data, std::size_t size, std::size_t count, void* user);
  void Fail(int code);

  void* mMulti = nullptr;
  void* mEasy = nullptr;
  void* mHeaderList = nullptr;
  std::vector<std::uint8_t> mBody;
  Sink* mSink = nullptr;
  eState mState = eState::Idle;
  std::string mErrorText;
  std::int32_t mStatus = 0;
  bool mBadUrl = false;
  bool mWriteRefused = false;
  bool mRefused = false;
  // The transport's own words about the last failure (its CURL_ERROR_SIZE).
  std::array<char, 256> mDetail{};
};

}  // namespace PlatformLib
