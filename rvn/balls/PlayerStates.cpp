/*
 * Keeps one growable buffer per hot-seat player for that player's saved engine state, with its
 * used length and score. Store and Restore move a state between the engine and a buffer, and
 * CopyFirst copies player 0's state and score to the others. Write, Read and Skip move states to
 * and from a serialized block. Parse is the reader that both Read and Skip use. Read fills a
 * temporary Block and copies into the buffers only after Parse has checked every field. Room is
 * where a buffer is grown for incoming bytes and its used length set.
 */
#include "rvn/balls/PlayerStates.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXEngine.h"

namespace {

// A buffer grows by doubling up to this; a state beyond it (far past any
// table) keeps what fits.
constexpr std::int32_t kMaxBufferSize = 1 << 28;

}  // namespace

PlayerStates::PlayerStates() {
  // Each buffer starts at kBufferSize bytes; Store doubles it as needed, and Room grows it to
  // exact sizes.
  for (auto& buffer : mBuffers) buffer = new PlatformLib::DataBuffer(kBufferSize);
}

void PlayerStates::Store(VXEngine& engine, std::int32_t p, std::uint64_t score) {
  // Each pass saves the whole state from the start. A missed write doubles the buffer and saves
  // again, so the size goes 262144, 524288, … until the state fits.
  for (;;) {
    DataBufferIOHandler out(mBuffers[p]);
    engine.Save(out);
    mLengths[p] = out.GetPosition();
    const std::int32_t size = mBuffers[p]->GetLength();
    // At the cap the loop stops even with a missed write, keeping the position reached as the
    // length.
    if (!out.WriteMissed() || size >= kMaxBufferSize) break;
    mBuffers[p]->SetLength(size * 2);
  }
  mScores[p] = score;
}

bool PlayerStates::Restore(VXEngine& engine, std::int32_t p) {
  // Reads exactly the stored length, not the whole buffer.
  DataBufferIOHandler in = DataBufferIOHandler::ForReading(GetState(p), mLengths[p]);
  return engine.Load(in, false);
}

std::uint8_t* PlayerStates::Room(std::int32_t p, std::uint32_t n) {
  PlatformLib::DataBuffer& buffer = *mBuffers[p];
  // The buffer only grows, never shrinks. Both callers overwrite all n bytes, so the earlier
  // contents do not matter.
  if (static_cast<std::int64_t>(n) > buffer.GetLength()) buffer.SetLength(static_cast<std::int32_t>(n));
  mLengths[p] = n;
  return buffer.GetData();
}

void PlayerStates::CopyFirst(std::int32_t players) {
  // The count is clamped to kPlayers. For example, players 3 fills slots 1 and 2, while players 0
  // or 1 copies nothing.
  for (std::int32_t i = 1; i < std::min(players, kPlayers); ++i) {
    // Room sets slot i's length to player 0's before the copy, so both lengths match.
    std::memcpy(Room(i, mLengths[0]), GetState(0), mLengths[0]);
    mScores[i] = mScores[0];
  }
}

void PlayerStates::Clear() {
  // A zero length marks a slot as empty; the buffers stay allocated.
  std::fill(std::begin(mLengths), std::end(mLengths), 0u);
  ClearScores();
}

void PlayerStates::ClearScores() { std::fill(std::begin(mScores), std::end(mScores), 0u); }

void PlayerStates::Write(DataBufferIOHandler& out, std::int32_t players, std::int32_t player) const {
  // Both counts go out as single bytes, matching the one-byte fields Parse reads back.
  out.WriteByte(static_cast<std::uint8_t>(players));
  out.WriteByte(static_cast<std::uint8_t>(player));
  // All four slots are written whatever players is, so the layout is fixed. An empty slot writes
  // length 0 and no state bytes.
  for (std::int32_t i = 0; i < kPlayers; ++i) {
    out.se_write<std::uint64_t>(mScores[i]);
    out.se_write<std::uint32_t>(mLengths[i]);
    out.WriteRaw(GetState(i), mLengths[i]);
  }
}

bool PlayerStates::Parse(DataBufferIOHandler& in, std::uint32_t version, std::uint32_t maxLength,
                         Block& block) {
  // Version 1 has no players byte, so block.players keeps what the caller put there.
  if (version >= 2) block.players = in.ReadByte();
  block.player = static_cast<std::int8_t>(in.ReadByte());
  // Skips the extra byte that blocks of version 14 and older carry.
  if (version <= 14) in.ReadByte();
  // players 0 is accepted, and then player need only be below kPlayers. Otherwise player must be
  // below players: players 2 with player 2 fails.
  if (in.WasShort() || block.players < 0 || block.players > kPlayers || block.player < 0 ||
      block.player >= kPlayers || (block.players != 0 && block.player >= block.players))
    return false;
  for (std::int32_t i = 0; i < kPlayers; ++i) {
    if (version >= 2) block.scores[i] = in.se_read<std::uint64_t>();
    const std::uint32_t length = in.se_read<std::uint32_t>();
    // Fits is checked before Sub, so a length running past the input fails here rather than in
    // Sub.
    if (in.WasShort() || length > maxLength || !in.Fits(length)) return false;
    // Keeps a view of the state's bytes in the input instead of copying them, and moves past them.
    block.states[i] = in.Sub(length);
  }
  return true;
}

bool PlayerStates::Skip(DataBufferIOHandler& in, std::uint32_t version, std::uint32_t maxLength) {
  // Parses into a throwaway Block; static, so no stored state is touched.
  Block block;
  return Parse(in, version, maxLength, block);
}

bool PlayerStates::Read(DataBufferIOHandler& in, std::uint32_t version, std::int32_t& players,
                        std::int32_t& player) {
  // Everything is checked before anything is taken.
  Block block;
  // Pre-filled so a version 1 block, which has no players byte and no scores, keeps the caller's
  // count and the current scores.
  block.players = players;
  for (std::int32_t i = 0; i < kPlayers; ++i) block.scores[i] = mScores[i];
  // No cap beyond the input's own bytes, which Fits already checks.
  if (!Parse(in, version, UINT32_MAX, block)) return false;
  for (std::int32_t i = 0; i < kPlayers; ++i) {
    // Reached only after every slot has passed Parse, so a bad block leaves all four slots as they
    // were.
    block.states[i].ReadRaw(Room(i, block.states[i].GetSize()), block.states[i].GetSize());
    mScores[i] = block.scores[i];
  }
  players = block.players;
  player = block.player;
  return true;
}
