#include "telemetry/GameServerTelemetryService.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platformlib/core/Time.h"
#include "platformlib/io/FileJobs.h"
#include "platformlib/system/System.h"
#include "telemetry/AppTelemetryEventTypes.h"
#include "telemetry/GameServerTelemetryParameters.h"
#include "tests/platformlib/process/ProcessTestSupport.h"
#include "tests/support/TempRoot.h"
#include "tests/telemetry/SentEvents.h"
#include "tools/telemetry/TelemetryFileWriter.h"

namespace {

using namespace PlatformLib;
using State = eGameServerConnectionState;
using Bytes = std::vector<std::uint8_t>;

// The connection as the service sees it; what it sends is kept.
class TestLink final : public TelemetryLink {
 public:
  State GetLinkState() const override { return state; }
  std::uint64_t GetLinkUserID() const override { return user; }
  std::int32_t GetLinkVersion() const override { return 3676; }
  bool IsLinkSending() const override { return false; }
  bool SendMessage(const WriteBuffer& message) override {
    sent.emplace_back(message.GetData(), message.GetData() + message.GetWritePosition());
    return true;
  }
  std::vector<Bytes> Commands(std::uint8_t command) const {
    std::vector<Bytes> out;
    for (const Bytes& m : sent)
      if (!m.empty() && m[0] == command) out.push_back(m);
    return out;
  }

  State state = State::Disconnected;
  std::uint64_t user = 0;
  std::vector<Bytes> sent;
};

std::uint64_t LE(const Bytes& m, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | m[at + static_cast<std::size_t>(i)];
  return value;
}
std::uint64_t BE(const Bytes& m, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (int i = 0; i < width; ++i) value = value << 8 | m[at + static_cast<std::size_t>(i)];
  return value;
}

// A data message: command 2, format 12, then the packet record.
struct Packet {
  std::uint32_t group = 0;
  std::uint8_t retry = 0;
  std::uint64_t user = 0;
  std::uint16_t version = 0;
  std::uint16_t events = 0;
  std::uint32_t length = 0;
};
Packet DecodePacket(const Bytes& m) {
  Packet p;
  EXPECT_GE(m.size(), 33u);
  EXPECT_EQ(m[0], 2);
  EXPECT_EQ(m[1], 12);
  p.group = static_cast<std::uint32_t>(LE(m, 7, 4));
  p.retry = m[11];
  p.user = LE(m, 12, 8);
  p.version = static_cast<std::uint16_t>(LE(m, 20, 2));
  p.events = static_cast<std::uint16_t>(LE(m, 27, 2));
  p.length = static_cast<std::uint32_t>(BE(m, 29, 4));
  EXPECT_EQ(m.size(), 33u + p.length);
  return p;
}

Bytes Ack(std::uint8_t result, bool withGroup, std::uint32_t group) {
  Bytes m{2, result};
  if (withGroup)
    for (int i = 3; i >= 0; --i) m.push_back(static_cast<std::uint8_t>(group >> (8 * i)));
  return m;
}

Bytes ConfigReply(std::uint64_t user, const std::string& text, std::int64_t lengthField = -1) {
  Bytes m{0, 1};
  for (int i = 7; i >= 0; --i) m.push_back(static_cast<std::uint8_t>(user >> (8 * i)));
  const std::uint32_t length =
      lengthField < 0 ? static_cast<std::uint32_t>(text.size()) : static_cast<std::uint32_t>(lengthField);
  for (int i = 3; i >= 0; --i) m.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
  m.insert(m.end(), text.begin(), text.end());
  return m;
}

std::uint64_t Md5Folded(const std::string& text) {
  unsigned char digest[16];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  for (int i = 7; i >= 0; --i) {
    low = low << 8 | digest[i];
    high = high << 8 | digest[8 + i];
  }
  return low + high;
}

std::string CachePath(const char* name) {
  const auto path = Singleton<System>::Get()->GetExternalCacheFilePath(Jy::PureString(name));
  return std::string(path.data, static_cast<std::size_t>(path.length));
}
std::string DataPath(const char* name) {
  const auto path = Singleton<System>::Get()->GetGameDataFilePath(Jy::PureString(name));
  return std::string(path.data, static_cast<std::size_t>(path.length));
}
bool Exists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f != nullptr) std::fclose(f);
  return f != nullptr;
}
void WriteFile(const std::string& path, const Bytes& bytes, eFileSecurityLevel level) {
  PPtr<DataBuffer> data = DataBuffer::Copy(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  SaveFileJob::SaveData(Jy::PureString(path.c_str()), data.Get(), level, nullptr, nullptr);
}
Bytes ReadFile(const std::string& path, eFileSecurityLevel level) {
  PPtr<DataBuffer> data = LoadFileJob::LoadData(Jy::PureString(path.c_str()), level, false, nullptr, nullptr);
  if (data.IsNull()) return {};
  return Bytes(data->GetData(), data->GetData() + data->GetLength());
}

class TelemetryServiceTest : public ProcTest::ProcessFixture {
 protected:
  void SetUp() override {
    ProcessFixture::SetUp();
    if (IsSkipped()) return;
    // The game data lie in the working folder: one of this test's own, so
    // no shipped file of the build tree is read.
    const std::string folder = TestSupport::makeTempFolder("gamedata");
    ASSERT_FALSE(folder.empty());
    previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    InitTelemetry();
    RemoveFiles();
    ResetParameters();
    GameServerTelemetry::ClearQueue();
  }
  void TearDown() override {
    EndService();
    // Left at the registered default for the tests that follow, before the
    // queue is emptied: its new open buffer takes the packet size then set.
    ResetParameters(72000.0f);
    GameServerTelemetry::ClearQueue();
    RemoveFiles();
    if (!previousFolder.empty()) std::filesystem::current_path(previousFolder);
    ProcessFixture::TearDown();
  }

  static void RemoveFiles() {
    for (const char* name :
         {GameServerTelemetryService::kStateFile, GameServerTelemetryService::kLegacyStateFile,
          GameServerTelemetryService::kConfigCacheFile, GameServerTelemetryService::kLegacyConfigFile})
      std::remove(CachePath(name).c_str());
  }
  // The limits at their registered defaults, the forced report off (it
  // would add every state and parameter to the queue).
  void ResetParameters(float forcedPeriod = 0.0f) {
    using namespace GameServerTelemetryParameters;
    ParameterSQ_max_queue_size_kb().Set(1024);
    ParameterSQ_packet_size_b().Set(10240);
    ParameterSQ_send_timeout_sec().Set(30.0f);
    ParameterResend_delay_sec().Set(5.0f);
    ParameterForce_state_send_freq_sec().Set(forcedPeriod);
    GameServerTelemetry::SetLimits(10240, 1024);
  }

  // A new service (the next run), stepped through its start.
  void StartService() {
    service = new GameServerTelemetryService(&link);
    service->Start();
    for (int i = 0; i < 10 && service->GetState() != eProcessState::Work; ++i) Step(0);
    ASSERT_EQ(service->GetState(), eProcessState::Work);
  }
  void EndService() {
    if (service.IsNull()) return;
    service->Unregister();
    service->Shutdown_AtExit();
    service.Set(nullptr);
  }
  void Receive(const Bytes& message) {
    Bytes copy = message;
    ReadBuffer reader = ReadBuffer::Attach(copy.data(), static_cast<std::int32_t>(copy.size()));
    service->OnDataReceived(reader);
  }
  // Steps of 100 ms until a data message goes out (at most the seconds);
  // the seconds it took, or -1.
  double UntilData(double limit) {
    const std::size_t before = link.Commands(2).size();
    for (double waited = 0.0; waited <= limit; waited += 0.1) {
      if (link.Commands(2).size() > before) return waited;
      Step(100);
    }
    return -1.0;
  }
  static std::int32_t Queued() { return GameServerTelemetry::GetStateRecord().GetSendQueue()->GetCount(); }
  static void OneEvent() { GameServerOpenDashBoardEvent::Create(); }
  static void ClosedPacket() {
    OneEvent();
    GameServerTelemetry::AddEventsToSendQueue();
  }

  TestLink link;
  PPtr<GameServerTelemetryService> service;
  std::filesystem::path previousFolder;
};

// A partly filled buffer waits for the send timeout since the last
// acknowledgement; closed packets go at once, one in flight at a time.
TEST_F(TelemetryServiceTest, PartialBufferWaitsClosedPacketsGoAtOnceOneInFlight) {
  link.state = State::Connected;
  StartService();
  Step(100);
  link.sent.clear();
  OneEvent();
  const double waited = UntilData(40.0);
  EXPECT_GE(waited, 29.5);
  EXPECT_LE(waited, 30.5);
  const Packet first = DecodePacket(link.Commands(2).back());
  // The start's "ME_IOError" (no stored state) and the event.
  EXPECT_EQ(first.events, 2);
  EXPECT_EQ(first.version, 3676);
  Receive(Ack(0, true, first.group));
  EXPECT_EQ(Queued(), 0);

  ClosedPacket();
  ClosedPacket();
  ASSERT_EQ(Queued(), 2) << *GameServerTelemetry::GetStateRecord().GetEventNum();
  EXPECT_LE(UntilData(1.0), 0.2);
  // The second waits for the first's acknowledgement however long.
  EXPECT_LT(UntilData(20.0), 0.0);
  const Packet second = DecodePacket(link.Commands(2).back());
  Receive(Ack(0, true, second.group));
  EXPECT_LE(UntilData(1.0), 0.2);
  EXPECT_EQ(DecodePacket(link.Commands(2).back()).group, second.group + 1);
}

// A packet refused every time goes 17 times and is then dropped; from its
// third sending on, the resend delay lies between two sendings.
TEST_F(TelemetryServiceTest, RefusedPacketIsSentSeventeenTimesThenDropped) {
  link.state = State::Connected;
  StartService();
  Step(100);
  ClosedPacket();
  std::vector<double> times;
  std::vector<int> retries;
  for (int i = 0; i < 40 && Queued() > 0; ++i) {
    if (UntilData(10.0) < 0.0) break;
    times.push_back(Time::GetSeconds());
    const Packet packet = DecodePacket(link.Commands(2).back());
    retries.push_back(packet.retry);
    Receive(Ack(1, true, packet.group));
  }
  EXPECT_EQ(Queued(), 0);
  ASSERT_EQ(times.size(), 17u);
  for (std::size_t i = 0; i < retries.size(); ++i) EXPECT_EQ(retries[i], static_cast<int>(i));
  EXPECT_LE(times[1] - times[0], 0.2);
  for (std::size_t i = 2; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], 4.95) << i;
    EXPECT_LE(times[i] - times[i - 1], 5.25) << i;
  }
}

