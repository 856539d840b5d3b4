#include "content/Downloaders.h"

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/DownloadReply.h"
#include "shell/AppLog.h"
#include "tests/content/DownloadTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RefusedRedirects.h"
#include "tools/localserver/DownloadReplyWriter.h"
#include "tools/localserver/Server.h"

namespace {

using ContentTest::str;
using Fault = LocalServer::DownloadService::Fault;

class TableDownloadTest : public ContentTest::DownloadFixture {
 protected:
  PlatformLib::PPtr<JXTableDownloader> Download(const char* name, std::int32_t contextId = 7) {
    PlatformLib::PPtr<JXTableDownloader> d(new JXTableDownloader);
    d->download(Jy::PureString(name), contextId);
    EXPECT_TRUE(Finish(*d));
    return d;
  }
};

TEST_F(TableDownloadTest, TheRequestIsAPostOfTheFixedBody) {
  server.KeepBodies();
  service.SetTable("demo2", Bytes(100, 1));
  const auto d = Download("demo2");
  ASSERT_EQ(d->m_status, 2);
  const std::vector<LocalServer::HttpRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/octet-stream");
  EXPECT_EQ(requests[0].body, "{\n\"productId\": \"demo2\",\n\"offset\": 0\n,\"fileSizeOnly\": 0\n}\n");
  EXPECT_EQ(library.read("demo2.jyp"), Bytes(100, 1));
  EXPECT_FALSE(Exists("demo2.jyp.tmp"));
  EXPECT_EQ(d->m_progress, 1.0f);
  EXPECT_EQ(d->mContextID, 7);
  // Both files the download made are kept out of backups.
  ASSERT_EQ(services.backupExcluded.size(), 2u);
  EXPECT_EQ(services.backupExcluded[0], library.file("demo2.jyp.tmp"));
  EXPECT_EQ(services.backupExcluded[1], library.file("demo2.jyp"));
}

TEST_F(TableDownloadTest, RepliesEndInTheirStatusKeyCodeAndFile) {
  struct Case {
    Fault fault;
    std::int32_t status;
    const char* key;
    std::int32_t code;
    bool partialKept;
    std::size_t partialBytes;
  };
  const std::size_t size = 3000;
  const Case cases[] = {
      // A failure before any payload leaves no empty file of its making.
      {Fault::BadMagic, 3, "DOWNLOAD_UNKNOWN_ERROR", -3, false, 0},
      {Fault::BadCrc, 3, "DOWNLOAD_CORRUPT", 251, false, 0},
      {Fault::ShortPayload, 3, "DOWNLOAD_CORRUPT", 251, false, 0},
      {Fault::DropLink, 3, "DOWNLOAD_ERROR_GENERAL", -2, true, size / 2},
      // Nothing to parse: no status and no size, so the header fails before
      // any byte is written (they would go to the file without bound).
      {Fault::HeaderLengthZero, 3, "DOWNLOAD_UNKNOWN_ERROR", -4, false, 0},
      {Fault::StatusNotOk, 3, "DOWNLOAD_UNKNOWN_ERROR", -4, false, 0},
      // The file must be exactly the stated size, which is never 0.
      {Fault::WrongSize, 3, "DOWNLOAD_CORRUPT", 251, false, 0},
      {Fault::SizeZero, 3, "DOWNLOAD_CORRUPT", 251, false, 0},
      {Fault::ExtraBytes, 3, "DOWNLOAD_CORRUPT", 251, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    std::filesystem::remove(library.file("t.jyp.tmp"));
    service.SetTable("t", Bytes(size, 2));
    service.SetFault(c.fault);
    const auto d = Download("t");
    EXPECT_EQ(d->m_status, c.status);
    EXPECT_EQ(str(d->m_errorMessageKey), c.key);
    EXPECT_EQ(d->m_ErrorCode, c.code);
    EXPECT_EQ(Exists("t.jyp.tmp"), c.partialKept);
    if (c.partialKept) {
      EXPECT_EQ(library.read("t.jyp.tmp").size(), c.partialBytes);
    }
    EXPECT_FALSE(Exists("t.jyp"));
  }
}

TEST_F(TableDownloadTest, ADroppedLinkResumesFromThePartialFile) {
  const std::string bytes = Bytes(5000, 3);
  service.SetTable("t", bytes);
  service.SetFault(Fault::DropLink);
  EXPECT_EQ(Download("t")->m_status, 3);
  service.SetFault(Fault::None);
  const auto d = Download("t");
  ASSERT_EQ(d->m_status, 2);
  EXPECT_EQ(service.Asked(LocalServer::DownloadService::kTablePath).offset, 2500);
  EXPECT_EQ(library.read("t.jyp"), bytes);
}

// A table reply that is not "ok" fails at its header whatever size it
// states: none of its bytes reach the partial file, which stays byte for
// byte as it was (none, or shorter or longer than the stated size), and the
// next start resumes it into the whole table at once.
TEST_F(TableDownloadTest, AReplyThatIsNotOkWritesNothingWhateverSizeItStates) {
  const std::string table = Bytes(3000, 9);
  const std::string error = "no such t!";
  struct Case {
    const char* status;
    std::uint64_t size;
    std::size_t partial;
  };
  const Case cases[] = {
      {"fail", error.size(), 0},
      {"fail", error.size(), 4},
      {"fail", 2, 4},
      {"OK", table.size(), 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.status) + " of " + std::to_string(c.size) + " after " +
                 std::to_string(c.partial));
    std::filesystem::remove(library.file("t.jyp"));
    std::filesystem::remove(library.file("t.jyp.tmp"));
    if (c.partial > 0) library.write("t.jyp.tmp", table.substr(0, c.partial));
    const std::string header =
        LocalServer::TableReplyHeader(c.status, c.size, LocalServer::DownloadCrc(error));
    server.SetRoute(
        "/error",
        {200, LocalServer::WriteDownloadReply(header, error), LocalServer::HttpRoute::Mode::Normal, 0, {}});
    gDownloadSettings.tableServerUrl = Jy::String(server.Url("/error").c_str());
    const auto failed = Download("t");
    EXPECT_EQ(failed->m_status, 3);
    EXPECT_EQ(str(failed->m_errorMessageKey), "DOWNLOAD_UNKNOWN_ERROR");
    EXPECT_EQ(failed->m_ErrorCode, JXTableDownloader::kErrorStatus);
    if (c.partial == 0) {
      EXPECT_FALSE(Exists("t.jyp.tmp"));
    } else {
      EXPECT_EQ(library.read("t.jyp.tmp"), table.substr(0, c.partial));
    }

    gDownloadSettings.tableServerUrl = Jy::String();
    service.SetTable("t", table);
    const auto resumed = Download("t");
    EXPECT_EQ(resumed->m_status, 2);
    EXPECT_EQ(service.Asked(LocalServer::DownloadService::kTablePath).offset,
              static_cast<std::int64_t>(c.partial));
    EXPECT_EQ(library.read("t.jyp"), table);
  }
}

TEST_F(TableDownloadTest, AnEmptyStatedFileOrALongerPartialFailsAndIsNotInstalled) {
  // Size 0 with CRC 0 would pass whatever bytes came.
  service.SetTable("empty", std::string());
  const auto empty = Download("empty");
  EXPECT_EQ(empty->m_status, 3);
  EXPECT_EQ(empty->m_ErrorCode, 251);
  EXPECT_FALSE(Exists("empty.jyp"));
  EXPECT_FALSE(Exists("empty.jyp.tmp"));
  // Bytes beyond the stated size would be installed unchecked: the partial
  // file goes, and the next download starts afresh.
  const std::string bytes = Bytes(400, 4);
  service.SetTable("long", bytes);
  library.write("long.jyp.tmp", bytes + "extra");
  const auto longer = Download("long");
  EXPECT_EQ(longer->m_status, 3);
  EXPECT_EQ(str(longer->m_errorMessageKey), "DOWNLOAD_CORRUPT");
  EXPECT_FALSE(Exists("long.jyp"));
  EXPECT_FALSE(Exists("long.jyp.tmp"));
  EXPECT_EQ(Download("long")->m_status, 2);
  EXPECT_EQ(library.read("long.jyp"), bytes);
}

TEST_F(TableDownloadTest, ASilentServerFailsAtTheConnectTimeKeepingThePartialFile) {
  service.SetTable("t", Bytes(3000, 6));
  library.write("t.jyp.tmp", Bytes(3000, 6).substr(0, 100));
  service.SetFault(Fault::Silent);
  PlatformLib::PPtr<JXTableDownloader> d(new JXTableDownloader);
  d->download(Jy::PureString("t"), 1);
  ASSERT_TRUE(RunUntil([&] {
    d->Update();
    return server.Requests().size() == 1;
  }));
  clock.advanceSeconds(cDownloaderBase::kConnectTimeoutSeconds - 1.0);
  d->Update();
  EXPECT_EQ(d->m_status, 1);
  clock.advanceSeconds(1.0);
  d->Update();
  EXPECT_EQ(d->m_status, 3);
  EXPECT_EQ(str(d->m_errorMessageKey), "DOWNLOAD_ERROR_GENERAL");
  EXPECT_EQ(d->m_ErrorCode, -2);
  EXPECT_EQ(library.read("t.jyp.tmp").size(), 100u);
  EXPECT_FALSE(Exists("t.jyp"));
  server.Release();
}

// Headless runs bound each transfer's wait: a download, its check and its
// install end within the first Update after the request, whatever real time
// the transfer took and with the engine clock standing still; a silent
// server gives Update back once the bound has passed, and the engine
// clock's connect time still fails it.
TEST_F(TableDownloadTest, WithABoundADownloadEndsInItsFirstUpdateAndASilentServerStillTimesOut) {
  struct Bound {
    std::int32_t previous;
    explicit Bound(std::int32_t ms) : previous(cDownloaderBase::SetCompleteTransfersWithin(ms)) {}
    ~Bound() { cDownloaderBase::SetCompleteTransfersWithin(previous); }
  };
  {
    const Bound bound(60000);
    const std::string bytes = Bytes(200000, 9);
    service.SetTable("whole", bytes);
    PlatformLib::PPtr<JXTableDownloader> d(new JXTableDownloader);
    d->download(Jy::PureString("whole"), 1);
    const Jy::BigTime before = clock.uptime();
    d->Update();
    EXPECT_EQ(d->m_status, 2);
    EXPECT_EQ(library.read("whole.jyp"), bytes);
    EXPECT_FALSE(Exists("whole.jyp.tmp"));
    EXPECT_EQ(clock.uptime().value, before.value);
  }
  {
    const Bound bound(20);
    service.SetTable("t", Bytes(3000, 6));
    service.SetFault(Fault::Silent);
    PlatformLib::PPtr<JXTableDownloader> d(new JXTableDownloader);
    d->download(Jy::PureString("t"), 1);
    d->Update();
    EXPECT_EQ(d->m_status, 1);
    clock.advanceSeconds(cDownloaderBase::kConnectTimeoutSeconds);
    d->Update();
    EXPECT_EQ(d->m_status, 3);
    server.Release();
  }
}

TEST_F(TableDownloadTest, AStallFailsAtTheStallTimeAndTheNextDownloadResumes) {
  const std::string bytes = Bytes(6000, 7);
  service.SetTable("t", bytes);
  service.SetFault(Fault::Stall);
  PlatformLib::PPtr<JXTableDownloader> d(new JXTableDownloader);
  d->download(Jy::PureString("t"), 1);
  // Half the payload arrives, then nothing.
  ASSERT_TRUE(RunUntil([&] {
    d->Update();
    return std::filesystem::exists(library.file("t.jyp.tmp")) && library.read("t.jyp.tmp").size() == 3000;
  }));
  clock.advanceSeconds(cDownloaderBase::kStallTimeoutSeconds - 1.0);
  d->Update();
  EXPECT_EQ(d->m_status, 1);
  clock.advanceSeconds(1.0);
  d->Update();
  EXPECT_EQ(d->m_status, 3);
  EXPECT_EQ(d->m_ErrorCode, -2);
  EXPECT_EQ(library.read("t.jyp.tmp").size(), 3000u);
  EXPECT_FALSE(Exists("t.jyp"));
  server.Release();
  service.SetFault(Fault::None);
  const auto resumed = Download("t");
  ASSERT_EQ(resumed->m_status, 2);
  EXPECT_EQ(service.Asked(LocalServer::DownloadService::kTablePath).offset, 3000);
  EXPECT_EQ(library.read("t.jyp"), bytes);
}

TEST_F(TableDownloadTest, PlainHttpToAnotherMachineIsNeverAsked) {
  // The catalogue's server list and the settings alike: https, or plain
  // http to this machine only; no user information.
  service.SetTable("t", Bytes(10, 8));
  JyTest::LogCapture warnings(log_data);
  for (const std::string& address :
       {std::string("http://10.0.0.1/dlc/"), std::string("http://example.org/dlc/"),
        std::string("http://localhost:80@example.org/dlc/"), std::string("https://user@example.org/dlc/"),
        std::string("file:///tmp/x")}) {
    SCOPED_TRACE(address);
    SetServers({address});
    PlatformLib::PPtr<JXTableDownloader> d(new JXTableDownloader);
    d->download(Jy::PureString("t"), 1);
    EXPECT_EQ(d->m_status, 3);
    EXPECT_EQ(d->m_ErrorCode, -2);
    EXPECT_FALSE(Exists("t.jyp.tmp"));
  }
  EXPECT_TRUE(server.Requests().empty());
  // Standard error hears each reason once.
  EXPECT_EQ(warnings.messages,
            (std::vector<std::string>{
                "download of t.jyp: address refused: plain http to a host that is not this machine (https is "
                "needed)",
                "download of t.jyp: address refused: an address with a user name or password in it",
                "download of t.jyp: address refused: not an http or https address"}));
  gDownloadSettings.catalogueUrl = Jy::String("http://example.org");
  PlatformLib::PPtr<VODDownloader> catalogue(new VODDownloader);
  catalogue->download(1);
  EXPECT_EQ(catalogue->m_status, 3);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(TableDownloadTest, RequestsThatCannotBeMadeFailAtOnce) {
  service.SetTable("t", Bytes(10, 5));
  const std::string tooLong(Download::kTableRequestCapacity, 'a');
  for (const std::string& name : {std::string("../t"), std::string("a/b"), std::string("a b"),
                                  std::string("x\"y"), std::string(), tooLong}) {
    SCOPED_TRACE(name.substr(0, 20));
    PlatformLib::PPtr<JXTableDownloader> d(new JXTableDownloader);
    d->download(Jy::PureString(name.data(), static_cast<std::int32_t>(name.size())), 1);
    EXPECT_EQ(d->m_status, 3);
    EXPECT_EQ(str(d->m_errorMessageKey), "DOWNLOAD_ERROR_GENERAL");
    EXPECT_EQ(d->m_ErrorCode, -2);
  }
  SetServers({});
  PlatformLib::PPtr<JXTableDownloader> d(new JXTableDownloader);
  d->download(Jy::PureString("t"), 1);
  EXPECT_EQ(d->m_status, 3);
  EXPECT_EQ(d->m_ErrorCode, -2);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(TableDownloadTest, TheServerIsChosenByWholeSecondsOfUptime) {
  service.SetTable("t", Bytes(10, 6));
  SetServers({server.Url("/a/"), server.Url("/b/"), server.Url(LocalServer::DownloadService::kTablePath),
              server.Url("/d/")});
  clock.advanceSeconds(10.5);
  const auto d = Download("t");
  EXPECT_EQ(d->m_status, 2);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].target, LocalServer::DownloadService::kTablePath);
}

// A downloader whose transport is replaced by the test: the reply is fed
// by hand.
template <class Downloader>
class Fed final : public Downloader {
 public:
  Fed() { this->SetCheckInline(true); }

