/*
 * Runs one game table, or two in split screen, as a game-flow state. Create or CreateForFolder
 * builds it; then addTo, initialize, upload and postInitialize load it in that order, after which
 * process, prerender and render run each frame and destroy tears it down. In split screen the
 * second table steps on its own thread, started in initialize and paired with each frame through
 * mStartEvent and mDoneEvent. failTable keeps the first load error; every later stage then skips
 * its work, and process returns to the main menu. Telemetry sources installed at construction read
 * the running game through m_Instance.
 */
#include "app/flow/GameFlowObject_Table.h"

#include <filesystem>
#include <string>

#include "app/flow/HotSeatMetaGame.h"
#include "content/TableInfoHolder.h"
#include "content/UserProfile.h"
#include "gui/GUI.h"
#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "jy/core/Random.h"
#include "jy/core/Time.h"
#include "jy/render/EffectRecords.h"
#include "jy/render/Graphics.h"
#include "menu/hud/MetaGameInfoLayer.h"
#include "menu/hud/OpMenuModeLayer.h"
#include "rvn/balls/BallManager.h"
#include "rvn/balltracker/BallTracker.h"
#include "rvn/runtime/VXTable.h"
#include "shell/Applet.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"
#include "shell/StringTable.h"
#include "table/Controller.h"
#include "table/MetaGame.h"
#include "table/PlayTable.h"
#include "telemetry/AppEvents.h"
#include "telemetry/GameServerTelemetry.h"
#include "telemetry/GameplayEvents.h"
#include "telemetry/MetricSystem.h"
#include "telemetry/TableGameEvents.h"

// Holds the most recently constructed object, and is cleared only by that object's destructor.
GameFlowObject_Table* GameFlowObject_Table::m_Instance = nullptr;

namespace {

// The menu the table's layers are read from, and the table's own files.
constexpr const char* kPauseMenuConfig = "pause_menu.cfg";
// The race layers over the first and the second table.
constexpr const char* kMetaGameLayers[2] = {"MetaGameLayer1", "MetaGameLayer2"};
constexpr const char* kTableConfig = "table.cfg";
// Registered in addTo with kMusicStyle and played as the main voice in postInitialize.
constexpr const char* kTableMusic = "music.xma";
// The music's sound style (music.xma is registered as a table sound and
// played as music).
constexpr SfxStyle kMusicStyle = 1;

// ---- what the table events and gameplay events read of the running game

VXTable* runningTable() {
  // Null until postInitialize has finished without a load error, and while the first table has no
  // host.
  GameFlowObject_Table* flow = GameFlowObject_Table::m_Instance;
  if (flow == nullptr || !flow->IsPostInitialized() || flow->GetLoadError().length > 0) return nullptr;
  VXTable* table = flow->GetTable(0);
  return table != nullptr && table->GetHost() != nullptr ? table : nullptr;
}

// Returns false only when there is no object at all. Without a running table it fills in only the
// table-info fields and leaves the running fields as the caller set them.
bool runningGameFacts(TableEventSource::sRunning& out) {
  GameFlowObject_Table* flow = GameFlowObject_Table::m_Instance;
  if (flow == nullptr) return false;
  const TableInfo& info = flow->GetInfo();
  out.contextID = info.contextId;
  out.pltID = info.pltId;
  out.gameType = flow->GetGameType();
  out.name = info.name;
  out.directory = info.dataPath;
  VXTable* table = runningTable();
  if (table == nullptr) return true;
  PlayTable& host = *table->GetHost();
  out.tableRunning = true;
  out.gameInProgress = host.gameRunning;
  out.gameOver = host.gameEnded;
  out.hasCompetition = host.competitionHandler.HasCompetition();
  out.resourceOwnerCRC = table->GetResourceOwnerCRC();
  const Jy::DynamicArray<std::uint8_t> report = table->GetResourceOwnerUsageReport();
  // Only a non-empty report is read, so &report[0] is never taken on an empty array.
  if (report.count > 0)
    out.resourceOwnerReport = Jy::PureString(reinterpret_cast<const char*>(&report[0]), report.count);
  return true;
}

// -1 stands for a context id that has no record.
std::int32_t listedPLTID(std::int32_t contextID) {
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(contextID);
  return record.get() != nullptr ? record->GetPLTID() : -1;
}

std::int32_t activeContextID() { return gActiveTableID; }

bool listedStartable(std::int32_t contextID) {
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(contextID);
  return record.get() != nullptr && record->IsStartable();
}

// The display name of the table selected in the menus.
Jy::String activeTableName() {
  const Jy::SharedPointer<cTableInfoBase> record =
      gTableInfoHolder.FindTableInfoPtrByContextID(gActiveTableID);
  return record.get() != nullptr ? record->GetName() : Jy::String();
}

// The table's id, the score, the balls played and the whole seconds since
// the game began; nothing while the game state changes.
bool runningGameValues(cRVNGameplayEvent::sGameValues& values) {
  if (gameFlow.isChanging()) return false;
  VXTable* table = runningTable();
  if (table == nullptr) return false;
  values.tableID = GameFlowObject_Table::m_Instance->GetInfo().pltId;
  values.score = static_cast<std::int64_t>(table->GetScore());
  // ballsPlayed is left unchanged when the game is not a BallManager.
  if (auto* balls = dynamic_cast<BallManager*>(table->GetGame()))
    values.ballsPlayed = static_cast<std::int32_t>(balls->noBalls - balls->BallsLeft);
  const float start = table->GetGameStartTime();
  // A negative start time means the game has not begun and gives 0. Otherwise the fraction is
  // truncated: a clock of 75.9 with a start of 10.2 gives 65.
  values.playSeconds = start < 0.0f ? 0 : static_cast<std::int32_t>(table->GetGameClock() - start);
  return true;
}

}  // namespace

