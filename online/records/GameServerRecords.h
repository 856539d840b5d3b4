/*
 * Declares the message records exchanged with the game server for scoreboards, matchups, score
 * pools and news feeds. Each record derives from SectionClass over itself and has a static
 * Describe and a static registration flag. PL_RECORD_FIELD generates the members and their Set/Get
 * pairs, and is undefined at the end so the name does not leak to includers. List records nest
 * their element records through Jy::DynamicArray: filters inside the list request, results inside
 * the result list, and score entries, opponents, details, pools and feed events inside their
 * responses.
 */
#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/containers/EmbeddedArray.h"
#include "jy/core/String.h"
#include "online/records/GameServerEnums.h"
#include "platformlib/core/DateTime.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/records/CompositeProperties.h"
#include "platformlib/records/EnumProperty.h"
#include "platformlib/records/ScalarProperties.h"
#include "platformlib/records/Section.h"

// The records of the game server's scoreboard, matchup, score-pool and
// news-feed messages. Each registers at start-up under its name so that
// anything creating records by name (the config-text serializer among them)
// can make and fill it; its fields, in declaration order, are its binary form
// after the version byte and its config text.
//
// Texts of the 1L and 2L view kinds refer to the bytes they were read from or
// to the caller's text they were set from, which must outlive the record;
// the 4 texts of a create request are owned copies.

// One field of a message record: the member and its Set/Get pair. The setter
// replaces the value by a copy (an array by copies of the given elements).
#define PL_RECORD_FIELD(Type, Name)                      \
 public:                                                 \
  void Set##Name(const Type& value) { m##Name = value; } \
  const Type& Get##Name() const { return m##Name; }      \
                                                         \
 private:                                                \
  Type m##Name{};

namespace PlatformLib {

// The fixed-capacity fields: at most 8 numbers and 4 texts.
using IntValues8 = Jy::EmbeddedFenceArray<std::int64_t, 8>;
using TextViews4 = Jy::EmbeddedFenceArray<Jy::ConstString, 4>;
using OwnedTexts4 = Jy::EmbeddedFenceArray<Jy::String, 4>;

// One filter condition of a scoreboard list request: a property, an operator and a text parameter.
// Instances live in ScoreboardListRequestSection's PropertyFilters, which is why the constructor
// doubles as the default constructor.
class ScoreboardFilterSection : public SectionClass<ScoreboardFilterSection> {
 public:
  // Also the default constructor the arrays use; the copy is member by member.
  explicit ScoreboardFilterSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  // Static, so it is called on the class rather than on an instance; it receives the descriptor to
  // fill for this record kind.
  static void Describe(SectionDesc& desc);
  // A static member, so there is one flag per record class, shared by every instance of it.
  static bool m_ScoreboardFilterSectionRegistered;

  // Declaration order is the serialized order, so inserting a field here shifts the encoding of
  // every field after it, in the binary form and in the config text.
  PL_RECORD_FIELD(eScoreboardProperty, PropertyID)
  PL_RECORD_FIELD(eScoreboardFilterOperator, Operator)
  PL_RECORD_FIELD(Jy::ConstString, Parameter)
};

// A paged query for scoreboards, filtered by owner, visibility, type, reset type and status,
// within a From/To date window, and narrowed further by the property filters.
class ScoreboardListRequestSection : public SectionClass<ScoreboardListRequestSection> {
 public:
  // Explicit, so a string (or anything converting to Jy::PureString) is never silently turned into
  // a record; the name defaults to empty and reset to true.
  explicit ScoreboardListRequestSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_ScoreboardListRequestSectionRegistered;

