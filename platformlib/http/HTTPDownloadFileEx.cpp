/*
 * Downloads one file into a local path through a process. OnStart opens the file and starts the
 * first URL, and OnWork pumps the platform transfer, whose callbacks (OnChunkReceived,
 * OnDownloadError, OnDownloadCompleted) drive everything else. Chunks are written at offsets after
 * the bytes already present. Each written chunk feeds a speed test that may switch to a faster
 * provider or the fallback, and an error moves on to the next usable URL. On completion the file
 * is closed and checked by a validator job run in place, and Finish raises the finish event at
 * most once, guarded by mDone.
 */
#include "platformlib/http/HTTPDownloadFileEx.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "jy/core/EngineClock.h"
#include "jy/core/Format.h"
#include "jy/io/FileInputStream.h"
#include "jy/io/JypMeta.h"
#include "platformlib/core/Time.h"

namespace PlatformLib {

namespace {

// Copies a PureString by its length, not up to a 0 byte; null data gives an empty string.
std::string ToStd(const Jy::PureString& text) {
  return text.data != nullptr ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

// Borrows the string's buffer without copying, so the view holds only while the string lives and
// is unchanged.
Jy::PureString View(const std::string& text) {
  return Jy::PureString(text.c_str(), static_cast<std::int32_t>(text.size()));
}

}  // namespace

// DownloaderJypValidatorJob ------------------------------------------------------

DownloaderJypValidatorJob::DownloaderJypValidatorJob(const Jy::PureString& path)
    : Job("DownloaderJypValidatorJob"), mPath(ToStd(path)) {}

// Fails with -1 when the file cannot be opened, its recorded header cannot be read, the recorded
// size differs from the real size, or the fingerprint differs from the recorded one.
void DownloaderJypValidatorJob::OnRun() {
  Jy::FileInputStream stream;
  if (!stream.open(View(mPath))) {
    SetError(-1);
    return;
  }
  stream.allocateBuffer_(16 * 1024);
  Jy::JypMeta recorded;
  Jy::JypMeta actual;
  std::int64_t size = 0;
  // The stream is rewound after the header read so the fingerprint is taken from the start of the
  // file, not from where the header ended.
  if (!Jy::readJypMeta(recorded, stream) || !stream.getSize(size) || size != recorded.fileSize ||
      !stream.seekSet(0) || !Jy::calculateJypFingerprint(actual, stream) || !(actual == recorded)) {
    SetError(-1);
  }
}

// DownloaderGenericValidatorJob --------------------------------------------------

DownloaderGenericValidatorJob::DownloaderGenericValidatorJob(const Jy::PureString& path,
                                                             const Jy::PureString& text,
                                                             std::int64_t expectedSize)
    : Job("DownloaderGenericValidatorJob"),
      mPath(ToStd(path)),
      mText(ToStd(text)),
      mExpectedSize(expectedSize) {}

// Passes only for a regular file whose size equals the expected size; a directory, a missing path
// or a size off by one byte sets error -1.
void DownloaderGenericValidatorJob::OnRun() {
  struct stat info {};
  if (::stat(mPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::int64_t>(info.st_size) != mExpectedSize) {
    SetError(-1);
  }
}

// HTTPDownloadFileExBase --------------------------------------------------------

HTTPDownloadFileExBase::HTTPDownloadFileExBase(const Jy::PureString& name) : Process(name, false) {}

HTTPDownloadFileExBase::~HTTPDownloadFileExBase() { CloseFile(); }

void HTTPDownloadFileExBase::AddProvider(const Jy::PureString& url) {
  sDownloadProvider provider;
  provider.url = ToStd(url);
  provider.index = static_cast<std::int32_t>(mProviders.size());
  mProviders.push_back(provider);
}

void HTTPDownloadFileExBase::SetFallbackUrl(const Jy::PureString& url) {
  // Resetting the whole struct clears speeds, byte counts and the failed flag left from an earlier
  // fallback; index -1 marks it as not one of mProviders.
  mFallback = sDownloadProvider();
  mFallback.url = ToStd(url);
  mFallback.index = -1;
}

void HTTPDownloadFileExBase::SetTarget(const Jy::PureString& path, std::int64_t expectedSize,
                                       std::int64_t bytesPresent, std::int32_t validatorKind,
                                       const Jy::PureString& validatorText) {
  mPath = ToStd(path);
  mExpectedSize = expectedSize;
  mBytesPresent = bytesPresent < 0 ? 0 : bytesPresent;
  mValidatorKind = validatorKind;
  mValidatorText = ToStd(validatorText);
}

void HTTPDownloadFileExBase::SetSpeedLimits(std::uint32_t minProviderSpeed, std::uint32_t minFallbackSpeed,
                                            double testInterval) {
  mMinProviderSpeed = minProviderSpeed;
  mMinFallbackSpeed = minFallbackSpeed;
  mTestInterval = testInterval;
}

void HTTPDownloadFileExBase::SetUrlSuffix(const Jy::PureString& text) { mUrlSuffix = ToStd(text); }

void HTTPDownloadFileExBase::SetDeviceId(const Jy::PureString& text) { mDeviceId = ToStd(text); }

PPtr<Job> HTTPDownloadFileExBase::CreatePackageValidatorJob(const Jy::PureString& path) {
  return PPtr<Job>(new DownloaderJypValidatorJob(path));
}

std::int64_t HTTPDownloadFileExBase::GetServerTimeSeconds() const {
  std::int64_t seconds = 0;
  std::int32_t microseconds = 0;
  Jy::EngineClock::source().wallClock(seconds, microseconds);
  return seconds;
}

void HTTPDownloadFileExBase::CloseFile() {
  if (mFile >= 0) ::close(mFile);
  mFile = -1;
}

bool HTTPDownloadFileExBase::OnStart(double dt) {
  (void)dt;
  mStartTime = Time::GetSeconds();
  // O_CREAT without O_TRUNC keeps existing bytes so the download continues after them; a new file
  // gets owner-only permissions 0600.
  mFile = ::open(mPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  // Returning true even on failure ends the start step; Finish and Stop have already reported the
  // write error.
  if (mFile < 0) {
    SetError(DownloadErrorWrite);
    mFinishState = DownloadWriteFailed;
    Finish("DOWNLOAD_ERROR");
    Stop();
    return true;
  }
  // The bytes present are kept only as far as the file really has them.
  struct stat info {};
  // Example: bytesPresent 5000 against a 3000-byte file becomes 3000, so writes begin at 3000. If
  // fstat fails the given count stands.
  if (::fstat(mFile, &info) == 0 && mBytesPresent > static_cast<std::int64_t>(info.st_size)) {
    mBytesPresent = static_cast<std::int64_t>(info.st_size);
  }
  // Mode 0 tries providers in list order, mode 2 means the fallback is current, and mode 1 (set in
  // TryNewProvider) means a provider chosen by measured speed.
  mMode = 0;
  if (!mProviders.empty()) {
    StartProvider(mProviders[0]);
  } else if (!mFallback.url.empty()) {
    mMode = 2;
    StartProvider(mFallback);
  } else {
    mErrors.push_back("no download address");
    SetError(DownloadErrorFailed);
    mFinishState = DownloadAllFailed;
    CloseFile();
    Finish("no download address");
    Stop();
  }
  return true;
}

// mTimeSinceTest accumulates frame time so UpdateSpeedTest measures only after mTestInterval;
// returning mDone lets the process end once Finish has run.
bool HTTPDownloadFileExBase::OnWork(double dt) {
  if (mDone) return true;
  mTimeSinceTest += dt;
  PumpTransfer();
  return mDone;
}

void HTTPDownloadFileExBase::OnFinished() {
  StopDownloadInternal();
  Process::OnFinished();
}

// Sends the provider's own URL, not the request URL with its added fields, plus per-provider state
// with last speeds.
void HTTPDownloadFileExBase::RaiseStart() {
  Jy::String state;
  EventGetServerState(state, false);
  mStartEvent.Trigger(View(mCurrent != nullptr ? mCurrent->url : std::string()), state, mIdentifier);
}

void HTTPDownloadFileExBase::StartProvider(sDownloadProvider& provider) {
  StartDownloadInternal(provider);
  RaiseStart();
}

void HTTPDownloadFileExBase::StartDownloadInternal(sDownloadProvider& provider) {
  mCurrent = &provider;
  mReceived = 0;
  mReferenceSet = false;
  mBytesSinceReference = 0;
  mTimeSinceTest = 0.0;
  mFinishState = DownloadRunning;
  // A new provider sends the file from where this download began: what the
  // previous one sent goes.
  if (mFile >= 0 && ::ftruncate(mFile, static_cast<off_t>(mBytesPresent)) != 0) {
    SetError(DownloadErrorWrite);
    mFinishState = DownloadWriteFailed;
  }
  const std::string& url = provider.url;
  // The added fields start a query with '?' unless the URL already has one, then use '&'; zd
  // carries the device id, zs the identifier and zz the time in seconds.
  const char* pattern =
      url.find('?') == std::string::npos ? "%n%n?zd=%n&zs=%n&zz=%n" : "%n%n&zd=%n&zs=%n&zz=%n";
  const std::int64_t now = GetServerTimeSeconds();
  Jy::String request;
  request.format(pattern, View(url), View(mUrlSuffix), View(mDeviceId), mIdentifier, now);
  mRequestUrl = ToStd(request);
  StartTransfer(mRequestUrl);
}

void HTTPDownloadFileExBase::StopDownloadInternal() {
  CloseFile();
  mReferenceSet = false;
  StopTransfer();
}

void HTTPDownloadFileExBase::OnChunkReceived(const std::uint8_t* data, std::int32_t n) {
  // Chunks are ignored once the download has left the running state or the file is closed, so late
  // callbacks after a failure write nothing.
  if (n <= 0 || mFinishState != DownloadRunning || mFile < 0) return;
  mReceived += n;
  // The offset is what was present plus what came before this chunk: with 100 present, 50 received
  // earlier and n 20, mReceived becomes 70 and writing starts at 150.
  const std::int64_t position = mBytesPresent + mReceived - n;
  std::int32_t left = n;
  const std::uint8_t* p = data;
  std::int64_t at = position;
  // pwrite may write less than asked; the loop resumes where it stopped and retries on EINTR,
  // leaving left above 0 only after an error or a zero-byte write.
  while (left > 0) {
    const ssize_t written = ::pwrite(mFile, p, static_cast<std::size_t>(left), static_cast<off_t>(at));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    p += written;
    at += written;
    left -= static_cast<std::int32_t>(written);
  }
  if (left == 0) {
    const std::int64_t done = mBytesPresent + mReceived;
    // Example: 1000 present plus 500 received against 3000 expected gives 0.5; an expected size of
    // 0 reports 0.
    const float fraction =
        mExpectedSize > 0 ? static_cast<float>(static_cast<double>(done) / static_cast<double>(mExpectedSize))
                          : 0.0f;
    mProgressEvent.Trigger(mExpectedSize, done, fraction);
    UpdateSpeedTest(n);
  } else {
    // A failed write ends the whole download with DownloadErrorWrite; no other provider is tried.
    StopDownloadInternal();
    SetError(DownloadErrorWrite);
    mFinishState = DownloadWriteFailed;
    Finish("DOWNLOAD_ERROR");
    Stop();
  }
}

void HTTPDownloadFileExBase::OnDownloadError(const Jy::PureString& text) {
  // Errors count only while a transfer is running, so one after a write failure or completion is
  // dropped.
  if (mFinishState != DownloadRunning || mDone) return;
  if (mCurrent != nullptr) {
    mCurrent->failed = true;
    // A fallback that failed is not tried again.
    if (mCurrent == &mFallback) mFallbackUsed = true;
    Jy::String line;
    line.format("Http error: %n # '%n'", View(mCurrent->url), text);
    mErrors.push_back(ToStd(line));
  }
  // During the first pass (mode 0) an error moves to the next provider in list order, e.g. from
  // index 1 to index 2 of three.
  if (mMode == 0 && mCurrent != nullptr && mCurrent != &mFallback &&
      mCurrent->index + 1 < static_cast<std::int32_t>(mProviders.size())) {
    StartProvider(mProviders[static_cast<std::size_t>(mCurrent->index + 1)]);
    return;
  }
  // The current URL was just marked failed, so a usable one that TryNewProvider can start remains.
  if (HasValidUrls()) {
    TryNewProvider(true);
    return;
  }
  // With nothing left, every recorded error, one per line, becomes the finish text.
  std::string joined;
  for (std::size_t i = 0; i < mErrors.size(); ++i) {
    if (i > 0) joined += "\n";
    joined += mErrors[i];
  }
  SetError(DownloadErrorFailed);
  mFinishState = DownloadAllFailed;
  StopDownloadInternal();
  Finish(View(joined));
  Stop();
}

void HTTPDownloadFileExBase::OnDownloadCompleted() {
  if (mFinishState != DownloadRunning || mDone) return;
  CloseFile();
  if (mValidatorKind == ValidatorGeneric) {
    mValidator = new DownloaderGenericValidatorJob(View(mPath), View(mValidatorText), mExpectedSize);
  } else {
    mValidator = CreatePackageValidatorJob(View(mPath));
  }
  // Validator jobs run at once on the starting thread.
  if (!mValidator.IsNull()) mValidator->Start();
  // A null validator counts as a refusal, as does an error from its run.
  if (mValidator.IsNull() || mValidator->HasError()) {
    SetError(DownloadErrorFailed);
    Finish("DOWNLOAD_CORRUPT");
  } else {
    Finish(Jy::PureString(""));
  }
  Stop();
}

void HTTPDownloadFileExBase::Finish(const Jy::PureString& text) {
  if (mDone) return;
  mDone = true;
  Jy::String state;
  EventGetServerState(state, true);
  // Reports elapsed seconds since OnStart and the server state with average speeds.
  mFinishEvent.Trigger(text, Time::GetSeconds() - mStartTime, state, mIdentifier);
}

bool HTTPDownloadFileExBase::HasValidUrls() const {
  for (const sDownloadProvider& p : mProviders) {
    if (!p.failed) return true;
  }
  return !mFallback.url.empty() && !mFallbackUsed;
}

void HTTPDownloadFileExBase::TryNewProvider(bool afterError) {
  sDownloadProvider* best = nullptr;
  for (sDownloadProvider& p : mProviders) {
    // Prefers any non-failed provider over a failed one, then the highest last speed; ties keep
    // the earlier provider. When all have failed, best is the first and goes unused.
    if (best == nullptr || (best->failed && !p.failed) || (!p.failed && p.lastSpeed > best->lastSpeed))
      best = &p;
  }
  const bool bestUsable = best != nullptr && !best->failed;
  // The fallback is taken only while it is set and unused and the best provider measured below
  // mMinProviderSpeed.
  if (bestUsable && (mFallback.url.empty() || mFallbackUsed || best->lastSpeed >= mMinProviderSpeed)) {
    mMode = 1;
    // Half the best speed becomes the floor: at 300 KiB/s, a later measurement under 150 triggers
    // another choice.
    mThreshold = best->lastSpeed / 2;
    if (best != mCurrent) {
      // After an error no stop is issued before the new start.
      if (!afterError) StopTransfer();
      StartDownloadInternal(*best);
    }
  } else if (!mFallback.url.empty() && !mFallbackUsed) {
    mMode = 2;
    if (!afterError) StopTransfer();
    StartDownloadInternal(mFallback);
  } else {
    // Nothing usable is left: the download goes on where it is.
    return;
  }
  RaiseStart();
}

// The first chunk only sets the reference time; later speeds come from bytes since then, measured
// once mTimeSinceTest exceeds mTestInterval.
void HTTPDownloadFileExBase::UpdateSpeedTest(std::int32_t bytes) {
  if (mCurrent == nullptr) return;
  mCurrent->bytes += bytes;
  const double now = Time::GetSeconds();
  if (!mReferenceSet) {
    // The first chunk starts the measurement.
    mReferenceSet = true;
    mReferenceTime = now;
    mBytesSinceReference = 0;
    return;
  }
  mBytesSinceReference += bytes;
  if (mTimeSinceTest <= mTestInterval) return;
  const double seconds = now - mReferenceTime;
  if (seconds <= 0.0) return;
  // Speed is KiB per second: 1,048,576 bytes over 2.0 s gives 512. Values at or past the uint32
  // range are held at 0xFFFFFFFF.
  const double speed = (static_cast<double>(mBytesSinceReference) / 1024.0) / seconds;
  mLastSpeed = speed >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(speed);
  mCurrent->lastSpeed = mLastSpeed;
  mCurrent->speedSum += mLastSpeed;
  ++mCurrent->measurements;
  mReferenceTime = now;
  mBytesSinceReference = 0;
  mTimeSinceTest = 0.0;
  // In fallback mode a speed under mMinFallbackSpeed retires the fallback for good before choosing
  // again.
  if (mMode == 2) {
    if (mLastSpeed < mMinFallbackSpeed) {
      mFallbackUsed = true;
      TryNewProvider(false);
    }
  } else if (mMode == 1) {
    if (mLastSpeed < mThreshold) TryNewProvider(false);
  } else if (mCurrent != &mFallback && mCurrent->index + 1 < static_cast<std::int32_t>(mProviders.size())) {
    StopTransfer();
    StartProvider(mProviders[static_cast<std::size_t>(mCurrent->index + 1)]);
  } else {
    TryNewProvider(false);
  }
}

// Builds an array of [url, speed, bytes, flag] entries, the fallback first with its used flag,
// then each provider with its failed flag; averages picks mean over last speed.
void HTTPDownloadFileExBase::EventGetServerState(Jy::String& out, bool averages) const {
  std::string text = "[ ";
  if (!mFallback.url.empty()) {
    text += "[\"" + mFallback.url + "\", " +
            std::to_string(averages ? mFallback.AverageSpeed() : mFallback.lastSpeed) + ", " +
            std::to_string(mFallback.bytes) + ", " + (mFallbackUsed ? "1" : "0") + "], ";
  }
  for (std::size_t i = 0; i < mProviders.size(); ++i) {
    const sDownloadProvider& p = mProviders[i];
    if (i > 0) text += ", ";
    text += "[\"" + p.url + "\", " + std::to_string(averages ? p.AverageSpeed() : p.lastSpeed) + ", " +
            std::to_string(p.bytes) + ", " + (p.failed ? "1" : "0") + "]";
  }
  text += " ]";
  out = Jy::String(View(text));
}

// IphoneHTTPDownloadFileEx ------------------------------------------------------

IphoneHTTPDownloadFileEx::IphoneHTTPDownloadFileEx() : HTTPDownloadFileExBase("HTTPDownloadFileEx") {}

IphoneHTTPDownloadFileEx::~IphoneHTTPDownloadFileEx() {
  if (!mDownloader.IsNull()) mDownloader->StopDownload();
}

void IphoneHTTPDownloadFileEx::SetRequest(const std::vector<std::string>& headers,
                                          const std::vector<std::uint8_t>& postData) {
  mHeaders = headers;
  mPostData = postData;
}

void IphoneHTTPDownloadFileEx::StartTransfer(const std::string& url) {
  // Any earlier transfer is stopped before the new one is made, so at most one runs.
  StopTransfer();
  mDownloader = new cIphoneFileDownloaderEx(this);
  mDownloader->Download(Jy::PureString(url.c_str(), static_cast<std::int32_t>(url.size())), mHeaders,
                        mPostData);
}

void IphoneHTTPDownloadFileEx::StopTransfer() {
  if (mDownloader.IsNull()) return;
  mDownloader->StopDownload();
  mDownloader = nullptr;
}

void IphoneHTTPDownloadFileEx::PumpTransfer() {
  // A callback may replace the transfer; the reference keeps this one alive
  // until its update returns.
  PPtr<cIphoneFileDownloaderEx> downloader = mDownloader;
  if (!downloader.IsNull()) downloader->Update();
}

void IphoneHTTPDownloadFileEx::DownloaderReceive(const std::uint8_t* data, std::int32_t n) {
  OnChunkReceived(data, n);
}

void IphoneHTTPDownloadFileEx::DownloaderCompleted() { OnDownloadCompleted(); }

void IphoneHTTPDownloadFileEx::DownloaderError() { OnDownloadError("DOWNLOAD_ERROR"); }

}  // namespace PlatformLib