// Every construction installs these again; each one reads m_Instance or the table holder at the
// moment it is called.
void GameFlowObject_Table::InstallTelemetrySources() {
  TableEventSource source;
  source.running = &runningGameFacts;
  source.pltIDOf = &listedPLTID;
  source.activeContextID = &activeContextID;
  source.startable = &listedStartable;
  TableEventSource::Set(source);
  cRVNGameplayEvent::SetGameSource(&runningGameValues);
  cZaruvidPlayStoreEventsEventBase::SetActiveTableNameSource(&activeTableName);
}

GameFlowObject_Table::GameFlowObject_Table() {
  m_Instance = this;
  InstallTelemetrySources();
  // The flag stays set for the object's lifetime and is cleared in the destructor.
  Jy::EffectRecords::siOS8HackEnabled = true;
}

// Tables and the physics thread are released before m_Instance is cleared, so the telemetry
// sources never see a half-released object.
GameFlowObject_Table::~GameFlowObject_Table() {
  releaseTables();
  Jy::EffectRecords::siOS8HackEnabled = false;
  if (m_Instance == this) m_Instance = nullptr;
  if (cMenuTableGame::Current() == this) cMenuTableGame::Install(nullptr);
}

// The game type is written before the presence is chosen. Split screen, single play and online
// play each get their own presence. Any other type in range gets RP_LOCALMULTI and a hot-seat
// metric that carries the type itself as the player number.
void GameFlowObject_Table::setMetaInfo(const TableInfo& info, std::int32_t type,
                                       const Jy::PureString& tableModel, const Jy::PureString& scoreModel) {
  if (type < kSplitScreen || type > kMaxHotseat) JY_FATAL("a table's game type is outside -1 to 4");
  mInfo = info;
  mTableModel = tableModel;
  mScoreModel = scoreModel;
  setGameType(type);
  cZaruvidStartSessionEvent::TriggerForGame();
  const char* presence = "RP_LOCALMULTI";
  if (type == kSplitScreen) {
    presence = "RP_LOCAL_SPLIT";
  } else if (type == kSinglePlay) {
    gMetricSystem.AddMetricEvent(Jy::PureString("Single Play"), "Table", mInfo.name);
    presence = "RP_TABLE";
  } else if (type == kOnlineMultiplay) {
    presence = "RP_ONLINEMULTI";
  } else {
    Jy::String players;
    players.format("%n", type);
    gMetricSystem.AddMetricEvent(Jy::PureString("Local Hotseat"), "Table", mInfo.name, "PlayerNum", players);
  }
  gApplet.SetPresence(Jy::PureString(presence));
  mPauseMenu.gameType = type;
}

// Keeps the member and the global gameType in step.
void GameFlowObject_Table::setGameType(std::int32_t type) {
  mGameType = type;
  gameType = type;
}

