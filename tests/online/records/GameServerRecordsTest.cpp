#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "online/records/GameServerRecords.h"

using namespace PlatformLib;

namespace {

std::string Text(const Jy::PureString& text) {
  return text.isNull() ? std::string("<null>")
                       : std::string(text.data, static_cast<std::size_t>(text.length));
}

std::vector<std::uint8_t> Written(const Section& section) {
  PPtr<WriteBuffer> buffer(new WriteBuffer(static_cast<std::int32_t>(section.GetDataSize())));
  EXPECT_TRUE(section.Write(*buffer));
  EXPECT_EQ(static_cast<std::uint32_t>(buffer->GetLength()), section.GetDataSize());
  return std::vector<std::uint8_t>(buffer->GetData(), buffer->GetData() + buffer->GetLength());
}

struct Registered {
  const char* name;
  const SectionDesc& (*desc)();
  const char* composites;  // names of the list and named-value fields, in order
};

template <class S>
const SectionDesc& DescOf() {
  return S::GetDescStatic();
}

const Registered kRecords[] = {
    {"ScoreboardFilter", &DescOf<ScoreboardFilterSection>, "PropertyID Operator"},
    {"ScoreboardListRequest", &DescOf<ScoreboardListRequestSection>,
     "PropertyFilters Order Visibility Type ResetType SBStatus"},
    {"ScoreboardResult", &DescOf<ScoreboardResultSection>,
     "IntProperty StrProperty Visibility Type ResetType"},
    {"ScoreboardResultList", &DescOf<ScoreboardResultListSection>, "ScoreboardList"},
    {"ScoreboardCreateRequest", &DescOf<ScoreboardCreateRequestSection>,
     "IntProperties StrProperties Visibility Type ResetType"},
    {"ScoreboardCreateResponse", &DescOf<ScoreboardCreateResponseSection>, ""},
    {"ScoreEntry", &DescOf<ScoreEntrySection>, ""},
    {"ScoreboardGetAllScoreResponse", &DescOf<ScoreboardGetAllScoreResponseSection>, "Scores"},
    {"MatchupGetUserInfoRequest", &DescOf<MatchupGetUserInfoRequestSection>, ""},
    {"MatchupGetUserInfoResponse", &DescOf<MatchupGetUserInfoResponseSection>, ""},
    {"MatchupStartRequest", &DescOf<MatchupStartRequestSection>, ""},
    {"MatchupOpponent", &DescOf<MatchupOpponentSection>, "Difficulty"},
    {"MatchupStartResponse", &DescOf<MatchupStartResponseSection>, "Opponents"},
    {"MatchupFinishRequest", &DescOf<MatchupFinishRequestSection>, "Difficulty"},
    {"MatchupDetails", &DescOf<MatchupDetailsSection>, ""},
    {"MatchupFinishResponse", &DescOf<MatchupFinishResponseSection>, "Details"},
    {"MatchupGetActiveScorePoolListRequest", &DescOf<MatchupGetActiveScorePoolListRequestSection>, ""},
    {"MatchupGetScorePoolListRequest", &DescOf<MatchupGetScorePoolListRequestSection>, ""},
    {"MatchupSeasonInfoRequest", &DescOf<MatchupSeasonInfoRequestSection>, ""},
    {"MatchupSeasonInfoResponse", &DescOf<MatchupSeasonInfoResponseSection>, ""},
    {"ScorePool", &DescOf<ScorePoolSection>, ""},
    {"ScorePoolList", &DescOf<ScorePoolListSection>, "ScorePools"},
    {"CreateNewsFeedEvent", &DescOf<CreateNewsFeedEventSection>, ""},
    {"NewsFeedEvent", &DescOf<NewsFeedEventSection>, ""},
    {"NewsFeedData", &DescOf<NewsFeedSection>, "Events"},
};

// Runs before anything else in this program uses the registry: the first
// use of a record that nests another builds each description once.
TEST(GameServerRecords, FirstUseBuildsEachDescriptionOnce) {
  ScoreboardResultListSection list;
  EXPECT_EQ(list.GetDesc()->properties.count, 1);
  EXPECT_EQ(list.GetDataSize(), 5u);
  const SectionRegistry& registry = Section::GetRegistry();
  int listed = 0;
  for (std::int32_t i = 0; i < registry.GetCount(); ++i) {
    if (registry.GetAt(i)->name == "ScoreboardResultList") ++listed;
  }
  EXPECT_EQ(listed, 1);
}

TEST(GameServerRecords, RegistryListsEveryRecordByName) {
  ASSERT_TRUE(GameServerRecordsRegistered());
  const SectionRegistry& registry = Section::GetRegistry();
  std::vector<std::string> listed;
  for (std::int32_t i = 0; i < registry.GetCount(); ++i) listed.push_back(Text(registry.GetAt(i)->name));

  // All 25 in registration order, each once.
  std::vector<std::string> ours;
  for (const std::string& name : listed) {
    for (const Registered& r : kRecords) {
      if (name == r.name) ours.push_back(name);
    }
  }
  ASSERT_EQ(ours.size(), std::size(kRecords));
  for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], kRecords[i].name);

  for (const Registered& r : kRecords) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(registry.Get(r.name), &r.desc());
    RCOReference<Section> made = Section::Create(r.name, "m", true);
    ASSERT_FALSE(made.IsNull());
    EXPECT_EQ(made->GetDesc(), &r.desc());
    EXPECT_EQ(made->GetDesc()->version, 1);
    EXPECT_EQ(Text(made->GetSectionName()), "m");

    std::string fields;
    for (const PropertyBase* p : made->GetDesc()->properties) {
      if (!fields.empty()) fields += " ";
      fields += Text(p->GetName());
      EXPECT_FALSE(p->IsOptional());
      EXPECT_EQ(p->GetFirstVersion(), 0);
      EXPECT_EQ(p->GetLastVersion(), 65535);
    }
    EXPECT_EQ(fields, r.composites);
    // Every record, even one without fields yet, begins with its version.
    const std::vector<std::uint8_t> bytes = Written(*made);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], 1);
  }
  EXPECT_EQ(registry.Get("NewsFeed"), nullptr);
  EXPECT_TRUE(Section::Create("NewsFeed", "m", true).IsNull());
}

