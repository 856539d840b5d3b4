/*
 * Runs a playable table's game on top of Table: it starts, ends and invalidates games, and it
 * steps each frame through message-box, pause and resume-countdown handling. Results go to
 * metrics, the meta game, the profile and the leaderboards. process refreshes the score from the
 * owner, checks competitions and notices from time to time, then decides whether Table::process
 * steps paused. invalidReason, the pending notice and the competition handler are shared by
 * gameBegin_, invalidateGame, SetCompetitionInfo and the saved play state. Script-facing calls
 * reach server parameters, metric events, achievements and per-table profile data.
 */
#include "table/PlayTable.h"

#include <algorithm>
#include <cstdint>

#include "content/FinishSingleGame.h"
#include "content/LOMGame.h"
#include "content/TableInfo.h"
#include "content/UserProfile.h"
#include "jy/core/Format.h"
#include "online/AchievementHandler.h"
#include "shell/Applet.h"
#include "shell/GameFlow.h"
#include "shell/StringTable.h"
#include "sound/SfxManager.h"
#include "table/Controller.h"
#include "table/physics/Ball.h"
#include "telemetry/GameServerTelemetry.h"
#include "telemetry/GameplayEvents.h"
#include "telemetry/MetricSystem.h"
#include "telemetry/TableGameEvents.h"
#include "vornix/VXTarget.h"

const OnlineConfigValue OnlineConfigValue::Unknown;

namespace {

using PlatformLib::GameServerParameterBase;

// Downcasts by the type tag the caller switched on; it checks nothing itself.
template <class P>
const P& As(const GameServerParameterBase& parameter) {
  return static_cast<const P&>(parameter);
}

}  // namespace

OnlineConfigValue PlayTable::GetOnlineConfigValue(const Jy::PureString& name) const {
  const GameServerParameterBase* parameter = PlatformLib::GameServerTelemetry::GetParameter(name);
  // A name the server never sent gives Unknown, as does any type this switch does not list.
  if (parameter == nullptr) return OnlineConfigValue::Unknown;
  switch (parameter->GetType()) {
    case GameServerParameterBase::kTypeInt:
      return OnlineConfigValue(As<PlatformLib::GameServerIntParameter>(*parameter).Get());
    case GameServerParameterBase::kTypeFloat:
      return OnlineConfigValue(As<PlatformLib::GameServerFloatParameter>(*parameter).Get());
    // Both text kinds become a text value, and the constructor copies the characters, so the
    // temporary VXStr wrapping the parameter's text is not kept.
    case GameServerParameterBase::kTypeText:
    case GameServerParameterBase::kTypeTextAlt: {
      const Jy::String& text = As<PlatformLib::GameServerStrParameter>(*parameter).Get();
      return OnlineConfigValue(VXStr(text.data, text.length));
    }
    // Booleans come back as integers 1 or 0, because the value has no boolean type.
    case GameServerParameterBase::kTypeBool:
      return OnlineConfigValue(
          static_cast<std::int64_t>(As<PlatformLib::GameServerBoolParameter>(*parameter).Get() ? 1 : 0));
    default:
      return OnlineConfigValue::Unknown;
  }
}

void PlayTable::SendMetricEvent(const Jy::PureString& name, const Jy::PureString& text) {
  cRVNGameplayEvent("VornixEvent", &name, &text).Trigger();
}

void PlayTable::SendMetricEvent(VXTarget* target) {
  // Only targets of the MetricEventNG kind are sent; null and other targets are ignored.
  if (target == nullptr || !VXTarget::IsInstanceOf(target->GetDesc(), VXStr::Ref("MetricEventNG"))) return;
  static const char* const kParams[cRVNGameplayEvent::kMaxParams] = {"Parameter1", "Parameter2", "Parameter3",
                                                                     "Parameter4"};
  Jy::PureString texts[cRVNGameplayEvent::kMaxParams];
  const Jy::PureString* given[cRVNGameplayEvent::kMaxParams] = {};
  // Reading stops at the first unset parameter, so a Parameter3 set after an unset Parameter2 is
  // dropped, and every slot from there on stays null.
  for (std::int32_t i = 0; i < cRVNGameplayEvent::kMaxParams; ++i) {
    const VXStr& value = target->GetProperty<VXStr>(VXStr::Ref(kParams[i]));
    // A parameter never set holds no text at all, unlike one set to "".
    if (value.kind == VXStr::kEmpty) break;
    texts[i] = value.view();
    given[i] = &texts[i];
  }
  const VXStr& eventName = target->GetProperty<VXStr>(VXStr::Ref("EventName"));
  cRVNGameplayEvent(eventName.view(), given[0], given[1], given[2], given[3]).Trigger();
}

