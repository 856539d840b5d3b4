#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "platformlib/core/Event.h"

namespace Jy {
class Config;
class FileSystem;
}  // namespace Jy

class cPreviewTableInfo;
class cTournamentInfo;

// A check for a newer catalogue package, run by whoever downloads it. When it
// reports a newer version it hands the package over in memory, or has stored
// it as the cached copy.
class cVODUpdate {
 public:
  virtual ~cVODUpdate() = default;
  virtual bool IsFinished() const = 0;
  virtual bool HasFailed() const = 0;
  // The version the server offered; meaningful once finished without failure.
  virtual std::int32_t GetFoundVersion() const = 0;
  // The downloaded package, when the check keeps it in memory (null and 0
  // when it stored it as the cached copy instead).
  virtual const std::uint8_t* GetData(std::int32_t& length) const {
    length = 0;
    return nullptr;
  }
};

// The holder of the server catalogue package "VODData.jyp": a copy that ships
// with the program and a newer one cached in the library folder. Init loads
// the best copy; Update checks for a newer one every hour and reloads when
// one arrived, announcing every load through `changed`. One global,
// gVODHandler. Main thread only.
class VODHandler {
 public:
  static constexpr const char* kPackageName = "VODData.jyp";
  static constexpr double kCheckIntervalSeconds = 3600.0;
  // Bound of the package's small text files read here.
  static constexpr std::int32_t kMaxTextBytes = 65536;
  // A package file larger than this is damage: it is refused, and what was
  // loaded before (the shipped copy) serves.
  static constexpr std::int64_t kMaxPackageBytes = 64ll << 20;
  // Lines of "dlc_servers.txt" keep this many bytes.
  static constexpr std::int32_t kMaxServerLineBytes = 1024;

  enum class eState : std::int32_t {
    // Before Init.
    Uninitialised,
    // Waiting for the next check.
    Idle,
    // A check runs; Update polls it.
    Updating,
  };

  // Makes the update for the given current version; null when none can be
  // made now (the check is then retried at the next hour).
  using UpdateFactory = cVODUpdate* (*)(std::int32_t currentVersion);

  VODHandler() = default;
  ~VODHandler();
  VODHandler(const VODHandler&) = delete;
  VODHandler& operator=(const VODHandler&) = delete;

  // Defaults from the game configuration, then the shipped package and the
  // cached one (when its version is not lower); the first Update checks at
  // once.
  void Init();
  // One frame: starts the hourly check, or finishes the running one.
  void Update(float dt);

  // The shipped package without a version check, then the cached one.
  void CreateDefault();
  // The cached package in the library folder, with the version check.
  bool TryLoadCached();
  // A package file through the engine's file system; false when it is
  // missing, empty, larger than kMaxPackageBytes or refused.
  bool LoadFromFile(const Jy::PureString& path, bool checkVersion);
  // A package held in memory (from the update), with the version check;
  // nothing for null or empty data.
  bool CreateFromBuffer(const std::uint8_t* bytes, std::int32_t length);
  // Loads the package whose root is `root` ("name.jyp|") through the file
  // system (the engine's when null). With checkVersion a package older than
  // the loaded one is refused; an equal one loads again. False when refused
  // or when it has no "version.txt"; nothing changes then. A loaded package
  // triggers `changed`.
  bool CreateFromFS(const Jy::PureString& root, bool checkVersion, Jy::FileSystem* fileSystem = nullptr);
  // Reads the package's contents: its texts, catalogue entries, consent
  // handlers, settings and servers.
  void CreateData(const Jy::PureString& root, Jy::FileSystem* fileSystem);

  // The catalogue entries of the loaded package, in file order.
  const Jy::DynamicArray<cPreviewTableInfo*>& GetPreviewTables() const { return mPreviewTables; }
  // The table download servers, one per line of "dlc_servers.txt".
  const Jy::DynamicArray<Jy::String>& GetDLCServers() const { return mDLCServers; }
  // The first tournament of the table (a skin's: its base table's) that is
  // on today; null when none.
  cTournamentInfo* GetTournamentOfTable(std::int32_t contextId) const;
  // Takes over a tournament (no package fills the list).
  void AddTournament(cTournamentInfo* tournament);

  void SetUpdateFactory(UpdateFactory factory) { mUpdateFactory = factory; }
  // Where the cached copy lives; Init takes the library folder.
  void SetCachedPackagePath(const Jy::PureString& path) { mCachedPackagePath = path; }

