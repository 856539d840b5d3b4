/*
 * Describes every scoreboard, matchup, score-pool and news-feed record the game server exchanges,
 * so the generic section code can build, reset and fill them by name. Each class gets its
 * constructor from PL_RECORD_CONSTRUCTOR and a Describe that sets the record's name and version 1.
 * Describe then adds one property per field, bound to the member's offset and the class's Set/Get
 * pair, in the order the lines appear. Records that hold other records use ArrayProperty of
 * ObjectProperty over sections described in this file. During static initialisation each class
 * calls Register, and GameServerRecordsRegistered ANDs the 25 stored results.
 */
#include "online/records/GameServerRecords.h"

#include <limits>

#include "jy/core/Time.h"

namespace PlatformLib {

namespace {

using IntValues8Kind = EmbeddedArrayProperty<Int64Property, 8>;
using TextViews4Kind = EmbeddedArrayProperty<ConstStringProperty2L, 4>;
using OwnedTexts4Kind = EmbeddedArrayProperty<StringProperty2L, 4>;

// This is the Priority default of list requests, results and create requests alike, so a request
// that never sets Priority carries 1000000.
constexpr std::uint32_t kDefaultPriority = 1000000;
// The value is -2147483648, the smallest int32. ScoreEntry's ScoreGroup starts here rather than at
// 0, so a group set to 0 stays different from the default.
constexpr std::int32_t kNoScoreGroup = std::numeric_limits<std::int32_t>::min();
// An empty text rather than the null one: a default that was set.
const Jy::ConstString kEmptyText("", 0);

// The date-time defaults: the UTC time at which a class's description is
// built, once, at the registry's first use; every record of the class shares it.
DateTime BuildTime() {
  DateTime now;
  // setToUtcTime fills a BigTime with the current UTC time, and FromJyTime converts it into the
  // DateTime form that the date properties take as a default.
  now.FromJyTime(Jy::BigTime().setToUtcTime());
  return now;
}

}  // namespace

// Name, reset to the defaults when asked, then Initialize.
#define PL_RECORD_CONSTRUCTOR(Class)                                          \
  Class::Class(const Jy::PureString& name, bool reset) : SectionClass(name) { \
    if (reset) Reset();                                                       \
    Initialize();                                                             \
  }

// The field's descriptor, bound to its member and its Set/Get pair.
#define PL_RECORD_PROPERTY(Class, Kind, Name)                                     \
  desc.AddProperty<Kind>(#Name, PL_MEMBER_OFFSET(Class, m##Name),                 \
                         &BoundSetter<Class, Kind::ValueType, &Class::Set##Name>, \
                         &BoundRefGetter<Class, Kind::ValueType, &Class::Get##Name>)

// Expands to ScoreboardFilterSection(name, reset). With reset false, Reset is skipped and only
// Initialize runs.
PL_RECORD_CONSTRUCTOR(ScoreboardFilterSection)

void ScoreboardFilterSection::Describe(SectionDesc& desc) {
  // desc.name is the record's name for the section code, separate from the C++ class name. Most
  // names drop the Section suffix, but NewsFeedSection below is named NewsFeedData.
  desc.name = "ScoreboardFilter";
  desc.version = 1;
  // A filter left at its defaults tests Type (4) with Equal against an empty Parameter.
  PL_RECORD_PROPERTY(ScoreboardFilterSection, EnumProperty<EnumScoreboardProperty>, PropertyID)
      .SetDefault(eScoreboardPropertyType);
  PL_RECORD_PROPERTY(ScoreboardFilterSection, EnumProperty<EnumScoreboardFilterOperator>, Operator)
      .SetDefault(eScoreboardFilterOperatorEqual);
  // Parameter uses the 2L string kind, as do the news-feed Parameters fields. Most other texts in
  // this file use 1L.
  PL_RECORD_PROPERTY(ScoreboardFilterSection, ConstStringProperty2L, Parameter).SetDefault(kEmptyText);
}

PL_RECORD_CONSTRUCTOR(ScoreboardListRequestSection)

void ScoreboardListRequestSection::Describe(SectionDesc& desc) {
  desc.name = "ScoreboardListRequest";
  desc.version = 1;
  // BuildTime is called once per Describe, and the one result serves every date field of the
  // class. So From and To start equal, at the moment the class was described.
  const DateTime built = BuildTime();
  // Fields without SetDefault, such as OwnerID, Filter, Offset and Limit, take whatever their
  // property kind's own default is.
  PL_RECORD_PROPERTY(ScoreboardListRequestSection, UInt64Property, OwnerID);
  PL_RECORD_PROPERTY(ScoreboardListRequestSection, EnumProperty<EnumScoreboardVisibility>, Visibility)
      .SetDefault(eScoreboardVisibilityPublic);
  PL_RECORD_PROPERTY(ScoreboardListRequestSection, EnumProperty<EnumScoreboardType>, Type)
      .SetDefault(eScoreboardTypeHighest);
  PL_RECORD_PROPERTY(ScoreboardListRequestSection, EnumProperty<EnumScoreboardResetType>, ResetType)
      .SetDefault(eScoreboardResetTypePermanent);
  // The default filter is Active alone (bit 2). A caller that also wants upcoming boards sets
  // ActiveOrUpcoming, 6 = 2|4.
  PL_RECORD_PROPERTY(ScoreboardListRequestSection, EnumProperty<EnumScoreboardStatusFilter>, SBStatus)
      .SetDefault(eScoreboardStatusFilterActive);
  PL_RECORD_PROPERTY(ScoreboardListRequestSection, DateTimeProperty, From).SetDefault(built);
  PL_RECORD_PROPERTY(ScoreboardListRequestSection, DateTimeProperty, To).SetDefault(built);
  PL_RECORD_PROPERTY(ScoreboardListRequestSection, UInt32Property, Priority).SetDefault(kDefaultPriority);
  PL_RECORD_PROPERTY(ScoreboardListRequestSection, UInt8Property, Filter);
  // Each element is a ScoreboardFilterSection, which is described and registered earlier in this
  // file.
  PL_RECORD_PROPERTY(ScoreboardListRequestSection, ArrayProperty<ObjectProperty<ScoreboardFilterSection>>,
                     PropertyFilters);
  PL_RECORD_PROPERTY(ScoreboardListRequestSection, ArrayProperty<Int8Property>, Order);
  // Offset and Limit are 16-bit unsigned, so neither can exceed 65535.
  PL_RECORD_PROPERTY(ScoreboardListRequestSection, UInt16Property, Offset);
  PL_RECORD_PROPERTY(ScoreboardListRequestSection, UInt16Property, Limit);
}

// Builds the record for one scoreboard. ScoreboardResultListSection holds these in an array.
PL_RECORD_CONSTRUCTOR(ScoreboardResultSection)

void ScoreboardResultSection::Describe(SectionDesc& desc) {
  desc.name = "ScoreboardResult";
  desc.version = 1;
  const DateTime built = BuildTime();
  PL_RECORD_PROPERTY(ScoreboardResultSection, UInt32Property, ScoreboardID);
  PL_RECORD_PROPERTY(ScoreboardResultSection, ConstStringProperty1L, ScoreboardName).SetDefault(kEmptyText);
  PL_RECORD_PROPERTY(ScoreboardResultSection, UInt64Property, OwnerID);
  PL_RECORD_PROPERTY(ScoreboardResultSection, ConstStringProperty1L, OwnerName).SetDefault(kEmptyText);
  PL_RECORD_PROPERTY(ScoreboardResultSection, ConstStringProperty1L, Creator).SetDefault(kEmptyText);
  PL_RECORD_PROPERTY(ScoreboardResultSection, EnumProperty<EnumScoreboardVisibility>, Visibility)
      .SetDefault(eScoreboardVisibilityPublic);
  PL_RECORD_PROPERTY(ScoreboardResultSection, EnumProperty<EnumScoreboardType>, Type)
      .SetDefault(eScoreboardTypeHighest);
  PL_RECORD_PROPERTY(ScoreboardResultSection, EnumProperty<EnumScoreboardResetType>, ResetType)
      .SetDefault(eScoreboardResetTypePermanent);
  PL_RECORD_PROPERTY(ScoreboardResultSection, ConstStringProperty1L, ResetInterval).SetDefault(kEmptyText);
  PL_RECORD_PROPERTY(ScoreboardResultSection, DateTimeProperty, NextResetDate).SetDefault(built);
  PL_RECORD_PROPERTY(ScoreboardResultSection, DateTimeProperty, ValidFrom).SetDefault(built);
  PL_RECORD_PROPERTY(ScoreboardResultSection, DateTimeProperty, ValidTo).SetDefault(built);
  PL_RECORD_PROPERTY(ScoreboardResultSection, UInt32Property, Priority).SetDefault(kDefaultPriority);
  // Eight Int64 values sit in a fixed-size embedded array, and StrProperty below holds four texts.
  // The filter enum has the same counts: IntProperty0..7 and StrProperty0..3.
  PL_RECORD_PROPERTY(ScoreboardResultSection, IntValues8Kind, IntProperty);
  // The result holds its four texts in the ConstStringProperty2L kind, while the create request's
  // StrProperties uses the StringProperty2L kind.
  PL_RECORD_PROPERTY(ScoreboardResultSection, TextViews4Kind, StrProperty);
  // Size is 32-bit here, while the list's TotalSize below is 16-bit.
  PL_RECORD_PROPERTY(ScoreboardResultSection, UInt32Property, Size);
  PL_RECORD_PROPERTY(ScoreboardResultSection, UInt32Property, Season);
  PL_RECORD_PROPERTY(ScoreboardResultSection, UInt64Property, TopUserID);
  PL_RECORD_PROPERTY(ScoreboardResultSection, ConstStringProperty1L, TopUserName).SetDefault(kEmptyText);
  // TopUserScore and UserScore are signed 64-bit, unlike ScoreEntry's Score, which is unsigned.
  PL_RECORD_PROPERTY(ScoreboardResultSection, Int64Property, TopUserScore);
  PL_RECORD_PROPERTY(ScoreboardResultSection, UInt32Property, UserRank);
  PL_RECORD_PROPERTY(ScoreboardResultSection, Int64Property, UserScore);
}

PL_RECORD_CONSTRUCTOR(ScoreboardResultListSection)

void ScoreboardResultListSection::Describe(SectionDesc& desc) {
  desc.name = "ScoreboardResultList";
  desc.version = 1;
  // TotalSize is 16-bit unsigned, so it can report at most 65535 boards, whatever the length of
  // ScoreboardList.
  PL_RECORD_PROPERTY(ScoreboardResultListSection, UInt16Property, TotalSize);
  PL_RECORD_PROPERTY(ScoreboardResultListSection, ArrayProperty<ObjectProperty<ScoreboardResultSection>>,
                     ScoreboardList);
}

// Carries the same settings as a ScoreboardResult, minus the ID, owner, ranking and top-user
// fields. Its defaults match the result's: Highest, Permanent, Public and kDefaultPriority.
PL_RECORD_CONSTRUCTOR(ScoreboardCreateRequestSection)

void ScoreboardCreateRequestSection::Describe(SectionDesc& desc) {
  desc.name = "ScoreboardCreateRequest";
  desc.version = 1;
  const DateTime built = BuildTime();
  PL_RECORD_PROPERTY(ScoreboardCreateRequestSection, ConstStringProperty1L, Name).SetDefault(kEmptyText);
  PL_RECORD_PROPERTY(ScoreboardCreateRequestSection, EnumProperty<EnumScoreboardVisibility>, Visibility)
      .SetDefault(eScoreboardVisibilityPublic);
  PL_RECORD_PROPERTY(ScoreboardCreateRequestSection, EnumProperty<EnumScoreboardType>, Type)
      .SetDefault(eScoreboardTypeHighest);
  PL_RECORD_PROPERTY(ScoreboardCreateRequestSection, EnumProperty<EnumScoreboardResetType>, ResetType)
      .SetDefault(eScoreboardResetTypePermanent);
  PL_RECORD_PROPERTY(ScoreboardCreateRequestSection, ConstStringProperty1L, ResetInterval)
      .SetDefault(kEmptyText);
  PL_RECORD_PROPERTY(ScoreboardCreateRequestSection, DateTimeProperty, NextResetDate).SetDefault(built);
  PL_RECORD_PROPERTY(ScoreboardCreateRequestSection, DateTimeProperty, ValidFrom).SetDefault(built);
  PL_RECORD_PROPERTY(ScoreboardCreateRequestSection, DateTimeProperty, ValidTo).SetDefault(built);
  PL_RECORD_PROPERTY(ScoreboardCreateRequestSection, UInt32Property, Priority).SetDefault(kDefaultPriority);
  // The macro pastes the name into mIntProperties, SetIntProperties and GetIntProperties, so this
  // class uses the plural names, unlike the result's IntProperty and StrProperty.
  PL_RECORD_PROPERTY(ScoreboardCreateRequestSection, IntValues8Kind, IntProperties);
  PL_RECORD_PROPERTY(ScoreboardCreateRequestSection, OwnedTexts4Kind, StrProperties);
}

PL_RECORD_CONSTRUCTOR(ScoreboardCreateResponseSection)

void ScoreboardCreateResponseSection::Describe(SectionDesc& desc) {
  desc.name = "ScoreboardCreateResponse";
  desc.version = 1;
  // The response holds only the new board's ID, in the same 32-bit form as ScoreboardResult's
  // ScoreboardID.
  PL_RECORD_PROPERTY(ScoreboardCreateResponseSection, UInt32Property, ScoreboardID);
}

PL_RECORD_CONSTRUCTOR(ScoreEntrySection)

void ScoreEntrySection::Describe(SectionDesc& desc) {
  desc.name = "ScoreEntry";
  desc.version = 1;
  PL_RECORD_PROPERTY(ScoreEntrySection, UInt32Property, ScoreboardID);
  PL_RECORD_PROPERTY(ScoreEntrySection, UInt32Property, Rank);
  // Score is unsigned 64-bit, so this field cannot carry a negative score.
  PL_RECORD_PROPERTY(ScoreEntrySection, UInt64Property, Score);
  // ScoreGroup is signed 32-bit and defaults to kNoScoreGroup instead of 0.
  PL_RECORD_PROPERTY(ScoreEntrySection, Int32Property, ScoreGroup).SetDefault(kNoScoreGroup);
  // Data uses DataProperty, the same kind as MatchupGetUserInfoResponse's Data. The matchup start
  // and finish responses hold Data as text instead.
  PL_RECORD_PROPERTY(ScoreEntrySection, DataProperty, Data);
}

PL_RECORD_CONSTRUCTOR(ScoreboardGetAllScoreResponseSection)

void ScoreboardGetAllScoreResponseSection::Describe(SectionDesc& desc) {
  desc.name = "ScoreboardGetAllScoreResponse";
  desc.version = 1;
  // Each element is a ScoreEntrySection, which is registered before this class.
  PL_RECORD_PROPERTY(ScoreboardGetAllScoreResponseSection, ArrayProperty<ObjectProperty<ScoreEntrySection>>,
                     Scores);
}

PL_RECORD_CONSTRUCTOR(MatchupGetUserInfoRequestSection)

void MatchupGetUserInfoRequestSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupGetUserInfoRequest";
  desc.version = 1;
  PL_RECORD_PROPERTY(MatchupGetUserInfoRequestSection, ConstStringProperty1L, MatchupID)
      .SetDefault(kEmptyText);
}

PL_RECORD_CONSTRUCTOR(MatchupGetUserInfoResponseSection)

void MatchupGetUserInfoResponseSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupGetUserInfoResponse";
  desc.version = 1;
  const DateTime built = BuildTime();
  PL_RECORD_PROPERTY(MatchupGetUserInfoResponseSection, UInt8Property, Level);
  PL_RECORD_PROPERTY(MatchupGetUserInfoResponseSection, UInt8Property, MaxLevel);
  // ScoreboardID is 16-bit here but 32-bit in ScoreboardResult and ScoreEntry. An ID above 65535
  // does not fit this field.
  PL_RECORD_PROPERTY(MatchupGetUserInfoResponseSection, UInt16Property, ScoreboardID);
  PL_RECORD_PROPERTY(MatchupGetUserInfoResponseSection, UInt32Property, Points);
  PL_RECORD_PROPERTY(MatchupGetUserInfoResponseSection, UInt32Property, Rank);
  PL_RECORD_PROPERTY(MatchupGetUserInfoResponseSection, DataProperty, Data);
  PL_RECORD_PROPERTY(MatchupGetUserInfoResponseSection, UInt32Property, ScoreboardGroupSize);
  PL_RECORD_PROPERTY(MatchupGetUserInfoResponseSection, UInt32Property, Season);
  // NextResetDate starts at the build time, as in every other record with a date field.
  PL_RECORD_PROPERTY(MatchupGetUserInfoResponseSection, DateTimeProperty, NextResetDate).SetDefault(built);
  PL_RECORD_PROPERTY(MatchupGetUserInfoResponseSection, UInt16Property, RisePercent);
  PL_RECORD_PROPERTY(MatchupGetUserInfoResponseSection, UInt16Property, FallPercent);
}