  // Offset and Limit are 16-bit, so a page can start at most at entry 65535 and ask for at most
  // 65535 entries. Order is a separate array of signed bytes, not tied by the type to the filters'
  // count.
  PL_RECORD_FIELD(std::uint64_t, OwnerID)
  PL_RECORD_FIELD(eScoreboardVisibility, Visibility)
  PL_RECORD_FIELD(eScoreboardType, Type)
  PL_RECORD_FIELD(eScoreboardResetType, ResetType)
  PL_RECORD_FIELD(eScoreboardStatusFilter, SBStatus)
  PL_RECORD_FIELD(DateTime, From)
  PL_RECORD_FIELD(DateTime, To)
  PL_RECORD_FIELD(std::uint32_t, Priority)
  PL_RECORD_FIELD(std::uint8_t, Filter)
  PL_RECORD_FIELD(Jy::DynamicArray<ScoreboardFilterSection>, PropertyFilters)
  PL_RECORD_FIELD(Jy::DynamicArray<std::int8_t>, Order)
  PL_RECORD_FIELD(std::uint16_t, Offset)
  PL_RECORD_FIELD(std::uint16_t, Limit)
};

// One scoreboard in a list response, with its settings, up to 8 integer and 4 text properties, the
// top user and the asking user's rank and score.
class ScoreboardResultSection : public SectionClass<ScoreboardResultSection> {
 public:
  // Also the default constructor the arrays use; the copy is member by member.
  explicit ScoreboardResultSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_ScoreboardResultSectionRegistered;

  // ScoreboardID is 32-bit here, while MatchupGetUserInfoResponseSection carries a 16-bit
  // ScoreboardID. TopUserScore and UserScore are signed, while ScoreEntrySection's Score is
  // unsigned.
  PL_RECORD_FIELD(std::uint32_t, ScoreboardID)
  PL_RECORD_FIELD(Jy::ConstString, ScoreboardName)
  PL_RECORD_FIELD(std::uint64_t, OwnerID)
  PL_RECORD_FIELD(Jy::ConstString, OwnerName)
  PL_RECORD_FIELD(Jy::ConstString, Creator)
  PL_RECORD_FIELD(eScoreboardVisibility, Visibility)
  PL_RECORD_FIELD(eScoreboardType, Type)
  PL_RECORD_FIELD(eScoreboardResetType, ResetType)
  PL_RECORD_FIELD(Jy::ConstString, ResetInterval)
  PL_RECORD_FIELD(DateTime, NextResetDate)
  PL_RECORD_FIELD(DateTime, ValidFrom)
  PL_RECORD_FIELD(DateTime, ValidTo)
  PL_RECORD_FIELD(std::uint32_t, Priority)
  PL_RECORD_FIELD(IntValues8, IntProperty)
  PL_RECORD_FIELD(TextViews4, StrProperty)
  PL_RECORD_FIELD(std::uint32_t, Size)
  PL_RECORD_FIELD(std::uint32_t, Season)
  PL_RECORD_FIELD(std::uint64_t, TopUserID)
  PL_RECORD_FIELD(Jy::ConstString, TopUserName)
  PL_RECORD_FIELD(std::int64_t, TopUserScore)
  PL_RECORD_FIELD(std::uint32_t, UserRank)
  PL_RECORD_FIELD(std::int64_t, UserScore)
};

// The answer to a scoreboard list request. TotalSize is its own 16-bit field, not derived from
// ScoreboardList's element count, so setting one never updates the other.
class ScoreboardResultListSection : public SectionClass<ScoreboardResultListSection> {
 public:
  explicit ScoreboardResultListSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_ScoreboardResultListSectionRegistered;

  PL_RECORD_FIELD(std::uint16_t, TotalSize)
  PL_RECORD_FIELD(Jy::DynamicArray<ScoreboardResultSection>, ScoreboardList)
};

// The request to create a scoreboard. Only the property texts are owned strings; Name and
// ResetInterval are still ConstString views and must outlive the record.
class ScoreboardCreateRequestSection : public SectionClass<ScoreboardCreateRequestSection> {
 public:
  explicit ScoreboardCreateRequestSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_ScoreboardCreateRequestSectionRegistered;

