#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jy/core/String.h"
#include "platformlib/core/ReferenceCountedObject.h"
#include "platformlib/http/CurlTransfer.h"

// The two transfer objects under the downloads. Both are pumped by their
// owner's per-frame work (Update), so their callbacks arrive on the main
// thread.
//
// cIphoneFileDownloader streams a response into a file, optionally
// continuing a partial file: it asks for the rest with a Range field,
// appends only when the server answers 206, starts the file over on 200 and
// fails on any other status, so a resumed file is never corrupted.
//
// cIphoneFileDownloaderEx sends a request with header fields and an optional
// octet-stream POST body and hands every received chunk, the completion and
// failures to its owner.

namespace PlatformLib {

class cIphoneFileDownloader : public ReferenceCountedObject, private CurlTransfer::Sink {
 public:
  enum eStatus : std::int32_t { StatusIdle = 0, StatusDownloading = 1, StatusFinished = 2, StatusFailed = 4 };

  cIphoneFileDownloader();

  // Opens (creating it empty and excluded from backups when missing) the
  // file and starts a GET of the URL. A non-zero offset continues the file
  // there; an offset beyond the file's size continues at its end, so no gap
  // is ever left. False (status failed) when the file cannot be opened.
  bool DownloadSimple(const Jy::PureString& url, const Jy::PureString& path, std::int64_t offset);
  void StopDownload();
  // Moves the transfer on; answers the status.
  std::int32_t Update();

  std::int32_t GetStatus() const { return mStatus; }
  // Where the received bytes went: the offset used, or 0 after a restart.
  std::int64_t GetWriteStart() const { return mWriteStart; }
  std::int32_t GetHttpStatus() const { return mHttpStatus; }

  // Marks the file as not to be backed up (an extended attribute, where the
  // file system keeps them). False when the mark could not be set.
  static bool SkipBackup(const Jy::PureString& path);

 protected:
  ~cIphoneFileDownloader() override;

 private:
  bool OnTransferData(const std::uint8_t* data, std::int32_t n) override;
  // Chooses where the body goes once the status is known; false: refuse it.
  bool DecideByStatus();
  void CloseFile();

  std::int32_t mStatus = StatusIdle;
  std::string mPath;
  int mHandle = -1;
  std::int64_t mOffset = 0;
  std::int64_t mWriteStart = 0;
  std::int64_t mWritePosition = 0;
  bool mDecided = false;
  std::int32_t mHttpStatus = 0;
  CurlTransfer mConnection;
};

class cIphoneFileDownloaderEx : public ReferenceCountedObject, private CurlTransfer::Sink {
 public:
  // What the transfer reports to. The owner outlives the transfer or calls
  // StopDownload before it goes.
  class Owner {
   public:
    virtual ~Owner() = default;
    virtual void DownloaderReceive(const std::uint8_t* data, std::int32_t n) = 0;
    virtual void DownloaderCompleted() = 0;
    // Reports the text "DOWNLOAD_ERROR".
    virtual void DownloaderError() = 0;
  };

  explicit cIphoneFileDownloaderEx(Owner* owner);

  // Header texts "Name: value" set the field Name to the text two characters
  // after the first ":"; a text without ":" is skipped. A non-empty body makes
  // it a POST of "application/octet-stream". A response with an error status
  // is a failure, its body never reaches the owner.
  void Download(const Jy::PureString& url, const std::vector<std::string>& headers,
                const std::vector<std::uint8_t>& postData);
  // Ends the transfer and forgets the owner: nothing is reported after it.
  // Safe from inside the owner's callbacks.
  void StopDownload();
  // Moves the transfer on and reports what happened to the owner.
  void Update();

  bool IsRunning() const { return mConnection.GetState() == CurlTransfer::eState::Running; }
  Owner* GetOwner() const { return mOwner; }

 protected:
  ~cIphoneFileDownloaderEx() override;

 private:
  bool OnTransferData(const std::uint8_t* data, std::int32_t n) override;

  Owner* mOwner;
  // Inside Update the transport may be running its callbacks: a stop asked
  // for then is carried out when they have returned.
  bool mInUpdate = false;
  bool mStopRequested = false;
  CurlTransfer mConnection;
};

}  // namespace PlatformLib
