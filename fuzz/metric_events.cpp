// The metric events configuration comes from the game's data package: any
// text either builds listeners, is refused, or ends in the designed
// configuration stop; raising events through whatever was built sends
// analytics events that keep within their room.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sanitizer/lsan_interface.h>

#include "fuzz/support/FuzzGuard.h"
#include "telemetry/AnalyticsEvent.h"
#include "telemetry/AppEvents.h"
#include "telemetry/DownloadEvents.h"
#include "telemetry/MetricSystem.h"
#include "telemetry/TableGameEvents.h"
#include "tests/support/FakePlatformServices.h"

namespace {

class CheckingSink final : public cAnalyticsSink {
 public:
  void LogEvent(const Jy::PureString& name) override { Check(name, AppleAnalyticsEvent::kNameCapacity); }
  void LogEvent(const Jy::PureString& name, const Jy::PureString* keys, const Jy::PureString* values,
                std::int32_t count) override {
    Check(name, AppleAnalyticsEvent::kNameCapacity);
    if (count < 1 || count > AppleAnalyticsEvent::kMaxParams) std::abort();
    for (std::int32_t i = 0; i < count; ++i) {
      Check(keys[i], AppleAnalyticsEvent::kKeyCapacity);
      Check(values[i], AppleAnalyticsEvent::kValueCapacity);
    }
  }

 private:
  static void Check(const Jy::PureString& text, std::int32_t capacity) {
    if (text.length < 0 || text.length > capacity) std::abort();
    volatile char sink = 0;
    for (std::int32_t i = 0; i < text.length; ++i) sink = static_cast<char>(sink ^ text.data[i]);
  }
};

CheckingSink gSink;

Jy::String LookUp(const Jy::PureString& key) { return Jy::String(key); }

// The active table's name, from the input: it reaches both name properties.
Jy::String gTableName;
Jy::String TableName() { return gTableName; }

bool Running(TableEventSource::sRunning& out) {
  out.contextID = 7;
  out.gameType = 0;
  out.name = gTableName;
  out.directory = gTableName;
  out.tableRunning = true;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  // The clock that stamps the events asks the platform for the device.
  static AppTest::FakePlatformServices* services = new AppTest::FakePlatformServices;
  (void)services;
  static const bool installed =
      (SetAnalyticsSink(&gSink), cMetricEventListener::SetTextLookup(&LookUp),
       cZaruvidPlayStoreEventsEventBase::SetActiveTableNameSource(&TableName), true);
  static const bool running = [] {
    TableEventSource source;
    source.running = &Running;
    TableEventSource::Set(source);
    return true;
  }();
  (void)running;
  (void)installed;
  const Jy::PureString text(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size));
  MetricSystem system;
  {
    // A malformed configuration is the fatal stop (it is the program's own
    // data); the guard turns that into an exception that leaves the objects
    // already made behind, which is no leak of the program's.
    __lsan::ScopedDisabler configurationErrorsEndTheProgram;
    JyFuzz::guard([&] { system.InitFromText(text, "metric_events.cfg"); });
  }
  JyFuzz::guard([&] {
    // The tail of the input doubles as the events' texts.
    const Jy::PureString tail(text.data + size / 2, text.length - static_cast<std::int32_t>(size / 2));
    gTableName = tail;
    cSessionBeginEvent().Trigger();
    cSessionEndEvent().Trigger();
    cBannerShowedUpEvent(tail).Trigger();
    cBannerClickedEvent(tail, tail).Trigger();
    cPushNotificationTokenReceiveFailedEvent(tail).Trigger();
    cZaruvidWatchTrailerEvent(static_cast<std::int32_t>(size)).Trigger();
    cGameCenterPopUpEvent(size % 2 == 0).Trigger();
    // The table events, with the running table named by the input.
    cZaruvidSingleGameSessionStartEvent().Trigger();
    cZaruvidSingleGameEndEvent(static_cast<long long>(size) * 997, static_cast<long long>(size), 3, 4, 0)
        .Trigger();
    cZaruvidExitSessionEvent().Trigger();
    cZaruvidTableLoadedEvent loaded;
    loaded.Start(size % 3 == 0);
    loaded.Finished();
    cLeaderboardFilterChangedEvent(static_cast<std::int32_t>(size), tail).Trigger();
  });
  // Integer ranges over values from the input.
  if (size >= 16) {
    std::int64_t value;
    std::int32_t low;
    std::int32_t high;
    std::memcpy(&value, data, 8);
    std::memcpy(&low, data + 8, 4);
    std::memcpy(&high, data + 12, 4);
    for (std::int8_t format = -1; format <= 4; ++format) {
      Jy::EmbeddedString<256> out;
      cMetricEventListener::FormatIntParam(format, value, low, high, out);
      if (out.length < 0 || out.length > 256) std::abort();
    }
  }
  system.Clear();
  return 0;
}
