#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "content/TableInfo.h"
#include "jy/core/Config.h"
#include "jy/core/SimpleSyncEvent.h"
#include "jy/core/String.h"
#include "jy/core/Thread.h"
#include "menu/GUIPauseMenuObject.h"
#include "menu/MenuTableGame.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"
#include "shell/GameFlowObject.h"
#include "sound/SfxManager.h"

class cZaruvidMetaGame;
class VXTable;

// The game state in which a table is played. It owns the running table (two
// in local split-screen play, the second stepped on a physics thread of its
// own), the pause menu, the table's configuration, texts and music, and in
// hot-seat play the meta game.
//
//     auto* state = new GameFlowObject_Table();
//     state->setMetaInfo(info, 0, "table.jym", "score.jym");
//     gameFlow.changeTo(state);
//
// A table whose script or models do not hold together fails recoverably:
// addTo fails the change; a table refused while it initialises reports why
// through GetLoadError, does not run, and sends the player back to the menus.
//
// Per frame with two tables: both tables pre-process on the main thread,
// the start event hands the second table's step to the physics thread, the
// main thread steps the first, waits on the done event, then both
// post-process. Only the two steps overlap.
class GameFlowObject_Table : public GameFlowObject, public cMenuTableGame {
 public:
  // Game types: split screen, single play, online multiplay, hot seat 2-4.
  static constexpr std::int32_t kSplitScreen = -1;
  static constexpr std::int32_t kSinglePlay = 0;
  static constexpr std::int32_t kOnlineMultiplay = 1;
  static constexpr std::int32_t kMaxHotseat = 4;
  // Music fades: volume units per second.
  static constexpr float kMusicFadeSpeed = 2.0f;

  GameFlowObject_Table();
  // Stops a physics thread that still runs and releases the tables, however
  // far the object came.
  ~GameFlowObject_Table() override;

  // Called once by the creator before the change. A game type outside -1
  // to 4 is a fatal error.
  void setMetaInfo(const TableInfo& info, std::int32_t type, const Jy::PureString& tableModel,
                   const Jy::PureString& scoreModel);
  void setGameType(std::int32_t type);
  // The creator's meta game for hot-seat play; the object owns it.
  void setMetaGame(cZaruvidMetaGame* metaGame);
  // A new game on the same table or tables. The screens that offer it
  // report the restart themselves.
  void Restart() override;
  // A restart the player asked for without a screen (the pause menu's
  // button, Start after a game over): reported, then Restart.
  void RestartReported();
  // The player leaves the table: the session's exit is reported once, by
  // the first of the program's end (before telemetry's last flush) and the
  // object's destruction.
  void ReportExit();

  bool loadsRecoverably() const override { return true; }
  std::int32_t addTo(Jy::LoadRepository& repository) override;
  void initialize(Jy::UploadRepository& repository) override;
  void upload() override;
  void postInitialize() override;
  void removeFrom() override;
  void destroy() override;
  void process(float dt) override;
  void prerender() override;
  void render() override;
  void onPauseRequest() override;
  void onResolutionChanged() override;

  static GameFlowObject_Table* m_Instance;

  // The table the program was asked to play instead of the menus (the
  // host's --table); empty for the game.
  static void SetRequestedTable(std::string folder) { sRequested = std::move(folder); }
  static const std::string& RequestedTable() { return sRequested; }
  // The state of a table the player starts: "table.jym" and "score.jym",
  // and for hot-seat game types the hot-seat meta game.
  static GameFlowObject_Table* Create(const TableInfo& info, std::int32_t type);
  // The same for the table in the folder (the one holding meta/table.cfg)
  // or the package ("x.jyp" or "x.jyp|"); when it holds no table its change
  // fails with that reason.
  static GameFlowObject_Table* CreateForFolder(const std::string& folder, std::int32_t type = kSinglePlay);
  // Why the last table that could not be played failed, for the program's
  // closing lines; empty when none failed.
  static const std::string& LastLoadError() { return sLastLoadError; }