  eState GetState() const { return mState; }
  // -1 before a package loaded.
  std::int32_t GetVersion() const { return mVersion; }
  double GetNextCheckTime() const { return mNextCheckTime; }
  std::int32_t GetLoadCount() const { return mLoadCount; }
  // The game server's address: the package's setting, else the game
  // configuration's.
  const Jy::String& GetRegServerIP() const { return mRegServerIP; }
  const Jy::String& GetGameServerIP() const { return mGameServerIP; }
  const Jy::String& GetStrServerIP() const { return mStrServerIP; }
  std::int32_t GetServerPort() const { return mServerPort; }
  // The current privacy-policy version ("PPVersion", 1 until a package says
  // otherwise): what accepting the policy records in the profile.
  std::int32_t GetPPVersion() const { return mPPVersion; }
  // A package's "PPVersion" sets it; the local tools and tests may too.
  void SetPPVersion(std::int32_t version) { mPPVersion = version; }
  // The start-up tip ("StartTip"); its key is empty while no package has one.
  struct sStartTip {
    std::int32_t stamp = 0;
    std::int32_t quanty = 0;
    Jy::String key;
    Jy::String tipType;
    std::int32_t tableId = -1;
    Jy::String id;
    std::int32_t showToNewUsers = 0;
  };
  const sStartTip& GetStartTip() const { return mStartTip; }
  // The links of the end-user agreement ("EULA").
  struct sEula {
    std::int32_t stamp = 0;
    std::int32_t quanty = 0;
    Jy::String eulaLink;
    Jy::String privacyPolicyLink;
    Jy::String codeOfConductLink;
  };
  const sEula& GetEula() const { return mEula; }
  // As a package would set them (tests).
  void SetEula(const sEula& eula) { mEula = eula; }
  // Where the user manages personal data; empty when the package offers none.
  const Jy::String& GetManageDataURL() const { return mManageDataURL; }
  void SetManageDataURL(const Jy::String& url) { mManageDataURL = url; }
  const Jy::String& GetFacebookActor() const { return mFacebookActor; }
  const Jy::String& GetGameHTTPLink() const { return mGameHTTPLink; }
  const Jy::String& GetGameHTTPIcon() const { return mGameHTTPIcon; }
  std::int32_t GetAppVersion() const { return mAppVersion; }
  std::int32_t GetGameVersion() const { return mGameVersion; }
  std::uint32_t GetOldGameServerIP() const { return mOldGameServerIP; }
  std::uint32_t GetOldGameServerPort() const { return mOldGameServerPort; }

  PlatformLib::Event<void()> changed;

 private:
  void applySettings(const Jy::PureString& root, Jy::FileSystem* fileSystem);
  void applyStartTip(const Jy::Config& config);
  void applyEula(const Jy::Config& config);
  void readCatalogue(const Jy::PureString& root, Jy::FileSystem* fileSystem);
  void readServers(const Jy::PureString& root, Jy::FileSystem* fileSystem);
  void destroyPreviewTables();
  void finishUpdate();

  eState mState = eState::Uninitialised;
  std::int32_t mVersion = -1;
  double mNextCheckTime = 0.0;
  std::int32_t mLoadCount = 0;
  Jy::String mCachedPackagePath;
  Jy::String mRegServerIP;
  Jy::String mGameServerIP;
  Jy::String mStrServerIP;
  std::int32_t mServerPort = 0;
  std::int32_t mPPVersion = 1;
  sStartTip mStartTip;
  sEula mEula;
  Jy::String mManageDataURL;
  Jy::String mFacebookActor;
  Jy::String mGameHTTPLink;
  Jy::String mGameHTTPIcon;
  std::int32_t mAppVersion = 1;
  std::int32_t mGameVersion = 56;
  std::uint32_t mOldGameServerIP = 0;
  std::uint32_t mOldGameServerPort = 0;
  Jy::DynamicArray<cPreviewTableInfo*> mPreviewTables;
  Jy::DynamicArray<cTournamentInfo*> mTournaments;
  Jy::DynamicArray<Jy::String> mDLCServers;
  UpdateFactory mUpdateFactory = nullptr;
  cVODUpdate* mUpdate = nullptr;
};

extern VODHandler gVODHandler;
