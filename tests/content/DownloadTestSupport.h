#pragma once

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "content/Downloaders.h"
#include "content/VODHandler.h"
#include "jy/core/EngineClock.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/DataWarnings.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/support/FakePlatformServices.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/RealDeadline.h"
#include "tests/tools/localserver/RealWait.h"
#include "tools/jyp/JypWriter.h"
#include "tools/localserver/DownloadService.h"
#include "tools/localserver/HttpServer.h"

namespace ContentTest {

// A library folder, the loopback server with its download routes, and the
// catalogue's server list pointed at it. Steps the downloaders and the
// process manager (which hands back the check jobs) until they are done,
// bounded in real time: the server's threads need it.
class DownloadFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test is a fresh run: warnings said before are said again.
    forgetDataWarnings();
    services.library = library.path;
    gDownloadSettings.catalogueUrl = Jy::String(server.Url("").c_str());
    gDownloadSettings.notificationUrl = Jy::String(server.Url("").c_str());
    SetServers({server.Url(LocalServer::DownloadService::kTablePath)});
  }
  void TearDown() override {
    gDownloadSettings = sDownloadSettings();
    SetServers({});
  }

  // The catalogue's "dlc_servers.txt".
  void SetServers(const std::vector<std::string>& lines) {
    AppTest::MemoryFileSystem files;
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    files.files["s.jyp|version.txt"] = "1";
    files.files["s.jyp|dlc_servers.txt"] = text;
    gVODHandler.CreateFromFS("s.jyp|", false, &files);
  }

  // Steps until the condition holds or a minute of real time has passed.
  template <class Done>
  bool RunUntil(Done done) {
    JyTest::RealDeadline deadline;
    while (!done()) {
      if (deadline.passed()) return false;
      PlatformLib::gProcessManager.Update();
      std::this_thread::yield();
    }
    return true;
  }
  bool Finish(cDownloaderBase& downloader) {
    return RunUntil([&downloader] {
      downloader.Update();
      return downloader.m_status >= cDownloaderBase::StatusFinished;
    });
  }

  bool Exists(const std::string& name) const { return std::filesystem::exists(library.file(name)); }

  static std::string Bytes(std::size_t n, unsigned seed) {
    std::string out(n, '\0');
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>((i * 131u + seed * 7u + (i >> 8)) & 0xFFu);
    return out;
  }

  // A catalogue package archive holding its version and the server list.
  static std::string CataloguePackage(std::int32_t version) {
    std::vector<JypTool::Entry> entries(2);
    entries[0].name = "version.txt";
    const std::string text = std::to_string(version) + "\n";
    entries[0].data.assign(text.begin(), text.end());
    entries[1].name = "dlc_servers.txt";
    const std::string servers = "http://127.0.0.1:1/dlc/\n";
    entries[1].data.assign(servers.begin(), servers.end());
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(JypTool::writeJyp(entries, JypTool::Options(), bytes, error)) << error;
    return std::string(bytes.begin(), bytes.end());
  }

  // The service answers on the server's threads: every held reply goes and
  // the last connection ends before the service (declared after the server)
  // is destroyed.
  ~DownloadFixture() override {
    server.Release();
    LocalServerTest::WaitUntil([&] { return server.GetOpenCount() == 0; }, 30);
  }

  Jy::ScopedVirtualClock clock;
  TempFolder library;
  AppTest::FakePlatformServices services;
  LocalServer::HttpServer server;
  LocalServer::DownloadService service{server};
};

}  // namespace ContentTest
