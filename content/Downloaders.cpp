#include "content/Downloaders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "content/VODHandler.h"
#include "jy/core/Crc32.h"
#include "jy/core/Time.h"
#include "platformlib/http/UrlPolicy.h"
#include "platformlib/system/PlatformServices.h"
#include "shell/AppLog.h"
#include "shell/DataWarnings.h"
#include "shell/PlatformHelpers.h"

sDownloadSettings gDownloadSettings;

void sDownloadSettings::ReadSettings() {
  const auto read = [](const char* key, Jy::String& out) {
    std::string address;
    out = Jy::String();
    // An empty setting is no address, not a wrong one.
    if (PlatformLib::platformServices().readSetting(key, address) != PlatformLib::StoredText::found ||
        address.empty())
      return;
    // https, or plain http to this machine only: the catalogue names the
    // game server, and a plain reply could be rewritten on the way.
    const PlatformLib::eUrlVerdict verdict = PlatformLib::CheckTransferUrl(address);
    if (verdict != PlatformLib::eUrlVerdict::Allowed) {
      // Not the address itself: it may hold a password.
      warnRefusal("setting %n ignored: %n", key, PlatformLib::DescribeUrlVerdict(verdict));
      return;
    }
    out = Jy::String(Jy::PureString(address.data(), static_cast<std::int32_t>(address.size())));
  };
  read(kCatalogueSetting, catalogueUrl);
  read(kNotificationSetting, notificationUrl);
  read(kTableServerSetting, tableServerUrl);
}

namespace {

std::string ToStd(const Jy::PureString& text) {
  return text.data != nullptr ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

// The CRC-32 of a file of `size` bytes, read in pieces of 4,096 bytes on a
// worker thread. A file of another length does not match.
class cDownloadCheckJob final : public PlatformLib::Job {
 public:
  cDownloadCheckJob(const Jy::PureString& path, std::int32_t size, std::uint32_t crc, bool runInline)
      : Job("DownloadCheck", cDownloaderBase::kJobQueue, CompletionDelegate()),
        mPath(ToStd(path)),
        mSize(size),
        mCrc(crc) {
    SetRunInline(runInline);
  }
  bool Matched() const { return mMatched.load(std::memory_order_acquire); }

 protected:
  ~cDownloadCheckJob() override = default;
  void OnRun() override {
    const int fd = ::open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    // The file is the stated size exactly: bytes after it would be installed
    // unchecked.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size != static_cast<off_t>(mSize)) {
      ::close(fd);
      return;
    }
    Jy::Crc32 crc;
    std::int64_t left = mSize;
    std::uint8_t piece[4096];
    bool complete = true;
    while (left > 0 && !IsCanceled()) {
      const std::size_t want =
          left < static_cast<std::int64_t>(sizeof piece) ? static_cast<std::size_t>(left) : sizeof piece;
      const ssize_t got = ::read(fd, piece, want);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        complete = false;
        break;
      }
      crc.add(piece, static_cast<int>(got));
      left -= got;
    }
    ::close(fd);
    if (complete && left == 0) mMatched.store(crc.getValue() == mCrc, std::memory_order_release);
  }

 private:
  std::string mPath;
  std::int32_t mSize;
  std::uint32_t mCrc;
  std::atomic<bool> mMatched{false};
};

}  // namespace

// cDownloaderBase -------------------------------------------------------------

cDownloaderBase::~cDownloaderBase() {
  m_connection.Abort();
  CloseFile();
  if (!mCheck.IsNull()) mCheck->Cancel();
}

void cDownloaderBase::stopDownload() {
  ReleaseConnection();
  CloseFile();
  if (m_status == StatusRunning && mMadePartial && mFileBytes == 0) DeletePartial();
  mMadePartial = false;
  if (!mCheck.IsNull()) {
    mCheck->Cancel();
    mCheck = PlatformLib::PPtr<PlatformLib::Job>();
  }
}

