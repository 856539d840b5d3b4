/*
 * Tests cApplet's Init and a few small accessors against FakePlatformServices, whose fields answer
 * the applet's device queries: vendor identifier, memory figures and whether memory can be read.
 * Init resets language, counters and flags, reads the device identifier and memory, and, when
 * makers have been set, builds and initialises a game and a presence handler. The maker tests
 * count games through CountingGame::made and read back what RecordingPresence received.
 */
#include "shell/Applet.h"

#include <gtest/gtest.h>

#include "jy/core/EngineClock.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/support/FakePlatformServices.h"

namespace {

using AppTest::FakePlatformServices;

TEST(Applet, InitSetsEnglishTheDeviceIdentifierAndTheCounters) {
  FakePlatformServices services;
  services.vendorAnswer = PlatformLib::StoredText::found;
  services.vendor = "11111111-2222-3333-4444-555555555555";
  // The first figure, 3 GiB, is the one the limited-device test varies, so this device is well
  // above the limit.
  services.memory = {std::uint64_t{3} << 30, std::uint64_t{1} << 30};
  cApplet applet;
  // These values are set before Init to show that Init puts them back: language to eng, counters
  // to zero, main menu flag off.
  applet.SetLanguage("ger");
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

// What the makers hand the applet, recording what reaches it.
class RecordingPresence final : public cPresenceHandler {
 public:
  RecordingPresence() : cPresenceHandler("RecordingPresence", true) {}
  void SetPresence(const Jy::PureString& key) override { last = key; }
  Jy::String last;
};

class CountingGame final : public cAppletGame {
 public:
  // Inline static, so a test can zero it just before Init and count every game the maker builds.
  static inline int made = 0;
  CountingGame() { ++made; }
  void Init() override { initialised = true; }
  void InitGameConfig() override {}
  void OnGameDataLoaded() override {}
  bool initialised = false;
};

cAppletMakers testMakers() {
  cAppletMakers makers;
  // Each call builds a new game, so every Init gets a fresh instance.
  makers.game = [] { return std::unique_ptr<cAppletGame>(new CountingGame); };
  // The handler is held through PPtr; the test later casts it back to RecordingPresence to read
  // last.
  makers.presenceHandler = [] { return PlatformLib::PPtr<cPresenceHandler>(new RecordingPresence); };
  return makers;
}

TEST(Applet, WithoutMakersInitMakesNoGameAndNoPresenceHandler) {
  FakePlatformServices services;
  cApplet applet;
  applet.Init();
  EXPECT_EQ(applet.GetGame(), nullptr);
  EXPECT_FALSE(applet.mPresenceHandler);
  applet.SetPresence("RP_MAINMENU");  // no handler: nothing happens
}

TEST(Applet, InitMakesAnInitialisedGameAndReplacesTheOldOne) {
  FakePlatformServices services;
  cApplet applet;
  applet.SetMakers(testMakers());
  CountingGame::made = 0;
  applet.Init();
  auto* first = static_cast<CountingGame*>(applet.GetGame());
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->initialised);
  applet.Init();
  // Two Inits made two games; the second replaces the first and is initialised too.
  EXPECT_EQ(CountingGame::made, 2);
  ASSERT_NE(applet.GetGame(), nullptr);
  EXPECT_TRUE(static_cast<CountingGame*>(applet.GetGame())->initialised);
}

TEST(Applet, PresenceKeysReachTheHandlerThatInitMade) {
  FakePlatformServices services;
  Jy::ScopedVirtualClock clock;
  cApplet applet;
  applet.SetMakers(testMakers());
  // The process manager is global, so Init's one added pending process is measured against what
  // was already pending.
  const std::int32_t pending = PlatformLib::gProcessManager.GetPendingCount();
  applet.Init();
  ASSERT_TRUE(applet.mPresenceHandler);
  EXPECT_EQ(PlatformLib::gProcessManager.GetPendingCount(), pending + 1);
  auto* handler = static_cast<RecordingPresence*>(applet.mPresenceHandler.Get());
  applet.SetPresence("RP_TABLE");
  EXPECT_EQ(handler->last, Jy::PureString("RP_TABLE"));
}

TEST(Applet, DevicesWithLittleMemoryAreLimited) {
  FakePlatformServices services;
  // Megabytes shifted left by 20 give bytes. 214 MB counts as limited and 215 MB does not, so the
  // cut lies between them.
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
  // Hiding at zero leaves the count at zero. Shows and hides then pair up, and two shows with one
  // hide leave 1.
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
