/*
 * Checks the registry of game server record descriptions and each record's behaviour from end to
 * end. A global environment installs a virtual clock before any test runs, so descriptions built
 * on first registry use all take one fixed build time. Schema renders a description's fields as a
 * single string and checks per-field rules along the way; kRecords lists every record in registry
 * order with that expected string. kFilled sets every record away from its defaults in the same
 * order as kRecords, which the round-trip test asserts, and other tests cover reset, the text form
 * of Type, copy rules and date defaults. FirstUseBuildsEachDescriptionOnce relies on being
 * declared first, since gtest runs a file's tests in declaration order by default.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "jy/core/EngineClock.h"
#include "online/records/GameServerRecords.h"
#include "tests/online/records/RecordBytes.h"
#include "tests/platformlib/records/TestSupport.h"

using namespace PlatformLib;
using RecordTest::BuildTime;
using RecordTest::FillResult;
using RecordTest::kDay;
using RecordTest::ReaderOf;
using RecordTest::Text;
using RecordTest::View;
using RecordTest::Written;

namespace {

// Every test runs under a virtual clock installed before the first one, so
// the descriptions are built at its fixed wall time whichever test uses the
// registry first.
class VirtualClockEnvironment : public testing::Environment {
 public:
  // Runs once before the first test, so the clock is in place before any record description
  // exists; the static pointer lets DateDefaultsAreTheBuildTime advance it.
  void SetUp() override { clock = std::make_unique<Jy::ScopedVirtualClock>(); }
  // Drops the virtual clock after the last test.
  void TearDown() override { clock.reset(); }
  static inline std::unique_ptr<Jy::ScopedVirtualClock> clock;
};
// Registered during static initialization, before any test runs; gtest takes ownership of the
// environment object.
[[maybe_unused]] testing::Environment* const gClock =
    testing::AddGlobalTestEnvironment(new VirtualClockEnvironment);

// Every field as "name kind/size of the default=default text", the text kinds
// told apart by their length prefix and the build time shown as "built".
std::string Schema(const SectionDesc& desc) {
  std::string out;
  // Fields are rendered by index, so the string also pins their order.
  for (std::int32_t i = 0; i < desc.properties.count; ++i) {
    const PropertyBase& p = *desc.properties[i];
    // Every field must sit at its own index, be required, span versions 0 to 65535 and have both a
    // setter and a getter; each failure names the field.
    EXPECT_EQ(p.GetIndex(), i) << Text(p.GetName());
    EXPECT_FALSE(p.IsOptional()) << Text(p.GetName());
    EXPECT_EQ(p.GetFirstVersion(), 0) << Text(p.GetName());
    EXPECT_EQ(p.GetLastVersion(), 65535) << Text(p.GetName());
    EXPECT_FALSE(p.GetSetter().IsEmpty()) << Text(p.GetName());
    EXPECT_FALSE(p.GetGetter().IsEmpty()) << Text(p.GetName());
    // The property renders its own default, so arrays show as Array and a null data buffer as
    // NULL.
    std::string value = Text(p.ToString(p.GetDefaultValue()));
    if (p.GetSignature() == "DateTime") {
      // Only a date equal to BuildTime becomes "built"; a date default that differs keeps its
      // rendered text and breaks the match.
      value = *static_cast<const DateTime*>(p.GetDefaultValue()) == BuildTime() ? "built" : value;
    }
    if (!out.empty()) out += "; ";
    // The size is that of the default value, so for a text it is the width of the length prefix:
    // "Parameter ConstString/2=" is an empty text with a two-byte prefix.
    out += Text(p.GetName()) + " " + Text(p.GetSignature()) + "/" +
           std::to_string(p.GetSize(p.GetDefaultValue())) + "=" + value;
  }
  return out;
}

// Turns a class's static description getter into a plain function pointer for the table.
template <class S>
const SectionDesc& DescOf() {
  return S::GetDescStatic();
}

// Registered name, description getter, and the Schema string expected for that description.
struct Registered {
  const char* name;
  const SectionDesc& (*desc)();
  const char* schema;
};

// Four request records carry only a MatchupID with a one-byte prefix.
const char* const kMatchupIdOnly = "MatchupID ConstString/1=";
// Order matters: it must match the order in which these names appear in the registry, and kFilled
// must follow it index for index. NewsFeedData is the name NewsFeedSection registers under.
const Registered kRecords[] = {
    {"ScoreboardFilter", &DescOf<ScoreboardFilterSection>,
     "PropertyID Enum<ScoreboardProperty>/1=Type; Operator Enum<ScoreboardFilterOperator>/1=Equal; "
     "Parameter ConstString/2="},
    {"ScoreboardListRequest", &DescOf<ScoreboardListRequestSection>,
     "OwnerID UInt64/8=0; Visibility Enum<ScoreboardVisibility>/1=Public; Type "
     "Enum<ScoreboardType>/1=Highest; "
     "ResetType Enum<ScoreboardResetType>/1=Permanent; SBStatus Enum<ScoreboardStatusFilter>/1=Active; "
     "From DateTime/8=built; To DateTime/8=built; Priority UInt32/4=1000000; Filter UInt8/1=0; "
     "PropertyFilters Array/4=Array; Order Array/4=Array; Offset UInt16/2=0; Limit UInt16/2=0"},
    {"ScoreboardResult", &DescOf<ScoreboardResultSection>,
     "ScoreboardID UInt32/4=0; ScoreboardName ConstString/1=; OwnerID UInt64/8=0; OwnerName ConstString/1=; "
     "Creator ConstString/1=; Visibility Enum<ScoreboardVisibility>/1=Public; Type "
     "Enum<ScoreboardType>/1=Highest; "
     "ResetType Enum<ScoreboardResetType>/1=Permanent; ResetInterval ConstString/1=; NextResetDate "
     "DateTime/8=built; "
     "ValidFrom DateTime/8=built; ValidTo DateTime/8=built; Priority UInt32/4=1000000; IntProperty "
     "Array/4=Array; "
     "StrProperty Array/4=Array; Size UInt32/4=0; Season UInt32/4=0; TopUserID UInt64/8=0; "
     "TopUserName ConstString/1=; TopUserScore Int64/8=0; UserRank UInt32/4=0; UserScore Int64/8=0"},
    {"ScoreboardResultList", &DescOf<ScoreboardResultListSection>,
     "TotalSize UInt16/2=0; ScoreboardList Array/4=Array"},
    {"ScoreboardCreateRequest", &DescOf<ScoreboardCreateRequestSection>,
     "Name ConstString/1=; Visibility Enum<ScoreboardVisibility>/1=Public; Type "
     "Enum<ScoreboardType>/1=Highest; "
     "ResetType Enum<ScoreboardResetType>/1=Permanent; ResetInterval ConstString/1=; NextResetDate "
     "DateTime/8=built; "
     "ValidFrom DateTime/8=built; ValidTo DateTime/8=built; Priority UInt32/4=1000000; "
     "IntProperties Array/4=Array; StrProperties Array/4=Array"},
    {"ScoreboardCreateResponse", &DescOf<ScoreboardCreateResponseSection>, "ScoreboardID UInt32/4=0"},
    {"ScoreEntry", &DescOf<ScoreEntrySection>,
     "ScoreboardID UInt32/4=0; Rank UInt32/4=0; Score UInt64/8=0; ScoreGroup Int32/4=-2147483648; "
     "Data DataBuffer/4=NULL"},
    {"ScoreboardGetAllScoreResponse", &DescOf<ScoreboardGetAllScoreResponseSection>, "Scores Array/4=Array"},
    {"MatchupGetUserInfoRequest", &DescOf<MatchupGetUserInfoRequestSection>, kMatchupIdOnly},
    {"MatchupGetUserInfoResponse", &DescOf<MatchupGetUserInfoResponseSection>,
     "Level UInt8/1=0; MaxLevel UInt8/1=0; ScoreboardID UInt16/2=0; Points UInt32/4=0; Rank UInt32/4=0; "
     "Data DataBuffer/4=NULL; ScoreboardGroupSize UInt32/4=0; Season UInt32/4=0; NextResetDate "
     "DateTime/8=built; "
     "RisePercent UInt16/2=0; FallPercent UInt16/2=0"},
    {"MatchupStartRequest", &DescOf<MatchupStartRequestSection>, "PoolID ConstString/1="},
    {"MatchupOpponent", &DescOf<MatchupOpponentSection>,
     "Difficulty Enum<MatchupDifficulty>/1=Normal; ID UInt64/8=0; Name ConstString/1=; Score Int64/8=0"},
    {"MatchupStartResponse", &DescOf<MatchupStartResponseSection>,
     "Level UInt8/1=0; MaxLevel UInt8/1=0; Points UInt32/4=0; Data ConstString/1=; Season UInt32/4=0; "
     "RisePercent UInt16/2=0; FallPercent UInt16/2=0; Opponents Array/4=Array"},
    {"MatchupFinishRequest", &DescOf<MatchupFinishRequestSection>,
     "PoolID ConstString/1=; OpponentScore Int64/8=0; UserScore Int64/8=0; "
     "Difficulty Enum<MatchupDifficulty>/1=Normal; Season UInt32/4=0"},
    {"MatchupDetails", &DescOf<MatchupDetailsSection>,
     "NameKey ConstString/1=; ValueKey ConstString/1=; Value Float32/4=0.000000"},
    {"MatchupFinishResponse", &DescOf<MatchupFinishResponseSection>,
     "Level UInt8/1=0; Points UInt32/4=0; LevelGained UInt8/1=0; PointsGained UInt32/4=0; NewRank "
     "UInt32/4=0; "
     "ScoreboardSize UInt32/4=0; Data ConstString/1=; Details Array/4=Array"},
    {"MatchupGetActiveScorePoolListRequest", &DescOf<MatchupGetActiveScorePoolListRequestSection>,
     kMatchupIdOnly},
    {"MatchupGetScorePoolListRequest", &DescOf<MatchupGetScorePoolListRequestSection>, kMatchupIdOnly},
    {"MatchupSeasonInfoRequest", &DescOf<MatchupSeasonInfoRequestSection>, kMatchupIdOnly},
    {"MatchupSeasonInfoResponse", &DescOf<MatchupSeasonInfoResponseSection>,
     "Season Int32/4=0; NextResetDate DateTime/8=built"},
    {"ScorePool", &DescOf<ScorePoolSection>,
     "Name ConstString/1=; Description ConstString/1=; Active Bool/1=false"},
    {"ScorePoolList", &DescOf<ScorePoolListSection>,
     "NextResetDate DateTime/8=built; ValidFrom DateTime/8=built; ValidTo DateTime/8=built; "
     "ScorePools Array/4=Array"},
    {"CreateNewsFeedEvent", &DescOf<CreateNewsFeedEventSection>,
     "EventName ConstString/1=; Parameters ConstString/2="},
    {"NewsFeedEvent", &DescOf<NewsFeedEventSection>,
     "SenderID UInt64/8=0; SenderName ConstString/1=; EventName ConstString/1=; Parameters ConstString/2=; "
     "ExpirationDate DateTime/8=built"},
    {"NewsFeedData", &DescOf<NewsFeedSection>, "Events Array/4=Array"},
};

// Runs before anything else in this program uses the registry: the first
// use of a record that nests another builds each description once.
TEST(GameServerRecords, FirstUseBuildsEachDescriptionOnce) {
  // Making one list record is the first registry use; its description holds the two fields
  // TotalSize and ScoreboardList.
  ScoreboardResultListSection list;
  EXPECT_EQ(list.GetDesc()->properties.count, 2);
  const SectionRegistry& registry = Section::GetRegistry();
  int listed = 0;
  // Scans the whole registry, so a second registration of the nested list would be counted.
  for (std::int32_t i = 0; i < registry.GetCount(); ++i) {
    if (registry.GetAt(i)->name == "ScoreboardResultList") ++listed;
  }
  EXPECT_EQ(listed, 1);
}

TEST(GameServerRecords, RegistryHoldsEveryRecordInOrderWithItsFields) {
  // Requires the game server registration to report success before anything is looked up.
  ASSERT_TRUE(GameServerRecordsRegistered());
  const SectionRegistry& registry = Section::GetRegistry();
  std::vector<std::string> ours;
  // Keeps only our names, in registry order, ignoring every other record.
  for (std::int32_t i = 0; i < registry.GetCount(); ++i) {
    for (const Registered& r : kRecords) {
      if (registry.GetAt(i)->name == r.name) ours.push_back(r.name);
    }
  }
  // Equal size plus the per-index check means each name appears once and in kRecords order.
  ASSERT_EQ(ours.size(), std::size(kRecords));
  for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], kRecords[i].name);

  for (const Registered& r : kRecords) {
    SCOPED_TRACE(r.name);
    // Lookup by name must return the very description object the class uses, and that description
    // is at version 1.
    EXPECT_EQ(registry.Get(r.name), &r.desc());
    EXPECT_EQ(r.desc().version, 1);
    EXPECT_EQ(Schema(r.desc()), r.schema);
    // Creation by name must give an object with that description, carrying the section name passed
    // in.
    RCOReference<Section> made = Section::Create(r.name, "m", true);
    ASSERT_FALSE(made.IsNull());
    EXPECT_EQ(made->GetDesc(), &r.desc());
    EXPECT_EQ(Text(made->GetSectionName()), "m");
  }
  // The news feed registers under its data name only.
  EXPECT_EQ(registry.Get("NewsFeed"), nullptr);
  EXPECT_TRUE(Section::Create("NewsFeed", "m", true).IsNull());
}

// The date-time defaults are the moment the descriptions were built, not the
// moment a record is made.
TEST(GameServerRecords, DateDefaultsAreTheBuildTime) {
  // Made before the clock moves three hours; late and fromName are made afterwards, by constructor
  // and by name.
  ScorePoolListSection early;
  VirtualClockEnvironment::clock->advanceSeconds(3 * 3600.0);
  ScorePoolListSection late;
  RCOReference<Section> byName = Section::Create("ScorePoolList", "late", true);
  const auto& fromName = static_cast<const ScorePoolListSection&>(*byName);
  // All three hold the same dates, so the defaults are fixed when the descriptions are built, not
  // when a record is made.
  for (const ScorePoolListSection* record :
       std::initializer_list<const ScorePoolListSection*>{&early, &late, &fromName}) {
    EXPECT_EQ(record->GetNextResetDate(), BuildTime());
    EXPECT_EQ(record->GetValidFrom(), BuildTime());
    EXPECT_EQ(record->GetValidTo(), BuildTime());
  }
  NewsFeedEventSection event;
  EXPECT_EQ(event.GetExpirationDate(), BuildTime());
  // Now is read from the advanced virtual clock and differs from BuildTime, showing the equal
  // dates above are not simply the current time.
  DateTime now;
  now.FromJyTime(Jy::BigTime().setToUtcTime());
  EXPECT_FALSE(now == BuildTime());
}

TEST(GameServerRecords, ResetRestoresEveryDefault) {
  // Built with the name "r" and false; Reset must undo an enum, a number, a date and an array.
  ScoreboardListRequestSection request("r", false);
  request.SetType(eScoreboardTypeLatest);
  request.SetPriority(3);
  request.SetFrom(DateTime(2001, 2, 3));
  Jy::DynamicArray<ScoreboardFilterSection> filters;
  filters.add();
  request.SetPropertyFilters(filters);
  request.Reset();
  const ScoreboardListRequestSection fresh;
  // Matching bytes against a fresh record covers every field; the checks below name the edited
  // fields and SBStatus.
  EXPECT_EQ(Written(request), Written(fresh));
  EXPECT_EQ(request.GetType(), eScoreboardTypeHighest);
  EXPECT_EQ(request.GetSBStatus(), eScoreboardStatusFilterActive);
  EXPECT_EQ(request.GetPriority(), 1000000u);
  EXPECT_EQ(request.GetFrom(), BuildTime());
  EXPECT_EQ(request.GetPropertyFilters().count, 0);
}

TEST(GameServerRecords, TypeTextFormNamesHighestAndLatest) {
  ScoreboardCreateRequestSection request;
  // The saved text of a default record names Type by its text, Highest.
  EXPECT_NE(RecordTest::SavedText(request, "Req").find("Type = \"Highest\""), std::string::npos);
  request.SetType(eScoreboardTypeLatest);
  const std::string saved = RecordTest::SavedText(request, "Req");
  EXPECT_NE(saved.find("Type = \"Latest\""), std::string::npos) << saved;

  // Loading config text sets Type by name; starting from Cumulative shows that Highest was read,
  // not kept.
  RecordTest::ParsedText text("\"Req:ScoreboardCreateRequest\" = {\nType = \"Highest\"\n}\n");
  ScoreboardCreateRequestSection loaded("x", true);
  loaded.SetType(eScoreboardTypeCumulative);
  ASSERT_TRUE(loaded.LoadFromConfig(text.Root().FirstChild()));
  EXPECT_EQ(loaded.GetType(), eScoreboardTypeHighest);
  RecordTest::ParsedText latest("\"Req:ScoreboardCreateRequest\" = {\nType = \"Latest\"\n}\n");
  // The same record loads a second time, now switching to Latest.
  ASSERT_TRUE(loaded.LoadFromConfig(latest.Root().FirstChild()));
  EXPECT_EQ(loaded.GetType(), eScoreboardTypeLatest);
}

// Copies of element records: numbers and views by value (a view still points
// at the same bytes), embedded arrays element by element, the data buffer
// shared.
TEST(GameServerRecords, ElementCopies) {
  // Static so the views into it stay valid while the copies are checked.
  static const char kName[] = "board";
  ScoreboardResultSection result;
  result.SetScoreboardName(Jy::ConstString(kName, 5));
  IntValues8 ints;
  ints.add(std::int64_t{11});
  ints.add(std::int64_t{-12});
  result.SetIntProperty(ints);
  TextViews4 texts;
  texts.add(Jy::ConstString(kName, 2));
  result.SetStrProperty(texts);

  // Copied before the original's IntProperty is replaced; the copy must keep its own two elements.
  const ScoreboardResultSection copy(result);
  IntValues8 changed;
  changed.add(std::int64_t{99});
  result.SetIntProperty(changed);
  ASSERT_EQ(copy.GetIntProperty().count, 2);
  EXPECT_EQ(copy.GetIntProperty()[0], 11);
  EXPECT_EQ(copy.GetIntProperty()[1], -12);
  // Views copy their pointer, so the copy's name and text still point into kName.
  EXPECT_EQ(copy.GetScoreboardName().data, kName);
  ASSERT_EQ(copy.GetStrProperty().count, 1);
  EXPECT_EQ(copy.GetStrProperty()[0].data, kName);
  EXPECT_EQ(copy.GetDesc(), result.GetDesc());

  ScoreEntrySection entry;
  RCOReference<DataBuffer> data = DataBuffer::Copy("xyz", 3);
  entry.SetData(data);
  // The copy holds one more reference to the same buffer and releases it when it goes out of
  // scope.
  const std::int32_t before = data->GetReferenceCount();
  {
    const ScoreEntrySection entryCopy(entry);
    EXPECT_EQ(entryCopy.GetData().Get(), data.Get());
    EXPECT_EQ(data->GetReferenceCount(), before + 1);
  }
  EXPECT_EQ(data->GetReferenceCount(), before);

  // An array setter copies the given elements.
  MatchupStartResponseSection start;
  Jy::DynamicArray<MatchupOpponentSection> opponents;
  // Changing the caller's array after the setter must not reach the record's element.
  opponents.add().SetScore(5);
  start.SetOpponents(opponents);
  opponents[0].SetScore(6);
  ASSERT_EQ(start.GetOpponents().count, 1);
  EXPECT_EQ(start.GetOpponents()[0].GetScore(), 5);
}

// One filled record per class: every field away from its default where the
// kind allows, so a field that is lost, reordered or narrowed shows.
using Fill = std::function<void(Section&)>;

// Wraps a typed fill function for use on a Section made by name; the static_cast holds only if the
// section's class is S, so the name in each kFilled row must match its class.
template <class S>
Fill Filler(void (*fill)(S&)) {
  return [fill](Section& section) { fill(static_cast<S&>(section)); };
}

// Builds a filter with the given property and text and a non-default Operator.
ScoreboardFilterSection Filter(eScoreboardProperty id, const char* parameter) {
  ScoreboardFilterSection filter;
  filter.SetPropertyID(id);
  filter.SetOperator(eScoreboardFilterOperatorSmallerOrEqual);
  filter.SetParameter(View(parameter));
  return filter;
}

// Registered name and the function that fills a record made under it.
struct Filled {
  const char* name;
  Fill fill;
};

// Row i must use kRecords[i].name. Values sit at edges where a kind allows: the largest UInt16 and
// UInt32, an all-ones UInt64, negative signed values, empty but non-null data, an empty text
// between non-empty ones, and arrays holding a default element beside a filled one.
const Filled kFilled[] = {
    {"ScoreboardFilter", Filler<ScoreboardFilterSection>([](ScoreboardFilterSection& f) {
       f = Filter(eScoreboardPropertyStrProperty3, "x > 1");
     })},
    {"ScoreboardListRequest", Filler<ScoreboardListRequestSection>([](ScoreboardListRequestSection& r) {
       r.SetOwnerID(42);
       r.SetVisibility(eScoreboardVisibilityFriends);
       r.SetType(eScoreboardTypeLatest);
       r.SetResetType(eScoreboardResetTypeMatchup);
       r.SetSBStatus(eScoreboardStatusFilterAll);
       r.SetFrom(DateTime(2023, 12, 31, 23, 59, 59));
       r.SetTo(kDay);
       r.SetPriority(0xFFFFFFFFu);
       r.SetFilter(3);
       Jy::DynamicArray<ScoreboardFilterSection> filters;
       filters.add(Filter(eScoreboardPropertyName, "abc"));
       filters.add(Filter(eScoreboardPropertyIntProperty7, ""));
       r.SetPropertyFilters(filters);
       Jy::DynamicArray<std::int8_t> order;
       order.add(std::int8_t{-1});
       order.add(std::int8_t{4});
       r.SetOrder(order);
       r.SetOffset(10);
       r.SetLimit(0xFFFF);
     })},
    {"ScoreboardResult", Filler<ScoreboardResultSection>(&FillResult)},
    {"ScoreboardResultList", Filler<ScoreboardResultListSection>([](ScoreboardResultListSection& l) {
       l.SetTotalSize(40);
       Jy::DynamicArray<ScoreboardResultSection> results;
       FillResult(results.add());
       results.add();
       l.SetScoreboardList(results);
     })},
    {"ScoreboardCreateRequest", Filler<ScoreboardCreateRequestSection>([](ScoreboardCreateRequestSection& r) {
       r.SetName(View("Cup"));
       r.SetVisibility(eScoreboardVisibilityFriends);
       r.SetType(eScoreboardTypeCumulative);
       r.SetResetType(eScoreboardResetTypePeriodic);
       r.SetResetInterval(View("1d"));
       r.SetNextResetDate(kDay);
       r.SetValidFrom(DateTime(2022, 2, 2));
       r.SetValidTo(DateTime(2023, 3, 3));
       r.SetPriority(5);
       IntValues8 ints;
       ints.add(std::int64_t{-9});
       r.SetIntProperties(ints);
       OwnedTexts4 texts;
       texts.add(Jy::String("owned"));
       texts.add(Jy::String(""));
       texts.add(Jy::String("third"));
       r.SetStrProperties(texts);
     })},
    {"ScoreboardCreateResponse", Filler<ScoreboardCreateResponseSection>(
                                     [](ScoreboardCreateResponseSection& r) { r.SetScoreboardID(77); })},
    {"ScoreEntry", Filler<ScoreEntrySection>([](ScoreEntrySection& e) {
       e.SetScoreboardID(1);
       e.SetRank(2);
       e.SetScore(0xFFFFFFFFFFFFFFFFull);
       e.SetScoreGroup(-3);
       // Three bytes including a zero and a high byte, so the buffer must be copied by length and
       // not as a C string.
       e.SetData(DataBuffer::Copy("\x00\x01\xFE", 3));
     })},
    {"ScoreboardGetAllScoreResponse",
     Filler<ScoreboardGetAllScoreResponseSection>([](ScoreboardGetAllScoreResponseSection& r) {
       Jy::DynamicArray<ScoreEntrySection> scores;
       scores.add().SetScore(10);
       ScoreEntrySection& second = scores.add();
       // An empty buffer, unlike the null default, and a ScoreGroup of 0, unlike its default of
       // the smallest Int32.
       second.SetData(DataBuffer::Copy("", 0));
       second.SetScoreGroup(0);
       r.SetScores(scores);
     })},
    {"MatchupGetUserInfoRequest",
     Filler<MatchupGetUserInfoRequestSection>(
         [](MatchupGetUserInfoRequestSection& r) { r.SetMatchupID(View("m1")); })},
    {"MatchupGetUserInfoResponse",
     Filler<MatchupGetUserInfoResponseSection>([](MatchupGetUserInfoResponseSection& r) {
       r.SetLevel(1);
       r.SetMaxLevel(9);
       r.SetScoreboardID(0xABCD);
       r.SetPoints(100);
       r.SetRank(4);
       r.SetData(DataBuffer::Copy("info", 4));
       r.SetScoreboardGroupSize(50);
       r.SetSeason(6);
       r.SetNextResetDate(kDay);
       r.SetRisePercent(20);
       r.SetFallPercent(30);
     })},
    {"MatchupStartRequest",
     Filler<MatchupStartRequestSection>([](MatchupStartRequestSection& r) { r.SetPoolID(View("pool")); })},
    {"MatchupOpponent", Filler<MatchupOpponentSection>([](MatchupOpponentSection& o) {
       o.SetDifficulty(eMatchupDifficultyHard);
       o.SetID(8);
       o.SetName(View("rival"));
       o.SetScore(-8);
     })},
    {"MatchupStartResponse", Filler<MatchupStartResponseSection>([](MatchupStartResponseSection& r) {
       r.SetLevel(2);
       r.SetMaxLevel(3);
       r.SetPoints(4);
       r.SetData(View("data"));
       r.SetSeason(5);
       r.SetRisePercent(6);
       r.SetFallPercent(7);
       Jy::DynamicArray<MatchupOpponentSection> opponents;
       opponents.add().SetDifficulty(eMatchupDifficultyEasy);
       opponents.add().SetName(View("b"));
       r.SetOpponents(opponents);
     })},
    {"MatchupFinishRequest", Filler<MatchupFinishRequestSection>([](MatchupFinishRequestSection& r) {
       r.SetPoolID(View("p"));
       r.SetOpponentScore(-1);
       r.SetUserScore(2);
       r.SetDifficulty(eMatchupDifficultyEasy);
       r.SetSeason(3);
     })},
    {"MatchupDetails", Filler<MatchupDetailsSection>([](MatchupDetailsSection& d) {
       d.SetNameKey(View("n"));
       d.SetValueKey(View("v"));
       d.SetValue(-2.25f);
     })},
    {"MatchupFinishResponse", Filler<MatchupFinishResponseSection>([](MatchupFinishResponseSection& r) {
       r.SetLevel(1);
       r.SetPoints(2);
       r.SetLevelGained(3);
       r.SetPointsGained(4);
       r.SetNewRank(5);
       r.SetScoreboardSize(6);
       r.SetData(View("d"));
       Jy::DynamicArray<MatchupDetailsSection> details;
       details.add().SetValue(1.5f);
       r.SetDetails(details);
     })},
    {"MatchupGetActiveScorePoolListRequest",
     Filler<MatchupGetActiveScorePoolListRequestSection>(
         [](MatchupGetActiveScorePoolListRequestSection& r) { r.SetMatchupID(View("active")); })},
    {"MatchupGetScorePoolListRequest",
     Filler<MatchupGetScorePoolListRequestSection>(
         [](MatchupGetScorePoolListRequestSection& r) { r.SetMatchupID(View("all")); })},
    {"MatchupSeasonInfoRequest",
     Filler<MatchupSeasonInfoRequestSection>(
         [](MatchupSeasonInfoRequestSection& r) { r.SetMatchupID(View("season")); })},
    {"MatchupSeasonInfoResponse",
     Filler<MatchupSeasonInfoResponseSection>([](MatchupSeasonInfoResponseSection& r) {
       r.SetSeason(-4);
       r.SetNextResetDate(kDay);
     })},
    {"ScorePool", Filler<ScorePoolSection>([](ScorePoolSection& p) {
       p.SetName(View("Gold"));
       p.SetDescription(View("top pool"));
       p.SetActive(true);
     })},
    {"ScorePoolList", Filler<ScorePoolListSection>([](ScorePoolListSection& l) {
       l.SetNextResetDate(kDay);
       l.SetValidFrom(DateTime(2020, 1, 2));
       l.SetValidTo(DateTime(2030, 3, 4));
       Jy::DynamicArray<ScorePoolSection> pools;
       pools.add().SetActive(true);
       pools.add().SetName(View("Silver"));
       l.SetScorePools(pools);
     })},
    {"CreateNewsFeedEvent", Filler<CreateNewsFeedEventSection>([](CreateNewsFeedEventSection& e) {
       e.SetEventName(View("HighScore"));
       e.SetParameters(View("score=5"));
     })},
    {"NewsFeedEvent", Filler<NewsFeedEventSection>([](NewsFeedEventSection& e) {
       e.SetSenderID(6);
       e.SetSenderName(View("friend"));
       e.SetEventName(View("Beat"));
       e.SetParameters(View("table=3"));
       e.SetExpirationDate(kDay);
     })},
    {"NewsFeedData", Filler<NewsFeedSection>([](NewsFeedSection& f) {
       Jy::DynamicArray<NewsFeedEventSection> events;
       events.add().SetSenderID(1);
       events.add().SetEventName(View("e"));
       f.SetEvents(events);
     })},
};

// Every record made by name, filled, written, and read back by name from its
// bytes and from its config text (through the serializer, as the title
// configuration is read) to the same bytes.
TEST(GameServerRecords, EveryRecordRoundTripsThroughBytesAndText) {
  // The two tables must have one row per record, in the same order.
  ASSERT_EQ(std::size(kFilled), std::size(kRecords));
  for (std::size_t i = 0; i < std::size(kFilled); ++i) {
    const Filled& f = kFilled[i];
    SCOPED_TRACE(f.name);
    EXPECT_EQ(std::string(f.name), kRecords[i].name);
    RCOReference<Section> record = Section::Create(f.name, "Rec", true);
    ASSERT_FALSE(record.IsNull());
    // Defaults are written first so the test can show that the fill changes the bytes.
    const std::vector<std::uint8_t> defaults = Written(*record);
    f.fill(*record);
    const std::vector<std::uint8_t> bytes = Written(*record);
    EXPECT_NE(bytes, defaults);

    ReadBuffer reader = ReaderOf(bytes);
    // Reading back must consume every byte and write the same image.
    RCOReference<Section> back = Section::Create(f.name, "Back", true);
    ASSERT_TRUE(back->Read(reader));
    EXPECT_EQ(reader.GetRemaining(), 0);
    EXPECT_EQ(Written(*back), bytes);

    // The config text is saved under Rec and loaded through a Serializer, which must recreate the
    // section by that name and class from the text alone.
    const std::string text = RecordTest::SavedText(*record, "Rec");
    PPtr<DataBuffer> textBytes = DataBuffer::Copy(text.data(), static_cast<std::int32_t>(text.size()));
    ReadBuffer textReader(textBytes.Get());
    Serializer serializer;
    ASSERT_TRUE(serializer.LoadFromConfigMemory(textReader));
    RCOReference<Section> loaded = serializer.GetSection("Rec");
    ASSERT_FALSE(loaded.IsNull()) << text;
    EXPECT_EQ(loaded->GetDesc(), record->GetDesc());
    // The loaded record must write the same bytes as the filled one.
    EXPECT_EQ(Written(*loaded), bytes) << text;
  }
}

}  // namespace