bool cDownloaderBase::OpenPartial(const Jy::PureString& path, std::int32_t& offset) {
  CloseFile();
  m_localPath = Jy::String(path);
  mMadePartial = false;
  mStatedSize = -1;
  mFileBytes = 0;
  mNoPayload = false;
  const std::string name = ToStd(path);
  struct stat info {};
  if (::lstat(name.c_str(), &info) == 0) {
    m_handle = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
    const off_t end = m_handle >= 0 ? ::lseek(m_handle, 0, SEEK_END) : -1;
    // The offset travels as a signed 32-bit number.
    if (end >= 0 && end <= std::numeric_limits<std::int32_t>::max()) {
      offset = static_cast<std::int32_t>(end);
      mFileBytes = offset;
      return true;
    }
    // Never resumable: asking again would fail the same way every time.
    CloseFile();
    JY_LOG(log_app, Jy::logWarning, "Download of %n: the partial file cannot be resumed; it starts afresh",
           m_localPath);
    ::unlink(name.c_str());
  }
  m_handle = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (m_handle < 0) return false;
  mMadePartial = true;
  setSkipBackup(path);
  offset = 0;
  return true;
}

bool cDownloaderBase::Send(const Jy::PureString& url, const std::vector<std::uint8_t>& body) {
  mConnectionOpen = StartConnection(ToStd(url), {"Content-Type: application/octet-stream"}, body);
  if (!mConnectionOpen) {
    const Jy::PureString why(m_connection.GetErrorText().c_str());
    JY_LOG(log_app, Jy::logWarning, "Download of %n not started: %n", m_localPath, why);
    if (m_connection.IsRefused()) WarnRefused(why);
  }
  mLastDataAt = Jy::BigTime::uptime();
  mGotData = false;
  return mConnectionOpen;
}

bool cDownloaderBase::StartConnection(const std::string& url, const std::vector<std::string>& headers,
                                      const std::vector<std::uint8_t>& body) {
  return m_connection.Start(url, headers, body, this);
}

void cDownloaderBase::CancelConnection() { m_connection.Abort(); }

std::int32_t cDownloaderBase::sCompleteWithinMilliseconds = 0;

std::int32_t cDownloaderBase::SetCompleteTransfersWithin(std::int32_t milliseconds) {
  const std::int32_t previous = sCompleteWithinMilliseconds;
  sCompleteWithinMilliseconds = std::max(milliseconds, 0);
  return previous;
}

void cDownloaderBase::PumpConnection() {
  const PlatformLib::CurlTransfer::eState state =
      sCompleteWithinMilliseconds > 0 ? m_connection.PollUntilEnded(sCompleteWithinMilliseconds)
                                      : m_connection.Poll();
  if (state == PlatformLib::CurlTransfer::eState::Done) {
    connectionDidFinishLoading();
  } else if (state == PlatformLib::CurlTransfer::eState::Failed) {
    const Jy::PureString why(m_connection.GetErrorText().c_str());
    if (m_connection.IsRefused() && m_status == StatusRunning) WarnRefused(why);
    didFailWithError(why);
  }
}

void cDownloaderBase::ReleaseConnection() {
  const bool wasOpen = mConnectionOpen;
  mConnectionOpen = false;
  if (wasOpen && !mInPump) CancelConnection();
}

void cDownloaderBase::Update() {
  if (mConnectionOpen) {
    mInPump = true;
    PumpConnection();
    mInPump = false;
    // A release asked for from inside the transfer's callbacks.
    if (!mConnectionOpen) CancelConnection();
  }
  if (mConnectionOpen) {
    // A server that never answers, or stops in the middle, fails the
    // download like a broken connection; the partial file stays for the
    // next resume.
    const double quiet = (Jy::BigTime::uptime() - mLastDataAt).toSeconds();
    if (!mGotData && quiet >= kConnectTimeoutSeconds) {
      didFailWithError(Jy::PureString("no reply from the server in time"));
    } else if (mGotData && quiet >= kStallTimeoutSeconds) {
      didFailWithError(Jy::PureString("the reply stalled"));
    }
  }
  if (!mCheck.IsNull() && mCheck->IsFinished()) FinishCheck();
}

