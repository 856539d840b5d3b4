// Bookings and settings kept in a hosted table's permanent storage: a blob
// written by one run is read by the next run of the same script and ignored
// by a changed one; the server can disable booking saving.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rvn/operatormenu/BookingInterfaces.h"
#include "rvn/operatormenu/OperatorMenu.h"
#include "rvn/operatormenu/Settings.h"
#include "rvn/operatormenu/SettingsHandler.h"
#include "telemetry/GameServerTelemetry.h"
#include "tests/rvn/runtime/HostedTable.h"

namespace {

using HostedTableTest::HostedTable;

// Each BuildStored starts a table from the blob held in permanentBlob_, and PlayAndCommit replaces
// that blob, so a test's second build reads what its first run committed.
class SettingsStorage : public HostedTable {
 protected:
  void SetUp() override {
    HostedTable::SetUp();
    RegisterOperatorMenuTypes();
    // The short name "demo" is the suffix of the server parameter DisableBooking_demo used in the
    // disabling test.
    info_.shortName = "demo";
  }
  // Two counters and a setting; the lines may rename them.
  bool BuildStored(std::vector<std::string> extra = {}) {
    std::vector<std::string> lines{"games.EntryName = \"Games\"", "balls.EntryName = \"Balls\"",
                                   "gi.Booking = games",          "s.EntryName = \"Balls per game\"",
                                   "s.value_0 = \"3\"",           "s.value_1 = \"5\"",
                                   "s.NormalFactory = 0"};
    // Extra lines come after the defaults, so a rename among them is the value the script ends
    // with.
    lines.insert(lines.end(), extra.begin(), extra.end());
    const bool built = Build(
        {{"games", "BookingINT"}, {"balls", "BookingINT"}, {"gi", "BookingInterface_INT"}, {"s", "Setting"}},
        lines);
    // Looked up again after every build, since each build makes the objects anew.
    handler_ = Find<SettingsHandler>("theSettingsHandler");
    return built;
  }
  // Plays into the values and the setting, then writes the blob.
  void PlayAndCommit() {
    for (int i = 0; i < 3; ++i) Find<BookingInterface_INT>("gi")->Oninc();
    // Traced: three increments give actual 3 and all-time 3, Reset(false) zeroes only actual, and
    // the next increment leaves actual 1 and all-time 4, the values the tests expect back.
    handler_->Reset(false);
    Find<BookingInterface_INT>("gi")->Oninc();
    Find<Setting>("s")->PresetSetting(Jy::PureString("Hard"));  // unset: index 0
    // Writing the handler's slot directly overrides the preset, so the blob carries index 1, off
    // the factory index 0.
    handler_->SettingValue(0) = BookingValue::Int(1);
    ASSERT_TRUE(table_->CommitPermanent());
    permanentBlob_ = table_->GetPermanentBuffer();
  }
  BookingValuePair Games() { return Find<Booking>("games")->Get(); }

  SettingsHandler* handler_ = nullptr;
};

TEST_F(SettingsStorage, ABlobLoadsIntoTheSameScriptAndShowsTheStoredIndex) {
  ASSERT_TRUE(BuildStored()) << LoadError();
  PlayAndCommit();
  ASSERT_TRUE(BuildStored()) << LoadError();
  EXPECT_EQ(Games().actual.AsInt(), 1);
  EXPECT_EQ(Games().allTime.AsInt(), 4);
  EXPECT_EQ(Find<Setting>("s")->GetAct(), 1);
  EXPECT_FALSE(table_->IsFactorySettings());
}

TEST_F(SettingsStorage, AChangedLayoutIgnoresTheWholeBlob) {
  const std::vector<std::string> changes[] = {
      {"balls.EntryName = \"Ball count\""},
      {"s.EntryName = \"Balls\""},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change[0]);
    // Cleared so each case starts without the previous case's blob.
    permanentBlob_ = {};
    ASSERT_TRUE(BuildStored()) << LoadError();
    PlayAndCommit();
    ASSERT_TRUE(BuildStored(change)) << LoadError();
    // A renamed counter or setting drops the untouched games counter to 0 and the setting back to
    // its factory index 0.
    EXPECT_EQ(Games().allTime.AsInt(), 0);
    EXPECT_EQ(Find<Setting>("s")->GetAct(), 0);
  }
}

TEST_F(SettingsStorage, DisabledBookingSavingResetsAtStartAndRestart) {
  ASSERT_TRUE(BuildStored()) << LoadError();
  PlayAndCommit();
  // The parameter lives until the test ends; its value 1 turns booking saving off for the table
  // named demo.
  PlatformLib::GameServerIntParameter disable("DisableBooking_demo", 9701,
                                              PlatformLib::GameServerParameterBase::kNoIndex, 1);
  ASSERT_TRUE(BuildStored()) << LoadError();
  ASSERT_TRUE(handler_->IsBookingSavingDisabled());
  // The stored values arrive after the start's reset and show until the
  // first restart.
  EXPECT_EQ(Games().allTime.AsInt(), 4);
  table_->Restart();
  EXPECT_EQ(Games().allTime.AsInt(), 0);
  EXPECT_EQ(Games().actual.AsInt(), 0);
  // Settings stay.
  EXPECT_EQ(Find<Setting>("s")->GetAct(), 1);
}

TEST_F(SettingsStorage, TheSettingsGroupTravelsWithTheSavedTableState) {
  ASSERT_TRUE(BuildStored()) << LoadError();
  VXPermanentStorageGroupPVP provider;
  PermanentStorageGroup* group = handler_->Settings;
  ASSERT_NE(group, nullptr);
  handler_->SettingValue(0) = BookingValue::Int(1);
  // The text form names the group and lists its values in braces; ToStringValue is called once for
  // the characters and once for the length.
  EXPECT_EQ(std::string(provider.ToStringValue(table_.get(), group).view().data,
                        static_cast<std::size_t>(provider.ToStringValue(table_.get(), group).length)),
            "[settings]{1}");
  EXPECT_EQ(std::string(provider.ToStringValue(table_.get(), nullptr).data), "None");
  // Text in: the named group's values replaced.
  EXPECT_EQ(provider.ParseValue(table_.get(), Jy::PureString("[settings]{0}")), group);
  EXPECT_EQ(handler_->SettingValue(0).AsInt(), 0);

  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(256));
  DataBufferIOHandler out(buffer);
  handler_->SettingValue(0) = BookingValue::Int(1);
  // Saved and loaded with the same 44; the write position after saving is the record's length.
  provider.SaveTyped(out, group, 44);
  const std::uint32_t saved = out.GetPosition();
  handler_->SettingValue(0) = BookingValue::Int(0);
  DataBufferIOHandler in = DataBufferIOHandler::ForReading(buffer->GetData(), saved);
  PermanentStorageGroup* loaded = nullptr;
  provider.LoadTyped(table_.get(), in, loaded, 44);
  EXPECT_EQ(loaded, group);
  EXPECT_FALSE(in.WasShort());
  EXPECT_EQ(handler_->SettingValue(0).AsInt(), 1);
  // A cut record leaves the group as it was.
  handler_->SettingValue(0) = BookingValue::Int(5);
  // Read nine bytes short of the full record, so the load cannot finish.
  DataBufferIOHandler cut = DataBufferIOHandler::ForReading(buffer->GetData(), saved - 9);
  provider.LoadTyped(table_.get(), cut, loaded, 44);
  EXPECT_TRUE(cut.WasShort());
  EXPECT_EQ(loaded, nullptr);
  EXPECT_EQ(handler_->SettingValue(0).AsInt(), 5);
}

}  // namespace
