/*
 * Tests the online configuration's answers against server parameters that telemetry start-up
 * registers, the built-in download and advertising texts, and a small display-disable counter. The
 * fixture installs TestSeed as the parameter seed source, so random-list and random-range texts
 * pick values from gSeed. Configure is the single path that feeds a parameter a text, raising
 * gVersion on each call. Parameter state is shared between tests, so TearDown configures the
 * parameters the tests touch back to their default texts and resets the TV flag and rating counter
 * that tests set directly.
 */
#include "content/OnlineConfig.h"

#include <gtest/gtest.h>

#include <string>

#include "content/UserProfile.h"
#include "online/ZaruvidAVCHandler.h"
#include "platformlib/io/ConfigFile.h"
#include "shell/Applet.h"
#include "telemetry/GameServerTelemetry.h"
#include "telemetry/GameServerTelemetryParameters.h"
#include "tests/support/ParameterConfiguration.h"

namespace {

namespace Parameters = PlatformLib::GameServerTelemetryParameters;
using PlatformLib::GameServerParameterBase;

// Starts at 1000 and only rises: the first Configure passes version 1001, the next 1002, so no two
// configurations in a run share a version.
std::int32_t gVersion = 1000;
// The seed that each parameter draw sees through TestSeed. Tests set it to 11, or to 0 through 31
// in a loop, to fix a random pick, and nothing sets it back between tests.
std::uint32_t gSeed = 0;
std::uint32_t TestSeed() { return gSeed; }

// A server configuration for one parameter; each call is a new version.
void Configure(GameServerParameterBase& parameter, const char* text) {
  parameter.UpdateCache(text, ++gVersion);
}

// Copies exactly length bytes from data, so the text needs no terminator.
std::string Str(const Jy::PureString& text) {
  return std::string(text.data, static_cast<std::size_t>(text.length));
}

// Counts occurrences that may overlap, because each search restarts one past the last hit: "aa" in
// "aaa" counts 2, and an empty needle counts size() + 1 positions.
std::int32_t Count(const std::string& text, const std::string& what) {
  std::int32_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class OnlineConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    // SetSeedSource hands back the source it replaces, and TearDown puts that source back.
    previousSeed_ = GameServerParameterBase::SetSeedSource(&TestSeed);
    // As at engine start: every parameter exists before a configuration.
    PlatformLib::InitTelemetry();
  }
  void TearDown() override {
    // Back to the defaults, through configurations as the server would.
    Configure(Parameters::ParameterTutorialEnabled(), "True");
    Configure(Parameters::ParameterDialogType(), "1");
    Configure(Parameters::ParameterWatchTrailerButtonBehaviour(), "0");
    Configure(Parameters::ParameterWatchTrailerButtonVisibilityTreshold(), "1000000");
    GameServerParameterBase::SetSeedSource(previousSeed_);
    // Tests switch the TV flag and set the rating counter directly, and both go back to the values
    // the default answers assume.
    gApplet.mTVDevice = false;
    userProfile.aa.values.ratingCounter = 0;
  }

 private:
  // Null until SetUp stores the source it displaced.
  GameServerParameterBase::SeedSource previousSeed_ = nullptr;
};