// The object owns the meta game: a replaced one is deleted here, and the last one is deleted in
// releaseTables.
void GameFlowObject_Table::setMetaGame(cZaruvidMetaGame* metaGame) {
  delete mMetaGame;
  mMetaGame = metaGame;
}

void GameFlowObject_Table::RestartReported() {
  // Before the tables restart, so that the new game reports the restart.
  cZaruvidRestartTableEvent().Trigger();
  Restart();
}

// The meta game's mode is reset before the tables restart, and the meta game itself restarts after
// them.
void GameFlowObject_Table::Restart() {
  if (mMetaGame != nullptr) mMetaGame->OnInitGameMode();
  if (mTable1 != nullptr) mTable1->Restart();
  if (mTable2 != nullptr) mTable2->Restart();
  if (mMetaGame != nullptr) mMetaGame->Restart();
  mPauseMenu.OnResetTable();
}

// ---------------------------------------------------------------- loading

GameFlowObject_Table* GameFlowObject_Table::Create(const TableInfo& info, std::int32_t type) {
  // The hot-seat meta game is given the address of mTable1, not its value, so it can see the table
  // that addTo creates later.
  auto* state = new GameFlowObject_Table();
  state->setMetaInfo(info, type, Jy::PureString("table.jym"), Jy::PureString("score.jym"));
  if (type >= kMultiplayerHotseat2) state->setMetaGame(new cHotSeatMetaGame(&state->mTable1));
  return state;
}

// Even an unreadable folder returns an object, with its error recorded, so the flow still loads it
// and process then sends the player back to the menus.
GameFlowObject_Table* GameFlowObject_Table::CreateForFolder(const std::string& folder, std::int32_t type) {
  std::error_code code;
  // The engine's file system reads whole paths.
  const std::string root =
      tableRootOf(folder.empty() ? folder : std::filesystem::absolute(folder, code).string());
  TableInfo info;
  Jy::String reason;
  const bool read = readTableInfo(Jy::PureString(root.c_str()), info, nullptr, &reason);
  if (!read) info.dataPath = root.c_str();
  GameFlowObject_Table* state = Create(info, type);
  // Played on its own, not from the menus: N starts the next game.
  state->mPauseMenu.SetShowsGameResults(false);
  if (!read) {
    // The generic reason is used only when readTableInfo gave none.
    if (reason.length == 0)
      reason.format("%n has no readable meta/table.cfg", Jy::PureString(folder.c_str()));
    state->failTable(reason);
  }
  return state;
}

// Only the first reason is kept, and sLastLoadError mirrors that kept reason. The log still shows
// the reason of this particular call.
void GameFlowObject_Table::failTable(const Jy::String& reason) {
  if (mLoadError.length == 0) mLoadError = reason;
  sLastLoadError.assign(mLoadError.data, static_cast<std::size_t>(mLoadError.length));
  JY_LOG(Jy::log, Jy::logError, "the table \"%n\" cannot be played: %n", mInfo.name, reason);
}

// A failed table is still returned, so the caller stores it and releaseTables deletes it; callers
// detect the failure through mLoadError.
VXTable* GameFlowObject_Table::createTable(std::int32_t mode) {
  auto* table = new VXTable(&mInfo, static_cast<RVNMultiplayerMode>(mode),
                            static_cast<std::int32_t>(mInfo.vornixVersion),
                            static_cast<std::int32_t>(mInfo.debugVersion), mInfo.version);
  if (!table->IsLoaded()) {
    failTable(table->GetLoadError());
    return table;
  }
  // A table is outside data: a node or file it lacks fails its load.
  table->GetHost()->recoverable = true;
  table->GetHost()->screen = &mPauseMenu;
  // The trophy's sound and the HUD's notices come from the menu side.
  table->GetHost()->screenHooks = &mPauseMenu;
  // The ball's path is recorded for the tables the server lists.
  InstallBallTracker(*table);
  return table;
}