 protected:
  ~Fed() override = default;
  bool StartConnection(const std::string&, const std::vector<std::string>&,
                       const std::vector<std::uint8_t>&) override {
    return true;
  }
  void CancelConnection() override {}
  void PumpConnection() override {}
};
using FedTableDownloader = Fed<JXTableDownloader>;

TEST_F(TableDownloadTest, EverySplitOfPrefixAndHeaderGivesTheSameFile) {
  const std::string payload = Bytes(64, 7);
  const std::string reply = LocalServer::WriteDownloadReply(
      LocalServer::TableReplyHeader("ok", payload.size(), LocalServer::DownloadCrc(payload)), payload);
  const std::size_t headerEnd = reply.size() - payload.size();
  for (std::size_t split = 1; split <= headerEnd; ++split) {
    SCOPED_TRACE(split);
    std::filesystem::remove(library.file("s.jyp"));
    PlatformLib::PPtr<FedTableDownloader> d(new FedTableDownloader);
    d->download(Jy::PureString("s"), 1);
    ASSERT_EQ(d->m_status, 1);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(reply.data());
    d->didReceiveData(bytes, static_cast<std::int32_t>(split));
    EXPECT_EQ(d->m_size, split >= headerEnd ? 64 : 0);
    d->didReceiveData(bytes + split, static_cast<std::int32_t>(reply.size() - split));
    d->connectionDidFinishLoading();
    EXPECT_EQ(d->m_status, 2);
    EXPECT_EQ(library.read("s.jyp"), payload);
  }
}

TEST_F(TableDownloadTest, AHeaderLongerThanTheBoundFailsLikeAWrongMagic) {
  std::string reply = LocalServer::WriteDownloadReply(std::string(), std::string());
  reply[4] = 1;  // 65,537 bytes announced
  reply[6] = 1;
  PlatformLib::PPtr<FedTableDownloader> d(new FedTableDownloader);
  d->download(Jy::PureString("h"), 1);
  d->didReceiveData(reinterpret_cast<const std::uint8_t*>(reply.data()),
                    static_cast<std::int32_t>(reply.size()));
  EXPECT_EQ(d->m_status, 3);
  EXPECT_EQ(d->m_ErrorCode, -3);
}

TEST_F(TableDownloadTest, ProgressFollowsThePayloadAndIsOneAbove99Percent) {
  const std::string payload = Bytes(1000, 8);
  const std::string reply = LocalServer::WriteDownloadReply(
      LocalServer::TableReplyHeader("ok", payload.size(), LocalServer::DownloadCrc(payload)), payload);
  const std::size_t headerEnd = reply.size() - payload.size();
  PlatformLib::PPtr<FedTableDownloader> d(new FedTableDownloader);
  d->download(Jy::PureString("p"), 1);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(reply.data());
  d->didReceiveData(bytes, static_cast<std::int32_t>(headerEnd + 250));
  EXPECT_FLOAT_EQ(d->m_progress, 0.25f);
  d->didReceiveData(bytes + headerEnd + 250, 745);
  EXPECT_EQ(d->m_progress, 1.0f) << "995 of 1000 bytes";
  EXPECT_EQ(d->m_done, 995);
  // A connection error now keeps the partial file for the next request.
  d->didFailWithError(Jy::PureString("lost"));
  EXPECT_EQ(d->m_status, 3);
  EXPECT_EQ(library.read("p.jyp.tmp").size(), 995u);
}

TEST(DownloadRequest, PackageBodiesHaveTheirFixedLayout) {
  std::vector<std::uint8_t> body;
  ASSERT_TRUE(Download::BuildPackageRequest(7, 1234, body));
  EXPECT_EQ(std::string(body.begin(), body.end()), "{\n\"version\": 7,\n\"offset\": 1234\n}\n");
  ASSERT_TRUE(Download::BuildPackageRequest(-1, 0, body));
  EXPECT_EQ(std::string(body.begin(), body.end()), "{\n\"version\": -1,\n\"offset\": 0\n}\n");
}

TEST(DownloadRequest, HeaderNumbersAreCheckedForTheirRange) {
  struct Case {
    const char* text;
    bool sizeOk;
    bool crcOk;
    bool versionOk;
  };
  const Case cases[] = {
      {"12", true, true, true},       {"0x10", true, true, true},         {"010", true, true, true},
      {"-1", false, false, true},     {"2147483648", false, true, false}, {"4294967296", false, false, false},
      {"12abc", false, false, false}, {"", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Jy::Config header;
    Jy::TextFileMessages messages;
    const std::string text =
        std::string("size = \"") + c.text + "\"\ncrc = \"" + c.text + "\"\nversion = \"" + c.text + "\"\n";
    ASSERT_TRUE(header.load(Jy::ConstString(text.c_str()), messages));
    std::int32_t size = 0;
    std::uint32_t crc = 0;
    std::int32_t version = 0;
    EXPECT_EQ(Download::ReadSize(header, size), c.sizeOk);
    EXPECT_EQ(Download::ReadCrc(header, crc), c.crcOk);
    EXPECT_EQ(Download::ReadVersion(header, version), c.versionOk);
  }
}

}  // namespace

namespace {

TEST_F(TableDownloadTest, SettingsChooseTheAddressesAndOnlySafeWebOnesCount) {
  struct Case {
    const char* value;
    const char* kept;
  };
  const Case cases[] = {{"http://127.0.0.1:9/x", "http://127.0.0.1:9/x"},
                        {"http://[::1]:9/x", "http://[::1]:9/x"},
                        {"https://example.org", "https://example.org"},
                        {"http://example.org", ""},
                        {"http://localhost:80@example.org/", ""},
                        {"file:///etc/passwd", ""},
                        {"ftp://host/", ""},
                        // Empty: no address, and nothing to warn of.
                        {"", ""}};
  JyTest::LogCapture warnings(log_data);
  for (const Case& c : cases) {
    services.settingsStore[sDownloadSettings::kCatalogueSetting] = c.value;
    services.settingsStore[sDownloadSettings::kNotificationSetting] = c.value;
    services.settingsStore[sDownloadSettings::kTableServerSetting] = c.value;
    sDownloadSettings settings;
    settings.ReadSettings();
    EXPECT_EQ(str(settings.catalogueUrl), c.kept) << c.value;
    EXPECT_EQ(str(settings.notificationUrl), c.kept) << c.value;
    EXPECT_EQ(str(settings.tableServerUrl), c.kept) << c.value;
  }
  // An ignored setting is said on standard error, once for each reason
  // (never with the address: it may hold a password), however often the
  // settings are read.
  std::vector<std::string> expected;
  for (const char* reason :
       {"plain http to a host that is not this machine (https is needed)",
        "an address with a user name or password in it", "not an http or https address"}) {
    for (const char* key : {sDownloadSettings::kCatalogueSetting, sDownloadSettings::kNotificationSetting,
                            sDownloadSettings::kTableServerSetting}) {
      expected.push_back(std::string("setting ") + key + " ignored: " + reason);
    }
  }
  EXPECT_EQ(warnings.messages, expected);
  // A table server of the settings takes the place of the catalogue's list.
  service.SetTable("t", Bytes(10, 9));
  SetServers({server.Url("/a/")});
  gDownloadSettings.tableServerUrl = Jy::String(server.Url(LocalServer::DownloadService::kTablePath).c_str());
  const auto d = Download("t");
  EXPECT_EQ(d->m_status, 2);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].target, LocalServer::DownloadService::kTablePath);
}

}  // namespace

