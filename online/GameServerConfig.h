#pragma once

#include <cstdint>
#include <mutex>

#include "jy/core/String.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/Singleton.h"
#include "platformlib/http/HTTP.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/process/Job.h"
#include "platformlib/process/Service.h"

namespace PlatformLib {

// Where the game configuration in hand came from.
enum eGSConfigSource : std::int32_t {
  eGSConfigSourceNone = 0,
  eGSConfigSourceDefault = 1,
  eGSConfigSourceCache = 2,
  eGSConfigSourceDownload = 3,
};

class GSLoadCachedConfig;

// The newest game configuration file for the signed-in game-server user: the
// user's cached copy (or the one shipped with the game) first, then the file
// the server names in "Game_config_url" whenever the content digest that
// address carries differs from the data in hand. Listeners get every new
// data with its source. The content itself is not read here.
class GameServerConfig : public Service, public Singleton<GameServerConfig> {
 public:
  static constexpr const char* kProcessName = "GameServerConfig";
  static constexpr const char* kUserCacheName = "GameConfigCache_%n.dat";
  static constexpr const char* kLastCacheName = "GameConfigCache_Last.dat";
  static constexpr const char* kDefaultName = "DefaultGameConfig.jyp";
  static constexpr double kIdleSleepSeconds = 1.0;
  static constexpr double kRetrySeconds = 10.0;
  // A configuration larger than this is no configuration.
  static constexpr std::int32_t kMaxDownloadBytes = 16 * 1024 * 1024;

  enum : std::int32_t { kLoad = 0, kLoaded = 1, kWatch = 2, kDownload = 3, kDownloaded = 4, kSaveLast = 6 };

  // What an address says of the data: it carries no digest, its digest
  // matches the data's, or it differs.
  enum class eAddressDigest { None, Matches, Differs };
  static eAddressDigest CompareAddressDigest(const Jy::PureString& address, const Jy::PureString& hash);
  // The digest text an address carries between its last "_" and its last
  // ".", or the null view.
  static Jy::PureString AddressDigest(const Jy::PureString& address);

  // The server's "Game_config_url" lives with the telemetry parameters above
  // this layer: that layer installs the reader. Without one the address is
  // empty. Returns the previous reader.
  using AddressSource = Jy::String (*)();
  static AddressSource SetAddressSource(AddressSource source);

  GameServerConfig();
  ~GameServerConfig() override;

  // Raised on the main thread with every data taken: source and a reader
  // over the data.
  Event<void(eGSConfigSource, ReadBuffer)> ConfigurationEvent;

  // Takes the data for the connection's current user; raises the event with
  // data, empties the hash without.
  void SetData(PPtr<DataBuffer> data, eGSConfigSource source);
  // The user's cache file, else the shipped default; a loaded copy is also
  // kept as the last one.
  void LoadData(PPtr<DataBuffer>& data, eGSConfigSource& source, bool);
  // Removes the cache files of older versions.
  static void DeleteOldCache();

  std::int32_t GetStep() const { return mStep; }
  std::uint64_t GetUserID() const { return mUserID; }
  eGSConfigSource GetSource() const { return mSource; }
  const PPtr<DataBuffer>& GetData() const { return mData; }
  Jy::PureString GetHash() const { return Jy::PureString(mHash, mHashLength); }
  // The user's cache file name.
  static Jy::String UserCacheName(std::uint64_t userID);

 protected:
  bool OnWork(double dt) override;

 private:
  static std::uint64_t CurrentUserID();
  // The download's body when it is usable as the address's file.
  PPtr<DataBuffer> CheckedBody();

  std::int32_t mStep = kLoad;
  std::uint64_t mUserID = 0;
  eGSConfigSource mSource = eGSConfigSourceNone;
  PPtr<GSLoadCachedConfig> mLoadJob;
  PPtr<Job> mSaveJob;
  PPtr<HTTPBase> mDownload;
  Jy::String mAddress{""};
  PPtr<DataBuffer> mData;
  char mHash[33] = {};
  std::int32_t mHashLength = 0;
  std::mutex mLock;
};

// Loads the configuration in hand for the service's user.
class GSLoadCachedConfig : public Job {
 public:
  GSLoadCachedConfig() : Job(Jy::PureString("GSLoadCachedConfig")) {}
  const PPtr<DataBuffer>& GetData() const { return mData; }
  eGSConfigSource GetSource() const { return mSource; }

 protected:
  void OnRun() override;

 private:
  PPtr<DataBuffer> mData;
  eGSConfigSource mSource = eGSConfigSourceNone;
};

}  // namespace PlatformLib
