#pragma once

#include <cstdint>

class DataBufferIOHandler;

// The game the running table drives: the table script's ball manager,
// installed while it initialises. The table starts it, tells it of resets
// and shutdown and steps it once a frame near the end of its order.
class TableGame {
 public:
  virtual ~TableGame() = default;
  virtual void Start() = 0;
  // After the engine's reset of every object.
  virtual void InitialReset() = 0;
  // Raises the script's RESET, after InitialReset.
  virtual void RaiseReset() = 0;
  virtual void RaiseShutdown() = 0;
  virtual void Process(float dt) = 0;
  // The current player's score.
  virtual std::uint64_t GetScore() = 0;
  // A game runs and a ball moves on the table.
  virtual bool IsActive() = 0;
  // A new ball when none is on the playfield: one more launch request of
  // the current launcher, its automatic launch off. Nothing otherwise.
  virtual void SoftReset() = 0;
  // Bit i set for ball i while it is on the table: not captured, not in
  // the ball house.
  virtual std::uint32_t BallsInTable() = 0;
  // Player p's score: the live one for the current player, the stored one
  // for another, 0 for a number without a player.
  virtual std::uint64_t GetPlayerScore(std::int32_t player) = 0;
  // The display's detailed score texts on or off (off empties them).
  virtual void SetDetailedScoreFeedback(bool on) = 0;
  // The game's block of the table's stored state, and its reading at the
  // state's version (false: the block is refused).
  virtual void GetStoredState(DataBufferIOHandler& out) = 0;
  virtual bool SetStoredState(DataBufferIOHandler& in, std::uint32_t version) = 0;
  // Moves past a block SetStoredState would take whose player states are
  // at most maxState bytes, changing nothing; false for any other.
  virtual bool SkipStoredState(DataBufferIOHandler& in, std::uint32_t version, std::uint32_t maxState) = 0;
};

// How a game ended, as the table reported it to its host.
struct TableGameResult {
  std::int32_t players = 0;
  std::uint64_t scores[4] = {};
  std::int64_t bestOneMinute = 0;
  std::int32_t scoreSpeed = 0;
};
