/*
 * Tests what cApplet::Init resets and sets up: the language, the device identifier, the counters,
 * the limited-device flag taken from total memory, and the presence handler it registers with the
 * process manager; it also checks the EFIGS language list and the cursor counter. Each test makes
 * its own applet, most over fake platform services.
 */
#include "app/shell/Applet.h"

#include <gtest/gtest.h>

#include "jy/core/EngineClock.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/app/support/FakePlatformServices.h"

namespace {

using AppTest::FakePlatformServices;

TEST(Applet, InitSetsEnglishTheDeviceIdentifierAndTheCounters) {
  FakePlatformServices services;
  services.vendorAnswer = Host::StoredText::found;
  services.vendor = "11111111-2222-3333-4444-555555555555";
  services.memory = {std::uint64_t{3} << 30, std::uint64_t{1} << 30};
  cApplet applet;
  applet.SetLanguage("ger");
  // Non-default values that Init is expected to clear.
  applet.mCursorCount = 4;
  applet.mProfileSavesRunning = 2;
  applet.mMainMenuReached = true;
  applet.Init();
  EXPECT_EQ(applet.GetLanguage(), Jy::PureString("eng"));
  EXPECT_EQ(applet.GetFallbackLanguage(), Jy::PureString("eng"));
  EXPECT_EQ(applet.mDeviceIdentifier, Jy::PureString("11111111-2222-3333-4444-555555555555"));
  EXPECT_EQ(applet.mCursorCount, 0);
  EXPECT_EQ(applet.mProfileSavesRunning, 0);
  EXPECT_FALSE(applet.mMainMenuReached);
  EXPECT_FALSE(applet.IsLimitedDevice());
  EXPECT_TRUE(applet.mTableHasFocus);
  EXPECT_FALSE(applet.mTablePausedExternally);
  EXPECT_TRUE(applet.IsTextFromLeftToRight());
  EXPECT_FALSE(applet.IsTVDevice());
}

TEST(Applet, PresenceKeysReachTheHandlerThatInitMade) {
  FakePlatformServices services;
  Jy::ScopedVirtualClock clock;
  cApplet applet;
  applet.SetPresence("RP_MAINMENU");  // no handler yet: nothing happens
  EXPECT_FALSE(applet.mPresenceHandler);
  const std::int32_t pending = PlatformLib::gProcessManager.GetPendingCount();
  applet.Init();
  ASSERT_TRUE(applet.mPresenceHandler);
  EXPECT_EQ(applet.mPresenceHandler->GetName(), Jy::PureString("cZaruvidPresenceHandler"));
  // Init adds the handler as exactly one new pending process.
  EXPECT_EQ(PlatformLib::gProcessManager.GetPendingCount(), pending + 1);
  applet.SetPresence("RP_TABLE");
  EXPECT_EQ(applet.mPresenceHandler->GetPresence(), Jy::PureString("RP_TABLE"));

  // The handler leaves the process manager on its first frame; the applet
  // keeps it, so later keys still reach it.
  clock.advanceMilliseconds(16);
  PlatformLib::gProcessManager.Update();
  EXPECT_EQ(applet.mPresenceHandler->GetState(), PlatformLib::eProcessState::Finished);
  applet.SetPresence("RP_LOCALMULTI");
  EXPECT_EQ(applet.mPresenceHandler->GetPresence(), Jy::PureString("RP_LOCALMULTI"));
}

TEST(Applet, DevicesWithLittleMemoryAreLimited) {
  FakePlatformServices services;
  // 214 MB counts as limited and 215 MB does not; the second memory figure is 0, so the first is
  // the whole total.
  const std::pair<std::uint64_t, bool> cases[] = {
      {214, true},
      {215, false},
      {8192, false},
  };
  for (const auto& [megabytes, limited] : cases) {
    services.memory = {megabytes << 20, 0};
    cApplet applet;
    applet.Init();
    EXPECT_EQ(applet.IsLimitedDevice(), limited) << megabytes;
  }
  services.memoryAnswers = false;  // an unknown amount counts as limited
  cApplet applet;
  applet.Init();
  EXPECT_TRUE(applet.IsLimitedDevice());
}

TEST(Applet, EfigsIsAnExactListOfCodes) {
  cApplet applet;
  // The match is exact and case-sensitive: eng, fr, ita, ger, spa and the us_ forms listed count,
  // while en, engl, us_s, ENG, jpn and the empty code do not.
  const std::pair<const char*, bool> cases[] = {
      {"eng", true},   {"us_en", true}, {"fr", true},     {"us_fr", true}, {"ita", true},
      {"ger", true},   {"spa", true},   {"us_spa", true}, {"", false},     {"en", false},
      {"engl", false}, {"us_s", false}, {"ENG", false},   {"jpn", false},
  };
  for (const auto& [code, efigs] : cases) {
    applet.SetLanguage(code);
    EXPECT_EQ(applet.IsEFIGS(), efigs) << code;
  }
}

TEST(Applet, TheCursorCountNeverGoesBelowZero) {
  cApplet applet;
  // Hiding at 0 keeps 0; two shows and one hide leave 1.
  applet.HideCursor();
  EXPECT_EQ(applet.mCursorCount, 0);
  applet.ShowCursor();
  applet.HideCursor();
  EXPECT_EQ(applet.mCursorCount, 0);
  applet.ShowCursor();
  applet.ShowCursor();
  applet.HideCursor();
  EXPECT_EQ(applet.mCursorCount, 1);
}

}  // namespace
