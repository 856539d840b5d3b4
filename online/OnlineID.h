#pragma once

#include <cstdint>

#include "jy/core/String.h"

namespace PlatformLib {

// A player as the platform knows them: the platform's identifier text
// (possibly empty) and a number that stands for it. The number of a text is
// the engine's 32-bit fast hash of the text, zero-extended, so two texts with
// the same hash count as the same player. -1 means no player.
class OnlineID {
 public:
  static constexpr std::int64_t kNoPlayer = -1;

  Jy::String text;
  std::int64_t id = kNoPlayer;

  OnlineID() : text("") {}
  explicit OnlineID(std::int64_t number) : text(""), id(number) {}
  explicit OnlineID(const Jy::PureString& playerText)
      : text(playerText.isNull() ? Jy::PureString("") : playerText),
        id(static_cast<std::int64_t>(static_cast<std::uint64_t>(playerText.hashcode_fast()))) {}

  bool IsValid() const { return id != kNoPlayer; }
};

}  // namespace PlatformLib
