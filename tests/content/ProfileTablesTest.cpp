/*
 * Checks the local high-score lists of the tables, kept in sTableNodeBase nodes inside the
 * profile's tables section. Each list keeps at most ten entries sorted from highest score down,
 * with names cut to three whole characters. The profile accepts only named entries for known table
 * indexes, and SetDefaultLocalHighscores fills only empty lists from the records in the global
 * tableInfo. The section is also saved and read back in its stored versions, including old and
 * damaged ones. The fixture empties tableInfo before and after each test, because the defaults
 * read it.
 */
#include "content/ProfileTables.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/TableInfo.h"
#include "content/UserProfile.h"
#include "tools/profile/ProfileImageWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each byte of the ASCII text becomes one UTF-16 unit, so only plain ASCII names can be given this
// way.
std::u16string Units(const char* ascii) {
  std::u16string units;
  for (const char* p = ascii; *p != 0; ++p) units += static_cast<char16_t>(*p);
  return units;
}

Jy::PureUcs2 View(const std::u16string& s) {
  return Jy::PureUcs2(reinterpret_cast<const std::uint16_t*>(s.data()), static_cast<std::int32_t>(s.size()));
}

// Each entry is turned into "name:score" by narrowing each unit to a char, which keeps ASCII names
// readable in comparisons.
std::vector<std::string> Entries(const sTableNodeBase& node) {
  std::vector<std::string> list;
  for (std::int32_t i = 0; i < node.entryCount; ++i) {
    std::string name;
    for (std::int32_t c = 0; c < node.entries[i].length; ++c)
      name += static_cast<char>(node.entries[i].name[c]);
    list.push_back(name + ":" + std::to_string(node.entries[i].score));
  }
  return list;
}

void Add(sTableNodeBase& node, const char* name, std::int64_t score) {
  const std::u16string units = Units(name);
  node.AddLocalHighScore(View(units), score);
}

class ProfileTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { tableInfo.removeAll(); }
  void TearDown() override { tableInfo.removeAll(); }
};

TEST_F(ProfileTablesTest, AFullListTakesOnlyAHigherScoreAndStaysSorted) {
  sTableNodeBase node;
  // The scores 100 to 1000 fill all ten places, and the 1000 comes first.
  for (std::int32_t i = 1; i <= 10; ++i) Add(node, "AAA", i * 100);
  EXPECT_EQ(Entries(node).front(), "AAA:1000");
  // A tie with the lowest score, 100, is refused, so the list stays unchanged.
  Add(node, "LOW", 100);  // equal to the lowest: not enough
  EXPECT_EQ(Entries(node).back(), "AAA:100");
  // 550 goes in after 1000, 900, 800, 700 and 600, at index 5, and pushes out the lowest score,
  // 100, leaving 200 last.
  Add(node, "MID", 550);
  ASSERT_EQ(node.entryCount, 10);
  EXPECT_EQ(Entries(node)[5], "MID:550");
  EXPECT_EQ(Entries(node).back(), "AAA:200");
}

TEST_F(ProfileTablesTest, NamesKeepThreeWholeCharacters) {
  sTableNodeBase node;
  Add(node, "ABCD", 10);
  const std::u16string pair = u"AB\U0001F600";  // a pair across the cut
  node.AddLocalHighScore(View(pair), 5);
  // The cut counts whole characters: ABCD loses D, and the surrogate pair that would be split
  // after AB is dropped whole.
  EXPECT_EQ(Entries(node), (std::vector<std::string>{"ABC:10", "AB:5"}));
}

TEST_F(ProfileTablesTest, TheProfileAddsOnlyNamedEntriesOfKnownTables) {
  UserProfile profile;
  const std::u16string none;
  const std::u16string abc = Units("ABC");
  // An empty name, table 128 past the last node and table -1 are all refused, so table 3 is still
  // empty afterwards.
  profile.AddLocalHighScore(3, View(none), 100);
  profile.AddLocalHighScore(128, View(abc), 100);
  profile.AddLocalHighScore(-1, View(abc), 100);
  EXPECT_EQ(profile.tables.NodeAt(3).entryCount, 0);
  profile.AddLocalHighScore(3, View(abc), 1500000);
  EXPECT_EQ(Entries(profile.tables.NodeAt(3)), (std::vector<std::string>{"ABC:1500000"}));
  EXPECT_TRUE(profile.isChanged());
}

