/*
 * Checks the scoreboard enumerations through their property kind: each is compared against an
 * expected table of values and names. CheckTable tests the signature, the name list in stored
 * order, parsing and printing both ways, validity, and the one-byte write and read of every row;
 * it then checks that every byte without a row prints as empty text and fails to read. Further
 * tests check that parsing is exact and leaves zero when it fails, and that saving and comparing
 * go by name.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "online/records/GameServerEnums.h"

using namespace PlatformLib;

namespace {

using Rows = std::vector<std::pair<std::int32_t, std::string>>;

// A null string prints as "<null>", so it cannot pass for an empty one.
std::string Text(const Jy::PureString& text) {
  return text.isNull() ? std::string("<null>")
                       : std::string(text.data, static_cast<std::size_t>(text.length));
}

// Everything the kind can say about one enumeration, checked against its
// expected table: rows in stored order, names both ways, the values without
// a row, the signature and the byte form.
template <class W>
void CheckTable(const char* signature, const Rows& rows) {
  using E = typename W::ValueType;
  // W is the wrapper type, and E is the raw enum that it holds.
  const EnumProperty<W> kind;
  SCOPED_TRACE(signature);
  EXPECT_EQ(Text(kind.GetSignature()), std::string("Enum<") + signature + ">");

  Jy::DynamicArray<Jy::String> names;
  // The rows must be given in the kind's stored order, which need not be numeric: ScoreboardType
  // lists Highest (1) before Latest (0).
  kind.GetValueList(names);
  ASSERT_EQ(static_cast<std::size_t>(names.count), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& [value, name] = rows[i];
    SCOPED_TRACE(name);
    EXPECT_EQ(Text(names[static_cast<std::int32_t>(i)]), name);
    E parsed{};
    EXPECT_TRUE(kind.ParseValue(Jy::PureString(name.c_str()), parsed));
    EXPECT_EQ(parsed, value);
    EXPECT_EQ(Text(kind.ValueToString(static_cast<E>(value))), name);
    EXPECT_TRUE(W(static_cast<E>(value)).IsValid());

    // One byte, and the byte reads back.
    const E held = static_cast<E>(value);
    // A buffer sized one byte; the length check shows the kind writes exactly one.
    PPtr<WriteBuffer> out(new WriteBuffer(1));
    kind.Write(*out, &held);
    ASSERT_EQ(out->GetLength(), 1);
    EXPECT_EQ(out->GetData()[0], static_cast<std::uint8_t>(value));
    ReadBuffer reader(out.Get());
    E back{};
    EXPECT_TRUE(kind.Read(reader, &back));
    EXPECT_EQ(back, value);
  }
  // Every byte without a row is stored and refused.
  for (std::int32_t byte = 0; byte < 256; ++byte) {
    bool known = false;
    for (const auto& row : rows) known = known || row.first == byte;
    if (known) continue;
    EXPECT_EQ(Text(kind.ValueToString(static_cast<E>(byte))), "") << byte;
    const std::uint8_t raw = static_cast<std::uint8_t>(byte);
    PPtr<DataBuffer> data = DataBuffer::Copy(&raw, 1);
    ReadBuffer reader(data.Get());
    E back{};
    EXPECT_FALSE(kind.Read(reader, &back)) << byte;
    EXPECT_EQ(back, byte);
  }
}

TEST(GameServerEnums, Tables) {
  CheckTable<EnumScoreboardProperty>(
      "ScoreboardProperty",
      {{0, "Name"},          {1, "Owner"},         {4, "Type"},          {6, "ResetInterval"},
       {7, "ResetDate"},     {8, "ValidFrom"},     {9, "ValidTo"},       {10, "Priority"},
       {11, "IntProperty0"}, {12, "IntProperty1"}, {13, "IntProperty2"}, {14, "IntProperty3"},
       {15, "IntProperty4"}, {16, "IntProperty5"}, {17, "IntProperty6"}, {18, "IntProperty7"},
       {19, "StrProperty0"}, {20, "StrProperty1"}, {21, "StrProperty2"}, {22, "StrProperty3"},
       {23, "Size"}});
  CheckTable<EnumScoreboardFilterOperator>("ScoreboardFilterOperator", {{0, "Equal"},
                                                                        {1, "NotEqual"},
                                                                        {2, "Greater"},
                                                                        {3, "GreaterOrEqual"},
                                                                        {4, "Smaller"},
                                                                        {5, "SmallerOrEqual"}});
  CheckTable<EnumScoreboardVisibility>("ScoreboardVisibility", {{0, "Public"}, {1, "Friends"}});
  CheckTable<EnumScoreboardType>("ScoreboardType", {{1, "Highest"}, {0, "Latest"}, {2, "Cumulative"}});
  CheckTable<EnumScoreboardResetType>("ScoreboardResetType",
                                      {{0, "Permanent"}, {1, "Periodic"}, {2, "Tournament"}, {3, "Matchup"}});
  CheckTable<EnumScoreboardStatusFilter>("ScoreboardStatusFilter", {{1, "Finished"},
                                                                    {2, "Active"},
                                                                    {3, "FinishedOrActive"},
                                                                    {4, "Upcoming"},
                                                                    {6, "ActiveOrUpcoming"},
                                                                    {7, "All"}});
  CheckTable<EnumMatchupDifficulty>("MatchupDifficulty", {{0, "Easy"}, {1, "Normal"}, {2, "Hard"}});
}

// Names match only exactly: other case, digits, hex, empty text or extra spaces are refused, and a
// refused text sets the value to 0 (Equal here) whatever it held.
TEST(GameServerEnums, RefusedTextsLeaveZero) {
  const EnumProperty<EnumScoreboardFilterOperator> op;
  for (const char* text :
       {"greaterorequal", "GREATEROREQUAL", "3", "0x3", "", " GreaterOrEqual", "Greater Or"}) {
    SCOPED_TRACE(text);
    eScoreboardFilterOperator value = eScoreboardFilterOperatorSmaller;
    EXPECT_FALSE(op.ParseValue(text, value));
    EXPECT_EQ(value, eScoreboardFilterOperatorEqual);
  }
  // 0 has no row in the status filter: a refused text leaves an invalid value.
  const EnumProperty<EnumScoreboardStatusFilter> status;
  eScoreboardStatusFilter value = eScoreboardStatusFilterAll;
  EXPECT_FALSE(status.ParseValue("None", value));
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(status.IsValidValue(value));
}

// Saving writes the name in quotes, as in Visibility = "Friends", and IsEqual compares against
// names with case kept.
TEST(GameServerEnums, SavedByName) {
  const EnumProperty<EnumScoreboardVisibility> visibility;
  const eScoreboardVisibility friends = eScoreboardVisibilityFriends;
  ConfigFile file;
  visibility.SaveToConfig(file, "Visibility", &friends);
  const DataBuffer& out = *file.GetOutputBuffer();
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(out.GetData()), static_cast<std::size_t>(out.GetLength())),
      "Visibility = \"Friends\"\n");

  const EnumProperty<EnumMatchupDifficulty> difficulty;
  const eMatchupDifficulty hard = eMatchupDifficultyHard;
  EXPECT_TRUE(difficulty.IsEqual(&hard, "Hard"));
  EXPECT_FALSE(difficulty.IsEqual(&hard, "Normal"));
  EXPECT_FALSE(difficulty.IsEqual(&hard, "hard"));
}

}  // namespace