// Returns 1 when loading stops on an error and 0 otherwise.
std::int32_t GameFlowObject_Table::addTo(Jy::LoadRepository& repository) {
  if (mLoadError.length > 0) return 1;
  mPauseMenu.CreateFrom(Jy::PureString(kPauseMenuConfig));
  // A race states its goal and penalty over each running table.
  if (mMetaGame != nullptr && mMetaGame->IsMultiplayLike()) {
    mPauseMenu.AddGUILayer(new cMetaGameInfoLayer(Jy::PureString(kMetaGameLayers[0]), 2, nullptr, mMetaGame));
    if (mGameType == kSplitScreen)
      mPauseMenu.AddGUILayer(
          new cMetaGameInfoLayer(Jy::PureString(kMetaGameLayers[1]), 3, nullptr, mMetaGame));
  }
  mPauseMenu.addTo(repository);
  loadTableStringTables(mInfo.dataPath);
  // The sound search path stays only for the load: postInitialize or destroy removes it, and
  // mSoundPathAdded tracks whether it is present.
  if (soundDirectory().length > 0) {
    sfxManager.addSearchPath(soundDirectory());
    mSoundPathAdded = true;
  }

  // mTable1 is assigned before the error check, so a table that failed to load is still released
  // later.
  mTable1 = createTable(mGameType);
  if (mLoadError.length > 0) return 1;
  // The meta game's interface reads the table it is made for.
  if (mMetaGame != nullptr) {
    mTable1->GetHost()->metaInterface.reset(mMetaGame->CreateInterface());
    mMetaGame->OnInitGameMode();
  }
  mTable1->AddToLoadRepository(mTableModel, mScoreModel);
  if (mGameType == kSplitScreen) {
    mTable2 = createTable(kSplitScreen);
    if (mLoadError.length > 0) return 1;
    // The second table is linked to the first; initialize then clones it from the first before
    // seeding.
    mTable2->GetHost()->master = mTable1->GetHost();
    mTable2->AddToLoadRepository(mTableModel, mScoreModel);
  }

  Jy::TextFileMessages messages;
  Jy::String config;
  config.format("%n%n", mInfo.metaPath.length > 0 ? mInfo.metaPath : mInfo.dataPath,
                Jy::PureString(kTableConfig));
  // A config that fails to load is destroyed rather than kept half-read; process looks up its "pe"
  // sub-config each frame.
  if (!mTableConfig.eloadFromFile(config, messages)) mTableConfig.destroy();
  mTableMusic = sfxManager.addWave(Jy::PureString(kTableMusic), kMusicStyle, -1);
  return 0;
}

// The seed is applied before InitializeTable and written into the physics random state after it.
// Both tables get the same seed.
bool GameFlowObject_Table::initializeTable(VXTable& table, Jy::UploadRepository& repository, bool primary) {
  table.SetRandomSeed(static_cast<std::int32_t>(mSeed));
  PlayTable& host = *table.GetHost();
  host.primary = primary;
  if (!table.InitializeTable(&repository)) {
    failTable(table.GetLoadError());
    return false;
  }
  host.physicsScene.random.state = mSeed;
  return true;
}

void GameFlowObject_Table::initialize(Jy::UploadRepository& repository) {
  mPauseMenu.initialize(repository);
  if (mTable2 != nullptr) mTable2->GetHost()->cloneFromMasterTable();
  // Headless runs read the virtual clock: the same seed every run. A replay
  // may fix it, so that its game plays the same after any road to it.
  const std::uint64_t fixed = sFixedSeed.load(std::memory_order_relaxed);
  // When the kSeedFixed bit is set, the low 32 bits of the stored value become the seed; otherwise
  // the seed comes from uptime.
  mSeed = (fixed & kSeedFixed) != 0 ? static_cast<std::uint32_t>(fixed)
                                    : static_cast<std::uint32_t>(Jy::BigTime::uptime().value);
  Jy::fastRandom.state = mSeed;
  if (!initializeTable(*mTable1, repository, true)) return;
  if (mTable2 != nullptr) {
    if (!initializeTable(*mTable2, repository, false)) return;
    // mQuit is cleared before the thread starts, so the thread does not exit at its first wake.
    mQuit = false;
    // A return value of 0 means the thread started; only then does releaseTables join it.
    if (mPhysicsThread.create(&GameFlowObject_Table::physicsThreadWrapper, this) == 0) {
      mThreadStarted = true;
    } else {
      failTable(Jy::String("the second table's thread cannot start"));
      return;
    }
  }
  // Reached only when every table initialised and, in split screen, the thread started.
  if (mMetaGame != nullptr) mMetaGame->OnLoadingFinished();
}

