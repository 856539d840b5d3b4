#pragma once

#include <cstdint>

// What the playable table reads of the running table that owns it; the
// running table installs itself.
class PlayTableOwner {
 public:
  virtual ~PlayTableOwner() = default;
  // The current player's score.
  virtual std::uint64_t ownerScore() const = 0;
  // The game clock and the clock when the game began (negative: none).
  virtual float ownerGameClock() const = 0;
  virtual float ownerGameStartTime() const = 0;
  // Whether an operator menu or the initials entry holds the table; a
  // script's own display placement does not.
  virtual bool ownerOperatorMenuOpen() const = 0;
};
