#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Delegate.h"
#include "jy/core/String.h"
#include "platformlib/io/DataBuffer.h"
#include "rvn/controller/VXController.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/lights/AllLightController.h"
#include "rvn/operatormenu/hooks/OperatorMenuTable.h"
#include "rvn/operatormenu/hooks/TableOperatorMenu.h"
#include "rvn/runtime/ArcadeFX.h"
#include "rvn/runtime/BallTrackerInterface.h"
#include "rvn/runtime/GameStatistics.h"
#include "rvn/runtime/MechaList.h"
#include "rvn/runtime/OnScreenButtons.h"
#include "rvn/runtime/RVNTweaks.h"
#include "rvn/runtime/StickCheck.h"
#include "rvn/runtime/TableCameras.h"
#include "rvn/runtime/TableGame.h"
#include "rvn/runtime/TableNudge.h"
#include "rvn/runtime/TableScore.h"
#include "rvn/runtime/TableVacuum.h"
#include "rvn/sound/PositionedSound.h"
#include "table/PlayTableOwner.h"
#include "table/TableFactoryInterface.h"
#include "vornix/PermanentStorage.h"
#include "vornix/VXEngine.h"

class AnimationPlayer;
class DotMatrixDevice;
class Event;
class TableLampHost;
class VXBall;
class DataBufferIOHandler;
class HowToPlayInterface;
class PlayTable;
class TableInfo;
class TablePyhicsDescriptor;
namespace Jy {
class FileSystem;
class InputStream;
class UploadRepository;
}  // namespace Jy

// How many play at this table: -1 one of two tables of a split-screen match,
// 0 single play, 1 one local player of a multiplay match, 2 to 4 hot seat.
enum RVNMultiplayerMode : std::int32_t {
  kMultiplayerSplitScreen = -1,
  kMultiplayerSingle = 0,
  kMultiplayerMatch = 1,
  kMultiplayerHotseat2 = 2,
  kMultiplayerHotseat3 = 3,
  kMultiplayerHotseat4 = 4,
};

// Legal state of a game for the records: only rises during a game.
enum RVNLegalState : std::int32_t { kLegalValid = 0, kLegalSlowMotion = 1, kLegalSettings = 2 };

// One entry of the running table's high-score list, as the script reads it.
struct HighScoreEntry {
  VXUcs2 name;
  std::int64_t score = 0;
  bool flag = false;

  HighScoreEntry() = default;
  HighScoreEntry(const Jy::PureUcs2& initials, std::int64_t points, bool flagged)
      : score(points), flag(flagged) {
    name.Set(initials.data, static_cast<std::uint32_t>(initials.length));
  }
};

// Hears each step of the running table's frame named as it begins, in the
// frame's order: a debugging aid, and how the frame's order is seen.
class TableFrameObserver {
 public:
  virtual ~TableFrameObserver() = default;
  virtual void OnFrameStep(const char* step) = 0;
};

// A script object bound to a debug key of the host.
class DebugKeysBase {
 public:
  virtual ~DebugKeysBase() = default;
  virtual void Press() = 0;
};

// A debug key bound to a member function of the running table.
class DebugKeyCallFunction : public DebugKeysBase {
 public:
  explicit DebugKeyCallFunction(Jy::Delegate<void()> function) : mFunction(function) {}
  // Nothing while the delegate has no object.
  void Press() override { mFunction(); }

 private:
  Jy::Delegate<void()> mFunction;
};