void GameFlowObject_Table::upload() {
  if (mLoadError.length > 0) return;
  // Tables are not uploaded without a graphics context; the menu still is.
  if (Jy::GraphicsContext* context = displayManager.mGraphicsContext.get()) {
    for (VXTable* table : {mTable1, mTable2}) {
      if (table != nullptr) table->GetHost()->upload(*context);
    }
  }
  mPauseMenu.upload();
}

// The menu game is installed and mPostInitialized is set even after a load error, so that process
// can leave for the main menu.
void GameFlowObject_Table::postInitialize() {
  mPauseMenu.postInitialize();
  mPostInitialized = true;
  cMenuTableGame::Install(this);
  if (mLoadError.length > 0) return;
  // Effects are paused and then killed before the table music starts.
  sfxManager.pauseAllByType(SfxManager::typeEffects);
  sfxManager.pauseAllByType(SfxManager::typePhysicalEffects);
  sfxManager.killAllByType(SfxManager::typeEffects);
  sfxManager.killAllByType(SfxManager::typePhysicalEffects);
  mMainVoice = sfxManager.playMusic(mTableMusic);

  for (VXTable* table : {mTable1, mTable2}) {
    if (table == nullptr) continue;
    PlayTable& host = *table->GetHost();
    if (!host.postInitialize(false)) {
      failTable(Jy::String(host.loadError() != nullptr ? host.loadError() : "the table cannot be shown"));
      return;
    }
    host.soundsPaused = false;
  }
  if (mSoundPathAdded) {
    sfxManager.removeSearchPath(soundDirectory());
    mSoundPathAdded = false;
  }
  // The HUD draws the first table.
  mPauseMenu.SetTable(mTable1->GetHost(), mMetaGame);
  // The layers are looked up by name. The second table is null outside split screen, so its layer
  // is given no host.
  for (std::int32_t i = 0; i < 2; ++i) {
    VXTable* table = GetTable(i);
    const Jy::SharedPointer<GUI::cGUILayer> layer =
        GUI::gGUI.GetGUILayerByName(Jy::PureString(kMetaGameLayers[i]));
    if (auto* info = dynamic_cast<cMetaGameInfoLayer*>(layer.get()); info != nullptr && table != nullptr)
      info->SetHost(table->GetHost());
  }
  if (mMetaGame != nullptr) mMetaGame->OnTableVisible();
  for (VXTable* table : {mTable1, mTable2}) {
    if (table != nullptr) table->SetArmSensitivity(userProfile.control_armSensitivity());
  }
}

// ---------------------------------------------------------------- the frame

void GameFlowObject_Table::physicsThreadWrapper(void* object) {
  static_cast<GameFlowObject_Table*>(object)->physicsThread();
}

// Each wake steps the second table once. mQuit is checked after the wake, and mSecondStepped is
// read by process only after mDoneEvent.
void GameFlowObject_Table::physicsThread() {
  for (;;) {
    mStartEvent.wait();
    if (mQuit) return;
    mSecondStepped = mTable2->GetHost()->process(mSecondDt, mSecondTimeScale);
    mDoneEvent.signal();
  }
}

