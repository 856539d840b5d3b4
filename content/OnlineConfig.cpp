/*
 * Gives typed access to server-tuned telemetry parameters, read again on each call. The base class
 * reads the shared parameters. cJXOnlineConfig adds the iOS download and ad configurations, and a
 * trailer-button rule that depends on the user profile's rating counter.
 */
#include "content/OnlineConfig.h"

#include "content/UserProfile.h"
#include "shell/Applet.h"
#include "telemetry/GameServerTelemetryParameters.h"

namespace Parameters = PlatformLib::GameServerTelemetryParameters;

std::int32_t cQRTOnlineConfigBase::GetAdProviderPriority(const Jy::PureString& provider) const {
  (void)provider;
  return 0;
}

bool cQRTOnlineConfigBase::IsBannerEnabled() { return Parameters::ParameterBannerEnabled().Get(); }

Jy::String cQRTOnlineConfigBase::GetBannerID() { return Parameters::ParameterBannerID().Get(); }

bool cQRTOnlineConfigBase::IsTutorialEnabled() {
  // The TV check comes first, so there the parameter is not read at all.
  if (gApplet.IsTVDevice()) return false;
  return Parameters::ParameterTutorialEnabled().Get();
}

bool cQRTOnlineConfigBase::IsEnabledTutorialSkipButton() {
  return Parameters::ParameterEnableTutorialSkipButton().Get();
}

std::int32_t cQRTOnlineConfigBase::GetDialogType() {
  return static_cast<std::int32_t>(Parameters::ParameterDialogType().Get());
}

bool cQRTOnlineConfigBase::IsInstantEnterOnTouch() {
  return Parameters::ParameterInstantEnterOnTouch().Get();
}

bool cQRTOnlineConfigBase::IsForceTutorialPopUp() { return Parameters::ParameterTutorialPopUp().Get(); }

float cQRTOnlineConfigBase::GetPlungerHelperAppaerTimer() {
  return Parameters::ParameterPlungerHelperAppaerTimer().Get();
}

Jy::String cJXOnlineConfig::GetDownloadConfig() const {
  return Parameters::ParameterDataDownloadConfig_IOS().Get();
}

Jy::String cJXOnlineConfig::GetAdSystemConfig() const { return Parameters::ParameterAdSystem_IOS().Get(); }

bool cJXOnlineConfig::IsWatchTrailerButtonVisible() const {
  const auto behaviour = static_cast<std::int32_t>(Parameters::ParameterWatchTrailerButtonBehaviour().Get());
  // The threshold is narrowed to 32 bits, widened again, and compared unsigned. With threshold 3,
  // counters 0 to 3 show the button and 4 hides it.
  const auto threshold = static_cast<std::int64_t>(
      static_cast<std::int32_t>(Parameters::ParameterWatchTrailerButtonVisibilityTreshold().Get()));
  // Behaviour values other than 0 and 1 fall through to the counter test.
  if (behaviour == 0) return true;
  if (behaviour == 1) return false;
  return userProfile.aa.values.ratingCounter <= static_cast<std::uint64_t>(threshold);
}
