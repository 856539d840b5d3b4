#include "online/records/GameServerRecords.h"

namespace PlatformLib {

ScoreboardFilterSection::ScoreboardFilterSection(const Jy::PureString& name, bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void ScoreboardFilterSection::Describe(SectionDesc& desc) {
  desc.name = "ScoreboardFilter";
  desc.version = 1;
  desc.AddProperty<EnumProperty<EnumScoreboardProperty>>(
      "PropertyID", PL_MEMBER_OFFSET(ScoreboardFilterSection, mPropertyID));
  desc.AddProperty<EnumProperty<EnumScoreboardFilterOperator>>(
      "Operator", PL_MEMBER_OFFSET(ScoreboardFilterSection, mOperator));
}

ScoreboardListRequestSection::ScoreboardListRequestSection(const Jy::PureString& name, bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void ScoreboardListRequestSection::Describe(SectionDesc& desc) {
  desc.name = "ScoreboardListRequest";
  desc.version = 1;
  desc.AddProperty<ArrayProperty<ObjectProperty<ScoreboardFilterSection>>>(
      "PropertyFilters", PL_MEMBER_OFFSET(ScoreboardListRequestSection, mPropertyFilters));
  desc.AddProperty<ArrayProperty<Int8Property>>("Order",
                                                PL_MEMBER_OFFSET(ScoreboardListRequestSection, mOrder));
  desc.AddProperty<EnumProperty<EnumScoreboardVisibility>>(
      "Visibility", PL_MEMBER_OFFSET(ScoreboardListRequestSection, mVisibility));
  desc.AddProperty<EnumProperty<EnumScoreboardType>>("Type",
                                                     PL_MEMBER_OFFSET(ScoreboardListRequestSection, mType));
  desc.AddProperty<EnumProperty<EnumScoreboardResetType>>(
      "ResetType", PL_MEMBER_OFFSET(ScoreboardListRequestSection, mResetType));
  desc.AddProperty<EnumProperty<EnumScoreboardStatusFilter>>(
      "SBStatus", PL_MEMBER_OFFSET(ScoreboardListRequestSection, mSBStatus));
}

ScoreboardResultSection::ScoreboardResultSection(const Jy::PureString& name, bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void ScoreboardResultSection::Describe(SectionDesc& desc) {
  desc.name = "ScoreboardResult";
  desc.version = 1;
  desc.AddProperty<EmbeddedArrayProperty<Int64Property, 8>>(
      "IntProperty", PL_MEMBER_OFFSET(ScoreboardResultSection, mIntProperty));
  desc.AddProperty<EmbeddedArrayProperty<ConstStringProperty2L, 4>>(
      "StrProperty", PL_MEMBER_OFFSET(ScoreboardResultSection, mStrProperty));
  desc.AddProperty<EnumProperty<EnumScoreboardVisibility>>(
      "Visibility", PL_MEMBER_OFFSET(ScoreboardResultSection, mVisibility));
  desc.AddProperty<EnumProperty<EnumScoreboardType>>("Type",
                                                     PL_MEMBER_OFFSET(ScoreboardResultSection, mType));
  desc.AddProperty<EnumProperty<EnumScoreboardResetType>>(
      "ResetType", PL_MEMBER_OFFSET(ScoreboardResultSection, mResetType));
}

ScoreboardResultListSection::ScoreboardResultListSection(const Jy::PureString& name, bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void ScoreboardResultListSection::Describe(SectionDesc& desc) {
  desc.name = "ScoreboardResultList";
  desc.version = 1;
  desc.AddProperty<ArrayProperty<ObjectProperty<ScoreboardResultSection>>>(
      "ScoreboardList", PL_MEMBER_OFFSET(ScoreboardResultListSection, mScoreboardList));
}

ScoreboardCreateRequestSection::ScoreboardCreateRequestSection(const Jy::PureString& name, bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void ScoreboardCreateRequestSection::Describe(SectionDesc& desc) {
  desc.name = "ScoreboardCreateRequest";
  desc.version = 1;
  desc.AddProperty<EmbeddedArrayProperty<Int64Property, 8>>(
      "IntProperties", PL_MEMBER_OFFSET(ScoreboardCreateRequestSection, mIntProperties));
  desc.AddProperty<EmbeddedArrayProperty<StringProperty2L, 4>>(
      "StrProperties", PL_MEMBER_OFFSET(ScoreboardCreateRequestSection, mStrProperties));
  desc.AddProperty<EnumProperty<EnumScoreboardVisibility>>(
      "Visibility", PL_MEMBER_OFFSET(ScoreboardCreateRequestSection, mVisibility));
  desc.AddProperty<EnumProperty<EnumScoreboardType>>("Type",
                                                     PL_MEMBER_OFFSET(ScoreboardCreateRequestSection, mType));
  desc.AddProperty<EnumProperty<EnumScoreboardResetType>>(
      "ResetType", PL_MEMBER_OFFSET(ScoreboardCreateRequestSection, mResetType));
}

ScoreboardCreateResponseSection::ScoreboardCreateResponseSection(const Jy::PureString& name, bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void ScoreboardCreateResponseSection::Describe(SectionDesc& desc) {
  desc.name = "ScoreboardCreateResponse";
  desc.version = 1;
}

ScoreEntrySection::ScoreEntrySection(const Jy::PureString& name, bool reset) : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void ScoreEntrySection::Describe(SectionDesc& desc) {
  desc.name = "ScoreEntry";
  desc.version = 1;
}

ScoreboardGetAllScoreResponseSection::ScoreboardGetAllScoreResponseSection(const Jy::PureString& name,
                                                                           bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void ScoreboardGetAllScoreResponseSection::Describe(SectionDesc& desc) {
  desc.name = "ScoreboardGetAllScoreResponse";
  desc.version = 1;
  desc.AddProperty<ArrayProperty<ObjectProperty<ScoreEntrySection>>>(
      "Scores", PL_MEMBER_OFFSET(ScoreboardGetAllScoreResponseSection, mScores));
}

MatchupGetUserInfoRequestSection::MatchupGetUserInfoRequestSection(const Jy::PureString& name, bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void MatchupGetUserInfoRequestSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupGetUserInfoRequest";
  desc.version = 1;
}

MatchupGetUserInfoResponseSection::MatchupGetUserInfoResponseSection(const Jy::PureString& name, bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void MatchupGetUserInfoResponseSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupGetUserInfoResponse";
  desc.version = 1;
}

MatchupStartRequestSection::MatchupStartRequestSection(const Jy::PureString& name, bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void MatchupStartRequestSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupStartRequest";
  desc.version = 1;
}

MatchupOpponentSection::MatchupOpponentSection(const Jy::PureString& name, bool reset) : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void MatchupOpponentSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupOpponent";
  desc.version = 1;
  desc.AddProperty<EnumProperty<EnumMatchupDifficulty>>(
      "Difficulty", PL_MEMBER_OFFSET(MatchupOpponentSection, mDifficulty));
}

MatchupStartResponseSection::MatchupStartResponseSection(const Jy::PureString& name, bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void MatchupStartResponseSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupStartResponse";
  desc.version = 1;
  desc.AddProperty<ArrayProperty<ObjectProperty<MatchupOpponentSection>>>(
      "Opponents", PL_MEMBER_OFFSET(MatchupStartResponseSection, mOpponents));
}

MatchupFinishRequestSection::MatchupFinishRequestSection(const Jy::PureString& name, bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void MatchupFinishRequestSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupFinishRequest";
  desc.version = 1;
  desc.AddProperty<EnumProperty<EnumMatchupDifficulty>>(
      "Difficulty", PL_MEMBER_OFFSET(MatchupFinishRequestSection, mDifficulty));
}

MatchupDetailsSection::MatchupDetailsSection(const Jy::PureString& name, bool reset) : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void MatchupDetailsSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupDetails";
  desc.version = 1;
}

MatchupFinishResponseSection::MatchupFinishResponseSection(const Jy::PureString& name, bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void MatchupFinishResponseSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupFinishResponse";
  desc.version = 1;
  desc.AddProperty<ArrayProperty<ObjectProperty<MatchupDetailsSection>>>(
      "Details", PL_MEMBER_OFFSET(MatchupFinishResponseSection, mDetails));
}

MatchupGetActiveScorePoolListRequestSection::MatchupGetActiveScorePoolListRequestSection(
    const Jy::PureString& name, bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void MatchupGetActiveScorePoolListRequestSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupGetActiveScorePoolListRequest";
  desc.version = 1;
}

MatchupGetScorePoolListRequestSection::MatchupGetScorePoolListRequestSection(const Jy::PureString& name,
                                                                             bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void MatchupGetScorePoolListRequestSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupGetScorePoolListRequest";
  desc.version = 1;
}

MatchupSeasonInfoRequestSection::MatchupSeasonInfoRequestSection(const Jy::PureString& name, bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void MatchupSeasonInfoRequestSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupSeasonInfoRequest";
  desc.version = 1;
}

MatchupSeasonInfoResponseSection::MatchupSeasonInfoResponseSection(const Jy::PureString& name, bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void MatchupSeasonInfoResponseSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupSeasonInfoResponse";
  desc.version = 1;
}

ScorePoolSection::ScorePoolSection(const Jy::PureString& name, bool reset) : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void ScorePoolSection::Describe(SectionDesc& desc) {
  desc.name = "ScorePool";
  desc.version = 1;
}

ScorePoolListSection::ScorePoolListSection(const Jy::PureString& name, bool reset) : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void ScorePoolListSection::Describe(SectionDesc& desc) {
  desc.name = "ScorePoolList";
  desc.version = 1;
  desc.AddProperty<ArrayProperty<ObjectProperty<ScorePoolSection>>>(
      "ScorePools", PL_MEMBER_OFFSET(ScorePoolListSection, mScorePools));
}

CreateNewsFeedEventSection::CreateNewsFeedEventSection(const Jy::PureString& name, bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void CreateNewsFeedEventSection::Describe(SectionDesc& desc) {
  desc.name = "CreateNewsFeedEvent";
  desc.version = 1;
}

NewsFeedEventSection::NewsFeedEventSection(const Jy::PureString& name, bool reset) : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void NewsFeedEventSection::Describe(SectionDesc& desc) {
  desc.name = "NewsFeedEvent";
  desc.version = 1;
}

NewsFeedSection::NewsFeedSection(const Jy::PureString& name, bool reset) : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void NewsFeedSection::Describe(SectionDesc& desc) {
  desc.name = "NewsFeedData";
  desc.version = 1;
  desc.AddProperty<ArrayProperty<ObjectProperty<NewsFeedEventSection>>>(
      "Events", PL_MEMBER_OFFSET(NewsFeedSection, mEvents));
}

// Registration in the order the server client lists its messages; each flag
// keeps its class's result.
bool ScoreboardFilterSection::m_ScoreboardFilterSectionRegistered = ScoreboardFilterSection::Register();
bool ScoreboardListRequestSection::m_ScoreboardListRequestSectionRegistered =
    ScoreboardListRequestSection::Register();
bool ScoreboardResultSection::m_ScoreboardResultSectionRegistered = ScoreboardResultSection::Register();
bool ScoreboardResultListSection::m_ScoreboardResultListSectionRegistered =
    ScoreboardResultListSection::Register();
bool ScoreboardCreateRequestSection::m_ScoreboardCreateRequestSectionRegistered =
    ScoreboardCreateRequestSection::Register();
bool ScoreboardCreateResponseSection::m_ScoreboardCreateResponseSectionRegistered =
    ScoreboardCreateResponseSection::Register();
bool ScoreEntrySection::m_ScoreEntrySectionRegistered = ScoreEntrySection::Register();
bool ScoreboardGetAllScoreResponseSection::m_ScoreboardGetAllScoreResponseSectionRegistered =
    ScoreboardGetAllScoreResponseSection::Register();
bool MatchupGetUserInfoRequestSection::m_MatchupGetUserInfoRequestSectionRegistered =
    MatchupGetUserInfoRequestSection::Register();
bool MatchupGetUserInfoResponseSection::m_MatchupGetUserInfoResponseSectionRegistered =
    MatchupGetUserInfoResponseSection::Register();
bool MatchupStartRequestSection::m_MatchupStartRequestSectionRegistered =
    MatchupStartRequestSection::Register();
bool MatchupOpponentSection::m_MatchupOpponentSectionRegistered = MatchupOpponentSection::Register();
bool MatchupStartResponseSection::m_MatchupStartResponseSectionRegistered =
    MatchupStartResponseSection::Register();
bool MatchupFinishRequestSection::m_MatchupFinishRequestSectionRegistered =
    MatchupFinishRequestSection::Register();
bool MatchupDetailsSection::m_MatchupDetailsSectionRegistered = MatchupDetailsSection::Register();
bool MatchupFinishResponseSection::m_MatchupFinishResponseSectionRegistered =
    MatchupFinishResponseSection::Register();
bool MatchupGetActiveScorePoolListRequestSection::m_MatchupGetActiveScorePoolListRequestSectionRegistered =
    MatchupGetActiveScorePoolListRequestSection::Register();
bool MatchupGetScorePoolListRequestSection::m_MatchupGetScorePoolListRequestSectionRegistered =
    MatchupGetScorePoolListRequestSection::Register();
bool MatchupSeasonInfoRequestSection::m_MatchupSeasonInfoRequestSectionRegistered =
    MatchupSeasonInfoRequestSection::Register();
bool MatchupSeasonInfoResponseSection::m_MatchupSeasonInfoResponseSectionRegistered =
    MatchupSeasonInfoResponseSection::Register();
bool ScorePoolSection::m_ScorePoolSectionRegistered = ScorePoolSection::Register();
bool ScorePoolListSection::m_ScorePoolListSectionRegistered = ScorePoolListSection::Register();
bool CreateNewsFeedEventSection::m_CreateNewsFeedEventSectionRegistered =
    CreateNewsFeedEventSection::Register();
bool NewsFeedEventSection::m_NewsFeedEventSectionRegistered = NewsFeedEventSection::Register();
bool NewsFeedSection::m_NewsFeedSectionRegistered = NewsFeedSection::Register();

bool GameServerRecordsRegistered() {
  return ScoreboardFilterSection::m_ScoreboardFilterSectionRegistered &&
         ScoreboardListRequestSection::m_ScoreboardListRequestSectionRegistered &&
         ScoreboardResultSection::m_ScoreboardResultSectionRegistered &&
         ScoreboardResultListSection::m_ScoreboardResultListSectionRegistered &&
         ScoreboardCreateRequestSection::m_ScoreboardCreateRequestSectionRegistered &&
         ScoreboardCreateResponseSection::m_ScoreboardCreateResponseSectionRegistered &&
         ScoreEntrySection::m_ScoreEntrySectionRegistered &&
         ScoreboardGetAllScoreResponseSection::m_ScoreboardGetAllScoreResponseSectionRegistered &&
         MatchupGetUserInfoRequestSection::m_MatchupGetUserInfoRequestSectionRegistered &&
         MatchupGetUserInfoResponseSection::m_MatchupGetUserInfoResponseSectionRegistered &&
         MatchupStartRequestSection::m_MatchupStartRequestSectionRegistered &&
         MatchupOpponentSection::m_MatchupOpponentSectionRegistered &&
         MatchupStartResponseSection::m_MatchupStartResponseSectionRegistered &&
         MatchupFinishRequestSection::m_MatchupFinishRequestSectionRegistered &&
         MatchupDetailsSection::m_MatchupDetailsSectionRegistered &&
         MatchupFinishResponseSection::m_MatchupFinishResponseSectionRegistered &&
         MatchupGetActiveScorePoolListRequestSection::
             m_MatchupGetActiveScorePoolListRequestSectionRegistered &&
         MatchupGetScorePoolListRequestSection::m_MatchupGetScorePoolListRequestSectionRegistered &&
         MatchupSeasonInfoRequestSection::m_MatchupSeasonInfoRequestSectionRegistered &&
         MatchupSeasonInfoResponseSection::m_MatchupSeasonInfoResponseSectionRegistered &&
         ScorePoolSection::m_ScorePoolSectionRegistered &&
         ScorePoolListSection::m_ScorePoolListSectionRegistered &&
         CreateNewsFeedEventSection::m_CreateNewsFeedEventSectionRegistered &&
         NewsFeedEventSection::m_NewsFeedEventSectionRegistered &&
         NewsFeedSection::m_NewsFeedSectionRegistered;
}

}  // namespace PlatformLib