void GameFlowObject_Table::process(float dt) {
  if (displayManager.mGlowEnabled) {
    if (Jy::Config* effect = mTableConfig.subConfig(Jy::PureString("pe")))
      displayManager.mGlow.setConfig(*effect);
  }
  if (mPauseMenu.IsActive()) mPauseMenu.process(dt);
  // The restart request is taken every frame and passed to raisePauseEvents, so unpausing through
  // a restart is not reported as a resume.
  const bool restart = mPauseMenu.TakeRestartRequest();
  raisePauseEvents(restart);
  if (restart) RestartReported();
  // A table refused while it initialised cannot be played: back to the
  // menus.
  if (mLoadError.length > 0 && mPostInitialized && !mLeaving && !gameFlow.isChanging()) {
    // mLeaving ensures the change to the main menu is requested only once.
    mLeaving = true;
    mPauseMenu.ChangeToMainMenu();
  }
  if (mLoadError.length == 0 && mPostInitialized && !gameFlow.isChanging()) {
    PlayTable& host1 = *mTable1->GetHost();
    mTable1->PreProcess(dt);
    host1.preProcess(dt);
    const float ts1 = mTable1->GetTimeScale();
    if (mTable2 != nullptr) {
      // The controller points at the second node only while the second table pre-processes or
      // post-processes.
      controller.activeNode = &controller.nodes[1];
      mTable2->PreProcess(dt);
      mTable2->GetHost()->preProcess(dt);
      mSecondDt = dt;
      mSecondTimeScale = mTable2->GetTimeScale();
      controller.activeNode = &controller.nodes[0];
      // The second table's step now runs on the thread, in parallel with the first table's step
      // below.
      mStartEvent.signal();
    } else {
      // With a single table, the sound pitch follows the first table's time scale.
      sfxManager.setZaruvidPitch(ts1);
    }
    const bool stepped1 = host1.process(dt, ts1);
    // Both tables finish stepping before either one post-processes.
    if (mTable2 != nullptr) mDoneEvent.wait();
    host1.postProcess(stepped1, ts1 * dt);
    mTable1->PostProcess(dt, stepped1);
    if (mTable2 != nullptr) {
      controller.activeNode = &controller.nodes[1];
      mTable2->GetHost()->postProcess(mSecondStepped, dt * mSecondTimeScale);
      mTable2->PostProcess(dt, mSecondStepped);
      controller.activeNode = &controller.nodes[0];
    }
    if (mMetaGame != nullptr) {
      if (mMetaGame->IsValid()) {
        mMetaGame->PostProcess(dt, host1.resumeCountdown >= 0);
      } else {
        // A meta game that has become invalid sends the player back to the main menu.
        mPauseMenu.ChangeToMainMenu();
      }
    }
    syncOperatorMenuLayer(host1.operatorMenuMode);
  }
  // Music is stepped every frame whenever a host exists, even with a load error or while the state
  // is changing.
  if (mTable1 != nullptr && mTable1->GetHost() != nullptr) stepMusic();
}

// Acts only when the mode changes; the new mode is remembered even when the layer is missing.
void GameFlowObject_Table::syncOperatorMenuLayer(std::int32_t mode) {
  if (mode == mOperatorMenuMode) return;
  mOperatorMenuMode = mode;
  // The touch icons are there while the menu takes input (open or entering
  // initials); a script's own display needs none.
  const Jy::SharedPointer<GUI::cGUILayer> layer = GUI::gGUI.GetGUILayerByName(Jy::PureString("OpMenuLayer"));
  auto* icons = dynamic_cast<cOpMenuModeLayer*>(layer.get());
  if (icons == nullptr) return;
  if (mode == operatorMenuOpen || mode == operatorMenuInitials) {
    icons->Activate(0);
  } else {
    icons->Deactivate(0);
  }
}

bool GameFlowObject_Table::playing(const SfxInstance& voice) {
  return !voice.isEmpty() && voice->voice.isPlaying();
}

// Records the target volume, the speed and whether the voice stops on reaching the target; an
// empty instance is ignored.
void GameFlowObject_Table::fade(const SfxInstance& voice, float target, bool stop) {
  if (voice.isEmpty()) return;
  voice->targetVolume = target;
  voice->fadeSpeed = kMusicFadeSpeed;
  voice->stopAtTarget = stop;
}

// A request of -1 means the table music: the main voice fades in and the override fades out and
// stops. For any other music, the main voice fades to silence; an override already playing that
// music is kept. Otherwise the old override fades out into slot 1, the previous slot 1 moves to
// slot 2, and the previous slot 2 stops at once. The new voice starts at zero volume and fades in.
void GameFlowObject_Table::stepMusic() {
  if (!sfxManager.isInitialized()) return;
  const std::int32_t request = mTable1->GetHost()->musicRequest;
  const Sfx wanted = request == -1 ? mTableMusic : request;
  SfxInstance& current = mOverrideVoices[0];
  if (wanted == mTableMusic) {
    fade(mMainVoice, 1.0f, false);
    fade(current, 0.0f, true);
    return;
  }
  fade(mMainVoice, 0.0f, false);
  if (playing(current)) {
    if (current->sfx == wanted) return;
    fade(current, 0.0f, true);
    if (!mOverrideVoices[2].isEmpty()) mOverrideVoices[2]->stop();
    mOverrideVoices[2] = std::move(mOverrideVoices[1]);
    mOverrideVoices[1] = std::move(current);
  }
  current = sfxManager.playMusic(wanted);
  // When playMusic gives nothing, current stays empty and the next frame tries again.
  if (!current.isEmpty()) {
    current->volume = 0.0f;
    fade(current, 1.0f, false);
  }
}

