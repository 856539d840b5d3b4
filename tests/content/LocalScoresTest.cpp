#include "content/LocalScores.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "content/UserProfile.h"
#include "tests/content/ProfileTestSupport.h"

namespace {

using ProfileTest::Bytes;
using ProfileTest::BytesOf;
using ProfileTest::Concat;
using ProfileTest::Load;
namespace PT = ProfileTool;

// The list with its saved mark reachable, as a save would set it.
struct TestList : ScoreListHandler {
  using ScoreListHandler::MarkSaved;
};

PlatformLib::PPtr<PlatformLib::DataBuffer> Data(std::int32_t n, std::uint8_t fill) {
  PlatformLib::PPtr<PlatformLib::DataBuffer> data(new PlatformLib::DataBuffer(n));
  data->SetLength(n);
  for (std::int32_t i = 0; i < n; ++i) data->GetData()[i] = fill;
  return data;
}

TEST(ScoreList, AnEntryTakesOnlyAHigherScoreAndThenBothSubmissionsAgain) {
  TestList list;
  list.AddEntry(7, 1000, Data(2, 1), ScoreListHandler::kNoValue);
  list.AddEntry(8, 5, {}, ScoreListHandler::kNoValue);
  ASSERT_EQ(list.entries.count, 2);
  list.entries[0].flags = 16;  // one submission done
  list.MarkSaved();
  list.AddEntry(7, 900, {}, 3);
  EXPECT_EQ(list.entries[0].score, 1000) << "a lower score leaves the entry";
  EXPECT_EQ(list.entries[0].flags, 16u);
  EXPECT_TRUE(list.IsChanged());
  list.AddEntry(7, 1200, Data(3, 2), 3);
  EXPECT_EQ(list.entries[0].score, 1200);
  EXPECT_EQ(list.entries[0].flags, ScoreListHandler::kNewEntryFlags);
  EXPECT_EQ(list.entries[0].value, 3);
  EXPECT_EQ(list.entries[0].data->GetLength(), 3);
  EXPECT_EQ(list.FindEntry(8), 1);
  EXPECT_EQ(list.FindEntry(9), -1);
}

TEST(ScoreList, AnEntryGoesOnceEverySubmissionIsDoneForItsScore) {
  TestList list;
  list.AddEntry(7, 1000, {}, ScoreListHandler::kNoValue);
  list.RemoveEntrySafe(7, 999, 17);
  EXPECT_EQ(list.entries[0].flags, 17u) << "a higher score queued since stays";
  list.RemoveEntrySafe(9, 1000, 17);
  EXPECT_EQ(list.entries.count, 1);
  list.MarkSaved();
  list.RemoveEntrySafe(7, 1000, 1);
  EXPECT_EQ(list.entries[0].flags, 16u);
  EXPECT_TRUE(list.IsChanged());
  list.RemoveEntrySafe(7, 2000, 0);  // nothing done: the server had it
  EXPECT_EQ(list.entries.count, 1);
  list.RemoveEntrySafe(7, 1000, 16);
  EXPECT_EQ(list.entries.count, 0);
}

TEST(ScoreList, EveryStoredVersionLoadsBehindTheQueuedEntries) {
  const std::vector<PT::ScoreEntry> stored = {{5, 300, 12, 16, {1, 2}}, {6, -4, 13, 1, {}}};
  struct Case {
    std::int32_t version;
    std::int32_t value;      // of the first stored entry
    std::uint32_t flags;     // of the first stored entry
    std::int32_t dataBytes;  // of the first stored entry
  };
  const Case cases[] = {{1, ScoreListHandler::kNoValue, 17, 0},
                        {2, ScoreListHandler::kNoValue, 17, 2},
                        {3, 12, 17, 2},
                        {4, 12, 16, 2}};
  for (const Case& c : cases) {
    UserProfile profile;
    profile.AddEntry(1, 1, {}, ScoreListHandler::kNoValue);
    ASSERT_TRUE(Load(profile, PT::image(PT::scoreListSection(c.version, stored))));
    ASSERT_EQ(profile.entries.count, 3) << c.version << ": appended";
    const ScoreListHandler::sScoreListEntry& entry = profile.entries[1];
    EXPECT_EQ(entry.key, 5);
    EXPECT_EQ(entry.score, 300);
    EXPECT_EQ(entry.value, c.value) << c.version;
    EXPECT_EQ(entry.flags, c.flags) << c.version;
    EXPECT_EQ(entry.data.IsNull() ? 0 : entry.data->GetLength(), c.dataBytes) << c.version;
    EXPECT_EQ(profile.entries[2].score, -4);
    EXPECT_FALSE(profile.IsChanged());
  }
  // A version it does not know leaves the queue as it is; the parse goes on.
  UserProfile profile;
  profile.AddEntry(1, 1, {}, ScoreListHandler::kNoValue);
  PT::Account account;
  account.userId = 3;
  ASSERT_TRUE(
      Load(profile, PT::image(Concat({PT::section(12, 5, Bytes(30, 1)), PT::aaSection(10, account)}))));
  EXPECT_EQ(profile.entries.count, 1);
  EXPECT_EQ(profile.GetUserID(), 3);
}

TEST(ScoreList, AnEntryCutByTheSectionsEndIsNotQueued) {
  const Bytes whole = PT::scoreListSection(4, {{5, 300, 12, 16, {1, 2}}, {6, 7, 8, 9, {3, 4, 5}}});
  // The count says two; the second entry loses its last data byte.
  const Bytes cut = PT::section(12, 4, Bytes(whole.begin() + 8, whole.end() - 1));
  UserProfile profile;
  ASSERT_TRUE(Load(profile, PT::image(cut)));
  ASSERT_EQ(profile.entries.count, 1);
  EXPECT_EQ(profile.entries[0].key, 5);
}

// The file keeps one length byte of data and one count byte of entries:
// the size counts what is written, so the sections after the list stay in
// place.
TEST(ScoreList, LongDataIsStoredCutAndTheNextSectionStaysInPlace) {
  UserProfile written;
  written.AddEntry(978836, 31000000, Data(300, 0xAB), ScoreListHandler::kNoValue);
  for (std::int32_t key = 0; key < 300; ++key) written.AddEntry(key + 1, key, {}, ScoreListHandler::kNoValue);
  written.gameServer.SetUserID(55);
  EXPECT_EQ(written.GetDataSize(), 3 + 255 * 21 + 255);
  const Bytes image = BytesOf(written.BuildImage());
  UserProfile read;
  ASSERT_TRUE(Load(read, image));
  ASSERT_EQ(read.entries.count, 255);
  EXPECT_EQ(read.entries[0].data->GetLength(), 255);
  EXPECT_EQ(read.entries[254].key, 254);
  EXPECT_EQ(read.gameServer.GetUserID(), 55u) << "the section after the list";
}

TEST(SuperScore, PublicAndLeaderboardValuesAreMillionths) {
  cZaruvidSuperScore score;
  EXPECT_EQ(score.GetNativeValue(), 0);
  score.SetNativeValue(2999999);
  EXPECT_EQ(score.GetPublicValue(), 2);
  EXPECT_EQ(score.GetScoreboardValue(), 2);
  score.SetNativeValue(-2999999);
  EXPECT_EQ(score.GetPublicValue(), -2) << "toward zero";
  score.SetPublicValue(3);
  EXPECT_EQ(score.GetNativeValue(), 3000000);
  EXPECT_EQ(cZaruvidSuperScore(7).GetNativeValue(), 7000000);
  // A leaderboard's value may be anything: beyond the native form it saturates.
  score.SetPublicValue(std::numeric_limits<std::int64_t>::max() / 10);
  EXPECT_EQ(score.GetNativeValue(), std::numeric_limits<std::int64_t>::max());
  score.SetPublicValue(std::numeric_limits<std::int64_t>::min() / 10);
  EXPECT_EQ(score.GetNativeValue(), std::numeric_limits<std::int64_t>::min());
}

}  // namespace