bool cDownloaderBase::OnTransferData(const std::uint8_t* data, std::int32_t n) {
  if (n > 0) {
    mGotData = true;
    mLastDataAt = Jy::BigTime::uptime();
  }
  didReceiveData(data, n);
  // Refusing the bytes ends a transfer whose reply has failed.
  return m_status == StatusRunning && mConnectionOpen;
}

void cDownloaderBase::didReceiveData(const std::uint8_t* data, std::int32_t length) {
  if (m_status != StatusRunning || !mConnectionOpen || data == nullptr || length <= 0) return;
  while (length > 0) {
    const bool hadHeader = mReader.IsHeaderComplete();
    const std::uint8_t* payload = nullptr;
    std::int32_t payloadLength = 0;
    if (!mReader.Feed(data, length, payload, payloadLength)) {
      ReleaseConnection();
      CloseFile();
      JY_LOG(log_app, Jy::logWarning, "Download of %n: the reply does not start as a download reply",
             m_localPath);
      OnBadPrefix();
      return;
    }
    if (!hadHeader && mReader.IsHeaderComplete()) {
      TakeHeader();
      // The header alone may fail the download, before the partial file is
      // weighed against the stated size: a reply that fails there (a table's
      // that is not "ok") leaves the partial file as it was.
      OnHeader();
      if (m_status != StatusRunning || !mConnectionOpen) return;
      // A partial file already longer than the stated size (left from
      // another version, say) cannot become the file.
      if (WouldPassSize(0)) {
        FailOverLong(false);
        return;
      }
    }
    if (payloadLength == 0) continue;
    if (WouldPassSize(payloadLength)) {
      FailOverLong(true);
      return;
    }
    bool written = m_handle >= 0;
    const std::uint8_t* at = payload;
    std::int32_t left = payloadLength;
    while (written && left > 0) {
      const ssize_t n = ::write(m_handle, at, static_cast<std::size_t>(left));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        written = false;
        break;
      }
      at += n;
      left -= static_cast<std::int32_t>(n);
    }
    mFileBytes += payloadLength - left;
    if (!written) {
      ReleaseConnection();
      CloseFile();
      JY_LOG(log_app, Jy::logWarning, "Download of %n: the file could not take the bytes", m_localPath);
      OnConnectionError();
      return;
    }
    OnPayloadWritten();
  }
}

void cDownloaderBase::TakeHeader() {
  std::int32_t size = 0;
  mStatedSize = Download::ReadSize(GetHeader(), size) ? size : -1;
}

bool cDownloaderBase::WouldPassSize(std::int32_t n) const {
  if (mNoPayload && n > 0) return true;
  const std::int64_t after = static_cast<std::int64_t>(mFileBytes) + n;
  if (after > std::numeric_limits<std::int32_t>::max()) return true;
  return mStatedSize >= 0 && after > mStatedSize;
}

void cDownloaderBase::FailOverLong(bool byThePayload) {
  ReleaseConnection();
  CloseFile();
  // Past the stated size the file can only be wrong, and a partial file
  // kept would be resumed on top of it, growing with every try.
  DeletePartial();
  Jy::String why;
  if (!byThePayload) {
    why.format("the partial file is longer than the stated %n bytes", mStatedSize);
  } else if (mNoPayload) {
    why = Jy::String("the reply brings bytes but no file");
  } else if (mStatedSize == 0) {
    why = Jy::String("the reply states a size of 0");
  } else if (mStatedSize > 0) {
    why.format("the reply brings more than its stated %n bytes", mStatedSize);
  } else {
    why = Jy::String("the reply brings more bytes than a file may have");
  }
  JY_LOG(log_app, Jy::logWarning, "Download of %n: %n", m_localPath, why);
  // A stale partial file is ours, not the server's doing: only the reply is
  // refused.
  if (byThePayload) WarnRefused(why);
  OnOverLong();
}

