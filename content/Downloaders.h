#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/DownloadReply.h"
#include "jy/core/String.h"
#include "jy/core/Time.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/ReferenceCountedObject.h"
#include "platformlib/http/CurlTransfer.h"
#include "platformlib/process/Job.h"

// The three downloaders of the download protocol: one table package, the
// server catalogue package and the notification package. Each serves one
// download: its owner (a process) calls a download operation once, then
// Update() and reads m_status every frame (0 not started, 1 running, 2
// finished, 3 failed) and drops it once the status is final, calling
// stopDownload() first when it abandons a running one.
//
// Bytes go to a partial file "<name>.jyp.tmp" in the library folder, which a
// later download of the same file resumes; a complete file of exactly the
// header's size (never 0) whose CRC-32 matches takes the final name (the
// partial path without ".tmp"). A reply that brings bytes past the size its
// header states fails and the partial file goes. A reply whose header states
// no usable size (none, not a number, outside 0 to 2^31 - 1) fails at its
// header, before any of its bytes are written, unless it carries no file (a
// package's "noNewVersion", which then fails if bytes follow): nothing would
// bound what it appends. Its partial file goes. A table reply that is not
// "ok" fails at its header too, whatever size it states, and leaves the
// partial file exactly as it was. A partial file that cannot be
// resumed (unopenable, or beyond what an offset can say) is removed and the
// download starts afresh; a failed download leaves no empty partial file of
// its own making. Addresses are https, or plain http to this machine only; a
// refused address, redirect or certificate, and a reply refused for its
// size, are warned of on standard error once a run. A server that sends
// nothing for kConnectTimeoutSeconds, or stops sending for
// kStallTimeoutSeconds (engine clock, measured by Update()), fails the
// download like a broken connection. The CRC pass reads the whole file, so
// it runs as a job on the "Download" queue; the status stays 1 until it is
// done. Every file made here is excluded from device backup.

// Where the data packages are asked for: base addresses ("http://host:port"),
// to which the fixed paths are appended. Empty: no request is made and the
// download fails at once. A table download server set here takes the place
// of the catalogue's list.
struct sDownloadSettings {
  static constexpr const char* kCatalogueSetting = "CatalogueDownloadURL";
  static constexpr const char* kNotificationSetting = "NotificationDownloadURL";
  static constexpr const char* kTableServerSetting = "TableDownloadURL";

  Jy::String catalogueUrl;
  Jy::String notificationUrl;
  Jy::String tableServerUrl;

  // Takes the three from the settings of that name; only "http://" and
  // "https://" addresses count (the transfer library knows schemes that
  // write files), others leave the address empty.
  void ReadSettings();
};
extern sDownloadSettings gDownloadSettings;

class cDownloaderBase : public PlatformLib::ReferenceCountedObject, private PlatformLib::CurlTransfer::Sink {
 public:
  enum eStatus : std::int32_t {
    StatusNotStarted = 0,
    StatusRunning = 1,
    StatusFinished = 2,
    StatusFailed = 3
  };
  static constexpr const char* kJobQueue = "Download";
  static constexpr double kConnectTimeoutSeconds = 30.0;
  static constexpr double kStallTimeoutSeconds = 30.0;

  // Cancels the connection and any running check; nothing is reported
  // after it. The partial file stays, unless this download made it and
  // wrote nothing to it.
  virtual void stopDownload();
  // Moves the connection and the final check on; call before reading
  // m_status.
  void Update();

  // What the connection reports, in order: chunks, then an end or an error.
  void didReceiveData(const std::uint8_t* data, std::int32_t length);
  void didFailWithError(const Jy::PureString& description);
  void connectionDidFinishLoading();

