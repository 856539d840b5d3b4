/*
 * Checks two things: how the personal-data dashboard address is built from a pattern, and the
 * process that lets the player pick whose data to manage. The fixture sets up a fake platform with
 * one UUID to hand out, a game-server address, a string table whose entries read "text of <key>",
 * an initialised net layer and the internet switched on. Each test drives the process frame by
 * frame on a virtual clock and waits for a given step. TearDown cancels the dashboard and account
 * processes, settles open message boxes, drops the connection and puts the saved string table
 * back.
 */
#include "app/online/PersonalDataDashboard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/online/Net.h"
#include "app/online/QRTUserProcess.h"
#include "content/UserProfile.h"
#include "jy/core/EngineClock.h"
#include "jy/io/FileSystem_General.h"
#include "menu/SpecialMsgBox.h"
#include "online/GameServer.h"
#include "online/GameServerSettings.h"
#include "online/ManageDataAddress.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/Applet.h"
#include "shell/StringTable.h"
#include "tests/app/online/AccountTestSupport.h"
#include "tests/app/online/InternetSupport.h"
#include "tests/menu/MsgBoxTestPresenter.h"
#include "tests/online/FakeUserPrompt.h"
#include "tests/support/FakePlatformServices.h"

namespace {

// Each "%n" is filled in turn with the language, the percent-encoded token, then "production" and
// "old". The consent string is appended with empty "&&" segments dropped and spaces encoded, so
// "&IDFA=1 2&IDFV=z&&flag" becomes "&IDFA=1%202&IDFV=z&flag". An empty pattern fails.
TEST(ManageDataAddress, TheFirstFourPlaceholdersTakeTheEncodedValuesAndTheConsentFollows) {
  struct Case {
    const char* pattern;
    const char* token;
    const char* consent;
    bool built;
    const char* expected;
  };
  const Case cases[] = {
      {"https://d.example/?l=%n&t=%n&e=%n&v=%n", "T0k3n", "", true,
       "https://d.example/?l=eng&t=T0k3n&e=production&v=old"},
      // The token cannot add parameters or leave the address.
      {"https://d.example/?l=%n&t=%n", "a b&c=d#e", "", true, "https://d.example/?l=eng&t=a%20b%26c%3Dd%23e"},
      {"https://d.example/?l=%n&t=%n", "t", "&IDFA=1 2&IDFV=z&&flag", true,
       "https://d.example/?l=eng&t=t&IDFA=1%202&IDFV=z&flag"},
      // A fifth placeholder and a lone percent stay as written.
      {"https://d.example/%n/%n/%n/%n/%n/100%", "t", "", true,
       "https://d.example/eng/t/production/old/%n/100%"},
      {"https://d.example/%", "t", "", true, "https://d.example/%"},
      {"", "t", "", false, ""},
  };
  // SCOPED_TRACE tags any failure with the pattern, since several cases share the same assertions.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    Jy::String address;
    EXPECT_EQ(ManageDataAddress::Build(c.pattern, "eng", c.token, c.consent, address), c.built);
    EXPECT_EQ(AccountTest::Str(address), c.expected);
  }
  // A token of exactly kMaxAddressLength characters pushes the finished address past the limit
  // once the prefix is added. Build must then return false and leave the output empty rather than
  // truncated.
  const std::string huge(static_cast<std::size_t>(ManageDataAddress::kMaxAddressLength), 'x');
  Jy::String address;
  EXPECT_FALSE(ManageDataAddress::Build("https://d.example/?l=%n&t=%n", "eng",
                                        Jy::PureString(huge.data(), static_cast<std::int32_t>(huge.size())),
                                        "", address));
  EXPECT_EQ(address.length, 0);
}