void cDownloaderBase::RefuseSizeless() {
  ReleaseConnection();
  CloseFile();
  // Without a size nothing bounds the payload, and a link dropped after it
  // would leave a partial file that the next start resumes on top of.
  DeletePartial();
  const Jy::PureString why(GetHeader().findConfigValue("size") == nullptr
                               ? "the reply states no size"
                               : "the reply's size is not a number from 0 to 2147483647");
  JY_LOG(log_app, Jy::logWarning, "Download of %n: %n", m_localPath, why);
  WarnRefused(why);
}

void cDownloaderBase::EndFailed() {
  ReleaseConnection();
  CloseFile();
  // An empty file of this download's making would only be asked for again.
  if (mMadePartial && mFileBytes == 0) DeletePartial();
  mMadePartial = false;
  m_status = StatusFailed;
}

void cDownloaderBase::WarnRefused(const Jy::PureString& why) const {
  std::string name = ToStd(m_localPath);
  const std::size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) name.resize(name.size() - 4);
  warnRefusal("download of %n: %n", Jy::PureString(name.c_str()), why);
}

void cDownloaderBase::didFailWithError(const Jy::PureString& description) {
  if (m_status != StatusRunning || !mConnectionOpen) return;
  ReleaseConnection();
  CloseFile();
  JY_LOG(log_app, Jy::logWarning, "Download of %n failed: %n", m_localPath, description);
  OnConnectionError();
}

void cDownloaderBase::connectionDidFinishLoading() {
  if (m_status != StatusRunning || !mConnectionOpen) return;
  ReleaseConnection();
  CloseFile();
  OnReplyEnd();
}

void cDownloaderBase::StartCheck(std::int32_t size, std::uint32_t crc) {
  mCheck = PlatformLib::PPtr<PlatformLib::Job>(
      new cDownloadCheckJob(m_localPath, size, crc, mCheckInline || sCompleteWithinMilliseconds > 0));
  mCheck->Start();
  if (mCheck->IsFinished()) FinishCheck();
}

void cDownloaderBase::FinishCheck() {
  const bool matched = static_cast<cDownloadCheckJob*>(mCheck.Get())->Matched();
  mCheck = PlatformLib::PPtr<PlatformLib::Job>();
  OnChecked(matched);
}

bool cDownloaderBase::MoveToFinal() {
  if (m_localPath.length <= 4) return false;
  const std::string from = ToStd(m_localPath);
  const std::string to = from.substr(0, from.size() - 4);
  ::unlink(to.c_str());
  if (::rename(from.c_str(), to.c_str()) != 0) {
    JY_LOG(log_app, Jy::logWarning, "Download of %n: the file could not be moved to its name", m_localPath);
    return false;
  }
  setSkipBackup(Jy::PureString(to.c_str()));
  return true;
}

void cDownloaderBase::DeletePartial() {
  if (m_localPath.length > 0) ::unlink(ToStd(m_localPath).c_str());
}

void cDownloaderBase::CloseFile() {
  if (m_handle >= 0) ::close(m_handle);
  m_handle = -1;
}

// JXTableDownloader -----------------------------------------------------------