TEST_F(ProfileTablesTest, DefaultsComeFromTheCatalogueRecordOfAnEmptyList) {
  TableInfo record;
  record.parseTableCfg(
      Jy::PureString("contextId=4\nhighScore=JX:200000\nhighScore=\xC3\x9C"
                     "BER:100\n"));
  tableInfo.add(record);
  UserProfile profile;
  profile.SetDefaultLocalHighscores();
  EXPECT_EQ(profile.tables.NodeAt(4).entryCount, 2);
  EXPECT_EQ(profile.tables.NodeAt(4).entries[1].name[0], 0xDC);  // U+00DC from its UTF-8
  EXPECT_EQ(profile.tables.NodeAt(4).entries[1].length, 3);      // the record keeps four bytes
  // A list with entries keeps them.
  sTableNodeBase* node = profile.tableNode(4);
  // One entry makes the list non-empty, so the second call leaves it alone instead of restoring
  // the two defaults.
  node->entryCount = 1;
  profile.SetDefaultLocalHighscores();
  EXPECT_EQ(profile.tables.NodeAt(4).entryCount, 1);
}

TEST_F(ProfileTablesTest, NodesRoundTripThroughTheFile) {
  UserProfile written;
  Add(*written.tableNodeAlt(9), "XYZ", 42);
  Add(*written.tableNodeAlt(127), "Q", -7);
  written.tableNodeAlt(9)->bestScore = 123456789;
  written.tableNodeAlt(9)->weight = 3;
  for (std::uint8_t b : {1, 2, 3}) written.tableNodeAlt(9)->blob.add(b);
  ProfileWriter writer;
  written.buildFileImage(writer);
  // Writing the image counts as saving, so the changed flag is cleared.
  EXPECT_FALSE(written.isChanged());
  UserProfile read;
  ASSERT_TRUE(read.setValuesFrom(writer.bytes.items, writer.bytes.count));
  EXPECT_EQ(Entries(read.tables.NodeAt(9)), (std::vector<std::string>{"XYZ:42"}));
  EXPECT_EQ(Entries(read.tables.NodeAt(127)), (std::vector<std::string>{"Q:-7"}));
  EXPECT_EQ(read.tables.NodeAt(9).bestScore, 123456789);
  EXPECT_EQ(read.tables.NodeAt(9).weight, 3);
  EXPECT_EQ(read.tables.NodeAt(9).blob.count, 3);
  EXPECT_FALSE(read.isChanged());
}

