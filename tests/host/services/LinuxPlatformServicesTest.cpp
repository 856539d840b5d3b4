/*
 * Tests the Linux platform services against a temporary folder and a fake environment. Each
 * LinuxPlatformSettings points its roots into the fixture's TempFolder, and its getEnvironment
 * reads the static map below rather than the process environment. The fixture empties that map
 * before and after each test. Tests set it either before building the services or before the call
 * that should see it. Some tests run local helpers, a shell script writing into a FIFO and a
 * one-request loopback HTTP server, to see exactly what the services pass on.
 */
#include "host/services/LinuxPlatformServices.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/jy/io/TempFolder.h"

namespace {

using Host::LinuxPlatformServices;
using Host::LinuxPlatformSettings;
using PlatformLib::StoredText;

// The environment the services under test see.
std::map<std::string, std::string>& fakeEnvironment() {
  // A function-local static exists on first use and is shared by every test in the program; SetUp
  // and TearDown empty it.
  static std::map<std::string, std::string> values;
  return values;
}

// Follows getenv's contract: nullptr for an unset name, otherwise the stored text, valid until
// that map entry changes.
const char* readFakeEnvironment(const char* name) {
  const auto it = fakeEnvironment().find(name);
  return it != fakeEnvironment().end() ? it->second.c_str() : nullptr;
}

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { fakeEnvironment().clear(); }
  void TearDown() override { fakeEnvironment().clear(); }

  // Only the roots and the environment reader are set; every other setting keeps its default.
  LinuxPlatformSettings settingsInTemp() const {
    LinuxPlatformSettings settings;
    settings.dataRoot = temp.path() + "/data";
    settings.cacheRoot = temp.path() + "/cache";
    settings.getEnvironment = &readFakeEnvironment;
    return settings;
  }

  // Masks to the permission bits, so a folder's 040700 compares as 0700.
  static mode_t modeOf(const std::string& path) {
    struct stat info;
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
  }

  JyTest::TempFolder temp;
};

// Documents and Library sit under the data root, the caches path is the cache root itself, and all
// three are created with mode 0700.
TEST_F(ServicesTest, FoldersLieUnderTheDataAndCacheRootsAndAreOwnerOnly) {
  LinuxPlatformServices services(settingsInTemp());
  EXPECT_EQ(services.documentsPath(), temp.path() + "/data/Documents");
  EXPECT_EQ(services.libraryPath(), temp.path() + "/data/Library");
  EXPECT_EQ(services.cachesPath(), temp.path() + "/cache");
  EXPECT_EQ(modeOf(temp.path() + "/data/Documents"), 0700u);
  EXPECT_EQ(modeOf(temp.path() + "/data/Library"), 0700u);
  EXPECT_EQ(modeOf(temp.path() + "/cache"), 0700u);
}

// The roots are left unset here, so the services derive them from HOME and the XDG variables and
// add "pinball". A trailing slash, as in "/c/", is not doubled.
TEST_F(ServicesTest, RootsFollowTheBaseDirectoryRules) {
  struct Case {
    std::map<std::string, std::string> environment;
    std::string data;
    std::string cache;
  };
  const Case cases[] = {
      {{{"HOME", "/home/ann"}}, "/home/ann/.local/share/pinball", "/home/ann/.cache/pinball"},
      {{{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CACHE_HOME", "/c/"}},
       "/d/pinball",
       "/c/pinball"},
      // Relative or empty values are ignored.
      {{{"HOME", "/h"}, {"XDG_DATA_HOME", "rel"}, {"XDG_CACHE_HOME", ""}},
       "/h/.local/share/pinball",
       "/h/.cache/pinball"},
  };
  for (const Case& c : cases) {
    fakeEnvironment() = c.environment;
    LinuxPlatformSettings settings;
    settings.getEnvironment = &readFakeEnvironment;
    LinuxPlatformServices services(settings);
    EXPECT_EQ(services.dataRoot(), c.data);
    EXPECT_EQ(services.cacheRoot(), c.cache);
  }
}

// On absent, readSecret also empties text, so "left over" must not survive.
TEST_F(ServicesTest, SecretsRoundTripAndAreReplacedWholeWithOwnerOnlyFiles) {
  LinuxPlatformServices services(settingsInTemp());
  std::string text = "left over";
  EXPECT_EQ(services.readSecret("local.pinball.device", "user", text), StoredText::absent);
  EXPECT_EQ(text, "");

  ASSERT_TRUE(services.writeSecret("local.pinball.device", "user", "first"));
  // A second write replaces the whole value rather than appending.
  ASSERT_TRUE(services.writeSecret("local.pinball.device", "user", "second"));
  EXPECT_EQ(services.readSecret("local.pinball.device", "user", text), StoredText::found);
  EXPECT_EQ(text, "second");

  // Secrets are kept under data/keychain/<service>/<account>.
  const std::string folder = temp.path() + "/data/keychain/local.pinball.device";
  EXPECT_EQ(modeOf(folder + "/user"), 0600u);
  EXPECT_EQ(modeOf(folder), 0700u);
  // Nothing of the temporary files is left behind.
  std::vector<std::string> names;
  // Dot entries are skipped so "." and ".." drop out; any other leftover name fails the
  // comparison.
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    }
    ::closedir(d);
  }
  EXPECT_EQ(names, std::vector<std::string>{"user"});
}

