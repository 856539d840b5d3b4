// What the server sends on the transaction channel 'T' and the server-event
// channel 'E', as any sequence of messages, while transactions wait for
// their identity, their upload acknowledgements and their answers. None may
// stop the program or read outside its bytes, and no answer may grow past
// the largest streamed answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/FuzzGuard.h"
#include "online/GameServerEventManager.h"
#include "online/GameServerTransaction.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/support/FakePlatformServices.h"

namespace {

using namespace PlatformLib;

class Sink final : public GameServerTransaction {
 public:
  explicit Sink(PPtr<GameServerTransactionManager> manager, bool upload)
      : GameServerTransaction(manager, 'S', Jy::PureString("Sink"), 1, true, false) {
    if (upload) SetUploadData(DataBuffer::Copy("upload", 6));
  }
  std::int64_t seen = 0;

 protected:
  PPtr<WriteBuffer> CreateRequest() override { return new WriteBuffer(1); }
  void ProcessResult(ReadBuffer& data) override {
    seen += data.GetRemaining();
    if (data.GetRemaining() > static_cast<std::int32_t>(kMaxStreamSize)) std::abort();
    (void)data.ReadUInt8();
  }
};

class Reader final : public GameServerEventListener {
 public:
  void OnEventReceived(ReadBuffer& data) override { (void)data.ReadUInt32(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  // The device's facts an error report carries, as the program always has them.
  static AppTest::FakePlatformServices* services = new AppTest::FakePlatformServices;
  (void)services;
  JyFuzz::mustNotStop([&] {
    PPtr<GameServerConnection> connection = new GameServerConnection;
    connection->Unregister();
    connection->SetState(eGameServerConnectionState::SignedIn);
    PPtr<GameServerTransactionManager> manager = new GameServerTransactionManager(connection.Get());
    PPtr<GameServerEventManager> events = new GameServerEventManager(connection.Get());
    Reader reader;
    events->AddListener(1, &reader);
    events->AddListener(1, &reader);
    PPtr<Sink> first = new Sink(manager, false);
    PPtr<Sink> second = new Sink(manager, true);
    for (int i = 0; i < 4; ++i) gProcessManager.Update();
    // Messages: a length byte, then the bytes; the top bit of the length
    // picks 'E' over 'T'.
    std::size_t at = 0;
    while (at < size) {
      const std::size_t length = data[at] & 0x7F;
      const bool toEvents = (data[at] & 0x80) != 0;
      ++at;
      const std::size_t n = length < size - at ? length : size - at;
      ReadBuffer message =
          ReadBuffer::Attach(const_cast<std::uint8_t*>(data + at), static_cast<std::int32_t>(n));
      if (toEvents) {
        events->OnDataReceived(message);
      } else {
        manager->OnDataReceived(message);
      }
      at += n;
      gProcessManager.Update();
    }
    events->RemoveListener(1, &reader);
    first->Cancel();
    second->Cancel();
    manager->Cancel();
    for (int i = 0; i < 3; ++i) gProcessManager.Update();
  });
  return 0;
}