namespace {

class PackageDownloadTest : public ContentTest::DownloadFixture {
 protected:
  // Asks for the catalogue twice: each try fails and leaves no file.
  void RefusedTwice() {
    for (int i = 0; i < 2; ++i) {
      PlatformLib::PPtr<VODDownloader> d(new VODDownloader);
      d->download(1);
      ASSERT_TRUE(Finish(*d));
      EXPECT_EQ(d->m_status, 3);
      EXPECT_FALSE(Exists("VODData.jyp.tmp"));
      EXPECT_FALSE(Exists("VODData.jyp"));
    }
  }
};

// The catalogue downloader with its reply fed by hand.
using FedCatalogueDownloader = Fed<VODDownloader>;

// Bytes past the stated size can only make a wrong file: the download fails
// as they arrive and the partial file goes, so that a link dropped after
// them leaves nothing for the next start to resume on top of (a partial
// grew by the whole reply at every try). Standard error hears each cause
// of the server's once, however often the download is tried; a partial
// file longer than the stated size (of another version, say) goes quietly.
TEST_F(PackageDownloadTest, BytesPastTheStatedSizeFailTheDownloadAndThePartialGoes) {
  const std::string file = Bytes(3000, 3);
  const std::string tooLong = "the reply brings more than its stated 3000 bytes";
  struct Case {
    const char* what;
    std::string partial;
    std::uint64_t stated;
    std::string payload;
  };
  const Case cases[] = {
      {"the whole file and more", "", file.size(), file + "extra"},
      {"a resumed file and one more byte", file.substr(0, 1000), file.size(), file.substr(1000) + "x"},
      {"a size of 0 and the file", "", 0, file},
      {"a partial file longer than the stated size", file + "x", file.size(), ""},
  };
  JyTest::LogCapture warnings(log_data);
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      std::filesystem::remove(library.file("VODData.jyp.tmp"));
      if (!c.partial.empty()) library.write("VODData.jyp.tmp", c.partial);
      PlatformLib::PPtr<FedCatalogueDownloader> d(new FedCatalogueDownloader);
      d->download(1);
      ASSERT_EQ(d->m_status, 1);
      const std::string reply = LocalServer::WriteDownloadReply(
          LocalServer::PackageReplyHeader("newVersion", c.stated, LocalServer::DownloadCrc(file), 2),
          c.payload);
      for (std::size_t at = 0; at < reply.size() && d->m_status == 1; at += 700) {
        d->didReceiveData(reinterpret_cast<const std::uint8_t*>(reply.data()) + at,
                          static_cast<std::int32_t>(std::min<std::size_t>(700, reply.size() - at)));
      }
      EXPECT_EQ(d->m_status, 3) << "failed before the reply's end";
      d->didFailWithError(Jy::PureString("the link dropped"));
      EXPECT_EQ(d->m_status, 3);
      EXPECT_FALSE(Exists("VODData.jyp.tmp"));
      EXPECT_FALSE(Exists("VODData.jyp"));
    }
  }
  EXPECT_EQ(warnings.messages,
            (std::vector<std::string>{"download of VODData.jyp: " + tooLong,
                                      "download of VODData.jyp: the reply states a size of 0"}));
}

