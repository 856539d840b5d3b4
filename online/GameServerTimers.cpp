/*
 * Mirrors server-decided timers as local end times on the corrected server clock, and builds and
 * parses the two timer transactions. Sync turns the server's remaining seconds into an end time,
 * and GetRemainingTime counts down against the same clock. Both transactions hand their results to
 * the GameServerTime singleton, which must exist when an answer arrives.
 */
#include "online/GameServerTimers.h"

#include <bit>
#include <cmath>

#include "online/GameServer.h"
#include "online/GameServerTime.h"

namespace PlatformLib {

namespace {

constexpr std::uint8_t kTimerRequest = 1;
constexpr std::uint8_t kSyncAllTimers = 1;
constexpr std::uint8_t kSyncTimer = 3;

std::int64_t CorrectedNow() { return GameServerTime::Get()->GetUTCTime(true).ToJyTime().value; }

}  // namespace

void GameServerTimer::Sync(double remainingSeconds) {
  // NaN and absurd answers end the timer rather than overflow its end.
  const double seconds = std::isfinite(remainingSeconds) ? remainingSeconds : 0.0;
  // Huge values are capped at 1e9 seconds but still run: 2e9 gives a Running timer ending 1e9 s
  // from now, while 0, a negative value or NaN gives Ended.
  const double clamped = std::fmin(seconds, 1.0e9);
  const std::int64_t microseconds = DateTimeSpan::_Round(clamped * 1.0e6);
  // The end is kept in engine time units, the same units as the corrected clock's stamps, so the
  // two compare directly.
  mEndTime = CorrectedNow() + Jy::BigTime::fromMicroseconds(microseconds).value;
  mState = seconds <= 0.0 ? Ended : Running;
}

double GameServerTimer::GetRemainingTime() const {
  if (mState != Running) return 0.0;
  const std::int64_t now = CorrectedNow();
  if (now >= mEndTime) return 0.0;
  return Jy::BigTime(mEndTime - now).toSeconds();
}

bool ReadTimerSeconds(ReadBuffer& data, double& seconds) {
  if (data.GetRemaining() < 8) return false;
  // Big-endian like every number of the protocol.
  seconds = std::bit_cast<double>(data.ReadUInt64());
  return true;
}

// ----------------------------------------------------------------------- all timers

GameServerSyncAllTimersTransaction::GameServerSyncAllTimersTransaction(
    PPtr<GameServerTransactionManager> manager)
    : GameServerTransaction(TransactionManagerOr(manager), kTimeService,
                            Jy::PureString("GameServerSyncAllTimers"), 0, true, true) {}

PPtr<WriteBuffer> GameServerSyncAllTimersTransaction::CreateRequest() {
  PPtr<WriteBuffer> buffer = CreateSpecSendBuffer(GSTransactionRequest, kTimeService, 2);
  if (buffer.IsNull()) return buffer;
  buffer->WriteUInt8(kTimerRequest);
  buffer->WriteUInt8(kSyncAllTimers);
  return buffer;
}

void GameServerSyncAllTimersTransaction::ProcessResult(ReadBuffer& data) {
  GameServerTime* time = GameServerTime::Get();
  const std::int32_t result = ReadTimerList(
      data, [time](const Jy::PureString& name, double seconds) { time->InitializeTimer(name, seconds); });
  // Timers handed on before a fault keep their new values; only the result code reports the fault.
  if (result != GSErrorOK) SetError(result);
}

// ----------------------------------------------------------------------- one timer

GameServerSyncTimerTransaction::GameServerSyncTimerTransaction(const Jy::PureString& name,
                                                               PPtr<GameServerTransactionManager> manager)
    : GameServerTransaction(TransactionManagerOr(manager), kTimeService,
                            Jy::PureString("GameServerSyncTimer"), 0, true, true),
      mName(name) {}

PPtr<WriteBuffer> GameServerSyncTimerTransaction::CreateRequest() {
  // The size counts at most 255 name bytes, matching the 1L length prefix. The payload is the two
  // command bytes, that prefix and the name.
  const std::int32_t nameBytes = mName.length < 255 ? mName.length : 255;
  PPtr<WriteBuffer> buffer = CreateSpecSendBuffer(GSTransactionRequest, kTimeService, 3 + nameBytes);
  if (buffer.IsNull()) return buffer;
  buffer->WriteUInt8(kTimerRequest);
  buffer->WriteUInt8(kSyncTimer);
  buffer->WriteJyString1L(mName);
  return buffer;
}

void GameServerSyncTimerTransaction::ProcessResult(ReadBuffer& data) {
  double seconds = 0.0;
  if (!ReadTimerSeconds(data, seconds)) {
    SetError(GSErrorInvalidPacket);
    return;
  }
  GameServerTime::Get()->SyncTimer(mName, seconds);
}

}  // namespace PlatformLib