PL_RECORD_CONSTRUCTOR(MatchupStartRequestSection)

void MatchupStartRequestSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupStartRequest";
  desc.version = 1;
  PL_RECORD_PROPERTY(MatchupStartRequestSection, ConstStringProperty1L, PoolID).SetDefault(kEmptyText);
}

PL_RECORD_CONSTRUCTOR(MatchupOpponentSection)

void MatchupOpponentSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupOpponent";
  desc.version = 1;
  // Each opponent's Difficulty defaults to Normal (1), not to the zero value Easy.
  PL_RECORD_PROPERTY(MatchupOpponentSection, EnumProperty<EnumMatchupDifficulty>, Difficulty)
      .SetDefault(eMatchupDifficultyNormal);
  PL_RECORD_PROPERTY(MatchupOpponentSection, UInt64Property, ID);
  PL_RECORD_PROPERTY(MatchupOpponentSection, ConstStringProperty1L, Name).SetDefault(kEmptyText);
  PL_RECORD_PROPERTY(MatchupOpponentSection, Int64Property, Score);
}

PL_RECORD_CONSTRUCTOR(MatchupStartResponseSection)

void MatchupStartResponseSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupStartResponse";
  desc.version = 1;
  PL_RECORD_PROPERTY(MatchupStartResponseSection, UInt8Property, Level);
  PL_RECORD_PROPERTY(MatchupStartResponseSection, UInt8Property, MaxLevel);
  PL_RECORD_PROPERTY(MatchupStartResponseSection, UInt32Property, Points);
  // Data is a 1L text here, as in MatchupFinishResponse, but a DataProperty in
  // MatchupGetUserInfoResponse.
  PL_RECORD_PROPERTY(MatchupStartResponseSection, ConstStringProperty1L, Data).SetDefault(kEmptyText);
  PL_RECORD_PROPERTY(MatchupStartResponseSection, UInt32Property, Season);
  PL_RECORD_PROPERTY(MatchupStartResponseSection, UInt16Property, RisePercent);
  PL_RECORD_PROPERTY(MatchupStartResponseSection, UInt16Property, FallPercent);
  // Each element is a MatchupOpponentSection, which is registered before this class.
  PL_RECORD_PROPERTY(MatchupStartResponseSection, ArrayProperty<ObjectProperty<MatchupOpponentSection>>,
                     Opponents);
}