// A partial file of 2 GiB cannot say its offset: it is removed and the
// download starts afresh from offset 0, instead of failing at every start
// and never asking again. Tables and packages alike.
TEST_F(PackageDownloadTest, APartialTooLargeToResumeIsRemovedAndTheDownloadStartsAfresh) {
  const std::string bytes = Bytes(2000, 4);
  service.SetCatalogue(bytes, 5);
  service.SetTable("t", bytes);
  struct Kind {
    const char* file;
    const char* path;
    std::function<PlatformLib::PPtr<cDownloaderBase>()> start;
  };
  const Kind kinds[] = {
      {"VODData.jyp", LocalServer::DownloadService::kCataloguePath,
       [] {
         PlatformLib::PPtr<VODDownloader> d(new VODDownloader);
         d->download(1);
         return PlatformLib::PPtr<cDownloaderBase>(d.Get());
       }},
      {"t.jyp", LocalServer::DownloadService::kTablePath,
       [] {
         PlatformLib::PPtr<JXTableDownloader> d(new JXTableDownloader);
         d->download(Jy::PureString("t"), 1);
         return PlatformLib::PPtr<cDownloaderBase>(d.Get());
       }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.file);
    const std::string partial = library.file(std::string(kind.file) + ".tmp");
    // Sparse: no disk is spent on it.
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 31), 0);
    ::close(fd);
    const PlatformLib::PPtr<cDownloaderBase> d = kind.start();
    ASSERT_TRUE(Finish(*d));
    EXPECT_EQ(d->m_status, 2);
    EXPECT_EQ(service.Asked(kind.path).count, 1);
    EXPECT_EQ(service.Asked(kind.path).offset, 0);
    EXPECT_EQ(library.read(kind.file), bytes);
    EXPECT_FALSE(std::filesystem::exists(partial));
  }
}

