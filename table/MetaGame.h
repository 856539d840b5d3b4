#pragma once

#include <cstdint>

// An optional referee above a table's game-flow object: it learns when
// loading ends, when the table shows, when games start and end, and answers
// the HUD's questions about the participants. The game-flow object owns it;
// each playable table owns the interface object it is handed.
class cZaruvidMetaGameInterface {
 public:
  cZaruvidMetaGameInterface() = default;
  cZaruvidMetaGameInterface(const cZaruvidMetaGameInterface&) = delete;
  cZaruvidMetaGameInterface& operator=(const cZaruvidMetaGameInterface&) = delete;
  virtual ~cZaruvidMetaGameInterface() = default;

  virtual bool IsValid() const = 0;
  virtual bool IsMe(int player) const = 0;
  virtual void SetScore(long long score) = 0;
  virtual std::int32_t GetMyColor() const = 0;
  virtual std::int32_t GetPlayerColor(int player) const = 0;
  virtual void OnGameStarted() {}
  virtual void OnSingleGameEnd(bool counts, std::int64_t score, std::int64_t bestOneMinute,
                               std::int64_t scoreSpeed) {
    (void)counts;
    (void)score;
    (void)bestOneMinute;
    (void)scoreSpeed;
  }

  // What the playable table answers for a lost ball's penalty.
  std::int32_t penalty = 0;
};

class cZaruvidMetaGame {
 public:
  cZaruvidMetaGame() = default;
  cZaruvidMetaGame(const cZaruvidMetaGame&) = delete;
  cZaruvidMetaGame& operator=(const cZaruvidMetaGame&) = delete;
  virtual ~cZaruvidMetaGame() = default;

  // The interface object for one table; the playable table that gets it owns
  // it, the meta game only keeps a pointer.
  virtual cZaruvidMetaGameInterface* CreateInterface() = 0;
  virtual bool IsValid() const = 0;
  virtual bool IsMultiplay() const { return true; }
  virtual bool IsMultiplayLike() const = 0;
  virtual void OnLoadingFinished() = 0;
  virtual void OnTableVisible() = 0;
  virtual void Restart() = 0;
  virtual std::uint32_t GetPlayersPresenceMask() const = 0;
  virtual std::int32_t GetMemberNum() const = 0;
  virtual std::int32_t GetColorOf(int player) const = 0;
  virtual std::int64_t GetScoreOf(int player) const = 0;
  // Meta games without names must not be asked: a fatal stop.
  virtual const char* GetNameOf(int player) const;
  virtual std::int64_t GetLeaderScore() const = 0;
  virtual float GetElapsedTime() const = 0;
  virtual float GetTimeLeft() const = 0;
  // The race's goal: 0 or more a score limit, negative a time limit.
  virtual std::int64_t GetLimit() const { return 0; }
  // What losing a ball costs (a code the penalty texts name).
  virtual std::int32_t GetPenalty() const { return 0; }
  virtual void OnGameStarted() {}
  virtual void OnInitGameMode() {}
  virtual void PostProcess(float dt, bool countdown) = 0;

  // The value a multiplay-like meta game's HUD shows.
  std::int64_t shownValue = 0;
};