  PL_RECORD_FIELD(Jy::ConstString, Name)
  PL_RECORD_FIELD(eScoreboardVisibility, Visibility)
  PL_RECORD_FIELD(eScoreboardType, Type)
  PL_RECORD_FIELD(eScoreboardResetType, ResetType)
  PL_RECORD_FIELD(Jy::ConstString, ResetInterval)
  PL_RECORD_FIELD(DateTime, NextResetDate)
  PL_RECORD_FIELD(DateTime, ValidFrom)
  PL_RECORD_FIELD(DateTime, ValidTo)
  PL_RECORD_FIELD(std::uint32_t, Priority)
  PL_RECORD_FIELD(IntValues8, IntProperties)
  PL_RECORD_FIELD(OwnedTexts4, StrProperties)
};

// The answer to a create request: the new scoreboard's 32-bit ID, the same width as
// ScoreboardResultSection's ID.
class ScoreboardCreateResponseSection : public SectionClass<ScoreboardCreateResponseSection> {
 public:
  explicit ScoreboardCreateResponseSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_ScoreboardCreateResponseSectionRegistered;

  PL_RECORD_FIELD(std::uint32_t, ScoreboardID)
};

// One score on a scoreboard, an element of ScoreboardGetAllScoreResponseSection's Scores. Score is
// unsigned 64-bit and ScoreGroup signed 32-bit. Data is set through the reference type's own
// assignment.
class ScoreEntrySection : public SectionClass<ScoreEntrySection> {
 public:
  // Also the default constructor the arrays use; the copy is member by member.
  explicit ScoreEntrySection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_ScoreEntrySectionRegistered;

  PL_RECORD_FIELD(std::uint32_t, ScoreboardID)
  PL_RECORD_FIELD(std::uint32_t, Rank)
  PL_RECORD_FIELD(std::uint64_t, Score)
  PL_RECORD_FIELD(std::int32_t, ScoreGroup)
  PL_RECORD_FIELD(RCOReference<DataBuffer>, Data)
};

// Holds every score entry of a response in one dynamic array, in the order they were set.
class ScoreboardGetAllScoreResponseSection : public SectionClass<ScoreboardGetAllScoreResponseSection> {
 public:
  explicit ScoreboardGetAllScoreResponseSection(const Jy::PureString& name = Jy::PureString(),
                                                bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_ScoreboardGetAllScoreResponseSectionRegistered;

  PL_RECORD_FIELD(Jy::DynamicArray<ScoreEntrySection>, Scores)
};

// Asks for the user's matchup state by a matchup ID held as a text view.
class MatchupGetUserInfoRequestSection : public SectionClass<MatchupGetUserInfoRequestSection> {
 public:
  explicit MatchupGetUserInfoRequestSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupGetUserInfoRequestSectionRegistered;

  PL_RECORD_FIELD(Jy::ConstString, MatchupID)
};

// The user's matchup standing. Level and MaxLevel are 8-bit (0 to 255), ScoreboardID only 16-bit,
// and Data a DataBuffer reference, unlike the text Data of the start and finish responses.
class MatchupGetUserInfoResponseSection : public SectionClass<MatchupGetUserInfoResponseSection> {
 public:
  explicit MatchupGetUserInfoResponseSection(const Jy::PureString& name = Jy::PureString(),
                                             bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupGetUserInfoResponseSectionRegistered;

  PL_RECORD_FIELD(std::uint8_t, Level)
  PL_RECORD_FIELD(std::uint8_t, MaxLevel)
  PL_RECORD_FIELD(std::uint16_t, ScoreboardID)
  PL_RECORD_FIELD(std::uint32_t, Points)
  PL_RECORD_FIELD(std::uint32_t, Rank)
  PL_RECORD_FIELD(RCOReference<DataBuffer>, Data)
  PL_RECORD_FIELD(std::uint32_t, ScoreboardGroupSize)
  PL_RECORD_FIELD(std::uint32_t, Season)
  PL_RECORD_FIELD(DateTime, NextResetDate)
  PL_RECORD_FIELD(std::uint16_t, RisePercent)
  PL_RECORD_FIELD(std::uint16_t, FallPercent)
};

// Starts a matchup in the score pool named by PoolID, a text view.
class MatchupStartRequestSection : public SectionClass<MatchupStartRequestSection> {
 public:
  explicit MatchupStartRequestSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupStartRequestSectionRegistered;

