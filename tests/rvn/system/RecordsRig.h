#pragma once

// The system-objects table with a signal recorder, the display bound to its
// device, and stand-ins for the game, the nudge manager and the operator
// menu that the records objects ask.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "SignalRecorder.h"
#include "SystemTableRig.h"
#include "dmd/DotMatrixPalette.h"
#include "rvn/operatormenu/hooks/TableOperatorMenu.h"
#include "rvn/runtime/TableGame.h"
#include "rvn/runtime/TableNudge.h"
#include "table/MetaGame.h"
#include "table/Table.h"
#include "tests/vornix/stock/StockTestSupport.h"

namespace systemtest {

// Holds up to four players' scores; GetScore is player 0, and a player outside 0..players-1 scores
// 0. Stored-state calls accept anything.
struct FakeGame final : TableGame {
  std::uint64_t scores[4] = {};
  std::int32_t players = 1;
  bool detailed = false;
  bool active = false;
  std::int32_t softResets = 0;
  std::int32_t starts = 0;
  void Start() override { ++starts; }
  void InitialReset() override {}
  void RaiseReset() override {}
  void RaiseShutdown() override {}
  void Process(float) override {}
  std::uint64_t GetScore() override { return scores[0]; }
  bool IsActive() override { return active; }
  void SoftReset() override { ++softResets; }
  std::uint32_t BallsInTable() override { return 0; }
  std::uint64_t GetPlayerScore(std::int32_t p) override { return p >= 0 && p < players ? scores[p] : 0; }
  void SetDetailedScoreFeedback(bool on) override { detailed = on; }
  void GetStoredState(DataBufferIOHandler&) override {}
  bool SetStoredState(DataBufferIOHandler&, std::uint32_t) override { return true; }
  bool SkipStoredState(DataBufferIOHandler&, std::uint32_t, std::uint32_t) override { return true; }
};

struct FakeNudge final : TableNudgeHandler {
  std::int64_t tilt = 0;
  std::int64_t limit = 3;
  void Nudge() override {}
  void Process() override {}
  // A limit below 1 switches tilting off. Otherwise the table tilts once the warnings reach the
  // limit: tilt 2 with limit 3 is not tilted, tilt 3 is.
  bool IsTilted() const override { return limit >= 1 && tilt >= limit; }
};

// Activate and End toggle open and count their calls, and Process keeps answering open until End.
struct FakeMenu final : TableOperatorMenu {
  bool factory = true;
  bool forcing = false;
  bool open = false;
  std::int32_t activations = 0;
  std::int32_t ends = 0;
  bool IsFactorySettings() const override { return factory; }
  bool IsOpen() const override { return open; }
  bool IsForcingFactorySettings() const override { return forcing; }
  void Activate() override {
    ++activations;
    open = true;
  }
  void End() override {
    ++ends;
    open = false;
  }
  bool Process(float) override { return open; }
  void ResetBookings() override { ++bookingResets; }
  std::int32_t bookingResets = 0;
};

// Hot seat: every player's colour is the player's number.
struct FakeHotseat final : cZaruvidMetaGameInterface {
  // The player whose turn it is; IsMe and GetMyColor both answer from it.
  std::int32_t current = 0;
  bool IsValid() const override { return true; }
  bool IsMe(int player) const override { return player == current; }
  void SetScore(long long) override {}
  std::int32_t GetMyColor() const override { return current; }
  std::int32_t GetPlayerColor(int player) const override { return player; }
};

class RecordsTest : public SystemTableTest {
 protected:
  void SetUp() override {
    SystemTableTest::SetUp();
    VXRegisterTypes<Recorder>();
    // Cleared here because Recorder::Connect takes its slot numbers from this list's size.
    Recorder::names.clear();
    Recorder::log.clear();
    // Saved because StartHotseat changes the global game type.
    savedGameType_ = gameType;
  }
  void TearDown() override {
    gameType = savedGameType_;
    SystemTableTest::TearDown();
  }
  // The object (and a second one) with the recorder "rec"; the display
  // gets its device and the table the game stand-in.
  bool BuildWith(const char* name, const char* type, const std::string& body) {
    return Bound(Build({{"rec", "Recorder"}, {name, type}}, body));
  }
  bool BuildWith(const char* name, const char* type, const char* name2, const char* type2,
                 const std::string& body) {
    return Bound(Build({{"rec", "Recorder"}, {name, type}, {name2, type2}}, body));
  }
  // Binds nothing after a failed build, so a test that asserts on the result never touches
  // half-built state.
  bool Bound(bool built) {
    if (!built) return false;
    table().GetDotMatrix()->SetDMD(table().GetDevice());
    table().SetGame(&game_);
    return true;
  }
  // The standard palette the display shows, or -1.
  std::int32_t Palette() {
    const DotMatrixPalette* palette = table().GetDotMatrix()->GetPalette();
    for (std::int32_t n = 0; n < kDotMatrixStandardPalettes; ++n) {
      // Compares the displayed colour block byte for byte with each standard palette; the first
      // match is the answer.
      if (std::memcmp(&palette->colours, &DotMatrixColors[static_cast<std::size_t>(n)],
                      sizeof palette->colours) == 0)
        return n;
    }
    return -1;
  }
  void StartHotseat(std::int32_t current) {
    gameType = 2;
    auto meta = std::make_unique<FakeHotseat>();
    meta->current = current;
    table().GetHost()->metaInterface = std::move(meta);
  }

  FakeGame game_;
  std::int32_t savedGameType_ = 0;
};

}  // namespace systemtest