// A redirect to plain http, or to an address that cannot be parsed, is not
// followed: the download fails leaving no file behind (it made an empty
// partial file before), and standard error says once where the redirect
// led by scheme, host and port only: the rest may hold a password or a
// token. Tables and packages alike.
TEST_F(PackageDownloadTest, ARefusedRedirectLeavesNoFileAndIsSaidOnceWithoutItsSecrets) {
  std::vector<JyTest::RefusedRedirect> cases = JyTest::RefusedRedirects();
  cases.push_back({server.Url(LocalServer::DownloadService::kCataloguePath),
                   "redirect to " + server.Url("") + " refused: only https is followed"});
  service.SetCatalogue(Bytes(100, 5), 5);
  service.SetTable("t", Bytes(100, 6));
  gDownloadSettings.catalogueUrl = Jy::String(server.Url("/moved").c_str());
  gDownloadSettings.tableServerUrl = Jy::String(server.Url("/moved/table").c_str());
  JyTest::LogCapture warnings(log_data);
  for (const JyTest::RefusedRedirect& c : cases) {
    SCOPED_TRACE(c.said);
    forgetDataWarnings();
    LocalServer::HttpRoute moved;
    moved.status = 302;
    moved.extraHeaders = {"Location: " + c.location};
    server.SetRoute(std::string("/moved") + LocalServer::DownloadService::kCataloguePath, moved);
    server.SetRoute("/moved/table", moved);
    RefusedTwice();
    for (int i = 0; i < 2; ++i) {
      PlatformLib::PPtr<JXTableDownloader> d(new JXTableDownloader);
      d->download(Jy::PureString("t"), 1);
      ASSERT_TRUE(Finish(*d));
      EXPECT_EQ(d->m_status, 3);
      EXPECT_FALSE(Exists("t.jyp.tmp"));
      EXPECT_FALSE(Exists("t.jyp"));
    }
    EXPECT_EQ(warnings.take(), (std::vector<std::string>{"download of VODData.jyp: " + c.said,
                                                         "download of t.jyp: " + c.said}));
  }
  EXPECT_EQ(service.Asked(LocalServer::DownloadService::kCataloguePath).count, 0);
  EXPECT_EQ(service.Asked(LocalServer::DownloadService::kTablePath).count, 0);
}

