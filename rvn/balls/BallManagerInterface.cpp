/*
 * Answers the table script's questions about the running game and passes its commands on to the
 * ball saver, the launcher and the extra-ball counters. BallManagerInterface reaches everything
 * through one BallManager pointer, which it looks up at initialisation or is handed, and it
 * reaches the saver through that manager's launcher. Any missing link makes a slot return without
 * raising. Ranking reads the same manager's player scores on each reset and sorts the player
 * indices by score. It then hands out one place per getNext call and wraps back to the first place
 * after the last player.
 */
#include "rvn/balls/BallManagerInterface.h"

#include <utility>

#include "rvn/balls/BallManager.h"
#include "rvn/balls/BallSavers.h"
#include "rvn/balls/LauncherBase.h"
#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"
#include "vornix/VXArrayPVP.h"
#include "vornix/stock/Timer.h"

namespace {

// Looks up whatever the type manager keeps as the singleton of the type named "BallManager". The
// cast is unchecked, so that entry must really be a BallManager.
BallManager* TableBallManager(VXEngine* engine) {
  return static_cast<BallManager*>(engine->GetTypeManager().GetSingleton(VXStr::Ref("BallManager")));
}

}  // namespace

// ---------------------------------------------------------------- BallManagerInterface

void BallManagerInterface::DescribeType(VXTypeBuilder<BallManagerInterface>& type) {
  using F = BallManagerInterface;
  // The quoted strings are the names that table scripts connect to, so they must stay exactly as
  // spelled, capitals and all. Each signal id is stored in a static member that stays -1 until
  // this has run.
  type.Name("BallManagerInterface");
  type.Slot<&F::OngetBallSaverStatus>("getBallSaverStatus");
  type.Slot<&F::OngetBallSaver_Once>("getBallSaver_Once");
  type.Slot<&F::OngetBallSaver_remainingTime>("getBallSaver_remainingTime");
  type.Slot<&F::OnstartBallSaver>("startBallSaver");
  type.Slot<&F::OnstartBallSaverOnce>("startBallSaverOnce");
  type.Slot<&F::OnstartBallSaverOnceAtTime>("startBallSaverOnceAtTime");
  type.Slot<&F::OnsaveBallOff>("saveBallOff");
  type.Slot<&F::OnextraBallReached>("extraBallReached");
  type.Slot<&F::OnlauncANewBall>("launcANewBall");
  type.Slot<&F::OnlauncANewBall_manual>("launcANewBall_manual");
  type.Slot<&F::OngetNumberOfPlayers>("getNumberOfPlayers");
  type.Slot<&F::OngetBallsLeftOnThePlayfield>("getBallsLeftOnThePlayfield");
  type.Slot<&F::OngetActualPlayer>("getActualPlayer");
  type.Slot<&F::OngetPlayerScore>("getPlayerScore");
  type.Slot<&F::OngetAllPlayersScore>("getAllPlayersScore");
  type.Slot<&F::OngetExtraballAvailable>("getExtraballAvailable");
  type.Slot<&F::OnsetBallsNumberOfBallout>("setBallsNumberOfBallout");
  type.Slot<&F::OnisLastPlayer>("isLastPlayer");
  type.Slot<&F::OnisMultiplayerGame>("isMultiplayerGame");
  type.Slot<&F::OngetRemainingBalls>("getRemainingBalls");
  type.Slot<&F::OnsetDotMatrixVisible>("setDotMatrixVisible");
  type.Slot<&F::OnisHotSeatGame>("isHotSeatGame");
  sExtraballAvailable = type.Signal<bool>("extraballAvailable");
  sTotalExtraBalls = type.Signal<std::int64_t>("totalExtraBalls");
  sLockedExtraBalls = type.Signal<std::int64_t>("lockedExtraBalls");
  sAvailableExtraBalls = type.Signal<std::int64_t>("availableExtraBalls");
  sNumberOfPlayers = type.Signal<std::int64_t>("NumberOfPlayers");
  sActualPlayer = type.Signal<std::int64_t>("ActualPlayer");
  sPlayerScore = type.Signal<std::int64_t>("PlayerScore");
  sBallsLeft = type.Signal<std::int64_t>("ballsLeft");
  sBallsLeftOnThePlayfield = type.Signal<std::int64_t>("ballsLeftOnThePlayfield");
  sBallSaverStatus = type.Signal<bool>("ballSaverStatus");
  sBallSaverOnce = type.Signal<bool>("ballSaver_Once");
  sBallSaverRemainingTime = type.Signal<float>("ballSaver_remainingTime");
  sExtraBallAccepted = type.Signal<VXVoid>("extraBallAccepted");
  sExtraBallDenied = type.Signal<VXVoid>("extraBallDenied");
  sLastPlayer = type.Signal<bool>("lastPlayer");
  sMultiplayerGame = type.Signal<bool>("MultiplayerGame");
  sRemainingBalls = type.Signal<std::int64_t>("remainingBalls");
  sHotSeatGame = type.Signal<bool>("HotSeatGame");
}

// The result may be null. Every slot checks mManager before use, so a table without a ball manager
// simply gets no answers.
void BallManagerInterface::Initialize() { mManager = TableBallManager(GetEngine()); }

