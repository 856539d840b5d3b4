/*
 * Checks that the game-server telemetry registry holds the expected states, parameters and event
 * types, each with its numeric id, value type and default. Most tests run after InitTelemetry from
 * the fixture, look each definition up by name through GameServerTelemetry, then cross-check it by
 * id or walk the whole registry to reject unexpected entries. String parameters that carry
 * embedded configuration text are parsed with ConfigFile so their structure, not just their bytes,
 * is checked. Two tests run inside TestSupport::InFreshProgram to see lazy registration: the
 * change event types appear only with the first change, and two threads making the first call to
 * an accessor must end up with one registered object.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platformlib/io/ConfigFile.h"
#include "telemetry/GameServerParameter.h"
#include "telemetry/GameServerTelemetry.h"
#include "telemetry/GameServerTelemetryParameters.h"
#include "telemetry/TelemetryStates.h"
#include "tests/support/FreshProgram.h"

namespace {

using namespace PlatformLib;

// Builds a std::string from the view's data pointer and length; a length of zero or less yields an
// empty string without reading data at all.
std::string Str(const Jy::PureString& text) {
  return text.length > 0 ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

// Counts occurrences of what in text, including overlapping ones, because each search restarts one
// character past the previous hit; for example Count("aaa", "aa") finds positions 0 and 1 and
// returns 2.
std::int32_t Count(const std::string& text, const std::string& what) {
  std::int32_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Runs InitTelemetry before every TEST_F here, so the registry is populated before any lookup; the
// TEST near the end of the file does not use this fixture.
class TelemetryDefinitionsTest : public ::testing::Test {
 protected:
  void SetUp() override { InitTelemetry(); }
};

// Each row gives a state's name, expected id, expected type code and whether it is a collection;
// every state must also have scope "account" and no index.
TEST_F(TelemetryDefinitionsTest, EveryStateIsRegisteredWithItsIdTypeAndZeroDefault) {
  const struct {
    const char* name;
    std::int32_t id;
    std::int32_t type;
    bool collection;
  } states[] = {
      {"SYSID3", 450, 2, true},
      {"HWInfo_PhysicalMemory", 433, 0, false},
      {"HWInfo_DiskSize", 432, 0, true},
      {"HWInfo_DiskID", 438, 2, true},
      {"HWInfo_ScreenDPI", 430, 0, true},
      {"HWInfo_ScreenHeight", 429, 0, true},
      {"HWInfo_ScreenWidth", 428, 0, true},
      {"HWInfo_DisplayID", 437, 2, true},
      {"HWInfo_GPURefreshRate", 426, 0, true},
      {"HWInfo_GPUID", 436, 2, true},
      {"HWInfo_CPUMaxClockSpeed", 424, 0, true},
      {"HWInfo_CPULogicalCores", 423, 0, true},
      {"HWInfo_CPUPhysicalCores", 422, 0, true},
      {"HWInfo_CPUID", 435, 2, true},
      {"HWInfo_MotherboardUID", 434, 2, false},
      {"PushNotificationToken", 248, 2, false},
      {"SelectedCamera", 260, 0, false},
      {"ConnectionState", 249, 0, false},
      {"Volume", 261, 1, false},
      {"VolumeMusic", 262, 1, false},
      {"VolumePhysic", 263, 1, false},
      {"TableDownloadFinishedeState", 275, 0, true},
      {"DotMatrixSize", 264, 0, false},
      {"GraphicsDetail", 265, 0, false},
      {"NudgeSensitivity", 266, 1, false},
      {"PopupScore", 270, 0, false},
      {"MajorPopupScore", 271, 0, false},
      {"BallTrails", 272, 3, false},
      {"ChallengeDisplay", 273, 3, false},
      {"TableDownloaded", 276, 3, true},
      {"numOfDownloadedTables", 277, 0, false},
      {"NoFriends", 280, 0, false},
      {"Language", 250, 2, false},
      {"PushNotificationEnabled", 251, 3, false},
      {"PushNotificationFirstTimeInitialized", 281, 3, false},
      {"PlayMark", 252, 1, false},
      {"PushNotificationDataVersion", 282, 0, false},
      {"FB_json", 343, 2, false},
      {"NudgeType", 267, 0, false},
      {"Vibration", 268, 3, false},
      {"VibrationStrength", 269, 1, false},
      {"NewUser", 364, 3, false},
  };
  // Pins the table at 42 rows so that adding or dropping a row without updating this count fails
  // at compile time rather than silently shrinking the check.
  static_assert(sizeof(states) / sizeof(states[0]) == 42);
  for (const auto& c : states) {
    SCOPED_TRACE(c.name);
    // ASSERT_NE below ends the test at the first missing name, so the later checks never
    // dereference a null state.
    GameServerStateBase* state = GameServerTelemetry::GetStateByName(c.name);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetID(), c.id);
    EXPECT_EQ(state->GetType(), c.type);
    EXPECT_EQ(state->IsCollection(), c.collection);
    EXPECT_EQ(Str(state->GetScope()), "account");
    EXPECT_FALSE(state->HasIndex());
    // Lookup by id must return the very same object as lookup by name, which also shows the id is
    // not shared with another state.
    EXPECT_EQ(GameServerTelemetry::GetStateByID(c.id), state);
  }
  // Nothing else is registered but the service's own connection type.
  for (std::int32_t i = 0; i < GameServerTelemetry::GetStateCount(); ++i) {
    // Every registered state must be in the table, be the ConnectionType state, or have a name
    // starting with "Test"; rfind with position 0 tests only for that prefix.
    const std::string name = Str(GameServerTelemetry::GetState(i)->GetName());
    bool known = name == "ConnectionType" || name.rfind("Test", 0) == 0;
    for (const auto& c : states) known = known || name == c.name;
    EXPECT_TRUE(known) << name;
  }
  // One object per accessor, however often it is called.
  EXPECT_EQ(GameServerTelemetryStates::StateLanguage(), GameServerTelemetryStates::StateLanguage());
  // The typed accessor and the name lookup must agree, so the accessor's object is the one held in
  // the registry.
  EXPECT_EQ(GameServerTelemetryStates::StateNewUser(), GameServerTelemetry::GetStateByName("NewUser"));
}

// Rows give name, id, type code and a default: number serves int, float and bool parameters, text
// serves string ones, and a null text means the string default is not compared here.
TEST_F(TelemetryDefinitionsTest, EveryParameterIsRegisteredWithItsIdTypeAndDefault) {
  const struct {
    const char* name;
    std::int32_t id;
    std::int32_t type;
    double number;
    const char* text;
  } parameters[] = {
      {"gravitypitch", 2368, 1, 6.5, nullptr},
      {"BT_BallTrackinEnabled2", 2628, 2, 0.0, ""},
      {"BT_BallTrackinEnabled", 2627, 2, 0.0, ""},
      {"BT_BallTrackinLength", 2369, 0, 1000.0, nullptr},
      {"TestGroupName_03", 2114, 2, 0.0, "BasicDefault"},
      {"TestGroupName_02", 2113, 2, 0.0, "BasicDefault"},
      {"TestGroupName_01", 2112, 2, 0.0, "BasicDefault"},
      {"TestGroupName_00", 2111, 2, 0.0, "BasicDefault"},
      {"TestGroupName", 2110, 2, 0.0, "BasicDefault"},
      {"XVersion", 2906, 0, 14.0, nullptr},
      {"SQ_send_size_b", 1886, 0, 10240.0, nullptr},
      {"Game_config_url", 2129, 2, 0.0, ""},
      {"Resend_delay_sec", 2850, 1, 5.0, nullptr},
      {"Force_state_send_freq_sec", 1890, 1, 72000.0, nullptr},
      {"SQ_packet_size_b", 1887, 0, 10240.0, nullptr},
      {"SQ_send_timeout_sec", 1888, 1, 30.0, nullptr},
      {"SQ_max_queue_size_kb", 1889, 0, 1024.0, nullptr},
      {"FPS_report_window_length", 1892, 1, 3600.0, nullptr},
      {"PlayMark_report_window_length", 1893, 1, 60.0, nullptr},
      {"PorszivoFactor", 1897, 1, 1.0, nullptr},
      {"citadel_difficulty", 1906, 0, 2.0, nullptr},
      {"BannerEnabled", 1907, 3, 0.0, nullptr},
      {"BannerID", 2115, 2, 0.0, ""},
      {"StartingPopups", 1909, 3, 0.0, nullptr},
      {"InstantEnterOnTouch", 1910, 3, 1.0, nullptr},
      {"CitadelHighlight", 1911, 3, 0.0, nullptr},
      {"Campaign1Start", 2116, 2, 0.0, "1900.01.01 00:00:00"},
      {"Campaign1End", 2117, 2, 0.0, "1900.01.01 00:00:00"},
      {"Campaign1ID", 2118, 2, 0.0, ""},
      {"Campaign1DialogType", 1915, 0, 1.0, nullptr},
      {"Campaign2Start", 2119, 2, 0.0, "1900.01.01 00:00:00"},
      {"Campaign2End", 2120, 2, 0.0, "1900.01.01 00:00:00"},
      {"Campaign2ID", 2121, 2, 0.0, ""},
      {"Campaign2DialogType", 1919, 0, 1.0, nullptr},
      {"Campaign3Start", 2122, 2, 0.0, "1900.01.01 00:00:00"},
      {"Campaign3End", 2123, 2, 0.0, "1900.01.01 00:00:00"},
      {"Campaign3ID", 2124, 2, 0.0, ""},
      {"Campaign3DialogType", 1923, 0, 1.0, nullptr},
      {"TutorialEnabled", 1924, 3, 1.0, nullptr},
      {"DialogType", 1925, 0, 1.0, nullptr},
      {"EnableTutorialSkipButton", 1926, 3, 1.0, nullptr},
      {"TutorialPopUp", 1927, 3, 1.0, nullptr},
      {"PlungerHelperAppaerTimer", 1928, 1, 0.1, nullptr},
      {"TP_85_BallSaveTime", 1929, 1, 30.0, nullptr},
      {"TP_85_Combo_Length", 1930, 1, 5.0, nullptr},
      {"TP_85_Alien_Target_attack_density", 1931, 0, 1.0, nullptr},
      {"TP_85_Alien_Target_attack_time", 1932, 0, 1.0, nullptr},
      {"TP_85_Stage_1", 1933, 1, 21.0, nullptr},
      {"TP_85_Stage_2", 1934, 1, 31.0, nullptr},
      {"TP_85_Stage_4", 1935, 1, 21.0, nullptr},
      {"TP_85_Flamed_ball_time", 1936, 1, 20.0, nullptr},
      {"TP_86_BallSaveTime", 1937, 1, 30.0, nullptr},
      {"TP_86_ComboTime", 1938, 1, 5.0, nullptr},
      {"TP_86_ExtraMissionTime", 1939, 1, 0.0, nullptr},
      {"TP_86_MultiballSaveTime", 1940, 1, 20.0, nullptr},
      {"TP_86_SpinsToGetRandomAward", 1941, 1, 5.0, nullptr},
      {"TP_87_BallSaveTime", 1942, 1, 30.0, nullptr},
      {"TP_87_MultiballSaveTime", 1943, 1, 15.0, nullptr},
      {"TP_87_Weapon", 1944, 1, 1.0, nullptr},
      {"TP_87_StealthKill", 1945, 1, 1.0, nullptr},
      {"TP_87_MedkitTimeout", 1946, 1, 30.0, nullptr},
      {"TP_87_NoiseMaker", 1947, 1, 55.0, nullptr},
      {"LogoSkippable", 2251, 3, 1.0, nullptr},
      {"WatchTrailerButtonBehaviour", 2493, 0, 0.0, nullptr},
      {"WatchTrailerButtonVisibilityTreshold", 2494, 0, 1000000.0, nullptr},
      {"EarnBoostersByAds", 1883, 3, 0.0, nullptr},
      {"HighScoreMultiplier", 2233, 1, 1.0, nullptr},
      {"TestInterval", 2254, 0, 3.0, nullptr},
      {"MinBeforeFallback", 2088, 0, 1024.0, nullptr},
      {"MinToSwitchBack", 2089, 0, 1024.0, nullptr},
      {"DataDownloadConfig_ANDROID", 2284, 2, 0.0, nullptr},
      {"DataDownloadConfig_AMAZON", 2285, 2, 0.0, nullptr},
      {"DataDownloadConfig_AMAZON_VIVUZAR", 2294, 2, 0.0, nullptr},
      {"DataDownloadConfig_IOS", 2286, 2, 0.0, nullptr},
      {"AdSystem_AMAZON", 2304, 2, 0.0, nullptr},
      {"AdSystem_IOS", 2305, 2, 0.0, nullptr},
      {"AdSystem_ANDROID", 2307, 2, 0.0, nullptr},
  };
  // Pins the parameter table at 77 rows for the same reason as the state table.
  static_assert(sizeof(parameters) / sizeof(parameters[0]) == 77);
  for (const auto& c : parameters) {
    SCOPED_TRACE(c.name);
    GameServerParameterBase* parameter = GameServerTelemetry::GetParameter(c.name);
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(parameter->GetID(), c.id);
    EXPECT_EQ(parameter->GetType(), c.type);
    EXPECT_FALSE(parameter->HasDimension());
    // Defaults as long as no configuration set another value.
    if (parameter->GetConfigVersion() != 0 && parameter->GetConfigText().length > 0) continue;
    // The concrete class is found by dynamic_cast; a parameter of none of the four classes gets no
    // default check.
    if (auto* i = dynamic_cast<GameServerIntParameter*>(parameter)) {
      EXPECT_EQ(i->Get(), c.number);
    } else if (auto* f = dynamic_cast<GameServerFloatParameter*>(parameter)) {
      // Float defaults are compared after narrowing the double from the table, so values like 0.1
      // match within float precision.
      EXPECT_FLOAT_EQ(f->Get(), static_cast<float>(c.number));
    } else if (auto* b = dynamic_cast<GameServerBoolParameter*>(parameter)) {
      // Bool defaults are stored as 1.0 or 0.0 in the table, and any non-zero number counts as
      // true.
      EXPECT_EQ(b->Get(), c.number != 0.0);
    } else if (auto* s = dynamic_cast<GameServerStrParameter*>(parameter);
               s != nullptr && c.text != nullptr) {
      EXPECT_EQ(Str(s->Get()), c.text);
    }
  }
  auto* resend =
      dynamic_cast<GameServerFloatParameter*>(GameServerTelemetry::GetParameter("Force_state_send_freq_sec"));
  ASSERT_NE(resend, nullptr);
  // Compares exactly, without the default check's skip, which holds because 72000 is exactly
  // representable as a float.
  EXPECT_EQ(resend->Get(), 72000.0f);
}

// Each download text must parse as a configuration whose Urls node holds three groups, and every
// server entry must point at the platform's folder under a .invalid host.
TEST_F(TelemetryDefinitionsTest, EachPlatformsDownloadTextNamesItsFolderAndNoRealHost) {
  const struct {
    const char* name;
    const char* folder;
  } cases[] = {{"DataDownloadConfig_ANDROID", "android_lom"},
               {"DataDownloadConfig_AMAZON", "amazon_lom"},
               {"DataDownloadConfig_AMAZON_VIVUZAR", "amazon_vivuzar_lom"},
               {"DataDownloadConfig_IOS", "iOS_lom"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* parameter = dynamic_cast<GameServerStrParameter*>(GameServerTelemetry::GetParameter(c.name));
    ASSERT_NE(parameter, nullptr);
    std::string text = Str(parameter->Get());
    ConfigFile file;
    std::string bytes = text;
    // The parse runs over the local copy bytes, which lives until the end of this loop iteration.
    ASSERT_TRUE(file.Parse(ReadBuffer::Attach(bytes.data(), static_cast<std::int32_t>(bytes.size()))));
    const ConfigPosition urls = file.GetRoot().FindChild("Urls");
    ASSERT_EQ(urls.CountChildren(), 3);
    // Per-group expectations in order: group 0 lists 49 countries and 6 servers, group 1 lists 52
    // and 8, group 2 lists 1 and 5.
    const std::int32_t countries[] = {49, 52, 1};
    const std::int32_t servers[] = {6, 8, 5};
    ConfigPosition group = urls.FirstChild();
    for (std::int32_t i = 0; i < 3; ++i, group = group.NextSibling()) {
      EXPECT_EQ(group.FindChild("Countries").CountChildren(), countries[i]) << i;
      EXPECT_EQ(group.FindChild("Default").CountChildren(), servers[i]) << i;
    }
    // The 6 + 8 + 5 = 19 server URLs must each end in ".invalid/<folder>/DLC_SD/" followed by the
    // closing quote, so a URL with any other host or folder lowers the count.
    EXPECT_EQ(Count(text, std::string(".invalid/") + c.folder + "/DLC_SD/\""), 6 + 8 + 5);
  }
  const struct {
    const char* name;
    std::int32_t providers;
  } ads[] = {{"AdSystem_AMAZON", 1}, {"AdSystem_IOS", 1}, {"AdSystem_ANDROID", 3}};
  for (const auto& c : ads) {
    SCOPED_TRACE(c.name);
    auto* parameter = dynamic_cast<GameServerStrParameter*>(GameServerTelemetry::GetParameter(c.name));
    ASSERT_NE(parameter, nullptr);
    std::string bytes = Str(parameter->Get());
    ConfigFile file;
    ASSERT_TRUE(file.Parse(ReadBuffer::Attach(bytes.data(), static_cast<std::int32_t>(bytes.size()))));
    EXPECT_EQ(file.GetRoot().CountChildren(), c.providers);
    // Every provider entry must carry priority 100, so this count must equal the provider count.
    EXPECT_EQ(Count(bytes, "Priority = \"100\""), c.providers);
    EXPECT_EQ(Count(bytes, "cAdProviderAdMob"), 1);
    // Exactly one entry of the first provider class is required and the rest come from the two
    // other classes; with 3 providers that leaves 2, with 1 provider it leaves 0.
    EXPECT_EQ(Count(bytes, "cAdProviderUnityAds") + Count(bytes, "cAdProviderAdColony"), c.providers - 1);
  }
}

// Rows pair each event type name with its expected id; a missing name ends the test at the ASSERT
// below.
TEST_F(TelemetryDefinitionsTest, EveryEventTypeIsRegisteredWithItsId) {
  const struct {
    const char* name;
    std::int32_t id;
  } types[] = {
      {"BT_BallTracking", 1759},
      {"ME_IOError", 1753},
      {"ME_UserChanged", 1754},
      {"ME_StateLoaded", 1755},
      {"ME_SavingState", 1756},
      {"TimeSync", 1741},
      {"GameServerError", 1639},
      {"GameServerConnect", 1757},
      {"ScreenOpen", 1086},
      {"ScreenOpenWithTable", 1087},
      {"ScreenOpenWithParam", 1088},
      {"PopupScreenActivated", 976},
      {"PopupScreenActivatedWithParams", 1089},
      {"StartOpMenu", 1090},
      {"TableLoaded", 1091},
      {"OpenDashBoard", 1092},
      {"ScreenOrientation", 1093},
      {"LeaderboardFilter", 1094},
      {"LeaderboardShown", 978},
      {"TableGuidePage", 979},
      {"GameCenterPopUp", 1095},
      {"RateUsPopUp", 980},
      {"RateUsCompleted", 1096},
      {"RateUsLater", 1097},
      {"RateUsNever", 1098},
      {"GameStart", 1283},
      {"GameBegin", 1589},
      {"PauseGame", 1100},
      {"ResumeGame", 1101},
      {"RestartTable", 1102},
      {"FPS_report", 983},
      {"GameEnd", 1466},
      {"ActivatedRO", 1104},
      {"ExitGameSession", 1105},
      {"Achievement", 992},
      {"BaseAchievement", 1106},
      {"OnDemandResourceDownloadStart", 1748},
      {"OnDemandResourceDownloadCancel", 1749},
      {"OnDemandResourceDownloadSuccess", 1746},
      {"OnDemandResourceDownloadFailed", 1747},
      {"ViewTableFeatures", 1114},
      {"WatchTrailer", 1115},
      {"TableDownloadStart", 1016},
      {"TableDownloadFinished", 1017},
      {"TableDownloadFailed", 1018},
      {"TableDownloadSkipped", 1019},
      {"SmartTableDownloadStart", 1328},
      {"SmartTableDownloadFinished", 1329},
      {"SessionEnd", 1002},
      {"SessionBegin", 1321},
      {"PushNotificationReceived", 999},
      {"GameStartedFromPushNotification", 1119},
      {"PushNotificationTokenReceiveFailed", 1000},
      {"EULAAccept", 1128},
      {"EULARefuse", 1129},
      {"EULARead", 1005},
      {"AdAvailability", 1085},
      {"AdStarted", 1022},
      {"AdFinished", 1023},
      {"VornixEvent", 1130},
      {"BallLaunch", 1603},
      {"BallSave", 1604},
      {"BallOut", 1605},
      {"Tilt", 1606},
      {"MissionStart", 1607},
      {"MissionEnd", 1608},
      {"Outlane", 1609},
      {"Kickback", 1610},
      {"BallSearch", 1611},
      {"TutorialSkipped", 1027},
      {"TutorialEnd", 1131},
      {"BannerClick", 1132},
      {"BannerShowedUp", 1133},
      {"StartPopupOpened", 1025},
      {"CM_MetaDownloaded", 1263},
      {"CM_DownloadStart", 1267},
      {"PP_Accepted", 1760},
      {"PP_Refused", 1761},
      {"CM_DownloadFinished", 1268},
      {"LogoEvent", 1482},
  };
  // Pins the event type table at 80 rows.
  static_assert(sizeof(types) / sizeof(types[0]) == 80);
  for (const auto& c : types) {
    SCOPED_TRACE(c.name);
    const GameServerEventType* type = GameServerTelemetry::GetEventTypeByName(c.name);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetID(), c.id);
  }
  const struct {
    const char* name;
    const char* category;
  } categories[] = {{"LeaderboardShown", "ui_"},        {"AdAvailability", "advertisement"},
                    {"AdStarted", "advertisement"},     {"AdFinished", "advertisement"},
                    {"CM_MetaDownloaded", "account"},   {"CM_DownloadStart", "account"},
                    {"CM_DownloadFinished", "account"}, {"LogoEvent", "ui_"}};
  // Dereferences without a null check; this relies on every name here also being in the table
  // above, whose loop has already asserted each one exists.
  for (const auto& c : categories)
    EXPECT_EQ(Str(GameServerTelemetry::GetEventTypeByName(c.name)->GetCategory()), c.category) << c.name;
}

// In a fresh program the change types appear only with the first change.
TEST_F(TelemetryDefinitionsTest, TheChangeTypesRegisterWithTheFirstChange) {
  TestSupport::InFreshProgram([] {
    // Neither change type may exist before any state or parameter has changed.
    ASSERT_EQ(GameServerTelemetry::GetEventTypeByName("StateChanged"), nullptr);
    ASSERT_EQ(GameServerTelemetry::GetEventTypeByName("ParamChanged"), nullptr);
    GameServerStrState* language = GameServerTelemetryStates::StateLanguage();
    language->OnInitialized();
    const Jy::String before = language->Get();
    // Setting a value different from the current one must register StateChanged with id 1 while
    // leaving ParamChanged unregistered.
    language->Set(Jy::String("xx"));
    const GameServerEventType* stateChanged = GameServerTelemetry::GetEventTypeByName("StateChanged");
    ASSERT_NE(stateChanged, nullptr);
    EXPECT_EQ(stateChanged->GetID(), 1);
    EXPECT_EQ(GameServerTelemetry::GetEventTypeByName("ParamChanged"), nullptr);
    // Restores the language so later code in this program sees the original value.
    language->Set(before);

    GameServerIntParameter& interval = GameServerTelemetryParameters::ParameterTestInterval();
    const std::int32_t old = interval.Get();
    // Feeds the text "4", differing from the default of 3, with a config version one above the
    // current, which must register ParamChanged with id 2.
    interval.UpdateCache("4", interval.GetConfigVersion() + 1);
    const GameServerEventType* paramChanged = GameServerTelemetry::GetEventTypeByName("ParamChanged");
    ASSERT_NE(paramChanged, nullptr);
    EXPECT_EQ(paramChanged->GetID(), 2);
    // Puts the interval back to the value read before the update.
    interval.Set(old);
  });
}

// Without InitTelemetry first: in a fresh program the two calls are the
// first ones.
TEST(TelemetryDefinitions, AccessorsCalledFromTwoThreadsAtOnceMakeOneObject) {
  TestSupport::InFreshProgram([] {
    GameServerIntParameter* seen[2] = {nullptr, nullptr};
    std::thread a([&] { seen[0] = &GameServerTelemetryParameters::ParameterXVersion(); });
    std::thread b([&] { seen[1] = &GameServerTelemetryParameters::ParameterXVersion(); });
    a.join();
    b.join();
    // Both threads must receive the same object, and the name lookup must return it too.
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(GameServerTelemetry::GetParameter("XVersion"), seen[0]);
    std::int32_t registered = 0;
    // Walks every registered parameter and counts those equal to the shared object; a double
    // registration from the race would give 2.
    GameServerTelemetry::ForEachParameter([&](GameServerParameterBase* p) { registered += p == seen[0]; });
    EXPECT_EQ(registered, 1);
  });
}

}  // namespace