TEST_F(ServicesTest, StoredItemsThatCannotBeReadAreToldFromMissingOnes) {
  LinuxPlatformServices services(settingsInTemp());
  const std::string folder = temp.path() + "/data/defaults";
  ASSERT_TRUE(Host::makeFolders(folder));
  // A folder where the item should be, and an item too large to be ours.
  temp.mkdir("data/defaults/folder");
  // One byte over kMaxStoredTextBytes.
  temp.write("data/defaults/huge", std::string(LinuxPlatformServices::kMaxStoredTextBytes + 1, 'x'));
  temp.write("data/defaults/loose", "wide open");
  ::chmod((folder + "/loose").c_str(), 0644);

  std::string text;
  // A folder and an oversized file both read as unreadable, not absent, so a caller can tell
  // damage from a setting never written.
  EXPECT_EQ(services.readSetting("folder", text), StoredText::unreadable);
  EXPECT_EQ(services.readSetting("huge", text), StoredText::unreadable);
  EXPECT_EQ(services.readSetting("missing", text), StoredText::absent);
  // Loose permissions do not stop the read.
  EXPECT_EQ(services.readSetting("loose", text), StoredText::found);
  EXPECT_EQ(text, "wide open");
  EXPECT_EQ(modeOf(folder + "/loose"), 0600u);  // tightened on reading
}

TEST_F(ServicesTest, StoreNamesCannotLeaveTheirFolder) {
  LinuxPlatformServices services(settingsInTemp());
  // Empty names, "..", separators, a leading dot, spaces and tabs are all refused. The same rule
  // applies to settings and to both the service and the account of a secret.
  for (const char* bad : {"", "..", "../x", "a/b", ".hidden", "sp ace", "tab\t"}) {
    std::string text;
    EXPECT_FALSE(services.writeSetting(bad, "x")) << bad;
    EXPECT_EQ(services.readSetting(bad, text), StoredText::unreadable) << bad;
    EXPECT_FALSE(services.writeSecret("svc", bad, "x")) << bad;
    EXPECT_FALSE(services.writeSecret(bad, "user", "x")) << bad;
  }
  // Letters, digits, dots, hyphens and underscores pass, and a 129-character name is refused.
  EXPECT_TRUE(Host::isStoreName("local.pinball-2_x"));
  EXPECT_FALSE(Host::isStoreName(std::string(129, 'a')));
}

TEST_F(ServicesTest, UuidsAreCanonicalRandomVersionFour) {
  LinuxPlatformServices services(settingsInTemp());
  std::set<std::string> seen;
  // Sixty-four distinct results: index 14 is the version digit 4, index 19 the variant digit 8, 9,
  // A or B, and no lowercase hex letter appears.
  for (int i = 0; i < 64; ++i) {
    std::string uuid;
    ASSERT_TRUE(services.createUuid(uuid));
    ASSERT_TRUE(PlatformLib::isUuidText(uuid)) << uuid;
    EXPECT_EQ(uuid[14], '4') << uuid;
    EXPECT_NE(std::string("89AB").find(uuid[19]), std::string::npos) << uuid;
    for (char c : uuid) EXPECT_FALSE(c >= 'a' && c <= 'f') << uuid;
    seen.insert(uuid);
  }
  EXPECT_EQ(seen.size(), 64u);
}

