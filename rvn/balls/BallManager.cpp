/*
 * Runs a pinball game for one to four hot-seat players on top of the running table, and is the
 * score display's source. The table drives it through InitialReset, Start and a per-frame Process.
 * The script drives it through slots: startGame, ballout, balloutFinished and gameOverPrepared. A
 * drained ball either ends up with the launcher, the ball saver or a multiball, or it reaches
 * EndOfBall. EndOfBall sets PlayerChange, and the next Process turns that into a new ball, a new
 * player or PrepareGameOver. Each player's table state is kept in mStates, and the display lines
 * live in the mPointsText family that SetupTXT rebuilds.
 */
#include "rvn/balls/BallManager.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>

#include "rvn/balls/BallManagerInterface.h"
#include "rvn/balls/DrainHandlers.h"
#include "rvn/balls/LauncherBase.h"
#include "rvn/balls/VXBall.h"
#include "rvn/dotmatrix/DMInterface.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "rvn/sensor/VXSensor.h"
#include "rvn/tilt/NudgeManager.h"
#include "table/PlayTable.h"
#include "table/physics/Ball.h"
#include "telemetry/TelemetryHandler.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/Tiltable.h"
#include "vornix/VXEnumPVP.h"
#include "vornix/VXInterface.h"
#include "vornix/VXResource.h"
#include "vornix/stock/Replicators.h"
#include "vornix/stock/StockText.h"

