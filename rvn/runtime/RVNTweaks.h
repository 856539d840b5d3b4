#pragma once

#include <cstdint>
#include <limits>

#include "platformlib/core/Event.h"

class DataBufferIOHandler;
class VXTable;

// How a ball-save time is changed for this game: 0 kept, 1 scaled by the
// factor, 2 endless.
struct RVNBallSaveOverride {
  std::int32_t mode = 0;
  float factor = 1.0f;

  float GetLength(float length) const {
    if (mode == 1) return factor * length;
    if (mode == 2) return std::numeric_limits<float>::max();
    return length;
  }
  // A saver that saves once switches off after its save, unless saves are
  // endless.
  bool ShouldTurnOffAfterSave(bool once) const { return once && mode != 2; }
  // u8 mode, f32 factor.
  void Save(DataBufferIOHandler& out) const;
};

// How the balls per game are changed: 0 kept, 1 value added, 2 set to value.
struct RVNBallNumberOverride {
  std::int32_t mode = 0;
  std::int32_t value = 0;

  std::int64_t GetBallNum(std::int64_t balls) const {
    if (mode == 1) return balls + value;
    if (mode == 2) return value;
    return balls;
  }
  // u8 mode, u8 value.
  void Save(DataBufferIOHandler& out) const;
};

// A game that ends early: 1 when a score is reached, 2 after a playing time
// (the limit in seconds of the game clock).
struct RVNSpecialGameEnd {
  static constexpr std::int32_t kByScore = 1;
  static constexpr std::int32_t kByTime = 2;
  std::int32_t type = 0;
  std::int64_t limit = 0;

  // u8 type, u64 limit.
  void Save(DataBufferIOHandler& out) const;
};

// The rule tweaks of one running table's game: how it deviates from the
// table's own rules. The host sets them on the table before play; the ball
// manager and the ball savers ask them during play, and the stored state
// carries them. The event fires when the special game end is reached; its
// listeners end the game.
//
//     table.GetTweaks().specialGameEnd = {RVNSpecialGameEnd::kByScore, 1000000};
//     PlatformLib::EventHandler<void()> end(table.GetTweaks(), delegate);
struct RVNTweaks : PlatformLib::Event<void()> {
  // The special game end condition held; set once per game.
  bool specialEndReached = false;
  // The special game end tilted a table the player had not tilted.
  bool specialEndTilted = false;
  VXTable* owner = nullptr;
  // Not a normal game: no factory-settings warning, no legal-state penalty.
  bool specialGame = false;
  bool highScoresAllowed = true;
  bool noExtraBalls = false;
  // A lost ball ends without the script's end-of-ball sequence.
  bool skipEndOfBallSequence = false;
  // Added to every allowance of extra balls the script sets.
  std::int32_t extraBallsPerBall = 0;
  RVNBallSaveOverride ballSave;
  RVNBallNumberOverride ballNumber;
  RVNSpecialGameEnd specialGameEnd;

  // Every frame: reaches the special game end when its condition holds.
  void Process();
  // The table's reset: the special end may be reached again.
  void Reset() { specialEndReached = specialEndTilted = false; }
  // From the ball manager when a ball is lost and when its ball-lost
  // sequence has ended.
  void OnBalloutStarted();
  void OnBalloutFinished();
  // The stored-state block: 13 fields.
  void Save(DataBufferIOHandler& out) const;
  // The block of data version V: nothing before 16, the older two numbers
  // from 16 to 19, the full block from 20 (its last five fields from 22,
  // two flags from 34).
  void Load(DataBufferIOHandler& in, std::uint32_t version);
  // Bytes of the block at that version.
  static std::uint32_t StoredSize(std::uint32_t version);

 private:
  bool ConditionHolds() const;
  void Reach();
};
