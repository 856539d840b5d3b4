#pragma once

#include <cstdint>
#include <memory>

#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"
#include "table/MetaGame.h"
#include "table/OnlineConfigValue.h"
#include "table/PlayTableOwner.h"
#include "table/Table.h"

class VXTarget;

namespace Jy {
class OutputStream;
}

// What the playable table needs of the screens above it (message boxes, the
// pause menu, the result screens); the table's game-flow object installs it.
// Without one no box is shown and the table never pauses.
class PlayTableScreen {
 public:
  struct HotseatResult {
    std::int32_t player = 0;
    std::uint64_t score = 0;
  };

  virtual ~PlayTableScreen() = default;
  // A message box is shown.
  virtual bool messageBoxShown() = 0;
  // The pause menu is open and not showing the table.
  virtual bool tablePaused() = 0;
  virtual bool pauseMenuActive() = 0;
  // Opens the pause screens.
  virtual void openPauseMenu() = 0;
  // Forgets the HUD's competition and invalid-game notices.
  virtual void resetNotices() = 0;
  // Fills and shows the hot-seat result screen, highest player first.
  virtual void showHotseatResults(const HotseatResult* results, std::int32_t count) = 0;
  // The HUD's notify window can take a competition notice.
  virtual bool notifyWindowReady() { return true; }
  // Opens the "NOT_FACTORY_SETTINGS_POPUP" box (flags 4, priority 1) with
  // "MBOK" (nothing) and "OPERATOR_MENU" (the running table's operator
  // menu); false when no box could be opened: the table asks again next
  // frame.
  virtual bool openFactorySettingsWarning() { return false; }
  // A finished single game is shown on the result screen (false: a table
  // played without the menus, whose game end stays on the table).
  virtual bool showsGameResults() { return true; }
};

// The host table as the player meets it: the table host plus the state of
// one game in progress. The running table creates it, reports the game's
// events to it and steps it every frame; the table's game-flow object
// installs the screens and, in hot-seat play, the meta game's interface.
class PlayTable : public Table {
 public:
  // No challenge selected.
  static constexpr std::int64_t kNoChallenge = -1;
  // Frames of the resume countdown: 3, 2, 1 for 64 frames each, then one
  // frozen frame without a digit.
  static constexpr std::int32_t kResumeCountdown = 192;
  static constexpr std::int32_t kCountdownIdle = -1;
  // The playable fields after the host's state record.
  static constexpr std::int32_t kPlayStateSize = 18;
  // Bit of the pause button in a node's pressed buttons.
  static constexpr std::uint32_t kPauseButton = 0x400;

  explicit PlayTable(TableInfo* record, Jy::LoadRepository* loads = nullptr) : Table(record, loads) {
    competitionHandler.table = record;
  }

  // ---- the game, as the running table reports it
  // The host's share of a restart: the physics world back to its start,
  // the game's notices and play time cleared.
  void restart() override;
  // A new game on the same table: the game's notices, running flag and play
  // time go, then the host's reset.
  void reset(bool full) override;
  void gameBegin_(bool newGame);
  // A one-player game's end: the metric ranges, the game-end event, the
  // meta game and the result. The score curve (the running table's game
  // statistics record) and its flag are kept as the game's, for whoever
  // shows or sends the game later; nothing here reads them.
  void gameEnd(std::int64_t score, std::int64_t bestOneMinute, std::int64_t scoreSpeed,
               std::int32_t legalState, bool statisticsFlag = false,
               PlatformLib::PPtr<PlatformLib::DataBuffer> statistics = {});
  // Two to four players (other counts are kept within that); the result
  // list goes to the screen highest player first.
  void endHotseatGame(std::int32_t players, std::uint64_t s1, std::uint64_t s2, std::uint64_t s3,
                      std::uint64_t s4);
  // The game no longer counts for records: the first reason makes the
  // notice pending, the last one recorded decides its text.
  void invalidateGame(std::int32_t reason);
  void setScore(std::uint64_t reported) {
    if (metaInterface != nullptr) metaInterface->SetScore(static_cast<long long>(reported));
  }
  void setNBalls(std::int32_t balls) { ballNumber = balls; }
  void onPyTableRestart() { gameRunning = false; }
  std::int32_t multiplayPenalty() const { return metaInterface != nullptr ? metaInterface->penalty : 0; }
  // The camera's view may change: not while paused or counting down.
  bool isCameraViewChangeOk();

  // One frame: message box, pause and resume countdown decide how the host
  // steps. Answers whether the physics step ran.
  bool process(float dt, float timeScale);
  // Operator menu closed and a ball moving in the world.
  bool isActive() const;
  // Seconds of the game: the owner's game clock less the game's start, plus
  // half a second, truncated; 0 without an owner or a start.
  std::int32_t playSeconds() const;

