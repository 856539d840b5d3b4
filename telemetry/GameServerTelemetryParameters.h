#pragma once

#include "telemetry/GameServerParameter.h"

// The server-tunable parameters the online configuration reads or registers.
// Each accessor makes its parameter once (a thread-safe first use) with its
// name, number and default, registered by name; InitTelemetry calls every
// accessor at start so the first configuration finds them all.

namespace PlatformLib::GameServerTelemetryParameters {

GameServerBoolParameter& ParameterBannerEnabled();
GameServerStrParameter& ParameterBannerID();
GameServerBoolParameter& ParameterInstantEnterOnTouch();
GameServerBoolParameter& ParameterTutorialEnabled();
GameServerIntParameter& ParameterDialogType();
GameServerBoolParameter& ParameterEnableTutorialSkipButton();
GameServerBoolParameter& ParameterTutorialPopUp();
GameServerFloatParameter& ParameterPlungerHelperAppaerTimer();
GameServerBoolParameter& ParameterEarnBoostersByAds();
GameServerFloatParameter& ParameterHighScoreMultiplier();
// The download servers per country group, in the engine's config text.
GameServerStrParameter& ParameterDataDownloadConfig_IOS();
// The advertising providers, in the engine's config text.
GameServerStrParameter& ParameterAdSystem_IOS();
GameServerIntParameter& ParameterWatchTrailerButtonBehaviour();
GameServerIntParameter& ParameterWatchTrailerButtonVisibilityTreshold();
// Whether a tap or the confirm button skips a splash clip.
GameServerBoolParameter& ParameterLogoSkippable();

// The telemetry queue's own limits and intervals.
GameServerIntParameter& ParameterSQ_send_size_b();
GameServerFloatParameter& ParameterResend_delay_sec();
GameServerFloatParameter& ParameterForce_state_send_freq_sec();
GameServerIntParameter& ParameterSQ_packet_size_b();
GameServerFloatParameter& ParameterSQ_send_timeout_sec();
GameServerIntParameter& ParameterSQ_max_queue_size_kb();

// Makes every parameter above.
void RegisterOnlineConfigParameters();

}  // namespace PlatformLib::GameServerTelemetryParameters