// A version 1 section of 64 nodes: no weight byte, a blob longer than the
// section and an entry count above ten.
TEST_F(ProfileTablesTest, AnOldOrDamagedSectionReadsWhatItHolds) {
  Bytes data;
  auto put = [&data](std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  put(0, 2);  // section id
  const std::size_t sizeAt = data.size();
  put(0, 4);
  put(1, 2);   // version 1
  put(77, 8);  // node 0: best score
  put(2, 2);   // flags
  put(0, 4);   // no blob
  // Twelve entries are stored, more than the ten a list can hold, so only ten are read. Each entry
  // is an eight-byte score and three two-byte fields.
  put(12, 1);  // twelve entries
  for (int e = 0; e < 12; ++e) {
    put(static_cast<std::uint64_t>(1000 - e), 8);
    put('A', 2);
    put(0, 2);
    put(0, 2);
  }
  put(5, 8);  // node 1
  put(0, 2);
  put(0xFFFFFFF0u, 4);  // a blob far past the end
  // The size field counts everything after itself: the version word and the node data.
  const std::uint32_t size = static_cast<std::uint32_t>(data.size() - sizeAt - 4);
  for (int i = 0; i < 4; ++i)
    data[sizeAt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
  UserProfileTablesSection section;
  // The two-byte id is skipped, so Load starts at the size field, as it does within a full image.
  DataBufferIOHandler cursor =
      DataBufferIOHandler::ForReading(data.data() + 2, static_cast<std::uint32_t>(data.size() - 2));
  EXPECT_TRUE(section.Load(cursor));
  EXPECT_EQ(section.NodeAt(0).bestScore, 77);
  EXPECT_EQ(section.NodeAt(0).flags, 2u);
  EXPECT_EQ(section.NodeAt(0).entryCount, 10);
  EXPECT_EQ(section.NodeAt(0).entries[0].length, 1);
  EXPECT_EQ(section.NodeAt(1).bestScore, 5);
  // A blob length far past the end reads no bytes, and the load still succeeds.
  EXPECT_EQ(section.NodeAt(1).blob.count, 0);
}

TEST_F(ProfileTablesTest, EveryStoredVersionLoadsItsNodesAndTheOthersKeepTheirValues) {
  std::vector<ProfileTool::TableNode> nodes(128);
  nodes[2].bestScore = 20;
  nodes[2].weight = 5;
  nodes[2].blob = {1, 2, 3};
  nodes[63].bestScore = 63;
  nodes[100].bestScore = 100;
  struct Case {
    std::int32_t version;
    std::uint8_t weight;   // of node 2
    std::int64_t best100;  // node 100 after the load
  };
  // Version 1 has no weight byte, so the preset 9 is kept. Versions 1 and 2 hold only nodes 0 to
  // 63, so node 100 keeps the preset 555 and only version 3 reaches it.
  const Case cases[] = {{1, 9, 555}, {2, 5, 555}, {3, 5, 100}};
  for (const Case& c : cases) {
    UserProfile profile;
    profile.tableNodeAlt(2)->weight = 9;
    profile.tableNodeAlt(100)->bestScore = 555;
    const ProfileTool::Bytes image = ProfileTool::image(ProfileTool::tablesSection(c.version, nodes));
    ASSERT_TRUE(profile.setValuesFrom(image.data(), static_cast<std::int32_t>(image.size())));
    EXPECT_EQ(profile.tables.NodeAt(2).bestScore, 20) << c.version;
    EXPECT_EQ(profile.tables.NodeAt(2).weight, c.weight) << c.version << ": no weight before version 2";
    EXPECT_EQ(profile.tables.NodeAt(2).blob.count, 3) << c.version;
    EXPECT_EQ(profile.tables.NodeAt(63).bestScore, 63) << c.version;
    EXPECT_EQ(profile.tables.NodeAt(100).bestScore, c.best100) << c.version;
    EXPECT_FALSE(profile.tables.IsChanged()) << c.version;
  }
  // Another version: the defaults.
  UserProfile profile;
  profile.tableNodeAlt(2)->bestScore = 7;
  // Under the unknown version 4 every node is reset, so the preset 7 becomes 0.
  const ProfileTool::Bytes image = ProfileTool::image(ProfileTool::section(0, 4, Bytes(16, 0)));
  ASSERT_TRUE(profile.setValuesFrom(image.data(), static_cast<std::int32_t>(image.size())));
  EXPECT_EQ(profile.tables.NodeAt(2).bestScore, 0);
}

TEST_F(ProfileTablesTest, AStoredListLongerThanTenKeepsTheTenHighest) {
  std::vector<ProfileTool::TableNode> nodes(128);
  // (i * 5) % 14 gives each score from 0 to 13 exactly once, out of order, so keeping the ten
  // highest gives 13 down to 4.
  for (int i = 0; i < 14; ++i) nodes[1].entries.push_back({u"E", (i * 5) % 14});
  const ProfileTool::Bytes image = ProfileTool::image(ProfileTool::tablesSection(3, nodes));
  UserProfile profile;
  ASSERT_TRUE(profile.setValuesFrom(image.data(), static_cast<std::int32_t>(image.size())));
  const sTableNodeBase& node = profile.tables.NodeAt(1);
  ASSERT_EQ(node.entryCount, 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(node.entries[i].score, 13 - i);
}

TEST_F(ProfileTablesTest, AStoredBlobIsMarkedAndNoneKeepsTheBytesUnmarked) {
  sTableNodeBase node;
  for (std::uint8_t b : {7, 8}) node.blob.add(b);
  ProfileTool::Fields record;
  // The record is score, flags, one byte, blob length and entry count. A blob length of 0 leaves
  // the existing two bytes in place and the marker at 0.
  record.s64(5).u16(0).u8(1).u32(0).u8(0);
  DataBufferIOHandler none =
      DataBufferIOHandler::ForReading(record.bytes.data(), static_cast<std::uint32_t>(record.bytes.size()));
  node.LoadDefault(none, 3);
  EXPECT_EQ(node.blob.count, 2) << "kept";
  EXPECT_EQ(node.blobFlag, 0);
  ProfileTool::Fields stored;
  stored.s64(5).u16(0).u8(1).u32(3).raw({1, 2, 3}).u8(0);
  DataBufferIOHandler some =
      DataBufferIOHandler::ForReading(stored.bytes.data(), static_cast<std::uint32_t>(stored.bytes.size()));
  node.LoadDefault(some, 3);
  EXPECT_EQ(node.blob.count, 3);
  EXPECT_EQ(node.blobFlag, 1);
  // The fixed record is 8 + 2 + 1 + 4 + 1 = 16 bytes, plus the three blob bytes and no entries.
  EXPECT_EQ(node.GetRecordSize(), 16 + 3);
}

TEST_F(ProfileTablesTest, SensitiveDataAndStorageGoOnRequest) {
  UserProfileTablesSection section;
  sTableNodeBase* node = section.GetNodeAlt(8);
  node->bestScore = 99;
  node->weight = 4;
  node->blob.add(1);
  section.GetNodeAlt(9)->baseIndex = 8;
  // With baseIndex 8, GetNode(9) returns node 8, while GetNodeAlt above addresses each node
  // directly.
  EXPECT_EQ(section.GetNode(9), node) << "a skin's scores are its base table's";
  // The six bytes are the id and the size field, which GetDataSize leaves out.
  ProfileTool::Bytes image(static_cast<std::size_t>(section.GetDataSize() + 6));
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer =
      PlatformLib::DataBuffer::Attach(image.data(), static_cast<std::int32_t>(image.size()));
  DataBufferIOHandler cursor(buffer);
  section.Save(cursor);
  EXPECT_EQ(cursor.GetPosition(), image.size()) << "the size counts what is written";
  EXPECT_FALSE(section.IsChanged());
  section.ClearSensitiveData();
  EXPECT_TRUE(section.IsChanged());
  // Clearing the sensitive data zeroes the best score, resets the weight to 1 and marks the
  // section changed; only DestroyNodes frees the blob.
  EXPECT_EQ(section.NodeAt(8).bestScore, 0);
  EXPECT_EQ(section.NodeAt(8).weight, 1);
  EXPECT_EQ(section.NodeAt(8).blob.count, 1) << "the table's storage stays";
  section.DestroyNodes();
  EXPECT_EQ(section.NodeAt(8).blob.count, 0);
}

TEST(TableInfoRecords, AchievementIdsAndDefaultHighScoresAreRead) {
  TableInfo record;
  record.parseTableCfg(Jy::PureString(
      "systemachievement00=4711\nsystemachievement14=9\nsystemachievement15=3\nsystemachievementX1=5\n"
      "highScore=ABCDEF:123\nhighScore=NOSCORE\n"));
  // systemachievement keys with two digits fill that index, slots that are not given stay at -1,
  // and systemachievementX1 fills none of the checked slots.
  EXPECT_EQ(record.systemAchievements[0], 4711);
  EXPECT_EQ(record.systemAchievements[14], 9);
  EXPECT_EQ(record.systemAchievements[1], -1);
  ASSERT_EQ(record.defaultHighScoreCount, 1);
  // Initials keep four bytes, so ABCDEF becomes ABCD. A highScore line without a score adds no
  // entry.
  EXPECT_EQ(std::string(record.defaultHighScores[0].initials, 4), "ABCD");
  EXPECT_EQ(record.defaultHighScores[0].score, 123);
  std::string many;
  for (int i = 0; i < 12; ++i) many += "highScore=AB:" + std::to_string(i) + "\n";
  record.parseTableCfg(Jy::PureString(many.c_str()));
  // Twelve highScore lines leave ten default scores.
  EXPECT_EQ(record.defaultHighScoreCount, 10);
}

}  // namespace
