#include "platformlib/http/CurlTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <limits>
#include <mutex>

#include "jy/core/EngineClock.h"
#include "jy/core/Time.h"
#include "platformlib/http/UrlPolicy.h"

namespace PlatformLib {

namespace {

static_assert(CURL_ERROR_SIZE <= 256, "the detail buffer holds the transport's error text");

// A server names where it redirects to: long enough to recognise, never a
// whole page of it.
std::string Shortened(const std::string& origin) {
  constexpr std::size_t kMost = 160;
  std::string text = origin;
  if (text.size() > kMost) text = text.substr(0, kMost) + "...";
  return text;
}

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CurlTransfer::CurlTransfer() { InitCurlOnce(); }

CurlTransfer::~CurlTransfer() { Abort(); }

bool CurlTransfer::Start(const std::string& url, const std::vector<std::string>& headers,
                         const std::vector<std::uint8_t>& body, Sink* sink) {
  Abort();
  mErrorText.clear();
  mStatus = 0;
  mBadUrl = false;
  mWriteRefused = false;
  mRefused = false;
  mDetail[0] = '\0';
  mSink = sink;
  mBody = body;

  // A plain address could be rewritten on the way; only this machine may
  // be spoken to without TLS.
  const eUrlVerdict verdict = CheckTransferUrl(url);
  if (verdict != eUrlVerdict::Allowed) {
    mState = eState::Failed;
    mBadUrl = true;
    mRefused = true;
    mErrorText = std::string("address refused: ") + DescribeUrlVerdict(verdict);
    return false;
  }

  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  if (easy == nullptr || multi == nullptr) {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (multi != nullptr) curl_multi_cleanup(multi);
    mState = eState::Failed;
    mErrorText = "transport unavailable";
    return false;
  }
  mEasy = easy;
  mMulti = multi;

  // Only web protocols: a URL may come from a server catalogue. A redirect
  // leads only to https, never down to plain http or to another scheme.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 8L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::WriteCallback);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, mDetail.data());
  if (curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) != CURLE_OK) {
    Fail(CURLE_URL_MALFORMAT);
    return false;
  }
  curl_slist* list = nullptr;
  for (const std::string& header : headers) {
    curl_slist* grown = curl_slist_append(list, header.c_str());
    if (grown == nullptr) break;
    list = grown;
  }
  mHeaderList = list;
  if (list != nullptr) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
  if (!mBody.empty()) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, mBody.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(mBody.size()));
  }
  curl_multi_add_handle(multi, easy);
  mState = eState::Running;
  return true;
}

CurlTransfer::eState CurlTransfer::Poll() {
  if (mState != eState::Running) return mState;
  int running = 0;
  curl_multi_perform(static_cast<CURLM*>(mMulti), &running);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(mMulti), &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(mEasy), CURLINFO_RESPONSE_CODE, &status);
    mStatus = static_cast<std::int32_t>(status);
    if (message->data.result == CURLE_OK) {
      mState = eState::Done;
    } else {
      Fail(message->data.result);
    }
  }
  return mState;
}

CurlTransfer::eState CurlTransfer::PollUntilEnded(std::int32_t milliseconds) {
  // A bounded wait for the transfer's end, measured on the real clock: the
  // engine clock may be a virtual one that does not move while we wait.
  const Jy::BigTime deadline =
      Jy::EngineClock::realClock().uptime() + Jy::BigTime::fromMilliseconds(std::max(milliseconds, 0));
  while (Poll() == eState::Running) {
    const double left = (deadline - Jy::EngineClock::realClock().uptime()).toSeconds();
    if (left <= 0.0) break;
    const int slice = static_cast<int>(std::min(left * 1000.0 + 1.0, 100.0));
    curl_multi_poll(static_cast<CURLM*>(mMulti), nullptr, 0, slice, nullptr);
  }
  return mState;
}

void CurlTransfer::Fail(int code) {
  const CURLcode result = static_cast<CURLcode>(code);
  mState = eState::Failed;
  mErrorText = curl_easy_strerror(result);
  mBadUrl = result == CURLE_URL_MALFORMAT || result == CURLE_UNSUPPORTED_PROTOCOL;
  if (mEasy == nullptr) return;
  CURL* easy = static_cast<CURL*>(mEasy);
  long redirects = 0;
  curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
  // The transport reports a redirect it may not follow as a protocol it
  // does not speak, at the address it was sent to, and one whose address
  // it cannot parse (control bytes in it, say) as a malformed URL. Only the
  // redirect's scheme, host and port are said: the rest may hold a password
  // or a token.
  if (redirects > 0 && (result == CURLE_UNSUPPORTED_PROTOCOL || result == CURLE_URL_MALFORMAT)) {
    char* where = nullptr;
    if (result == CURLE_UNSUPPORTED_PROTOCOL) curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &where);
    const std::string origin = where != nullptr ? DescribeUrlOrigin(where) : std::string();
    mErrorText = origin.empty() ? "redirect refused: the address it names is not valid"
                                : "redirect to " + Shortened(origin) + " refused: only https is followed";
    mRefused = true;
  } else if (result == CURLE_PEER_FAILED_VERIFICATION) {
    mDetail.back() = '\0';
    mErrorText = "certificate verify failed";
    if (mDetail[0] != '\0') mErrorText += std::string(": ") + mDetail.data();
    mRefused = true;
  }
}

void CurlTransfer::Abort() {
  mStatus = GetStatus();
  if (mMulti != nullptr && mEasy != nullptr)
    curl_multi_remove_handle(static_cast<CURLM*>(mMulti), static_cast<CURL*>(mEasy));
  if (mEasy != nullptr) curl_easy_cleanup(static_cast<CURL*>(mEasy));
  if (mMulti != nullptr) curl_multi_cleanup(static_cast<CURLM*>(mMulti));
  if (mHeaderList != nullptr) curl_slist_free_all(static_cast<curl_slist*>(mHeaderList));
  mEasy = nullptr;
  mMulti = nullptr;
  mHeaderList = nullptr;
  mState = eState::Idle;
}

std::int32_t CurlTransfer::GetStatus() const {
  if (mEasy != nullptr) {
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(mEasy), CURLINFO_RESPONSE_CODE, &status);
    return static_cast<std::int32_t>(status);
  }
  return mStatus;
}

std::size_t CurlTransfer::WriteCallback(char* data, std::size_t size, std::size_t count, void* user) {
  auto* self = static_cast<CurlTransfer*>(user);
  const std::size_t total = size * count;
  if (total == 0) return 0;
  if (self->mSink == nullptr) return total;
  // The transport hands at most its buffer size (well below 2 GiB) at once.
  if (total > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return 0;
  if (!self->mSink->OnTransferData(reinterpret_cast<const std::uint8_t*>(data),
                                   static_cast<std::int32_t>(total))) {
    self->mWriteRefused = true;
    return 0;
  }
  return total;
}

}  // namespace PlatformLib
