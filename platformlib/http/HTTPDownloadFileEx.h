#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jy/core/String.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/http/FileDownloader.h"
#include "platformlib/process/Job.h"
#include "platformlib/process/Process.h"

// A process that downloads one file from the best of several provider URLs,
// measuring each provider's speed and moving away from slow or failing ones,
// with a fallback URL of last resort, and checks the finished file with a
// validator job. Start, progress and finish go out through events.
//
//   PlatformLib::PPtr<PlatformLib::IphoneHTTPDownloadFileEx> d = new PlatformLib::IphoneHTTPDownloadFileEx;
//   d->AddProvider("http://a/file.jyp");
//   d->AddProvider("http://b/file.jyp");
//   d->SetFallbackUrl("http://origin/file.jyp");
//   d->SetTarget("cache/file.jyp", expectedSize, 0, PlatformLib::ValidatorGeneric);
//   d->Start();   // finishes with error 0, -1 (every URL failed or the check failed) or -4 (writing failed)
//
// Whenever a download moves to another provider the file goes back to the
// bytes present before the download, so the new provider's bytes are never
// appended to those of the old one.

namespace PlatformLib {

enum : std::int32_t { ValidatorPackage = 0, ValidatorGeneric = 1 };

enum : std::int32_t {
  DownloadErrorFailed = -1,  // every URL failed, or the finished file did not pass its check
  DownloadErrorWrite = -4,   // the file could not be written
};

enum : std::int32_t { DownloadRunning = 0, DownloadWriteFailed = 5, DownloadAllFailed = 7 };

struct sDownloadProvider {
  std::string url;
  std::int32_t index = 0;
  std::uint32_t lastSpeed = 0;  // KiB/s
  std::uint64_t speedSum = 0;
  std::uint32_t measurements = 0;
  std::int64_t bytes = 0;
  bool failed = false;

  std::uint32_t AverageSpeed() const {
    return measurements == 0 ? 0 : static_cast<std::uint32_t>(speedSum / measurements);
  }
};

// Checks a downloaded engine package archive: it must exist, its header must
// be readable, and the size and fingerprint it records must equal the file's.
class DownloaderJypValidatorJob : public Job {
 public:
  explicit DownloaderJypValidatorJob(const Jy::PureString& path);

 protected:
  void OnRun() override;

 private:
  std::string mPath;
};

// Checks that a file exists and has exactly the expected size.
class DownloaderGenericValidatorJob : public Job {
 public:
  DownloaderGenericValidatorJob(const Jy::PureString& path, const Jy::PureString& text,
                                std::int64_t expectedSize);

 protected:
  void OnRun() override;

 private:
  std::string mPath;
  std::string mText;
  std::int64_t mExpectedSize;
};

class HTTPDownloadFileExBase : public Process {
 public:
  using StartEvent = Event<void(const Jy::PureString&, const Jy::PureString&, std::int64_t)>;
  using ProgressEvent = Event<void(std::int64_t, std::int64_t, float)>;
  using FinishEvent = Event<void(const Jy::PureString&, double, const Jy::PureString&, std::int64_t)>;

  explicit HTTPDownloadFileExBase(const Jy::PureString& name);

  // Set-up, before Start ------------------------------------------------------

  void AddProvider(const Jy::PureString& url);
  void SetFallbackUrl(const Jy::PureString& url);
  // The file, the size it must have when complete, the bytes of it already
  // present (kept; the download writes after them) and the validator kind.
  void SetTarget(const Jy::PureString& path, std::int64_t expectedSize, std::int64_t bytesPresent,
                 std::int32_t validatorKind, const Jy::PureString& validatorText = Jy::PureString());
  void SetSpeedLimits(std::uint32_t minProviderSpeed, std::uint32_t minFallbackSpeed, double testInterval);
  void SetIdentifier(std::int64_t identifier) { mIdentifier = identifier; }
  void SetUrlSuffix(const Jy::PureString& text);
  void SetDeviceId(const Jy::PureString& text);

  // Operations ------------------------------------------------------------------