void JXTableDownloader::download(const Jy::PureString& packageName, std::int32_t contextID) {
  if (m_status != StatusNotStarted) return;
  mContextID = contextID;
  m_status = StatusRunning;
  if (!Download::IsSafePackageName(packageName)) {
    JY_LOG(log_app, Jy::logWarning, "Table download refused: the package name is not a plain file name");
    Fail("DOWNLOAD_ERROR_GENERAL", kErrorGeneral);
    return;
  }
  const Jy::DynamicArray<Jy::String>& servers = gVODHandler.GetDLCServers();
  const Jy::String library = getLibraryPath();
  const bool ownServer = gDownloadSettings.tableServerUrl.length > 0;
  if ((servers.count == 0 && !ownServer) || library.length == 0) {
    JY_LOG(log_app, Jy::logWarning, "Table download of %n: no download server or no library folder",
           packageName);
    Fail("DOWNLOAD_ERROR_GENERAL", kErrorGeneral);
    return;
  }
  Jy::String path;
  path.format("%n/%n.jyp.tmp", library, packageName);
  std::int32_t offset = 0;
  std::vector<std::uint8_t> body;
  if (!OpenPartial(path, offset) || !Download::BuildTableRequest(packageName, offset, body)) {
    Fail("DOWNLOAD_ERROR_GENERAL", kErrorGeneral);
    return;
  }
  m_done = offset;
  if (ownServer) {
    if (!Send(gDownloadSettings.tableServerUrl, body)) Fail("DOWNLOAD_ERROR_GENERAL", kErrorGeneral);
    return;
  }
  const std::int64_t seconds = Jy::BigTime::uptime().wholeSeconds();
  const std::int32_t index = static_cast<std::int32_t>((seconds < 0 ? 0 : seconds) % servers.count);
  if (!Send(servers.items[index], body)) Fail("DOWNLOAD_ERROR_GENERAL", kErrorGeneral);
}

void JXTableDownloader::stopDownload() {
  cDownloaderBase::stopDownload();
  m_ErrorCode = -1;
}

void JXTableDownloader::Fail(const char* key, std::int32_t code) {
  EndFailed();
  m_errorMessageKey = key;
  m_ErrorCode = code;
}

void JXTableDownloader::FailNotOk() {
  JY_LOG(log_app, Jy::logWarning, "Table download of %n: the server did not answer \"ok\"", m_localPath);
  Fail("DOWNLOAD_UNKNOWN_ERROR", kErrorStatus);
}

void JXTableDownloader::OnBadPrefix() { Fail("DOWNLOAD_UNKNOWN_ERROR", kErrorBadReply); }

void JXTableDownloader::OnConnectionError() { Fail("DOWNLOAD_ERROR_GENERAL", kErrorGeneral); }

void JXTableDownloader::OnOverLong() { Fail("DOWNLOAD_CORRUPT", kErrorCorrupt); }

void JXTableDownloader::OnHeader() {
  if (Download::ReadStatus(GetHeader()) != Jy::PureString("ok")) {
    // Whatever size it states, what follows is no part of the table: an
    // error's bytes in the partial file would be resumed on top of. Nothing
    // of it is written, so the partial file stays as it was.
    FailNotOk();
    return;
  }
  if (GetStatedSize() >= 0) {
    m_size = GetStatedSize();
    return;
  }
  RefuseSizeless();
  Fail("DOWNLOAD_CORRUPT", kErrorCorrupt);
}

void JXTableDownloader::OnPayloadWritten() {
  m_done = GetFileBytes();
  // A size of 0 (or none read) counts as complete rather than dividing by 0.
  const float progress = m_size > 0 ? static_cast<float>(static_cast<double>(m_done) / m_size) : 1.0f;
  m_progress = progress > 0.99f ? 1.0f : progress;
}

void JXTableDownloader::OnReplyEnd() {
  // A reply that ended before its header was whole.
  if (Download::ReadStatus(GetHeader()) != Jy::PureString("ok")) {
    FailNotOk();
    return;
  }
  std::int32_t size = 0;
  std::uint32_t crc = 0;
  // No package is empty: a size of 0 (whose CRC is 0) would pass any bytes.
  if (!Download::ReadSize(GetHeader(), size) || !Download::ReadCrc(GetHeader(), crc) || size == 0) {
    JY_LOG(log_app, Jy::logWarning, "Table download of %n: the reply states no usable size", m_localPath);
    if (GetStatedSize() == 0) WarnRefused(Jy::PureString("the reply states a size of 0"));
    DeletePartial();
    Fail("DOWNLOAD_CORRUPT", kErrorCorrupt);
    return;
  }
  StartCheck(size, crc);
}