// A reply that would bring a file but states no usable size fails at its
// header: nothing bounds its payload, and a link dropped in it left a
// partial file that the next start resumed on top of, growing at every try.
// The partial file goes (also one from before), standard error hears the
// reason once, and the next start asks from offset 0.
TEST_F(PackageDownloadTest, AReplyWithoutAUsableSizeFailsAtItsHeaderAndLeavesNoPartial) {
  const std::string file = Bytes(20000, 7);
  const std::uint32_t crc = LocalServer::DownloadCrc(file);
  const std::string none = "the reply states no size";
  const std::string unusable = "the reply's size is not a number from 0 to 2147483647";
  struct Case {
    const char* size;  // null: no "size" line
    const std::string& said;
    bool partialBefore;
  };
  const Case cases[] = {
      {nullptr, none, false},          {nullptr, none, true},          {"99999999999", unusable, false},
      {"99999999999", unusable, true}, {"-5", unusable, false},        {"lots", unusable, true},
      {"2147483648", unusable, false}, {"0x80000000", unusable, true},
  };
  struct Kind {
    const char* file;
    const char* status;
    const char* path;
    std::function<PlatformLib::PPtr<cDownloaderBase>()> start;
  };
  const Kind kinds[] = {
      {"VODData.jyp", "newVersion", LocalServer::DownloadService::kCataloguePath,
       [] {
         PlatformLib::PPtr<VODDownloader> d(new VODDownloader);
         d->download(1);
         return PlatformLib::PPtr<cDownloaderBase>(d.Get());
       }},
      {"PushNotifData.jyp", "newVersion", LocalServer::DownloadService::kNotificationPath,
       [] {
         PlatformLib::PPtr<cPushNotifDownloader> d(new cPushNotifDownloader);
         d->download(1);
         return PlatformLib::PPtr<cDownloaderBase>(d.Get());
       }},
      {"t.jyp", "ok", LocalServer::DownloadService::kTablePath,
       [] {
         PlatformLib::PPtr<JXTableDownloader> d(new JXTableDownloader);
         d->download(Jy::PureString("t"), 1);
         return PlatformLib::PPtr<cDownloaderBase>(d.Get());
       }},
  };
  service.SetCatalogue(file, 5);
  service.SetNotifications(file, 5);
  service.SetTable("t", file);
  JyTest::LogCapture warnings(log_data);
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.file);
    const std::string partial = std::string(kind.file) + ".tmp";
    for (const Case& c : cases) {
      SCOPED_TRACE(c.size != nullptr ? c.size : "no size");
      SCOPED_TRACE(c.partialBefore);
      std::string header = std::string("status = \"") + kind.status + "\"\n";
      if (c.size != nullptr) header += std::string("size = \"") + c.size + "\"\n";
      header += "crc = \"" + std::to_string(crc) + "\"\nversion = \"5\"\n";
      // The whole reply is announced, half of it sent, then the link drops.
      LocalServer::HttpRoute sizeless;
      sizeless.body = LocalServer::WriteDownloadReply(header, file);
      sizeless.mode = LocalServer::HttpRoute::Mode::Truncate;
      sizeless.truncateAt = sizeless.body.size() / 2;
      server.SetRoute(std::string("/sizeless") + kind.path, sizeless);
      gDownloadSettings.catalogueUrl = Jy::String(server.Url("/sizeless").c_str());
      gDownloadSettings.notificationUrl = gDownloadSettings.catalogueUrl;
      gDownloadSettings.tableServerUrl = Jy::String(server.Url(std::string("/sizeless") + kind.path).c_str());
      std::filesystem::remove(library.file(partial));
      if (c.partialBefore) library.write(partial, file.substr(0, 1000));
      const PlatformLib::PPtr<cDownloaderBase> failed = kind.start();
      ASSERT_TRUE(Finish(*failed));
      EXPECT_EQ(failed->m_status, 3);
      if (auto* table = dynamic_cast<JXTableDownloader*>(failed.Get())) {
        EXPECT_EQ(str(table->m_errorMessageKey), "DOWNLOAD_CORRUPT");
        EXPECT_EQ(table->m_ErrorCode, JXTableDownloader::kErrorCorrupt);
      }
      EXPECT_FALSE(Exists(partial));
      EXPECT_FALSE(Exists(kind.file));
      // The next start asks from the beginning and gets the file.
      gDownloadSettings.catalogueUrl = Jy::String(server.Url("").c_str());
      gDownloadSettings.notificationUrl = gDownloadSettings.catalogueUrl;
      gDownloadSettings.tableServerUrl = Jy::String(server.Url(kind.path).c_str());
      const PlatformLib::PPtr<cDownloaderBase> next = kind.start();
      ASSERT_TRUE(Finish(*next));
      EXPECT_EQ(next->m_status, 2);
      EXPECT_EQ(service.Asked(kind.path).offset, 0);
      EXPECT_EQ(library.read(kind.file), file);
      std::filesystem::remove(library.file(kind.file));
    }
    EXPECT_EQ(warnings.take(),
              (std::vector<std::string>{std::string("download of ") + kind.file + ": " + none,
                                        std::string("download of ") + kind.file + ": " + unusable}));
  }
}

