#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/containers/EmbeddedArray.h"
#include "jy/core/String.h"
#include "online/records/GameServerEnums.h"
#include "platformlib/records/CompositeProperties.h"
#include "platformlib/records/EnumProperty.h"
#include "platformlib/records/ScalarProperties.h"
#include "platformlib/records/Section.h"

// The records of the game server's scoreboard, matchup, score-pool and
// news-feed messages. Each registers at start-up under its name so that the
// server client creates it by name and reads and writes it like any record.
// These classes declare the fields that are lists or named values; the
// client adds the plain fields of each message where it uses them.

namespace PlatformLib {

class ScoreboardFilterSection : public SectionClass<ScoreboardFilterSection> {
 public:
  explicit ScoreboardFilterSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_ScoreboardFilterSectionRegistered;
  eScoreboardProperty mPropertyID = eScoreboardPropertyName;
  eScoreboardFilterOperator mOperator = eScoreboardFilterOperatorEqual;
};

class ScoreboardListRequestSection : public SectionClass<ScoreboardListRequestSection> {
 public:
  explicit ScoreboardListRequestSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_ScoreboardListRequestSectionRegistered;
  Jy::DynamicArray<ScoreboardFilterSection> mPropertyFilters;
  Jy::DynamicArray<std::int8_t> mOrder;
  eScoreboardVisibility mVisibility = eScoreboardVisibilityPublic;
  eScoreboardType mType = eScoreboardTypeLatest;
  eScoreboardResetType mResetType = eScoreboardResetTypePermanent;
  eScoreboardStatusFilter mSBStatus = eScoreboardStatusFilterAll;
};

class ScoreboardResultSection : public SectionClass<ScoreboardResultSection> {
 public:
  explicit ScoreboardResultSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_ScoreboardResultSectionRegistered;
  Jy::EmbeddedFenceArray<std::int64_t, 8> mIntProperty;
  Jy::EmbeddedFenceArray<Jy::ConstString, 4> mStrProperty;
  eScoreboardVisibility mVisibility = eScoreboardVisibilityPublic;
  eScoreboardType mType = eScoreboardTypeLatest;
  eScoreboardResetType mResetType = eScoreboardResetTypePermanent;
};

class ScoreboardResultListSection : public SectionClass<ScoreboardResultListSection> {
 public:
  explicit ScoreboardResultListSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_ScoreboardResultListSectionRegistered;
  Jy::DynamicArray<ScoreboardResultSection> mScoreboardList;
};

class ScoreboardCreateRequestSection : public SectionClass<ScoreboardCreateRequestSection> {
 public:
  explicit ScoreboardCreateRequestSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_ScoreboardCreateRequestSectionRegistered;
  Jy::EmbeddedFenceArray<std::int64_t, 8> mIntProperties;
  Jy::EmbeddedFenceArray<Jy::String, 4> mStrProperties;
  eScoreboardVisibility mVisibility = eScoreboardVisibilityPublic;
  eScoreboardType mType = eScoreboardTypeLatest;
  eScoreboardResetType mResetType = eScoreboardResetTypePermanent;
};

class ScoreboardCreateResponseSection : public SectionClass<ScoreboardCreateResponseSection> {
 public:
  explicit ScoreboardCreateResponseSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_ScoreboardCreateResponseSectionRegistered;
};

class ScoreEntrySection : public SectionClass<ScoreEntrySection> {
 public:
  explicit ScoreEntrySection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_ScoreEntrySectionRegistered;
};

class ScoreboardGetAllScoreResponseSection : public SectionClass<ScoreboardGetAllScoreResponseSection> {
 public:
  explicit ScoreboardGetAllScoreResponseSection(const Jy::PureString& name = Jy::PureString(),
                                                bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_ScoreboardGetAllScoreResponseSectionRegistered;
  Jy::DynamicArray<ScoreEntrySection> mScores;
};

class MatchupGetUserInfoRequestSection : public SectionClass<MatchupGetUserInfoRequestSection> {
 public:
  explicit MatchupGetUserInfoRequestSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupGetUserInfoRequestSectionRegistered;
};

class MatchupGetUserInfoResponseSection : public SectionClass<MatchupGetUserInfoResponseSection> {
 public:
  explicit MatchupGetUserInfoResponseSection(const Jy::PureString& name = Jy::PureString(),
                                             bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupGetUserInfoResponseSectionRegistered;
};

class MatchupStartRequestSection : public SectionClass<MatchupStartRequestSection> {
 public:
  explicit MatchupStartRequestSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupStartRequestSectionRegistered;
};

class MatchupOpponentSection : public SectionClass<MatchupOpponentSection> {
 public:
  explicit MatchupOpponentSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupOpponentSectionRegistered;
  eMatchupDifficulty mDifficulty = eMatchupDifficultyEasy;
};

class MatchupStartResponseSection : public SectionClass<MatchupStartResponseSection> {
 public:
  explicit MatchupStartResponseSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupStartResponseSectionRegistered;
  Jy::DynamicArray<MatchupOpponentSection> mOpponents;
};

class MatchupFinishRequestSection : public SectionClass<MatchupFinishRequestSection> {
 public:
  explicit MatchupFinishRequestSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupFinishRequestSectionRegistered;
  eMatchupDifficulty mDifficulty = eMatchupDifficultyEasy;
};

class MatchupDetailsSection : public SectionClass<MatchupDetailsSection> {
 public:
  explicit MatchupDetailsSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupDetailsSectionRegistered;
};

class MatchupFinishResponseSection : public SectionClass<MatchupFinishResponseSection> {
 public:
  explicit MatchupFinishResponseSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupFinishResponseSectionRegistered;
  Jy::DynamicArray<MatchupDetailsSection> mDetails;
};

class MatchupGetActiveScorePoolListRequestSection
    : public SectionClass<MatchupGetActiveScorePoolListRequestSection> {
 public:
  explicit MatchupGetActiveScorePoolListRequestSection(const Jy::PureString& name = Jy::PureString(),
                                                       bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupGetActiveScorePoolListRequestSectionRegistered;
};

class MatchupGetScorePoolListRequestSection : public SectionClass<MatchupGetScorePoolListRequestSection> {
 public:
  explicit MatchupGetScorePoolListRequestSection(const Jy::PureString& name = Jy::PureString(),
                                                 bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupGetScorePoolListRequestSectionRegistered;
};

class MatchupSeasonInfoRequestSection : public SectionClass<MatchupSeasonInfoRequestSection> {
 public:
  explicit MatchupSeasonInfoRequestSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupSeasonInfoRequestSectionRegistered;
};

class MatchupSeasonInfoResponseSection : public SectionClass<MatchupSeasonInfoResponseSection> {
 public:
  explicit MatchupSeasonInfoResponseSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_MatchupSeasonInfoResponseSectionRegistered;
};

class ScorePoolSection : public SectionClass<ScorePoolSection> {
 public:
  explicit ScorePoolSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_ScorePoolSectionRegistered;
};

class ScorePoolListSection : public SectionClass<ScorePoolListSection> {
 public:
  explicit ScorePoolListSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_ScorePoolListSectionRegistered;
  Jy::DynamicArray<ScorePoolSection> mScorePools;
};

class CreateNewsFeedEventSection : public SectionClass<CreateNewsFeedEventSection> {
 public:
  explicit CreateNewsFeedEventSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_CreateNewsFeedEventSectionRegistered;
};

class NewsFeedEventSection : public SectionClass<NewsFeedEventSection> {
 public:
  explicit NewsFeedEventSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_NewsFeedEventSectionRegistered;
};

class NewsFeedSection : public SectionClass<NewsFeedSection> {
 public:
  explicit NewsFeedSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_NewsFeedSectionRegistered;
  Jy::DynamicArray<NewsFeedEventSection> mEvents;
};

// True when every class above is queued for the registry. Referencing it keeps
// this registration in a program that creates the records only by name.
bool GameServerRecordsRegistered();

}  // namespace PlatformLib
