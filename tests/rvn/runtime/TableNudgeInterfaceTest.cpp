/*
 * Tests the script's push interface on a running table. The fixture writes a script skeleton
 * declaring a physics descriptor, a nudge manager and the push object into a per-test temporary
 * directory, initialises a VXTable over it, and finds the push object by its short ID. Each test
 * drives setX, setY and nudge as script calls, then reads the host's shake phase and amplitudes
 * and the controller's left vibration strength, or saves and reloads the table's state.
 */
#include "rvn/runtime/TableNudgeInterface.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "content/TableInfo.h"
#include "jy/io/FileSystem_General.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/tilt/NudgeManager.h"
#include "table/PlayTable.h"
#include "tests/vornix/stock/StockTestSupport.h"
#include "vornix/stock/StockObjects.h"

namespace {

// A running table with a host and the script's "push" interface.
class TableNudgeInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDotMatrixTypes();
    RegisterStockTypes();
    RegisterRuntimeTypes();
    // Other tests of the suite register it, which makes it required.
    RegisterTiltTypes();
    // The directory name carries the test's name so tests never share files, and remove_all clears
    // whatever an earlier run left behind.
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("table_nudge_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "game/VX");
    std::ofstream(root_ / "game/VX/skeleton_00.py", std::ios::binary) << StockTest::Skeleton(
        {{"physics", "TablePyhicsDescriptor"}, {"nudge", "NudgeManager"}, {"push", "TableNudgeInterface"}},
        {});
    info_.dataPath = (root_.string() + "/").c_str();
    table_ = std::make_unique<VXTable>(&info_, kMultiplayerSingle, 10, 0, 0, &disk_);
    ASSERT_TRUE(table_->InitializeTable()) << table_->GetLoadError().data;
    // The unchecked static_cast relies on the skeleton declaring "push" as a TableNudgeInterface.
    push_ = static_cast<TableNudgeInterface*>(table_->FindObjectByShortID(VXStr::Ref("push")));
    ASSERT_NE(push_, nullptr);
  }
  void TearDown() override {
    // The table is destroyed before the directory it loaded from is removed.
    table_.reset();
    std::filesystem::remove_all(root_);
  }
  // Both strengths are set before the nudge call that uses them.
  void Nudge(float x, float y) {
    StockTest::Call(push_, "setX", x);
    StockTest::Call(push_, "setY", y);
    StockTest::Call(push_, "nudge");
  }
  PlayTable& Host() { return *table_->GetHost(); }

  std::filesystem::path root_;
  TableInfo info_;
  Jy::FileSystem_General disk_;
  std::unique_ptr<VXTable> table_;
  TableNudgeInterface* push_ = nullptr;
};

TEST_F(TableNudgeInterfaceTest, StrengthsDecideWhetherTheTableShakes) {
  struct Case {
    float x, y;
    bool shakes;
  };
  // Any non-zero strength is enough to shake: a tiny x with y 0.3 shakes, and a negative x shakes
  // with its sign kept.
  const Case cases[] = {{0.0f, 0.0f, false}, {0.0000005f, 0.3f, true}, {-0.4f, 0.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // A negative phase means no shake, so resetting it and the vibration leaves each case to see
    // only its own nudge.
    Host().nudgeShakePhase = -1.0f;
    table_->GetController()->StopVibration();
    Nudge(c.x, c.y);
    EXPECT_EQ(Host().nudgeShakePhase >= 0.0f, c.shakes);
    EXPECT_EQ(table_->GetController()->GetLeftStrength() != 0, c.shakes);
    if (c.shakes) {
      EXPECT_EQ(Host().nudgeAmplitudeX, c.x);  // the sign goes on unchanged
      EXPECT_EQ(Host().nudgeAmplitudeZ, c.y);
    }
  }
}

TEST_F(TableNudgeInterfaceTest, TwoNudgesInOneFrameShakeOnceWithTheFirstStrengths) {
  Nudge(0.2f, 0.1f);
  // Stopping the vibration between the nudges means a non-zero strength afterwards comes from the
  // second nudge alone.
  table_->GetController()->StopVibration();
  Nudge(0.9f, 0.9f);
  EXPECT_NE(table_->GetController()->GetLeftStrength(), 0u);  // both vibrate
  EXPECT_EQ(Host().nudgeAmplitudeX, 0.2f);
  EXPECT_EQ(Host().nudgeAmplitudeZ, 0.1f);
}

TEST_F(TableNudgeInterfaceTest, TheStrengthsDefaultToAHalfAndTravelWithTheState) {
  EXPECT_EQ(push_->X, 0.5f);
  EXPECT_EQ(push_->Y, 0.5f);
  push_->X = -0.25f;
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(64 * 1024));
  DataBufferIOHandler out(buffer);
  // X is saved as -0.25, overwritten with 0.5 and expected back as -0.25 after loading, which
  // shows it is part of the saved state.
  table_->Save(out);
  push_->X = 0.5f;
  DataBufferIOHandler in(buffer);
  ASSERT_TRUE(table_->LoadState(in, false));
  EXPECT_EQ(push_->X, -0.25f);
}

}  // namespace