// TearDown does not reset the terms and restriction globals. Tests that change them put them back
// themselves.
class DashboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services.uuids = {"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9"};
    services.settingsStore[PlatformLib::kGameServerAddressSetting] = "127.0.0.1:9";
    saved = StringTable::sInstance;
    AccountTest::AddTexts(table, {"LOC_GDPR_AUTHPICKER_DESC", "LOC_GDPR_TOKEN_UNAVAILABLE_DESC", "MBCANCEL",
                                  "LOC_AUTH_GAMECENTER", "LOC_AUTH_DEVICEID"});
    StringTable::sInstance = &table;
    net.Init();
    internet.Set(true);
  }
  void TearDown() override {
    if (!operation.IsNull() && operation->GetState() != PlatformLib::eProcessState::Finished)
      operation->Cancel();
    operation = nullptr;
    if (cJXiOSQRTUserProcess* user = cJXiOSQRTUserProcess::Get()) user->Cancel();
    MsgBoxTest::ScopedPresenter::Settle();
    AccountTest::DropConnection();
    MsgBoxTest::ScopedPresenter::Settle();
    StringTable::sInstance = saved;
  }
  static PlatformLib::GameServerConnection& connection() {
    return PlatformLib::GameServer::Get()->GetConnection();
  }
  void frames(int n) { AppOnlineTest::Frames(clock, n); }
  bool finished() const { return operation->GetState() == PlatformLib::eProcessState::Finished; }
  // Advances one frame at a time, up to the limit, until the step is reached or the process
  // finishes. It returns false if the process ends elsewhere or the frames run out. Yielding gives
  // worker threads a chance to move.
  bool runUntilStep(std::int32_t step, int limit = 400) {
    for (int i = 0; i < limit && operation->GetStep() != step && !finished(); ++i) {
      frames(1);
      std::this_thread::yield();
    }
    return operation->GetStep() == step;
  }
  // Walks the shown prompts newest first and returns the latest choice prompt, or null if none was
  // shown.
  FakePrompt* lastChoice() {
    for (auto it = prompts.shown.rbegin(); it != prompts.shown.rend(); ++it)
      if ((*it)->kind == FakePrompt::kChoice) return it->Get();
    return nullptr;
  }

  AppTest::FakePlatformServices services;
  Jy::ScopedVirtualClock clock;
  AppOnlineTest::InternetSwitch internet{clock};
  MsgBoxTest::ScopedPresenter presenter;
  FakePresenter prompts;
  StringTable table;
  StringTable* saved = nullptr;
  PlatformLib::PPtr<cOpenManageYourPersonalDataDashboardProcess> operation;
};

// The menu's action: the terms first for a player who has not accepted them
// or is restricted, else the dashboard.
TEST_F(DashboardTest, TheMenusActionLeadsThroughTheTermsFirstWhenTheyAreNotAccepted) {
  struct Case {
    const char* name;
    bool accepted;
    bool restricted;
    bool dashboard;
  };
  const Case cases[] = {
      {"accepted, signed in", true, false, true},
      {"never accepted", false, false, false},
      {"restricted", true, true, false},
  };
  // Each case starts from the force-enable flag cleared, so the assertions see only what
  // ManagePersonalData itself set. A null result means the call routed to the terms instead of
  // creating a dashboard.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    userProfile.gameServer.values.ppAccepted = c.accepted;
    gVELMORGameServer.SetRestrictedUser(c.restricted);
    cJXiOSQRTUserProcess::m_ForceEnabled = false;
    operation = cOpenManageYourPersonalDataDashboardProcess::ManagePersonalData();
    EXPECT_EQ(!operation.IsNull(), c.dashboard);
    cJXiOSQRTUserProcess* account = cJXiOSQRTUserProcess::Get();
    if (c.dashboard) {
      EXPECT_TRUE(userProfile.isPPAccepted()) << "the terms stand";
      EXPECT_FALSE(cJXiOSQRTUserProcess::m_ForceEnabled);
      // The dashboard is cancelled and given two frames to wind down before the next case reuses
      // the globals.
      operation->Cancel();
      frames(2);
    } else {
      // The account process signs out, asks for the terms and signs the
      // guest in again with the force-enable flag.
      EXPECT_EQ(account->GetStep(), cJXiOSQRTUserProcess::StateSignOutForGuest);
      EXPECT_EQ(account->GetPendingState(), cJXiOSQRTUserProcess::StateCheckBeforeLink);
      EXPECT_FALSE(userProfile.isPPAccepted());
      EXPECT_TRUE(cJXiOSQRTUserProcess::m_ForceEnabled);
    }
    // The singleton account process is cancelled and the boxes settled, so the next case starts it
    // afresh.
    operation = nullptr;
    account->Cancel();
    MsgBoxTest::ScopedPresenter::Settle();
  }
  // These are process-wide values the fixture does not restore, so they are returned to the
  // accepted, unrestricted state.
  userProfile.gameServer.values.ppAccepted = true;
  userProfile.gameServer.values.ppVersion = 1;
  gVELMORGameServer.SetRestrictedUser(false);
  cJXiOSQRTUserProcess::m_ForceEnabled = false;
}