// ---------------------------------------------------------------- the game

void PlayTable::ActivateFactorySettingsWarningWindow() {
  // This is a one-shot: once the box opens, armed is cleared and later calls return at once.
  if (!factoryWarningArmed) return;
  if (gameFlow.isChanging()) {
    // During a flow change the box waits; process retries it each frame while deferred is set.
    factoryWarningDeferred = true;
    return;
  }
  // A box that cannot open yet is tried again next frame.
  if (screen == nullptr || !screen->openFactorySettingsWarning()) {
    factoryWarningDeferred = true;
    return;
  }
  factoryWarningArmed = false;
  factoryWarningDeferred = false;
}

void PlayTable::restart() {
  // Unlike reset, this leaves gameRunning as it is and does not call Table::reset.
  factoryWarningDeferred = false;
  physicsScene.reset(true);
  resetCompetition();
  gameEnded = false;
  playTime = 0.0f;
  controller.zeroVibration();
}

void PlayTable::reset(bool full) {
  resetCompetition();
  gameRunning = false;
  playTime = 0.0f;
  controller.zeroVibration();
  Table::reset(full);
}

void PlayTable::gameBegin_(bool newGame) {
  // In a single-table game the score, ball number and invalid state are kept and competitions are
  // not reset. Otherwise a new game also clears the invalid state, where -1 means valid.
  if (!singleTableGame) {
    if (newGame) {
      score = 0;
      ballNumber = 0;
      invalidReason = -1;
      invalidNoticePending = false;
    }
    resetCompetition();
  }
  gameRunning = true;
  playTime = 0.0f;
  if (metaInterface != nullptr) metaInterface->OnGameStarted();
  cZaruvidGameStartedEvent().Trigger();
}

std::int32_t PlayTable::playSeconds() const {
  // Without an owner there is no game clock, so the play time reads 0.
  if (owner == nullptr) return 0;
  return static_cast<std::int32_t>(
      cZaruvidSingleGameEndEvent::PlaySeconds(owner->ownerGameClock(), owner->ownerGameStartTime()));
}

void PlayTable::metricRange(std::int64_t value, std::int64_t step, std::int64_t& low, std::int64_t& high) {
  // Values up to one step, and non-positive steps, fall in the first range: value 70000 with step
  // 100000 gives 0 and 100000.
  if (step <= 0 || value <= step) {
    low = 0;
    high = step;
    return;
  }
  // Otherwise the step doubles until it reaches the value: 350000 with step 100000 goes to 200000,
  // then 400000, and yields 200000 to 400000.
  std::int64_t h = step;
  // Doubling stops before it could overflow: the top range then ends at
  // the largest power-of-two multiple that fits.
  while (h < value && h <= INT64_MAX / 2) h *= 2;
  low = h / 2;
  high = h;
}

Jy::String PlayTable::calculateMetricValue(std::int64_t value, std::int64_t step) {
  std::int64_t low = 0;
  std::int64_t high = 0;
  metricRange(value, step, low, high);
  Jy::String text;
  text.format(Jy::PureString("%n - %n"), low, high);
  return text;
}

