/*
 * Pins the exact bytes that game server records write, and which byte images they accept on read.
 * Expected images are built with the Image helper in field order, each record led by a version
 * byte, and compared with what Written produces from records set up in code. Multi-byte numbers go
 * most significant byte first, as the float 1.5 written as 3F C0 00 00 shows. Read cases make a
 * record from its registered name, feed it edited or cut copies of a valid image, and compare
 * Read's result with the expected flag. SCOPED_TRACE labels each table row so a failing row names
 * itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "online/records/GameServerRecords.h"
#include "tests/online/records/RecordBytes.h"
#include "tests/platformlib/records/TestSupport.h"

using namespace PlatformLib;
using RecordTest::Image;
using RecordTest::ReaderOf;
using RecordTest::View;
using RecordTest::Written;

namespace {

// The default scoreboard description as the server writes it.
Image DefaultResult() {
  // Fields follow the ScoreboardResult order: version byte, ScoreboardID, name, OwnerID,
  // OwnerName, Creator, the three one-byte enums, ResetInterval, the three dates as Built(),
  // Priority 1000000, the empty IntProperty and StrProperty counts, then Size, Season, TopUserID,
  // TopUserName, TopUserScore, UserRank and UserScore.
  return Image()
      .U8(1)
      .U32(0)
      .Text1("")
      .U64(0)
      .Text1("")
      .Text1("")
      .Raw({0, 1, 0})  // Public, Highest, Permanent
      .Text1("")
      .Built()
      .Built()
      .Built()
      .U32(1000000)
      .U32(0)  // no IntProperty
      .U32(0)  // no StrProperty
      .U32(0)
      .U32(0)
      .U64(0)
      .Text1("")
      .U64(0)
      .U32(0)
      .U64(0);
}

// FillResult's image: every field away from its default.
Image FilledResultImage() {
  // Must mirror RecordTest::FillResult value for value. After Priority 7 come the IntProperty
  // count 8 and its eight elements, then the StrProperty count 2 with texts that take two-byte
  // prefixes, unlike the one-byte prefixes of the top-level texts.
  Image image = Image()
                    .U8(1)
                    .U32(0x01020304)
                    .Text1("Weekly")
                    .U64(0x1122334455667788ull)
                    .Text1("owner")
                    .Text1("maker")
                    .Raw({1, 2, 2})  // Friends, Cumulative, Tournament
                    .Text1("1w")
                    .Date(RecordTest::kDay)
                    .Date(DateTime(2024, 1, 1))
                    .Date(DateTime(2025, 1, 1))
                    .U32(7)
                    .U32(8);
  // Writes the elements 0, -1000, ... -7000, each as its 64-bit two's complement bit pattern;
  // eight is the most an IntProperty accepts, per the ResultWithCounts cases in Reads.
  for (std::int64_t i = 0; i < 8; ++i) image.U64(static_cast<std::uint64_t>(-i * 1000));
  return image.U32(2)
      .Text2("a")
      .Text2("bc")
      .U32(300)
      .U32(12)
      .U64(99)
      .Text1("top")
      .U64(static_cast<std::uint64_t>(-5))
      .U32(3)
      .U64(1234567890123ull);
}

// One written-image case: a label for the trace, a lambda run inside the loop to make the bytes,
// and the bytes expected.
struct Golden {
  const char* what;
  std::function<std::vector<std::uint8_t>()> written;
  std::vector<std::uint8_t> expected;
};

TEST(GameServerRecordBytes, WrittenImages) {
  const std::string longName(300, 'n');
  // Each default image starts with version byte 01. A null data buffer writes its length as FF FF
  // FF FF, and ScoreEntry's ScoreGroup default, the smallest Int32, shows as 80 00 00 00.
  const Golden cases[] = {
      {"filter defaults", [] { return Written(ScoreboardFilterSection()); }, {0x01, 0x04, 0x00, 0x00, 0x00}},
      {"score entry defaults", [] { return Written(ScoreEntrySection()); },
       Image().U8(1).U32(0).U32(0).U64(0).Raw({0x80, 0, 0, 0}).Raw({0xFF, 0xFF, 0xFF, 0xFF}).bytes},
      {"result list with two results",
       [] {
         ScoreboardResultListSection list;
         // TotalSize is a two-byte field, so 0x0102 shows as 01 02 after the version byte, ahead
         // of the four-byte element count 2.
         list.SetTotalSize(0x0102);
         Jy::DynamicArray<ScoreboardResultSection> results;
         // The first element is fully filled and the second left at defaults, so the image is
         // FilledResultImage then DefaultResult, each with its own version byte.
         RecordTest::FillResult(results.add());
         results.add();
         list.SetScoreboardList(results);
         return Written(list);
       },
       Image().U8(1).U16(0x0102).U32(2).Add(FilledResultImage()).Add(DefaultResult()).bytes},
      {"opponent defaults", [] { return Written(MatchupOpponentSection()); },
       Image().Raw({0x01, 0x01}).U64(0).Raw({0x00}).U64(0).bytes},
      {"start response with one opponent",
       [] {
         MatchupStartResponseSection start;
         start.SetLevel(2);
         start.SetMaxLevel(5);
         start.SetPoints(300);
         start.SetData(View("d"));
         start.SetSeason(1);
         start.SetRisePercent(10);
         start.SetFallPercent(20);
         // The opponents count is written as four bytes, 00 00 00 01, and the element follows
         // inline, starting with its own version byte.
         Jy::DynamicArray<MatchupOpponentSection> opponents;
         MatchupOpponentSection& rival = opponents.add();
         rival.SetDifficulty(eMatchupDifficultyHard);
         rival.SetID(0x0A0B);
         rival.SetName(View("Rex"));
         rival.SetScore(-3);
         start.SetOpponents(opponents);
         return Written(start);
       },
       Image()
           .Raw({1, 2, 5})
           .U32(300)
           .Text1("d")
           .U32(1)
           .U16(10)
           .U16(20)
           .Raw({0, 0, 0, 1})
           .Raw({1, 2})
           .U64(0x0A0B)
           .Text1("Rex")
           .U64(static_cast<std::uint64_t>(-3))
           .bytes},
      {"details value 1.5",
       [] {
         MatchupDetailsSection details;
         // 1.5f is the IEEE 754 single 0x3FC00000, written after the version byte with the most
         // significant byte first.
         details.SetValue(1.5f);
         return Written(details);
       },
       {0x01, 0x00, 0x00, 0x3F, 0xC0, 0x00, 0x00}},
      {"news feed event",
       [] {
         NewsFeedEventSection event;
         event.SetSenderID(3);
         event.SetSenderName(View("s"));
         event.SetEventName(View("e"));
         // Parameters carries a two-byte length, so it is Text2 while the names are Text1; the
         // unset ExpirationDate writes its build-time default.
         event.SetParameters(View("p=1"));
         return Written(event);
       },
       Image().U8(1).U64(3).Text1("s").Text1("e").Text2("p=1").Built().bytes},
      {"user info response",
       [] {
         MatchupGetUserInfoResponseSection info;
         info.SetLevel(1);
         info.SetMaxLevel(2);
         info.SetScoreboardID(0x0304);
         info.SetPoints(5);
         info.SetRank(6);
         // Data is a four-byte length, here 2, followed by the raw bytes with no terminator;
         // ScoreboardID is only two bytes wide.
         info.SetData(DataBuffer::Copy("ok", 2));
         info.SetScoreboardGroupSize(7);
         info.SetSeason(8);
         info.SetRisePercent(9);
         info.SetFallPercent(10);
         return Written(info);
       },
       Image()
           .Raw({1, 1, 2})
           .U16(0x0304)
           .U32(5)
           .U32(6)
           .U32(2)
           .Raw({'o', 'k'})
           .U32(7)
           .U32(8)
           .Built()
           .U16(9)
           .U16(10)
           .bytes},
      {"season info response", [] { return Written(MatchupSeasonInfoResponseSection()); },
       Image().U8(1).U32(0).Built().bytes},
      {"score pool list defaults", [] { return Written(ScorePoolListSection()); },
       Image().U8(1).Built().Built().Built().U32(0).bytes},
      {"list request defaults", [] { return Written(ScoreboardListRequestSection()); },
       Image()
           .U8(1)
           .U64(0)
           .Raw({0, 1, 0, 2})
           .Built()
           .Built()
           .U32(1000000)
           .U8(0)
           .U32(0)
           .U32(0)
           .U16(0)
           .U16(0)
           .bytes},
      {"create request defaults", [] { return Written(ScoreboardCreateRequestSection()); },
       Image()
           .U8(1)
           .Text1("")
           .Raw({0, 1, 0})
           .Text1("")
           .Built()
           .Built()
           .Built()
           .U32(1000000)
           .U32(0)
           .U32(0)
           .bytes},
  };
  // The trace names the failing case; written() runs here, so each record is built fresh for its
  // case.
  for (const Golden& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.written(), c.expected);
  }
}

// A 1L text longer than 255 bytes is written as its first 255; the record's
// size still counts the whole text, so the image is shorter than the size.
TEST(GameServerRecordBytes, LongNameIsCutTo255) {
  // 300 bytes is more than a one-byte length prefix can count.
  const std::string name(300, 'n');
  ScoreboardResultSection result;
  result.SetScoreboardName(Jy::ConstString(name.data(), 300));
  // The buffer is sized from GetDataSize, which counts all 300 bytes; Bytes returns only what
  // Write put in, which is shorter.
  PPtr<WriteBuffer> out(new WriteBuffer(static_cast<std::int32_t>(result.GetDataSize())));
  ASSERT_TRUE(result.Write(*out));
  const std::vector<std::uint8_t> bytes = RecordTest::Bytes(*out);
  Image expected = DefaultResult();
  // Index 5 is just after the version byte and the four-byte ScoreboardID.
  expected.bytes.erase(expected.bytes.begin() + 5);  // the empty name's length byte
  Image name255;
  // Text1 of 255 bytes gives the length byte 255 followed by the text.
  name255.Text1(std::string(255, 'n'));
  expected.bytes.insert(expected.bytes.begin() + 5, name255.bytes.begin(), name255.bytes.end());
  EXPECT_EQ(bytes, expected.bytes);

  ScoreboardResultSection back;
  ReadBuffer reader = ReaderOf(bytes);
  ASSERT_TRUE(back.Read(reader));
  // Reading the cut image yields the 255-byte name, not the 300 bytes that were set.
  EXPECT_EQ(back.GetScoreboardName().length, 255);
}

// One read case: a label, the registered record name passed to Section::Create, the input bytes,
// and whether Read must succeed.
struct ReadCase {
  const char* what;
  const char* record;
  std::vector<std::uint8_t> bytes;
  bool reads;
};

// Returns a copy with one byte replaced; at() throws if the index is past the end, so a misplaced
// offset fails loudly.
std::vector<std::uint8_t> With(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

// Returns the first size bytes, for inputs that stop partway through a field.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// Embedded arrays of one more element than they hold, written as if they
// held it.
std::vector<std::uint8_t> ResultWithCounts(std::uint32_t ints, std::uint32_t texts) {
  // Same prefix as DefaultResult through ResetInterval; the requested counts go where IntProperty
  // and StrProperty sit.
  Image image = Image().U8(1).U32(0).Text1("").U64(0).Text1("").Text1("").Raw({0, 1, 0}).Text1("");
  image.Built().Built().Built().U32(1000000).U32(ints);
  for (std::uint32_t i = 0; i < ints; ++i) image.U64(i);
  image.U32(texts);
  for (std::uint32_t i = 0; i < texts; ++i) image.Text2("t");
  image.U32(0).U32(0).U64(0).Text1("").U64(0).U32(0).U64(0);
  return image.bytes;
}

TEST(GameServerRecordBytes, Reads) {
  // Version, PropertyID, Operator, the two-byte Parameter length 2, then "ab"; the cases below
  // edit offset 0 for the version, 1 for PropertyID and 2 for Operator.
  const std::vector<std::uint8_t> filter = {1, 4, 0, 0, 2, 'a', 'b'};
  const std::vector<std::uint8_t> request = Written(ScoreboardListRequestSection());
  // Offset of SBStatus: the version byte, the eight-byte OwnerID and the three one-byte enums come
  // before it, so 12.
  const std::size_t sbStatus = 1 + 8 + 3;
  const std::vector<std::uint8_t> finish = Written(MatchupFinishRequestSection());
  // Offset of Difficulty: the version byte, the empty PoolID's length byte and two eight-byte
  // scores, so 18.
  const std::size_t difficulty = 1 + 1 + 8 + 8;
  // Only the listed values are asserted as accepted or rejected. A filter may stop after its
  // Operator but not inside the Parameter length or text, and a ScoreboardResult takes up to 8
  // integers and 4 texts. The date cut keeps SBStatus and four bytes of From.
  const ReadCase cases[] = {
      {"version 1", "ScoreboardFilter", filter, true},
      {"version 0 reads as 1", "ScoreboardFilter", With(filter, 0, 0), true},
      {"version 2", "ScoreboardFilter", With(filter, 0, 2), false},
      {"no bytes", "ScoreboardFilter", {}, false},
      {"PropertyID 2", "ScoreboardFilter", With(filter, 1, 2), false},
      {"PropertyID 3", "ScoreboardFilter", With(filter, 1, 3), false},
      {"PropertyID 5", "ScoreboardFilter", With(filter, 1, 5), false},
      {"PropertyID 23", "ScoreboardFilter", With(filter, 1, 23), true},
      {"PropertyID 24", "ScoreboardFilter", With(filter, 1, 24), false},
      {"Operator 6", "ScoreboardFilter", With(filter, 2, 6), false},
      {"ends after Operator", "ScoreboardFilter", Cut(filter, 3), true},
      {"ends after PropertyID", "ScoreboardFilter", Cut(filter, 2), false},
      {"Parameter runs past the data", "ScoreboardFilter", Cut(filter, 6), false},
      {"half a Parameter length", "ScoreboardFilter", Cut(filter, 4), false},
      {"SBStatus 2", "ScoreboardListRequest", request, true},
      {"SBStatus 0", "ScoreboardListRequest", With(request, sbStatus, 0), false},
      {"SBStatus 5", "ScoreboardListRequest", With(request, sbStatus, 5), false},
      {"SBStatus 7", "ScoreboardListRequest", With(request, sbStatus, 7), true},
      {"request cut in a date", "ScoreboardListRequest", Cut(request, sbStatus + 5), false},
      {"Difficulty 2", "MatchupFinishRequest", With(finish, difficulty, 2), true},
      {"Difficulty 3", "MatchupFinishRequest", With(finish, difficulty, 3), false},
      {"8 integers", "ScoreboardResult", ResultWithCounts(8, 4), true},
      {"9 integers", "ScoreboardResult", ResultWithCounts(9, 0), false},
      {"5 texts", "ScoreboardResult", ResultWithCounts(0, 5), false},
      {"data length past the data", "ScoreEntry",
       Image().U8(1).U32(0).U32(0).U64(0).U32(0).U32(3).Raw({1, 2}).bytes, false},
      {"list element of version 2", "ScorePoolList",
       Image().U8(1).U64(0).U64(0).U64(0).U32(1).Raw({2, 0, 0, 0}).bytes, false},
      {"list count past the data", "NewsFeedData", Image().U8(1).U32(1000).bytes, false},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh record made by name; a null result means the name is not registered.
    RCOReference<Section> record = Section::Create(c.record, "r", true);
    ASSERT_FALSE(record.IsNull());
    ReadBuffer reader = ReaderOf(c.bytes);
    EXPECT_EQ(record->Read(reader), c.reads);
  }
}

TEST(GameServerRecordBytes, ReadValues) {
  // Version 0 reads every field as version 1 does.
  ScoreboardFilterSection filter;
  // Version byte 0 with PropertyID 23 and Operator 3; the checks below tie these bytes to Size and
  // GreaterOrEqual.
  ReadBuffer old = ReaderOf({0, 23, 3, 0, 2, 'a', 'b'});
  ASSERT_TRUE(filter.Read(old));
  EXPECT_EQ(filter.GetPropertyID(), eScoreboardPropertySize);
  EXPECT_EQ(filter.GetOperator(), eScoreboardFilterOperatorGreaterOrEqual);
  EXPECT_EQ(RecordTest::Text(filter.GetParameter()), "ab");

  // A filter ending after its Operator has an empty Parameter.
  ReadBuffer shortFilter = ReaderOf({1, 4, 1});
  ASSERT_TRUE(filter.Read(shortFilter));
  EXPECT_EQ(filter.GetOperator(), eScoreboardFilterOperatorNotEqual);
  EXPECT_EQ(filter.GetParameter().length, 0);

  // Any non-zero Active byte is true, written back as 01.
  for (std::uint8_t active : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{0xFF}}) {
    ScorePoolSection pool;
    // Version, Name length 1 and 'G', an empty Description, then the Active byte under test.
    ReadBuffer reader = ReaderOf({1, 1, 'G', 0, active});
    ASSERT_TRUE(pool.Read(reader));
    EXPECT_TRUE(pool.GetActive());
    EXPECT_EQ(Written(pool), (std::vector<std::uint8_t>{1, 1, 'G', 0, 1}));
  }

  // Read texts are views into the bytes read.
  MatchupStartRequestSection start;
  ReadBuffer pool = ReaderOf({1, 3, 'a', 'b', 'c'});
  ASSERT_TRUE(start.Read(pool));
  // PoolID points two bytes into the reader's own data, past the version and length bytes, so the
  // text lives only as long as those bytes do.
  EXPECT_EQ(start.GetPoolID().data, reinterpret_cast<const char*>(pool.GetData()) + 2);

  // Dates, signed and unsigned widths.
  MatchupSeasonInfoResponseSection season;
  // 0xFFFFFFFE read into the signed Season gives -2.
  ReadBuffer seasonBytes = ReaderOf(Image().U8(1).U32(0xFFFFFFFE).Date(DateTime(2019, 4, 5, 6, 7, 8)).bytes);
  ASSERT_TRUE(season.Read(seasonBytes));
  EXPECT_EQ(season.GetSeason(), -2);
  EXPECT_EQ(season.GetNextResetDate(), DateTime(2019, 4, 5, 6, 7, 8));
  ScoreEntrySection entry;
  ReadBuffer entryBytes =
      ReaderOf(Image().U8(1).U32(1).U32(2).U64(0xFFFFFFFFFFFFFFFFull).U32(5).U32(0xFFFFFFFF).bytes);
  ASSERT_TRUE(entry.Read(entryBytes));
  EXPECT_EQ(entry.GetScore(), 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(entry.GetScoreGroup(), 5);
  EXPECT_TRUE(entry.GetData().IsNull());
}

}  // namespace
