#pragma once

#include <cstdint>

#include "jy/core/Time.h"
#include "platformlib/core/DateTime.h"
#include "platformlib/core/Singleton.h"

// The game server's idea of the current UTC time: the engine's wall clock
// corrected by the offset measured against the server. Until the time service
// has processed its samples the clock counts as not synchronised and the
// offset as 0.

namespace PlatformLib {

class GameServerTime : public Singleton<GameServerTime> {
 public:
  GameServerTime() = default;

  // The engine's UTC time (seconds since day 0, 24 fraction bits).
  static Jy::BigTime GetLocalUTC();

  // With serverCorrected the server's current UTC time as an engine time
  // value, negated while the clock is not synchronised (so a negative stamp
  // marks an unsynchronised clock); without it the local UTC time.
  std::int64_t GetTimeStamp(bool serverCorrected) const;
  // The current UTC date-time: server-corrected when asked and synchronised.
  DateTime GetUTCTime(bool serverCorrected) const;

  // The server's UTC time as it was at the moment of the call: measures the
  // offset and marks the clock synchronised.
  void SetServerTime(Jy::BigTime serverUtc);
  // The offset itself (server minus local), as the time samples give it.
  void SetServerOffset(Jy::BigTime offset);
  // Back to unsynchronised with no offset (a new connection).
  void Reset();

  bool IsSynchronised() const { return mSynchronised; }
  Jy::BigTime GetServerOffset() const { return mOffset; }

 private:
  Jy::BigTime mOffset;
  bool mSynchronised = false;
};

}  // namespace PlatformLib