// A reply that brings no file has no size to state. A table reply that is
// not "ok" fails at its header, leaving the partial file as it was for the
// next resume; a package's "noNewVersion" finishes, but bytes after it fail
// the download (said once) and the partial file goes, as at its end.
TEST_F(PackageDownloadTest, RepliesWithoutAFileNeedNoSizeAndWriteNothing) {
  const std::string file = Bytes(20000, 8);
  const auto dropped = [](const std::string& header, const std::string& payload) {
    LocalServer::HttpRoute route;
    route.body = LocalServer::WriteDownloadReply(header, payload);
    route.mode = LocalServer::HttpRoute::Mode::Truncate;
    route.truncateAt = route.body.size() - payload.size() / 2;
    return route;
  };
  JyTest::LogCapture warnings(log_data);
  server.SetRoute("/error", dropped(LocalServer::StatusOnlyHeader("error"), file));
  gDownloadSettings.tableServerUrl = Jy::String(server.Url("/error").c_str());
  library.write("t.jyp.tmp", file.substr(0, 1000));
  PlatformLib::PPtr<JXTableDownloader> table(new JXTableDownloader);
  table->download(Jy::PureString("t"), 1);
  ASSERT_TRUE(Finish(*table));
  EXPECT_EQ(table->m_status, 3);
  EXPECT_EQ(str(table->m_errorMessageKey), "DOWNLOAD_UNKNOWN_ERROR");
  EXPECT_EQ(table->m_ErrorCode, JXTableDownloader::kErrorStatus);
  EXPECT_EQ(library.read("t.jyp.tmp"), file.substr(0, 1000));

  for (int i = 0; i < 2; ++i) {
    server.SetRoute(std::string("/none") + LocalServer::DownloadService::kCataloguePath,
                    dropped(LocalServer::StatusOnlyHeader("noNewVersion"), file));
    gDownloadSettings.catalogueUrl = Jy::String(server.Url("/none").c_str());
    library.write("VODData.jyp.tmp", file.substr(0, 1000));
    PlatformLib::PPtr<VODDownloader> package(new VODDownloader);
    package->download(1);
    ASSERT_TRUE(Finish(*package));
    EXPECT_EQ(package->m_status, 3);
    EXPECT_FALSE(Exists("VODData.jyp.tmp"));
  }
  EXPECT_EQ(warnings.messages,
            (std::vector<std::string>{"download of VODData.jyp: the reply brings bytes but no file"}));
  // Without bytes it is the answer "nothing newer".
  server.SetRoute(std::string("/none") + LocalServer::DownloadService::kCataloguePath,
                  {200,
                   LocalServer::WriteDownloadReply(LocalServer::StatusOnlyHeader("noNewVersion"), ""),
                   LocalServer::HttpRoute::Mode::Normal,
                   0,
                   {}});
  PlatformLib::PPtr<VODDownloader> nothing(new VODDownloader);
  nothing->download(1);
  ASSERT_TRUE(Finish(*nothing));
  EXPECT_EQ(nothing->m_status, 2);
  EXPECT_EQ(nothing->m_newVersion, -1);
}

}  // namespace

namespace {

// An https server whose certificate does not verify (the loopback game
// server's, signed by its own CA, which the system does not trust): the
// download is refused, leaving no file, and standard error says why once.
TEST_F(PackageDownloadTest, ACertificateThatDoesNotVerifyIsSaidOnceAndLeavesNoFile) {
  LocalServer::ServerOptions options;
  options.tls = true;
  const ContentTest::TempFolder state;
  options.stateFolder = state.path + "/state";
  LocalServer::Server tls(options);
  std::string error;
  ASSERT_TRUE(tls.Start(error)) << error;
  gDownloadSettings.catalogueUrl = Jy::String(("https://localhost:" + std::to_string(tls.GetPort())).c_str());
  JyTest::LogCapture warnings(log_data);
  RefusedTwice();
  ASSERT_EQ(warnings.messages.size(), 1u);
  EXPECT_EQ(warnings.messages[0].rfind("download of VODData.jyp: certificate verify failed: ", 0), 0u)
      << warnings.messages[0];
}

}  // namespace