// An acceptance without the head's GroupID removes nothing, and the head
// goes again only after the resend delay (never in a loop at once).
TEST_F(TelemetryServiceTest, AcceptanceWithoutTheHeadsGroupKeepsItForTheDelay) {
  struct Case {
    const char* name;
    bool withGroup;
    std::uint32_t offset;
  } cases[] = {{"missing", false, 0}, {"wrong", true, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    link = TestLink();
    link.state = State::Connected;
    GameServerTelemetry::ClearQueue();
    StartService();
    Step(100);
    ClosedPacket();
    ASSERT_GE(UntilData(1.0), 0.0);
    const Packet sent = DecodePacket(link.Commands(2).back());
    Receive(Ack(0, c.withGroup, sent.group + c.offset));
    EXPECT_EQ(Queued(), 1);
    EXPECT_FALSE(service->IsAwaitingAck());
    const double waited = UntilData(10.0);
    EXPECT_GE(waited, 4.8);
    EXPECT_LE(waited, 5.2);
    EXPECT_EQ(DecodePacket(link.Commands(2).back()).group, sent.group);
    EndService();
  }
}

// More than 10 s between two checks: sending waits one more second.
TEST_F(TelemetryServiceTest, LongGapBetweenChecksDelaysSendingOneSecond) {
  link.state = State::Connected;
  StartService();
  Step(100);
  ClosedPacket();
  link.sent.clear();
  Step(11000);
  EXPECT_TRUE(link.Commands(2).empty());
  const double waited = UntilData(3.0);
  EXPECT_GE(waited, 0.9);
  EXPECT_LE(waited, 1.2);
}

// With a queue limit of 0 no packet is closed: events fill the open buffer
// and are then dropped, counted nowhere.
TEST_F(TelemetryServiceTest, QueueLimitZeroDropsEventsOnceTheBufferIsFull) {
  GameServerTelemetryParameters::ParameterSQ_max_queue_size_kb().Set(0);
  StartService();
  const std::uint32_t start = *GameServerTelemetry::GetStateRecord().GetNextEventID();
  std::uint32_t last = start;
  for (int i = 0; i < 2000; ++i) OneEvent();
  last = *GameServerTelemetry::GetStateRecord().GetNextEventID();
  EXPECT_EQ(Queued(), 0);
  EXPECT_GT(last - start, 100u);
  EXPECT_LT(last - start, 2000u);
  OneEvent();
  EXPECT_EQ(*GameServerTelemetry::GetStateRecord().GetNextEventID(), last);
}

// Server values are clamped to what a frame carries; bad times keep the
// fallback.
TEST_F(TelemetryServiceTest, ServerLimitsAreClamped) {
  using namespace GameServerTelemetryParameters;
  struct Case {
    std::int64_t packet;
    std::int64_t queue;
    float timeout;
    std::int32_t wantPacket;
    std::uint32_t wantQueue;
    std::int32_t wantTimeout;
  } cases[] = {
      {100, -5, 12.4f, 1024, 0, 12},
      {1000000, 1LL << 40, -1.0f, 65000, 65536, 30},
      {4096, 2048, std::numeric_limits<float>::quiet_NaN(), 4096, 2048, 30},
  };
  StartService();
  for (const Case& c : cases) {
    ParameterSQ_packet_size_b().Set(c.packet);
    ParameterSQ_max_queue_size_kb().Set(c.queue);
    ParameterSQ_send_timeout_sec().Set(c.timeout);
    service->UpdateParameters();
    EXPECT_EQ(GameServerTelemetry::GetPacketSize(), c.wantPacket);
    EXPECT_EQ(GameServerTelemetry::GetMaxQueueKB(), c.wantQueue);
    EXPECT_EQ(service->GetSendTimeout(), c.wantTimeout);
  }
  // The forced report follows the parameter's own default from the start.
  ParameterForce_state_send_freq_sec().Set(72000.0f);
  service->UpdateParameters();
  EXPECT_EQ(service->GetForcedStatePeriod(), 72000);
}

// The first request carries hash 0; 15 sets the source; a payload for the
// user is applied (the system's value beats the game's) and its hash sent
// next time.
TEST_F(TelemetryServiceTest, ConfigurationRequestAndReply) {
  link.state = State::Connected;
  StartService();
  service->OnConnectionStateChanged(State::Connected);
  ASSERT_EQ(link.Commands(0).size(), 1u);
  Bytes request = link.Commands(0).back();
  ASSERT_EQ(request.size(), 18u);
  EXPECT_EQ(request[1], 3);
  EXPECT_EQ(BE(request, 2, 8), 0u);
  EXPECT_EQ(BE(request, 10, 8), 0u);

  Receive({0, 15});
  EXPECT_EQ(service->GetConfigSource(), TitleConfigServer);
  service->SendConfigRequest();
  EXPECT_EQ(BE(link.Commands(0).back(), 10, 8), 0u);

  const std::string text =
      "T:TelemetryClient = {\nGameParameters = [\nResend_delay_sec = \"9\"\nSQ_send_timeout_sec = \"11\"\n]\n"
      "SystemParameters = [\nSQ_send_timeout_sec = \"17\"\n]\n}\n";
  Receive(ConfigReply(0, text));
  EXPECT_EQ(service->GetResendDelay(), 9);
  EXPECT_EQ(service->GetSendTimeout(), 17);
  EXPECT_EQ(service->GetConfigHash(), Md5Folded(text));
  service->SendConfigRequest();
  EXPECT_EQ(BE(link.Commands(0).back(), 10, 8), Md5Folded(text));
  // The payload is kept as the stored copy.
  const Bytes stored =
      ReadFile(CachePath(GameServerTelemetryService::kConfigCacheFile), eFileSecurityEncrypted);
  EXPECT_EQ(std::string(stored.begin(), stored.end()), text);
}

// Replies for another user, of length 0 or shorter than their length are
// ignored; an unparsable payload changes no parameter but is kept.
TEST_F(TelemetryServiceTest, BadConfigurationRepliesChangeNothing) {
  link.state = State::Connected;
  StartService();
  const std::string text = "T:TelemetryClient = {\nGameParameters = [\nResend_delay_sec = \"9\"\n]\n}\n";
  struct Case {
    const char* name;
    Bytes reply;
  } cases[] = {
      {"other user", ConfigReply(5, text)},
      {"zero length", ConfigReply(0, text, 0)},
      {"short", ConfigReply(0, text, static_cast<std::int64_t>(text.size()) + 1)},
      {"twelve bytes", Bytes(12, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Receive(c.reply);
    EXPECT_EQ(service->GetResendDelay(), 5);
    EXPECT_EQ(service->GetConfigSource(), TitleConfigNone);
    EXPECT_TRUE(service->GetConfigPayload().IsNull());
  }
  const std::string broken = "= = = { Resend_delay_sec \"9\"";
  Receive(ConfigReply(0, broken));
  EXPECT_EQ(service->GetResendDelay(), 5);
  EXPECT_EQ(service->GetConfigSource(), TitleConfigNone);
  EXPECT_EQ(service->GetConfigHash(), Md5Folded(broken));
  const Bytes stored =
      ReadFile(CachePath(GameServerTelemetryService::kConfigCacheFile), eFileSecurityEncrypted);
  EXPECT_EQ(std::string(stored.begin(), stored.end()), broken);
}

// User 0 -> 42: the open buffer becomes a packet of 42, queued packets of 0
// move to 42 except the one in flight, and a request for 42 follows.
TEST_F(TelemetryServiceTest, UserChangeMovesPacketsToTheNewUser) {
  link.state = State::Connected;
  StartService();
  Step(100);
  ClosedPacket();
  ASSERT_GE(UntilData(1.0), 0.0);  // the first, in flight
  ClosedPacket();
  OneEvent();
  TelemetryTest::SentEvents events;
  link.user = 42;
  link.sent.clear();
  Step(10);
  EXPECT_EQ(service->GetCurrentUserID(), 42u);
  ASSERT_EQ(events.Named("ME_UserChanged").size(), 1u);
  EXPECT_EQ(events.Named("ME_UserChanged")[0].Str(0), "0");
  EXPECT_EQ(events.Named("ME_UserChanged")[0].Str(1), "42");
  EXPECT_EQ(events.Named("ME_UserChanged")[0].Int(2), 1);
  std::vector<std::uint64_t> users;
  GameServerTelemetry::GetStateRecord().GetSendQueue()->ForEachNoLock(
      [&](const TelemetryDataSectionClient& packet) { users.push_back(*packet.GetUserID()); });
  EXPECT_EQ(users, (std::vector<std::uint64_t>{0, 42, 42}));
  ASSERT_EQ(link.Commands(0).size(), 1u);
  EXPECT_EQ(BE(link.Commands(0)[0], 2, 8), 42u);
}

// A save and the next run: the state file is read, deleted and written
// back, the queue restored, and no configuration read.
TEST_F(TelemetryServiceTest, StateSurvivesARestart) {
  StartService();
  ClosedPacket();
  ClosedPacket();
  OneEvent();
  // A stored configuration that the next run must not read.
  WriteFile(CachePath(GameServerTelemetryService::kConfigCacheFile),
            Bytes{'T', ':', 'T', 'e', 'l', 'e', 'm', 'e', 't', 'r',
                  'y', 'C', 'l', 'i', 'e', 'n', 't', '=', '{', '}'},
            eFileSecurityEncrypted);
  ASSERT_TRUE(service->Save());
  const Bytes saved = ReadFile(CachePath(GameServerTelemetryService::kStateFile), eFileSecurityEncrypted);
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved[0], 12);
  EndService();

  GameServerTelemetry::ClearQueue();
  TelemetryTest::SentEvents events;
  StartService();
  EXPECT_EQ(events.Named("ME_StateLoaded").size(), 1u);
  EXPECT_EQ(Queued(), 2);
  EXPECT_EQ(service->GetConfigSource(), TitleConfigNone);
  EXPECT_EQ(ReadFile(CachePath(GameServerTelemetryService::kStateFile), eFileSecurityEncrypted), saved);
}

// The open buffer of a loaded state keeps its full room: the events of the
// next run fill it up to the packet size before it is closed.
TEST_F(TelemetryServiceTest, TheLoadedOpenBufferKeepsItsRoom) {
  StartService();
  OneEvent();
  ASSERT_EQ((*GameServerTelemetry::GetStateRecord().GetEventBuffer())->GetMaxLength(), 10240);
  ASSERT_TRUE(service->Save());
  EndService();

  GameServerTelemetry::ClearQueue();
  StartService();
  auto open = [] { return *GameServerTelemetry::GetStateRecord().GetEventBuffer(); };
  EXPECT_EQ(open()->GetMaxLength(), 10240);
  const std::int32_t before = open()->GetWritePosition();
  OneEvent();
  const std::int32_t size = open()->GetWritePosition() - before;
  ASSERT_GT(size, 0);
  // Events that still fit close nothing; the first that does not closes
  // the packet.
  while (open()->GetMaxLength() - open()->GetWritePosition() >= size) {
    OneEvent();
    ASSERT_EQ(Queued(), 0) << open()->GetWritePosition();
  }
  OneEvent();
  EXPECT_EQ(Queued(), 1);
}

// A damaged or foreign state file fails cleanly: an "ME_IOError", nothing of
// it kept, the stored configuration applied instead.
TEST_F(TelemetryServiceTest, DamagedStateFileLeavesNoPartialState) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* error;
    std::int32_t delay;
  } cases[] = {
      {"truncated record", Bytes{12, 1, 0, 0, 0, 0, 0, 0, 0}, "Failed to parse file !", 8},
      {"unknown format", Bytes{99, 1, 2, 3}, "Failed to parse file !", 7},
      {"empty", Bytes{}, "No data !", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameServerTelemetry::ClearQueue();
    ResetParameters();
    WriteFile(CachePath(GameServerTelemetryService::kStateFile), c.bytes, eFileSecurityEncrypted);
    const std::string config = "T:TelemetryClient = {\nGameParameters = [\nResend_delay_sec = \"" +
                               std::to_string(c.delay) + "\"\n]\n}\n";
    WriteFile(CachePath(GameServerTelemetryService::kConfigCacheFile), Bytes(config.begin(), config.end()),
              eFileSecurityEncrypted);
    TelemetryTest::SentEvents events;
    StartService();
    ASSERT_EQ(events.Named("ME_IOError").size(), 1u);
    EXPECT_EQ(events.Named("ME_IOError")[0].Str(0), c.error);
    EXPECT_EQ(Queued(), 0);
    EXPECT_EQ(service->GetConfigSource(), TitleConfigStored);
    EXPECT_EQ(service->GetResendDelay(), c.delay);
    EndService();
  }
}

// The first run applies the shipped configuration as a stored copy and
// keeps it as the configuration cache.
TEST_F(TelemetryServiceTest, FirstRunAppliesTheShippedConfiguration) {
  const std::string config =
      "T:TelemetryClient = {\nSystemParameters = [\nSQ_send_timeout_sec = \"21\"\n]\n}\n";
  WriteFile(DataPath(GameServerTelemetryService::kShippedConfigFile), Bytes(config.begin(), config.end()),
            eFileSecurityEncrypted);
  StartService();
  EXPECT_EQ(service->GetConfigSource(), TitleConfigStored);
  EXPECT_EQ(service->GetSendTimeout(), 21);
  const Bytes cached =
      ReadFile(CachePath(GameServerTelemetryService::kConfigCacheFile), eFileSecurityEncrypted);
  EXPECT_EQ(std::string(cached.begin(), cached.end()), config);
}

// A blob entry of a parameter no longer registered is skipped by its size.
TEST_F(TelemetryServiceTest, BlobSkipsUnknownEntriesBySize) {
  StartService();
  using namespace GameServerTelemetryParameters;
  {
    GameServerIntParameter gone("GoneParameter", 4001, GameServerParameterBase::kNoIndex, 0);
    gone.Set(77);
    ParameterSQ_packet_size_b().Set(4096);
    service->SaveParamsAndStates();
  }
  ParameterSQ_packet_size_b().Set(10240);
  service->LoadParamsAndStates();
  EXPECT_EQ(ParameterSQ_packet_size_b().Get(), 4096);
}

// The background: while disconnected one save and nothing sent; online,
// one save, a flush of the pending packet, and a second save.
TEST_F(TelemetryServiceTest, BackgroundSavesAndFlushesWhileOnline) {
  struct Case {
    State state;
    std::size_t dataSent;
  } cases[] = {{State::Disconnected, 0}, {State::Connected, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    link = TestLink();
    link.state = c.state;
    GameServerTelemetry::ClearQueue();
    RemoveFiles();
    StartService();
    Step(100);
    OneEvent();
    TelemetryTest::SentEvents events;
    const double before = Time::GetSeconds();
    Singleton<System>::Get()->OnBackground.Trigger();
    EXPECT_EQ(events.Named("ME_SavingState").size(), 1u);
    EXPECT_EQ(events.Named("ME_SavingState")[0].Str(4), "PAUSE");
    EXPECT_EQ(link.Commands(2).size(), c.dataSent);
    EXPECT_TRUE(Exists(CachePath(GameServerTelemetryService::kStateFile)));
    // No acknowledgement comes: the flush gives up after about 2 s.
    EXPECT_LE(Time::GetSeconds() - before, 2.5);
    EndService();
  }
}

// Two runs from the same home against a server that accepts everything:
// every packet goes once, the stop's last events included.
TEST_F(TelemetryServiceTest, EachPacketGoesOnceAcrossARestart) {
  std::vector<std::uint32_t> groups;
  // Acknowledges every data message that went out since the last call.
  std::size_t acked = 0;
  auto ackAll = [&] {
    const std::vector<Bytes> data = link.Commands(2);
    for (; acked < data.size(); ++acked) {
      const Packet packet = DecodePacket(data[acked]);
      groups.push_back(packet.group);
      Receive(Ack(0, true, packet.group));
    }
  };
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    link.sent.clear();
    acked = 0;
    link.state = State::Connected;
    link.user = 1;
    GameServerTelemetry::ClearQueue();
    StartService();
    for (int i = 0; i < 400; ++i) {
      if (i == 100) ClosedPacket();
      if (i == 200) OneEvent();
      Step(100);
      ackAll();
    }
    service->Stop();
    for (int i = 0; i < 50 && service->GetStep() != 0; ++i) {
      Step(10);
      ackAll();
    }
    ASSERT_EQ(service->GetStep(), 0);
    EXPECT_EQ(Queued(), 0);
    EndService();
  }
  std::set<std::uint32_t> unique(groups.begin(), groups.end());
  EXPECT_EQ(unique.size(), groups.size()) << ::testing::PrintToString(groups);
}

// The server's answer to the last packet at the program's end, as the
// network brings it: only after some rounds of waiting on the real clock.
struct LateAnswer {
  static inline std::function<void()> deliver;
  static inline std::int32_t waits = 0;
  static inline std::int32_t answerAfter = 0;
  static void Wait(double) {
    if (++waits == answerAfter && deliver) deliver();
  }
};

// The exit's flush waits for the answer to its packet on the real clock,
// even when the program's clock is virtual and its 2 s pass at once: the
// packet the server took is not saved as unsent. The service then stays
// stopped instead of starting again and reading its file anew.
TEST_F(TelemetryServiceTest, TheExitFlushWaitsForTheAnswerAndTheServiceStaysStopped) {
  link.state = State::Connected;
  link.user = 1;
  StartService();
  Step(100);
  // What the start sent is answered at once.
  for (const Bytes& data : link.Commands(2)) Receive(Ack(0, true, DecodePacket(data).group));
  ASSERT_FALSE(service->IsAwaitingAck());
  OneEvent();
  LateAnswer::waits = 0;
  LateAnswer::answerAfter = 150;
  LateAnswer::deliver = [this] {
    const std::vector<Bytes> data = link.Commands(2);
    if (!data.empty()) Receive(Ack(0, true, DecodePacket(data.back()).group));
  };
  const GameServerTelemetryService::RealWait previous = GameServerTelemetryService::SetRealWait(&LateAnswer::Wait);
  link.sent.clear();
  service->StopAtExit();
  GameServerTelemetryService::SetRealWait(previous);
  LateAnswer::deliver = nullptr;
  EXPECT_EQ(link.Commands(2).size(), 1u);
  EXPECT_GE(LateAnswer::waits, 150);
  EXPECT_EQ(service->GetState(), eProcessState::Finished);
  for (int i = 0; i < 5; ++i) Step(100);
  EXPECT_EQ(service->GetState(), eProcessState::Finished) << "started again";
  EndService();

  // The next run finds nothing left to send.
  GameServerTelemetry::ClearQueue();
  link.sent.clear();
  StartService();
  EXPECT_EQ(Queued(), 0);
}

// A stop while the connection is down saves at once, without the 2 s
// flush, and no save follows the final one.
TEST_F(TelemetryServiceTest, StopWhileDownSkipsTheFlush) {
  StartService();
  OneEvent();
  TelemetryTest::SentEvents events;
  service->Stop();
  // No virtual time passes: only a stop that skips the flush ends.
  for (int i = 0; i < 10 && service->GetStep() != 0; ++i) Step(0);
  EXPECT_EQ(service->GetStep(), 0);
  ASSERT_EQ(events.Named("ME_SavingState").size(), 1u);
  EXPECT_EQ(events.Named("ME_SavingState")[0].Str(4), "EXIT");
  std::remove(CachePath(GameServerTelemetryService::kStateFile).c_str());
  EXPECT_FALSE(service->Save());
  EXPECT_FALSE(Exists(CachePath(GameServerTelemetryService::kStateFile)));
}

}  // namespace