TEST_F(OnlineConfigTest, DefaultsHoldBeforeAnyConfiguration) {
  cJXOnlineConfig& config = *cJXOnlineConfig::Get();
  // The tutorial answer combines the parameter with the device: on the same default parameter it
  // turns false once mTVDevice is set.
  EXPECT_TRUE(config.IsTutorialEnabled());
  gApplet.mTVDevice = true;
  EXPECT_FALSE(config.IsTutorialEnabled()) << "never on a TV device";
  gApplet.mTVDevice = false;
  EXPECT_EQ(config.GetDialogType(), 1);
  EXPECT_FLOAT_EQ(config.GetPlungerHelperAppaerTimer(), 0.1f);
  EXPECT_FALSE(config.IsBannerEnabled());
  EXPECT_EQ(config.GetBannerID().length, 0);
  EXPECT_TRUE(config.IsInstantEnterOnTouch());
  EXPECT_TRUE(config.IsEnabledTutorialSkipButton());
  EXPECT_TRUE(config.IsForceTutorialPopUp());
  EXPECT_TRUE(config.IsWatchTrailerButtonVisible());
  EXPECT_EQ(config.GetAdProviderPriority("AdMob"), 0);
  EXPECT_FLOAT_EQ(Parameters::ParameterHighScoreMultiplier().Get(), 1.0f);
  EXPECT_FALSE(Parameters::ParameterEarnBoostersByAds().Get());

  // The base class answers without parameters.
  cQRTOnlineConfigBase base;
  EXPECT_EQ(base.GetDownloadConfig().length, 0);
  EXPECT_EQ(base.GetAdSystemConfig().length, 0);
  EXPECT_TRUE(base.IsWatchTrailerButtonVisible());

  // Each registered parameter's expected ID and type code, checked by name below, and none may
  // have a dimension.
  struct Case {
    const char* name;
    std::int32_t number;
    std::int32_t type;
  } cases[] = {
      {"BannerEnabled", 1907, 3},
      {"BannerID", 2115, 2},
      {"InstantEnterOnTouch", 1910, 3},
      {"TutorialEnabled", 1924, 3},
      {"DialogType", 1925, 0},
      {"EnableTutorialSkipButton", 1926, 3},
      {"TutorialPopUp", 1927, 3},
      {"PlungerHelperAppaerTimer", 1928, 1},
      {"EarnBoostersByAds", 1883, 3},
      {"HighScoreMultiplier", 2233, 1},
      {"DataDownloadConfig_IOS", 2286, 2},
      {"AdSystem_IOS", 2305, 2},
      {"WatchTrailerButtonBehaviour", 2493, 0},
      {"WatchTrailerButtonVisibilityTreshold", 2494, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Looked up by name in the registry that InitTelemetry filled. ASSERT_NE ends the test at the
    // first missing name, and SCOPED_TRACE names it in the failure.
    const GameServerParameterBase* parameter = PlatformLib::GameServerTelemetry::GetParameter(c.name);
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(parameter->GetID(), c.number);
    EXPECT_EQ(parameter->GetType(), c.type);
    EXPECT_FALSE(parameter->HasDimension());
  }
}

TEST_F(OnlineConfigTest, BuiltInDownloadAndAdvertisingConfigurationsNameNoRealHost) {
  const std::string download = Str(cJXOnlineConfig::Get()->GetDownloadConfig());
  PlatformLib::ConfigFile file;
  // Parse reads from a buffer attached over this separate copy, which leaves download itself for
  // the substring counts below.
  std::string bytes = download;
  ASSERT_TRUE(
      file.Parse(PlatformLib::ReadBuffer::Attach(bytes.data(), static_cast<std::int32_t>(bytes.size()))));
  const PlatformLib::ConfigPosition urls = file.GetRoot().FindChild("Urls");
  // Three URL groups, walked in order with NextSibling, so the country and server counts must
  // match position by position: 49 and 6, 52 and 8, then 1 and 5.
  ASSERT_EQ(urls.CountChildren(), 3);
  const std::int32_t countries[] = {49, 52, 1};
  const std::int32_t servers[] = {6, 8, 5};
  PlatformLib::ConfigPosition group = urls.FirstChild();
  for (std::int32_t i = 0; i < 3; ++i, group = group.NextSibling()) {
    EXPECT_EQ(group.FindChild("Countries").CountChildren(), countries[i]) << i;
    EXPECT_EQ(group.FindChild("Default").CountChildren(), servers[i]) << i;
  }
  // Each default server is one quoted http URL, 6 + 8 + 5 = 19 in all, and the same 19 end in the
  // .invalid host's download path.
  EXPECT_EQ(Count(download, "\"http://"), 6 + 8 + 5);
  EXPECT_EQ(Count(download, ".invalid/iOS_lom/DLC_SD/\""), 6 + 8 + 5);
  // Each of these three quoted names appears exactly once in the whole text.
  EXPECT_EQ(Count(download, "\"US\""), 1);
  EXPECT_EQ(Count(download, "\"GR\""), 1);
  EXPECT_EQ(Count(download, "\"Other\""), 1);

  const std::string ads = Str(cJXOnlineConfig::Get()->GetAdSystemConfig());
  // rfind with a start of 0 can only match at position 0, so this checks that the text begins with
  // eight spaces, a tab and AdMob.
  EXPECT_EQ(ads.rfind("        \tAdMob", 0), 0u);
  EXPECT_NE(ads.find("cAdProviderAdMob"), std::string::npos);
  EXPECT_NE(ads.find("100"), std::string::npos);
  const std::string id = "\"ca-app-pub-0000000000000000/0000000000\"";
  // The quoted identifier is 38 characters plus its two quote marks, and the ad text must hold it
  // twice.
  EXPECT_EQ(id.size(), 38u + 2u);
  EXPECT_EQ(Count(ads, id), 2);
}

TEST_F(OnlineConfigTest, ServerConfigurationsChangeTheAnswersDeterministicallyPerSeed) {
  cJXOnlineConfig& config = *cJXOnlineConfig::Get();
  Configure(Parameters::ParameterTutorialEnabled(), "No");
  EXPECT_FALSE(config.IsTutorialEnabled());
  // seen[0] counts the seeds that picked 2 and seen[1] those that picked 3. Across the 32 seeds,
  // each value must come up at least once.
  std::int32_t seen[2] = {0, 0};
  for (gSeed = 0; gSeed < 32; ++gSeed) {
    // Configuring "7" between the random lists gives each list configuration a different text to
    // replace, so the picks at 154 and 159 both come from the same seed.
    Configure(Parameters::ParameterDialogType(), "7");
    Configure(Parameters::ParameterDialogType(), "$RandomList(2,3)");
    const std::int32_t first = config.GetDialogType();
    ASSERT_TRUE(first == 2 || first == 3);
    ++seen[first - 2];
    Configure(Parameters::ParameterDialogType(), "7");
    Configure(Parameters::ParameterDialogType(), "$RandomList(2,3)");
    EXPECT_EQ(config.GetDialogType(), first) << "the same seed picks the same";
  }
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
}

TEST_F(OnlineConfigTest, AServerConfigurationChangesTheAnswers) {
  cJXOnlineConfig& config = *cJXOnlineConfig::Get();
  // Seed 11 fixes the random-range pick, so applying the same server set again at 179 must give
  // the same dialog type.
  gSeed = 11;
  // Behaviour "1" hides the trailer button whatever the threshold, as the table in the next test
  // shows.
  ParameterConfiguration server{{{"TutorialEnabled", "False"},
                                 {"DialogType", "$RandomRange(2,9,1)"},
                                 {"WatchTrailerButtonBehaviour", "1"}}};
  server.ApplyFromServer();
  EXPECT_FALSE(config.IsTutorialEnabled());
  const std::int32_t dialog = config.GetDialogType();
  EXPECT_GE(dialog, 2);
  EXPECT_LE(dialog, 9);
  EXPECT_FALSE(config.IsWatchTrailerButtonVisible());
  EXPECT_TRUE(config.IsForceTutorialPopUp()) << "a parameter without text keeps its value";
  // Setting DialogType to a plain "1" first shows that the second ApplyFromServer draws the value
  // again rather than leaving the earlier one in place.
  Configure(Parameters::ParameterDialogType(), "1");
  server.ApplyFromServer();
  EXPECT_EQ(config.GetDialogType(), dialog) << "the same seed, the same pick";
}

TEST_F(OnlineConfigTest, WatchTrailerButtonFollowsBehaviourThresholdAndRatingCounter) {
  // The cases read as follows. Behaviour 0 and unknown values such as -1 show the button, and 1
  // hides it. Behaviour 2 shows it while the rating counter is at most the threshold: 1000000
  // shows at 1000000 and hides at 1000001. Texts wider than 32 bits keep their low 32 bits, and a
  // threshold of -1 sign-extends to the 64-bit maximum, which every counter is under or equal to.
  struct Case {
    const char* behaviour;
    const char* threshold;
    std::uint64_t counter;
    bool visible;
  } cases[] = {
      {"0", "0", 5, true},
      {"1", "1000000", 0, false},
      {"1", "0", 0, false},
      {"2", "1000000", 1000000, true},
      {"2", "1000000", 1000001, false},
      {"2", "0", 0, true},
      {"2", "0", 1, false},
      {"-1", "0", 0, true},
      {"4294967296", "0", 0, true},              // low 32 bits: behaviour 0
      {"4294967297", "0", 0, false},             // low 32 bits: behaviour 1
      {"2", "-1", 0xFFFFFFFFFFFFFFFFull, true},  // sign-extended: every counter
      {"2", "4294967295", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.behaviour << "/" << c.threshold << "/" << c.counter);
    Configure(Parameters::ParameterWatchTrailerButtonBehaviour(), c.behaviour);
    Configure(Parameters::ParameterWatchTrailerButtonVisibilityTreshold(), c.threshold);
    // The counter lives in the global user profile and is read by each IsWatchTrailerButtonVisible
    // call, and TearDown sets it back to 0.
    userProfile.aa.values.ratingCounter = c.counter;
    EXPECT_EQ(cJXOnlineConfig::Get()->IsWatchTrailerButtonVisible(), c.visible);
  }
}

TEST(ZaruvidAVCHandler, CountsDisablesAndNeverGoesBelowZero) {
  cZaruvidAVCHandler handler;
  // Enabling with no disable outstanding leaves the count at 0 instead of making it negative.
  handler.EnableDisplay();
  EXPECT_EQ(handler.GetDisableCount(), 0);
  // Two disables need two enables, so after one enable the display is still disabled.
  handler.DisableDisplay();
  handler.DisableDisplay();
  handler.EnableDisplay();
  EXPECT_TRUE(handler.IsDisplayDisabled());
  handler.EnableDisplay();
  EXPECT_EQ(handler.GetDisableCount(), 0);
  // The expected flags match the low bits of word and net differing: 0xFFFFFFFE is even and gives
  // false like 0, and net 2 acts like net 0.
  struct Case {
    std::uint32_t word;
    std::uint8_t net;
    bool flag;
  } cases[] = {{0, 0, false}, {1, 0, true},           {0, 1, true},
               {1, 1, false}, {0xFFFFFFFE, 0, false}, {1, 2, true}};
  for (const Case& c : cases) {
    handler.Init(c.word, c.net);
    EXPECT_EQ(handler.GetFlag(), c.flag) << c.word << " " << int(c.net);
  }
}

}  // namespace
