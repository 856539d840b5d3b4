/*
 * Defines the game's server-tunable parameters, one accessor function per parameter. Each accessor
 * builds its parameter object on its first call and returns that same object on every later call.
 * Every parameter is built with the accessor's name, a fixed number, no index and a default. The
 * long text defaults for the download mirrors and the ad providers come from the helpers and
 * constants in the anonymous namespace, and each is built only when its accessor first runs.
 */
#include "telemetry/GameServerTelemetryParameters.h"

namespace PlatformLib::GameServerTelemetryParameters {

namespace {

// Each parameter below is passed the base class's no-index value, so none of them is built with an
// index.
constexpr std::int32_t kNoIndex = GameServerParameterBase::kNoIndex;

// No real host or advertising id is built in: the download hosts lie under
// ".invalid" and the ids are zeros until the server's configuration names
// real ones.
constexpr const char* kAmericas[] = {
    "LC", "SV", "CA", "BZ", "HN", "VC", "PR", "TT", "AI", "DO", "AG", "CU", "KN", "MX", "JM", "US", "GL",
    "BS", "GD", "HT", "BM", "VG", "VI", "BB", "DM", "GT", "PA", "GU", "NI", "PM", "CR", "BO", "AR", "TC",
    "EC", "GF", "VE", "CL", "PE", "GP", "UY", "AW", "BR", "GY", "AN", "SR", "PY", "KY", "CO"};
// The second country group's codes; each entry lands on its own quoted line in the generated text.
constexpr const char* kEurope[] = {"AM", "BY", "MD", "AX", "AT", "LT", "IS", "VA", "UA", "BG", "LI",
                                   "NO", "RS", "BE", "CY", "FR", "SK", "SM", "GI", "ES", "IM", "HU",
                                   "PL", "SE", "IT", "JE", "CH", "BA", "FI", "CZ", "DE", "GE", "DK",
                                   "HR", "LU", "RO", "AD", "MC", "MK", "GB", "EE", "LV", "ME", "IE",
                                   "AL", "PT", "SI", "NL", "AZ", "MT", "GG", "GR"};
// The last group has the single entry "Other" instead of country codes.
constexpr const char* kOther[] = {"Other"};

// Appends one group block to a download configuration: a Countries list with one quoted entry per
// array element, then a Default list of numbered mirror URLs. The block is nested with tabs to sit
// inside the outer "Urls = [ ... ]".
template <std::size_t N>
void AddGroup(Jy::String& text, const char* const (&countries)[N], const char* region, std::int32_t urls,
              const char* folder) {
  // Opens the group's brace and its Countries list; every append must stay in this order, or the
  // braces and brackets of the text no longer match.
  text += Jy::PureString("\t{\n\t\tCountries = [\n");
  // The array is taken by reference, so N is its real length and each code is written without a
  // separate count.
  for (const char* country : countries) {
    text += Jy::PureString("\t\t\t\"");
    text += Jy::PureString(country);
    text += Jy::PureString("\"\n");
  }
  // Closes Countries and opens Default within the same group.
  text += Jy::PureString("\t\t]\n\t\tDefault = [\n");
  // Numbering runs from 1 up to and including urls. A count of 0 leaves Default empty; a count of
  // 6 writes dl1 through dl6.
  for (std::int32_t i = 1; i <= urls; ++i) {
    Jy::String url;
    url.format("\t\t\t\"http://dl%n.%n.download.invalid/%n/DLC_SD/\"\n", i, region, folder);
    // Each URL is built in a fresh string and then appended, so the formatting never touches the
    // text built so far.
    text += url;
  }
  // Closes the Default list and the group's brace, ending the block with a newline so the next
  // group starts on its own line.
  text += Jy::PureString("\t\t]\n\t}\n");
}

// The mirrors of one platform: its folder ends each URL's path.
Jy::String DownloadConfigDefault(const char* folder) {
  // The outer list is opened here and closed after the last group; the groups inside it follow in
  // call order.
  Jy::String text("Urls = [\n");
  // Six mirrors for the first group, eight for the second and five for "Other", so every
  // platform's default text lists 19 URLs in all.
  AddGroup(text, kAmericas, "am", 6, folder);
  AddGroup(text, kEurope, "eu", 8, folder);
  AddGroup(text, kOther, "other", 5, folder);
  // Closes the outer list opened by the constructor above.
  text += Jy::PureString("]\n");
  return text;
}

// 11-character publisher prefix, 16 digits, "/", 10 digits.
constexpr const char* kAdSystemDefault =
    "        \tAdMob = {\n"
    "\t\tClass = \"cAdProviderAdMob\"\n"
    "\t\tName = \"AdMob\"\n"
    "\t\tAppID = \"ca-app-pub-0000000000000000/0000000000\"\n"
    "\t\tRewardedZoneID = \"ca-app-pub-0000000000000000/0000000000\"\n"
    "\t\tPriority = \"100\"\n"
    "\t}\n";

// Android's providers: AdMob, Unity Ads and AdColony, each with its zones.
constexpr const char* kAdSystemAndroidDefault =
    "\tAdMob = {\n"
    "\t\tClass = \"cAdProviderAdMob\"\n"
    "\t\tName = \"AdMob\"\n"
    "\t\tAppID = \"ca-app-pub-0000000000000000/0000000000\"\n"
    "\t\tRewardedZoneID = \"ca-app-pub-0000000000000000/0000000000\"\n"
    "\t\tPriority = \"100\"\n"
    "\t}\n"
    "\tUnityAds = {\n"
    "\t\tClass = \"cAdProviderUnityAds\"\n"
    "\t\tName = \"UnityAds\"\n"
    "\t\tAppID = \"0000000\"\n"
    "\t\tZoneID = \"video\"\n"
    "\t\tRewardedZoneID = \"rewardedVideo\"\n"
    "\t\tPriority = \"100\"\n"
    "\t}\n"
    "\tAdColony = {\n"
    "\t\tClass = \"cAdProviderAdColony\"\n"
    "\t\tName = \"AdColony\"\n"
    "\t\tAppID = \"app00000000000000000\"\n"
    "\t\tZoneID = \"vz00000000000000000\"\n"
    "\t\tRewardedZoneID = \"vz00000000000000000\"\n"
    "\t\tPriority = \"100\"\n"
    "\t}\n";

// Campaign dates of a campaign that never runs.
constexpr const char* kNoCampaignDate = "1900.01.01 00:00:00";

}  // namespace

// Defines an accessor `Parameter<Name>` that returns a function-local static. The language makes
// its first construction thread-safe, and the object lives until the program ends. #Name turns the
// macro argument into the parameter's name, so the name matches the accessor exactly, spelling
// included (for example "PlungerHelperAppaerTimer"). Renaming an argument therefore also changes
// the name a configuration must use for that parameter.
#define PINBALL_PARAMETER(Type, Name, number, defaultValue)       \
  Type& Parameter##Name() {                                       \
    static Type parameter(#Name, number, kNoIndex, defaultValue); \
    return parameter;                                             \
  }
// The second argument is each parameter's number, and the last is its default until a
// configuration sets a value. SQ_packet_size_b defaults to 10240 and SQ_max_queue_size_kb to 1024,
// the same values as GameServerTelemetry's kPacketSize and kMaxQueueSizeKB. The download and ad
// defaults are built when their accessors are first called, not at program start.
PINBALL_PARAMETER(GameServerBoolParameter, BannerEnabled, 1907, false)
PINBALL_PARAMETER(GameServerStrParameter, BannerID, 2115, Jy::String())
PINBALL_PARAMETER(GameServerBoolParameter, InstantEnterOnTouch, 1910, true)
PINBALL_PARAMETER(GameServerBoolParameter, TutorialEnabled, 1924, true)
PINBALL_PARAMETER(GameServerIntParameter, DialogType, 1925, 1)
PINBALL_PARAMETER(GameServerBoolParameter, EnableTutorialSkipButton, 1926, true)
PINBALL_PARAMETER(GameServerBoolParameter, TutorialPopUp, 1927, true)
PINBALL_PARAMETER(GameServerFloatParameter, PlungerHelperAppaerTimer, 1928, 0.1f)
PINBALL_PARAMETER(GameServerBoolParameter, EarnBoostersByAds, 1883, false)
PINBALL_PARAMETER(GameServerFloatParameter, HighScoreMultiplier, 2233, 1.0f)
PINBALL_PARAMETER(GameServerStrParameter, DataDownloadConfig_IOS, 2286, DownloadConfigDefault("iOS_lom"))
PINBALL_PARAMETER(GameServerStrParameter, AdSystem_IOS, 2305, Jy::String(kAdSystemDefault))
PINBALL_PARAMETER(GameServerIntParameter, WatchTrailerButtonBehaviour, 2493, 0)
PINBALL_PARAMETER(GameServerIntParameter, WatchTrailerButtonVisibilityTreshold, 2494, 1000000)
PINBALL_PARAMETER(GameServerBoolParameter, LogoSkippable, 2251, true)
PINBALL_PARAMETER(GameServerIntParameter, SQ_send_size_b, 1886, 10240)
PINBALL_PARAMETER(GameServerFloatParameter, Resend_delay_sec, 2850, 5.0f)
PINBALL_PARAMETER(GameServerFloatParameter, Force_state_send_freq_sec, 1890, 72000.0f)
PINBALL_PARAMETER(GameServerIntParameter, SQ_packet_size_b, 1887, 10240)
PINBALL_PARAMETER(GameServerFloatParameter, SQ_send_timeout_sec, 1888, 30.0f)
PINBALL_PARAMETER(GameServerIntParameter, SQ_max_queue_size_kb, 1889, 1024)
PINBALL_PARAMETER(GameServerFloatParameter, gravitypitch, 2368, 6.5f)
PINBALL_PARAMETER(GameServerStrParameter, BT_BallTrackinEnabled, 2627, Jy::String())
PINBALL_PARAMETER(GameServerStrParameter, TestGroupName_03, 2114, Jy::String("BasicDefault"))
PINBALL_PARAMETER(GameServerStrParameter, TestGroupName_02, 2113, Jy::String("BasicDefault"))
PINBALL_PARAMETER(GameServerStrParameter, TestGroupName_01, 2112, Jy::String("BasicDefault"))
PINBALL_PARAMETER(GameServerStrParameter, TestGroupName_00, 2111, Jy::String("BasicDefault"))
PINBALL_PARAMETER(GameServerStrParameter, TestGroupName, 2110, Jy::String("BasicDefault"))
PINBALL_PARAMETER(GameServerIntParameter, XVersion, 2906, 14)
PINBALL_PARAMETER(GameServerStrParameter, Game_config_url, 2129, Jy::String())
PINBALL_PARAMETER(GameServerFloatParameter, FPS_report_window_length, 1892, 3600.0f)
PINBALL_PARAMETER(GameServerFloatParameter, PlayMark_report_window_length, 1893, 60.0f)
PINBALL_PARAMETER(GameServerIntParameter, citadel_difficulty, 1906, 2)
PINBALL_PARAMETER(GameServerBoolParameter, StartingPopups, 1909, false)
PINBALL_PARAMETER(GameServerBoolParameter, CitadelHighlight, 1911, false)
PINBALL_PARAMETER(GameServerStrParameter, Campaign1Start, 2116, Jy::String(kNoCampaignDate))
PINBALL_PARAMETER(GameServerStrParameter, Campaign1End, 2117, Jy::String(kNoCampaignDate))
PINBALL_PARAMETER(GameServerStrParameter, Campaign1ID, 2118, Jy::String())
PINBALL_PARAMETER(GameServerIntParameter, Campaign1DialogType, 1915, 1)
PINBALL_PARAMETER(GameServerStrParameter, Campaign2Start, 2119, Jy::String(kNoCampaignDate))
PINBALL_PARAMETER(GameServerStrParameter, Campaign2End, 2120, Jy::String(kNoCampaignDate))
PINBALL_PARAMETER(GameServerStrParameter, Campaign2ID, 2121, Jy::String())
PINBALL_PARAMETER(GameServerIntParameter, Campaign2DialogType, 1919, 1)
PINBALL_PARAMETER(GameServerStrParameter, Campaign3Start, 2122, Jy::String(kNoCampaignDate))
PINBALL_PARAMETER(GameServerStrParameter, Campaign3End, 2123, Jy::String(kNoCampaignDate))
PINBALL_PARAMETER(GameServerStrParameter, Campaign3ID, 2124, Jy::String())
PINBALL_PARAMETER(GameServerIntParameter, Campaign3DialogType, 1923, 1)
PINBALL_PARAMETER(GameServerFloatParameter, TP_85_BallSaveTime, 1929, 30.0f)
PINBALL_PARAMETER(GameServerFloatParameter, TP_85_Combo_Length, 1930, 5.0f)
PINBALL_PARAMETER(GameServerIntParameter, TP_85_Alien_Target_attack_density, 1931, 1)
PINBALL_PARAMETER(GameServerIntParameter, TP_85_Alien_Target_attack_time, 1932, 1)
PINBALL_PARAMETER(GameServerFloatParameter, TP_85_Stage_1, 1933, 21.0f)
PINBALL_PARAMETER(GameServerFloatParameter, TP_85_Stage_2, 1934, 31.0f)
PINBALL_PARAMETER(GameServerFloatParameter, TP_85_Stage_4, 1935, 21.0f)
PINBALL_PARAMETER(GameServerFloatParameter, TP_85_Flamed_ball_time, 1936, 20.0f)
PINBALL_PARAMETER(GameServerFloatParameter, TP_86_BallSaveTime, 1937, 30.0f)
PINBALL_PARAMETER(GameServerFloatParameter, TP_86_ComboTime, 1938, 5.0f)
PINBALL_PARAMETER(GameServerFloatParameter, TP_86_ExtraMissionTime, 1939, 0.0f)
PINBALL_PARAMETER(GameServerFloatParameter, TP_86_MultiballSaveTime, 1940, 20.0f)
PINBALL_PARAMETER(GameServerFloatParameter, TP_86_SpinsToGetRandomAward, 1941, 5.0f)
PINBALL_PARAMETER(GameServerFloatParameter, TP_87_BallSaveTime, 1942, 30.0f)
PINBALL_PARAMETER(GameServerFloatParameter, TP_87_MultiballSaveTime, 1943, 15.0f)
PINBALL_PARAMETER(GameServerFloatParameter, TP_87_Weapon, 1944, 1.0f)
PINBALL_PARAMETER(GameServerFloatParameter, TP_87_StealthKill, 1945, 1.0f)
PINBALL_PARAMETER(GameServerFloatParameter, TP_87_MedkitTimeout, 1946, 30.0f)
PINBALL_PARAMETER(GameServerFloatParameter, TP_87_NoiseMaker, 1947, 55.0f)
PINBALL_PARAMETER(GameServerIntParameter, TestInterval, 2254, 3)
PINBALL_PARAMETER(GameServerIntParameter, MinBeforeFallback, 2088, 1024)
PINBALL_PARAMETER(GameServerIntParameter, MinToSwitchBack, 2089, 1024)
PINBALL_PARAMETER(GameServerStrParameter, DataDownloadConfig_ANDROID, 2284,
                  DownloadConfigDefault("android_lom"))
PINBALL_PARAMETER(GameServerStrParameter, DataDownloadConfig_AMAZON, 2285,
                  DownloadConfigDefault("amazon_lom"))
PINBALL_PARAMETER(GameServerStrParameter, DataDownloadConfig_AMAZON_VIVUZAR, 2294,
                  DownloadConfigDefault("amazon_vivuzar_lom"))
PINBALL_PARAMETER(GameServerStrParameter, AdSystem_AMAZON, 2304, Jy::String(kAdSystemDefault))
PINBALL_PARAMETER(GameServerStrParameter, AdSystem_ANDROID, 2307, Jy::String(kAdSystemAndroidDefault))
#undef PINBALL_PARAMETER

}  // namespace PlatformLib::GameServerTelemetryParameters
