/*
 * Defines the game-server telemetry state objects, the binary form of their values, the
 * StateChanged event type and InitTelemetry. Each state registers itself with GameServerTelemetry
 * in its constructor. The accessors keep each state as a function-local static, so a state is
 * built and registered on the first call to its accessor. A value is written as a one-byte tag
 * followed by its payload. Read checks that enough bytes remain, skips the tag and stores the
 * payload in mCurrent, and returns false when the buffer is too short. InitTelemetry makes the
 * first call to every state, parameter and event-type accessor in a fixed order.
 */
#include "telemetry/TelemetryStates.h"

#include <bit>

#include "telemetry/AppTelemetryEventTypes.h"
#include "telemetry/BallTrackingTelemetry.h"
#include "telemetry/GameServerSessionEvents.h"
#include "telemetry/GameServerTelemetry.h"
#include "telemetry/GameServerTelemetryParameters.h"
#include "telemetry/GameServerTelemetryService.h"
#include "telemetry/PushNotificationTelemetry.h"

namespace PlatformLib {

// The constructor stores name, id, scope, collection index and the two extra values as given, then
// registers the object, so a state is known to GameServerTelemetry from the moment it exists.
GameServerStateBase::GameServerStateBase(const Jy::PureString& name, std::int32_t id,
                                         const Jy::PureString& scope, std::int32_t collectionIndex,
                                         std::int32_t extra1, std::int32_t extra2)
    : mName(name),
      mID(id),
      mScope(scope),
      mCollectionIndex(collectionIndex),
      mExtra1(extra1),
      mExtra2(extra2) {
  GameServerTelemetry::RegisterState(this);
}

// Unregistering happens only when HasIndex() is false. The accessor-built states below pass
// kNoIndex and are function-local statics, so for them this runs during program exit.
GameServerStateBase::~GameServerStateBase() {
  if (!HasIndex()) GameServerTelemetry::UnregisterState(this);
}

// The event only wraps a pointer to this state through GSEParam, so the state must still exist
// whenever that parameter is read.
void GameServerStateBase::CreateTelemetryEvent() { GameServerStateChangedEvent::Create(this); }

Jy::String GameServerStateBase::ToString() const {
  Jy::String value = ValueToString();
  // Value text longer than kMaxValueText is cut to that many characters, which keeps one large
  // string value from filling a log line.
  if (value.length > kMaxValueText) value.set(value.data, kMaxValueText);
  Jy::String dimension;
  // The Dim part appears only for indexed states. For example, SelectedCamera holding 2 prints as
  // State[Name='SelectedCamera', Value=2], and an indexed state at index 1 also carries ", Dim=1"
  // after the closing quote of its name.
  if (HasIndex()) dimension.format(", Dim=%n", mCollectionIndex);
  Jy::String text;
  text.format("State[Name='%n'%n, Value=%n]", mName, dimension, value);
  return text;
}

// Value classes -----------------------------------------------------------------------------

void GameServerBoolState::WriteValue(WriteBuffer& buffer, const bool& value) const {
  // A bool takes two bytes, the tag and then 1 or 0, which is exactly the minimum that Read checks
  // for.
  buffer.WriteUInt8(kGSETagBool);
  buffer.WriteUInt8(value ? 1 : 0);
}

// The index argument is ignored and the tag byte is skipped without being checked. Any nonzero
// value byte reads as true, so a stored 2 also becomes true.
bool GameServerBoolState::Read(ReadBuffer& buffer, std::int32_t) {
  if (buffer.GetRemaining() < 2) return false;
  buffer.ReadUInt8();
  mCurrent = buffer.ReadUInt8() != 0;
  return true;
}

// Int and float states both print mCurrent through the same "%n" format.
Jy::String GameServerIntState::ValueToString() const {
  Jy::String text;
  text.format("%n", mCurrent);
  return text;
}

// An int takes nine bytes, the tag plus a full 64-bit value, whatever the magnitude of the value.
void GameServerIntState::WriteValue(WriteBuffer& buffer, const std::int64_t& value) const {
  buffer.WriteUInt8(kGSETagInt);
  buffer.WriteInt64(value);
}

// Nine bytes must remain (1 tag + 8 value); with fewer, nothing is read and mCurrent keeps its old
// value.
bool GameServerIntState::Read(ReadBuffer& buffer, std::int32_t) {
  if (buffer.GetRemaining() < 9) return false;
  buffer.ReadUInt8();
  mCurrent = buffer.ReadInt64();
  return true;
}

Jy::String GameServerFloatState::ValueToString() const {
  Jy::String text;
  text.format("%n", mCurrent);
  return text;
}

// The value passes through ValidateFloat first, and its raw 32-bit pattern is written, so Read
// gets back the same bits of the validated value.
void GameServerFloatState::WriteValue(WriteBuffer& buffer, const float& value) const {
  const float valid = ValidateFloat(value);
  buffer.WriteUInt8(kGSETagFloat);
  buffer.WriteUInt32(std::bit_cast<std::uint32_t>(valid));
}

// Five bytes are needed (1 tag + 4). bit_cast turns the stored pattern back into a float without
// any numeric conversion.
bool GameServerFloatState::Read(ReadBuffer& buffer, std::int32_t) {
  if (buffer.GetRemaining() < 5) return false;
  buffer.ReadUInt8();
  mCurrent = std::bit_cast<float>(buffer.ReadUInt32());
  return true;
}

// The size and the written bytes both come from GSEParamHandler<Jy::PureString>, so the size
// always describes what WriteValue puts out.
std::int32_t GameServerStrState::GetValueSize(const Jy::String& value) const {
  return GSEParamHandler<Jy::PureString>::GetSize(static_cast<const Jy::PureString*>(&value));
}

void GameServerStrState::WriteValue(WriteBuffer& buffer, const Jy::String& value) const {
  GSEParamHandler<Jy::PureString>::Write(buffer, static_cast<const Jy::PureString*>(&value));
}

// The minimum of three bytes covers the tag and the 16-bit length that come before the characters.
bool GameServerStrState::Read(ReadBuffer& buffer, std::int32_t) {
  if (buffer.GetRemaining() < 3) return false;
  const std::int32_t start = buffer.GetPosition();
  buffer.ReadUInt8();
  const std::int32_t length = buffer.ReadUInt16();
  // The declared length is checked against what follows the header. For example, with tag, length
  // 5 and only 4 bytes after, the position goes back to start and the call fails, leaving the
  // buffer as it was.
  if (buffer.GetRemaining() < length) {
    buffer.SetPosition(start);
    return false;
  }
  // The position moves back to just after the tag, so ReadJyString2L reads the length prefix
  // itself, along with the characters.
  buffer.SetPosition(start + 1);
  mCurrent = buffer.ReadJyString2L();
  return true;
}

// Events -------------------------------------------------------------------------------------

GameServerEventType& GameServerStateChangedEvent::GetType() {
  // The type is a function-local static, built once on first use with id 1, name "StateChanged"
  // and category "State", and every later call returns the same object.
  static GameServerEventType type(1, "StateChanged", "State");
  return type;
}

void GameServerStateChangedEvent::Create(GameServerStateBase* state) {
  // The event is built as a temporary and not kept, so everything this call does happens in that
  // object's constructor and destructor.
  GameServerEvent(GetType(), GSEParam(state));
}

namespace GameServerTelemetryStates {

// Each generated StateName() holds its state as a function-local static. The state is built, and
// registers itself, on the first call only, with scope "account", kNoIndex, extras 0 and 999999,
// and the given default value.
#define PINBALL_STATE(Type, Name, id, defaultValue)                                                  \
  Type* State##Name() {                                                                              \
    static Type state(#Name, id, "account", GameServerStateBase::kNoIndex, 0, 999999, defaultValue); \
    return &state;                                                                                   \
  }
// The collection variant takes the same arguments except the default value, which its constructor
// is not given.
#define PINBALL_COLLECTION_STATE(Type, Name, id)                                       \
  Type* State##Name() {                                                                \
    static Type state(#Name, id, "account", GameServerStateBase::kNoIndex, 0, 999999); \
    return &state;                                                                     \
  }
// The order of these definitions does not decide registration order, because a state registers on
// the first call to its accessor. InitTelemetry makes those first calls in its own order.
PINBALL_STATE(GameServerStrState, Language, 250, "")
PINBALL_STATE(GameServerFloatState, PlayMark, 252, 0.0f)
PINBALL_COLLECTION_STATE(GameServerStateCollection<GameServerStrState>, SYSID3, 450)
PINBALL_STATE(GameServerIntState, HWInfo_PhysicalMemory, 433, 0)
PINBALL_COLLECTION_STATE(GameServerStateCollection<GameServerIntState>, HWInfo_DiskSize, 432)
PINBALL_COLLECTION_STATE(GameServerStateCollection<GameServerStrState>, HWInfo_DiskID, 438)
PINBALL_COLLECTION_STATE(GameServerStateCollection<GameServerIntState>, HWInfo_ScreenDPI, 430)
PINBALL_COLLECTION_STATE(GameServerStateCollection<GameServerIntState>, HWInfo_ScreenHeight, 429)
PINBALL_COLLECTION_STATE(GameServerStateCollection<GameServerIntState>, HWInfo_ScreenWidth, 428)
PINBALL_COLLECTION_STATE(GameServerStateCollection<GameServerStrState>, HWInfo_DisplayID, 437)
PINBALL_COLLECTION_STATE(GameServerStateCollection<GameServerIntState>, HWInfo_GPURefreshRate, 426)
PINBALL_COLLECTION_STATE(GameServerStateCollection<GameServerStrState>, HWInfo_GPUID, 436)
PINBALL_COLLECTION_STATE(GameServerStateCollection<GameServerIntState>, HWInfo_CPUMaxClockSpeed, 424)
PINBALL_COLLECTION_STATE(GameServerStateCollection<GameServerIntState>, HWInfo_CPULogicalCores, 423)
PINBALL_COLLECTION_STATE(GameServerStateCollection<GameServerIntState>, HWInfo_CPUPhysicalCores, 422)
PINBALL_COLLECTION_STATE(GameServerStateCollection<GameServerStrState>, HWInfo_CPUID, 435)
PINBALL_STATE(GameServerStrState, HWInfo_MotherboardUID, 434, "")
PINBALL_STATE(GameServerStrState, PushNotificationToken, 248, "")
PINBALL_STATE(GameServerIntState, SelectedCamera, 260, 0)
PINBALL_STATE(GameServerEnumState<ConnectionState>, ConnectionState, 249, ConnectionStateOffline)
PINBALL_STATE(GameServerFloatState, Volume, 261, 0.0f)
PINBALL_STATE(GameServerFloatState, VolumeMusic, 262, 0.0f)
PINBALL_STATE(GameServerFloatState, VolumePhysic, 263, 0.0f)
PINBALL_COLLECTION_STATE(GameServerEnumCollectionState<TableState>, TableDownloadFinishedeState, 275)
PINBALL_STATE(GameServerIntState, DotMatrixSize, 264, 0)
PINBALL_STATE(GameServerIntState, GraphicsDetail, 265, 0)
PINBALL_STATE(GameServerFloatState, NudgeSensitivity, 266, 0.0f)
PINBALL_STATE(GameServerIntState, PopupScore, 270, 0)
PINBALL_STATE(GameServerIntState, MajorPopupScore, 271, 0)
PINBALL_STATE(GameServerBoolState, BallTrails, 272, false)
PINBALL_STATE(GameServerBoolState, ChallengeDisplay, 273, false)
PINBALL_COLLECTION_STATE(GameServerStateCollection<GameServerBoolState>, TableDownloaded, 276)
PINBALL_STATE(GameServerIntState, numOfDownloadedTables, 277, 0)
PINBALL_STATE(GameServerIntState, NoFriends, 280, 0)
PINBALL_STATE(GameServerBoolState, PushNotificationEnabled, 251, false)
PINBALL_STATE(GameServerBoolState, PushNotificationFirstTimeInitialized, 281, false)
PINBALL_STATE(GameServerStrState, FB_json, 343, "")
PINBALL_STATE(GameServerIntState, NudgeType, 267, 0)
PINBALL_STATE(GameServerBoolState, Vibration, 268, false)
PINBALL_STATE(GameServerFloatState, VibrationStrength, 269, 0.0f)
PINBALL_STATE(GameServerBoolState, NewUser, 364, false)
#undef PINBALL_COLLECTION_STATE
#undef PINBALL_STATE

}  // namespace GameServerTelemetryStates

// The event classes named here get only a GetType from this file. Each builds its type as a
// function-local static with the given id, the bare name without GameServer and Event, and the
// category.
#define PINBALL_NAMED_ONLY_EVENT_TYPE(Name, id, category)   \
  GameServerEventType& GameServer##Name##Event::GetType() { \
    static GameServerEventType type(id, #Name, category);   \
    return type;                                            \
  }
// For example, LeaderboardShown yields GameServerLeaderboardShownEvent::GetType, whose type has id
// 978, name "LeaderboardShown" and category "ui_".
PINBALL_NAMED_ONLY_EVENT_TYPE(LeaderboardShown, 978, "ui_")
PINBALL_NAMED_ONLY_EVENT_TYPE(AdAvailability, 1085, "advertisement")
PINBALL_NAMED_ONLY_EVENT_TYPE(AdStarted, 1022, "advertisement")
PINBALL_NAMED_ONLY_EVENT_TYPE(AdFinished, 1023, "advertisement")
PINBALL_NAMED_ONLY_EVENT_TYPE(CM_MetaDownloaded, 1263, "account")
PINBALL_NAMED_ONLY_EVENT_TYPE(CM_DownloadStart, 1267, "account")
PINBALL_NAMED_ONLY_EVENT_TYPE(CM_DownloadFinished, 1268, "account")
PINBALL_NAMED_ONLY_EVENT_TYPE(LogoEvent, 1482, "ui_")
#undef PINBALL_NAMED_ONLY_EVENT_TYPE

void InitTelemetry() {
  // States, parameters and event types in the order the server's
  // vocabulary lists them.
  GameServerTelemetryStates::StateSYSID3();
  // Calling an accessor here only builds and registers its state; the returned pointer is not
  // needed.
  GameServerTelemetryStates::StateHWInfo_PhysicalMemory();
  GameServerTelemetryStates::StateHWInfo_DiskSize();
  GameServerTelemetryStates::StateHWInfo_DiskID();
  GameServerTelemetryStates::StateHWInfo_ScreenDPI();
  GameServerTelemetryStates::StateHWInfo_ScreenHeight();
  GameServerTelemetryStates::StateHWInfo_ScreenWidth();
  GameServerTelemetryStates::StateHWInfo_DisplayID();
  GameServerTelemetryStates::StateHWInfo_GPURefreshRate();
  GameServerTelemetryStates::StateHWInfo_GPUID();
  GameServerTelemetryStates::StateHWInfo_CPUMaxClockSpeed();
  GameServerTelemetryStates::StateHWInfo_CPULogicalCores();
  GameServerTelemetryStates::StateHWInfo_CPUPhysicalCores();
  GameServerTelemetryStates::StateHWInfo_CPUID();
  GameServerTelemetryStates::StateHWInfo_MotherboardUID();
  GameServerTelemetryStates::StatePushNotificationToken();
  GameServerTelemetryStates::StateSelectedCamera();
  GameServerTelemetryStates::StateConnectionState();
  GameServerTelemetryStates::StateVolume();
  GameServerTelemetryStates::StateVolumeMusic();
  GameServerTelemetryStates::StateVolumePhysic();
  GameServerTelemetryStates::StateTableDownloadFinishedeState();
  GameServerTelemetryStates::StateDotMatrixSize();
  GameServerTelemetryStates::StateGraphicsDetail();
  GameServerTelemetryStates::StateNudgeSensitivity();
  GameServerTelemetryStates::StatePopupScore();
  GameServerTelemetryStates::StateMajorPopupScore();
  GameServerTelemetryStates::StateBallTrails();
  GameServerTelemetryStates::StateChallengeDisplay();
  GameServerTelemetryStates::StateTableDownloaded();
  GameServerTelemetryStates::StatenumOfDownloadedTables();
  GameServerTelemetryStates::StateNoFriends();
  GameServerTelemetryStates::StateLanguage();
  GameServerTelemetryStates::StatePushNotificationEnabled();
  GameServerTelemetryStates::StatePushNotificationFirstTimeInitialized();
  GameServerTelemetryStates::StatePlayMark();
  GameServerTelemetryStates::StatePushNotificationDataVersion();
  GameServerTelemetryStates::StateFB_json();
  GameServerTelemetryStates::StateNudgeType();
  GameServerTelemetryStates::StateVibration();
  GameServerTelemetryStates::StateVibrationStrength();
  GameServerTelemetryStates::StateNewUser();
  // Parameters follow the states, through the same kind of first-call accessors. Some of them are
  // reached without the GameServerTelemetryParameters qualifier.
  GameServerTelemetryParameters::Parametergravitypitch();
  ParameterBallTrackingEnabled();
  GameServerTelemetryParameters::ParameterBT_BallTrackinEnabled();
  ParameterBallTrackingLength();
  GameServerTelemetryParameters::ParameterTestGroupName_03();
  GameServerTelemetryParameters::ParameterTestGroupName_02();
  GameServerTelemetryParameters::ParameterTestGroupName_01();
  GameServerTelemetryParameters::ParameterTestGroupName_00();
  GameServerTelemetryParameters::ParameterTestGroupName();
  GameServerTelemetryParameters::ParameterXVersion();
  GameServerTelemetryParameters::ParameterSQ_send_size_b();
  GameServerTelemetryParameters::ParameterGame_config_url();
  GameServerTelemetryParameters::ParameterResend_delay_sec();
  GameServerTelemetryParameters::ParameterForce_state_send_freq_sec();
  GameServerTelemetryParameters::ParameterSQ_packet_size_b();
  GameServerTelemetryParameters::ParameterSQ_send_timeout_sec();
  GameServerTelemetryParameters::ParameterSQ_max_queue_size_kb();
  GameServerTelemetryParameters::ParameterFPS_report_window_length();
  GameServerTelemetryParameters::ParameterPlayMark_report_window_length();
  ParameterPorszivoFactor();
  GameServerTelemetryParameters::Parametercitadel_difficulty();
  GameServerTelemetryParameters::ParameterBannerEnabled();
  GameServerTelemetryParameters::ParameterBannerID();
  GameServerTelemetryParameters::ParameterStartingPopups();
  GameServerTelemetryParameters::ParameterInstantEnterOnTouch();
  GameServerTelemetryParameters::ParameterCitadelHighlight();
  GameServerTelemetryParameters::ParameterCampaign1Start();
  GameServerTelemetryParameters::ParameterCampaign1End();
  GameServerTelemetryParameters::ParameterCampaign1ID();
  GameServerTelemetryParameters::ParameterCampaign1DialogType();
  GameServerTelemetryParameters::ParameterCampaign2Start();
  GameServerTelemetryParameters::ParameterCampaign2End();
  GameServerTelemetryParameters::ParameterCampaign2ID();
  GameServerTelemetryParameters::ParameterCampaign2DialogType();
  GameServerTelemetryParameters::ParameterCampaign3Start();
  GameServerTelemetryParameters::ParameterCampaign3End();
  GameServerTelemetryParameters::ParameterCampaign3ID();
  GameServerTelemetryParameters::ParameterCampaign3DialogType();
  GameServerTelemetryParameters::ParameterTutorialEnabled();
  GameServerTelemetryParameters::ParameterDialogType();
  GameServerTelemetryParameters::ParameterEnableTutorialSkipButton();
  GameServerTelemetryParameters::ParameterTutorialPopUp();
  GameServerTelemetryParameters::ParameterPlungerHelperAppaerTimer();
  GameServerTelemetryParameters::ParameterTP_85_BallSaveTime();
  GameServerTelemetryParameters::ParameterTP_85_Combo_Length();
  GameServerTelemetryParameters::ParameterTP_85_Alien_Target_attack_density();
  GameServerTelemetryParameters::ParameterTP_85_Alien_Target_attack_time();
  GameServerTelemetryParameters::ParameterTP_85_Stage_1();
  GameServerTelemetryParameters::ParameterTP_85_Stage_2();
  GameServerTelemetryParameters::ParameterTP_85_Stage_4();
  GameServerTelemetryParameters::ParameterTP_85_Flamed_ball_time();
  GameServerTelemetryParameters::ParameterTP_86_BallSaveTime();
  GameServerTelemetryParameters::ParameterTP_86_ComboTime();
  GameServerTelemetryParameters::ParameterTP_86_ExtraMissionTime();
  GameServerTelemetryParameters::ParameterTP_86_MultiballSaveTime();
  GameServerTelemetryParameters::ParameterTP_86_SpinsToGetRandomAward();
  GameServerTelemetryParameters::ParameterTP_87_BallSaveTime();
  GameServerTelemetryParameters::ParameterTP_87_MultiballSaveTime();
  GameServerTelemetryParameters::ParameterTP_87_Weapon();
  GameServerTelemetryParameters::ParameterTP_87_StealthKill();
  GameServerTelemetryParameters::ParameterTP_87_MedkitTimeout();
  GameServerTelemetryParameters::ParameterTP_87_NoiseMaker();
  GameServerTelemetryParameters::ParameterLogoSkippable();
  GameServerTelemetryParameters::ParameterWatchTrailerButtonBehaviour();
  GameServerTelemetryParameters::ParameterWatchTrailerButtonVisibilityTreshold();
  GameServerTelemetryParameters::ParameterEarnBoostersByAds();
  GameServerTelemetryParameters::ParameterHighScoreMultiplier();
  GameServerTelemetryParameters::ParameterTestInterval();
  GameServerTelemetryParameters::ParameterMinBeforeFallback();
  GameServerTelemetryParameters::ParameterMinToSwitchBack();
  GameServerTelemetryParameters::ParameterDataDownloadConfig_ANDROID();
  GameServerTelemetryParameters::ParameterDataDownloadConfig_AMAZON();
  GameServerTelemetryParameters::ParameterDataDownloadConfig_AMAZON_VIVUZAR();
  GameServerTelemetryParameters::ParameterDataDownloadConfig_IOS();
  GameServerTelemetryParameters::ParameterAdSystem_AMAZON();
  GameServerTelemetryParameters::ParameterAdSystem_IOS();
  GameServerTelemetryParameters::ParameterAdSystem_ANDROID();
  // From here each GetType call makes sure its event type's static object exists, in the listed
  // order.
  GameServerBT_BallTrackingEvent::GetType();
  GameServerME_IOErrorEvent::GetType();
  GameServerME_UserChangedEvent::GetType();
  GameServerME_StateLoadedEvent::GetType();
  GameServerME_SavingStateEvent::GetType();
  GameServerTimeSyncEvent::GetType();
  GameServerGameServerErrorEvent::GetType();
  GameServerGameServerConnectEvent::GetType();
  GameServerScreenOpenEvent::GetType();
  GameServerScreenOpenWithTableEvent::GetType();
  GameServerScreenOpenWithParamEvent::GetType();
  GameServerPopupScreenActivatedEvent::GetType();
  GameServerPopupScreenActivatedWithParamsEvent::GetType();
  GameServerStartOpMenuEvent::GetType();
  GameServerTableLoadedEvent::GetType();
  GameServerOpenDashBoardEvent::GetType();
  GameServerScreenOrientationEvent::GetType();
  GameServerLeaderboardFilterEvent::GetType();
  GameServerLeaderboardShownEvent::GetType();
  GameServerTableGuidePageEvent::GetType();
  GameServerGameCenterPopUpEvent::GetType();
  GameServerRateUsPopUpEvent::GetType();
  GameServerRateUsCompletedEvent::GetType();
  GameServerRateUsLaterEvent::GetType();
  GameServerRateUsNeverEvent::GetType();
  GameServerGameStartEvent::GetType();
  GameServerGameBeginEvent::GetType();
  GameServerPauseGameEvent::GetType();
  GameServerResumeGameEvent::GetType();
  GameServerRestartTableEvent::GetType();
  GameServerFPS_reportEvent::GetType();
  GameServerGameEndEvent::GetType();
  GameServerActivatedROEvent::GetType();
  GameServerExitGameSessionEvent::GetType();
  GameServerAchievementEvent::GetType();
  GameServerBaseAchievementEvent::GetType();
  GameServerOnDemandResourceDownloadStartEvent::GetType();
  GameServerOnDemandResourceDownloadCancelEvent::GetType();
  GameServerOnDemandResourceDownloadSuccessEvent::GetType();
  GameServerOnDemandResourceDownloadFailedEvent::GetType();
  GameServerViewTableFeaturesEvent::GetType();
  GameServerWatchTrailerEvent::GetType();
  GameServerTableDownloadStartEvent::GetType();
  GameServerTableDownloadFinishedEvent::GetType();
  GameServerTableDownloadFailedEvent::GetType();
  GameServerTableDownloadSkippedEvent::GetType();
  GameServerSmartTableDownloadStartEvent::GetType();
  GameServerSmartTableDownloadFinishedEvent::GetType();
  GameServerSessionEndEvent::GetType();
  GameServerSessionBeginEvent::GetType();
  GameServerPushNotificationReceivedEvent::GetType();
  GameServerGameStartedFromPushNotificationEvent::GetType();
  GameServerPushNotificationTokenReceiveFailedEvent::GetType();
  GameServerEULAAcceptEvent::GetType();
  GameServerEULARefuseEvent::GetType();
  GameServerEULAReadEvent::GetType();
  GameServerAdAvailabilityEvent::GetType();
  GameServerAdStartedEvent::GetType();
  GameServerAdFinishedEvent::GetType();
  // RegisterGameplayEventTypes is called at this point in the list, so whatever it creates comes
  // between AdFinished and BallSearch.
  RegisterGameplayEventTypes();
  GameServerBallSearchEvent::GetType();
  GameServerTutorialSkippedEvent::GetType();
  GameServerTutorialEndEvent::GetType();
  GameServerBannerClickEvent::GetType();
  GameServerBannerShowedUpEvent::GetType();
  GameServerStartPopupOpenedEvent::GetType();
  GameServerCM_MetaDownloadedEvent::GetType();
  GameServerCM_DownloadStartEvent::GetType();
  GameServerPP_AcceptedEvent::GetType();
  GameServerPP_RefusedEvent::GetType();
  GameServerCM_DownloadFinishedEvent::GetType();
  GameServerLogoEventEvent::GetType();
  // The session events' link to the game-server connection.
  RegisterGameServerSessionEvents();
}

}  // namespace PlatformLib