PL_RECORD_CONSTRUCTOR(MatchupFinishRequestSection)

void MatchupFinishRequestSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupFinishRequest";
  desc.version = 1;
  PL_RECORD_PROPERTY(MatchupFinishRequestSection, ConstStringProperty1L, PoolID).SetDefault(kEmptyText);
  // Both scores are signed 64-bit, matching MatchupOpponent's Score rather than ScoreEntry's
  // unsigned Score.
  PL_RECORD_PROPERTY(MatchupFinishRequestSection, Int64Property, OpponentScore);
  PL_RECORD_PROPERTY(MatchupFinishRequestSection, Int64Property, UserScore);
  PL_RECORD_PROPERTY(MatchupFinishRequestSection, EnumProperty<EnumMatchupDifficulty>, Difficulty)
      .SetDefault(eMatchupDifficultyNormal);
  // Season is unsigned 32-bit here, while MatchupSeasonInfoResponse holds it as Int32.
  PL_RECORD_PROPERTY(MatchupFinishRequestSection, UInt32Property, Season);
}

PL_RECORD_CONSTRUCTOR(MatchupDetailsSection)

void MatchupDetailsSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupDetails";
  desc.version = 1;
  PL_RECORD_PROPERTY(MatchupDetailsSection, ConstStringProperty1L, NameKey).SetDefault(kEmptyText);
  PL_RECORD_PROPERTY(MatchupDetailsSection, ConstStringProperty1L, ValueKey).SetDefault(kEmptyText);
  // Value is the only float field in these records.
  PL_RECORD_PROPERTY(MatchupDetailsSection, Float32BEProperty, Value);
}