TEST(GameServerRecords, ResultListLayout) {
  ScoreboardResultListSection list;
  ScoreboardResultSection& first = list.mScoreboardList.add();
  first.mIntProperty.add(std::int64_t{5});
  first.mType = eScoreboardTypeCumulative;
  list.mScoreboardList.add().mVisibility = eScoreboardVisibilityFriends;
  const std::vector<std::uint8_t> bytes = Written(list);
  // Element: version, IntProperty (count + 8-byte values), StrProperty
  // (count), Visibility, Type, ResetType.
  const std::vector<std::uint8_t> expected = {
      1, 0, 0, 0, 2,                                               //
      1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 2, 0,  //
      1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0,
  };
  EXPECT_EQ(bytes, expected);

  PPtr<DataBuffer> data = DataBuffer::Copy(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  ReadBuffer reader(data.Get());
  ScoreboardResultListSection back;
  ASSERT_TRUE(back.Read(reader));
  ASSERT_EQ(back.mScoreboardList.count, 2);
  EXPECT_EQ(back.mScoreboardList[0].mType, eScoreboardTypeCumulative);
  EXPECT_EQ(back.mScoreboardList[1].mVisibility, eScoreboardVisibilityFriends);

  // An element of a newer version, and a named value without a row, fail.
  std::vector<std::uint8_t> newer = bytes;
  newer[5] = 2;
  PPtr<DataBuffer> newerData = DataBuffer::Copy(newer.data(), static_cast<std::int32_t>(newer.size()));
  ReadBuffer newerReader(newerData.Get());
  EXPECT_FALSE(back.Read(newerReader));
  std::vector<std::uint8_t> unnamed = bytes;
  unnamed[23] = 3;  // Type 3 has no row
  PPtr<DataBuffer> unnamedData = DataBuffer::Copy(unnamed.data(), static_cast<std::int32_t>(unnamed.size()));
  ReadBuffer unnamedReader(unnamedData.Get());
  EXPECT_FALSE(back.Read(unnamedReader));
}

TEST(GameServerRecords, FilterRequestRoundTripsThroughConfigText) {
  ScoreboardListRequestSection request;
  ScoreboardFilterSection& filter = request.mPropertyFilters.add();
  filter.mPropertyID = eScoreboardPropertySize;
  filter.mOperator = eScoreboardFilterOperatorGreaterOrEqual;
  request.mOrder.add(std::int8_t{-1});
  request.mSBStatus = eScoreboardStatusFilterActiveOrUpcoming;
  ConfigFile file;
  request.SaveToConfig(file, "Req");
  const DataBuffer& out = *file.GetOutputBuffer();
  const std::string text(reinterpret_cast<const char*>(out.GetData()),
                         static_cast<std::size_t>(out.GetLength()));
  EXPECT_NE(text.find("Operator = \"GreaterOrEqual\""), std::string::npos) << text;
  EXPECT_NE(text.find("SBStatus = \"ActiveOrUpcoming\""), std::string::npos) << text;

  ConfigFile parsed;
  ASSERT_TRUE(parsed.Parse(ReadBuffer(file.GetOutputBuffer())));
  ScoreboardListRequestSection back;
  ASSERT_TRUE(back.LoadFromConfig(parsed.GetRoot().FirstChild()));
  EXPECT_EQ(Written(back), Written(request));
}

}  // namespace