void PlayTable::gameEnd(std::int64_t finalScore, std::int64_t bestOneMinute, std::int64_t scoreSpeed,
                        std::int32_t legalState, bool statisticsFlag,
                        PlatformLib::PPtr<PlatformLib::DataBuffer> statistics) {
  gameRunning = false;
  gameStatistics = statistics;
  gameStatisticsFlag = statisticsFlag;
  const std::int32_t seconds = playSeconds();
  Jy::String event;
  const Jy::String none;
  event.format(Jy::PureString("%n SinglePlay GameEnd"), info != nullptr ? info->name : none);
  // Score is bucketed in doublings of 100000, while time and score speed use doublings of 10; for
  // example, 25 seconds reports 20 - 40.
  gMetricSystem.AddMetricEvent(event, "Score", calculateMetricValue(finalScore, 100000), "Time",
                               calculateMetricValue(seconds, 10), "ScoreSpeed",
                               calculateMetricValue(scoreSpeed, 10));
  cZaruvidSingleGameEndEvent(finalScore, seconds, scoreSpeed, bestOneMinute, legalState).Trigger();
  // A legalState of 0 or below means the game kept the rules and counts.
  if (metaInterface != nullptr)
    metaInterface->OnSingleGameEnd(legalState <= 0, finalScore, bestOneMinute, scoreSpeed);
  // A single game's score goes to the profile and the leaderboards.
  if (gameType == 0 && info != nullptr) {
    // A game that broke the table's rules counts as another type, the
    // rule it broke (1 slow motion, 2 settings): no board, and the result
    // screen tells why.
    const std::int32_t value = legalState <= 0 ? 0 : legalState;
    // The game object opens the result screen with the finish process;
    // without one (tools, tests) or without the menus (a table played on
    // its own) the scores are still kept and sent.
    auto* game = dynamic_cast<cLOMGame*>(gApplet.GetGame());
    // When there is a game object, it takes the result unless this table has a screen that does
    // not show results; in every other case the finish process is created directly.
    if (game != nullptr && (screen == nullptr || screen->showsGameResults()))
      game->OnSingleGameEnd(*info, finalScore, bestOneMinute, scoreSpeed, value, false);
    else
      cZaruvidFinishSingleGameProcess::Create(info->contextId, finalScore, value, false);
  }
  // gameEnded is cleared only by restart. While it is set, process skips competition checks and,
  // when singleTableGame is false, ignores a shown message box.
  gameEnded = true;
  resetCompetition();
  cZaruvidContentProgressEvent().Trigger();
  playTime = 0.0f;
}

void PlayTable::endHotseatGame(std::int32_t players, std::uint64_t s1, std::uint64_t s2, std::uint64_t s3,
                               std::uint64_t s4) {
  gameRunning = false;
  // The running table never reports another count; one from elsewhere is
  // kept within the screen's two to four rows.
  players = players < 2 ? 2 : (players > 4 ? 4 : players);
  const std::uint64_t reported[4] = {s1, s2, s3, s4};
  PlayTableScreen::HotseatResult results[4];
  for (std::int32_t i = 0; i < players; ++i) {
    // Rows run from the last player down: with 3 players, row 0 is player 3 with s3 and row 2 is
    // player 1 with s1.
    results[i].player = players - i;
    results[i].score = reported[players - 1 - i];
  }
  if (screen != nullptr) screen->showHotseatResults(results, players);
  gameEnded = true;
  gMetricSystem.AddMetricEvent(Jy::PureString("Local Hotseat GameEnd"));
  cZaruvidLocalHSGameEndEvent().Trigger();
}

void PlayTable::invalidateGame(std::int32_t reason) {
  // The notice is armed only when a valid game first becomes invalid; a later reason replaces the
  // stored one without arming it again.
  if (invalidReason < 0) invalidNoticePending = true;
  invalidReason = reason;
  competitionHandler.ForgetCurrent();
  competitionHandler.invalidReason = reason;
  competitionCounter.Reset();
}

bool PlayTable::isCameraViewChangeOk() {
  if (tablePaused()) return false;
  return resumeCountdown < 0;
}

bool PlayTable::isActive() const {
  const bool menuOpen =
      owner != nullptr ? owner->ownerOperatorMenuOpen() : operatorMenuMode != operatorMenuNone;
  if (menuOpen) return false;
  for (const Physics::Ball* ball : physicsScene.balls) {
    // The table is active if any uncaptured ball with physics on moves faster than its rest speed;
    // comparing squared speeds avoids a square root.
    if (ball->physicsOn && !ball->captured && ball->velocity.lengthSquared() > ball->restLinearSpeedSq)
      return true;
  }
  return false;
}

// ---------------------------------------------------------------- competition

