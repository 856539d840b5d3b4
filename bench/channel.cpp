// Loopback throughput of the TCP channel (plain, AES, TLS; 64 B, 1 KiB and
// 16 KiB messages) beside a blocking socket moving the same bytes to the same
// kind of counting peer. Each iteration sends a batch of messages and steps
// the process manager until the peer has them all.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platformlib/net/SSLIO.h"
#include "platformlib/net/TCPChannel.h"
#include "platformlib/process/ProcessManager.h"
#include "tools/localserver/LoopbackPeer.h"

namespace {

using namespace PlatformLib;
using LocalServer::LoopbackPeer;

// These 16 bytes are handed to every LoopbackPeer made by BM_Channel.
const unsigned char kBuiltIn[16] = {0x7C, 0x9E, 0x0A, 0x2B, 0x4D, 0x6F, 0x81, 0xC3,
                                    0x5E, 0x07, 0xB9, 0xA1, 0xD3, 0xF5, 0x2C, 0x64};
// Each batch moves 1 MiB: 16384 messages of 64 B, 1024 of 1 KiB, or 64 of 16 KiB.
constexpr std::int64_t kBatchBytes = 1 << 20;

// Steps the global process manager, yielding between steps, until done returns true. There is no
// timeout, so a condition that never holds blocks forever.
void Pump(const std::function<bool()>& done) {
  while (!done()) {
    gProcessManager.Update();
    std::this_thread::yield();
  }
}

void BM_Channel(benchmark::State& state) {
  const auto type = static_cast<eConnectionType>(state.range(0));
  const auto size = static_cast<std::int32_t>(state.range(1));
  // The CA file is set before the channel is made, so a TLS handshake can check the peer.
  SSLConf::Get()->SetCAFile(LocalServer::Pki::Temporary().GetCAFile().c_str());
  // Plain maps to a framed peer and AES to an AES peer. Any other connection type gets a TLS peer.
  const LoopbackPeer::Mode mode = type == ConnectionAES    ? LoopbackPeer::Mode::AES
                                  : type == ConnectionNone ? LoopbackPeer::Mode::Framed
                                                           : LoopbackPeer::Mode::TLS;
  LoopbackPeer peer(mode, false, kBuiltIn);
  peer.SetEcho(false);
  peer.SetKeep(false);
  if (!peer.Start()) {
    state.SkipWithError("no loopback peer");
    return;
  }
  // Plain and AES pass an empty host name to peer.Address, while TLS passes "localhost".
  PPtr<DefaultTCPChannel> channel = new DefaultTCPChannel(
      peer.Address(type == ConnectionNone || type == ConnectionAES ? "" : "localhost").c_str(), type,
      PacketFramed);
  channel->Start();
  // Waits until the channel has left None, Start and StartPending, whether it connected or failed.
  Pump([&] {
    return channel->GetState() != eProcessState::Start &&
           channel->GetState() != eProcessState::StartPending && channel->GetState() != eProcessState::None;
  });
  if (channel->GetState() != eProcessState::Work) {
    state.SkipWithError("channel did not connect");
    return;
  }
  const std::string message(static_cast<std::size_t>(size), 'm');
  // Never fewer than one message per batch, even if a message is larger than 1 MiB.
  const std::int64_t batch = std::max<std::int64_t>(1, kBatchBytes / size);
  std::int64_t expected = 0;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < batch; ++i) {
      PPtr<WriteBuffer> buffer = channel->CreateSendBuffer(size);
      buffer->Write(message.data(), size);
      if (channel->Send(*buffer) != NetDone) {
        state.SkipWithError("send failed");
        return;
      }
      // Keep the staging buffer from overflowing: step when it fills.
      if (channel->GetStagedCount() > CommunicationBuffer::kSize / 2)
        Pump([&] { return channel->GetStagedCount() < CommunicationBuffer::kSize / 4; });
    }
    // expected is a running total, because the peer's message count is compared across all
    // iterations.
    expected += batch;
    Pump([&] { return peer.GetMessageCount() >= expected; });
  }
  // Only payload bytes are counted, not framing or encryption overhead.
  state.SetBytesProcessed(state.iterations() * batch * size);
  channel->Stop();
  // Waits for the channel to finish before the peer goes out of scope.
  Pump([&] { return channel->GetState() == eProcessState::Finished; });
}

// The same bytes through a blocking socket to a raw counting peer.
void BM_BlockingSocket(benchmark::State& state) {
  const auto size = static_cast<std::int32_t>(state.range(0));
  LoopbackPeer peer(LoopbackPeer::Mode::Raw);
  peer.SetEcho(false);
  peer.SetKeep(false);
  if (!peer.Start()) {
    state.SkipWithError("no loopback peer");
    return;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(peer.GetPort());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    state.SkipWithError("connect failed");
    return;
  }
  const std::string message(static_cast<std::size_t>(size), 'm');
  const std::int64_t batch = std::max<std::int64_t>(1, kBatchBytes / size);
  std::int64_t expected = 0;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < batch; ++i) {
      std::size_t done = 0;
      while (done < message.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE. The inner
        // loop resends whatever a partial send left.
        const ssize_t sent = ::send(fd, message.data() + done, message.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) {
          state.SkipWithError("send failed");
          return;
        }
        done += static_cast<std::size_t>(sent);
      }
    }
    // A raw peer has no message boundaries, so progress is measured in bytes.
    expected += batch * size;
    while (peer.GetByteCount() < expected) std::this_thread::yield();
  }
  state.SetBytesProcessed(state.iterations() * batch * size);
  ::close(fd);
}

}  // namespace

// 3 connection types times 3 sizes gives 9 runs. Real time includes the waits in Pump.
BENCHMARK(BM_Channel)
    ->ArgsProduct({{ConnectionNone, ConnectionAES, ConnectionTLS}, {64, 1024, 16384}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Real time includes the yield loop that waits for the peer.
BENCHMARK(BM_BlockingSocket)->Arg(64)->Arg(1024)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();
