#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "online/GameServerTransaction.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"

// Named timers whose end the game server decides, and the two transactions
// ('T', service 'D') that ask for them: all at once (request 1 1; answer: a
// count byte, then per timer a 1L name and the remaining seconds as a
// big-endian double) and one by name (request 1 3 and the 1L name; answer:
// the remaining seconds). Both wait for a signed-in connection and start by
// themselves. A short answer is GSErrorInvalidPacket; timers read before the
// fault keep their new values.

namespace PlatformLib {

constexpr char kTimeService = 'D';

class GameServerTimer {
 public:
  enum eState : std::int32_t {
    Ended = 0,  // not running, or ended
    Running = 2,
    Asking = 3,  // ran out here; the server is asked whether it ended
  };

  // The server's remaining seconds from now (by the corrected server clock):
  // running when above 0, else ended.
  void Sync(double remainingSeconds);
  // Seconds until the end while running; 0 otherwise.
  double GetRemainingTime() const;

  std::int32_t GetState() const { return mState; }
  void SetState(std::int32_t state) { mState = state; }
  std::int64_t GetEndTime() const { return mEndTime; }

 private:
  std::int32_t mState = Ended;
  // Engine time of the end.
  std::int64_t mEndTime = 0;
};

// The remaining seconds of one answer entry; false when the bytes are short.
bool ReadTimerSeconds(ReadBuffer& data, double& seconds);
// Reads an all-timers answer, handing each whole entry on; GSErrorOK or
// GSErrorInvalidPacket.
template <class Sink>
std::int32_t ReadTimerList(ReadBuffer& data, Sink&& sink) {
  if (data.GetRemaining() < 1) return GSErrorInvalidPacket;
  const std::int32_t count = data.ReadUInt8();
  for (std::int32_t i = 0; i < count; ++i) {
    if (data.GetRemaining() < 1) return GSErrorInvalidPacket;
    const std::int32_t length = data.ReadUInt8();
    if (data.GetRemaining() < length) return GSErrorInvalidPacket;
    const Jy::PureString name(reinterpret_cast<const char*>(data.GetData()) + data.GetPosition(), length);
    data.SetPosition(data.GetPosition() + length);
    double seconds = 0.0;
    if (!ReadTimerSeconds(data, seconds)) return GSErrorInvalidPacket;
    sink(name, seconds);
  }
  return GSErrorOK;
}

class GameServerSyncAllTimersTransaction final : public GameServerTransaction {
 public:
  explicit GameServerSyncAllTimersTransaction(
      PPtr<GameServerTransactionManager> manager = PPtr<GameServerTransactionManager>());

 protected:
  PPtr<WriteBuffer> CreateRequest() override;
  void ProcessResult(ReadBuffer& data) override;
};

class GameServerSyncTimerTransaction final : public GameServerTransaction {
 public:
  explicit GameServerSyncTimerTransaction(
      const Jy::PureString& name,
      PPtr<GameServerTransactionManager> manager = PPtr<GameServerTransactionManager>());
  const Jy::String& GetTimerName() const { return mName; }

 protected:
  PPtr<WriteBuffer> CreateRequest() override;
  void ProcessResult(ReadBuffer& data) override;

 private:
  Jy::String mName;
};

}  // namespace PlatformLib
