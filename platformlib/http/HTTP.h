#pragma once

#include <cstdint>
#include <string>

#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/http/CurlTransfer.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/process/Process.h"

// A process that fetches one URL and keeps the response. The owner creates
// it, lets the process manager step it until it finishes, then reads the
// response code and body:
//
//   PlatformLib::PPtr<PlatformLib::IphoneHTTP> http = new PlatformLib::IphoneHTTP(url, nullptr);
//   http->Start();
//   ... frames later, once http->GetState() is Finished:
//   if (http->GetResponseCode() == 200) Use(http->GetResponseBody());
//
// Without a body the request is a plain GET of the URL; a body given at
// construction is sent as a POST with "Content-Type: application/json".

namespace PlatformLib {

// The process error of a finished request.
enum : std::int32_t {
  HTTPErrorEmpty = -1,      // the server answered success without a body
  HTTPErrorCanceled = -2,   // canceled, or the URL was not usable
  HTTPErrorTransport = -3,  // no answer: connection failed, broken off or timed out
  HTTPErrorStatus = -4,     // the server answered with an error status (the code says which)
};

class HTTPBase : public Process {
 public:
  HTTPBase(const Jy::PureString& url, DataBuffer* body);

  const Jy::String& GetURL() const { return mURL; }
  DataBuffer* GetRequestBody() const { return mBody.Get(); }

  virtual std::int32_t GetResponseCode() = 0;
  virtual PPtr<DataBuffer> GetResponseBody() = 0;
  // Header fields are not available on this request; calling either is a
  // programming error and ends in the fatal stop.
  virtual void SetRequestHeaderField(const Jy::PureString& name, const Jy::PureString& value);
  virtual Jy::String GetResponseHeaderField(const Jy::PureString& name);

 protected:
  ~HTTPBase() override;

  Jy::String mURL;
  PPtr<DataBuffer> mBody;
};

class IphoneHTTP : public HTTPBase, private CurlTransfer::Sink {
 public:
  // Seconds a request may take, on the engine clock.
  static constexpr double kTimeOutSeconds = 30.0;

  enum class eRequestState : std::int32_t { NotStarted = 0, Waiting = 1, Received = 2, Failed = 3 };

  IphoneHTTP(const Jy::PureString& url, DataBuffer* body);

  // The server's HTTP status once it answered with data (200 for a body of a
  // success), 404 for a success without data, 0 when canceled or the URL was
  // not usable, -1 before completion and after a transport failure.
  std::int32_t GetResponseCode() override { return mResponseCode; }
  // A copy of the received bytes (also of an error page), or null.
  PPtr<DataBuffer> GetResponseBody() override { return mResponseBody; }
  // Marks the request canceled; its next step ends it as canceled.
  void Cancel() override;

  // After a failure: whether the transfer was refused (a redirect not
  // followed, a certificate not trusted) rather than lost, and the
  // transport's words for it (naming no more of an address than its scheme,
  // host and port).
  bool WasRefused() const { return mTransfer.IsRefused(); }
  const std::string& GetFailureText() const { return mTransfer.GetErrorText(); }

  eRequestState GetRequestState() const { return mRequestState; }
  bool IsRunning() const { return mRunning; }
  bool IsRequestCanceled() const { return mRequestCanceled; }

 protected:
  ~IphoneHTTP() override;
  bool OnWork(double dt) override;
  void OnFinished() override;

 private:
  bool OnTransferData(const std::uint8_t* data, std::int32_t n) override;
  void Complete();

  eRequestState mRequestState = eRequestState::NotStarted;
  bool mRunning = false;
  bool mRequestCanceled = false;
  PPtr<DataBuffer> mResponseBody;
  std::int32_t mResponseCode = -1;
  double mStartSeconds = 0.0;
  std::int32_t mReceived = 0;
  CurlTransfer mTransfer;
};

}  // namespace PlatformLib