  const Jy::String& GetLocalPath() const { return m_localPath; }
  const Jy::Config& GetHeader() const { return mReader.GetHeader(); }
  // Runs the CRC pass inline instead of on the job queue (fuzzing).
  void SetCheckInline(bool inlineCheck) { mCheckInline = inlineCheck; }
  // With a positive bound (headless runs), every downloader's Update waits
  // for its transfer's end for up to that many milliseconds of real time
  // and checks the file inline, so a download ends within the frame that
  // first moves it on, however busy the machine; 0 turns it off. Answers
  // the previous bound.
  static std::int32_t SetCompleteTransfersWithin(std::int32_t milliseconds);

  std::int32_t m_status = StatusNotStarted;

 protected:
  cDownloaderBase() = default;
  ~cDownloaderBase() override;

  // Opens the partial file at its end; the offset is its size. One that is
  // missing, cannot be opened or is beyond 2^31 - 1 bytes is made afresh
  // (offset 0). False when no file can be made there.
  bool OpenPartial(const Jy::PureString& path, std::int32_t& offset);
  // Starts the POST; false when the URL cannot be used.
  bool Send(const Jy::PureString& url, const std::vector<std::uint8_t>& body);

  // The platform transfer; a fuzzer replaces it with nothing.
  virtual bool StartConnection(const std::string& url, const std::vector<std::string>& headers,
                               const std::vector<std::uint8_t>& body);
  virtual void CancelConnection();
  virtual void PumpConnection();

  // After the partial file has been closed.
  virtual void OnBadPrefix() = 0;
  virtual void OnConnectionError() = 0;
  // The header is in (also for one of 0 bytes); it may fail the download.
  virtual void OnHeader() {}
  // Payload bytes were written; GetFileBytes() counts them.
  virtual void OnPayloadWritten() {}
  // The reply brought bytes past its stated size (or a partial file already
  // longer): the connection is closed and the partial file removed.
  virtual void OnOverLong() = 0;
  // The reply has ended normally and the partial file is closed.
  virtual void OnReplyEnd() = 0;
  // The CRC pass of the first `size` bytes: true when the file held them and
  // they matched.
  virtual void OnChecked(bool matched) = 0;

  // Releases the connection, closes the file, removes the partial file when
  // this download made it and wrote nothing to it, and fails.
  void EndFailed();
  // For a reply that would bring a file but whose header states no usable
  // size: releases the connection, closes and removes the partial file and
  // says why on standard error once a run. The caller then fails.
  void RefuseSizeless();
  // The reply carries no file: a payload byte fails it as bytes past the
  // stated size do.
  void ExpectNoPayload() { mNoPayload = true; }
  // Says once a run, on standard error, that this download was refused and
  // why.
  void WarnRefused(const Jy::PureString& why) const;
  // The size the reply's header states; -1 before the header or when it
  // states none.
  std::int32_t GetStatedSize() const { return mStatedSize; }
  // The bytes of the file so far: the partial file's at the start and the
  // payload written since.
  std::int32_t GetFileBytes() const { return mFileBytes; }

  void StartCheck(std::int32_t size, std::uint32_t crc);
  // Removes any file at the final path, moves the partial file there and
  // excludes it from backup; false when the move failed.
  bool MoveToFinal();
  void DeletePartial();
  void CloseFile();
  // Ends the connection; called from inside its callbacks it is carried out
  // once they have returned.
  void ReleaseConnection();
  bool IsCheckRunning() const { return !mCheck.IsNull(); }

  Jy::String m_localPath;
  int m_handle = -1;
  Download::cReplyReader mReader;

 private:
  bool OnTransferData(const std::uint8_t* data, std::int32_t n) override;
  void FinishCheck();
  // The header is in: takes its stated size.
  void TakeHeader();
  // Whether n more payload bytes would go past the stated size (or past
  // what an offset can say).
  bool WouldPassSize(std::int32_t n) const;
  // Fails for bytes past the stated size: the reply's (said on standard
  // error), or the partial file's from before.
  void FailOverLong(bool byThePayload);