TEST_F(DashboardTest, ThePickerOffersThePlatformAndTheDeviceAndCancelEndsQuietly) {
  operation = new cOpenManageYourPersonalDataDashboardProcess;
  // Step 1 is where the picker is on screen with both methods loaded.
  ASSERT_TRUE(runUntilStep(1));
  ASSERT_EQ(operation->GetMethods().count, 2);
  cSpecialMsgBoxInstance* picker = operation->GetPicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->priority, 5);
  EXPECT_EQ(AccountTest::Str(picker->text), "text of LOC_GDPR_AUTHPICKER_DESC");
  ASSERT_EQ(picker->GetNormalButtonCount(), 1);
  EXPECT_EQ(picker->normalButtons[0].id, 1);
  EXPECT_EQ(AccountTest::Str(picker->normalButtons[0].caption), "text of MBCANCEL");
  ASSERT_EQ(picker->GetListButtonCount(), 2);
  EXPECT_EQ(AccountTest::Str(picker->listButtons[0].caption), "text of LOC_AUTH_GAMECENTER");
  EXPECT_EQ(AccountTest::Str(picker->listButtons[1].caption), "text of LOC_AUTH_DEVICEID");

  // The cancel button (result 0).
  EXPECT_TRUE(MsgBoxTest::End(picker, 0));
  // Ten frames is a bound, so a process that never finishes fails the test instead of hanging.
  for (int i = 0; i < 10 && !finished(); ++i) frames(1);
  EXPECT_TRUE(finished());
  EXPECT_EQ(lastChoice(), nullptr) << "no message";
  EXPECT_TRUE(services.opened.empty());
}

// The picker as the program words it, from the string tables it ships: the
// question, the platform's player account, the device and Cancel.
TEST_F(DashboardTest, ThePickersOptionsCarryTheShippedTexts) {
  // The same language is set as primary and fallback, so each lookup resolves to the English text.
  gApplet.SetLanguage("eng");
  gApplet.SetFallbackLanguage("eng");
  Jy::FileSystem_General files;
  StringTable shipped;
  // The shipped text package is opened with a "|gui" suffix, which addFile receives as the path.
  // The loaded table replaces the fixture's table until TearDown restores the saved one.
  const std::string gui = std::filesystem::absolute(TEXT_PACKAGE).string() + "|gui";
  ASSERT_TRUE(shipped.addFile(files, Jy::PureString(gui.c_str()), true));
  StringTable::sInstance = &shipped;
  operation = new cOpenManageYourPersonalDataDashboardProcess;
  ASSERT_TRUE(runUntilStep(1));
  cSpecialMsgBoxInstance* picker = operation->GetPicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(AccountTest::Str(picker->text), "Which account's data do you want to manage?");
  ASSERT_EQ(picker->GetListButtonCount(), 2);
  EXPECT_EQ(AccountTest::Str(picker->listButtons[0].caption), "Player account");
  EXPECT_EQ(AccountTest::Str(picker->listButtons[1].caption), "This device");
  ASSERT_EQ(picker->GetNormalButtonCount(), 1);
  EXPECT_EQ(AccountTest::Str(picker->normalButtons[0].caption), "Cancel");
  EXPECT_TRUE(MsgBoxTest::End(picker, 0));
  for (int i = 0; i < 10 && !finished(); ++i) frames(1);
  EXPECT_TRUE(finished());
}

TEST_F(DashboardTest, TheDeviceOptionAsksATokenForTheKeptId) {
  operation = new cOpenManageYourPersonalDataDashboardProcess;
  ASSERT_TRUE(runUntilStep(1));
  cSpecialMsgBoxInstance* picker = operation->GetPicker();
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(picker->IsShown() || picker->IsOpen());
  // The second list button: result 3.
  EXPECT_TRUE(MsgBoxTest::End(picker, 3));
  frames(1);
  // Picking the device gives method 9 with DeviceID credentials. The id is the one kept in the
  // secret store under "test.pinball/user", which is the fake's first UUID.
  EXPECT_EQ(operation->GetPickedMethod(), 9);
  EXPECT_EQ(operation->GetCredentials().mAuthType, PlatformLib::eGameServerAuthenticationType::DeviceID);
  EXPECT_EQ(AccountTest::Str(operation->GetCredentials().mAuthID), services.secrets["test.pinball/user"]);
  EXPECT_EQ(AccountTest::Str(operation->GetCredentials().mAuthID), "0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9");
  // Step 5 is reached with no token available. Nothing may be opened in that case.
  ASSERT_TRUE(runUntilStep(5));
  EXPECT_TRUE(services.opened.empty()) << "nothing opens without a token";
}

}  // namespace
