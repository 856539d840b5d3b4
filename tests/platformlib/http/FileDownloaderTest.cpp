/*
 * Tests two file downloaders against a loopback HTTP server whose routes can hold, cut off, honour
 * ranges for, or ignore ranges for a reply. The fixture makes a temporary directory for the
 * process and clears the target file before each test. Most file tests start a download and step
 * the process manager until `Update` no longer reports `StatusDownloading`, then compare the file,
 * the status and the recorded requests. The `cIphoneFileDownloaderEx` tests have no target file; a
 * `RecordingOwner` collects the received bytes and counts the completion and error callbacks.
 */
#include "platformlib/http/FileDownloader.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platformlib/http/HttpTestSupport.h"

namespace {

using HttpTest::HttpFixture;
using HttpTest::Route;
using PlatformLib::cIphoneFileDownloader;
using PlatformLib::cIphoneFileDownloaderEx;
using PlatformLib::PPtr;

// Builds deterministic content where byte i is (i*31+seed) & 0xFF, so n=3 and seed=7 give 7, 38,
// 69; a wrong offset or a duplicated chunk shows up as a mismatch.
std::string Content(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed) & 0xFF);
  return s;
}

class FileDownloaderTest : public HttpFixture {
 protected:
  void SetUp() override {
    HttpFixture::SetUp();
    // The process id in the directory name keeps test processes that run at the same time from
    // sharing a file.
    dir = std::filesystem::temp_directory_path() / ("pinball_http_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    path = (dir / "file.bin").string();
    // Tests that expect a new file must not see one left behind by an earlier run.
    std::filesystem::remove(path);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    HttpFixture::TearDown();
  }

  std::string ReadFile() {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // The "<missing>" marker tells a missing file apart from an empty one, which reads as "".
    if (error) return "<missing>";
    std::string content(static_cast<std::size_t>(size), '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    return content;
  }
  void WriteFile(const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
  }
  // `DownloadSimple` must accept the request. The status is then read once `Update` stops
  // reporting `StatusDownloading`; if `RunUntil` gives up first, the status returned may still be
  // downloading.
  std::int32_t Run(cIphoneFileDownloader& d, const std::string& url, std::int64_t offset) {
    EXPECT_TRUE(d.DownloadSimple(Jy::PureString(url.c_str()), Jy::PureString(path.c_str()), offset));
    RunUntil([&] { return d.Update() != cIphoneFileDownloader::StatusDownloading; });
    return d.GetStatus();
  }

  std::filesystem::path dir;
  std::string path;
};

// Hold mode delays the reply until `Release`, so the empty file is checked before any byte can
// arrive; offset 0 also means no range header is sent.
TEST_F(FileDownloaderTest, NewFileIsCreatedBeforeTheFirstByte) {
  server.SetRoute("/f", {200, "abc", Route::Mode::Hold, 0, {}});
  PPtr<cIphoneFileDownloader> d = new cIphoneFileDownloader;
  ASSERT_TRUE(d->DownloadSimple(Jy::PureString(server.Url("/f").c_str()), Jy::PureString(path.c_str()), 0));
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  server.Release();
  RunUntil([&] { return d->Update() != cIphoneFileDownloader::StatusDownloading; });
  EXPECT_EQ(d->GetStatus(), cIphoneFileDownloader::StatusFinished);
  EXPECT_EQ(ReadFile(), "abc");
  EXPECT_FALSE(server.Requests()[0].headers.count("range"));
}

TEST_F(FileDownloaderTest, ResumeAfterAnInterruptedTransferGivesTheWholeFile) {
  const std::string content = Content(300000, 7);
  // Truncate mode breaks the transfer off part way, so the first run fails but leaves a prefix of
  // the content on disk.
  server.SetRoute("/big", {200, content, Route::Mode::Truncate, 120000, {}});
  PPtr<cIphoneFileDownloader> d = new cIphoneFileDownloader;
  EXPECT_EQ(Run(*d, server.Url("/big"), 0), cIphoneFileDownloader::StatusFailed);
  const std::string partial = ReadFile();
  ASSERT_GT(partial.size(), 0u);
  ASSERT_LT(partial.size(), content.size());
  EXPECT_EQ(partial, content.substr(0, partial.size()));

  // Ranges mode answers a range request with 206. The second run resumes at the prefix length, so
  // the header is "bytes=<prefix>-".
  server.SetRoute("/big", {200, content, Route::Mode::Ranges, 0, {}});
  EXPECT_EQ(Run(*d, server.Url("/big"), static_cast<std::int64_t>(partial.size())),
            cIphoneFileDownloader::StatusFinished);
  EXPECT_EQ(d->GetHttpStatus(), 206);
  EXPECT_EQ(server.Requests().back().headers["range"], "bytes=" + std::to_string(partial.size()) + "-");
  EXPECT_TRUE(ReadFile() == content);
}

// The file holds 1500 bytes and the offset is 1000, but the Normal route answers 200 with the
// whole body. The downloader must then write from 0 and replace the file, as `GetWriteStart`
// shows.
TEST_F(FileDownloaderTest, ServerIgnoringTheRangeRestartsTheFile) {
  const std::string content = Content(5000, 3);
  WriteFile(std::string(1500, 'z'));
  server.SetRoute("/f", {200, content, Route::Mode::Normal, 0, {}});
  PPtr<cIphoneFileDownloader> d = new cIphoneFileDownloader;
  EXPECT_EQ(Run(*d, server.Url("/f"), 1000), cIphoneFileDownloader::StatusFinished);
  EXPECT_EQ(d->GetWriteStart(), 0);
  EXPECT_TRUE(ReadFile() == content);
}

// 416, 500 and 404 all end as failed, and the existing ten bytes stay as they were even though the
// offset of 4 is shorter than the file.
TEST_F(FileDownloaderTest, OtherStatusFailsAndLeavesThePartialFile) {
  for (const Route& route :
       {Route{416, "", Route::Mode::Normal, 0, {}}, Route{500, "oops", Route::Mode::Normal, 0, {}},
        Route{404, "gone", Route::Mode::Normal, 0, {}}}) {
    SCOPED_TRACE(route.status);
    WriteFile("0123456789");
    server.SetRoute("/f", route);
    PPtr<cIphoneFileDownloader> d = new cIphoneFileDownloader;
    EXPECT_EQ(Run(*d, server.Url("/f"), 4), cIphoneFileDownloader::StatusFailed);
    EXPECT_EQ(ReadFile(), "0123456789");
  }
}

// The offset of 70 lies past the 40 bytes on disk. The request starts at the file's real end, 40,
// so the file has no gap.
TEST_F(FileDownloaderTest, OffsetBeyondTheFileContinuesAtItsEnd) {
  const std::string content = Content(100, 9);
  WriteFile(content.substr(0, 40));
  server.SetRoute("/f", {200, content, Route::Mode::Ranges, 0, {}});
  PPtr<cIphoneFileDownloader> d = new cIphoneFileDownloader;
  EXPECT_EQ(Run(*d, server.Url("/f"), 70), cIphoneFileDownloader::StatusFinished);
  EXPECT_EQ(server.Requests().back().headers["range"], "bytes=40-");
  EXPECT_TRUE(ReadFile() == content);
}

// The parent directory does not exist, so `DownloadSimple` refuses at once and the status is
// already `StatusFailed` without any stepping.
TEST_F(FileDownloaderTest, UnwritablePathFails) {
  PPtr<cIphoneFileDownloader> d = new cIphoneFileDownloader;
  const std::string bad = (dir / "missing" / "x.bin").string();
  EXPECT_FALSE(d->DownloadSimple(Jy::PureString(server.Url("/f").c_str()), Jy::PureString(bad.c_str()), 0));
  EXPECT_EQ(d->GetStatus(), cIphoneFileDownloader::StatusFailed);
}

// cIphoneFileDownloaderEx -----------------------------------------------------

struct RecordingOwner : cIphoneFileDownloaderEx::Owner {
  std::string data;
  int completed = 0;
  int errors = 0;
  // Appends exactly n bytes, so zero bytes in the reply are kept.
  void DownloaderReceive(const std::uint8_t* bytes, std::int32_t n) override {
    data.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
  }
  void DownloaderCompleted() override { ++completed; }
  void DownloaderError() override { ++errors; }
};

using FileDownloaderExTest = HttpFixture;

// A non-empty body makes the request a POST with an octet-stream content type. A header string
// without a colon is dropped. The body contains a zero byte, so it is compared by length.
TEST_F(FileDownloaderExTest, PostsOctetStreamWithHeaderFields) {
  server.KeepBodies();
  server.SetRoute("/p", {200, "answer", Route::Mode::Normal, 0, {}});
  RecordingOwner owner;
  PPtr<cIphoneFileDownloaderEx> d = new cIphoneFileDownloaderEx(&owner);
  d->Download(Jy::PureString(server.Url("/p").c_str()), {"X-Name: value one", "NoColon", "X-Tight:Zvalue"},
              {1, 2, 0, 255});
  ASSERT_TRUE(RunUntil([&] {
    d->Update();
    return owner.completed + owner.errors > 0;
  }));
  EXPECT_EQ(owner.completed, 1);
  EXPECT_EQ(owner.data, "answer");
  const auto r = server.Requests().at(0);
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.headers.at("content-type"), "application/octet-stream");
  EXPECT_EQ(r.headers.at("x-name"), "value one");
  // The value starts two characters after the colon.
  EXPECT_EQ(r.headers.at("x-tight"), "value");
  EXPECT_FALSE(r.headers.count("nocolon"));
  EXPECT_EQ(r.body, std::string("\x01\x02\x00\xff", 4));
}

TEST_F(FileDownloaderExTest, EmptyBodyIsAGetWithoutContentType) {
  server.SetRoute("/g", {200, "x", Route::Mode::Normal, 0, {}});
  RecordingOwner owner;
  PPtr<cIphoneFileDownloaderEx> d = new cIphoneFileDownloaderEx(&owner);
  d->Download(Jy::PureString(server.Url("/g").c_str()), {}, {});
  ASSERT_TRUE(RunUntil([&] {
    d->Update();
    return owner.completed + owner.errors > 0;
  }));
  const auto r = server.Requests().at(0);
  EXPECT_EQ(r.method, "GET");
  EXPECT_FALSE(r.headers.count("content-type"));
}

TEST_F(FileDownloaderExTest, ErrorStatusIsAnErrorWithoutItsBody) {
  server.SetRoute("/e", {503, "busy page", Route::Mode::Normal, 0, {}});
  RecordingOwner owner;
  PPtr<cIphoneFileDownloaderEx> d = new cIphoneFileDownloaderEx(&owner);
  d->Download(Jy::PureString(server.Url("/e").c_str()), {}, {});
  ASSERT_TRUE(RunUntil([&] {
    d->Update();
    return owner.completed + owner.errors > 0;
  }));
  EXPECT_EQ(owner.errors, 1);
  EXPECT_EQ(owner.completed, 0);
  EXPECT_EQ(owner.data, "");
  // Extra `Update` calls after the error must not report it a second time.
  for (int i = 0; i < 5; ++i) d->Update();
  EXPECT_EQ(owner.errors, 1);
}

// The reply is held until after `StopDownload`. `GetOwner` becomes null, and 50 further updates
// and clock steps after `Release` must deliver no data and no callback.
TEST_F(FileDownloaderExTest, NothingReachesTheOwnerAfterStop) {
  server.SetRoute("/s", {200, "late", Route::Mode::Hold, 0, {}});
  RecordingOwner owner;
  PPtr<cIphoneFileDownloaderEx> d = new cIphoneFileDownloaderEx(&owner);
  d->Download(Jy::PureString(server.Url("/s").c_str()), {}, {});
  ASSERT_TRUE(RunUntil([&] {
    d->Update();
    return !server.Requests().empty();
  }));
  d->StopDownload();
  EXPECT_EQ(d->GetOwner(), nullptr);
  server.Release();
  for (int i = 0; i < 50; ++i) {
    d->Update();
    Step();
  }
  EXPECT_EQ(owner.completed + owner.errors, 0);
  EXPECT_EQ(owner.data, "");
}

}  // namespace