namespace {

// The notice keys of an invalid game, by reason; reason 2 has keys but the
// factory-settings warning speaks for it.
constexpr const char* invalidNoticeKeys[4][2] = {
    {nullptr, nullptr},
    {"CH_INVALIDATED_CAUSE_1_0", "CH_INVALIDATED_CAUSE_1_1"},
    {"CH_INVALIDATED_CAUSE_2_0", "CH_INVALIDATED_CAUSE_2_1"},
    {"CH_INVALIDATED_CAUSE_3_0", "CH_INVALIDATED_CAUSE_3_1"},
};

// Reads the notify-window setting from the HUD layout packed in the user profile.
bool competitionNotifyEnabled() {
  TableHudLayout layout;
  layout.set(static_cast<unsigned short>(userProfile.tableHudLayout()));
  return layout.notifyWindow != 0;
}

}  // namespace

void PlayTable::SetCompetitionInfo() {
  if (competitionHandler.HasCompetition() && gameRunning) {
    // With a competition and a running game, a target the score has reached is dropped and
    // entering initials resets the counter; otherwise the counter moves toward the target.
    if (competitionHandler.Current().target - score <= 0) {
      competitionHandler.ForgetCurrent();
      competitionCounter.Reset();
    } else if (operatorMenuMode != operatorMenuInitials) {
      competitionCounter.Update(competitionHandler.Current(), score);
    } else {
      competitionCounter.Reset();
    }
  } else {
    competitionCounter.Reset();
  }

  const bool ready = screen == nullptr || screen->notifyWindowReady();
  // The pending invalid notice comes before competitions and ends this call; with reason 2 it is
  // neither shown nor cleared here.
  if (ready && invalidNoticePending && invalidReason >= 1 && invalidReason != 2) {
    // Reasons past the last with texts show nothing but are still spent.
    if (invalidReason <= 3) {
      const char* const* keys = invalidNoticeKeys[invalidReason];
      setCompetitionNotify(tableStringTable.getData(Jy::PureString(keys[0])),
                           tableStringTable.getData(Jy::PureString(keys[1])));
    }
    invalidNoticePending = false;
    return;
  }
  if (!ready || !gameRunning || operatorMenuMode == operatorMenuInitials ||
      competitionHandler.HasCompetition())
    return;
  // A beaten competition is announced and then forgotten at once, so the next check can find
  // another.
  competitionHandler.FindBeatenCompetition(score);
  if (competitionHandler.HasCompetition()) {
    const CompetitionHandler::Competition& beaten = competitionHandler.Current();
    setCompetitionNotify(beaten.GetDescTop(true, score), beaten.GetDescBottom(true, score));
    if (beaten.kind == CompetitionHandler::kOwnAllTime) cBeatOwnHighscoreEvent().Trigger();
    competitionHandler.ForgetCurrent();
    return;
  }
  // Otherwise the next competition ahead becomes current, and the counter tracks it on later
  // frames.
  competitionHandler.FindCompetition(score);
  if (competitionHandler.HasCompetition()) {
    const CompetitionHandler::Competition& ahead = competitionHandler.Current();
    setCompetitionNotify(ahead.GetDescTop(false, score), ahead.GetDescBottom(false, score));
  }
}

// ---------------------------------------------------------------- the frame

void PlayTable::stepHudLayout() {
  const Controller::Node& node = *controller.activeNode;
  if (node.layoutStep[0] == 0 && node.layoutStep[1] == 0) return;
  if (tablePaused() || resumeCountdown >= 0 || operatorMenuMode != operatorMenuNone) return;
  TableHudLayout layout;
  layout.set(static_cast<unsigned short>(userProfile.tableHudLayout()));
  // Both fields wrap, and the added 5 and 4 keep a step of -1 from going negative: position 0
  // minus 1 gives 4, and size 0 minus 1 gives 3.
  layout.dmPosition = (layout.dmPosition + node.layoutStep[0] + 5) % 5;
  layout.dmSize = (layout.dmSize + node.layoutStep[1] + 4) % 4;
  userProfile.setTableHudLayout(layout.get());
}