// The running table: the script engine of one table's objects fused with its
// host table, its ball tracker and its fixed frame order around the physics
// step.
//
//     VXTable table(&info, kMultiplayerSingle, info.vornixVersion, info.debugVersion, -1);
//     if (!table.IsLoaded()) report(table.GetLoadError());
//     table.AddToLoadRepository(model, digits);   // binds the display first
//     ... the host loads its files ...
//     if (!table.InitializeTable()) report(table.GetLoadError());
//     table.Process(dt);                          // every frame
//     table.ShutdownTable();
//
// The script-only form (capacity, versions, device) runs a script with the
// display layer and no host table: the display layer's tests and tools.
class VXTable : public VXEngine,
                public VXControllerHost,
                public TableFactoryInterface,
                public DotMatrixTable,
                public PositionedSoundTable,
                public PlayTableOwner,
                public OperatorMenuTable {
 public:
  // The key of the display's language code in the string tables.
  static constexpr const char* kLanguageKey = "LANG_LANG";
  static constexpr std::int32_t kObjectCapacity = 10000;
  // The largest table script read (text or binary).
  static constexpr std::int64_t kMaxScriptBytes = 64 * 1024 * 1024;
  // The data version the table saves and commits permanent storage with.
  static constexpr std::int32_t kDataVersion = 44;
  static constexpr float kSlowMotionScale = 0.1f;
  static constexpr float kMinNudge = 0.000001f;
  static constexpr float kSlowMotionRecovery = 0.02f;
  // The right motor's strength for a ball's hard impact.
  static constexpr float kImpactVibration = 0.05f;
  // The lowest float: no game has begun.
  static constexpr float kNoGameStart = -3.4028235e38f;
  // Permanent storage grows past this only for a table that needs more.
  // The per-table objects every valid table script holds (one of the type or
  // of a type derived from it).
  static constexpr const char* kRequiredObjectTypes[] = {
      "StickBarrier", "BallManager",     "CameraManager", "NudgeManager",
      "OperatorMenu", "SettingsHandler", "ScoreBoard",    "TablePyhicsDescriptor"};
  static constexpr std::int32_t kPermanentBufferSize = 65536;
  static constexpr std::int32_t kMaxPermanentBufferSize = 1 << 24;

  // Script-only form.
  VXTable(std::int32_t capacity, std::int32_t frameworkVersion, std::int32_t debugVersion,
          DotMatrixDevice* device);
  // The running table of a catalogued table: builds its host table, finds
  // and parses its script and adds its display layer. A script directory
  // version below 0 takes the table's "version=". Refusals (a mode outside
  // -1..4, no script, a script that does not parse) leave IsLoaded false.
  VXTable(TableInfo* info, RVNMultiplayerMode mode, std::int32_t frameworkVersion, std::int32_t debugVersion,
          std::int32_t scriptDirectoryVersion, Jy::FileSystem* files = nullptr);
  ~VXTable() override;

  bool IsLoaded() const { return mLoaded; }
  // Why the table was refused, or empty.
  const Jy::String& GetLoadError() const { return mLoadError; }

  // ---- script lookup
  // The script directory: VX/N of the platform, then of the common data path
  // (only for N above 0), then VX of either; the first that lists at least
  // one entry, else empty.
  Jy::String GetVXDir();
  // skeleton.bvx, skeleton.dbvx or skeleton_00.py in that directory, the
  // first that exists, else empty.
  Jy::String GetVXFileName();
  // The text reader for ".py", the binary one otherwise.
  bool Parse(const Jy::PureString& name);
  // Parses the table's script, then adds "DotMatrix".
  bool LoadVornix();
  bool LoadScriptText(Jy::InputStream& stream);
  bool LoadScriptBinary(Jy::InputStream& stream);

  // ---- life cycle
  // Binds the device to the display layer, then queues the engine's and the
  // host table's files.
  void AddToLoadRepository(const Jy::PureString& path, const Jy::PureString& name) override;
  // The objects' Initialize, then every display interface is linked.
  void Initialize() override;
  // The whole initialisation of a running table, ending with its Reset.
  // False, with the reason in GetLoadError, for a script that lacks a
  // required object or names a node the table model lacks.
  // uploads, when given, prepares the host's loaded models and physics
  // world (the game flow passes its upload repository).
  bool InitializeTable(Jy::UploadRepository* uploads = nullptr);
  void Reset() override;
  void PreProcess(float dt) override;
  void Process(float dt) override;
  using VXEngine::PostProcess;
  void PostProcess(float dt, bool running);
  // One frame of the table's objects in the fixed order; dt already scaled.
  void ProcessCoreVX(float dt);
  // Writes permanent storage (data version 44) into a buffer sized to what it
  // takes; the committed buffer replaces the kept one only whole.
  bool CommitPermanent();
  // The table's shutdown (its name keeps clear of the engine memory's
  // Shutdown, which releases the blocks at exit).
  void ShutdownTable();

  bool CheckUserFlag(const VXStr& name) override;
  // "<name>_<PLATFORM>" and "_GOD" while god mode is on.
  VXStr GetID() override;
  void Dump() override;
  // Loads a stored state and repaints the display from it.
  bool LoadState(DataBufferIOHandler& handler, bool restoreClock);

  // ---- debug keys
  // Appends the name to the host's debug keys and binds the object to the
  // new number; an empty name binds nothing.
  void CreateDebugKey(DebugKeysBase* object, const Jy::PureString& name);
  void RegisterDebugKey(VXTarget* owner, DebugKeysBase* object, const Jy::PureString& name);
  DebugKeysBase* GetDebugKey(std::int32_t number) const;
  // The number of the first key the script registered (-1 none): what the
  // host's debug key presses.
  std::int32_t GetScriptDebugKey() const { return mScriptDebugKey; }
  // The host's debug key went down in this pass (gamepad record's key 9).
  bool DebugKeyInput() const;

  // ---- state for the host and the script objects
  // The device class's name, from GetPlatform.
  const char* GetPlatformName() const;
  // The device class the table runs on: the phone unless the program runs
  // as the tablet; SetPlatform overrides it (the table setting, tests).
  static constexpr std::int32_t kPhone = 6;
  static constexpr std::int32_t kTablet = 7;
  std::int32_t GetPlatform() const override { return mPlatform != 0 ? mPlatform : DevicePlatform(); }
  void SetPlatform(std::int32_t platform) { mPlatform = platform; }
  void ModifyLegalState(RVNLegalState state);
  RVNLegalState GetLegalState() const { return mLegalState; }
  // Sets the state as it is (a restored state brings its own); a value
  // that is no state counts as changed settings, never as valid. The host
  // hears of a change to a state that does not count.
  void SetLegalState(std::int32_t state);
  float GetTimeScale() const { return mTimeScale; }
  std::int32_t GetTableId() const { return mTableId; }
  std::int32_t GetMultiplayerKind() const { return mMultiplayerKind; }
  // The operator menu's bookkeeping view: the all-time values when set,
  // those since the last reset otherwise.
  bool showAllTime = false;
  std::int32_t GetNumberOfPlayers() const { return mNumberOfPlayers; }
  std::int32_t GetScriptDirectoryVersion() const { return mScriptDirectoryVersion; }
  std::int32_t GetFrameCounter() const { return mFrameCounter; }
  float GetGameStartTime() const { return mGameStartTime; }
  float GetBallCollisionNudgeLimit() const { return mBallCollisionNudgeLimit; }
  void SetBallCollisionNudgeLimit(float limit) { mBallCollisionNudgeLimit = limit; }
  bool IsStarted() const { return mStarted; }
  bool IsCommitPending() const { return mCommitPending; }
  void SetGodMode(bool on) { mGodMode = on; }
  void SetHotseatSaveMode(bool on) { mHotseatSaveMode = on; }
  bool IsHotseatSaveMode() const { return mHotseatSaveMode; }
  void SetDebugPause(bool on) { mDebugPause = on; }
  // Null for none.
  void SetFrameObserver(TableFrameObserver* observer) { mFrameObserver = observer; }
  bool GetDebugPause() const { return mDebugPause; }
  PlayTable* GetHost() const { return host; }
  MechaList& GetMechaList() { return mMechaList; }
  BallTrackerInterface& GetBallTracker() { return *mBallTracker; }
  // Null in the script-only form.
  VXController* GetController() const override { return mController.get(); }
  // Writes the player's flipper sensitivity into the pressure limit of
  // every controller interface that handles a flipper.
  void SetArmSensitivity(float sensitivity);
  // The first stick barrier to initialise; the frame calls it.
  void SetStickBarrier(TableStickBarrier* barrier) {
    if (mStickBarrier == nullptr) mStickBarrier = barrier;
  }
  TableStickBarrier* GetStickBarrier() const { return mStickBarrier; }
  bool IsNudgeRequested() const { return mNudgeRequested; }
  // The first nudge manager to initialise; the frame calls it.
  void SetNudgeHandler(TableNudgeHandler* handler) {
    if (mNudgeHandler == nullptr) mNudgeHandler = handler;
  }
  NudgeGame* GetNudgeGame() const { return mNudgeGame; }
  void SetNudgeGame(NudgeGame* game) { mNudgeGame = game; }
  // Shakes the table sideways by x and forward by y; a push of both below
  // 0.000001 does nothing. Every nudge vibrates the left motor 0.1 s.
  void Nudge(float x, float y);
  // The last push, until the host's shake takes it.
  float GetLastNudgeX() const { return mLastNudge[0]; }
  float GetLastNudgeY() const { return mLastNudge[1]; }
  std::int32_t GetNudgeCount() const { return mNudgeCount; }
  // Replaces the recorder and initialises the new one at once.
  void SetBallTracker(std::unique_ptr<BallTrackerInterface> tracker);
  // The table's catalogue record; null in the script-only form.
  TableInfo* GetTableInfo() const { return mInfo; }

  // ---- ball vacuums
  // Collects every "Porszivo" object, sorts them by priority and
  // initialises each in that order; once, after the objects' Initialize.
  void InitPorszivo();
  // The running frame's vacuum pass: each enabled vacuum in list order until
  // one handles the frame.
  void ProcessPorszivo();
  const Jy::DynamicArray<TableVacuum*>& GetPorszivoList() const { return mPorszivoList; }
  PermanentStorage& GetPermanentStorage() { return mPermanentStorage; }
  // The player's stored blob for this table: read by InitializeTable (the
  // profile's when none was given), replaced by every commit, which also
  // hands it to the profile.
  void SetPermanentBuffer(const PlatformLib::PPtr<PlatformLib::DataBuffer>& buffer) {
    mPermanentBuffer = buffer;
  }
  const PlatformLib::PPtr<PlatformLib::DataBuffer>& GetPermanentBuffer() const { return mPermanentBuffer; }
  std::int32_t GetCommitCount() const { return mCommitCount; }
  GameStatistics& GetGameStatistics() { return mGameStatistics; }

  // ---- display layer
  void SetSubtitles(bool on) override { mSubtitles = on; }
  bool GetSubtitles() const override { return mSubtitles; }
  // The English entry unless the table's display localisation is on and
  // the host has localised texts; the 8-bit form.
  Jy::String GetDMLanguage() override;
  // The current language's code ("LANG_LANG" of its string table, the
  // English one where it has none); the 8-bit form.
  Jy::String GetLanguage();
  DotMatrix* GetDotMatrix() const { return mDotMatrix; }
  // Passes the mode (0 off, 1 and 2 the menu's displays, 3 the display's
  // placement) to the host table; any mode but 0 puts the display large at
  // the layout's place until the menu moves it.
  void SetOperatorMenuMode(std::int32_t mode) override;
  // Where and how large the menu shows the display (sizes 0 off to 3
  // large; position -1 the layout's, 0 to 4 the corners and top centre).
  void SetOperatorMenuSize(std::int32_t size) override;
  void SetOperatorMenuPosition(std::int32_t position) override;
  // The menu holds the display: scripts before framework version 16 count
  // the display's placement mode too.
  static constexpr std::int32_t kPlacementIsMenuBefore = 16;
  bool IsOperatorMenuMode() const;
  // The table reset without the menu seeing it, the game running, the
  // storage committed, then the menu opened.
  void OpenOperatorMenu();
  // In a one-player game of a menu whose settings are not the factory's
  // (and no special game): the host's warning and the game no longer
  // counts for records.
  void OperatorMenuFactorySettingsWarning();
  // The first settings handler to initialise.
  void SetSettingsHandler(TableSettingsHandler* handler) override {
    if (mSettingsHandler == nullptr) mSettingsHandler = handler;
  }
  TableSettingsHandler* GetSettingsHandler() const { return mSettingsHandler; }
  // The settings handler's bookkeeping statistics; none without one.
  std::int32_t GetStatsNum() const {
    return mSettingsHandler != nullptr ? mSettingsHandler->GetStatsNum() : 0;
  }
  std::u16string GetStatName(std::int32_t i) const;
  std::u16string GetStatValue(std::int32_t i, bool allTime) const;
  // The operator menu's values since the last bookkeeping reset start
  // again; nothing without a menu.
  void ResetBookings() {
    if (mOperatorMenu != nullptr) mOperatorMenu->ResetBookings();
  }
  // The display "Event" object registered under the name, or null.
  Event* GetEvent(const VXStr& name) const {
    return mDotMatrix != nullptr ? mDotMatrix->GetEvent(name) : nullptr;
  }
  // The host's camera modes (the HUD and menus set them directly).
  bool SetFixedCameraMode(const Jy::PureString& node, bool immediately) {
    return GetCameraHost().SetFixedCameraMode(node, immediately);
  }
  bool SetSixaxisCameraMode(const Jy::PureString& centre, const Jy::PureString& low,
                            const Jy::PureString& high, const Jy::PureString& lowCamera,
                            const Jy::PureString& highCamera) {
    return GetCameraHost().SetSixaxisCameraMode(centre, low, high, lowCamera, highCamera);
  }
  bool SetSingleBallCameraMode(std::int32_t ball, const Jy::PureString& centre, const Jy::PureString& low,
                               const Jy::PureString& high, const Jy::PureString& lowCamera,
                               const Jy::PureString& highCamera, bool immediately) {
    return GetCameraHost().SetSingleBallCameraMode(ball, centre, low, high, lowCamera, highCamera,
                                                   immediately);
  }
  VXUcs2 AddScore(std::int64_t points, Jy::Fp::Space* node, bool convertMillion) override;
  Jy::Fp::Space* FindScoreNode(const Jy::PureString& name, bool required) override;
  // The first score board to initialise; the frame ends with its popup.
  void SetScoreBoard(TableScore* board) {
    if (mScoreBoard == nullptr) mScoreBoard = board;
  }
  TableScore* GetScoreBoard() const { return mScoreBoard; }
  // The frame's biggest score and where it was made: score boards raise it,
  // the popup at the frame's end shows and clears it.
  std::int64_t frameTopScore = 0;
  Jy::Fp::Space* frameTopNode = nullptr;
  // The mode last set (a reset sets 0).
  std::int32_t GetOperatorMenuMode() const { return mOperatorMenuMode; }
  DotMatrixDevice* GetDevice() const { return mDevice; }
  AllLightController& GetAllLightController() { return mLights; }

  // ---- the game
  // The first game to initialise; the table starts, resets and steps it.
  void SetGame(TableGame* game) {
    if (mGame == nullptr) mGame = game;
  }
  TableGame* GetGame() const { return mGame; }
  // The table's reset, the game's start and the factory-settings warning.
  void Start();
  // The same after a game over, at the table's own data version: an open
  // operator menu ends, the host and the settings handler restart and the
  // ball tracker hears of the game's end.
  void Restart();
  // A new ball from the launcher when none is on the playfield (the debug
  // key "XXXXXX").
  void SoftReset() {
    if (mGame != nullptr) mGame->SoftReset();
  }
  // False while the operator menu is open; otherwise a game runs with a
  // ball moving.
  bool IsActive() const { return !IsOperatorMenuOpen() && mGame != nullptr && mGame->IsActive(); }
  // A game begins: its legal state is valid again and its clock starts.
  void GameBegin();
  // The game's end, single player and hot seat: the host marks the game
  // over and keeps the result. A one-player game under operator settings
  // other than the factory's no longer counts; the score curve ends at the
  // game's duration (0 when no game began).
  void GameEnd(std::uint64_t score, std::int64_t bestOneMinute, std::int32_t scoreSpeed);
  void HotseatGameEnd(std::int32_t players, const std::uint64_t (&scores)[4]);
  bool IsGameOver() const { return mGameOver; }
  const TableGameResult& GetGameResult() const { return mGameResult; }
  std::uint64_t GetScore() const { return mGame != nullptr ? mGame->GetScore() : 0; }
  // What the playable table reads of its running table.
  std::uint64_t ownerScore() const override { return GetScore(); }
  bool ownerOperatorMenuOpen() const override { return IsOperatorMenuMode(); }
  float ownerGameClock() const override { return GetGameClock(); }
  float ownerGameStartTime() const override { return mGameStartTime; }
  // What the host's screen shows of the game.
  void SetScorePS3(std::uint64_t score) { mShownScore = score; }
  void SetNBalls(std::int32_t balls) { mShownBalls = balls; }
  std::uint64_t GetShownScore() const { return mShownScore; }
  std::int32_t GetShownBalls() const { return mShownBalls; }
  // A lost ball's penalty in a multiplayer match, in percent of the score:
  // kept within 0 to 100, so no penalty takes more than the score.
  void SetPenaltyPercentage(std::int32_t percent) {
    mPenaltyPercentage = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
  }
  std::int32_t GetPenaltyPercentage() const { return mPenaltyPercentage; }
  // The operator-menu settings are the factory ones (a table without an
  // operator menu keeps them, and a special game plays as it is set up).
  bool IsFactorySettings() const {
    return mOperatorMenu == nullptr || IsSpecialGame() || mOperatorMenu->IsFactorySettings();
  }
  // The first operator menu to initialise.
  void SetOperatorMenu(TableOperatorMenu* menu) override {
    if (mOperatorMenu == nullptr) mOperatorMenu = menu;
  }
  TableOperatorMenu* GetOperatorMenu() const { return mOperatorMenu; }
  bool IsOperatorMenuOpen() const { return mOperatorMenu != nullptr && mOperatorMenu->IsOpen(); }
  // Hot-seat colours 0 to 3 select the palettes 7, 6, 2 and 0; a colour
  // applied takes the palette out of the table's hands until its reset.
  void SetMultiDotmatrixColor(std::int32_t color);
  // The table script may choose the display's palette: from every reset
  // until a hot-seat player's colour is applied.
  bool CanTableChoosePalette() const { return mTableChoosesPalette; }
  // The kind and player count of the mode; false for a mode outside -1..4.
  bool SetMultiplayerMode(RVNMultiplayerMode mode);

  // The rule tweaks of this table's game.
  RVNTweaks& GetTweaks() { return mTweaks; }
  // What the records ask of the tweaks.
  bool AreHighScoresAllowed() const { return mTweaks.highScoresAllowed; }
  bool IsSpecialGame() const { return mTweaks.specialGame; }
  // The nudge manager's tilt; false without one.
  bool IsTilted() const { return mNudgeHandler != nullptr && mNudgeHandler->IsTilted(); }

  // ---- local high scores
  // Empties the list and appends the profile's local high scores of this
  // table, highest first (each with flag false); the defaults fill a table
  // that has none. Empty without a catalogued table.
  void GetHighScores();
  void AddLocalHighScore(const Jy::PureUcs2& name, std::int64_t score, bool flag) {
    mHighScores.add(HighScoreEntry(name, score, flag));
  }
  const Jy::DynamicArray<HighScoreEntry>& GetHighScoreList() const { return mHighScores; }
  // The table's context id in the catalogue; -1 without one.
  std::int32_t GetContextId() const;
  TableNudgeHandler* GetNudgeHandler() const { return mNudgeHandler; }
  // The kind of game (RVNGameType) and the table's mode (0 invalid, 1
  // normal, 2 autoplay): the host sets them before play.
  std::int32_t GetGameType() const { return mGameType; }
  void SetGameType(std::int32_t type) { mGameType = type; }
  std::int32_t GetTableMode() const { return mTableMode; }
  void SetTableMode(std::int32_t mode) { mTableMode = mode; }
  bool GetGodMode() const { return mGodMode; }
  // The debug speed: the frame brings it back towards 1.
  void SetTimeScale(float scale) { mTimeScale = scale; }
  // The operator menu opened by the script, without the table's reset:
  // the display large at the layout's place, the menu on its first page;
  // nothing for a script without one.
  void StartOpMenu();

  // ---- on-screen buttons
  // Stores the button's record, then hands it to the HUD when one is
  // registered; a component outside the eight is ignored.
  void SetOSBState(std::int32_t component, bool visible, bool enabled, std::int32_t position,
                   const Jy::PureString& texture, const Jy::PureString& disabledTexture);
  const OSBState& GetOSBState(std::int32_t component) const {
    return mOSBStates[component >= 0 && component < kOSBCount ? component : kOSBLaunch];
  }

  // ---- the table guide
  // Opens: the table reset, every tiltable on, the game running, "start".
  void HowToPlayStart();
  // "page" with n, unless that page is shown already.
  void HowToPlayPage(std::int64_t page);
  // The display blanked, then "finish".
  void HowToPlayFinish();

  // ---- stored state (suspend and resume, the debug slot); main thread only
  // Limits of a stored state a table accepts.
  static constexpr std::uint32_t kMaxPhysicsState = 1u << 20;
  static constexpr std::uint32_t kMaxPlayerState = 262144;
  static constexpr std::uint32_t kStoredButtons = 8;
  // Appends the table's stored state at the cursor's position (with the
  // script's hash first when asked). False when anything did not fit: the
  // record is incomplete and must not be kept.
  bool GetStoredState(DataBufferIOHandler& out, bool withHash);
  // Checks the whole record first; only a record that passes resets the
  // table and is applied. False, the table untouched, for a refused one.
  bool SetStoredState(DataBufferIOHandler& in, bool withHash);
  // Why the last record was refused, or empty.
  const Jy::String& GetStoredStateError() const { return mStoredStateError; }

  // ---- balls
  // A ball's index is its slot here and its bit in every 32-bit ball mask.
  static constexpr std::int32_t kMaxBalls = 32;
  // Stores the script ball at its index; a negative index first becomes the
  // lowest free slot. An index outside 0..31, or one another ball holds,
  // refuses the table (false, with the reason in GetLoadError).
  bool RegisterBall(VXBall* ball, std::int64_t& index);
  // The highest registered index plus one; slots between may be empty.
  std::int32_t GetBallCount() const { return mBalls.count; }
  // The ball of that index, or null when none is registered there.
  VXBall* GetBall(std::int64_t index) const {
    return index >= 0 && index < mBalls.count ? mBalls[static_cast<std::int32_t>(index)] : nullptr;
  }
  // Physics balls are made in index order from 0: the balls above the
  // first index without one wait in their slots. The count made so far is
  // the next index to make.
  std::int32_t GetPhysicsBallCount() const { return mPhysicsBalls; }
  void CountPhysicsBall() { ++mPhysicsBalls; }
  // Bit i set while ball i is not captured; the table's reset clears it.
  std::uint32_t GetInGameMask() const { return mInGameMask; }
  void SetBallInGame(std::int64_t index, bool inGame);
  // Refuses the table while it initialises: its objects' own checks. The
  // first reason is the one reported.
  bool RefuseTable(const Jy::PureString& reason) override { return mLoaded ? Refuse(reason) : false; }

  // ---- cameras
  // The first camera manager to initialise; the frame calls it.
  void SetCameraHandler(TableCameraHandler* handler) {
    if (mCameraHandler == nullptr) mCameraHandler = handler;
  }
  TableCameraHandler* GetCameraHandler() const { return mCameraHandler; }
  // The host's views: the host table's, or the one a test put in place.
  TableCameraHost& GetCameraHost() { return mCameraHost != nullptr ? *mCameraHost : *mHostViews; }
  void SetCameraHost(TableCameraHost* views) { mCameraHost = views; }
  // The two tables of a split-screen match.
  bool IsSplitScreen() const { return mMultiplayerKind == -1; }

  // ---- animation players
  // The host's player of the table animation `name` (its file name without
  // ".jya"), queued for loading; null without a host. Called while the
  // objects add their files.
  AnimationPlayer* AddAnimationPlayer(VXTarget* target, const Jy::PureString& name);
  // The same, bound to the ball of that index; null without a host or when
  // no ball of that index is registered.
  AnimationPlayer* AddAnimationBallPlayer(VXTarget* target, const Jy::PureString& name, std::int32_t ball);

  // ---- arcade effects
  // Stores the flags and hands them to every "ArcadeFX" object.
  void SetArcadeFXs(std::uint32_t flags);
  std::uint32_t GetArcadeFXs() const { return mArcadeFxFlags; }
  // What the player's profile asks for; the frame passes a change on.
  void SetArcadeFxRequest(std::uint32_t flags) { mArcadeFxRequest = flags; }
  // The flags the player's profile asks for: ball trails while it shows
  // them, score popups while its popup threshold is above 0.
  static std::uint32_t ProfileArcadeFXs();
  std::uint32_t GetArcadeFxRequest() const { return mArcadeFxRequest; }
  void HandleArcadeFXsChanges() {
    if (mArcadeFxRequest != mArcadeFxFlags) SetArcadeFXs(mArcadeFxRequest);
  }

 private:
  bool AddDotMatrix(bool parsed);
  // The code of "LANG_LANG", in English or in the current language.
  static Jy::String LanguageCode(bool english);
  bool Refuse(const Jy::PureString& reason);
  // The first object of the type (or one derived from it), or null.
  VXTarget* Singleton(const char* typeName);
  // Refuses a script without one of the required per-table objects whose
  // type this build registers.
  bool CheckRequiredObjects();
  // Once, from the first PreProcess of a table that was not restored.
  void FirstProcess();
  void Note(const char* step) const {
    if (mFrameObserver != nullptr) mFrameObserver->OnFrameStep(step);
  }
  Jy::FileSystem& Files() const;
  // Refuses a table whose balls wait for a missing lower index.
  bool CheckBallIndices();

  DotMatrixDevice* mDevice;
  DotMatrix* mDotMatrix = nullptr;
  bool mSubtitles = false;
  std::int32_t mOperatorMenuMode = 0;
  static std::int32_t DevicePlatform();
  // 0: the device's own class.
  std::int32_t mPlatform = 0;
  AllLightController mLights{*this, nullptr};

  std::int32_t mScriptDirectoryVersion = 0;
  std::int32_t mTableId = 0;
  TableInfo* mInfo = nullptr;
  Jy::FileSystem* mFiles = nullptr;
  std::int32_t mMultiplayerKind = 0;
  std::int32_t mNumberOfPlayers = 1;
  float mTimeScale = 1.0f;
  float mGameStartTime = kNoGameStart;
  bool mStarted = false;
  TableFrameObserver* mFrameObserver = nullptr;
  std::unique_ptr<BallTrackerInterface> mBallTracker;
  Jy::DynamicArray<TableVacuum*> mPorszivoList;
  MechaList mMechaList;
  Jy::DynamicArray<DebugKeysBase*> mDebugKeys;
  std::int32_t mScriptDebugKey = -1;
  bool mNudgeRequested = false;
  bool mDebugPause = false;
  bool mCommitPending = false;
  RVNLegalState mLegalState = kLegalValid;
  bool mHotseatSaveMode = false;
  PermanentStorage mPermanentStorage;
  PlatformLib::PPtr<PlatformLib::DataBuffer> mPermanentBuffer;
  std::int32_t mCommitCount = 0;
  std::int32_t mFrameCounter = 0;
  bool mGodMode = false;
  float mBallCollisionNudgeLimit = 1.5f;
  GameStatistics mGameStatistics;
  bool mLoaded = false;
  Jy::String mLoadError;
  Jy::String mIdText;
  std::unique_ptr<PlayTable> mHost;
  // Binds the script's lamps to the host; lives no longer than the host.
  std::unique_ptr<TableLampHost> mLampHost;
  std::unique_ptr<VXController> mController;
  TableNudgeHandler* mNudgeHandler = nullptr;
  TableStickBarrier* mStickBarrier = nullptr;
  NudgeGame* mNudgeGame = nullptr;
  float mLastNudge[2] = {};
  RVNTweaks mTweaks;
  TableOperatorMenu* mOperatorMenu = nullptr;
  TableSettingsHandler* mSettingsHandler = nullptr;
  // The debug key "XXXXXX": SoftReset.
  DebugKeyCallFunction mSoftResetKey{Jy::Delegate<void()>::create<VXTable, &VXTable::SoftReset>(*this)};
  bool mTableChoosesPalette = true;
  Jy::DynamicArray<HighScoreEntry> mHighScores;
  std::int32_t mGameType = 0;
  std::int32_t mTableMode = 0;
  OSBState mOSBStates[kOSBCount];
  HowToPlayInterface* GetHowToPlay();
  static constexpr std::int64_t kNoHowToPlayPage = INT64_MIN;
  std::int64_t mHowToPlayPage = kNoHowToPlayPage;
  // The stored state's version while it is read.
  std::uint32_t mStoredVersion = kDataVersion;
  Jy::String mStoredStateError;
  // Walks the whole record against the data model and this table (its
  // version, script hash, graphics, the host's acceptance of its physics
  // unless it is the table's own); changes nothing of the play.
  bool CheckStoredState(DataBufferIOHandler& in, bool withHash, bool ownRecord);
  // The record's three steps, for a record that passed the check.
  bool LoadHeader(DataBufferIOHandler& in, bool withHash);
  bool LoadPhysicsState(DataBufferIOHandler& in);
  bool LoadTableLogicState(DataBufferIOHandler& in);
  TableGame* mGame = nullptr;
  TableScore* mScoreBoard = nullptr;
  bool mGameOver = false;
  TableGameResult mGameResult;
  std::uint64_t mShownScore = 0;
  std::int32_t mShownBalls = 0;
  std::int32_t mPenaltyPercentage = 0;
  Jy::DynamicArray<VXBall*> mBalls;
  std::uint32_t mInGameMask = 0;
  std::int32_t mPhysicsBalls = 0;
  // No flags were handed out yet: the first frame hands out the request.
  static constexpr std::uint32_t kArcadeFxUnset = 0xFFFFFFFFu;
  std::uint32_t mArcadeFxFlags = kArcadeFxUnset;
  std::uint32_t mArcadeFxRequest = ProfileArcadeFXs();
  std::int32_t mNudgeCount = 0;
  TableCameraHandler* mCameraHandler = nullptr;
  TableCameraHost* mCameraHost = nullptr;
  std::unique_ptr<TableCameraHost> mHostViews;
};

// Refuses the running table with `pattern` formatted with the object's name
// and `what` ("the kicker \"%n\" has no node \"%n\""); nothing without a
// table. The second form finds the table through the object's engine.
void RefuseObject(VXTable* table, const char* pattern, VXTarget* object, const VXStr& what);
void RefuseObject(VXTarget* object, const char* pattern, const VXStr& what);
