/*
 * Keeps the signed-in user's game configuration current through a step machine in OnWork. It loads
 * the cached or shipped copy on a job. It then watches the address the installed reader gives and
 * downloads when that address's digest disagrees with the MD5 of the data in hand. A verified body
 * is saved as the user's cache and as the last copy. SetData swaps data and hash under the lock
 * and raises ConfigurationEvent, and a change of game-server user restarts at loading.
 */
#include "online/GameServerConfig.h"

#include <cstdio>
#include <utility>

#include "online/GameServer.h"
#include "platformlib/io/FileJobs.h"
#include "platformlib/io/MD5.h"
#include "platformlib/system/System.h"

namespace PlatformLib {

namespace {

// Set through SetAddressSource; while null the address is empty, which keeps the watch step idle.
GameServerConfig::AddressSource gAddressSource = nullptr;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

Jy::String CachePath(const Jy::PureString& name) {
  return Jy::String(Singleton<System>::Get()->GetExternalCacheFilePath(name).view());
}

}  // namespace

// The address ----------------------------------------------------------------

Jy::PureString GameServerConfig::AddressDigest(const Jy::PureString& address) {
  // Finds the last underscore and the last dot; e.g. "cfg_ab12.dat" gives underscore 3 and dot 8,
  // so the digest starts at 4 with length 8-3-1=4, "ab12".
  std::int32_t underscore = -1;
  std::int32_t dot = -1;
  for (std::int32_t i = 0; i < address.length; ++i) {
    if (address.data[i] == '_') underscore = i;
    if (address.data[i] == '.') dot = i;
  }
  // Missing either mark yields the null view, which callers read as no digest at all.
  if (underscore < 0 || dot < 0) return Jy::PureString();
  // An underscore after the dot encloses nothing: an empty, never matching
  // digest.
  if (underscore > dot) return Jy::PureString(address.data, 0);
  return Jy::PureString(address.data + underscore + 1, dot - underscore - 1);
}

GameServerConfig::eAddressDigest GameServerConfig::CompareAddressDigest(const Jy::PureString& address,
                                                                        const Jy::PureString& hash) {
  const Jy::PureString digest = AddressDigest(address);
  if (digest.isNull()) return eAddressDigest::None;
  // An empty hash (no data in hand) never matches, so an address carrying any digest differs from
  // it.
  if (digest.length != hash.length || hash.length == 0) return eAddressDigest::Differs;
  for (std::int32_t i = 0; i < digest.length; ++i)
    if (Lower(digest.data[i]) != Lower(hash.data[i])) return eAddressDigest::Differs;
  return eAddressDigest::Matches;
}

GameServerConfig::AddressSource GameServerConfig::SetAddressSource(AddressSource source) {
  return std::exchange(gAddressSource, source);
}

// The service ------------------------------------------------------------------

GameServerConfig::GameServerConfig() : Service(kProcessName, true) {}

GameServerConfig::~GameServerConfig() {
  // An unfinished download is cancelled so it does not outlive the service; the shared instance
  // pointer is cleared only while it still names this object.
  if (!mDownload.IsNull() && mDownload->GetState() != eProcessState::Finished) mDownload->Cancel();
  if (sInstance == this) sInstance = nullptr;
}

std::uint64_t GameServerConfig::CurrentUserID() { return GameServer::Get()->GetConnection().GetUserID(); }

Jy::String GameServerConfig::UserCacheName(std::uint64_t userID) {
  Jy::String name;
  const unsigned long long id = userID;
  return name.format(kUserCacheName, id);
}

void GameServerConfig::SetData(PPtr<DataBuffer> data, eGSConfigSource source) {
  {
    std::lock_guard<std::mutex> guard(mLock);
    // The user is recorded even for null data, so OnWork's user-change check compares against
    // whoever was current at this call.
    mUserID = CurrentUserID();
    mData = data;
    mSource = source;
    // The hash is emptied before the null check, so null data leaves an empty hash that no address
    // digest matches.
    mHashLength = 0;
    mHash[0] = '\0';
    if (data.IsNull()) return;
    MD5 md5;
    md5.CalcDigest(data->GetData(), data->GetLength());
    md5.GetHexText(mHash);
    mHashLength = 32;
  }
  // Outside the lock: a listener may look at the service again.
  ConfigurationEvent.Trigger(source, ReadBuffer(data.Get()));
}

void GameServerConfig::LoadData(PPtr<DataBuffer>& data, eGSConfigSource& source, bool) {
  // The per-user name uses mUserID, which SetData set to the current user in kLoad before this job
  // was made.
  data =
      LoadFileJob::LoadData(CachePath(UserCacheName(mUserID)), eFileSecurityHashed, false, nullptr, nullptr);
  source = eGSConfigSourceCache;
  if (data.IsNull()) {
    const Jy::String path(Singleton<System>::Get()->GetGameDataFilePath(Jy::PureString(kDefaultName)).view());
    data = LoadFileJob::LoadData(path, eFileSecurityPlain, false, nullptr, nullptr);
    source = eGSConfigSourceDefault;
  }
  if (data.IsNull()) {
    source = eGSConfigSourceNone;
    return;
  }
  SaveFileJob::SaveData(CachePath(Jy::PureString(kLastCacheName)), data.Get(), eFileSecurityHashed, nullptr,
                        nullptr);
}

void GameServerConfig::DeleteOldCache() {
  for (const char* name : {"GameConfigCache.dat", "GameConfigCache.jyp"}) {
    const Jy::String path = CachePath(Jy::PureString(name));
    if (path.length > 0) std::remove(std::string(path.data, static_cast<std::size_t>(path.length)).c_str());
  }
}

PPtr<DataBuffer> GameServerConfig::CheckedBody() {
  // A transport error, a status other than 200, an empty body or one over kMaxDownloadBytes makes
  // the body unusable.
  if (mDownload.IsNull() || mDownload->HasError() || mDownload->GetResponseCode() != 200) return nullptr;
  PPtr<DataBuffer> body = mDownload->GetResponseBody();
  if (body.IsNull() || body->GetLength() <= 0 || body->GetLength() > kMaxDownloadBytes) return nullptr;
  // The address names its content: a body that is not it would be stored,
  // found different at once and fetched again on every frame.
  const Jy::PureString digest = AddressDigest(mAddress);
  if (!digest.isNull()) {
    MD5 md5;
    md5.CalcDigest(body->GetData(), body->GetLength());
    char hex[33];
    md5.GetHexText(hex);
    // Compared without case against the body's own MD5; an address without a digest accepts any
    // body.
    if (CompareAddressDigest(mAddress, Jy::PureString(hex, 32)) != eAddressDigest::Matches) return nullptr;
  }
  return body;
}

bool GameServerConfig::OnWork(double) {
  switch (mStep) {
    case kLoad:
      SetData(nullptr, eGSConfigSourceNone);
      mLoadJob = new GSLoadCachedConfig;
      WaitForJob(mLoadJob.Get(), eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Nothing,
                 eSubProcessFinishTask::Nothing);
      mStep = kLoaded;
      return false;
    case kLoaded:
      ClearError();
      // A failed or missing job keeps the cleared state from kLoad, so the source stays None and
      // the watch step downloads.
      if (!mLoadJob.IsNull() && !mLoadJob->HasError()) SetData(mLoadJob->GetData(), mLoadJob->GetSource());
      mLoadJob = nullptr;
      mStep = kWatch;
      [[fallthrough]];
    case kWatch: {
      if (mUserID != CurrentUserID()) {
        mStep = kLoad;
        return false;
      }
      mAddress = gAddressSource != nullptr ? gAddressSource() : Jy::String("");
      if (mAddress.length <= 0) {
        Sleep(kIdleSleepSeconds);
        return false;
      }
      switch (CompareAddressDigest(mAddress, GetHash())) {
        // An address without a digest is fetched only when nothing better than the shipped default
        // is in hand; a cached or downloaded copy is kept.
        case eAddressDigest::None:
          if (mSource == eGSConfigSourceNone || mSource == eGSConfigSourceDefault) mStep = kDownload;
          break;
        case eAddressDigest::Differs:
          mStep = kDownload;
          break;
        case eAddressDigest::Matches:
          break;
      }
      return false;
    }
    case kDownload:
      mDownload = new IphoneHTTP(mAddress, nullptr);
      mDownload->Start();
      WaitForProcess(mDownload.Get(), eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Nothing,
                     eSubProcessFinishTask::Nothing);
      mStep = kDownloaded;
      return false;
    case kDownloaded: {
      ClearError();
      PPtr<DataBuffer> body = CheckedBody();
      mDownload = nullptr;
      if (body.IsNull()) {
        // A rejected body goes back to watching only after kRetrySeconds.
        Sleep(kRetrySeconds);
        mStep = kWatch;
        return false;
      }
      // The data is taken and announced before it is saved, so listeners see it even if the save
      // fails.
      SetData(body, eGSConfigSourceDownload);
      DeleteOldCache();
      mSaveJob = new SaveFileToCacheJob(UserCacheName(mUserID), body, eFileSecurityHashed);
      WaitForJob(mSaveJob.Get(), eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Nothing,
                 eSubProcessFinishTask::Nothing);
      mStep = kSaveLast;
      return false;
    }
    case kSaveLast:
      ClearError();
      mSaveJob = new SaveFileToCacheJob(Jy::PureString(kLastCacheName), mData, eFileSecurityHashed);
      WaitForJob(mSaveJob.Get(), eSubProcessFinishTask::Nothing, eSubProcessFinishTask::Nothing,
                 eSubProcessFinishTask::Nothing);
      mStep = kWatch;
      return false;
    default:
      mStep = kWatch;
      return false;
  }
}

void GSLoadCachedConfig::OnRun() { GameServerConfig::Get()->LoadData(mData, mSource, false); }

}  // namespace PlatformLib