void GameFlowObject_Table::prerender() {
  if (mLoadError.length == 0 && mPostInitialized && mPauseMenu.RenderTable()) {
    for (VXTable* table : {mTable1, mTable2}) {
      if (table != nullptr) table->GetHost()->prerender();
    }
  }
  if (mPauseMenu.IsActive()) mPauseMenu.prerender();
}

void GameFlowObject_Table::render() {
  static constexpr std::uint32_t kFullViewport = 0x200;
  static constexpr Jy::ColorRgba4u8 kClearColour{0, 0, 0, 255};
  const std::uint32_t flags = mPauseMenu.GetRenderTargetFlags();
  if (mLoadError.length > 0 || !mPostInitialized || !mPauseMenu.RenderTable()) {
    // The menus draw alone: the HUD draws the table itself.
    clearMainFrameBuffer(kClearColour);
    mPauseMenu.SetRenderTargetFlags(flags);
    mPauseMenu.render();
    return;
  }
  PlayTable& host = *mTable1->GetHost();
  if (Jy::Graphics* graphics = displayManager.mGraphics.get()) graphics->setClearColor(kClearColour);
  host.render(TableRenderTarget::screen);
  if (Jy::Graphics* graphics = displayManager.mGraphics.get())
    graphics->setViewport(0, 0, displayManager.mWidth, displayManager.mHeight);
  // kFullViewport is added only when the host's viewport is not custom.
  mPauseMenu.RenderGUIToPrimary(flags | (host.viewport.custom ? 0u : kFullViewport));
}

void GameFlowObject_Table::onPauseRequest() {
  // The flag is only set here; the table reads it on its own.
  if (mTable1 != nullptr && mTable1->GetHost() != nullptr) mTable1->GetHost()->pauseRequest = true;
}

void GameFlowObject_Table::onResolutionChanged() {
  // The HUD fits the table it draws; a table drawn here is fitted here.
  mPauseMenu.OnResolutionChanged();
  if (mTable1 == nullptr || mTable1->GetHost() == nullptr || !mPauseMenu.RenderTable()) return;
  mTable1->GetHost()->fitViewportToDisplay(controller.activeNode->orientation);
}

// ---------------------------------------------------------------- leaving

void GameFlowObject_Table::removeFrom() {
  for (VXTable* table : {mTable1, mTable2}) {
    if (table != nullptr && table->GetHost() != nullptr) table->GetHost()->removeFrom();
  }
  mPauseMenu.removeFrom();
}

// The thread is stopped first: mQuit is set and the thread is woken so it returns, then joined.
// The second table shuts down before the first, and the meta game, which holds &mTable1, is
// deleted before the tables. The pointers are nulled and the flag cleared, so a second call does
// nothing.
void GameFlowObject_Table::releaseTables() {
  if (mThreadStarted) {
    mQuit = true;
    mStartEvent.signal();
    mPhysicsThread.join();
    mThreadStarted = false;
  }
  for (VXTable* table : {mTable2, mTable1}) {
    if (table != nullptr && table->GetHost() != nullptr) table->ShutdownTable();
  }
  delete mMetaGame;
  mMetaGame = nullptr;
  delete mTable1;
  mTable1 = nullptr;
  delete mTable2;
  mTable2 = nullptr;
}

// Events fire only on transitions. mPauseSeen is updated every frame, including when a restart
// suppresses the resume event.
void GameFlowObject_Table::raisePauseEvents(bool restarting) {
  const bool paused = mPauseMenu.IsTablePaused();
  if (paused && !mPauseSeen) {
    cZaruvidPauseGameEvent().Trigger();
  } else if (!paused && mPauseSeen && !restarting) {
    cZaruvidResumeGameEvent::TriggerForGame();
  }
  mPauseSeen = paused;
}

void GameFlowObject_Table::ReportExit() {
  if (mExitReported) return;
  // The flag lets destroy and any other caller report the exit only once.
  mExitReported = true;
  // Read while the table is still there.
  cZaruvidExitSessionEvent().Trigger();
  gMetricSystem.AddMetricEvent(Jy::PureString("Exit Table"));
}