  PL_RECORD_FIELD(Jy::ConstString, PoolID)
};

// One opponent offered when a matchup starts, an element of MatchupStartResponseSection's
// Opponents. Its Score is signed 64-bit.
class MatchupOpponentSection : public SectionClass<MatchupOpponentSection> {
 public:
  // Also the default constructor the arrays use; the copy is member by member.
  explicit MatchupOpponentSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupOpponentSectionRegistered;

  PL_RECORD_FIELD(eMatchupDifficulty, Difficulty)
  PL_RECORD_FIELD(std::uint64_t, ID)
  PL_RECORD_FIELD(Jy::ConstString, Name)
  PL_RECORD_FIELD(std::int64_t, Score)
};

// The answer to a start request, with the user's level and points, the season, the rise and fall
// percentages and the opponents. Here Data is a ConstString view.
class MatchupStartResponseSection : public SectionClass<MatchupStartResponseSection> {
 public:
  explicit MatchupStartResponseSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupStartResponseSectionRegistered;

  PL_RECORD_FIELD(std::uint8_t, Level)
  PL_RECORD_FIELD(std::uint8_t, MaxLevel)
  PL_RECORD_FIELD(std::uint32_t, Points)
  PL_RECORD_FIELD(Jy::ConstString, Data)
  PL_RECORD_FIELD(std::uint32_t, Season)
  PL_RECORD_FIELD(std::uint16_t, RisePercent)
  PL_RECORD_FIELD(std::uint16_t, FallPercent)
  PL_RECORD_FIELD(Jy::DynamicArray<MatchupOpponentSection>, Opponents)
};

// Reports a finished matchup: the pool, both scores (signed 64-bit), the chosen difficulty and the
// season.
class MatchupFinishRequestSection : public SectionClass<MatchupFinishRequestSection> {
 public:
  explicit MatchupFinishRequestSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupFinishRequestSectionRegistered;

  PL_RECORD_FIELD(Jy::ConstString, PoolID)
  PL_RECORD_FIELD(std::int64_t, OpponentScore)
  PL_RECORD_FIELD(std::int64_t, UserScore)
  PL_RECORD_FIELD(eMatchupDifficulty, Difficulty)
  PL_RECORD_FIELD(std::uint32_t, Season)
};

// One named detail line of a finish response, with a 32-bit float value.
class MatchupDetailsSection : public SectionClass<MatchupDetailsSection> {
 public:
  // Also the default constructor the arrays use; the copy is member by member.
  explicit MatchupDetailsSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupDetailsSectionRegistered;

  PL_RECORD_FIELD(Jy::ConstString, NameKey)
  PL_RECORD_FIELD(Jy::ConstString, ValueKey)
  PL_RECORD_FIELD(float, Value)
};

// The result of a finished matchup. LevelGained and PointsGained are unsigned, so a drop in level
// or points cannot be stored in them.
class MatchupFinishResponseSection : public SectionClass<MatchupFinishResponseSection> {
 public:
  explicit MatchupFinishResponseSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupFinishResponseSectionRegistered;

