/*
 * Streams an HTTP response either into a file or to an owner object, both through a CurlTransfer
 * that calls OnTransferData with each chunk while Poll runs. cIphoneFileDownloader opens the file,
 * limits the resume offset to the file's size and asks for the rest with a Range field. On the
 * first chunk, or at the end when no body came, it picks by status where writing starts and
 * truncates the file there. Its Update polls and, once the transfer has ended, aborts it and
 * closes the file. cIphoneFileDownloaderEx filters the caller's header lines, forwards the chunks
 * of a 2xx response to its owner, and puts off a stop asked for during Poll until Poll has
 * returned.
 */
#include "platformlib/http/FileDownloader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

namespace PlatformLib {

namespace {

std::string ToStd(const Jy::PureString& text) {
  return text.data != nullptr ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

// Loops until all n bytes are written at position, retrying when a signal interrupts; any other
// error, or a write of zero bytes, answers false.
bool WriteAt(int fd, const std::uint8_t* data, std::int32_t n, std::int64_t position) {
  while (n > 0) {
    const ssize_t written = ::pwrite(fd, data, static_cast<std::size_t>(n), static_cast<off_t>(position));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    n -= static_cast<std::int32_t>(written);
    position += written;
  }
  return true;
}

}  // namespace

// cIphoneFileDownloader -------------------------------------------------------

cIphoneFileDownloader::cIphoneFileDownloader() = default;

cIphoneFileDownloader::~cIphoneFileDownloader() {
  mConnection.Abort();
  CloseFile();
}

bool cIphoneFileDownloader::SkipBackup(const Jy::PureString& path) {
  const std::string name = ToStd(path);
  const char one = 1;
  // Sets the attribute to the single byte 1; flags 0 create it or replace an existing value.
  return ::setxattr(name.c_str(), "user.com.apple.MobileBackup", &one, 1, 0) == 0;
}

bool cIphoneFileDownloader::DownloadSimple(const Jy::PureString& url, const Jy::PureString& path,
                                           std::int64_t offset) {
  StopDownload();
  CloseFile();
  mPath = ToStd(path);
  mDecided = false;
  mHttpStatus = 0;
  struct stat info {};
  const bool existed = ::stat(mPath.c_str(), &info) == 0;
  mHandle = ::open(mPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (mHandle < 0) {
    mStatus = StatusFailed;
    return false;
  }
  // When the file did not exist, stat failed and info is not trustworthy, so its size counts as 0.
  if (!existed) {
    info.st_size = 0;
    SkipBackup(path);
  }
  // Continuing past the end would leave a gap of bytes that never came.
  mOffset = offset < 0 ? 0 : offset;
  // Example: offset 5000 on a 3000-byte file gives mOffset 3000 and "Range: bytes=3000-".
  if (mOffset > static_cast<std::int64_t>(info.st_size)) mOffset = static_cast<std::int64_t>(info.st_size);
  mWriteStart = mOffset;
  mWritePosition = mOffset;
  std::vector<std::string> headers;
  if (mOffset > 0) headers.push_back("Range: bytes=" + std::to_string(mOffset) + "-");
  mStatus = StatusDownloading;
  // The result of Start is not checked: a refused URL leaves the transfer Failed, and the next
  // Update reports StatusFailed.
  mConnection.Start(ToStd(url), headers, {}, this);
  return true;
}

void cIphoneFileDownloader::StopDownload() { mConnection.Abort(); }

void cIphoneFileDownloader::CloseFile() {
  if (mHandle >= 0) ::close(mHandle);
  mHandle = -1;
}

bool cIphoneFileDownloader::DecideByStatus() {
  if (mDecided) return true;
  mHttpStatus = mConnection.GetStatus();
  std::int64_t start = -1;
  // 206 counts only when a range was asked for. Example: offset 3000 with a 200 answer truncates
  // to 0 and writes from the start, so GetWriteStart answers 0.
  if (mOffset > 0 && mHttpStatus == 206) {
    start = mOffset;
  } else if (mHttpStatus == 200) {
    // The server sends the whole file: it starts over.
    start = 0;
  }
  if (start < 0 || mHandle < 0) return false;
  if (::ftruncate(mHandle, static_cast<off_t>(start)) != 0) return false;
  mWriteStart = start;
  mWritePosition = start;
  mDecided = true;
  return true;
}

bool cIphoneFileDownloader::OnTransferData(const std::uint8_t* data, std::int32_t n) {
  // False makes the transfer end Failed.
  if (!DecideByStatus()) return false;
  if (!WriteAt(mHandle, data, n, mWritePosition)) return false;
  mWritePosition += n;
  return true;
}

std::int32_t cIphoneFileDownloader::Update() {
  if (mStatus != StatusDownloading) return mStatus;
  const CurlTransfer::eState state = mConnection.Poll();
  if (state == CurlTransfer::eState::Running) return mStatus;
  // Deciding here covers an answer without a body, where OnTransferData never ran: a 200 with no
  // body empties the file and finishes.
  if (state == CurlTransfer::eState::Done && DecideByStatus()) {
    mStatus = StatusFinished;
  } else {
    if (mHttpStatus == 0) mHttpStatus = mConnection.GetStatus();
    mStatus = StatusFailed;
  }
  mConnection.Abort();
  CloseFile();
  return mStatus;
}

// cIphoneFileDownloaderEx -----------------------------------------------------

cIphoneFileDownloaderEx::cIphoneFileDownloaderEx(Owner* owner) : mOwner(owner) {}

cIphoneFileDownloaderEx::~cIphoneFileDownloaderEx() { mConnection.Abort(); }

void cIphoneFileDownloaderEx::Download(const Jy::PureString& url, const std::vector<std::string>& headers,
                                       const std::vector<std::uint8_t>& postData) {
  std::vector<std::string> fields;
  for (const std::string& header : headers) {
    const std::size_t colon = header.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = header.substr(0, colon);
    // Example: "Accept: text/plain" gives the name "Accept" and the value "text/plain".
    const std::string value = colon + 2 <= header.size() ? header.substr(colon + 2) : std::string();
    // A line break inside would start another field.
    if (name.empty() || name.find_first_of("\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos)
      continue;
    fields.push_back(name + ": " + value);
  }
  if (!postData.empty()) fields.push_back("Content-Type: application/octet-stream");
  mConnection.Start(ToStd(url), fields, postData, this);
}

void cIphoneFileDownloaderEx::StopDownload() {
  // With the owner cleared, OnTransferData refuses further bytes and Update reports nothing.
  mOwner = nullptr;
  if (mInUpdate) {
    mStopRequested = true;
  } else {
    mConnection.Abort();
  }
}

bool cIphoneFileDownloaderEx::OnTransferData(const std::uint8_t* data, std::int32_t n) {
  const std::int32_t status = mConnection.GetStatus();
  if (status < 200 || status >= 300 || mOwner == nullptr) return false;
  mOwner->DownloaderReceive(data, n);
  // An owner that calls StopDownload inside DownloaderReceive clears mOwner, so the bytes are
  // refused and the transfer ends.
  return mOwner != nullptr;
}

void cIphoneFileDownloaderEx::Update() {
  // A call to Update from inside Poll's callbacks returns at once.
  if (mInUpdate) return;
  mInUpdate = true;
  const CurlTransfer::eState state = mConnection.Poll();
  mInUpdate = false;
  if (mStopRequested) {
    mStopRequested = false;
    mConnection.Abort();
    return;
  }
  if (state != CurlTransfer::eState::Done && state != CurlTransfer::eState::Failed) return;
  const std::int32_t status = mConnection.GetStatus();
  const bool success = state == CurlTransfer::eState::Done && status >= 200 && status < 300;
  // The transfer is already Idle when the owner hears the result.
  mConnection.Abort();
  // The owner may stop or drop this transfer from inside its callback.
  Owner* owner = mOwner;
  if (owner == nullptr) return;
  if (success) {
    owner->DownloaderCompleted();
  } else {
    owner->DownloaderError();
  }
}

}  // namespace PlatformLib
