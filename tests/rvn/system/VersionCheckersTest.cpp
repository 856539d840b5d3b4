/*
 * Tests the version checker types through the records rig. Each test builds one checker with every
 * declared signal wired to the recorder, calls one of its methods, and compares the recorder's log
 * and the signal indices. SetUp saves the global applePlatform and TearDown restores it, because
 * BuildChecker overwrites it to choose phone or tablet. The ordering test reads the type
 * descriptors directly and builds nothing.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "RecordsRig.h"
#include "rvn/system/VersionCheckers.h"
#include "shell/PlatformHelpers.h"

namespace {

using namespace systemtest;
using StockTest::Call;

// Every name the checkers know, connected to the recorder: the log names
// the one that fired.
class VersionCheckersTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    VXTypeInitializer::Get().InitializeTypes();  // types are set up with the first table
    // Saved here so each test, whatever platform it forces, leaves the global as it found it.
    saved_ = applePlatform;
  }
  void TearDown() override {
    applePlatform = saved_;
    RecordsTest::TearDown();
  }
  // Builds the checker on a phone (applePlatform 1) or a tablet (0) with
  // each of its signals connected.
  VXTarget* BuildChecker(const char* type, char kind, bool tablet) {
    applePlatform = tablet ? 0 : 1;
    const VXTargetDesc* desc = nullptr;
    std::int32_t size = 0;
    VXTargetDesc* found = nullptr;
    // FindType fills found and size; a false result means the type name is unknown, and the test
    // then sees nullptr through ASSERT_NE.
    if (!VXTarget::FindType(Jy::PureString(type), found, size)) return nullptr;
    desc = found;
    std::vector<std::string> signals;
    // Every declared signal name is collected, so the recorder is connected to all of them and the
    // log shows whichever one fires.
    for (const VXSignalDesc& signal : desc->signals) signals.push_back(StockTest::Text(signal.name));
    if (!BuildWith("check", type, Recorder::Connect("check", kind, signals))) return nullptr;
    return Get<VXTarget>("check");
  }
  std::int32_t saved_ = 0;
};

TEST_F(VersionCheckersTest, ATabletFiresOnlyItsSignalWithTheValue) {
  VXTarget* check = BuildChecker("VersionCheckerNG_INT", 'i', true);
  ASSERT_NE(check, nullptr);
  Call(check, "getPlatform", std::int64_t{5});
  EXPECT_EQ(Recorder::log, "ipad_jx=5 ");
  // FindSignal returns the signal's index. On the value checkers it is one more than on the plain
  // checker (ipad_jx 10 here, 9 there), because each value checker puts an extra signal at index
  // 0, as the descriptor test checks.
  EXPECT_EQ(check->FindSignal(VXStr::Ref("ipad_jx")), 10);
  EXPECT_EQ(check->FindSignal(VXStr::Ref("iphone_jx")), 8);
}

TEST_F(VersionCheckersTest, APhoneFiresThePhonesSignal) {
  VXTarget* check = BuildChecker("VersionCheckerNG", 'v', false);
  ASSERT_NE(check, nullptr);
  Call(check, "getPlatform");
  EXPECT_EQ(Recorder::log, "iphone_jx ");
  EXPECT_EQ(check->FindSignal(VXStr::Ref("iphone_jx")), 7);
  EXPECT_EQ(check->FindSignal(VXStr::Ref("ipad_jx")), 9);
}

TEST_F(VersionCheckersTest, TheTextCheckerPassesItsTextThroughUnchanged) {
  VXTarget* check = BuildChecker("VersionCheckerNG_STRING", 'u', false);
  ASSERT_NE(check, nullptr);
  Call(check, "getPlatform", StockTest::Ucs2(""));
  // An empty text and a non-ASCII one both come through as given; the recorder quotes texts, so
  // the empty one shows as "".
  Call(check, "getPlatform", StockTest::Ucs2("gr\xC3\xBC\xC3\x9F"));
  EXPECT_EQ(Recorder::log, "iphone_jx=\"\" iphone_jx=\"gr\xC3\xBC\xC3\x9F\" ");
}

TEST_F(VersionCheckersTest, EveryValueCheckerNamesTheSame49PlatformsOneUp) {
  const char* types[] = {"VersionCheckerNG_BOOL", "VersionCheckerNG_INT", "VersionCheckerNG_FLOAT",
                         "VersionCheckerNG_STRING"};
  VXTargetDesc* plain = nullptr;
  std::int32_t size = 0;
  ASSERT_TRUE(VXTarget::FindType(Jy::PureString("VersionCheckerNG"), plain, size));
  ASSERT_EQ(plain->signals.count, 49);
  for (const char* type : types) {
    SCOPED_TRACE(type);
    VXTargetDesc* desc = nullptr;
    ASSERT_TRUE(VXTarget::FindType(Jy::PureString(type), desc, size));
    ASSERT_EQ(desc->signals.count, 49);
    // The value checkers' first signal is the plain checker's last (index 48), and the rest follow
    // in plain order shifted up by one: plain index 7 appears at 8.
    EXPECT_EQ(StockTest::Text(desc->signals[0].name), StockTest::Text(plain->signals[48].name));
    for (std::int32_t i = 0; i < 48; ++i)
      EXPECT_EQ(StockTest::Text(desc->signals[i + 1].name), StockTest::Text(plain->signals[i].name));
  }
}

TEST_F(VersionCheckersTest, TheSeparateCheckerAnswersByDeviceClassAndThisSystemsVersion) {
  VXTarget* check = BuildChecker("VersionChceker_OnlyForVudEvivova", 'v', false);
  ASSERT_NE(check, nullptr);
  Call(check, "getPlatform");
  Call(check, "getVersion");
  EXPECT_EQ(Recorder::log, "Platform_Iphone version_halcyon ");
  // The recorder's names and log are global, so they are cleared before the tablet checker is
  // built under the same name.
  Recorder::names.clear();
  Recorder::log.clear();
  check = BuildChecker("VersionChceker_OnlyForVudEvivova", 'v', true);
  ASSERT_NE(check, nullptr);
  Call(check, "getPlatform");
  EXPECT_EQ(Recorder::log, "platform_IPad ");
}

TEST_F(VersionCheckersTest, HandleInputRoutesAValueToThePlatformsSignal) {
  // HandleInput takes an untyped pointer. For the float checker it reads a float, and on a tablet
  // it sends the value out on ipad_jx.
  auto* check = static_cast<VersionCheckerBase*>(BuildChecker("VersionCheckerNG_FLOAT", 'f', true));
  ASSERT_NE(check, nullptr);
  float focus = 0.5f;
  check->HandleInput(&focus);
  EXPECT_EQ(Recorder::log, "ipad_jx=0.5 ");
}

}  // namespace