namespace {

// Big-endian pieces of the older state files.
struct Image {
  Bytes bytes;
  Image& U(std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
  }
  Image& Add(const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
};

// An event record without values: type, number, stamp, count 0.
Bytes EventRecord(std::uint16_t type, std::uint32_t number) {
  return Image().U(type, 2).U(number, 4).U(0, 8).U(0, 1).bytes;
}

// A stored packet blob of version 5 with two events.
Bytes PacketBlob(std::uint32_t group, std::uint64_t user) {
  Image blob;
  blob.U(5, 1).U(0, 8).U(group, 4).U(3676, 2).U(1, 1).U(user, 8).U(0, 8).U(0, 1).U(4, 1).U(10, 4).U(2, 2);
  blob.Add(EventRecord(1092, 0)).Add(EventRecord(1092, 1));
  return blob.bytes;
}

struct LegacyCase {
  const char* name;
  Bytes image;
  // (user, events) of each packet, in queue order.
  std::vector<std::pair<std::uint64_t, int>> packets;
};

std::vector<LegacyCase> LegacyCases() {
  std::vector<LegacyCase> cases;
  {
    // Format 3: events one by one without user ids, one user, nothing after.
    Image image;
    image.U(3, 1).U(0, 4).U(0, 4).U(1, 2).U(1092, 2).U(5, 4).U(2, 4);
    for (std::uint32_t i = 0; i < 2; ++i) image.U(0, 1).U(15, 2).Add(EventRecord(1092, i));
    cases.push_back({"format 3", image.bytes, {{0, 2}}});
  }
  {
    // Format 7: events with their user ids; a change of user fills the
    // same packet while it has room.
    Image image;
    image.U(7, 1).U(0, 4).U(0, 4).U(1, 2).U(1092, 2).U(5, 4).U(3, 4);
    for (std::uint32_t i = 0; i < 3; ++i) image.U(42, 8).U(15, 2).Add(EventRecord(1092, i));
    image.U(1, 1).U(42, 8);
    cases.push_back({"format 7", image.bytes, {{42, 3}}});
  }
  {
    // Format 10: packets as blobs, a user with its length, the forced-report
    // time and the last valid user.
    Image image;
    image.U(10, 1).U(1, 2).U(1092, 2).U(5, 4).U(2, 2);
    for (std::uint32_t g = 0; g < 2; ++g) {
      const Bytes blob = PacketBlob(g + 3, 42);
      image.U(blob.size(), 2).Add(blob);
    }
    image.U(1, 1).U(42, 8).U(8, 4).U(0, 8).U(0, 8).U(42, 8);
    cases.push_back({"format 10", image.bytes, {{42, 2}, {42, 2}}});
  }
  return cases;
}

// An older "Telemetry.dat" becomes packets once: read, deleted, its bytes
// kept as the state file, which the next save writes in this build's form.
TEST_F(TelemetryServiceTest, OlderStateFilesBecomePacketsOnce) {
  for (const LegacyCase& c : LegacyCases()) {
    SCOPED_TRACE(c.name);
    GameServerTelemetry::ClearQueue();
    RemoveFiles();
    WriteFile(CachePath(GameServerTelemetryService::kLegacyStateFile), c.image, eFileSecurityPlain);
    TelemetryTest::SentEvents events;
    StartService();
    EXPECT_EQ(events.Named("ME_StateLoaded").size(), 1u);
    std::vector<std::pair<std::uint64_t, int>> packets;
    GameServerTelemetry::GetStateRecord().GetSendQueue()->ForEachNoLock(
        [&](const TelemetryDataSectionClient& packet) {
          packets.emplace_back(*packet.GetUserID(), *packet.GetEventNum());
        });
    EXPECT_EQ(packets, c.packets);
    EXPECT_EQ(GameServerTelemetry::GetEventCounter(1092), 5u);
    EXPECT_FALSE(Exists(CachePath(GameServerTelemetryService::kLegacyStateFile)));
    EXPECT_EQ(ReadFile(CachePath(GameServerTelemetryService::kStateFile), eFileSecurityEncrypted), c.image);
    ASSERT_TRUE(service->Save());
    EXPECT_EQ(ReadFile(CachePath(GameServerTelemetryService::kStateFile), eFileSecurityEncrypted)[0], 12);
    EndService();
  }
}

// Every cut of an older file short of its end fails whole: nothing of it is
// taken.
TEST_F(TelemetryServiceTest, TruncatedOlderFilesChangeNothing) {
  StartService();
  for (const LegacyCase& c : LegacyCases()) {
    SCOPED_TRACE(c.name);
    for (std::size_t cut = 1; cut < c.image.size(); ++cut) {
      GameServerTelemetry::ClearQueue();
      Bytes part(c.image.begin(), c.image.begin() + static_cast<std::ptrdiff_t>(cut));
      ReadBuffer reader = ReadBuffer::Attach(part.data(), static_cast<std::int32_t>(part.size()));
      const bool loaded = service->LoadFromStream(reader);
      if (!loaded) {
        EXPECT_EQ(Queued(), 0) << cut;
        EXPECT_EQ(GameServerTelemetry::GetEventCounter(1092), 0u) << cut;
      }
    }
  }
}

}  // namespace

namespace {

// Every older format as the writer makes it: what each holds arrives as
// packets of the right users, with the type counts, and the file goes.
TEST_F(TelemetryServiceTest, EveryOlderFormatLoads) {
  using namespace TelemetryFiles;
  for (int format = 0; format <= 11; ++format) {
    SCOPED_TRACE("format " + std::to_string(format));
    StoredState state;
    state.counts = {{1092, 9}, {1093, 4}};
    const std::uint64_t user = format >= 4 ? 42 : 0;
    // Formats 4 to 7 hold no user here, so their trailing fields are read.
    if (format < 4 || format >= 8) state.users.push_back({42, {0, 0, 0, 0}});
    if (format < 8) {
      for (std::uint32_t i = 0; i < 3; ++i) state.events.push_back({42, EventRecord(1092, i)});
    } else {
      for (std::uint32_t g = 0; g < 2; ++g) {
        StoredPacket packet;
        packet.group = 7 + g;
        packet.user = 42;
        packet.eventCount = 1;
        packet.data = EventRecord(1093, g);
        state.packets.push_back(packet);
      }
    }
    state.hasForcedTime = true;
    state.forcedTime = 1000;
    state.hasOpenBuffer = true;
    state.openBuffer.user = 42;
    state.openBuffer.eventCount = 1;
    state.openBuffer.data = EventRecord(1093, 5);
    state.hasLastValidUser = true;
    state.lastValidUser = 42;
    std::string error;
    const Bytes image = StateImage(format, state, error);
    ASSERT_FALSE(image.empty()) << error;

    std::vector<std::pair<std::uint64_t, int>> want;
    if (format < 8) want.push_back({user, 3});
    if (format >= 4 && format <= 7) want.push_back({42, 1});
    if (format >= 8) want = {{42, 1}, {42, 1}};

    EndService();
    GameServerTelemetry::ClearQueue();
    RemoveFiles();
    WriteFile(CachePath(GameServerTelemetryService::kLegacyStateFile), image, eFileSecurityPlain);
    StartService();
    std::vector<std::pair<std::uint64_t, int>> packets;
    GameServerTelemetry::GetStateRecord().GetSendQueue()->ForEachNoLock(
        [&](const TelemetryDataSectionClient& packet) {
          packets.emplace_back(*packet.GetUserID(), *packet.GetEventNum());
        });
    EXPECT_EQ(packets, want);
    EXPECT_EQ(GameServerTelemetry::GetEventCounter(1092), 9u);
    EXPECT_EQ(GameServerTelemetry::GetEventCounter(1093), 4u);
    EXPECT_FALSE(Exists(CachePath(GameServerTelemetryService::kLegacyStateFile)));
    EXPECT_EQ(*GameServerTelemetry::GetStateRecord().GetLastValidUserID(), format >= 7 ? 42u : 0u);
  }
}

// The shipped configuration as the tool writes it is what the first run
// applies.
TEST_F(TelemetryServiceTest, TheWrittenSystemConfigIsApplied) {
  const std::string config = "T:TelemetryClient = {\nSystemParameters = [\nResend_delay_sec = \"13\"\n]\n}\n";
  std::string error;
  ASSERT_TRUE(TelemetryFiles::WriteSystemConfig(DataPath(GameServerTelemetryService::kShippedConfigFile),
                                                config, error))
      << error;
  StartService();
  EXPECT_EQ(service->GetConfigSource(), TitleConfigStored);
  EXPECT_EQ(service->GetResendDelay(), 13);
}

// An older configuration copy in the cache is read once and deleted; the
// next configuration lives in the new cache file.
TEST_F(TelemetryServiceTest, TheOlderConfigurationCopyIsReadOnce) {
  const std::string config = "T:TelemetryClient = {\nGameParameters = [\nResend_delay_sec = \"11\"\n]\n}\n";
  std::string error;
  ASSERT_TRUE(TelemetryFiles::WritePlain(CachePath(GameServerTelemetryService::kLegacyConfigFile),
                                         Bytes(config.begin(), config.end()), error))
      << error;
  StartService();
  EXPECT_EQ(service->GetResendDelay(), 11);
  EXPECT_FALSE(Exists(CachePath(GameServerTelemetryService::kLegacyConfigFile)));
  const Bytes cached =
      ReadFile(CachePath(GameServerTelemetryService::kConfigCacheFile), eFileSecurityEncrypted);
  EXPECT_EQ(std::string(cached.begin(), cached.end()), config);
}

}  // namespace

namespace {

// A stop after the state file was read (and deleted) but before it was
// applied keeps what it held: the bytes are applied, then saved.
TEST_F(TelemetryServiceTest, AStopBetweenReadAndLoadKeepsTheStoredState) {
  StartService();
  ClosedPacket();
  ClosedPacket();
  ASSERT_TRUE(service->Save());
  EndService();
  GameServerTelemetry::ClearQueue();

  service = new GameServerTelemetryService(&link);
  service->Start();
  for (int i = 0; i < 10 && service->GetStep() < 2; ++i) Step(0);
  ASSERT_EQ(service->GetStep(), 2);
  EXPECT_FALSE(Exists(CachePath(GameServerTelemetryService::kStateFile)));
  service->Stop();
  for (int i = 0; i < 10 && service->GetStep() != 0; ++i) Step(0);
  ASSERT_EQ(service->GetStep(), 0);
  EndService();

  GameServerTelemetry::ClearQueue();
  StartService();
  EXPECT_EQ(Queued(), 2);
}

}  // namespace

namespace {

// A stored value blob may set the network kind to a number no packet can
// carry: packets closed afterwards say none, and the state still saves and
// reads back.
TEST_F(TelemetryServiceTest, AStoredOutOfRangeNetworkKindClosesPacketsAsNone) {
  StartService();
  GameServerEnumState<eGSConnectionType>* kind = GameServerTelemetryDefaultStates::StateConnectionType();
  const Bytes stored{kGSETagInt, 0, 0, 0, 0, 0, 0, 0, 77};
  ReadBuffer value = ReadBuffer::Attach(const_cast<std::uint8_t*>(stored.data()), 9);
  ASSERT_TRUE(kind->Read(value, 12));
  ClosedPacket();
  std::vector<int> kinds;
  GameServerTelemetry::GetStateRecord().GetSendQueue()->ForEachNoLock(
      [&](const TelemetryDataSectionClient& packet) { kinds.push_back(*packet.GetConnectionType()); });
  EXPECT_EQ(kinds, std::vector<int>{0});
  PPtr<WriteBuffer> saved = service->SaveToStream();
  ReadBuffer again(saved.Get());
  EXPECT_TRUE(service->LoadFromStream(again));
  kind->Set(eGSConnectionTypeNone);
}

}  // namespace

namespace {

struct StartUpJobsCase {
  const char* name;
  std::function<void()> store;
  std::vector<std::string> awaited;
};

// The start-up reads and writes its files as jobs it waits for, one at a
// time: the state file first, then the configuration to fall back on, or
// the re-save of the state it loaded. Each wait ends at the next step, so
// the service works after the same number of steps whatever is stored:
// every run starts alike.
TEST_F(TelemetryServiceTest, TheStartUpFilesAreJobsItWaitsFor) {
  // No parameter: the values cached from a configuration outlive the test.
  const std::string config = "T:TelemetryClient = {\nGameParameters = [\n]\n}\n";
  const StartUpJobsCase cases[] = {
      {"nothing stored", [] {}, {"load Telemetry.dat", "load SystemConfig.dat"}},
      {"the older configuration copy",
       [&] {
         std::string error;
         ASSERT_TRUE(TelemetryFiles::WritePlain(CachePath(GameServerTelemetryService::kLegacyConfigFile),
                                                Bytes(config.begin(), config.end()), error));
       },
       {"load Telemetry.dat", "load TelemetryConfigCache.jyp"}},
      {"the configuration copy",
       [&] {
         WriteFile(CachePath(GameServerTelemetryService::kConfigCacheFile),
                   Bytes(config.begin(), config.end()), eFileSecurityEncrypted);
       },
       {"load Telemetry.dat", "load SystemConfigCache.dat"}},
      {"a saved state",
       [this] {
         StartService();
         ClosedPacket();
         ASSERT_TRUE(service->Save());
         EndService();
         GameServerTelemetry::ClearQueue();
       },
       {"load GameStateCache.dat", "save GameStateCache.dat"}},
  };
  for (const StartUpJobsCase& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveFiles();
    c.store();
    service = new GameServerTelemetryService(&link);
    service->Start();
    std::vector<std::string> awaited;
    int steps = 0;
    for (; steps < 10 && service->GetState() != eProcessState::Work; ++steps) {
      Step(0);
      Job* job = service->GetAwaitedJob();
      if (job == nullptr) continue;
      // Finished inside its start: nothing runs on while the wait lasts.
      EXPECT_TRUE(job->IsFinished());
      const Jy::String* path = nullptr;
      std::string kind;
      if (auto* load = dynamic_cast<LoadFileJob*>(job)) {
        kind = "load ";
        path = &load->GetPath();
      } else if (auto* save = dynamic_cast<SaveFileJob*>(job)) {
        kind = "save ";
        path = &save->GetPath();
      } else {
        kind = "other";
      }
      if (path != nullptr)
        kind += std::filesystem::path(std::string(path->data, static_cast<std::size_t>(path->length)))
                    .filename()
                    .string();
      awaited.push_back(kind);
    }
    ASSERT_EQ(service->GetState(), eProcessState::Work);
    EXPECT_EQ(awaited, c.awaited);
    // The first step starts and reads the state file, each wait ends one
    // step later, the last step applies what was read.
    EXPECT_EQ(steps, 5);
    // The jobs' failures (a file that is not there) are not the service's.
    EXPECT_FALSE(service->HasError());
    EndService();
    GameServerTelemetry::ClearQueue();
  }
}

}  // namespace

namespace {

// The session begins the server took, by their device text, in the order of
// the data messages and of the events within each; dashboards counts the
// dashboard events it took.
std::vector<std::string> SentSessionBegins(const TestLink& link, int& dashboards) {
  std::vector<std::string> out;
  dashboards = 0;
  for (const Bytes& message : link.Commands(2)) {
    const Packet packet = DecodePacket(message);
    std::size_t at = 33;
    for (std::uint16_t i = 0; i < packet.events && at < message.size(); ++i) {
      TelemetryTest::Record record;
      std::size_t used = 0;
      if (!TelemetryTest::Decode(message.data() + at, message.size() - at, record, &used)) {
        ADD_FAILURE() << "an event of group " << packet.group << " does not decode";
        return out;
      }
      at += used;
      if (record.typeID == 1321 && record.values.size() >= 2) out.push_back(record.values[1].text);
      if (record.typeID == 1092) ++dashboards;
    }
  }
  return out;
}

// Two runs from one home: the second run's session begins while its start
// still waits for the stored state, before that state is read. The state
// read back goes first and the new begin stays behind it: both begins
// reach the server, each once, in their order. The same holds when one
// program starts its service again, whose stored file holds what the
// program still has in memory, also when the buffer open at the save was
// closed into a packet since.
TEST_F(TelemetryServiceTest, ASessionBegunBeforeTheStoredStateIsReadStaysBehindIt) {
  struct Case {
    const char* name;
    bool newProgram;
    bool closedSince;
  };
  for (const Case& c : {Case{"a new program", true, false}, Case{"the same program", false, false},
                        Case{"the same program, a packet closed since", false, true}}) {
    SCOPED_TRACE(c.name);
    const bool newProgram = c.newProgram;
    RemoveFiles();
    GameServerTelemetry::ClearQueue();
    link.sent.clear();
    link.state = State::Disconnected;
    StartService();
    GameServerSessionBeginEvent::Create(1, "first", "", "", "", "");
    ClosedPacket();
    OneEvent();
    service->Stop();
    for (int i = 0; i < 10 && service->GetStep() != 0; ++i) Step(0);
    ASSERT_EQ(service->GetStep(), 0);
    EndService();
    ASSERT_TRUE(Exists(CachePath(GameServerTelemetryService::kStateFile)));
    if (newProgram) GameServerTelemetry::ClearQueue();
    if (c.closedSince) ClosedPacket();

    service = new GameServerTelemetryService(&link);
    service->Start();
    for (int i = 0; i < 10 && service->GetStep() < 2; ++i) Step(0);
    ASSERT_EQ(service->GetStep(), 2);
    GameServerSessionBeginEvent::Create(2, "second", "", "", "", "");
    for (int i = 0; i < 10 && service->GetState() != eProcessState::Work; ++i) Step(0);
    ASSERT_EQ(service->GetState(), eProcessState::Work);

    link.state = State::Connected;
    for (int i = 0; i < 20 && (Queued() > 0 || *GameServerTelemetry::GetStateRecord().GetEventNum() > 0);
         ++i) {
      GameServerTelemetry::AddEventsToSendQueue();
      const std::size_t before = link.Commands(2).size();
      service->CheckSendData(true);
      ASSERT_EQ(link.Commands(2).size(), before + 1);
      Receive(Ack(0, true, DecodePacket(link.Commands(2).back()).group));
    }
    EXPECT_EQ(Queued(), 0);
    int dashboards = 0;
    EXPECT_EQ(SentSessionBegins(link, dashboards), (std::vector<std::string>{"first", "second"}));
    // The first run's two, and the one after its save.
    EXPECT_EQ(dashboards, c.closedSince ? 3 : 2);
    std::set<std::uint32_t> groups;
    for (const Bytes& message : link.Commands(2))
      EXPECT_TRUE(groups.insert(DecodePacket(message).group).second) << DecodePacket(message).group;
    EndService();
  }
}

}  // namespace
