// What the game server sends on the telemetry channel 'M', with packets
// queued and one in flight: any sequence of messages (each a length byte and
// that many bytes) into the service. None may stop the program or read
// outside its bytes, and one message removes at most one packet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/FuzzGuard.h"
#include "fuzz/support/TelemetryService.h"
#include "telemetry/AppTelemetryEventTypes.h"
#include "telemetry/GameServerTelemetryService.h"

namespace {

using namespace PlatformLib;

class OnlineLink final : public TelemetryLink {
 public:
  eGameServerConnectionState GetLinkState() const override { return eGameServerConnectionState::SignedIn; }
  std::uint64_t GetLinkUserID() const override { return 0; }
  std::int32_t GetLinkVersion() const override { return 3676; }
  bool IsLinkSending() const override { return false; }
  bool SendMessage(const WriteBuffer&) override { return true; }
};

OnlineLink gLink;

GameServerTelemetryService* TheService() { return JyFuzz::TelemetryService(&gLink); }

std::int32_t Queued() { return GameServerTelemetry::GetStateRecord().GetSendQueue()->GetCount(); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TheService();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  GameServerTelemetryService* service = TheService();
  JyFuzz::mustNotStop([&] {
    GameServerTelemetry::ClearQueue();
    for (int i = 0; i < 3; ++i) {
      GameServerOpenDashBoardEvent::Create();
      GameServerTelemetry::AddEventsToSendQueue();
    }
    service->SendData();
    std::size_t at = 0;
    while (at < size) {
      const std::size_t length = data[at++];
      const std::size_t n = length < size - at ? length : size - at;
      const std::int32_t before = Queued();
      ReadBuffer message =
          ReadBuffer::Attach(const_cast<std::uint8_t*>(data + at), static_cast<std::int32_t>(n));
      service->OnDataReceived(message);
      // One acknowledgement removes at most the head.
      if (Queued() < before - 1) std::abort();
      at += n;
      service->SendData();
    }
  });
  return 0;
}
