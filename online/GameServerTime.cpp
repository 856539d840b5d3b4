#include "online/GameServerTime.h"

namespace PlatformLib {

Jy::BigTime GameServerTime::GetLocalUTC() { return Jy::BigTime().setToUtcTime(); }

std::int64_t GameServerTime::GetTimeStamp(bool serverCorrected) const {
  const Jy::BigTime local = GetLocalUTC();
  if (!serverCorrected) return local.value;
  const Jy::BigTime corrected = local + mOffset;
  // Wrapping negation: a stamp is never near the 64-bit limit, but the value
  // must not be undefined if it were.
  return mSynchronised ? corrected.value
                       : static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(corrected.value));
}

DateTime GameServerTime::GetUTCTime(bool serverCorrected) const {
  Jy::BigTime now = GetLocalUTC();
  if (serverCorrected && mSynchronised) now += mOffset;
  DateTime result;
  result.FromJyTime(now);
  return result;
}

void GameServerTime::SetServerTime(Jy::BigTime serverUtc) { SetServerOffset(serverUtc - GetLocalUTC()); }

void GameServerTime::SetServerOffset(Jy::BigTime offset) {
  mOffset = offset;
  mSynchronised = true;
}

void GameServerTime::Reset() {
  mOffset = Jy::BigTime();
  mSynchronised = false;
}

}  // namespace PlatformLib
