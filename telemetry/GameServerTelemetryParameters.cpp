#include "telemetry/GameServerTelemetryParameters.h"

namespace PlatformLib::GameServerTelemetryParameters {

namespace {

constexpr std::int32_t kNoIndex = GameServerParameterBase::kNoIndex;

// No real host or advertising id is built in: the download hosts lie under
// ".invalid" and the ids are zeros until the server's configuration names
// real ones.
constexpr const char* kAmericas[] = {
    "LC", "SV", "CA", "BZ", "HN", "VC", "PR", "TT", "AI", "DO", "AG", "CU", "KN", "MX", "JM", "US", "GL",
    "BS", "GD", "HT", "BM", "VG", "VI", "BB", "DM", "GT", "PA", "GU", "NI", "PM", "CR", "BO", "AR", "TC",
    "EC", "GF", "VE", "CL", "PE", "GP", "UY", "AW", "BR", "GY", "AN", "SR", "PY", "KY", "CO"};
constexpr const char* kEurope[] = {"AM", "BY", "MD", "AX", "AT", "LT", "IS", "VA", "UA", "BG", "LI",
                                   "NO", "RS", "BE", "CY", "FR", "SK", "SM", "GI", "ES", "IM", "HU",
                                   "PL", "SE", "IT", "JE", "CH", "BA", "FI", "CZ", "DE", "GE", "DK",
                                   "HR", "LU", "RO", "AD", "MC", "MK", "GB", "EE", "LV", "ME", "IE",
                                   "AL", "PT", "SI", "NL", "AZ", "MT", "GG", "GR"};
constexpr const char* kOther[] = {"Other"};

template <std::size_t N>
void AddGroup(Jy::String& text, const char* const (&countries)[N], const char* region, std::int32_t urls) {
  text += Jy::PureString("\t{\n\t\tCountries = [\n");
  for (const char* country : countries) {
    text += Jy::PureString("\t\t\t\"");
    text += Jy::PureString(country);
    text += Jy::PureString("\"\n");
  }
  text += Jy::PureString("\t\t]\n\t\tDefault = [\n");
  for (std::int32_t i = 1; i <= urls; ++i) {
    Jy::String url;
    url.format("\t\t\t\"http://dl%n.%n.download.invalid/iOS_lom/DLC_SD/\"\n", i, region);
    text += url;
  }
  text += Jy::PureString("\t\t]\n\t}\n");
}

Jy::String DownloadConfigDefault() {
  Jy::String text("Urls = [\n");
  AddGroup(text, kAmericas, "am", 6);
  AddGroup(text, kEurope, "eu", 8);
  AddGroup(text, kOther, "other", 5);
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

}  // namespace

#define PINBALL_PARAMETER(Type, Name, number, defaultValue)       \
  Type& Parameter##Name() {                                       \
    static Type parameter(#Name, number, kNoIndex, defaultValue); \
    return parameter;                                             \
  }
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
PINBALL_PARAMETER(GameServerStrParameter, DataDownloadConfig_IOS, 2286, DownloadConfigDefault())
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
#undef PINBALL_PARAMETER

void RegisterOnlineConfigParameters() {
  ParameterBannerEnabled();
  ParameterBannerID();
  ParameterInstantEnterOnTouch();
  ParameterTutorialEnabled();
  ParameterDialogType();
  ParameterEnableTutorialSkipButton();
  ParameterTutorialPopUp();
  ParameterPlungerHelperAppaerTimer();
  ParameterEarnBoostersByAds();
  ParameterHighScoreMultiplier();
  ParameterDataDownloadConfig_IOS();
  ParameterAdSystem_IOS();
  ParameterWatchTrailerButtonBehaviour();
  ParameterWatchTrailerButtonVisibilityTreshold();
  ParameterLogoSkippable();
}

}  // namespace PlatformLib::GameServerTelemetryParameters