PL_RECORD_CONSTRUCTOR(MatchupFinishResponseSection)

void MatchupFinishResponseSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupFinishResponse";
  desc.version = 1;
  PL_RECORD_PROPERTY(MatchupFinishResponseSection, UInt8Property, Level);
  PL_RECORD_PROPERTY(MatchupFinishResponseSection, UInt32Property, Points);
  // LevelGained and PointsGained are unsigned, so these fields cannot carry a negative change.
  PL_RECORD_PROPERTY(MatchupFinishResponseSection, UInt8Property, LevelGained);
  PL_RECORD_PROPERTY(MatchupFinishResponseSection, UInt32Property, PointsGained);
  PL_RECORD_PROPERTY(MatchupFinishResponseSection, UInt32Property, NewRank);
  PL_RECORD_PROPERTY(MatchupFinishResponseSection, UInt32Property, ScoreboardSize);
  PL_RECORD_PROPERTY(MatchupFinishResponseSection, ConstStringProperty1L, Data).SetDefault(kEmptyText);
  // Each element is a MatchupDetailsSection, with a name key, a value key and a float Value.
  PL_RECORD_PROPERTY(MatchupFinishResponseSection, ArrayProperty<ObjectProperty<MatchupDetailsSection>>,
                     Details);
}

// This request and the two below each hold only a MatchupID text, but each is a distinct record
// with its own name.
PL_RECORD_CONSTRUCTOR(MatchupGetActiveScorePoolListRequestSection)

void MatchupGetActiveScorePoolListRequestSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupGetActiveScorePoolListRequest";
  desc.version = 1;
  PL_RECORD_PROPERTY(MatchupGetActiveScorePoolListRequestSection, ConstStringProperty1L, MatchupID)
      .SetDefault(kEmptyText);
}

PL_RECORD_CONSTRUCTOR(MatchupGetScorePoolListRequestSection)

void MatchupGetScorePoolListRequestSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupGetScorePoolListRequest";
  desc.version = 1;
  PL_RECORD_PROPERTY(MatchupGetScorePoolListRequestSection, ConstStringProperty1L, MatchupID)
      .SetDefault(kEmptyText);
}

PL_RECORD_CONSTRUCTOR(MatchupSeasonInfoRequestSection)

void MatchupSeasonInfoRequestSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupSeasonInfoRequest";
  desc.version = 1;
  PL_RECORD_PROPERTY(MatchupSeasonInfoRequestSection, ConstStringProperty1L, MatchupID)
      .SetDefault(kEmptyText);
}

PL_RECORD_CONSTRUCTOR(MatchupSeasonInfoResponseSection)

void MatchupSeasonInfoResponseSection::Describe(SectionDesc& desc) {
  desc.name = "MatchupSeasonInfoResponse";
  desc.version = 1;
  const DateTime built = BuildTime();
  // Season is signed 32-bit here, unlike the unsigned Season of the scoreboard and matchup records
  // above.
  PL_RECORD_PROPERTY(MatchupSeasonInfoResponseSection, Int32Property, Season);
  PL_RECORD_PROPERTY(MatchupSeasonInfoResponseSection, DateTimeProperty, NextResetDate).SetDefault(built);
}

