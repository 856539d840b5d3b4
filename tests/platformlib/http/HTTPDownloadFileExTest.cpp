/*
 * Tests `IphoneHTTPDownloadFileEx`, which fetches a file from a list of provider URLs and an
 * optional fallback, writes it to a target path and then runs a validator job on it. `Make` sets
 * the target, expected size, bytes already present and validator kind, and sets identifier 42 and
 * device "dev1". It binds the start, progress and finish events to an `EventLog`. Each test adds
 * providers, calls `Start`, and steps until the state is `Finished`. It then checks the error
 * code, the file, the logged events, the provider records and the requests the server saw.
 */
#include "platformlib/http/HTTPDownloadFileEx.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platformlib/http/HttpTestSupport.h"
#include "tools/jyp/JypWriter.h"

namespace {

using HttpTest::HttpFixture;
using HttpTest::Route;
using PlatformLib::eProcessState;
using PlatformLib::IphoneHTTPDownloadFileEx;
using PlatformLib::PPtr;

std::string Content(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  // Uses multiplier 131, so seed 1 gives 1, 132, 7 (263 & 0xFF) for the first three bytes.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed) & 0xFF);
  return s;
}

// Passes the string's size as the length instead of leaving it to be measured.
Jy::PureString View(const std::string& s) {
  return Jy::PureString(s.c_str(), static_cast<std::int32_t>(s.size()));
}

// Records what the download's events carried.
struct EventLog {
  int starts = 0;
  std::vector<std::string> startUrls;
  int progress = 0;
  // -1 in `lastDone` and `lastFraction` means no progress event has arrived yet.
  std::int64_t lastDone = -1;
  float lastFraction = -1.0f;
  int finishes = 0;
  std::string finishText;
  std::string finishState;
  std::int64_t finishId = 0;