void GameFlowObject_Table::destroy() {
  ReportExit();
  if (cMenuTableGame::Current() == this) cMenuTableGame::Install(nullptr);
  // Touch play comes back before the layers go.
  syncOperatorMenuLayer(operatorMenuNone);
  // The layers go here, after the operator-menu icons above have been deactivated.
  mPauseMenu.destroy();
  if (mSoundPathAdded) {
    sfxManager.removeSearchPath(soundDirectory());
    mSoundPathAdded = false;
  }
  if (mPostInitialized) {
    // All four voices fade to silence and stop; voices exist only after postInitialize.
    for (SfxInstance* voice : {&mOverrideVoices[0], &mOverrideVoices[1], &mOverrideVoices[2], &mMainVoice})
      fade(*voice, 0.0f, true);
    // The HUD's buttons go with the table.
    controller.viewButtonArea.x0 = -1.0f;
    controller.pauseButtonArea.x0 = -1.0f;
    controller.zeroVibration();
  }
  clearTableStringTables();
  // Also for an object that never showed: its thread and tables go too.
  releaseTables();
}

// ---------------------------------------------------------------- what the menus ask

bool GameFlowObject_Table::HasTable() const { return mTable1 != nullptr && mTable1->GetHost() != nullptr; }

bool GameFlowObject_Table::IsGameRunning() const { return HasTable() && mTable1->GetHost()->gameRunning; }

// Needs only the table, not its host.
bool GameFlowObject_Table::IsGameOver() const { return mTable1 != nullptr && mTable1->IsGameOver(); }

void GameFlowObject_Table::OpenOperatorMenu() {
  if (mTable1 != nullptr) mTable1->OpenOperatorMenu();
}

void GameFlowObject_Table::SetArmSensitivity(float sensitivity) {
  for (VXTable* table : {mTable1, mTable2})
    if (table != nullptr) table->SetArmSensitivity(sensitivity);
}

void GameFlowObject_Table::HowToPlayStart() {
  if (mTable1 != nullptr) mTable1->HowToPlayStart();
}

void GameFlowObject_Table::HowToPlayPage(std::int32_t page) {
  if (mTable1 != nullptr) mTable1->HowToPlayPage(page);
}

void GameFlowObject_Table::HowToPlayFinish() {
  if (mTable1 != nullptr) mTable1->HowToPlayFinish();
}

// Null while there is no table host.
sViewportDefinition* GameFlowObject_Table::GetViewport() {
  return HasTable() ? &mTable1->GetHost()->viewport : nullptr;
}

std::int32_t GameFlowObject_Table::GetInputOrientation() const { return controller.activeNode->orientation; }

std::int32_t GameFlowObject_Table::GetStatsNum() const {
  return mTable1 != nullptr ? mTable1->GetStatsNum() : 0;
}

std::u16string GameFlowObject_Table::GetStatName(std::int32_t index) const {
  return mTable1 != nullptr ? mTable1->GetStatName(index) : std::u16string();
}

std::u16string GameFlowObject_Table::GetStatValue(std::int32_t index, bool allTime) const {
  return mTable1 != nullptr ? mTable1->GetStatValue(index, allTime) : std::u16string();
}

void GameFlowObject_Table::ResetBookings() {
  if (mTable1 != nullptr) mTable1->ResetBookings();
}

// Only the first table's state is saved or restored.
bool GameFlowObject_Table::GetStoredState(DataBufferIOHandler& out) {
  return mTable1 != nullptr && mTable1->GetStoredState(out, false);
}

bool GameFlowObject_Table::SetStoredState(DataBufferIOHandler& in) {
  return mTable1 != nullptr && mTable1->SetStoredState(in, false);
}

void GameFlowObject_Table::ApplyProfileSettings() {
  // The table passes a changed request on in its next frame.
  const std::uint32_t request = VXTable::ProfileArcadeFXs();
  if (mTable1 != nullptr) mTable1->SetArcadeFxRequest(request);
  if (mTable2 != nullptr) mTable2->SetArcadeFxRequest(request);
}

namespace {

// The menus call this through the factory installed below, passing the info and game type on to
// Create.
GameFlowObject* MakeTableGame(const TableInfo& info, std::int32_t type) {
  return GameFlowObject_Table::Create(info, type);
}

}  // namespace

void GameFlowObject_Table::InstallMenuFactory() { cMenuTableGame::SetFactory(&MakeTableGame); }