  PL_RECORD_FIELD(std::uint8_t, Level)
  PL_RECORD_FIELD(std::uint32_t, Points)
  PL_RECORD_FIELD(std::uint8_t, LevelGained)
  PL_RECORD_FIELD(std::uint32_t, PointsGained)
  PL_RECORD_FIELD(std::uint32_t, NewRank)
  PL_RECORD_FIELD(std::uint32_t, ScoreboardSize)
  PL_RECORD_FIELD(Jy::ConstString, Data)
  PL_RECORD_FIELD(Jy::DynamicArray<MatchupDetailsSection>, Details)
};

// Carries only a MatchupID. The two records below have the same single field, so only the class
// tells these three requests apart.
class MatchupGetActiveScorePoolListRequestSection
    : public SectionClass<MatchupGetActiveScorePoolListRequestSection> {
 public:
  explicit MatchupGetActiveScorePoolListRequestSection(const Jy::PureString& name = Jy::PureString(),
                                                       bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupGetActiveScorePoolListRequestSectionRegistered;

  PL_RECORD_FIELD(Jy::ConstString, MatchupID)
};

// Same single MatchupID field as the active-pool and season requests; the class alone marks which
// list is asked for.
class MatchupGetScorePoolListRequestSection : public SectionClass<MatchupGetScorePoolListRequestSection> {
 public:
  explicit MatchupGetScorePoolListRequestSection(const Jy::PureString& name = Jy::PureString(),
                                                 bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupGetScorePoolListRequestSectionRegistered;

  PL_RECORD_FIELD(Jy::ConstString, MatchupID)
};

// Asks for a matchup's current season by its ID.
class MatchupSeasonInfoRequestSection : public SectionClass<MatchupSeasonInfoRequestSection> {
 public:
  explicit MatchupSeasonInfoRequestSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupSeasonInfoRequestSectionRegistered;

  PL_RECORD_FIELD(Jy::ConstString, MatchupID)
};

// Season is signed 32-bit here, while the other records carry an unsigned Season.
class MatchupSeasonInfoResponseSection : public SectionClass<MatchupSeasonInfoResponseSection> {
 public:
  explicit MatchupSeasonInfoResponseSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupSeasonInfoResponseSectionRegistered;

  PL_RECORD_FIELD(std::int32_t, Season)
  PL_RECORD_FIELD(DateTime, NextResetDate)
};

// One score pool with its name, description and whether it is active; an element of
// ScorePoolListSection's ScorePools.
class ScorePoolSection : public SectionClass<ScorePoolSection> {
 public:
  // Also the default constructor the arrays use; the copy is member by member.
  explicit ScorePoolSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_ScorePoolSectionRegistered;

  PL_RECORD_FIELD(Jy::ConstString, Name)
  PL_RECORD_FIELD(Jy::ConstString, Description)
  PL_RECORD_FIELD(bool, Active)
};

// The pools of a matchup, with the shared reset date and the ValidFrom/ValidTo window that applies
// to the whole list.
class ScorePoolListSection : public SectionClass<ScorePoolListSection> {
 public:
  explicit ScorePoolListSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_ScorePoolListSectionRegistered;

  PL_RECORD_FIELD(DateTime, NextResetDate)
  PL_RECORD_FIELD(DateTime, ValidFrom)
  PL_RECORD_FIELD(DateTime, ValidTo)
  PL_RECORD_FIELD(Jy::DynamicArray<ScorePoolSection>, ScorePools)
};

// Posts a news-feed event by name, with its parameters as one text; both are views.
class CreateNewsFeedEventSection : public SectionClass<CreateNewsFeedEventSection> {
 public:
  explicit CreateNewsFeedEventSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_CreateNewsFeedEventSectionRegistered;

  PL_RECORD_FIELD(Jy::ConstString, EventName)
  PL_RECORD_FIELD(Jy::ConstString, Parameters)
};

// One received news-feed event: sender ID and name, event name, parameters and an expiration date.
class NewsFeedEventSection : public SectionClass<NewsFeedEventSection> {
 public:
  // Also the default constructor the arrays use; the copy is member by member.
  explicit NewsFeedEventSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_NewsFeedEventSectionRegistered;

  PL_RECORD_FIELD(std::uint64_t, SenderID)
  PL_RECORD_FIELD(Jy::ConstString, SenderName)
  PL_RECORD_FIELD(Jy::ConstString, EventName)
  PL_RECORD_FIELD(Jy::ConstString, Parameters)
  PL_RECORD_FIELD(DateTime, ExpirationDate)
};

// A news feed as a dynamic array of its events.
class NewsFeedSection : public SectionClass<NewsFeedSection> {
 public:
  explicit NewsFeedSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_NewsFeedSectionRegistered;

  PL_RECORD_FIELD(Jy::DynamicArray<NewsFeedEventSection>, Events)
};

#undef PL_RECORD_FIELD

// True when every class above is queued for the registry. Referencing it keeps
// this registration in a program that creates the records only by name.
bool GameServerRecordsRegistered();

}  // namespace PlatformLib