TEST_F(ServicesTest, UuidTextRecognition) {
  // isUuidText takes either case but wants 36 characters, with hyphens in the canonical places and
  // hex digits elsewhere.
  EXPECT_TRUE(PlatformLib::isUuidText("00000000-0000-0000-0000-000000000001"));
  EXPECT_TRUE(PlatformLib::isUuidText("abcdef01-2345-6789-ABCD-EF0123456789"));
  EXPECT_FALSE(PlatformLib::isUuidText("00000000-0000-0000-0000-00000000000"));
  EXPECT_FALSE(PlatformLib::isUuidText("00000000-0000-0000-0000-0000000000012"));
  EXPECT_FALSE(PlatformLib::isUuidText("00000000_0000-0000-0000-000000000001"));
  EXPECT_FALSE(PlatformLib::isUuidText("0000000G-0000-0000-0000-000000000001"));
}

TEST_F(ServicesTest, VendorIdentifierIsMadeOnceAndADamagedOneIsNeverReplaced) {
  LinuxPlatformServices services(settingsInTemp());
  std::string first;
  std::string second;
  ASSERT_EQ(services.vendorIdentifier(first), StoredText::found);
  EXPECT_TRUE(PlatformLib::isUuidText(first));
  ASSERT_EQ(services.vendorIdentifier(second), StoredText::found);
  EXPECT_EQ(first, second);

  const std::string name = "data/defaults/local.pinball.vendor-identifier";
  // A stored identifier that no longer reads as a UUID makes the call report unreadable. The file
  // is left untouched and no new identifier is made.
  temp.write(name, "garbage");
  EXPECT_EQ(services.vendorIdentifier(second), StoredText::unreadable);
  EXPECT_EQ(temp.read(name), "garbage");
}

TEST_F(ServicesTest, PreferredLanguagesComeFromLanguageThenTheMessagesLocale) {
  struct Case {
    std::map<std::string, std::string> environment;
    std::vector<std::string> expected;
  };
  // LANGUAGE's colon-separated items come first, with empty ones skipped. Then comes one locale
  // name, from LC_MESSAGES if set, else LANG, with the encoding after '.' and the modifier after
  // '@' cut off.
  const Case cases[] = {
      {{}, {}},
      {{{"LANG", "de_DE.UTF-8"}}, {"de_DE"}},
      {{{"LANGUAGE", "pt_BR:es::fr"}, {"LANG", "en_GB.UTF-8@x"}}, {"pt_BR", "es", "fr", "en_GB"}},
      // LC_ALL overrides the rest; "C" names no language.
      {{{"LC_ALL", "C"}, {"LC_MESSAGES", "it_IT"}, {"LANG", "de_DE"}}, {}},
      {{{"LC_MESSAGES", "it_IT.UTF-8"}, {"LANG", "de_DE"}}, {"it_IT"}},
      {{{"LANG", "POSIX"}}, {}},
  };
  for (const Case& c : cases) {
    fakeEnvironment() = c.environment;
    LinuxPlatformServices services(settingsInTemp());
    EXPECT_EQ(services.preferredLanguages(), c.expected);
  }
}

TEST_F(ServicesTest, WebAddressesAreOnlyPlainHttpAndHttps) {
  // The scheme match ignores case, a host is required, and spaces, control characters and DEL are
  // refused.
  const std::pair<const char*, bool> cases[] = {
      {"http://example.com", true},
      {"HTTPS://example.com/a?b=c#d", true},
      {"https://", false},
      {"https:///path", false},
      {"ftp://example.com", false},
      {"file:///etc/passwd", false},
      {"-h", false},
      {"javascript:alert(1)", false},
      {"http://exa mple.com", false},
      {"http://example.com/\n", false},
      {"http://example.com/\x7f", false},
      {"", false},
  };
  for (const auto& [url, ok] : cases) EXPECT_EQ(Host::isWebAddress(url), ok) << url;
  EXPECT_TRUE(Host::isWebAddress("http://h/" + std::string(Host::kMaxUrlLength - 9, 'a')));
  EXPECT_FALSE(Host::isWebAddress("http://h/" + std::string(Host::kMaxUrlLength - 8, 'a')));
}