bool PlayTable::process(float dt, float timeScale) {
  if (factoryWarningDeferred) ActivateFactorySettingsWarningWindow();
  // While a game runs, the score is copied from the owner every frame.
  if (gameRunning && owner != nullptr) score = static_cast<std::int64_t>(owner->ownerScore());
  // Competition checks run only in a single game (gameType 0) that has not yet ended, only on
  // frames whose counter is a multiple of 64, and only when the notify window is on.
  if (gameType == 0 && !gameEnded && (frameCounter & 63) == 0 && competitionNotifyEnabled()) {
    competitionHandler.Update(score);
    SetCompetitionInfo();
  }
  // Two tables step at once: the profile's layout is the first one's.
  if (primary) stepHudLayout();

  bool boxShown = screen != nullptr && screen->messageBoxShown();
  if (!singleTableGame && gameEnded) boxShown = false;
  const bool pauseWanted = pauseRequest;
  pauseRequest = false;
  const float scaled = dt * timeScale;
  bool stepped = false;
  bool paused = true;
  Controller::Node& ownNode = controller.nodes[primary ? 0 : 1];

  if (boxShown) {
    // The countdown restarts only on the first frame a box appears and is not decremented while
    // the box stays, so it runs once the box closes.
    if (!messageBoxSeen) resumeCountdown = kResumeCountdown;
    messageBoxSeen = true;
    Table::process(scaled, true, stepped, paused);
    controller.zeroVibration();
  } else {
    messageBoxSeen = false;
    if (tablePaused()) {
      resumeCountdown = kResumeCountdown;
      Table::process(scaled, true, stepped, paused);
      controller.zeroVibration();
    } else if (pauseWanted || (controller.activeNode->buttonsPressed & kPauseButton) != 0) {
      if (primary && screen != nullptr && !screen->pauseMenuActive()) screen->openPauseMenu();
      if (primary) controller.zeroVibration();
      if (!tablePaused()) --resumeCountdown;
    } else {
      if (resumeCountdown >= 0) {
        // An idle table, or a flipper or launch press, ends the countdown early.
        if (!isActive()) {
          resumeCountdown = kCountdownIdle;
        } else if (ownNode.leftFlipper != 0 || ownNode.rightFlipper != 0 || ownNode.launch != 0) {
          // The press that ends the countdown does not launch a ball.
          resumeCountdown = kCountdownIdle;
          ownNode.launch = 0;
          ownNode.launchStrength = 0.0f;
        }
      }
      if (resumeCountdown >= 0) {
        Table::process(scaled, true, stepped, paused);
      } else {
        Table::process(scaled, false, stepped, paused);
        // playTime gains the real dt, not the time-scaled step.
        playTime += dt;
      }
      if (!tablePaused()) --resumeCountdown;
    }
  }

  // Negative values are folded back to kCountdownIdle, so repeated decrements stay at that value.
  if (resumeCountdown < 0) resumeCountdown = kCountdownIdle;
  if (resumeCountdown >= 0) {
    // The digit changes every 64 steps and its size shrinks within each: countdown 130 shows digit
    // 3 at size 2/63*0.5+0.01, about 0.026.
    resumeCountdownDigit = resumeCountdown / 64 + 1;
    resumeCountdownSize = static_cast<float>(resumeCountdown % 64) / 63.0f * 0.5f + 0.01f;
  } else {
    resumeCountdownDigit = -1;
    resumeCountdownSize = 0.51f;
  }

  // The sound types are shared: only the first table pauses and resumes
  // them.
  if (primary) {
    // Only transitions call the sound manager; soundsPaused remembers the state between frames.
    if (soundsPaused && !paused) {
      sfxManager.resumeAllByType(0);
      sfxManager.resumeAllByType(1);
      soundsPaused = false;
    } else if (paused && !soundsPaused) {
      sfxManager.pauseAllByType(0);
      sfxManager.pauseAllByType(1);
      soundsPaused = true;
    }
  }
  return stepped;
}

// ---------------------------------------------------------------- state

void PlayTable::saveState(Jy::OutputStream& out) {
  Table::saveState(out);
  // The play state follows the table state in the stream, and readState reads them back in the
  // same order.
  savePlayState(out);
}

bool PlayTable::readState(Jy::InputStream& in, std::int32_t version) {
  return Table::readState(in, version) && loadPlayState(in);
}

bool PlayTable::tryState(Jy::InputStream& in, std::int32_t version) {
  // Trying a state must not touch the countdown, so it is restored whatever Table::tryState sets.
  const std::int32_t countdown = resumeCountdown;
  const bool ok = Table::tryState(in, version);
  resumeCountdown = countdown;
  return ok;
}