  void OnStart(const Jy::PureString& url, const Jy::PureString&, std::int64_t) {
    ++starts;
    startUrls.emplace_back(url.data, static_cast<std::size_t>(url.length));
  }
  void OnProgress(std::int64_t, std::int64_t done, float fraction) {
    ++progress;
    lastDone = done;
    lastFraction = fraction;
  }
  void OnFinish(const Jy::PureString& text, double, const Jy::PureString& state, std::int64_t id) {
    ++finishes;
    // The finish text may have a null data pointer; the state is assumed to always have one.
    finishText.assign(text.data != nullptr ? text.data : "", static_cast<std::size_t>(text.length));
    finishState.assign(state.data, static_cast<std::size_t>(state.length));
    finishId = id;
  }
};

class DownloadFileExTest : public HttpFixture {
 protected:
  void SetUp() override {
    HttpFixture::SetUp();
    dir = std::filesystem::temp_directory_path() / ("pinball_dl_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    path = (dir / "table.bin").string();
    std::filesystem::remove(path);
  }
  void TearDown() override {
    // Drops the test's reference to the download before the directory is removed and the fixture
    // unregisters any processes still active.
    download = nullptr;
    std::filesystem::remove_all(dir);
    HttpFixture::TearDown();
  }

  // Each call replaces the download and the three handlers. The old handlers are destroyed with
  // their `unique_ptr`s, so events from an earlier download in a loop stop reaching `events`. The
  // handlers live in members so the bindings last as long as the download does.
  IphoneHTTPDownloadFileEx& Make(std::int64_t expectedSize, std::int64_t present = 0) {
    download = new IphoneHTTPDownloadFileEx;
    download->SetTarget(View(path), expectedSize, present, PlatformLib::ValidatorGeneric);
    download->SetIdentifier(42);
    download->SetDeviceId("dev1");
    startHandler = std::make_unique<
        PlatformLib::EventHandler<void(const Jy::PureString&, const Jy::PureString&, std::int64_t)>>(
        download->mStartEvent,
        PlatformLib::EventDelegate<void(const Jy::PureString&, const Jy::PureString&,
                                        std::int64_t)>::create<EventLog, &EventLog::OnStart>(events));
    progressHandler = std::make_unique<PlatformLib::EventHandler<void(std::int64_t, std::int64_t, float)>>(
        download->mProgressEvent,
        PlatformLib::EventDelegate<void(std::int64_t, std::int64_t,
                                        float)>::create<EventLog, &EventLog::OnProgress>(events));
    finishHandler = std::make_unique<
        PlatformLib::EventHandler<void(const Jy::PureString&, double, const Jy::PureString&, std::int64_t)>>(
        download->mFinishEvent,
        PlatformLib::EventDelegate<void(const Jy::PureString&, double, const Jy::PureString&,
                                        std::int64_t)>::create<EventLog, &EventLog::OnFinish>(events));
    return *download;
  }

  // Waits on the process state alone; whether the download succeeded is read afterwards from the
  // error code.
  bool RunToEnd() {
    return RunUntil([&] { return download->GetState() == eProcessState::Finished; });
  }

  std::string ReadFile() {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return "<missing>";
    std::string content(static_cast<std::size_t>(size), '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    return content;
  }

  std::filesystem::path dir;
  std::string path;
  EventLog events;
  PPtr<IphoneHTTPDownloadFileEx> download;
  std::unique_ptr<PlatformLib::EventHandler<void(const Jy::PureString&, const Jy::PureString&, std::int64_t)>>
      startHandler;
  std::unique_ptr<PlatformLib::EventHandler<void(std::int64_t, std::int64_t, float)>> progressHandler;
  std::unique_ptr<
      PlatformLib::EventHandler<void(const Jy::PureString&, double, const Jy::PureString&, std::int64_t)>>
      finishHandler;
};

// The provider base "/a" plus the suffix "/x" must match the route "/a/x". The last progress event
// must report the whole size with fraction 1.0, and an empty finish text means success.
TEST_F(DownloadFileExTest, SingleProviderDownloadsAndValidates) {
  const std::string content = Content(70000, 1);
  server.SetRoute("/a/x", {200, content, Route::Mode::Normal, 0, {}});
  auto& d = Make(static_cast<std::int64_t>(content.size()));
  d.AddProvider(View(server.Url("/a")));
  d.SetUrlSuffix("/x");
  d.Start();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(d.GetErrorCode(), 0);
  EXPECT_TRUE(ReadFile() == content);
  EXPECT_EQ(events.starts, 1);
  EXPECT_EQ(events.finishes, 1);
  EXPECT_EQ(events.finishText, "");
  EXPECT_EQ(events.finishId, 42);
  EXPECT_GE(events.progress, 1);
  EXPECT_EQ(events.lastDone, static_cast<std::int64_t>(content.size()));
  EXPECT_FLOAT_EQ(events.lastFraction, 1.0f);
  ASSERT_NE(d.GetValidatorJob(), nullptr);
  EXPECT_FALSE(d.GetValidatorJob()->HasError());
  // The request URL carries the suffix and the query of device, identifier and time.
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target,
            "/a/x?zd=dev1&zs=42&zz=" + std::to_string(Jy::VirtualClock::kDefaultWallSeconds));
}

// The provider URL already has "?v=2", so the added parameters follow an "&". The route "/a" still
// matches because routes ignore the query.
TEST_F(DownloadFileExTest, QueryIsJoinedWithAmpersandAfterAnExistingQuery) {
  server.SetRoute("/a", {200, "abc", Route::Mode::Normal, 0, {}});
  auto& d = Make(3);
  d.AddProvider(View(server.Url("/a?v=2")));
  d.Start();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(server.Requests().at(0).target,
            "/a?v=2&zd=dev1&zs=42&zz=" + std::to_string(Jy::VirtualClock::kDefaultWallSeconds));
}

// The first provider answers 500 and the second breaks off after about 9000 bytes. Only the third
// delivers the full body. One error string is recorded for each failed provider, and each attempt
// fires a start event, giving three.
TEST_F(DownloadFileExTest, FailingProviderSwitchesToTheNextOne) {
  const std::string content = Content(20000, 2);
  server.SetRoute("/bad", {500, "error page", Route::Mode::Normal, 0, {}});
  server.SetRoute("/cut", {200, content, Route::Mode::Truncate, 9000, {}});
  server.SetRoute("/good", {200, content, Route::Mode::Normal, 0, {}});
  auto& d = Make(static_cast<std::int64_t>(content.size()));
  d.AddProvider(View(server.Url("/bad")));
  d.AddProvider(View(server.Url("/cut")));
  d.AddProvider(View(server.Url("/good")));
  d.Start();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(d.GetErrorCode(), 0);
  // The broken-off provider's bytes were dropped, not kept before the good ones.
  EXPECT_TRUE(ReadFile() == content);
  EXPECT_TRUE(d.GetProviders()[0].failed);
  EXPECT_TRUE(d.GetProviders()[1].failed);
  EXPECT_FALSE(d.GetProviders()[2].failed);
  ASSERT_EQ(d.GetErrors().size(), 2u);
  EXPECT_EQ(d.GetErrors()[0], "Http error: " + server.Url("/bad") + " # 'DOWNLOAD_ERROR'");
  EXPECT_EQ(events.starts, 3);
}

// After the only provider fails, the download switches to the fallback. Mode 2 then holds, and the
// fallback's byte count equals the full content size.
TEST_F(DownloadFileExTest, FallbackIsUsedWhenEveryProviderFails) {
  const std::string content = Content(5000, 3);
  server.SetRoute("/bad", {404, "", Route::Mode::Normal, 0, {}});
  server.SetRoute("/fb", {200, content, Route::Mode::Normal, 0, {}});
  auto& d = Make(static_cast<std::int64_t>(content.size()));
  d.AddProvider(View(server.Url("/bad")));
  d.SetFallbackUrl(View(server.Url("/fb")));
  d.Start();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(d.GetErrorCode(), 0);
  EXPECT_EQ(d.GetMode(), 2);
  EXPECT_EQ(d.GetFallback().bytes, static_cast<std::int64_t>(content.size()));
  EXPECT_TRUE(ReadFile() == content);
}

// Both providers and the fallback answer 500. That gives three requests and one finish event whose
// text is the three error lines joined by newlines.
TEST_F(DownloadFileExTest, EveryUrlFailingEndsWithTheJoinedErrors) {
  server.SetRoute("/bad", {500, "x", Route::Mode::Normal, 0, {}});
  auto& d = Make(10);
  d.AddProvider(View(server.Url("/bad")));
  d.AddProvider(View(server.Url("/bad")));
  d.SetFallbackUrl(View(server.Url("/bad")));
  d.Start();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(d.GetErrorCode(), PlatformLib::DownloadErrorFailed);
  EXPECT_EQ(d.GetFinishState(), PlatformLib::DownloadAllFailed);
  EXPECT_EQ(events.finishes, 1);
  const std::string line = "Http error: " + server.Url("/bad") + " # 'DOWNLOAD_ERROR'";
  EXPECT_EQ(events.finishText, line + "\n" + line + "\n" + line);
  EXPECT_EQ(server.Requests().size(), 3u);
}

// The expected size is 6 but "short" has 5 bytes, so the generic validator refuses the file. The
// finish text is "DOWNLOAD_CORRUPT" and the validator's error code is -1.
TEST_F(DownloadFileExTest, ValidatorRefusesAFileOfTheWrongSize) {
  server.SetRoute("/a", {200, "short", Route::Mode::Normal, 0, {}});
  auto& d = Make(6);
  d.AddProvider(View(server.Url("/a")));
  d.Start();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(d.GetErrorCode(), PlatformLib::DownloadErrorFailed);
  EXPECT_EQ(events.finishText, "DOWNLOAD_CORRUPT");
  ASSERT_NE(d.GetValidatorJob(), nullptr);
  EXPECT_EQ(d.GetValidatorJob()->GetErrorCode(), -1);
}

// Writes a two-entry archive with `JypTool::writeJyp`; the second entry uses method 1, and any
// write error is reported through the expectation.
std::string PackageArchive() {
  std::vector<JypTool::Entry> entries(2);
  entries[0].name = "table/layout.txt";
  const std::string first = Content(20000, 7);
  entries[0].data.assign(first.begin(), first.end());
  entries[1].name = "table/sound.bin";
  entries[1].method = 1;
  const std::string second = Content(30000, 9);
  entries[1].data.assign(second.begin(), second.end());
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(JypTool::writeJyp(entries, JypTool::Options(), bytes, error)) << error;
  return std::string(bytes.begin(), bytes.end());
}

struct PackageCase {
  const char* name;
  // Byte to change (-1: none); the archive is cut to `keep` bytes when >= 0.
  std::int64_t flip;
  std::int64_t keep;
  bool accepted;
};

// Each case damages a copy of the archive by flipping the low bit of one byte or cutting it short.
// The expected size is set to the served body's length in every case, so any refusal must come
// from the package validator's own checks, not from the size given to the target.
TEST_F(DownloadFileExTest, PackageArchiveIsCheckedBySizeAndFingerprint) {
  const std::string archive = PackageArchive();
  const std::int64_t n = static_cast<std::int64_t>(archive.size());
  const PackageCase cases[] = {
      {"intact", -1, -1, true},
      {"byte in the entry data", n - 100, -1, false},
      {"byte in the table", 60, -1, false},
      {"recorded fingerprint", 20, -1, false},
      {"recorded size", 12, -1, false},
      {"file kind", 4, -1, false},
      {"cut short", -1, n - 1, false},
      {"header only", -1, 30, false},
  };
  for (const PackageCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body = archive;
    if (c.flip >= 0) body[static_cast<std::size_t>(c.flip)] ^= 0x01;
    if (c.keep >= 0) body.resize(static_cast<std::size_t>(c.keep));
    // The file and the event log are reset for each case, and `Make` replaces the download and its
    // handlers.
    std::filesystem::remove(path);
    events = EventLog();
    server.SetRoute("/a", {200, body, Route::Mode::Normal, 0, {}});
    auto& d = Make(static_cast<std::int64_t>(body.size()));
    // A second `SetTarget` switches the validator from generic to package with the same path and
    // size.
    d.SetTarget(View(path), static_cast<std::int64_t>(body.size()), 0, PlatformLib::ValidatorPackage);
    d.AddProvider(View(server.Url("/a")));
    d.Start();
    ASSERT_TRUE(RunToEnd());
    // The file on disk matches what was served whether or not the validator accepts it.
    EXPECT_TRUE(ReadFile() == body);
    ASSERT_NE(d.GetValidatorJob(), nullptr);
    EXPECT_TRUE(d.GetValidatorJob()->GetName() == Jy::PureString("DownloaderJypValidatorJob"));
    if (c.accepted) {
      EXPECT_EQ(d.GetErrorCode(), 0);
      EXPECT_EQ(events.finishText, "");
      EXPECT_FALSE(d.GetValidatorJob()->HasError());
    } else {
      EXPECT_EQ(d.GetErrorCode(), PlatformLib::DownloadErrorFailed);
      EXPECT_EQ(events.finishText, "DOWNLOAD_CORRUPT");
      EXPECT_EQ(d.GetValidatorJob()->GetErrorCode(), -1);
    }
  }
}

// A missing file already gives error code -1 after `Start`, without any stepping.
TEST(DownloaderJypValidatorJobTest, MissingFileFails) {
  PPtr<PlatformLib::DownloaderJypValidatorJob> job =
      new PlatformLib::DownloaderJypValidatorJob(View("/nonexistent/pinball/none.jyp"));
  job->Start();
  EXPECT_EQ(job->GetErrorCode(), -1);
}

// 3000 bytes are already on disk, and the good route serves only the remaining 5000 with a plain
// 200. After the first provider fails, the second provider's bytes must follow the present ones.
// The last progress count then includes the present bytes and totals 8000.
TEST_F(DownloadFileExTest, BytesPresentAreKeptAndTheRestFollows) {
  const std::string content = Content(8000, 4);
  {
    std::ofstream out(path, std::ios::binary);
    out << content.substr(0, 3000);
  }
  server.SetRoute("/bad", {500, "", Route::Mode::Normal, 0, {}});
  server.SetRoute("/rest", {200, content.substr(3000), Route::Mode::Normal, 0, {}});
  auto& d = Make(static_cast<std::int64_t>(content.size()), 3000);
  d.AddProvider(View(server.Url("/bad")));
  d.AddProvider(View(server.Url("/rest")));
  d.Start();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(d.GetErrorCode(), 0);
  EXPECT_TRUE(ReadFile() == content);
  EXPECT_EQ(events.lastDone, static_cast<std::int64_t>(content.size()));
}

// The target's parent directories do not exist, so the run ends with the write error code and the
// write-failed finish state, not a download error.
TEST_F(DownloadFileExTest, UnwritableTargetEndsWithAWriteError) {
  server.SetRoute("/a", {200, "abc", Route::Mode::Normal, 0, {}});
  auto& d = Make(3);
  d.SetTarget(View((dir / "no" / "such" / "file").string()), 3, 0, PlatformLib::ValidatorGeneric);
  d.AddProvider(View(server.Url("/a")));
  d.Start();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(d.GetErrorCode(), PlatformLib::DownloadErrorWrite);
  EXPECT_EQ(d.GetFinishState(), PlatformLib::DownloadWriteFailed);
}

TEST_F(DownloadFileExTest, SpeedTestsMoveThroughTheProvidersAndPickTheBest) {
  // Long enough (300 pieces, 2 ms apart) that a busy machine still steps the
  // download several times while each provider sends.
  const std::string content = Content(150000, 5);
  server.SetRoute("/a", {200, content, Route::Mode::Trickle, 500, {}});
  server.SetRoute("/b", {200, content, Route::Mode::Trickle, 500, {}});
  auto& d = Make(static_cast<std::int64_t>(content.size()));
  d.AddProvider(View(server.Url("/a")));
  d.AddProvider(View(server.Url("/b")));
  // With these limits set, both providers are measured before the download settles on one.
  d.SetSpeedLimits(0, 0, 0.004);
  d.Start();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(d.GetErrorCode(), 0);
  EXPECT_TRUE(ReadFile() == content);
  // Both providers are measured at least once, and mode 1 holds at the end. The start events count
  // the measuring attempts plus the final transfer, and the finish state names the "/a" provider.
  EXPECT_GE(d.GetProviders()[0].measurements, 1u);
  EXPECT_GE(d.GetProviders()[1].measurements, 1u);
  EXPECT_EQ(d.GetMode(), 1);
  EXPECT_GE(events.starts, 3);
  EXPECT_NE(events.finishState.find(server.Url("/a")), std::string::npos);
}

// No request is made here; the state text lists each URL with three zero counters.
TEST_F(DownloadFileExTest, ServerStateListsFallbackThenProviders) {
  auto& d = Make(0);
  d.AddProvider("http://a/f");
  d.AddProvider("http://b/f");
  Jy::String state;
  d.EventGetServerState(state, false);
  EXPECT_EQ(std::string(state.data, static_cast<std::size_t>(state.length)),
            "[ [\"http://a/f\", 0, 0, 0], [\"http://b/f\", 0, 0, 0] ]");
  d.SetFallbackUrl("http://fb/f");
  // With `true` and a fallback set, the fallback entry comes first, ahead of the providers in the
  // order they were added.
  d.EventGetServerState(state, true);
  EXPECT_EQ(std::string(state.data, static_cast<std::size_t>(state.length)),
            "[ [\"http://fb/f\", 0, 0, 0], [\"http://a/f\", 0, 0, 0], [\"http://b/f\", 0, 0, 0] ]");
}

}  // namespace