  // The table events and the scripts' gameplay events read the running
  // game and the table list through these; start-up and every table state
  // install them.
  static void InstallTelemetrySources();
  // ---- what the menus ask (the object is the menus' table game from
  // post-initialisation until it is destroyed)
  std::int32_t GetPlayTableID() const override { return mInfo.contextId; }
  const TableInfo& GetInfo() const { return mInfo; }
  std::int32_t GetGameType() const override { return mGameType; }
  // No booster can be bought in this build: none is ever active.
  bool HasActiveBooster() const override { return false; }
  bool hasActiveBooster() const { return HasActiveBooster(); }
  void ResetBoosters() override {}
  bool HasTable() const override;
  bool IsGameRunning() const override;
  bool IsGameOver() const override;
  bool HasTableGuideSaveData() const override { return !mTGSaveData.IsNull(); }
  // A new reference to the state the table guide stored to bring the game
  // back; null for none.
  PlatformLib::PPtr<PlatformLib::DataBuffer> GetTGSaveData() const { return mTGSaveData; }
  void SetTGSaveData(const PlatformLib::PPtr<PlatformLib::DataBuffer>& data) override { mTGSaveData = data; }
  std::int32_t GetStatsNum() const override;
  std::u16string GetStatName(std::int32_t index) const override;
  std::u16string GetStatValue(std::int32_t index, bool allTime) const override;
  void ResetBookings() override;
  cGUIPauseMenuObject& GetPauseMenu() override { return mPauseMenu; }
  void OpenOperatorMenu() override;
  void SetArmSensitivity(float sensitivity) override;
  void HowToPlayStart() override;
  void HowToPlayPage(std::int32_t page) override;
  void HowToPlayFinish() override;
  sViewportDefinition* GetViewport() override;
  std::int32_t GetInputOrientation() const override;
  bool GetStoredState(DataBufferIOHandler& out) override;
  bool SetStoredState(DataBufferIOHandler& in) override;
  // Both tables take the profile's arcade effects.
  void ApplyProfileSettings() override;
  // Installs the factory through which the menus start table games.
  static void InstallMenuFactory();

  // Why the table does not run (empty when it does).
  const Jy::String& GetLoadError() const { return mLoadError; }
  VXTable* GetTable(std::int32_t index) const {
    return index == 0 ? mTable1 : (index == 1 ? mTable2 : nullptr);
  }
  cZaruvidMetaGame* GetMetaGame() const { return mMetaGame; }
  const Jy::Config& GetTableConfig() const { return mTableConfig; }
  Sfx GetTableMusic() const { return mTableMusic; }
  const SfxInstance& GetMainMusicVoice() const { return mMainVoice; }
  const SfxInstance& GetOverrideVoice(std::int32_t age) const { return mOverrideVoices[age]; }
  bool IsPostInitialized() const { return mPostInitialized; }
  bool IsPhysicsThreadRunning() const { return mThreadStarted; }
  // The seed of the first table's generators (the low bits of the uptime).
  std::uint32_t GetSeed() const { return mSeed; }
  // A replay fixes the seed of the tables started while it plays, so that a
  // recorded game plays the same whatever road led to it; none gives the
  // uptime's back. Tables load off the main thread: the value is atomic.
  static void SetFixedSeed(std::optional<std::uint32_t> seed) {
    sFixedSeed.store(seed ? (kSeedFixed | *seed) : 0, std::memory_order_relaxed);
  }

 private:
  static void physicsThreadWrapper(void* object);
  void physicsThread();
  // One table: created from the record, its assets queued; null with the
  // reason kept when it is refused.
  VXTable* createTable(std::int32_t mode);
  bool initializeTable(VXTable& table, Jy::UploadRepository& repository, bool primary);
  void stepMusic();
  // The operator-menu icons ("OpMenuLayer") follow the first table's mode.
  void syncOperatorMenuLayer(std::int32_t mode);
  // Pause and resume as the pause menu opens and closes (a restart reports
  // itself).
  void raisePauseEvents(bool restarting);
  // A voice fades towards the volume; with stop it ends when it gets there.
  static void fade(const SfxInstance& voice, float target, bool stop);
  static bool playing(const SfxInstance& voice);
  // Stops the physics thread and releases the tables: destroy's end, and
  // the destructor's for an object that never got that far.
  void releaseTables();
  void failTable(const Jy::String& reason);
  // The table's sound folder: a search path of the sound manager while the
  // table loads.
  const Jy::String& soundDirectory() const { return mInfo.sfxPath; }

  TableInfo mInfo;
  PlatformLib::PPtr<PlatformLib::DataBuffer> mTGSaveData;
  Jy::String mTableModel;
  Jy::String mScoreModel;
  std::int32_t mGameType = kSinglePlay;
  VXTable* mTable1 = nullptr;
  VXTable* mTable2 = nullptr;
  Jy::Config mTableConfig;
  Sfx mTableMusic = -1;
  SfxInstance mMainVoice;
  // [0] current, [1] previous, [2] oldest.
  SfxInstance mOverrideVoices[3];
  cGUIPauseMenuObject mPauseMenu;
  cZaruvidMetaGame* mMetaGame = nullptr;
  Jy::SimpleSyncEvent mStartEvent;
  Jy::SimpleSyncEvent mDoneEvent;
  Jy::Thread mPhysicsThread;
  bool mThreadStarted = false;
  bool mQuit = false;
  float mSecondDt = 0.0f;
  float mSecondTimeScale = 1.0f;
  bool mSecondStepped = false;
  bool mPostInitialized = false;
  bool mLeaving = false;
  bool mExitReported = false;
  bool mPauseSeen = false;
  bool mSoundPathAdded = false;
  std::int32_t mOperatorMenuMode = 0;
  std::uint32_t mSeed = 0;
  Jy::String mLoadError;
  static inline std::string sRequested;
  static inline std::string sLastLoadError;
  static constexpr std::uint64_t kSeedFixed = std::uint64_t{1} << 32;
  static inline std::atomic<std::uint64_t> sFixedSeed{0};
};