void JXTableDownloader::OnChecked(bool matched) {
  if (!matched) {
    JY_LOG(log_app, Jy::logWarning, "Table download of %n: the file is not the stated size and CRC",
           m_localPath);
    DeletePartial();
    Fail("DOWNLOAD_CORRUPT", kErrorCorrupt);
    return;
  }
  if (!MoveToFinal()) {
    Fail("DOWNLOAD_ERROR_GENERAL", kErrorGeneral);
    return;
  }
  m_progress = 1.0f;
  m_status = StatusFinished;
}

// cPackageDownloader ------------------------------------------------------------

void cPackageDownloader::download(std::int32_t heldVersion) {
  if (m_status != StatusNotStarted) return;
  m_currentVersion = heldVersion;
  m_status = StatusRunning;
  const Jy::String library = getLibraryPath();
  if (mBaseUrl.length == 0 || library.length == 0) {
    // No address is set: nothing is asked for.
    Fail(false);
    return;
  }
  Jy::String path;
  path.format("%n/%n.tmp", library, mFileName);
  std::int32_t offset = 0;
  std::vector<std::uint8_t> body;
  if (!OpenPartial(path, offset) || !Download::BuildPackageRequest(heldVersion, offset, body)) {
    Fail(false);
    return;
  }
  Jy::String url;
  url.format("%n%n", mBaseUrl, mPath);
  if (!Send(url, body)) Fail(false);
}

void cPackageDownloader::Fail(bool deletePartial) {
  EndFailed();
  if (deletePartial) DeletePartial();
}

void cPackageDownloader::OnHeader() {
  const Jy::PureString status = Download::ReadStatus(GetHeader());
  // Nothing newer: the reply carries no file, and bytes after it could only
  // grow the partial file.
  if (status == Jy::PureString("noNewVersion")) {
    ExpectNoPayload();
    return;
  }
  if (GetStatedSize() >= 0) return;
  // Any other reply fails without a size, and its partial file goes as at
  // the end of a reply that fails.
  if (status == Jy::PureString("newVersion")) {
    RefuseSizeless();
  } else {
    JY_LOG(log_app, Jy::logWarning, "Package download of %n: the reply header is not usable", m_localPath);
  }
  Fail(true);
}

void cPackageDownloader::OnBadPrefix() { Fail(false); }

void cPackageDownloader::OnConnectionError() { Fail(false); }

void cPackageDownloader::OnOverLong() { Fail(false); }

void cPackageDownloader::OnReplyEnd() {
  const Jy::PureString status = Download::ReadStatus(GetHeader());
  if (status == Jy::PureString("noNewVersion")) {
    DeletePartial();
    m_newVersion = -1;
    m_status = StatusFinished;
    return;
  }
  std::int32_t size = 0;
  std::uint32_t crc = 0;
  if (status != Jy::PureString("newVersion") || !Download::ReadSize(GetHeader(), size) || size == 0 ||
      !Download::ReadCrc(GetHeader(), crc) || !Download::ReadVersion(GetHeader(), mOfferedVersion)) {
    JY_LOG(log_app, Jy::logWarning, "Package download of %n: the reply header is not usable", m_localPath);
    if (status == Jy::PureString("newVersion") && GetStatedSize() == 0)
      WarnRefused(Jy::PureString("the reply states a size of 0"));
    Fail(true);
    return;
  }
  StartCheck(size, crc);
}

void cPackageDownloader::OnChecked(bool matched) {
  if (!matched) {
    JY_LOG(log_app, Jy::logWarning, "Package download of %n: the file is not the stated size and CRC",
           m_localPath);
    Fail(true);
    return;
  }
  m_newVersion = mOfferedVersion;
  if (m_currentVersion >= m_newVersion) {
    // Not newer than the held one: not installed.
    DeletePartial();
  } else if (!MoveToFinal()) {
    Fail(true);
    return;
  }
  m_status = StatusFinished;
}
