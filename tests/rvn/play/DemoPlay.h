#pragma once

// The demo table's playfield game on its real host, headless: every script
// type registered, the program's host interface, and the table's own
// flippers, kickers, barrier and cameras; `balls` balls (ball 0 the
// player's, the others locked in the trough until play frees them).

#include <memory>
#include <string>

#include "platformlib/core/Singleton.h"
#include "rvn/RVNInterface.h"
#include "rvn/TableScriptTypes.h"
#include "table/PlayTable.h"
#include "telemetry/TelemetryHandler.h"
#include "tests/rvn/balls/DemoGameTable.h"

namespace PlayTest {

template <int Balls>
std::string PlayfieldScript(std::string) {
  return DemoTable::gameScript(Balls, true);
}

class DemoPlay {
 public:
  template <int Balls = 1>
  static std::unique_ptr<BallsTest::DemoGame> Make() {
    RegisterTableScriptTypes();
    if (VXInterface::m_Instance == nullptr) VXInterface::CreateInterface<RVNInterface>();
    return std::make_unique<BallsTest::DemoGame>(&PlayfieldScript<Balls>);
  }
};

// The stuck-ball barrier's escapes, as telemetry hears them.
struct Escapes {
  int count = 0;
  PlatformLib::EventHandler<void(const Jy::Vector3_float&)> handler{
      PlatformLib::Singleton<TelemetryHandler>::Get()->ballSearch,
      Jy::Delegate<void(const Jy::Vector3_float&)>::create<Escapes, &Escapes::On>(*this)};
  void On(const Jy::Vector3_float&) { ++count; }
};

// The pause screens as the host asks them: the pause menu holds the table
// while `paused` is set.
struct PauseScreen final : PlayTableScreen {
  bool paused = false;
  bool messageBoxShown() override { return false; }
  bool tablePaused() override { return paused; }
  bool pauseMenuActive() override { return paused; }
  void openPauseMenu() override { paused = true; }
  void resetNotices() override {}
  void showHotseatResults(const HotseatResult*, std::int32_t) override {}
};

}  // namespace PlayTest
