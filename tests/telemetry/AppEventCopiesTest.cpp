/*
 * Tests the two copies that move app data into telemetry states. SyncProfile2MetricStates reads
 * profile settings through a swappable source function and writes one state per setting.
 * SyncTables2MetricStates reads a table list through an installed source, marks tables by id and
 * counts the installed ones. Each fixture resets its states with OnInitialized and installs a fake
 * source in SetUp, then puts back the previous source in TearDown so no test sees another's
 * source. The last test checks that cStartPopUpOpened finds a table's PLTID through the same table
 * source.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "telemetry/AppEvents.h"
#include "telemetry/DownloadEvents.h"
#include "telemetry/SessionEvents.h"
#include "telemetry/TelemetryStates.h"
#include "tests/telemetry/FakeTableList.h"
#include "tests/telemetry/SentEvents.h"

namespace {

using namespace PlatformLib::GameServerTelemetryStates;
using PlatformLib::GameServerStateBase;
using TelemetryTest::Facts;
using TelemetryTest::FakeTables;
using TelemetryTest::SentEvents;

// The states the profile copy writes, initialised so that each real change
// is sent at once.
std::vector<GameServerStateBase*> ProfileStates() {
  return {StatePushNotificationToken(),
          StatePushNotificationEnabled(),
          StateDotMatrixSize(),
          StateBallTrails(),
          StateChallengeDisplay(),
          StatePopupScore(),
          StateMajorPopupScore(),
          StateNudgeSensitivity(),
          StateVolume(),
          StateVolumePhysic(),
          StateVolumeMusic()};
}

// Value handed out by the fake profile source; each test assigns it before calling
// SyncProfile2MetricStates, and ReadSettings copies the whole struct on every read.
sProfileMetricSettings gSettings;
void ReadSettings(sProfileMetricSettings& settings) { settings = gSettings; }

class ProfileCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (GameServerStateBase* state : ProfileStates()) state->OnInitialized();
    // SetProfileSource returns the source it replaces; that pointer is kept so TearDown can
    // restore it, even when a test clears the source itself.
    previous_ = cProfileChangedLiteEvent::SetProfileSource(&ReadSettings);
  }
  void TearDown() override { cProfileChangedLiteEvent::SetProfileSource(previous_); }

 private:
  ProfileMetricSource previous_ = nullptr;
};

// Derives every setting from five inputs so that one call gives each state a distinct value:
// challengeDisplay is the negated flag, majorPopupScore the negated score, and the volumes are the
// level halved, quartered and divided by eight, e.g. 0.8 gives 0.4, 0.2 and 0.1.
sProfileMetricSettings Settings(const char* token, std::int64_t layout, bool flags, std::int32_t score,
                                float level) {
  sProfileMetricSettings s;
  s.deviceToken = Jy::String(token);
  s.hudLayout = layout;
  s.ballTrails = flags;
  s.challengeDisplay = !flags;
  s.popupScore = score;
  s.majorPopupScore = -score;
  s.nudgeSensitivity = level;
  s.sfxVolume = level / 2;
  s.physicalSfxVolume = level / 4;
  s.musicVolume = level / 8;
  return s;
}

// The first sync sets a baseline, and only the second sync is captured, because SentEvents is
// created between the two calls.
TEST_F(ProfileCopyTest, EverySettingReachesItsStateAndAnUnchangedCopySendsNothing) {
  gSettings = Settings("tokenA", 0x1F, true, 1000, 0.5f);
  cProfileChangedLiteEvent().SyncProfile2MetricStates();
  gSettings = Settings("tokenB", 0x7E1F, false, -5, 0.8f);
  SentEvents sent;
  cProfileChangedLiteEvent().SyncProfile2MetricStates();
  // Everything but the always-true push switch changed: one event each.
  EXPECT_EQ(sent.sent.size(), 10u);
  for (const TelemetryTest::Sent& event : sent.sent) EXPECT_EQ(event.name, "StateChanged");
  // Compares the first six characters of the token, the length of "tokenB".
  EXPECT_EQ(std::string(StatePushNotificationToken()->Get().data, 6), "tokenB");
  EXPECT_TRUE(StatePushNotificationEnabled()->Get());
  EXPECT_EQ(StateDotMatrixSize()->Get(), 0x7E1F);
  EXPECT_FALSE(StateBallTrails()->Get());
  EXPECT_TRUE(StateChallengeDisplay()->Get());
  // Widened with their sign.
  EXPECT_EQ(StatePopupScore()->Get(), -5);
  // majorPopupScore is the negated score, so -5 becomes 5.
  EXPECT_EQ(StateMajorPopupScore()->Get(), 5);
  EXPECT_FLOAT_EQ(StateNudgeSensitivity()->Get(), 0.8f);
  EXPECT_FLOAT_EQ(StateVolume()->Get(), 0.4f);
  EXPECT_FLOAT_EQ(StateVolumePhysic()->Get(), 0.2f);
  EXPECT_FLOAT_EQ(StateVolumeMusic()->Get(), 0.1f);

  // The third sync reads the same gSettings, so no state changes and no event is sent.
  sent.sent.clear();
  cProfileChangedLiteEvent().SyncProfile2MetricStates();
  EXPECT_TRUE(sent.sent.empty());
}

// Once the source is cleared, the token becomes empty and the push switch stays true, while the
// other states keep the values from the first sync (3 and 7).
TEST_F(ProfileCopyTest, WithoutASourceOnlyThePushStatesAreSet) {
  gSettings = Settings("tokenC", 3, true, 7, 0.25f);
  cProfileChangedLiteEvent().SyncProfile2MetricStates();
  cProfileChangedLiteEvent::SetProfileSource(nullptr);
  cProfileChangedLiteEvent().SyncProfile2MetricStates();
  EXPECT_EQ(StatePushNotificationToken()->Get().length, 0);
  EXPECT_TRUE(StatePushNotificationEnabled()->Get());
  EXPECT_EQ(StateDotMatrixSize()->Get(), 3);
  EXPECT_EQ(StatePopupScore()->Get(), 7);
}

class TableCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StateTableDownloaded()->OnInitialized();
    StatenumOfDownloadedTables()->OnInitialized();
    previous_ = cTableMetricSource::Install(&tables_);
  }
  void TearDown() override { cTableMetricSource::Install(previous_); }

  // Protected so tests can fill rows; each row is (record exists, Facts, index), and by the row
  // comments Facts takes group, installed and base flags, then the id.
  FakeTables tables_;

 private:
  cTableMetricSource* previous_ = nullptr;
};

// Only 71001 counts as downloaded: the base table, the catalogue-only row and the group are not
// counted, and the row without a record is ignored. States are added for the three non-group
// records, so the element count grows by 3.
TEST_F(TableCopyTest, InstalledTablesAreMarkedAndCountedBaseTablesAndGroupsAside) {
  tables_.rows = {
      {true, Facts(false, true, false, 71001), 1},   // installed
      {true, Facts(false, true, true, 71002), 2},    // installed base table
      {false, Facts(false, true, false, 71009), 9},  // no record at this index
      {true, Facts(false, false, false, 71003), 3},  // in the catalogue only
      {true, Facts(true, true, false, 71004), 4},    // a group
  };
  auto* downloaded = StateTableDownloaded();
  const std::int32_t before = downloaded->GetElementCount();
  cTablesChangedEvent().SyncTables2MetricStates();
  EXPECT_EQ(StatenumOfDownloadedTables()->Get(), 1);
  EXPECT_EQ(downloaded->GetElementCount(), before + 3);
  EXPECT_TRUE(downloaded->GetState(71001)->Get());
  EXPECT_TRUE(downloaded->GetState(71002)->Get());
  EXPECT_FALSE(downloaded->GetState(71003)->Get());
  // Rechecked after GetState, which must not create elements for ids that already have them.
  EXPECT_EQ(downloaded->GetElementCount(), before + 3);

  // A list of groups only: nothing is marked and nothing counted.
  tables_.rows = {{true, Facts(true, true, false, 71005), 5}, {true, Facts(true, false, false, 71006), 6}};
  cTablesChangedEvent().SyncTables2MetricStates();
  EXPECT_EQ(StatenumOfDownloadedTables()->Get(), 0);
  EXPECT_EQ(downloaded->GetElementCount(), before + 3);
}

// An id equal to kNoIndex is still counted, but no per-id state is created for it.
TEST_F(TableCopyTest, ARecordCarryingTheStandAloneMarkAsItsIdIsCountedButNotMarked) {
  // The catalogue is outside data: an id equal to the mark of a state that
  // stands alone must not stop the program.
  tables_.rows = {{true, Facts(false, true, false, GameServerStateBase::kNoIndex), 1}};
  const std::int32_t before = StateTableDownloaded()->GetElementCount();
  cTablesChangedEvent().SyncTables2MetricStates();
  EXPECT_EQ(StatenumOfDownloadedTables()->Get(), 1);
  EXPECT_EQ(StateTableDownloaded()->GetElementCount(), before);
}

TEST_F(TableCopyTest, TheStartUpPopUpFindsItsTablesPLTID) {
  tables_.rows = {{true, Facts(false, true, false, 4242), 17}};
  const struct {
    std::int32_t contextID;
    std::int32_t pltid;
  } cases[] = {{17, 4242}, {18, -1}, {-1, -1}};
  // The context id is matched against a row's index: 17 gives that row's id 4242, while 18 and -1
  // match nothing and give -1.
  for (const auto& c : cases) EXPECT_EQ(cStartPopUpOpened(c.contextID, 1).GetPLTID(), c.pltid) << c.contextID;
  // With no table source installed, even a known context id gives -1; TearDown still restores the
  // previous source.
  cTableMetricSource::Install(nullptr);
  EXPECT_EQ(cStartPopUpOpened(17, 0).GetPLTID(), -1);
}

}  // namespace