  PlatformLib::CurlTransfer m_connection;
  static std::int32_t sCompleteWithinMilliseconds;
  PlatformLib::PPtr<PlatformLib::Job> mCheck;
  bool mCheckInline = false;
  bool mConnectionOpen = false;
  // The engine clock at the start, then at the last byte received.
  Jy::BigTime mLastDataAt;
  bool mGotData = false;
  bool mInPump = false;
  std::int32_t mStatedSize = -1;
  std::int32_t mFileBytes = 0;
  // OpenPartial made the partial file (empty) for this download.
  bool mMadePartial = false;
  // The reply's header said it carries no file.
  bool mNoPayload = false;
};

class JXTableDownloader : public cDownloaderBase {
 public:
  static constexpr std::int32_t kErrorGeneral = -2;
  static constexpr std::int32_t kErrorBadReply = -3;
  static constexpr std::int32_t kErrorStatus = -4;
  static constexpr std::int32_t kErrorCorrupt = 251;

  JXTableDownloader() = default;

  // Starts the download of the table's package from one of the catalogue's
  // download servers (the one at whole seconds of uptime modulo their
  // count). A name that is not a plain file name, no server, no library
  // folder or a partial file that cannot be opened fail at once
  // ("DOWNLOAD_ERROR_GENERAL", -2).
  void download(const Jy::PureString& packageName, std::int32_t contextID);
  void stopDownload() override;

  std::int32_t mContextID = -1;
  std::int32_t m_done = 0;
  std::int32_t m_size = 0;
  float m_progress = 0.0f;
  Jy::String m_errorMessageKey;
  std::int32_t m_ErrorCode = -1;

 protected:
  ~JXTableDownloader() override = default;
  void OnBadPrefix() override;
  void OnConnectionError() override;
  void OnHeader() override;
  void OnPayloadWritten() override;
  void OnOverLong() override;
  void OnReplyEnd() override;
  void OnChecked(bool matched) override;

 private:
  void Fail(const char* key, std::int32_t code);
  // The reply's status is not "ok"; the partial file stays.
  void FailNotOk();
};

// The catalogue and notification package downloaders: the same protocol for
// a file that has a version.
class cPackageDownloader : public cDownloaderBase {
 public:
  // Asks for a package newer than the held version.
  void download(std::int32_t heldVersion);

  std::int32_t m_currentVersion = -1;
  std::int32_t m_newVersion = -1;

 protected:
  cPackageDownloader(const char* fileName, const char* path, const Jy::String& baseUrl)
      : mFileName(fileName), mPath(path), mBaseUrl(baseUrl) {}
  ~cPackageDownloader() override = default;
  void OnBadPrefix() override;
  void OnConnectionError() override;
  void OnHeader() override;
  void OnOverLong() override;
  void OnReplyEnd() override;
  void OnChecked(bool matched) override;

 private:
  void Fail(bool deletePartial);

  const char* mFileName;
  const char* mPath;
  const Jy::String& mBaseUrl;
  std::int32_t mOfferedVersion = -1;
};

// "VODData.jyp" from the catalogue address, path "/iOS_lom/VODData/".
class VODDownloader : public cPackageDownloader {
 public:
  static constexpr const char* kFileName = "VODData.jyp";
  static constexpr const char* kPath = "/iOS_lom/VODData/";
  VODDownloader() : cPackageDownloader(kFileName, kPath, gDownloadSettings.catalogueUrl) {}

 protected:
  ~VODDownloader() override = default;
};

// "PushNotifData.jyp" from the notification address, path
// "/iOS_lom/PushNotifData/".
class cPushNotifDownloader : public cPackageDownloader {
 public:
  static constexpr const char* kFileName = "PushNotifData.jyp";
  static constexpr const char* kPath = "/iOS_lom/PushNotifData/";
  cPushNotifDownloader() : cPackageDownloader(kFileName, kPath, gDownloadSettings.notificationUrl) {}

 protected:
  ~cPushNotifDownloader() override = default;
};