TEST_F(ServicesTest, OpeningAnAddressNeedsADisplayAndAWebAddress) {
  LinuxPlatformSettings settings = settingsInTemp();
  // /bin/true always succeeds, so the result depends only on the display and address checks.
  settings.urlOpener = "/bin/true";
  LinuxPlatformServices services(settings);
  EXPECT_FALSE(services.openUrl("http://example.com"));  // no display
  // The environment is read when openUrl is called, so setting DISPLAY after construction takes
  // effect.
  fakeEnvironment()["DISPLAY"] = ":0";
  EXPECT_FALSE(services.openUrl("file:///etc/passwd"));
  EXPECT_TRUE(services.openUrl("http://example.com"));
  fakeEnvironment().clear();
  fakeEnvironment()["WAYLAND_DISPLAY"] = "wayland-0";
  EXPECT_TRUE(services.openUrl("https://example.com"));
}

TEST_F(ServicesTest, OpenerIsStartedWithTheAddressAsItsOnlyArgument) {
  const std::string fifo = temp / "opened";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The script writes its argument count and then each argument, each followed by '|', into the
  // FIFO. An address full of shell characters must arrive as one unchanged argument, giving
  // "1|<url>|".
  temp.write("opener", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + fifo + "\"\n");
  ::chmod((temp / "opener").c_str(), 0700);
  LinuxPlatformSettings settings = settingsInTemp();
  settings.urlOpener = temp / "opener";
  fakeEnvironment()["DISPLAY"] = ":1";
  LinuxPlatformServices services(settings);

  // Opened before the opener runs, so its write finds a reader.
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  const std::string url = "http://example.com/a;b&c=$(reboot)'\"";
  ASSERT_TRUE(services.openUrl(url));
  std::string got;
  char buffer[256];
  bool writerSeen = false;
  // With a non-blocking FIFO, a read of 0 can come before any writer has opened it. It is taken as
  // end of data only after bytes were seen, and EAGAIN means poll again.
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0) break;  // a safety cap, not a wait for a time-out
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      got.append(buffer, static_cast<std::size_t>(n));
      writerSeen = true;
      continue;
    }
    if (n == 0 && writerSeen) break;  // the opener closed its end
    if (n < 0 && errno != EAGAIN) break;
  }
  ::close(fd);
  EXPECT_EQ(got, "1|" + url + "|");
}

TEST_F(ServicesTest, AMissingOpenerIsReported) {
  LinuxPlatformSettings settings = settingsInTemp();
  settings.urlOpener = "no-such-opener-program";
  fakeEnvironment()["DISPLAY"] = ":0";
  // PATH names only the empty temp folder, so the bare program name cannot be found.
  fakeEnvironment()["PATH"] = temp.path();
  LinuxPlatformServices services(settings);
  EXPECT_FALSE(services.openUrl("http://example.com"));
}

// A one-request HTTP server on the loopback interface.
class OneShotServer {
 public:
  OneShotServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "no loopback listener";
      return;
    }
    port_ = ntohs(address.sin_port);
    // The thread starts only after port_ is set.
    thread_ = std::thread([this] { serve(); });
  }
  ~OneShotServer() {
    // Joining first means serve never polls a listener that is already closed.
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }
  // Valid once the client has its answer.
  const std::string& request() const { return request_; }
  // Tests join before calling request(), so reading request_ does not race the server thread.
  void join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  // Waits up to 20 seconds for one client and reads until the blank line that ends the headers. It
  // then answers 204 with no body and closes the connection.
  void serve() {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0) return;
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    char buffer[1024];
    while (request_.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::read(client, buffer, sizeof buffer);
      if (n <= 0) break;
      request_.append(buffer, static_cast<std::size_t>(n));
    }
    // sizeof minus one leaves out the terminating zero.
    static const char kAnswer[] = "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    (void)!::write(client, kAnswer, sizeof kAnswer - 1);
    ::close(client);
  }

  int listener_ = -1;
  int port_ = 0;
  std::string request_;
  std::thread thread_;
};

TEST_F(ServicesTest, PingSendsAnUncachedGetAndWaitsForTheAnswer) {
  OneShotServer server;
  LinuxPlatformServices services(settingsInTemp());
  // pingUrl must send a GET for the path and query as given, with Cache-Control: no-cache, and
  // return true once the 204 arrives.
  EXPECT_TRUE(services.pingUrl("http://127.0.0.1:" + std::to_string(server.port()) + "/count?id=7"));
  server.join();
  EXPECT_EQ(server.request().rfind("GET /count?id=7 HTTP/1.1\r\n", 0), 0u) << server.request();
  EXPECT_NE(server.request().find("Cache-Control: no-cache\r\n"), std::string::npos);
}