PL_RECORD_CONSTRUCTOR(ScorePoolSection)

void ScorePoolSection::Describe(SectionDesc& desc) {
  desc.name = "ScorePool";
  desc.version = 1;
  PL_RECORD_PROPERTY(ScorePoolSection, ConstStringProperty1L, Name).SetDefault(kEmptyText);
  PL_RECORD_PROPERTY(ScorePoolSection, ConstStringProperty1L, Description).SetDefault(kEmptyText);
  // Active has no SetDefault, so it takes BoolProperty's own default.
  PL_RECORD_PROPERTY(ScorePoolSection, BoolProperty, Active);
}

PL_RECORD_CONSTRUCTOR(ScorePoolListSection)

void ScorePoolListSection::Describe(SectionDesc& desc) {
  desc.name = "ScorePoolList";
  desc.version = 1;
  const DateTime built = BuildTime();
  PL_RECORD_PROPERTY(ScorePoolListSection, DateTimeProperty, NextResetDate).SetDefault(built);
  PL_RECORD_PROPERTY(ScorePoolListSection, DateTimeProperty, ValidFrom).SetDefault(built);
  PL_RECORD_PROPERTY(ScorePoolListSection, DateTimeProperty, ValidTo).SetDefault(built);
  // Each element is a ScorePoolSection, which is registered just before this class.
  PL_RECORD_PROPERTY(ScorePoolListSection, ArrayProperty<ObjectProperty<ScorePoolSection>>, ScorePools);
}

