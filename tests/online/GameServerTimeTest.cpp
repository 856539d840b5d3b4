/*
 * Tests GameServerTime, which measures the server clock's offset over five round trips and then
 * keeps named countdown timers in step with the server. ServerClock drives one instance by hand:
 * it sets the link's state, builds the nine-byte date replies itself and advances the virtual
 * engine clock, so each offset and round trip is exact. ServerClockOnLoopback runs the same
 * exchange against the local server, whose time channel and timer service read the same virtual
 * clock. Free-standing tests cover the timer-list parser and the local server's scenario and reply
 * format. GameServerTime is a process-wide instance, so each fixture releases it before building
 * its own and again on teardown.
 */
#include "online/GameServerTime.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/online/GameServerTestSupport.h"
#include "tools/localserver/TimeService.h"

namespace {

using namespace GameServerTest;
using PlatformLib::DateTime;
using PlatformLib::GameServerTime;
using PlatformLib::GameServerTimer;
using PlatformLib::ReadBuffer;
using State = PlatformLib::eGameServerConnectionState;

// Copies a PureString into a std::string; an empty one gives an empty string without touching its
// data.
std::string Text(const Jy::PureString& text) {
  return text.length > 0 ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

// Full path of the debug config file in the external cache folder. Tests delete it so that a
// leftover file cannot change the clock's settings.
std::string CacheFile() {
  const auto path = PlatformLib::Singleton<PlatformLib::System>::Get()->GetExternalCacheFilePath(
      Jy::PureString(GameServerTime::kConfigFileName));
  return Text(path.view());
}

// The names the timer event raised, in order.
class TimerEvents {
 public:
  // Registers On with the service's timer event. Each fixture unregisters the handler explicitly
  // in TearDown before the service is released.
  void Attach(GameServerTime& time) {
    handler.Register(time.m_TimerEvent,
                     Jy::Delegate<void(const Jy::PureString&)>::create<TimerEvents, &TimerEvents::On>(*this));
  }
  void On(const Jy::PureString& name) { names.push_back(Text(name)); }
  PlatformLib::EventHandler<void(const Jy::PureString&)> handler;
  std::vector<std::string> names;
};

// The service on a connection of its own, without a link: its state is set
// by hand and the replies are handed in as the connection would.
class ServerClock : public ProcTest::ProcessFixture {
 protected:
  // Removes the debug file and any earlier instance before constructing, so the new GameServerTime
  // must be what Get returns.
  void SetUp() override {
    ProcessFixture::SetUp();
    if (IsSkipped()) return;
    std::remove(CacheFile().c_str());
    // One left by an earlier test of the program.
    GameServerTime::ReleaseInstance();
    link = new PlatformLib::GameServerConnection;
    time = new GameServerTime(link.Get());
    ASSERT_EQ(GameServerTime::Get(), time.Get());
  }
  // Unregisters the timer handler first, while the service it listens to still exists, then
  // releases the singleton and drops the fixture's own references.
  void TearDown() override {
    events.handler.Unregister();
    GameServerTime::ReleaseInstance();
    time.Set(nullptr);
    link.Set(nullptr);
    std::remove(CacheFile().c_str());
    ProcessFixture::TearDown();
  }

  // A reply of the server whose clock reads `utc`.
  void Reply(Jy::BigTime utc, std::int32_t cut = 0) {
    DateTime date;
    date.FromJyTime(utc);
    // Encodes the date as the reply body: the year in two big-endian bytes, then month, day, hour,
    // minute and second in one byte each, then the milliseconds in two big-endian bytes.
    std::uint8_t bytes[] = {static_cast<std::uint8_t>(date.GetYear() >> 8),
                            static_cast<std::uint8_t>(date.GetYear() & 255),
                            date.GetMonth(),
                            date.GetDay(),
                            date.GetHour(),
                            date.GetMinute(),
                            date.GetSecond(),
                            static_cast<std::uint8_t>(date.GetMilisec() >> 8),
                            static_cast<std::uint8_t>(date.GetMilisec() & 255)};
    // `cut` drops that many bytes from the end; with cut = 1 the reply loses the low byte of the
    // milliseconds and is too short.
    ReadBuffer data = ReadBuffer::Attach(bytes, static_cast<std::int32_t>(sizeof bytes) - cut);
    // The reply is handed in directly, as the connection would deliver it.
    time->OnDataReceived(data);
  }
  // One round trip of `roundTripMs` with the server `aheadMs` ahead, its
  // clock read in the middle.
  void RoundTrip(std::int64_t aheadMs, std::int64_t roundTripMs) {
    // The server's time is read after half the round trip. With 200 ms, 100 ms pass before the
    // read and 100 ms after, and the test expects the measured offset to equal aheadMs.
    ASSERT_EQ(time->GetStep(), GameServerTime::StepWaitForReply);
    clock.advanceMilliseconds(roundTripMs / 2);
    const Jy::BigTime server = GameServerTime::GetLocalUTC() + Jy::BigTime::fromMilliseconds(aheadMs);
    // Using roundTripMs - roundTripMs / 2 rather than half again means an odd round trip still
    // adds up to the whole.
    clock.advanceMilliseconds(roundTripMs - roundTripMs / 2);
    Reply(server);
    // One step lets the service take the sample.
    Step(0);
  }
  // Sets the link's state and runs two steps; the tests expect the service to be waiting for a
  // reply afterwards, a request having gone out.
  void Connected(State state = State::Connected) {
    link->SetState(state);
    Step(0);
    Step(0);
  }

  PPtr<PlatformLib::GameServerConnection> link;
  PPtr<GameServerTime> time;
  TimerEvents events;
};

// The telemetry's view of a measurement.
class SyncTelemetry final : public PlatformLib::GameServerTelemetryHook {
 public:
  void OnSigninAttempt(std::int64_t, const Jy::PureString&, const Jy::PureString&) override {}
  void OnErrorReport(const Jy::PureString&, const Jy::PureString&, const Jy::PureString&) override {}
  // Records each reported offset and round trip in seconds; the other hooks are left empty.
  void OnTimeSync(float offset, float roundTrip) override { syncs.emplace_back(offset, roundTrip); }
  std::vector<std::pair<float, float>> syncs;
};

TEST_F(ServerClock, FiveRoundTripsGiveTheOffsetAndTheAverageRoundTrip) {
  SyncTelemetry telemetry;
  // Installs the recording hook for this test only and restores the previous one when the scope
  // ends, even if an assertion returns early.
  struct Installed {
    explicit Installed(PlatformLib::GameServerTelemetryHook* hook)
        : previous(PlatformLib::GetGameServerTelemetryHook()) {
      PlatformLib::SetGameServerTelemetryHook(hook);
    }
    ~Installed() { PlatformLib::SetGameServerTelemetryHook(previous); }
    PlatformLib::GameServerTelemetryHook* previous;
  } installed(&telemetry);
  const std::int64_t local = GameServerTime::GetLocalUTC().value;
  // Before synchronising, both timestamps are the local UTC value negated, so a negative value
  // marks an unsynchronised clock.
  EXPECT_EQ(time->GetTimeStamp(true), -local) << "negative until synchronised";
  EXPECT_EQ(time->GetTimeStamp(false), -local);
  Step(0);
  // With the link still disconnected, the service stays idle.
  EXPECT_EQ(time->GetStep(), GameServerTime::StepIdle) << "nothing is asked before a connection";
  Connected();
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(time->GetSampleCount(), i);
    // Each sample has the server 60 s ahead and a 200 ms round trip.
    RoundTrip(60000, 200);
    // Only the fifth sample completes the measurement; after each earlier one, an extra step sends
    // the next request.
    if (i < 4) {
      EXPECT_FALSE(time->IsSynchronised());
      // The next request goes out on the next step.
      Step(0);
    }
  }
  ASSERT_TRUE(time->IsSynchronised());
  // The expected offset is 60 s within a 2 ms tolerance, and the average round trip is 200 ms.
  EXPECT_NEAR(time->GetOffset().GetSeconds(), 60.0, 0.002);
  EXPECT_NEAR(time->GetAverageRoundTrip(), 0.2, 1e-9);
  // One "TimeSync" with the offset and the round trip.
  ASSERT_EQ(telemetry.syncs.size(), 1u);
  EXPECT_NEAR(telemetry.syncs[0].first, 60.0f, 0.002f);
  EXPECT_NEAR(telemetry.syncs[0].second, 0.2f, 1e-6f);
  EXPECT_EQ(time->GetStep(), GameServerTime::StepSyncTimers) << "the timers wait for the sign-in";
  // The corrected timestamp is local UTC plus the offset: now positive, and 60 s ahead of local.
  const std::int64_t ahead = time->GetTimeStamp(true) - GameServerTime::GetLocalUTC().value;
  EXPECT_GT(time->GetTimeStamp(true), 0);
  EXPECT_NEAR(Jy::BigTime(ahead).toSeconds(), 60.0, 0.002);
  // Ten seconds later the gap is still 60 s, because the offset is applied to the running local
  // clock rather than frozen at the moment of measurement.
  clock.advanceSeconds(10.0);
  EXPECT_NEAR(Jy::BigTime(time->GetTimeStamp(false) - GameServerTime::GetLocalUTC().value).toSeconds(), 60.0,
              0.002)
      << "the corrected clock runs on";
  // Back from the background: measured anew.
  PlatformLib::Singleton<PlatformLib::System>::Get()->OnForeground.Trigger();
  // Returning to the foreground resets synchronisation, so timestamps are negative again, while
  // GetOffset still returns the previous result.
  EXPECT_FALSE(time->IsSynchronised());
  EXPECT_LT(time->GetTimeStamp(true), 0);
  EXPECT_NEAR(time->GetOffset().GetSeconds(), 60.0, 0.002) << "the last measurement stays readable";
}

// A reply outside StepWaitForReply (here, before any connection) is dropped. So is a reply one
// byte short, which also leaves the service waiting. Only the first full reply to a request
// counts.
TEST_F(ServerClock, RepliesOutsideTheWaitOrShortAreIgnored) {
  Reply(GameServerTime::GetLocalUTC());
  EXPECT_EQ(time->GetSampleCount(), 0);
  Connected();
  ASSERT_EQ(time->GetStep(), GameServerTime::StepWaitForReply);
  Reply(GameServerTime::GetLocalUTC(), 1);
  EXPECT_EQ(time->GetSampleCount(), 0);
  EXPECT_EQ(time->GetStep(), GameServerTime::StepWaitForReply);
  Reply(GameServerTime::GetLocalUTC());
  EXPECT_EQ(time->GetSampleCount(), 1);
  Reply(GameServerTime::GetLocalUTC());
  EXPECT_EQ(time->GetSampleCount(), 1) << "one reply per request";
}

// Dropping the link to Connecting or to Disconnected discards the samples collected so far and
// returns the service to idle.
TEST_F(ServerClock, AFallingConnectionOrASilentServerDropsTheSamples) {
  Connected();
  RoundTrip(0, 10);
  Step(0);
  RoundTrip(0, 10);
  Step(0);
  EXPECT_EQ(time->GetSampleCount(), 2);
  for (State state : {State::Connecting, State::Disconnected}) {
    link->SetState(state);
    Step(0);
    EXPECT_EQ(time->GetSampleCount(), 0) << static_cast<int>(state);
    EXPECT_EQ(time->GetStep(), GameServerTime::StepIdle);
  }
  // Signed in again: the collection starts from the first sample.
  Connected(State::SignedIn);
  RoundTrip(0, 10);
  EXPECT_EQ(time->GetSampleCount(), 1);

  Step(0);
  ASSERT_EQ(time->GetStep(), GameServerTime::StepWaitForReply);
  // Waiting 2999 s (2 999 000 ms) is still within the limit. Two more seconds make 3001 s, past
  // 3000 s, so the sample count resets to 0 and the next step sends a fresh request.
  Step(2999 * 1000);
  EXPECT_EQ(time->GetStep(), GameServerTime::StepWaitForReply) << "2999 s is not yet too long";
  EXPECT_EQ(time->GetSampleCount(), 1);
  Step(2000);
  EXPECT_EQ(time->GetSampleCount(), 0) << "abandoned after 3000 s";
  Step(0);
  EXPECT_EQ(time->GetStep(), GameServerTime::StepWaitForReply) << "and asked again";
}

// Each case writes the debug file, resets the service and reconnects so the file is read anew.
// EnableDebugTime alone makes the corrected time the device's own. Adding UseLocalTime = False and
// Offset "1h" gives the server time plus 3600 s. Without EnableDebugTime, the other keys have no
// effect.
TEST_F(ServerClock, TheDebugFileCanPinTheDeviceClockOrAddAnOffset) {
  const struct {
    const char* name;
    const char* text;
    bool useLocal;
    double debugOffset;
  } cases[] = {
      {"EnableDebugTime alone", "GameServerTime:GameServerTimeSection = { EnableDebugTime = True }", true,
       0.0},
      {"an offset on the server's clock",
       "GameServerTime:GameServerTimeSection = { EnableDebugTime = True UseLocalTime = False Offset = \"1h\" "
       "}",
       false, 3600.0},
      {"disabled", "GameServerTime:GameServerTimeSection = { UseLocalTime = True Offset = \"1h\" }", false,
       0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The inner scope closes the stream so the text is flushed before the service reads the
      // file.
      std::ofstream file(CacheFile(), std::ios::binary | std::ios::trunc);
      file << c.text;
    }
    // Disconnecting first drops the previous case's samples before Reset.
    link->SetState(State::Disconnected);
    time->Reset();
    Connected();
    EXPECT_EQ(time->IsUsingLocalTime(), c.useLocal);
    EXPECT_EQ(time->GetDebugOffset().GetSeconds(), c.debugOffset);
    for (int i = 0; i < 5; ++i) {
      // A zero round trip makes the measured offset exactly 60 s.
      RoundTrip(60000, 0);
      Step(0);
    }
    ASSERT_TRUE(time->IsSynchronised());
    // GetUTCTime(true) carries the debug setting: 0 s from local when pinned, otherwise 60 s plus
    // the debug offset.
    const double corrected = (time->GetUTCTime(true).ToJyTime() - GameServerTime::GetLocalUTC()).toSeconds();
    EXPECT_NEAR(corrected, c.useLocal ? 0.0 : 60.0 + c.debugOffset, 0.002);
    // GetUTCTime(false) ignores the debug settings and stays 60 s ahead in every case.
    EXPECT_NEAR((time->GetUTCTime(false).ToJyTime() - GameServerTime::GetLocalUTC()).toSeconds(), 60.0,
                0.002);
  }
}

// Timers are seeded by hand. A remaining time of zero or below raises the event at once; a
// positive one runs down on the engine clock. SyncTimer with a positive time only moves the timer;
// a zero sync ends it with one event, and an ended timer stays silent after that.
TEST_F(ServerClock, TimersRaiseTheirEventWhenTheServerSaysTheyEnded) {
  events.Attach(*time);
  time->InitializeTimer("Daily", 0.0);
  time->InitializeTimer("Weekly", 5.0);
  time->InitializeTimer("Gone", -3.0);
  EXPECT_EQ(events.names, (std::vector<std::string>{"Daily", "Gone"})) << "listed as ended: at once";
  const GameServerTimer* weekly = time->FindTimer("Weekly");
  ASSERT_NE(weekly, nullptr);
  EXPECT_EQ(weekly->GetState(), GameServerTimer::Running);
  // The timer shows 5 s remaining, then 3 s after two virtual seconds.
  EXPECT_NEAR(weekly->GetRemainingTime(), 5.0, 1e-3);
  clock.advanceSeconds(2.0);
  EXPECT_NEAR(weekly->GetRemainingTime(), 3.0, 1e-3);
  events.names.clear();
  // The server moves it on, then reports it ended: one event, on the answer.
  time->SyncTimer("Weekly", 10.0);
  EXPECT_TRUE(events.names.empty());
  time->SyncTimer("Weekly", 0.0);
  EXPECT_EQ(events.names, std::vector<std::string>{"Weekly"});
  time->SyncTimer("Weekly", 0.0);
  EXPECT_EQ(events.names.size(), 1u) << "an ended timer does not end again";
  EXPECT_EQ(time->FindTimer("Unknown"), nullptr);
}

// The reply is a count, then for each timer a length-prefixed name followed by the eight bytes of
// `one`. The callback runs for each timer read in full, so a fault partway through keeps the
// earlier ones delivered and returns GSErrorInvalidPacket. An empty buffer fails before the count.
TEST(TimerReplies, AShortListKeepsTheTimersReadBeforeTheFault) {
  using std::string_literals::operator""s;
  const std::string one = "\x40\x14\x00\x00\x00\x00\x00\x00"s;  // 5.0
  const struct {
    const char* name;
    std::string reply;
    std::int32_t result;
    std::vector<std::string> read;
  } cases[] = {
      {"empty", "", PlatformLib::GSErrorInvalidPacket, {}},
      {"no timers", "\x00"s, PlatformLib::GSErrorOK, {}},
      {"two", "\x02\x01"s + "a" + one + "\x02" + "bc" + one, PlatformLib::GSErrorOK, {"a", "bc"}},
      {"the second value short",
       "\x02\x01"s + "a" + one + "\x02" + "bc" + one.substr(0, 7),
       PlatformLib::GSErrorInvalidPacket,
       {"a"}},
      {"a name past the end",
       "\x02\x01"s + "a" + one + "\x09" + "bc",
       PlatformLib::GSErrorInvalidPacket,
       {"a"}},
      {"the name length missing", "\x02\x01"s + "a" + one, PlatformLib::GSErrorInvalidPacket, {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = c.reply;
    ReadBuffer data = ReadBuffer::Attach(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    std::vector<std::string> read;
    // Every value in the table is `one`, so each callback must see 5.0.
    EXPECT_EQ(PlatformLib::ReadTimerList(data,
                                         [&](const Jy::PureString& name, double seconds) {
                                           EXPECT_EQ(seconds, 5.0);
                                           read.push_back(Text(name));
                                         }),
              c.result);
    // The names read before the fault are kept, in order.
    EXPECT_EQ(read, c.read);
  }
}

// The whole exchange with the local server: its clock 60 s ahead, its timers
// on the transaction channel.
class ServerClockOnLoopback : public ConnectionFixture {
 protected:
  // Unregisters the timer handler and releases the service before cancelling the transaction
  // manager. ConnectionFixture then cancels the connection and stops the server.
  void TearDown() override {
    events.handler.Unregister();
    GameServerTime::ReleaseInstance();
    time.Set(nullptr);
    if (!manager.IsNull()) manager->Cancel();
    manager.Set(nullptr);
    ConnectionFixture::TearDown();
  }
  // Builds a plain server that runs the given scenario, with a user channel, a transaction channel
  // carrying the timer service, and a time channel. It then connects a guest, creates the
  // transaction manager on that connection, and creates a GameServerTime using both, replacing any
  // earlier instance.
  void Start(const std::string& scenario) {
    LocalServer::ServerOptions options;
    options.tls = false;
    options.clock = [this] { return serverNow.load(); };
    server = std::make_unique<LocalServer::Server>(options);
    LocalServer::Scenario script;
    std::string error;
    ASSERT_TRUE(LocalServer::Scenario::Parse(scenario, script, error)) << error;
    server->SetScenario(script);
    auto channel = std::make_unique<LocalServer::UserChannel>(*server);
    users = channel.get();
    auto transactions = std::make_unique<LocalServer::TransactionChannel>(*server);
    transactions->AddService(std::make_unique<LocalServer::TimerService>(*server));
    server->AddHandler(std::move(channel));
    server->AddHandler(std::move(transactions));
    // The server reads the same virtual wall clock as the device.
    server->AddHandler(std::make_unique<LocalServer::TimeChannel>(*server, [this] {
      std::int64_t seconds = 0;
      std::int32_t microseconds = 0;
      // wallClock gives whole seconds and microseconds, which are joined into fractional seconds
      // for the server.
      clock.wallClock(seconds, microseconds);
      return static_cast<double>(seconds) + microseconds / 1.0e6;
    }));
    ASSERT_TRUE(server->Start(error)) << error;
    MakeConnection();
    connection->Connect(GuestParams());
    // The manager is created after Connect, on the same connection the time service uses.
    manager = new PlatformLib::GameServerTransactionManager(connection.Get());
    GameServerTime::ReleaseInstance();
    time = new GameServerTime(connection.Get(), manager);
    ASSERT_EQ(GameServerTime::Get(), time.Get());
    events.Attach(*time);
  }

  PPtr<PlatformLib::GameServerTransactionManager> manager;
  PPtr<GameServerTime> time;
  TimerEvents events;
};

TEST_F(ServerClockOnLoopback, TheClockFollowsTheServerAndItsTimersRunDown) {
  // The scenario puts the server 60 s ahead and lists three timers with 0, 5 and 100 s remaining.
  ASSERT_NO_FATAL_FAILURE(Start("Time = { Offset = 60 Timers = [\"Now\" 0 \"Soon\" 5 \"Later\" 100] }"));
  EXPECT_LT(time->GetTimeStamp(true), 0);
  // The clock stands while the bytes travel: the round trips take no time.
  ASSERT_TRUE(PumpUntil([&] { return time->IsSynchronised(); }, 0)) << Dump();
  // Five time requests reached the server, one per sample.
  EXPECT_EQ(server->GetLog().Count("D time offset=60"), 5u);
  // Because the clock stands during each trip, the offset is exactly 60 s and the round trip zero.
  EXPECT_EQ(time->GetOffset().GetMicroseconds(), 60 * 1000000);
  EXPECT_EQ(time->GetAverageRoundTrip(), 0.0);
  EXPECT_GT(time->GetTimeStamp(true), 0);

  // StepDone means the timers have been fetched: all three exist, and Now, listed with 0 s, raised
  // its event at once.
  ASSERT_TRUE(PumpUntil([&] { return time->GetStep() == GameServerTime::StepDone; }, 0)) << Dump();
  EXPECT_EQ(time->GetTimerCount(), 3);
  EXPECT_EQ(events.names, std::vector<std::string>{"Now"});
  ASSERT_NE(time->FindTimer("Soon"), nullptr);
  EXPECT_EQ(time->FindTimer("Soon")->GetState(), GameServerTimer::Running);
  // Soon runs out here: the server is asked, and its answer ends it. The
  // clock stands while the question travels.
  for (int i = 0; i < 5; ++i) Advance(1000);
  // Steps are 100 ms, but the clock stands whenever the connection waits or a transaction is
  // pending, so it is the server's answer that ends Soon.
  ASSERT_TRUE(PumpWithTime(
      *connection, manager.Get(), [&] { return events.names.size() == 2; }, 100))
      << Dump();
  EXPECT_EQ(events.names.back(), "Soon");
  // The server was asked about Soon exactly once; Later, with 100 s, keeps running.
  EXPECT_EQ(server->GetLog().Count("D timer Soon"), 1u);
  EXPECT_EQ(time->FindTimer("Soon")->GetState(), GameServerTimer::Ended);
  EXPECT_EQ(time->FindTimer("Later")->GetState(), GameServerTimer::Running);
}

// An in-range offset with name-and-seconds timer pairs parses. An offset too large, a timer
// without seconds, or a timer with a non-numeric value is rejected.
TEST(ServerClockScenario, TheTimeBlockIsChecked) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {
      {"Time = { Offset = -30 Timers = [\"a\" 1] }", true},
      {"Time = { Offset = 99999999999 }", false},
      {"Time = { Timers = [\"a\"] }", false},
      {"Time = { Timers = [\"a\" x] }", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    LocalServer::Scenario scenario;
    std::string error;
    EXPECT_EQ(LocalServer::Scenario::Parse(c.text, scenario, error), c.ok) << error;
  }
  // The reply carries the milliseconds, not microseconds.
  const std::string reply = LocalServer::TimeChannel::Reply(1600000000.25);
  // The reply is 'D' followed by the nine date bytes. Bytes 1–2 hold the year and bytes 8–9 the
  // milliseconds, both big-endian, so the .25 s fraction must come out as 250.
  ASSERT_EQ(reply.size(), 10u);
  EXPECT_EQ(reply[0], 'D');
  EXPECT_EQ((static_cast<unsigned char>(reply[1]) << 8) | static_cast<unsigned char>(reply[2]), 2020);
  EXPECT_EQ((static_cast<unsigned char>(reply[8]) << 8) | static_cast<unsigned char>(reply[9]), 250);
}

}  // namespace
