#pragma once

#include <cstdint>

#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"
#include "vornix/DataBufferIOHandler.h"

class VXEngine;

// The hot-seat players' tables: for each of four players the whole script
// state as the engine's save writes it, its used length (0: none stored)
// and the player's score when it was stored. With the number of players
// and the current player they form the ball manager's block of a stored
// table:
//
//   players u8, current player s8, then for players 0..3:
//   score u64, length u32, length bytes of state
//
// (values in the cursor's byte order; states of version 14 and older carry
// one more byte after the current player, those of version 1 no players
// byte and no scores).
class PlayerStates {
 public:
  static constexpr std::int32_t kPlayers = 4;
  // A buffer starts at this size and grows for a larger table.
  static constexpr std::int32_t kBufferSize = 262144;

  PlayerStates();

  // Saves the engine's whole state as player p's; the buffer grows until
  // all of it fits, so no state is ever cut short.
  void Store(VXEngine& engine, std::int32_t p, std::uint64_t score);
  // Loads player p's state into the engine (its clock stays); false when
  // it ended early.
  bool Restore(VXEngine& engine, std::int32_t p);
  // Players 1 to players-1 start from player 0's state and score.
  void CopyFirst(std::int32_t players);
  void Clear();
  void ClearScores();

  std::uint32_t GetLength(std::int32_t p) const { return mLengths[p]; }
  std::uint64_t GetScore(std::int32_t p) const { return mScores[p]; }
  const std::uint8_t* GetState(std::int32_t p) const { return mBuffers[p]->GetData(); }

  // Writes the block; a value is written only when it fits, a state only
  // whole.
  void Write(DataBufferIOHandler& out, std::int32_t players, std::int32_t player) const;
  // Reads a block of that version. players keeps its value for version 1.
  // A block with more than four players, a current player outside them or
  // a length past its bytes changes nothing and answers false.
  bool Read(DataBufferIOHandler& in, std::uint32_t version, std::int32_t& players, std::int32_t& player);
  // Moves past a block Read would take whose states are at most maxLength
  // bytes each; false for any other.
  static bool Skip(DataBufferIOHandler& in, std::uint32_t version, std::uint32_t maxLength);

 private:
  // A block's fields, its states still in the input.
  struct Block {
    std::int32_t players = 0;
    std::int32_t player = 0;
    std::uint64_t scores[kPlayers] = {};
    DataBufferIOHandler states[kPlayers];
  };
  static bool Parse(DataBufferIOHandler& in, std::uint32_t version, std::uint32_t maxLength, Block& block);
  // Player p's buffer, grown to hold n bytes, whose used length is now n.
  std::uint8_t* Room(std::int32_t p, std::uint32_t n);

  PlatformLib::PPtr<PlatformLib::DataBuffer> mBuffers[kPlayers];
  std::uint32_t mLengths[kPlayers] = {};
  std::uint64_t mScores[kPlayers] = {};
};