PL_RECORD_CONSTRUCTOR(CreateNewsFeedEventSection)

void CreateNewsFeedEventSection::Describe(SectionDesc& desc) {
  desc.name = "CreateNewsFeedEvent";
  desc.version = 1;
  PL_RECORD_PROPERTY(CreateNewsFeedEventSection, ConstStringProperty1L, EventName).SetDefault(kEmptyText);
  // Parameters is a 2L text, unlike the 1L EventName, as in NewsFeedEvent below.
  PL_RECORD_PROPERTY(CreateNewsFeedEventSection, ConstStringProperty2L, Parameters).SetDefault(kEmptyText);
}

PL_RECORD_CONSTRUCTOR(NewsFeedEventSection)

void NewsFeedEventSection::Describe(SectionDesc& desc) {
  desc.name = "NewsFeedEvent";
  desc.version = 1;
  const DateTime built = BuildTime();
  PL_RECORD_PROPERTY(NewsFeedEventSection, UInt64Property, SenderID);
  PL_RECORD_PROPERTY(NewsFeedEventSection, ConstStringProperty1L, SenderName).SetDefault(kEmptyText);
  PL_RECORD_PROPERTY(NewsFeedEventSection, ConstStringProperty1L, EventName).SetDefault(kEmptyText);
  PL_RECORD_PROPERTY(NewsFeedEventSection, ConstStringProperty2L, Parameters).SetDefault(kEmptyText);
  // ExpirationDate defaults to the time this class was described, not to a time in the future.
  PL_RECORD_PROPERTY(NewsFeedEventSection, DateTimeProperty, ExpirationDate).SetDefault(built);
}

PL_RECORD_CONSTRUCTOR(NewsFeedSection)

void NewsFeedSection::Describe(SectionDesc& desc) {
  // The record name is NewsFeedData, the one name in this file that does not follow its class
  // name.
  desc.name = "NewsFeedData";
  desc.version = 1;
  PL_RECORD_PROPERTY(NewsFeedSection, ArrayProperty<ObjectProperty<NewsFeedEventSection>>, Events);
}

#undef PL_RECORD_PROPERTY
#undef PL_RECORD_CONSTRUCTOR

// Registration in the order the server lists its messages; each flag keeps
// its class's result.
bool ScoreboardFilterSection::m_ScoreboardFilterSectionRegistered = ScoreboardFilterSection::Register();
// These are static members of non-template classes in one file, so they initialise in the order
// written. Each section held in another's array is registered before that other section.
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

// The flags are zero, so false, until their initialisers run. Call this after static
// initialisation, not from another file's static initialiser.
bool GameServerRecordsRegistered() {
  // The && chain stops at the first class that failed. The result is true only if all 25
  // registrations succeeded, and it does not say which one failed.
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