void PlayTable::savePlayState(Jy::OutputStream& out) const {
  std::uint8_t record[kPlayStateSize];
  std::uint8_t* p = record;
  // Fields are written little-endian with widths of 1, 8, 4, 4 and 1 bytes, and loadPlayState must
  // read the same order and widths.
  const auto put = [&p](std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) *p++ = static_cast<std::uint8_t>(value >> (8 * i));
  };
  put(gameRunning ? 1 : 0, 1);
  put(static_cast<std::uint64_t>(score), 8);
  put(static_cast<std::uint32_t>(ballNumber), 4);
  put(static_cast<std::uint32_t>(invalidReason), 4);
  put(invalidNoticePending ? 1 : 0, 1);
  out.writeSafe(record, kPlayStateSize);
}

bool PlayTable::loadPlayState(Jy::InputStream& in) {
  std::uint8_t record[kPlayStateSize];
  if (in.read_(record, kPlayStateSize) != kPlayStateSize) return false;
  const std::uint8_t* p = record;
  const auto get = [&p](int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(*p++) << (8 * i);
    return value;
  };
  gameRunning = get(1) != 0;
  score = static_cast<std::int64_t>(get(8));
  // Through uint32, a stored -1 comes back as -1.
  ballNumber = static_cast<std::int32_t>(static_cast<std::uint32_t>(get(4)));
  invalidReason = static_cast<std::int32_t>(static_cast<std::uint32_t>(get(4)));
  invalidNoticePending = get(1) != 0;
  // A restored game resumes behind a fresh countdown.
  resumeCountdown = kResumeCountdown;
  return true;
}

// ---------------------------------------------------------------- records

void PlayTable::achievementEarned(std::int32_t n) {
  // The catalogue record names 15 positions and the mask holds 32: a trophy
  // model with more nodes gives no more achievements.
  if (n < 0 || n >= trophyNodes.count || n >= TableInfo::kAchievementSlots || info == nullptr) return;
  // Only single games that stayed valid earn achievements.
  if (gameType != 0 || invalidReason >= 0) return;
  const std::int32_t id = info->systemAchievements[n];
  // A catalogue entry of -1 means that position has no achievement.
  if (id == -1) return;
  cZaruvidAchievementHandler& handler = *cZaruvidAchievementHandler::Get();
  if (!handler.AchievementsEnabled()) return;
  const std::uint32_t bit = 1u << n;
  // Each position is reported once per mask, even if the handler then finds it already unlocked.
  if ((reportedAchievements & bit) != 0) return;
  reportedAchievements |= bit;
  if (handler.IsAchivementUnlocked(id)) return;
  handler.SetUnlocked(id);
  controller.zeroVibration();
  playAchievementAnimation(n);
}

void PlayTable::ResetLocalHighScore() {
  if (info == nullptr) return;
  sTableNodeBase* node = userProfile.tableNode(info->contextId);
  if (node == nullptr) return;
  node->entryCount = 0;
  node->SetDefaultLocalHighscores(info->contextId);
}

std::int32_t PlayTable::multiPlayerIndex(std::int32_t player) const {
  if (gameType < 2 || gameType > 4 || metaInterface == nullptr) return -1;
  return player < 0 ? metaInterface->GetMyColor() : metaInterface->GetPlayerColor(player);
}

PlatformLib::PPtr<PlatformLib::DataBuffer> PlayTable::permanentStorage() const {
  sTableNodeBase* node = info != nullptr ? userProfile.tableNodeAlt(info->contextId) : nullptr;
  // No node or an empty blob gives an empty pointer; otherwise the caller gets a copy of the
  // bytes.
  if (node == nullptr || node->blob.count == 0) return {};
  return PlatformLib::DataBuffer::Copy(node->blob.items, node->blob.count);
}

void PlayTable::storePermanentStorage(const PlatformLib::DataBuffer& blob) {
  sTableNodeBase* node = info != nullptr ? userProfile.tableNodeAlt(info->contextId) : nullptr;
  if (node == nullptr) return;
  const std::uint8_t* bytes = blob.GetData();
  const std::int32_t length = blob.GetLength();
  // Identical data skips the resize and the profile write.
  if (node->blob.count == length && std::equal(bytes, bytes + length, node->blob.items)) return;
  node->blob.resize_tight(length);
  std::copy(bytes, bytes + length, node->blob.items);
  userProfile.write();
}