BallSaverBase* BallManagerInterface::Saver() const {
  // Each link of manager, launcher and saver can be missing. A null at any step ends the chain
  // with null.
  LauncherBase* launcher = mManager != nullptr ? mManager->GetLauncher() : nullptr;
  return launcher != nullptr ? launcher->GetBallSaver() : nullptr;
}

// Raises the named signal on the launcher instead of this facade, so the launcher's own
// connections hear it. Without a manager or launcher the command is dropped.
void BallManagerInterface::RaiseOnLauncher(const char* signal) {
  if (LauncherBase* launcher = mManager != nullptr ? mManager->GetLauncher() : nullptr)
    launcher->RaiseNamed(signal);
}

bool BallManagerInterface::Multiplayer() const {
  const auto* table = dynamic_cast<VXTable*>(GetEngine());
  // Only multiplayer kinds 1 and -1 count as multiplayer. Any other kind, or an engine that is not
  // a VXTable, gives false.
  return table != nullptr && (table->GetMultiplayerKind() == 1 || table->GetMultiplayerKind() == -1);
}

void BallManagerInterface::OngetBallSaverStatus() {
  if (BallSaverBase* saver = Saver()) Raise(sBallSaverStatus, saver->BallSaverIsOn());
}

void BallManagerInterface::OngetBallSaver_Once() {
  if (BallSaverBase* saver = Saver()) Raise(sBallSaverOnce, saver->Once);
}

void BallManagerInterface::OngetBallSaver_remainingTime() {
  BallSaverBase* saver = Saver();
  // Needs the saver's timer as well as the saver. Without it, no remaining time is raised.
  if (saver != nullptr && saver->GetSaveTimer() != nullptr)
    Raise(sBallSaverRemainingTime, saver->GetSaveTimer()->Remaining());
}

void BallManagerInterface::OnstartBallSaver(const float& seconds) {
  if (BallSaverBase* saver = Saver()) saver->SaveBall(seconds);
}

void BallManagerInterface::OnstartBallSaverOnce() {
  // Passes the saver's own defaultTime. SaveLength in the saver would also fall back to it for a
  // length of zero or less.
  if (BallSaverBase* saver = Saver()) saver->SaveBallOnce(saver->defaultTime);
}

void BallManagerInterface::OnstartBallSaverOnceAtTime(const float& seconds) {
  if (BallSaverBase* saver = Saver()) saver->SaveBallOnce(seconds);
}

void BallManagerInterface::OnsaveBallOff() {
  if (BallSaverBase* saver = Saver()) saver->OnsaveBallOff();
}

void BallManagerInterface::OnextraBallReached() {
  if (mManager == nullptr) return;
  // ExtraReached is called exactly once, and its result alone picks which of the two void signals
  // fires.
  Raise(mManager->ExtraReached() ? sExtraBallAccepted : sExtraBallDenied);
}

void BallManagerInterface::OngetNumberOfPlayers() {
  if (mManager != nullptr) Raise(sNumberOfPlayers, std::int64_t{mManager->Players});
}

void BallManagerInterface::OngetBallsLeftOnThePlayfield() {
  if (mManager != nullptr)
    Raise(sBallsLeftOnThePlayfield, std::int64_t{mManager->GetBallsLeftOnThePlayfield()});
}

void BallManagerInterface::OngetActualPlayer() {
  if (mManager != nullptr) Raise(sActualPlayer, std::int64_t{mManager->Player});
}

void BallManagerInterface::OngetPlayerScore(const std::int64_t& player) {
  if (mManager == nullptr) return;
  // The low 32 bits as an unsigned index: a negative one is past every player.
  const auto index = static_cast<std::uint32_t>(player);
  // For example, Players 3 and player 2 gives player 2's score, while player -1 becomes 4294967295
  // and answers 0. Player 4294967297 keeps only its low bits and answers player 1's score. A score
  // above the largest int64 is raised as a negative number.
  const std::uint64_t score = index < static_cast<std::uint32_t>(mManager->Players)
                                  ? mManager->GetPlayerScore(static_cast<std::int32_t>(index))
                                  : 0;
  Raise(sPlayerScore, static_cast<std::int64_t>(score));
}

void BallManagerInterface::OngetAllPlayersScore() {
  if (mManager == nullptr) return;
  // Raises the same signal once per player in index order, with no index attached, so listeners
  // can tell the players apart only by arrival order. With no players nothing is raised.
  for (std::int32_t i = 0; i < mManager->Players; ++i)
    Raise(sPlayerScore, static_cast<std::int64_t>(mManager->GetPlayerScore(i)));
}

void BallManagerInterface::OngetExtraballAvailable() {
  if (mManager == nullptr) return;
  // Four answers follow in a fixed order: availability (Limit above zero), total, locked and
  // available.
  Raise(sExtraballAvailable, mManager->Limit > 0);
  // ExtraPerBall is cut to its low 32 bits before being widened again.
  Raise(sTotalExtraBalls, std::int64_t{static_cast<std::int32_t>(mManager->ExtraPerBall)});
  Raise(sLockedExtraBalls, std::int64_t{mManager->Reached});
  Raise(sAvailableExtraBalls, std::int64_t{mManager->Limit});
}