  void StartDownloadInternal(sDownloadProvider& provider);
  void StopDownloadInternal();
  void OnChunkReceived(const std::uint8_t* data, std::int32_t n);
  void OnDownloadError(const Jy::PureString& text);
  void OnDownloadCompleted();
  bool HasValidUrls() const;
  void TryNewProvider(bool afterError);
  void UpdateSpeedTest(std::int32_t bytes);
  void EventGetServerState(Jy::String& out, bool averages) const;

  // State -------------------------------------------------------------------------

  std::int32_t GetMode() const { return mMode; }
  std::int32_t GetFinishState() const { return mFinishState; }
  const std::vector<sDownloadProvider>& GetProviders() const { return mProviders; }
  const sDownloadProvider& GetFallback() const { return mFallback; }
  const sDownloadProvider* GetCurrent() const { return mCurrent; }
  bool IsFallbackUsed() const { return mFallbackUsed; }
  std::int64_t GetBytesReceived() const { return mReceived; }
  const std::vector<std::string>& GetErrors() const { return mErrors; }
  // The request URL of the current provider.
  const std::string& GetRequestUrl() const { return mRequestUrl; }
  Job* GetValidatorJob() const { return mValidator.Get(); }

  StartEvent mStartEvent;
  ProgressEvent mProgressEvent;
  FinishEvent mFinishEvent;

 protected:
  ~HTTPDownloadFileExBase() override;

  bool OnStart(double dt) override;
  bool OnWork(double dt) override;
  void OnFinished() override;

  // The platform transfer of one request URL.
  virtual void StartTransfer(const std::string& url) = 0;
  virtual void StopTransfer() = 0;
  // Moves the transfer on; its callbacks arrive from here.
  virtual void PumpTransfer() = 0;
  // The check of an engine package archive (validator kind 0); a
  // DownloaderJypValidatorJob unless overridden. Null refuses the file.
  virtual PPtr<Job> CreatePackageValidatorJob(const Jy::PureString& path);
  // Whole seconds of UTC time for the request's "zz" field.
  virtual std::int64_t GetServerTimeSeconds() const;

 private:
  void StartProvider(sDownloadProvider& provider);
  void Finish(const Jy::PureString& text);
  void CloseFile();
  void RaiseStart();

  std::vector<sDownloadProvider> mProviders;
  sDownloadProvider mFallback;
  sDownloadProvider* mCurrent = nullptr;
  std::int32_t mMode = 0;
  std::uint32_t mThreshold = 0;
  std::uint32_t mMinProviderSpeed = 0;
  std::uint32_t mMinFallbackSpeed = 0;
  double mTestInterval = 2.0;
  bool mFallbackUsed = false;

  bool mReferenceSet = false;
  double mReferenceTime = 0.0;
  std::int64_t mBytesSinceReference = 0;
  double mTimeSinceTest = 0.0;
  std::uint32_t mLastSpeed = 0;

  int mFile = -1;
  std::string mPath;
  std::int64_t mExpectedSize = 0;
  std::int32_t mValidatorKind = ValidatorGeneric;
  std::string mValidatorText;
  std::int64_t mBytesPresent = 0;
  std::int64_t mReceived = 0;
  std::int32_t mFinishState = DownloadRunning;
  double mStartTime = 0.0;
  std::int64_t mIdentifier = 0;
  std::string mUrlSuffix;
  std::string mDeviceId;
  std::string mRequestUrl;
  PPtr<Job> mValidator;
  bool mDone = false;
  std::vector<std::string> mErrors;
};

// The download over the platform's chunked transfer object.
class IphoneHTTPDownloadFileEx : public HTTPDownloadFileExBase, private cIphoneFileDownloaderEx::Owner {
 public:
  IphoneHTTPDownloadFileEx();

  // Header fields ("Name: value") and a POST body sent with every request.
  void SetRequest(const std::vector<std::string>& headers, const std::vector<std::uint8_t>& postData);

 protected:
  ~IphoneHTTPDownloadFileEx() override;
  void StartTransfer(const std::string& url) override;
  void StopTransfer() override;
  void PumpTransfer() override;

 private:
  void DownloaderReceive(const std::uint8_t* data, std::int32_t n) override;
  void DownloaderCompleted() override;
  void DownloaderError() override;

  std::vector<std::string> mHeaders;
  std::vector<std::uint8_t> mPostData;
  PPtr<cIphoneFileDownloaderEx> mDownloader;
};

}  // namespace PlatformLib