namespace {

using DotmatrixPositionPVP = VXEnumPVP<DotmatrixPositionList, std::int32_t>;

// "<text><separator><number>", as the display's lines read.
VXUcs2 NumberedText(const VXUcs2& text, const char* separator, std::int64_t number) {
  // Example: separator " " and number 2 give " 2", so n is 2; the result is text followed by those
  // two characters.
  char digits[32];
  const int n = std::snprintf(digits, sizeof digits, "%s%lld", separator, static_cast<long long>(number));
  // A failed snprintf returns a negative count, which becomes an empty tail so the text is
  // returned alone.
  const auto tail = static_cast<std::uint32_t>(n > 0 ? n : 0);
  VXUcs2 joined;
  std::uint16_t* out = joined.GetBuffer(static_cast<std::uint32_t>(text.length) + tail);
  for (std::int32_t i = 0; i < text.length; ++i) out[i] = text.data[i];
  for (std::uint32_t i = 0; i < tail; ++i)
    out[text.length + static_cast<std::int32_t>(i)] = static_cast<std::uint8_t>(digits[i]);
  return joined;
}

// A running copy of a line's template that stays until it is removed.
VXPtr<MsgBase> LineOf(Message* message) {
  if (message == nullptr) return VXPtr<MsgBase>();
  // A null message gives an empty pointer, and every caller tests the pointer before adding or
  // writing the line.
  VXPtr<MsgBase> line = message->GetMsg(nullptr, nullptr, VXUcs2());
  // Clearing the timer detaches any timer the template's line carries.
  if (line) line->Timer = VXPtr<TimerBase>();
  return line;
}

// A float to 32 bits toward zero, saturated; NaN gives 0.
std::int32_t Truncated32(float value) {
  // Only NaN compares unequal to itself.
  if (!(value == value)) return 0;
  // 2147483647.0f rounds to 2^31, so this test catches every float too large for int32. Example:
  // 3.9f gives 3 and -3.9f gives -3.
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace

VXStr DotmatrixPositionList::GetLabel(std::uint32_t index) {
  static const char* const kLabels[kCount] = {"TopLeft", "TopCenter", "TopRight", "BottomLeft",
                                              "BottomRight"};
  // The index must be below kCount, the size of the label table; nothing here checks it.
  return VXStr::Ref(kLabels[index]);
}

// Registers the script-visible properties with their defaults, the slots the script calls, and the
// signals. Each signal id lands in a static s-field, which stays -1 until this runs.
void BallManager::DescribeType(VXTypeBuilder<BallManager>& type) {
  using M = BallManager;
  type.Name("BallManager");
  type.Property<&M::LegalState>("LegalState", VX_PROVIDER(VXIntPVP, 0));
  type.Property<&M::DotmatrixVisible>("DotmatrixVisible", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&M::BallCollisionNudgeLimit>("BallCollisionNudgeLimit", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&M::BallsLeft>("BallsLeft", VX_PROVIDER(VXIntPVP, 0));
  type.Property<&M::Players>("Players", VX_PROVIDER(VXIntPVP, 0));
  type.Property<&M::Player>("Player", VX_PROVIDER(VXIntPVP, 0));
  type.Property<&M::Run>("Run", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&M::Spec>("Spec", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&M::PlayerChange>("PlayerChange", VX_PROVIDER(VXIntPVP, 0));
  type.Property<&M::ActualyCalculatedBallsLeftOnThePlayfiled>("ActualyCalculatedBallsLeftOnThePlayfiled",
                                                              VX_PROVIDER(VXIntPVP, kNotCalculated));
  type.Property<&M::BalloutAt>("BalloutAt", VX_PROVIDER(VXIntPVP, 0));
  type.Property<&M::ScoreDisplaySetup, &M::SetScoreDisplaySetupProperty>(
      "ScoreDisplaySetup", VX_PROVIDER(VXObjectPVPScoreDisplaySetup, nullptr));
  type.Property<&M::ballsContactCalculation>("ballsContactCalculation", VX_PROVIDER(VXBoolPVP, false),
                                             VXPropertyDesc::kSaved, 14);
  type.Property<&M::dotmatrixDefaultPosition>("dotmatrixDefaultPosition",
                                              VX_PROVIDER(DotmatrixPositionPVP, 0));
  type.Property<&M::noBalls>("noBalls", VX_PROVIDER(VXInt64PVP, 3));
  type.Property<&M::DMI, &M::SetDMIProperty>("DMI", VX_PROVIDER(VXObjectPVPDMInterface, nullptr));
  type.Property<&M::replayValue>("replayValue", VX_PROVIDER(VXInt64PVP, 0));
  type.Property<&M::DefaultScoreDisplaySetup>("DefaultScoreDisplaySetup",
                                              VX_PROVIDER(VXObjectPVPScoreDisplaySetup, nullptr));
  type.Slot<&M::Onballout>("ballout");
  type.Slot<&M::OnstartGame>("startGame");
  type.Slot<&M::OndebugBallReset>("debugBallReset");
  type.Slot<&M::OnballoutFinished>("balloutFinished");
  type.Slot<&M::OnpenaltyFinished>("penaltyFinished");
  type.Slot<&M::OnsetBallPerGame>("setBallPerGame");
  type.Slot<&M::OngameOverPrepared>("gameOverPrepared");
  type.Slot<&M::OnsetBallsContactCalculation>("setBallsContactCalculation");
  // Raise looks signals up by these ids, so each one is registered exactly once here.
  sPenalty = type.Signal<std::int64_t>("penalty");
  sStartBallOutGame = type.Signal<VXVoid>("startBallOutGame");
  sManualLaunchNeed = type.Signal<VXVoid>("manualLaunchNeed");
  sGameOver = type.Signal<VXVoid>("gameOver");
  sStartStartGameGame = type.Signal<VXVoid>("StartStartGameGame");
  sNetworkWaitingMessage = type.Signal<VXVoid>("networkWaitingMessage");
  sAutoLaunchNeed = type.Signal<VXVoid>("autoLaunchNeed");
  sHideBall = type.Signal<std::int64_t>("hideBall");
  sBallsLeftOnThePlayfield = type.Signal<std::int64_t>("ballsLeftOnThePlayfield");
  sPlayerSelected = type.Signal<std::int64_t>("playerSelected");
  sShutdownSequenceInitiated = type.Signal<VXVoid>("shutdownSequenceInitiated");
  sPrepareGameOver = type.Signal<VXVoid>("prepareGameOver");
  sRESET = type.Signal<VXVoid>("RESET");
  sPIPConfigChanged = type.Signal<std::int64_t>("PIP_Config_Changed");
}

// ---------------------------------------------------------------- set-up

void BallManager::PreInitialize() {
  // Remembers the script's setting so that Reset can put it back after setBallsContactCalculation
  // changes it.
  mInitialContactCalculation = ballsContactCalculation;
  mTable = dynamic_cast<VXTable*>(GetEngine());
  VXTypeManager& types = GetEngine()->GetTypeManager();
  // The singletons are found by type name; each static_cast relies on the registry holding an
  // object of that type under that name.
  mLauncher = static_cast<LauncherBase*>(types.GetSingleton(VXStr::Ref("LauncherBase")));
  mScoreBoard = static_cast<ScoreBoard*>(types.GetSingleton(VXStr::Ref("ScoreBoard")));
  mNudge = static_cast<NudgeManager*>(types.GetSingleton(VXStr::Ref("NudgeManager")));
  mStates.Clear();
  CollectDrainHandlers();
  VXTypeManager::VXMultiMapIterator facades = types.GetIterator(VXStr::Ref("BallManagerInterface"));
  VXTarget* facade = nullptr;
  while (facades.GetNext(facade)) static_cast<BallManagerInterface*>(facade)->SetBallManager(this);
  // Without a running table nothing is refused and the ball manager is not installed as its game.
  if (mTable == nullptr) return;
  // Checks in order, so a table missing both a launcher and a score board names only the launcher.
  const char* missing = mLauncher == nullptr     ? "a launcher"
                        : mScoreBoard == nullptr ? "a score board"
                        : mNudge == nullptr      ? "a nudge manager"
                                                 : nullptr;
  if (missing != nullptr) {
    Jy::String reason;
    reason.format("the table's ball manager \"%n\" has no %n", GetName(), missing);
    mTable->RefuseTable(reason);
    return;
  }
  // Installed as game and nudge game only once all three singletons exist.
  mTable->SetGame(this);
  mTable->SetNudgeGame(this);
}

void BallManager::PostInitialize() {
  // Set before SetScoreDisplaySetup, so every later DMI or ScoreDisplaySetup property change
  // rebuilds the lines too.
  mInitialized = true;
  SetScoreDisplaySetup(DefaultScoreDisplaySetup);
}

void BallManager::CollectDrainHandlers() {
  mDrainHandlers.removeAll();
  VXTypeManager::VXMultiMapIterator handlers =
      GetEngine()->GetTypeManager().GetIterator(VXStr::Ref("BalloutBase"));
  VXTarget* handler = nullptr;
  while (handlers.GetNext(handler)) mDrainHandlers.add(static_cast<BalloutBase*>(handler));
  struct HighestFirst {
    std::int32_t compare(BalloutBase* a, BalloutBase* b) const {
      const std::int32_t pa = a->GetBPriority();
      const std::int32_t pb = b->GetBPriority();
      // A negative result puts a first. Example: priorities 1, 5, 3 sort to 5, 3, 1.
      return pa == pb ? 0 : (pa > pb ? -1 : 1);
    }
  };
  // quickSort takes an inclusive range, so zero or one handler skips it.
  if (mDrainHandlers.count > 1) mDrainHandlers.quickSort(0, mDrainHandlers.count - 1, HighestFirst());
}

void BallManager::Reset() {
  Run = false;
  BalloutAt = 0;
  BallsLeft = 0;
  // Players, Player and the stored states stay; only the stored scores are cleared.
  ballsContactCalculation = mInitialContactCalculation;
  mStates.ClearScores();
}

void BallManager::Load(DataBufferIOHandler& handler, std::uint32_t saveVersion) {
  VXTarget::Load(handler, saveVersion);
  // Players may be 0 to 4. Player must be 0 to 3 and below Players unless Players is 0. Example:
  // Players 2 with Player 3 fails.
  const bool players = Players >= 0 && Players <= kMaxPlayers;
  const bool player = Player >= 0 && Player < kMaxPlayers && (Players == 0 || Player < Players);
  if (players && player) return;
  // The load is marked short and the game is stopped with no players.
  handler.MarkShort();
  Players = 0;
  Player = 0;
  Run = false;
}

void BallManager::InitialReset() {
  if (mTable != nullptr && mTable->GetHost() != nullptr) mTable->GetHost()->dotMatrixVisible = true;
  if (DMI != nullptr) DMI->Clear();
  HideEveryBall();
  // -1 means no player change is pending, so Process skips its turn logic.
  PlayerChange = -1;
  // From here Process compares the host's PIP mode each frame. Before this first reset it stays -1
  // and no PIP change is raised.
  mSeenPipMode = HostPipMode();
  // Limit and Reached belong to ExtraBallHandler; every game starts with the per-ball extra limit
  // and none reached.
  Limit = static_cast<std::int32_t>(ExtraPerBall);
  Reached = 0;
  SetScoreDisplaySetup(DefaultScoreDisplaySetup);
  if (mLauncher != nullptr) mLauncher->Initialize();
  if (mTable != nullptr && mTable->GetMultiplayerKind() != 0) Raise(sNetworkWaitingMessage);
}

void BallManager::Start() {
  Run = true;
  // The flippers and kickers wait for a game: switched off before the
  // table hears it has started, so that a script starting its game at once
  // from that signal gets them switched on again.
  if (mNudge != nullptr) {
    for (Tiltable* tiltable : mNudge->GetTiltables()) tiltable->TiltDisable();
  }
  Raise(sStartStartGameGame);
  if (mTable != nullptr && mTable->GetCameraHandler() != nullptr) mTable->GetCameraHandler()->Start();
}

// ---------------------------------------------------------------- the game

bool BallManager::LocalGame() const { return mTable == nullptr || mTable->GetMultiplayerKind() == 0; }

bool BallManager::IsTilted() const { return mNudge != nullptr && mNudge->IsTilted(); }

void BallManager::HideEveryBall() {
  if (mTable == nullptr) return;
  for (std::int64_t i = 0; i < mTable->GetBallCount(); ++i) {
    if (mTable->GetBall(i) != nullptr) Raise(sHideBall, i);
  }
}

void BallManager::OnstartGame(const std::int64_t& players) {
  if (mNudge != nullptr) {
    // Undoes Start's TiltDisable now that a game really begins.
    for (Tiltable* tiltable : mNudge->GetTiltables()) tiltable->TiltEnable();
  }
  const std::int32_t hotseat = mTable != nullptr ? mTable->GetNumberOfPlayers() : 0;
  // The script's count is a 32-bit one, cut before it is bounded; four
  // players at most have a place for their state.
  Players = hotseat > 0 ? hotseat : std::clamp(static_cast<std::int32_t>(players), 1, kMaxPlayers);
  // noBalls is 64-bit and is narrowed here.
  BallsLeft = static_cast<std::int32_t>(noBalls);
  // Cleared before StoreState, so player 0's state is the only one when CopyFirst spreads it.
  mStates.Clear();
  SetupTXT();
  StartSignal::StartAll(*GetEngine());
  if (mTable != nullptr && mTable->GetDotMatrix() != nullptr) mTable->GetDotMatrix()->EnablePriorityCheck();
  // Every hot-seat player begins from the same table.
  if (Players >= 2) {
    StoreState(0, true);
    mStates.CopyFirst(Players);
  }
  if (mScoreBoard != nullptr) mScoreBoard->StartScoreLog();
  if (mTable != nullptr) {
    mTable->GameBegin();
    // Only a local game with one hot-seat player and altered settings changes the legal state.
    if (LocalGame() && hotseat == 1 && !mTable->IsFactorySettings()) mTable->ModifyLegalState(kLegalSettings);
  }
  // Comes last, so the player and ball lines show the first player's first ball.
  SelectPlayer(0);
}

void BallManager::SelectPlayer(std::int32_t player) {
  Player = player;
  if (mPlayersText) mPlayersText->SetText(PlayersText());
  Raise(sPlayerSelected, static_cast<std::int64_t>(player));
  if (mBallsText) {
    // Unlike a rebuild, a selection always names a ball.
    const auto ball = static_cast<std::int32_t>(static_cast<std::uint32_t>(noBalls) -
                                                static_cast<std::uint32_t>(BallsLeft) + 1u);
    mBallsText->SetText(NumberedText(KeyText("BALL"), " ", ball < 0 ? 0 : ball));
  }
  ShowPlayerColour();
}

void BallManager::ShowPlayerColour() {
  if (mTable != nullptr && mTable->GetNumberOfPlayers() > 1) mTable->SetMultiDotmatrixColor(Player);
}

std::int32_t BallManager::HostPipMode() const {
  return mTable != nullptr ? mTable->GetCameraHost().PipMode() : -1;
}

void BallManager::Process(float dt) {
  // The player changed the picture-in-picture setting (the HUD layout).
  if (mSeenPipMode != -1) {
    const std::int32_t mode = HostPipMode();
    if (mode != mSeenPipMode) {
      mSeenPipMode = mode;
      Raise(sPIPConfigChanged, static_cast<std::int64_t>(mode));
    }
  }
  // Onballout's count lives only until the next frame; after that GetBallsLeftOnThePlayfield
  // counts afresh.
  ActualyCalculatedBallsLeftOnThePlayfiled = kNotCalculated;
  if (!Run) {
    // While no game runs, the table is asked to start every frame, unless a game over stands in a
    // game of multiplayer kind other than 1.
    if (mTable != nullptr && (mTable->GetMultiplayerKind() == 1 || !mTable->IsGameOver())) mTable->Start();
  } else {
    // Engine versions below 4 always get contact signals, whatever the setting.
    if (ballsContactCalculation || GetEngine()->GetEngineVersion() < 4) RaiseBallContacts();
    if (mLauncher != nullptr) mLauncher->Process(dt);
    UpdateScoreTexts();
    if (mTable != nullptr) {
      // A Player past Players reports 0 rather than the live score.
      mTable->SetScorePS3(Player < Players ? GetScore() : 0);
      mTable->SetNBalls(BallsLeft);
    }
  }
  // EndOfBall sets PlayerChange to 1; the ball's end is handled here on the next frame, not in the
  // script's call.
  if (PlayerChange < 0) return;
  PlayerChange = -1;
  if (Players < 2) {
    // A networked one-player game counts its balls in EndOfBall and only refreshes the lines here.
    if (!LocalGame()) return SelectPlayer(Player);
    // Example: with noBalls 3, the third lost ball brings BallsLeft to 0 and ends the game.
    if (--BallsLeft <= 0) return PrepareGameOver();
  } else {
    // Stores the player who just lost a ball before the next player's state replaces the table's.
    StoreState(Player, true);
    if (++Player >= Players) {
      // Example: with 2 players and 3 balls, turns go P1, P2, P1, P2, P1, P2. On P2's third ball
      // Player wraps, BallsLeft reaches 0, and Player is set back to the last player for game
      // over.
      if (--BallsLeft == 0) {
        Player = Players - 1;
        return PrepareGameOver();
      }
      Player = 0;
    }
    RestoreState(Player, true);
    VXTypeManager::VXMultiMapIterator handlers =
        GetEngine()->GetTypeManager().GetIterator(VXStr::Ref("HotSeatHandler"));
    VXTarget* handler = nullptr;
    while (handlers.GetNext(handler)) static_cast<HotSeatHandler*>(handler)->RaiseLoaded();
    SetupTXT();
  }
  SelectPlayer(Player);
}

void BallManager::RaiseBallContacts() {
  if (mTable == nullptr) return;
  // From engine version 13 the contact carries the normal speed; earlier versions get 0.
  const bool withSpeed = GetEngine()->GetEngineVersion() >= 13;
  for (std::int64_t i = 0; i < mTable->GetBallCount(); ++i) {
    VXBall* ball = mTable->GetBall(i);
    if (ball == nullptr || !ball->IsBallContactConnected()) continue;
    const Physics::Ball* physics = ball->GetPhysicsBall();
    if (physics == nullptr) continue;
    // Each contact the physics ball recorded is raised on that ball as one sBallContact signal.
    for (const Physics::BallContact& recorded : physics->ballContacts) {
      Physics::Contact contact;
      contact.ball = recorded.other;
      contact.normal = recorded.normal;
      contact.distanceSq = recorded.distanceSq;
      contact.normalSpeed = withSpeed ? recorded.normalSpeed : 0.0f;
      ball->Raise(VXBall::sBallContact, contact);
    }
  }
}

void BallManager::Onballout(const std::int64_t& ball) {
  // The tracker hears of every drain, even when no game runs.
  if (mTable != nullptr) mTable->GetBallTracker().OnBallout(mTable->GetBall(ball));
  // A negative ball skips the hide and the count signal, but still counts as a drain below.
  if (ball >= 0) Raise(sHideBall, ball);
  if (!Run) return;
  BallSaverBase* saver = mLauncher != nullptr ? mLauncher->GetBallSaver() : nullptr;
  // The saver only acts when the table is not tilted. A saved ball is relaunched and nothing else
  // happens.
  if (!IsTilted() && saver != nullptr && saver->Save()) {
    Raise(sAutoLaunchNeed);
    return;
  }
  // The drained ball is subtracted once. The result is cached so that every query in this frame
  // agrees with the signal.
  const std::int32_t left = GetBallsLeftOnThePlayfield() - 1;
  ActualyCalculatedBallsLeftOnThePlayfiled = left;
  if (ball >= 0) Raise(sBallsLeftOnThePlayfield, static_cast<std::int64_t>(left));
  // A local game with no balls left is already ending; the cache is dropped and the drain has no
  // further effect.
  if (BallsLeft == 0 && LocalGame()) {
    ActualyCalculatedBallsLeftOnThePlayfiled = kNotCalculated;
    return;
  }
  // Example: with BalloutAt 0 and three balls in play, the first two drains give left 2 and then 1
  // and return here; the last gives 0 and goes on.
  if (left > BalloutAt) return;  // a multiball goes on
  // Drain handlers are triggered highest priority first.
  for (BalloutBase* handler : mDrainHandlers) handler->TriggerBallout();
  if (!LocalGame()) {
    // An earned extra ball skips the penalty.
    if (Reached > 0) return OnpenaltyFinished();
    const auto percent = static_cast<float>(mTable != nullptr ? mTable->GetPenaltyPercentage() : 0);
    // Example: score 200000 at 10 percent gives 20000, subtracted from the score and carried by
    // the signal. The script's penaltyFinished answer leads on.
    const auto penalty = static_cast<std::uint64_t>(static_cast<float>(GetScore()) / 100.0f * percent);
    if (mScoreBoard != nullptr) mScoreBoard->Score -= static_cast<std::int64_t>(penalty);
    Raise(sPenalty, static_cast<std::int64_t>(penalty));
    return;
  }
  RVNTweaks* tweaks = mTable != nullptr ? &mTable->GetTweaks() : nullptr;
  if (tweaks != nullptr) tweaks->OnBalloutStarted();
  // A tilt ends the ball at once, skipping the script's sequence, unless a special tilted end
  // applies whose type is not 1.
  if (IsTilted() && (tweaks == nullptr || !tweaks->specialEndTilted || tweaks->specialGameEnd.type == 1)) {
    mNudge->FullReset();
    EndOfBall();
  } else if (tweaks != nullptr && tweaks->skipEndOfBallSequence) {
    EndOfBall();
  } else {
    // The script's end-of-ball sequence answers balloutFinished, which reaches EndOfBall.
    Raise(sStartBallOutGame);
  }
}

void BallManager::OnpenaltyFinished() {
  // Without a tilt the script still plays the end-of-ball sequence after the penalty.
  if (!IsTilted()) {
    Raise(sStartBallOutGame);
    return;
  }
  mNudge->FullReset();
  EndOfBall();
}

void BallManager::EndOfBall() {
  // A special game end reached during the ball ends the game now.
  if (mTable != nullptr) mTable->GetTweaks().OnBalloutFinished();
  if (Run) {
    // The same player shoots again; nothing else hears of it.
    if (Reached > 0) {
      // UsingExtra is ExtraBallHandler's; the ball count and player stay as they are.
      UsingExtra();
      return;
    }
    // A local game counts its balls in Process instead.
    if (!LocalGame()) --BallsLeft;
    PlayerChange = 1;
  }
  // Telemetry hears of every lost ball, also when no game runs, but not of an extra ball.
  PlatformLib::Singleton<TelemetryHandler>::Get()->ballLost.Trigger();
}

void BallManager::OnsetBallPerGame(const std::int64_t& balls) {
  // The table's tweaks map the requested count; OnstartGame reads noBalls, so the change takes
  // effect at the next game.
  noBalls = mTable != nullptr ? mTable->GetTweaks().ballNumber.GetBallNum(balls) : balls;
}

void BallManager::DeactivateResourceOwners() {
  VXResourceOwnerList& owners = GetEngine()->GetResourceOwners();
  for (std::int32_t i = 0; i < owners.Count(); ++i) owners[i]->Ondeactivate();
}

void BallManager::PrepareGameOver() {
  // Every flipper arm with a Tiltable interface is switched off before the script's game-over
  // sequence.
  VXTypeManager::VXMultiMapIterator arms = GetEngine()->GetTypeManager().GetIterator(VXStr::Ref("Arm"));
  VXTarget* arm = nullptr;
  while (arms.GetNext(arm)) {
    if (Tiltable* tiltable = arm->GetInterface<Tiltable>()) tiltable->TiltDisable();
  }
  DeactivateResourceOwners();
  if (mTable != nullptr) mTable->GetBallTracker().OnGameEnd();
  // The script's sequence answers gameOverPrepared, which leads to GameOver.
  Raise(sPrepareGameOver);
}

void BallManager::OngameOverPrepared() {
  // A tilt still standing is cleared before the game ends.
  if (IsTilted()) mNudge->FullReset();
  GameOver();
}

void BallManager::GameOver() {
  if (mTable != nullptr && mTable->GetController() != nullptr) mTable->GetController()->StopVibration();
  Run = false;
  // Networked games keep their resource owners and lamps here; PrepareGameOver already deactivated
  // the owners.
  if (LocalGame()) {
    DeactivateResourceOwners();
    if (mTable != nullptr) mTable->GetAllLightController().ResetAll();
  }
  Raise(sGameOver);
  if (mTable == nullptr) return;
  if (Players < 2) {
    const std::int64_t best = mScoreBoard != nullptr ? mScoreBoard->BestOneMinute : 0;
    const float speed = mScoreBoard != nullptr ? mScoreBoard->GetScoreSpeed() : 0.0f;
    // The score speed is cut by a plain cast here, unlike the display's saturating Truncated32.
    mTable->GameEnd(GetMaxScore(), best, static_cast<std::int32_t>(speed));
  } else {
    std::uint64_t scores[kMaxPlayers];
    // All four slots are filled, and GetPlayerScore gives 0 past Players.
    for (std::int32_t i = 0; i < kMaxPlayers; ++i) scores[i] = GetPlayerScore(i);
    mTable->HotseatGameEnd(Players, scores);
  }
}

// ---------------------------------------------------------------- queries

std::uint64_t BallManager::GetScore() {
  return mScoreBoard != nullptr ? static_cast<std::uint64_t>(mScoreBoard->Score) : 0;
}

std::uint64_t BallManager::GetPlayerScore(std::int32_t player) {
  // An index past Players or past the state slots gives 0.
  if (player < 0 || player >= Players || player >= kMaxPlayers) return 0;
  return player == Player ? GetScore() : mStates.GetScore(player);
}

std::uint64_t BallManager::GetMaxScore() {
  std::uint64_t best = 0;
  for (std::int32_t i = 0; i < Players && i < kMaxPlayers; ++i) best = std::max(best, GetPlayerScore(i));
  return best;
}

std::int32_t BallManager::GetBallsLeftOnThePlayfield() {
  // The cached value from Onballout holds for the rest of the frame.
  if (ActualyCalculatedBallsLeftOnThePlayfiled >= 0) return ActualyCalculatedBallsLeftOnThePlayfiled;
  // Example: in-game mask 0b0111 gives 3; one launch request while the launcher is kReady leaves
  // 3; one ball in the house leaves 2.
  std::int32_t balls = mTable != nullptr ? std::popcount(mTable->GetInGameMask()) : 0;
  if (mLauncher != nullptr) {
    balls += mLauncher->launchReq;
    if (mLauncher->launchReq >= 1 && mLauncher->LaunchSequenceInitiated == LauncherBase::kReady) --balls;
    balls -= mLauncher->BallsInHouse();
  }
  return balls;
}

std::int32_t BallManager::BallsInGame() {
  if (mTable == nullptr) return 0;
  const std::uint32_t mask = mTable->GetInGameMask();
  std::int32_t balls = std::popcount(mask) - (mLauncher != nullptr ? mLauncher->BallsInHouse() : 0);
  for (std::int64_t i = 0; i < mTable->GetBallCount(); ++i) {
    VXBall* ball = mTable->GetBall(i);
    // The mask bit is the index modulo 32, so ball 33 tests bit 1.
    if (ball == nullptr || ((mask >> (i % 32)) & 1u) == 0) continue;
    // An in-game ball whose physics is off is not counted.
    if (const Physics::Ball* physics = ball->GetPhysicsBall(); physics != nullptr && !physics->physicsOn)
      --balls;
  }
  return balls;
}

std::uint32_t BallManager::BallsInTable() {
  if (mTable == nullptr) return 0;
  const std::uint32_t house =
      mLauncher != nullptr && mLauncher->ballHouse != nullptr ? mLauncher->ballHouse->Inside() : 0u;
  std::uint32_t balls = 0;
  for (std::int64_t i = 0; i < mTable->GetBallCount(); ++i) {
    VXBall* ball = mTable->GetBall(i);
    if (ball == nullptr || ball->Captured) continue;
    // The bit is the ball's own index modulo 32, so two balls 32 apart share a bit.
    const std::uint32_t bit = 1u << (ball->index % 32);
    if ((house & bit) == 0) balls |= bit;
  }
  return balls;
}

bool BallManager::IsActive() {
  // Only a running game counts, and only once its clock reaches kActiveAfter.
  if (!Run || mTable == nullptr || mTable->GetGameClock() < kActiveAfter) return false;
  for (std::int64_t i = 0; i < mTable->GetBallCount(); ++i) {
    VXBall* ball = mTable->GetBall(i);
    const Physics::Ball* physics = ball != nullptr ? ball->GetPhysicsBall() : nullptr;
    // kActiveSpeedSq 0.0004 means a speed of at least 0.02 per second.
    if (physics != nullptr && physics->velocity.lengthSquared() >= kActiveSpeedSq) return true;
  }
  return false;
}

void BallManager::SoftReset() {
  // Acts only when no ball is on the playfield; it then asks for one manual launch.
  if (mLauncher == nullptr || GetBallsLeftOnThePlayfield() > 0) return;
  mLauncher->IncLaunchReq();
  mLauncher->AutoLaunch = false;
}

// ---------------------------------------------------------------- the nudge manager's game

bool BallManager::IsLaunching() {
  return mLauncher != nullptr && mLauncher->LaunchSequenceInitiated != LauncherBase::kNoSequence;
}

void BallManager::SwitchBallSaverOff() {
  if (mLauncher != nullptr && mLauncher->GetBallSaver() != nullptr)
    mLauncher->GetBallSaver()->OnsaveBallOff();
}

void BallManager::SetScoringEnabled(bool enabled) {
  if (mScoreBoard != nullptr) mScoreBoard->Enabled = enabled;
}

void BallManager::SetAllLampsPriority(std::int32_t priority) {
  if (mTable != nullptr)
    mTable->GetAllLightController().SetTilted(priority >= AllLightController::kTiltPriority);
}

// ---------------------------------------------------------------- player states

void BallManager::PreSave() {
  if (mTable == nullptr) return;
  // Table state is copied into the saved properties before a save and written back by PostLoad.
  if (mTable->GetHost() != nullptr) DotmatrixVisible = mTable->GetHost()->dotMatrixVisible;
  LegalState = mTable->GetLegalState();
  BallCollisionNudgeLimit = mTable->GetBallCollisionNudgeLimit();
}

bool BallManager::PostLoad() {
  if (mTable == nullptr) return false;
  if (mTable->GetHost() != nullptr) mTable->GetHost()->dotMatrixVisible = DotmatrixVisible;
  mTable->SetLegalState(LegalState);
  mTable->SetBallCollisionNudgeLimit(BallCollisionNudgeLimit);
  // Both paths return false.
  return false;
}

bool BallManager::IsPropertySerializable(const VXPropertyDesc& property) {
  if (!VXTarget::IsPropertySerializable(property)) return false;
  // Outside hot-seat save mode every property the base accepts is saved.
  if (mTable == nullptr || !mTable->IsHotseatSaveMode()) return true;
  static const char* const kPerPlayer[] = {"Limit",
                                           "Reached",
                                           "ExtraPerBall",
                                           "BalloutAt",
                                           "ActualyCalculatedBallsLeftOnThePlayfiled",
                                           "ScoreDisplaySetup"};
  for (const char* name : kPerPlayer) {
    // In hot-seat save mode only the per-player counters and setup pass; all other properties are
    // left to the shared game.
    if (VXCompareStr(property.name, VXStr::Ref(name)) == 0) return true;
  }
  return false;
}

// Out-of-range players are ignored, and no state is stored for them.
void BallManager::StoreState(std::int32_t player, bool hotseat) {
  if (player < 0 || player >= kMaxPlayers) return;
  if (mTable != nullptr) {
    if (mTable->GetController() != nullptr) mTable->GetController()->StopVibration();
    // The save mode is set before storing, because IsPropertySerializable reads it to choose what
    // goes into the state.
    mTable->SetHotseatSaveMode(hotseat);
  }
  mStates.Store(*GetEngine(), player, GetScore());
}

bool BallManager::RestoreState(std::int32_t player, bool hotseat) {
  if (player < 0 || player >= kMaxPlayers) return false;
  // A player with no stored state gets a freshly reset table, and that counts as success.
  if (mStates.GetLength(player) == 0) {
    if (mTable != nullptr) mTable->Reset();
    return true;
  }
  // Must match the mode the state was stored under, so the same property subset is read back.
  if (mTable != nullptr) mTable->SetHotseatSaveMode(hotseat);
  const bool loaded = mStates.Restore(*GetEngine(), player);
  if (mTable != nullptr && mTable->GetController() != nullptr) mTable->GetController()->StopVibration();
  // The restored properties may have changed the setup, so the colour and lines are rebuilt.
  ShowPlayerColour();
  SetupTXT();
  return loaded;
}

void BallManager::GetStoredState(DataBufferIOHandler& out) {
  // Stored with hotseat false so the block carries the full property set.
  StoreState(Player, false);
  mStates.Write(out, Players, Player);
}

bool BallManager::SetStoredState(DataBufferIOHandler& in, std::uint32_t version) {
  if (!mStates.Read(in, version, Players, Player)) return false;
  return RestoreState(Player, false);
}

// ---------------------------------------------------------------- score texts

void BallManager::SetDMIProperty(DMInterface* const& dmi) {
  DMI = dmi;
  // Before PostInitialize only the field is set; the lines are built there.
  if (mInitialized && dmi != nullptr) SetupTXT();
}

void BallManager::SetScoreDisplaySetupProperty(::ScoreDisplaySetup* const& setup) {
  ScoreDisplaySetup = setup;
  if (mInitialized && setup != nullptr) SetupTXT();
}

void BallManager::SetScoreDisplaySetup(::ScoreDisplaySetup* setup) {
  ScoreDisplaySetup = setup;
  // SetupTXT returns at once without a DMI, so the lines go up when the DMI arrives.
  SetupTXT();
}

VXUcs2 BallManager::KeyText(const char* key) const {
  VXUcs2 units;
  units.Set(key);
  return VXLocalisedText(*this, units);
}

VXUcs2 BallManager::PlayersText() const {
  // One-player games show no player line. Example: Player 1 gives the localised "pLayer" text
  // followed by " 2".
  return Players < 2 ? VXUcs2() : NumberedText(KeyText("pLayer"), " ", static_cast<std::int64_t>(Player) + 1);
}

void BallManager::SetupTXT() {
  if (!CanShowTexts()) return;
  ::ScoreDisplaySetup* setup = ScoreDisplaySetup;
  // Lines whose template the setup lacks stay empty and are skipped.
  mPointsText = LineOf(setup->pointsMsg);
  mPlayersText = LineOf(setup->playersMsg);
  mBallsText = LineOf(setup->ballsLeftMsg);
  DMI->Clear();
  setup->Raise(::ScoreDisplaySetup::sSetupActivating);
  // The detailed lines exist only in a local one-player game with Spec already on; otherwise they
  // are dropped, so UpdateScoreTexts leaves them alone.
  if (LocalGame() && Players == 1 && Spec) {
    mBestOneMinuteText = LineOf(setup->BestOneMinute);
    if (mBestOneMinuteText) DMI->AddMsg(mBestOneMinuteText);
    mScoreSpeedText = LineOf(setup->ScoreSpeedMessage);
    if (mScoreSpeedText) DMI->AddMsg(mScoreSpeedText);
  } else {
    mBestOneMinuteText = VXPtr<MsgBase>();
    mScoreSpeedText = VXPtr<MsgBase>();
  }
  // Added after any detailed lines, in the order points, balls, players.
  for (const VXPtr<MsgBase>* line : {&mPointsText, &mBallsText, &mPlayersText}) {
    if (*line) DMI->AddMsg(*line);
  }
  DMI->On();
  if (mPlayersText) mPlayersText->SetText(PlayersText());
  if (mBallsText) {
    // A game with no balls left shows an empty ball line.
    mBallsText->SetText(BallsLeft == 0 ? VXUcs2()
                                       : NumberedText(KeyText("BALL"), " ", noBalls + 1 - BallsLeft));
  }
  if (mPointsText) {
    const std::uint64_t score = GetScore();
    // A zero score shows nothing here; the next running frame writes the score, 0 included.
    mPointsText->SetText(score == 0 ? VXUcs2() : Point2Str(GetEngine(), score, false));
  }
  // Re-applies Spec, blanking the detailed lines when it is off.
  SetDetailedScoreFeedback(Spec);
  setup->Raise(::ScoreDisplaySetup::sSetupActivated);
}

void BallManager::SetDetailedScoreFeedback(bool on) {
  Spec = on;
  if (on) return;
  if (mScoreSpeedText) mScoreSpeedText->SetText(VXUcs2());
  if (mBestOneMinuteText) mBestOneMinuteText->SetText(VXUcs2());
}

void BallManager::UpdateScoreTexts() {
  // Runs every frame of a running game. Example: score speed 12.7 shows the "ScoreSpd" text, then
  // ": 12".
  if (mPointsText) mPointsText->SetText(Point2Str(GetEngine(), GetScore(), false));
  if (mScoreSpeedText) {
    const float speed = mScoreBoard != nullptr ? mScoreBoard->GetScoreSpeed() : 0.0f;
    mScoreSpeedText->SetText(NumberedText(KeyText("ScoreSpd"), ": ", Truncated32(speed)));
  }
  if (mBestOneMinuteText) {
    const std::int64_t best = mScoreBoard != nullptr ? mScoreBoard->BestOneMinute : 0;
    mBestOneMinuteText->SetText(NumberedText(KeyText("Best1Min"), ": ", best));
  }
}