  // "low - high" of a metric: (0, step) up to the step, else the step
  // doubled until it reaches the value, and (h / 2, h).
  static void metricRange(std::int64_t value, std::int64_t step, std::int64_t& low, std::int64_t& high);
  static Jy::String calculateMetricValue(std::int64_t value, std::int64_t step);

  // ---- records the table script reaches
  // Reports achievement position n of the table: taken once while the
  // table is loaded, only for a position with a trophy node and a catalogue
  // id (the record has 15, the taken mask 32 bits), in single play, in a
  // game not invalidated since it began and while achievements are enabled.
  // A position the handler does not know as unlocked is unlocked, stops the
  // vibration and plays its trophy.
  void achievementEarned(std::int32_t n);
  // The table's local high scores in the profile back to its defaults.
  void ResetLocalHighScore();
  // The running table's permanent-storage blob as the player's profile
  // keeps it for this table; empty when the profile has no record of the
  // table (its context id is outside the profile's nodes) or nothing was
  // stored yet.
  PlatformLib::PPtr<PlatformLib::DataBuffer> permanentStorage() const;
  // Keeps the blob in the profile's record of this table and asks the
  // profile to save itself; a table the profile has no record of keeps
  // nothing.
  void storePermanentStorage(const PlatformLib::DataBuffer& blob);
  // The player's hot-seat colour (the current player's for a negative
  // number); -1 when no hot-seat game runs.
  std::int32_t multiPlayerIndex(std::int32_t player) const;
  // Nothing changes here when the player changes.
  void onPlayerChange(std::int32_t) {}

  // ---- state
  // The host's record, then the playable fields.
  void saveState(Jy::OutputStream& out) override;
  // A trial leaves the resume countdown as it was.
  bool tryState(Jy::InputStream& in, std::int32_t version) override;
  // The playable fields (18 bytes, little-endian) after the host's record.
  void savePlayState(Jy::OutputStream& out) const;
  // False on a short record, which changes nothing. A restored table always
  // counts down before play resumes.
  bool loadPlayState(Jy::InputStream& in);

  // ---- online side
  // The server-tunable parameter of that name, converted by its kind
  // (booleans as the integers 0 and 1); Unknown when there is none.
  OnlineConfigValue GetOnlineConfigValue(const Jy::PureString& name) const;
  // A plain metric event: "VornixEvent" with exactly the two texts.
  void SendMetricEvent(const Jy::PureString& name, const Jy::PureString& text);
  // A "MetricEventNG" object's event: its EventName with Parameter1 to
  // Parameter4 up to the first one never set. Nothing for another object.
  void SendMetricEvent(VXTarget* target);

  // The operator settings differ from the factory's: the warning box, once
  // per playable table; asked for during a game-state change (or while no
  // box can open), it is tried again each frame until it opens.
  void ActivateFactorySettingsWarningWindow();

  // ---- friends' competition
  // Once a second in single play: the competition's progress, the invalid
  // game's notice, or the next competition beaten or to beat on the HUD.
  void SetCompetitionInfo();

  // ---- challenge
  // The challenge the table was started for; the application sets it
  // before the table's files are queued.
  std::int64_t GetSelectedChallenge() const { return mSelectedChallenge; }
  void SetSelectedChallenge(std::int64_t id) { mSelectedChallenge = id; }

  // ---- game state the HUD, the running table and the game-flow object read
  bool gameRunning = false;
  std::int64_t score = 0;
  std::unique_ptr<cZaruvidMetaGameInterface> metaInterface;
  // The first table of the game-flow object: its input is the first node,
  // and only it opens the pause menu, steps the HUD layout and pauses the
  // shared sound types.
  bool primary = false;
  std::int32_t ballNumber = 0;
  bool gameEnded = false;
  // The last one-player game's statistics record and flag, as reported.
  PlatformLib::PPtr<PlatformLib::DataBuffer> gameStatistics;
  bool gameStatisticsFlag = false;
  PlayTableOwner* owner = nullptr;
  PlayTableScreen* screen = nullptr;
  std::int32_t resumeCountdown = kCountdownIdle;
  bool soundsPaused = false;
  std::int32_t invalidReason = -1;
  bool invalidNoticePending = false;
  float playTime = 0.0f;
  bool pauseRequest = false;
  bool messageBoxSeen = false;
  bool factoryWarningArmed = true;
  bool factoryWarningDeferred = false;

 protected:
  // A playable part that does not load fails the resume as the host's does.
  bool readState(Jy::InputStream& in, std::int32_t version) override;

 private:
  bool tablePaused() const { return screen != nullptr && screen->tablePaused(); }
  // The game's competition, its progress counter and the HUD's notices
  // start over.
  void resetCompetition() {
    competitionHandler.Reset(true);
    competitionCounter.Reset();
    if (screen != nullptr) screen->resetNotices();
  }
  // The HUD layout keys of the active input node.
  void stepHudLayout();

  std::int64_t mSelectedChallenge = kNoChallenge;
};