TEST_F(ServicesTest, PingRefusesOtherSchemesAndReportsNoAnswer) {
  LinuxPlatformServices services(settingsInTemp());
  temp.write("local", "x");
  EXPECT_FALSE(services.pingUrl("file://" + (temp / "local")));
  // A port nobody listens on.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ::close(s);
  EXPECT_FALSE(services.pingUrl("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/"));
}

TEST_F(ServicesTest, MemoryStatisticsCoverTheWholeMachine) {
  LinuxPlatformServices services(settingsInTemp());
  PlatformLib::MemoryStatistics memory;
  ASSERT_TRUE(services.memoryStatistics(memory));
  EXPECT_GT(memory.usedBytes, 0u);
  // 16u << 20 is 16 MiB; used plus free must cover at least that much of the machine.
  EXPECT_GT(memory.usedBytes + memory.freeBytes, 16u << 20);
}

TEST_F(ServicesTest, SystemTextsAreThereAndOtherAudioNeverInterrupts) {
  LinuxPlatformServices services(settingsInTemp());
  EXPECT_EQ(services.osName(), "Linux");
  EXPECT_FALSE(services.osVersion().empty());
  EXPECT_FALSE(services.deviceModel().empty());
  EXPECT_EQ(services.applicationVersion(), Host::kApplicationVersion);
  EXPECT_FALSE(services.otherAudioPlaying());
}

TEST_F(ServicesTest, BackupExclusionMarksTheFileOrSaysWhyNot) {
  LinuxPlatformServices services(settingsInTemp());
  temp.write("download.jyp", "x");
  std::string error;
  // On success the attribute user.xdg.robots.backup holds "false". getxattr returns its 5 bytes
  // without a terminator, so the zeroed buffer ends the string.
  if (services.excludeFromBackup(temp / "download.jyp", error)) {
    char value[16] = {};
    EXPECT_EQ(::getxattr((temp / "download.jyp").c_str(), "user.xdg.robots.backup", value, sizeof value), 5);
    EXPECT_STREQ(value, "false");
  } else {
    EXPECT_FALSE(error.empty());  // a file system without user attributes
  }
  error.clear();
  // A missing file fails and must come with a message.
  EXPECT_FALSE(services.excludeFromBackup(temp / "missing", error));
  EXPECT_FALSE(error.empty());
}

TEST_F(ServicesTest, InstalledServicesReplaceTheDefaultForAScope) {
  PlatformLib::PlatformServices& before = PlatformLib::platformServices();
  LinuxPlatformServices mine(settingsInTemp());
  {
    // The scope installs mine for its lifetime and restores the earlier services when it ends.
    PlatformLib::ScopedPlatformServices scope(mine);
    EXPECT_EQ(&PlatformLib::platformServices(), &mine);
  }
  EXPECT_EQ(&PlatformLib::platformServices(), &before);
}

}  // namespace

namespace {

TEST_F(ServicesTest, ASettingOfTheCommandLineIsReadFirstAndNeverStored) {
  LinuxPlatformServices services(settingsInTemp());
  ASSERT_TRUE(services.writeSetting("GameServerAddress", "stored:1"));
  // The override takes precedence over the stored file, but only within this object. It is never
  // written, as the fresh object below shows.
  services.overrideSetting("GameServerAddress", "given:2");
  std::string text;
  EXPECT_EQ(services.readSetting("GameServerAddress", text), StoredText::found);
  EXPECT_EQ(text, "given:2");
  // An empty override still counts as found.
  services.overrideSetting("Other", "");
  EXPECT_EQ(services.readSetting("Other", text), StoredText::found);
  EXPECT_EQ(text, "");
  LinuxPlatformServices fresh(settingsInTemp());
  EXPECT_EQ(fresh.readSetting("GameServerAddress", text), StoredText::found);
  EXPECT_EQ(text, "stored:1");
  EXPECT_EQ(fresh.readSetting("Other", text), StoredText::absent);
}

}  // namespace
