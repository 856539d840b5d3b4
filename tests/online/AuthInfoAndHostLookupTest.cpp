/*
 * Tests two things. The first is the host lookup job, which takes a whole hexadecimal host as an
 * address and looks any other text up as a name, giving 0 without an error flag when nothing
 * resolves; its static numeric parser is also checked against the 32-bit range. The second is the
 * auth-info process, which uses the device ID and a generated guest name when no player is online,
 * and the installed player's credentials when one is. Each job or process is driven to its end by
 * pumping or stepping the process fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "online/GetAuthInfoProcess.h"
#include "online/GetHostByNameJob.h"
#include "platformlib/system/System.h"
#include "tests/platformlib/process/ProcessTestSupport.h"

namespace {

using PlatformLib::PPtr;

// Reads `data` only when the length is positive, so an empty or null text becomes an empty string.
std::string Text(const Jy::PureString& text) {
  return text.length > 0 ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

class HostLookup : public ProcTest::ProcessFixture {};

// Each job is started and pumped until it finishes. A host that doesn't resolve, including the
// empty one, gives address 0 and no error flag.
TEST_F(HostLookup, NumbersNamesAndTextsThatOnlyLookNumeric) {
  const struct {
    const char* host;
    std::uint32_t address;
  } cases[] = {
      {"0x7F000001", 0x7F000001u},
      {"0XC0A80001", 0xC0A80001u},
      {"0xFFFFFFFF", 0xFFFFFFFFu},
      {"localhost", 0x7F000001u},
      {"no-such-host.invalid", 0},
      // Not wholly a number: looked up as a name, not a stop.
      {"0xZZ", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    PPtr<cAppleGetHostByNameJob> job(new cAppleGetHostByNameJob(c.host));
    job->Start();
    ASSERT_TRUE(ProcTest::PumpUntil([&] { return job->IsFinished(); }));
    EXPECT_EQ(job->GetAddress(), c.address);
    EXPECT_FALSE(job->HasError());
  }
}

// Only a number that fits an IPv4 address is one; a longer one is no
// address with its high digits dropped.
TEST(HostLookupNumbers, TheNumericFormTakesEveryAddressAndNothingLarger) {
  // "0x100000001" has nine hex digits and so exceeds 32 bits; "0x7F00000I" has a non-hex
  // character. The test expects both to return false and `address` to stay 0.
  const struct {
    const char* host;
    bool numeric;
    std::uint32_t address;
  } cases[] = {
      {"0x7FFFFFFF", true, 0x7FFFFFFFu}, {"0x80000000", true, 0x80000000u}, {"0xFFFFFFFF", true, 0xFFFFFFFFu},
      {"0x100000001", false, 0},         {"0x1000000007F000001", false, 0}, {"0x7F00000I", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    std::uint32_t address = 0;
    EXPECT_EQ(cAppleGetHostByNameJob::ParseNumericHost(c.host, address), c.numeric);
    EXPECT_EQ(address, c.address);
  }
}

// A signed-in player with fixed GameCenter credentials. `online` decides whether the process uses
// them.
class Player final : public cOnlinePlayer {
 public:
  bool IsUserOnline() const override { return online; }
  bool IsOnlineRestricted() const override { return false; }
  const PlatformLib::OnlineID& GetCurrentUser() const override { return user; }
  PlatformLib::OnlineID GetUserOnlineIDForScoreboard(std::int32_t) const override { return user; }
  sQRTAuthInfo GetAuthInfo() const override {
    sQRTAuthInfo info;
    info.mAuthType = PlatformLib::eGameServerAuthenticationType::GameCenter;
    info.mAuthID = Jy::PureString("G:42");
    info.mPassword = Jy::PureString("credential");
    return info;
  }
  const Jy::Ucs2& GetUserOnlineName() const override { return name; }
  void SetUserOnlineName(const Jy::PureUcs2& newName) override { name = newName; }
  bool online = true;
  Jy::Ucs2 name;
  PlatformLib::OnlineID user;
};

class AuthInfoProcess : public ProcTest::ProcessFixture {
 protected:
  // Keeps the installed player so TearDown can restore it after tests that install their own or
  // none.
  void SetUp() override {
    ProcessFixture::SetUp();
    previous = cOnlinePlayer::Get();
  }
  void TearDown() override {
    cOnlinePlayer::Install(previous);
    ProcessFixture::TearDown();
  }
  // Creates a process, runs two steps of 16 and expects it finished without error. Each call
  // yields a new process.
  PPtr<cQRTGetAuthInfoProcess> Made() {
    PPtr<cQRTGetAuthInfoProcess> process = cQRTGetAuthInfoProcess::Create(false, 0);
    Step(16);
    Step(16);
    EXPECT_EQ(process->GetState(), PlatformLib::eProcessState::Finished);
    EXPECT_FALSE(process->HasError());
    return process;
  }
  cOnlinePlayer* previous = nullptr;
};

// Without a player, each process authenticates by device ID with connection type 3 and a non-empty
// password. Its user name starts with "Guest", is longer than 5 characters and differs between the
// two creations.
TEST_F(AuthInfoProcess, WithoutAPlayerEachCreationIsAGuestOfTheDevice) {
  cOnlinePlayer::Install(nullptr);
  PPtr<cQRTGetAuthInfoProcess> first = Made();
  PPtr<cQRTGetAuthInfoProcess> second = Made();
  const std::string device = Text(PlatformLib::Singleton<PlatformLib::System>::Get()->GetDeviceID_str());
  for (const auto& p : {first, second}) {
    EXPECT_EQ(p->GetAuthInfo().mAuthType, PlatformLib::eGameServerAuthenticationType::DeviceID);
    EXPECT_EQ(Text(p->GetAuthInfo().mAuthID), device);
    EXPECT_EQ(p->GetAuthInfo().mConnectionType, 3);
    EXPECT_GT(p->GetAuthInfo().mPassword.length, 0);
    EXPECT_EQ(Text(p->GetUserName()).rfind("Guest", 0), 0u);
    EXPECT_GT(p->GetUserName().length, 5);
  }
  EXPECT_NE(Text(first->GetUserName()), Text(second->GetUserName()));
  EXPECT_EQ(first->GetName(), Jy::PureString("cQRTStaticGetAuthInfoProcess"));
}

TEST_F(AuthInfoProcess, APlayersCredentialsWithTheirNameOrTheGuestName) {
  Player player;
  cOnlinePlayer::Install(&player);
  // Three UTF-16 units; the user name is expected in UTF-8, where the middle unit takes two bytes.
  // The zero-length case expects a guest name instead.
  const std::uint16_t named[] = {'A', 0xE9, 'r'};
  const struct {
    Jy::PureUcs2 name;
    std::string userName;  // empty: a guest name
  } cases[] = {{Jy::PureUcs2(named, 3), "A\xC3\xA9r"}, {Jy::PureUcs2(named, 0), ""}};
  for (const auto& c : cases) {
    player.name = c.name;
    PPtr<cQRTGetAuthInfoProcess> p = Made();
    EXPECT_EQ(p->GetAuthInfo().mAuthType, PlatformLib::eGameServerAuthenticationType::GameCenter);
    EXPECT_EQ(Text(p->GetAuthInfo().mAuthID), "G:42");
    if (c.userName.empty()) {
      EXPECT_EQ(Text(p->GetUserName()).rfind("Guest", 0), 0u);
    } else {
      EXPECT_EQ(Text(p->GetUserName()), c.userName);
    }
  }
  // An offline player falls back to device-ID authentication, as if no player were installed.
  player.online = false;
  EXPECT_EQ(Made()->GetAuthInfo().mAuthType, PlatformLib::eGameServerAuthenticationType::DeviceID);
}

}  // namespace
