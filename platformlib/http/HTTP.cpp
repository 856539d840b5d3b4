#include "platformlib/http/HTTP.h"

#include <vector>

#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "platformlib/core/Time.h"
#include "platformlib/http/UrlPolicy.h"

namespace PlatformLib {

namespace {

Jy::Log httpLog(Jy::log, "http", Jy::logInfo);

}  // namespace

HTTPBase::HTTPBase(const Jy::PureString& url, DataBuffer* body)
    : Process("HTTP", false), mURL(url), mBody(body) {}

HTTPBase::~HTTPBase() = default;

void HTTPBase::SetRequestHeaderField(const Jy::PureString& name, const Jy::PureString& value) {
  (void)name;
  (void)value;
  JY_FATAL("HTTPBase: request header fields are not available");
}

Jy::String HTTPBase::GetResponseHeaderField(const Jy::PureString& name) {
  (void)name;
  JY_FATAL("HTTPBase: response header fields are not available");
  return Jy::String();
}

IphoneHTTP::IphoneHTTP(const Jy::PureString& url, DataBuffer* body) : HTTPBase(url, body) {}

IphoneHTTP::~IphoneHTTP() = default;

void IphoneHTTP::Cancel() {
  // The request stays in its work state: its next step ends it as canceled,
  // as when the transport reports a cancellation.
  mRequestCanceled = true;
}

bool IphoneHTTP::OnTransferData(const std::uint8_t* data, std::int32_t n) {
  // A body beyond what a buffer can count ends the transfer as failed.
  if (n > 0x7FFFFFFF - mReceived) return false;
  if (mResponseBody.IsNull()) mResponseBody = new DataBuffer();
  mResponseBody->Write(mReceived, n, data);
  return true;
}

bool IphoneHTTP::OnWork(double dt) {
  (void)dt;
  switch (mRequestState) {
    case eRequestState::NotStarted: {
      mRunning = true;
      const std::string url(mURL.data != nullptr ? mURL.data : "", static_cast<std::size_t>(mURL.length));
      // Not the whole address: its path or query may hold a token.
      JY_LOG(httpLog, Jy::logInfo, "FAAA:%n", Jy::PureString(DescribeUrlOrigin(url).c_str()));
      mStartSeconds = Time::GetSeconds();
      // A body goes out as a JSON POST; without one the request stays a GET.
      std::vector<std::string> headers;
      std::vector<std::uint8_t> body;
      if (!mBody.IsNull() && mBody->GetLength() > 0) {
        headers.push_back("Content-Type: application/json");
        body.assign(mBody->GetData(), mBody->GetData() + mBody->GetLength());
      }
      mTransfer.Start(url, headers, body, this);
      mRequestState = eRequestState::Waiting;
      Complete();
      return false;
    }
    case eRequestState::Waiting:
      Complete();
      return false;
    case eRequestState::Received:
      ClearError();
      mRunning = false;
      return true;
    case eRequestState::Failed:
      mRunning = false;
      return true;
  }
  return true;
}

void IphoneHTTP::Complete() {
  if (mRequestCanceled) {
    mTransfer.Abort();
    JY_LOG(httpLog, Jy::logWarning, "DOWNLOAD ERROR:%n", "canceled");
    SetError(HTTPErrorCanceled);
    mResponseCode = 0;
    mResponseBody = nullptr;
    mRequestState = eRequestState::Failed;
    return;
  }
  const CurlTransfer::eState state = mTransfer.Poll();
  if (state == CurlTransfer::eState::Running) {
    if (Time::GetSeconds() - mStartSeconds >= kTimeOutSeconds) {
      mTransfer.Abort();
      JY_LOG(httpLog, Jy::logWarning, "DOWNLOAD ERROR:%n", "timed out");
      SetError(HTTPErrorTransport);
      mResponseBody = nullptr;
      mRequestState = eRequestState::Failed;
    }
    return;
  }
  if (state == CurlTransfer::eState::Done) {
    const std::int32_t status = mTransfer.GetStatus();
    const bool success = status >= 200 && status < 300;
    if (success && mReceived > 0) {
      mResponseCode = status;
      mRequestState = eRequestState::Received;
    } else if (success) {
      SetError(HTTPErrorEmpty);
      mResponseCode = 404;
      mRequestState = eRequestState::Failed;
    } else {
      // An error page is the server's answer, not a success: its status and
      // body are kept for the owner, and the process ends with an error.
      JY_LOG(httpLog, Jy::logWarning, "DOWNLOAD ERROR:HTTP %n", status);
      SetError(HTTPErrorStatus);
      mResponseCode = status;
      mRequestState = eRequestState::Failed;
    }
    mTransfer.Abort();
    return;
  }
  // Failed (or never started).
  const std::string& text = mTransfer.GetErrorText();
  JY_LOG(httpLog, Jy::logWarning, "DOWNLOAD ERROR:%n",
         Jy::PureString(text.c_str(), static_cast<std::int32_t>(text.size())));
  if (mTransfer.IsBadUrl()) {
    SetError(HTTPErrorCanceled);
    mResponseCode = 0;
  } else {
    SetError(HTTPErrorTransport);
  }
  mResponseBody = nullptr;
  mTransfer.Abort();
  mRequestState = eRequestState::Failed;
}

void IphoneHTTP::OnFinished() {
  mTransfer.Abort();
  mRunning = false;
}

}  // namespace PlatformLib
