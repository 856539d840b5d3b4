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

// The telemetry queue's own limits and intervals.
GameServerIntParameter& ParameterSQ_send_size_b();
GameServerFloatParameter& ParameterResend_delay_sec();
GameServerFloatParameter& ParameterForce_state_send_freq_sec();
GameServerIntParameter& ParameterSQ_packet_size_b();
GameServerFloatParameter& ParameterSQ_send_timeout_sec();
GameServerIntParameter& ParameterSQ_max_queue_size_kb();

// The rest of the start-up vocabulary: registered so the server's
// configuration can set them and scripts can read them by name.
GameServerFloatParameter& Parametergravitypitch();
GameServerStrParameter& ParameterBT_BallTrackinEnabled();
GameServerStrParameter& ParameterTestGroupName_03();
GameServerStrParameter& ParameterTestGroupName_02();
GameServerStrParameter& ParameterTestGroupName_01();
GameServerStrParameter& ParameterTestGroupName_00();
GameServerStrParameter& ParameterTestGroupName();
GameServerIntParameter& ParameterXVersion();
GameServerStrParameter& ParameterGame_config_url();
GameServerFloatParameter& ParameterFPS_report_window_length();
GameServerFloatParameter& ParameterPlayMark_report_window_length();
GameServerIntParameter& Parametercitadel_difficulty();
GameServerBoolParameter& ParameterStartingPopups();
GameServerBoolParameter& ParameterCitadelHighlight();
GameServerStrParameter& ParameterCampaign1Start();
GameServerStrParameter& ParameterCampaign1End();
GameServerStrParameter& ParameterCampaign1ID();
GameServerIntParameter& ParameterCampaign1DialogType();
GameServerStrParameter& ParameterCampaign2Start();
GameServerStrParameter& ParameterCampaign2End();
GameServerStrParameter& ParameterCampaign2ID();
GameServerIntParameter& ParameterCampaign2DialogType();
GameServerStrParameter& ParameterCampaign3Start();
GameServerStrParameter& ParameterCampaign3End();
GameServerStrParameter& ParameterCampaign3ID();
GameServerIntParameter& ParameterCampaign3DialogType();
GameServerFloatParameter& ParameterTP_85_BallSaveTime();
GameServerFloatParameter& ParameterTP_85_Combo_Length();
GameServerIntParameter& ParameterTP_85_Alien_Target_attack_density();
GameServerIntParameter& ParameterTP_85_Alien_Target_attack_time();
GameServerFloatParameter& ParameterTP_85_Stage_1();
GameServerFloatParameter& ParameterTP_85_Stage_2();
GameServerFloatParameter& ParameterTP_85_Stage_4();
GameServerFloatParameter& ParameterTP_85_Flamed_ball_time();
GameServerFloatParameter& ParameterTP_86_BallSaveTime();
GameServerFloatParameter& ParameterTP_86_ComboTime();
GameServerFloatParameter& ParameterTP_86_ExtraMissionTime();
GameServerFloatParameter& ParameterTP_86_MultiballSaveTime();
GameServerFloatParameter& ParameterTP_86_SpinsToGetRandomAward();
GameServerFloatParameter& ParameterTP_87_BallSaveTime();
GameServerFloatParameter& ParameterTP_87_MultiballSaveTime();
GameServerFloatParameter& ParameterTP_87_Weapon();
GameServerFloatParameter& ParameterTP_87_StealthKill();
GameServerFloatParameter& ParameterTP_87_MedkitTimeout();
GameServerFloatParameter& ParameterTP_87_NoiseMaker();
GameServerBoolParameter& ParameterLogoSkippable();
GameServerIntParameter& ParameterTestInterval();
GameServerIntParameter& ParameterMinBeforeFallback();
GameServerIntParameter& ParameterMinToSwitchBack();
GameServerStrParameter& ParameterDataDownloadConfig_ANDROID();
GameServerStrParameter& ParameterDataDownloadConfig_AMAZON();
GameServerStrParameter& ParameterDataDownloadConfig_AMAZON_VIVUZAR();
GameServerStrParameter& ParameterAdSystem_AMAZON();
GameServerStrParameter& ParameterAdSystem_ANDROID();

}  // namespace PlatformLib::GameServerTelemetryParameters
