// A stored telemetry state from outside ("GameStateCache.dat" and older
// files, damaged or not) into the service's loader, and a user's value blob
// into the parameters and states. None may stop the program or read outside
// its bytes; a failed load leaves the state as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/FuzzGuard.h"
#include "fuzz/support/TelemetryService.h"
#include "telemetry/GameServerTelemetryService.h"

namespace {

using namespace PlatformLib;

GameServerTelemetryService* TheService() { return JyFuzz::TelemetryService(nullptr); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TheService();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 18) return 0;
  GameServerTelemetryService* service = TheService();
  JyFuzz::mustNotStop([&] {
    GameServerTelemetry::ClearQueue();
    // An event of this run, which a loaded state keeps behind its own.
    GameServerTelemetry::CreateEvent("ME_IOError", GSEParam("fuzz"));
    PPtr<DataBuffer> input = DataBuffer::Copy(data, static_cast<std::int32_t>(size));
    if (input.IsNull()) input = new DataBuffer(0);
    const std::uint32_t nextGroup = *GameServerTelemetry::GetStateRecord().GetNextGroupID();
    ReadBuffer reader(input.Get());
    if (!service->LoadFromStream(reader)) {
      if (GameServerTelemetry::GetStateRecord().GetSendQueue()->GetCount() != 0) std::abort();
      if (*GameServerTelemetry::GetStateRecord().GetNextGroupID() != nextGroup) std::abort();
    }
    // The loaded state saves and reads back.
    PPtr<WriteBuffer> saved = service->SaveToStream();
    ReadBuffer again(saved.Get());
    if (!service->LoadFromStream(again)) std::abort();
  });
  return 0;
}