void BallManagerInterface::OnsetBallsNumberOfBallout(const std::int64_t& balls) {
  // Only the low 32 bits of the script's value are stored.
  if (mManager != nullptr) mManager->BalloutAt = static_cast<std::int32_t>(balls);
}

void BallManagerInterface::OnisLastPlayer() {
  // Player is zero-based: with 3 players, Player 2 is the last one.
  if (mManager != nullptr) Raise(sLastPlayer, mManager->Player + 1 == mManager->Players);
}

void BallManagerInterface::OnisMultiplayerGame() { Raise(sMultiplayerGame, Multiplayer()); }

void BallManagerInterface::OngetRemainingBalls() {
  if (mManager == nullptr) return;
  // A multiplayer game reports the manager's noBalls, and any other game reports BallsLeft.
  Raise(sRemainingBalls, Multiplayer() ? mManager->noBalls : std::int64_t{mManager->BallsLeft});
}

void BallManagerInterface::OnsetDotMatrixVisible(const bool& visible) {
  const auto* table = dynamic_cast<VXTable*>(GetEngine());
  // Without a table or a host, the request is ignored.
  if (table != nullptr && table->GetHost() != nullptr) table->GetHost()->dotMatrixVisible = visible;
}

void BallManagerInterface::OnisHotSeatGame() {
  const auto* table = dynamic_cast<VXTable*>(GetEngine());
  // Unlike the other questions, this one is always answered. The answer is false when there is no
  // table, and otherwise depends on the table's player count rather than on its multiplayer kind.
  Raise(sHotSeatGame, table != nullptr && table->GetNumberOfPlayers() > 1);
}

// ---------------------------------------------------------------- Ranking

void Ranking::DescribeType(VXTypeBuilder<Ranking>& type) {
  type.Name("Ranking");
  type.Property<&Ranking::PlaceCounter>("PlaceCounter", VX_PROVIDER(VXIntPVP, 0));
  type.Property<&Ranking::Players>("Players", VX_PROVIDER(VXInt64ArrayPVP, Jy::DynamicArray<std::int64_t>()));
  type.Property<&Ranking::Scores>("Scores", VX_PROVIDER(VXInt64ArrayPVP, Jy::DynamicArray<std::int64_t>()));
  type.Slot<&Ranking::Reset>("reset");
  type.Slot<&Ranking::OngetNext>("getNext");
  sPlace = type.Signal<std::int64_t>("place");
  // Only the first four places have a per-place score signal. Later places are announced by place
  // alone.
  for (std::int32_t i = 0; i < 4; ++i) {
    static const char* const kNames[4] = {"player1_score", "player2_score", "player3_score", "player4_score"};
    sPlayerScore[i] = type.Signal<std::int64_t>(kNames[i]);
  }
}

void Ranking::Reset() {
  // The manager is fetched again on every reset. If it is absent, the arrays stay empty and
  // getNext does nothing.
  mManager = TableBallManager(GetEngine());
  Players.removeAll();
  Scores.removeAll();
  PlaceCounter = 0;
  if (mManager == nullptr) return;
  for (std::int32_t i = 0; i < mManager->Players; ++i) {
    Players.add(i);
    Scores.add(static_cast<std::int64_t>(mManager->GetPlayerScore(i)));
  }
  // Selection by the unsigned score, lowest first; the first of equals wins.
  const auto score = [this](std::int64_t player) {
    // Scores are indexed by player, not by place, so this reads the score of the player stored at
    // a place.
    return static_cast<std::uint64_t>(Scores[static_cast<std::int32_t>(player)]);
  };
  // For example, scores 30, 10 and 30 for players 0, 1 and 2 sort to players 1, 0, 2. Because the
  // comparison is unsigned, a negative score sorts after every non-negative one.
  for (std::int32_t i = 0; i < Players.count; ++i) {
    std::int32_t lowest = i;
    for (std::int32_t j = i + 1; j < Players.count; ++j) {
      if (score(Players[j]) < score(Players[lowest])) lowest = j;
    }
    std::swap(Players[i], Players[lowest]);
  }
}

void Ranking::OngetNext() {
  if (mManager == nullptr || Players.count == 0) return;
  // A loaded counter or order may name a place or player the arrays lack.
  if (PlaceCounter < 0 || PlaceCounter >= Players.count) PlaceCounter = 0;
  // The place is raised before its score, so a listener on both hears the place first.
  Raise(sPlace, std::int64_t{PlaceCounter});
  if (PlaceCounter < 4) {
    const auto player = static_cast<std::int32_t>(Players[PlaceCounter]);
    // A stored player outside Scores gets a score of 0.
    const std::int64_t score = player >= 0 && player < Scores.count ? Scores[player] : 0;
    Raise(sPlayerScore[PlaceCounter], score);
  }
  // Wraps at the manager's current player count rather than at the array size. With 3 players,
  // calls give places 0, 1, 2, 0 and so on.
  if (++PlaceCounter >= mManager->Players) PlaceCounter = 0;
}
