// Outside saved states for a running table holding the game's classes:
// balls with a pendulum and a slow box, a launcher with its saver, the ball
// manager with its score board and nudge manager, a flipper, the test ball
// shooter, a slingshot and a bumper with their interfaces, a ball mover. Any bytes load without
// undefined behaviour (a state the game cannot hold is refused), the game
// runs frames and drains on what was loaded, and the result saves a state
// that loads back complete and saves the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "jy/io/InputStream.h"
#include "rvn/arm/TestBallShooter.h"
#include "rvn/balls/BallTypes.h"
#include "rvn/bumper/Bumper.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "rvn/sensor/VXSensor.h"
#include "rvn/tilt/NudgeManager.h"
#include "tests/support/SkeletonTypes.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/stock/StockObjects.h"

namespace {

const char kTable[] =
    "setupTypeTable([\n    \"TablePyhicsDescriptor\",\n    \"NudgeManager\",\n    \"ScoreBoard\",\n"
    "    \"BallManager\",\n    \"Sensor\",\n    \"Launcher\",\n    \"BallSaverNG\",\n    \"Ball\",\n"
    "    \"PendulumBallConstraint\",\n    \"SlowBox\",\n    \"DebugLastLaunched\",\n    "
    "\"PlungerLauncher\",\n"
    "    \"BallSaver\",\n    \"Arm\",\n    \"TestBallShooter\",\n    \"SlingShot\",\n    \"Bumper\",\n"
    "    \"ResourceOwner\",\n    \"SlingShotInterface\",\n    \"BumperInterface\",\n    "
    "\"BallMoverNG\",\n])\n"
    "bd = \"RvnFuzz\"\ndef build():\n"
    "physics = obj(0, \"Table.physics\")\nnudge = obj(1, \"Table.nudge\")\nscore = obj(2, \"Table.score\")\n"
    "bm = obj(3, \"Table.bm\")\nhouse = obj(4, \"Table.house\")\nlane = obj(4, \"Table.lane\")\n"
    "launcher = obj(5, \"Table.launcher\")\nsaver = obj(6, \"Table.saver\")\nb0 = obj(7, \"Table.b0\")\n"
    "b1 = obj(7, \"Table.b1\")\npendulum = obj(8, \"Table.pendulum\")\nslow = obj(9, \"Table.slow\")\n"
    "last = obj(10, \"Table.last\")\nplunger = obj(11, \"Table.plunger\")\nsaver2 = obj(12, "
    "\"Table.saver2\")\n"
    "launcher.ballHouse = house\nlauncher.ballin_sensor = lane\nplunger.ballHouse = house\n"
    "b0.defaultSlow = slow\nbm.connect(\"autoLaunchNeed\", launcher, \"launchAuto\")\n"
    "arm = obj(13, \"Table.arm\")\nshooter = obj(14, \"Table.shooter\")\nsling = obj(15, \"Table.sling\")\n"
    "bumper = obj(16, \"Table.bumper\")\nmode = obj(17, \"Table.mode\")\nsi = obj(18, \"Table.si\")\n"
    "bi = obj(19, \"Table.bi\")\nmover = obj(20, \"Table.mover\")\n"
    "shooter.arm = arm\nsi.Owner = mode\nsi.Resource = sling\nbi.Owner = mode\nbi.Resource = bumper\n";

std::unique_ptr<VXTable> MakeTable() {
  RegisterStockTypes();
  RegisterDotMatrixTypes();
  RegisterRuntimeTypes();
  RegisterTiltTypes();
  RegisterScoreBoardTypes();
  RegisterSensorTypes();
  RegisterBallsTypes();
  VXRegisterResourceTypes();
  RegisterArmTypes();
  RegisterBumperTypes();
  auto table = std::make_unique<VXTable>(256, 43, 2, nullptr);
  Jy::MemoryInputStream stream(kTable, static_cast<std::int32_t>(sizeof kTable - 1));
  if (!table->LoadScriptText(stream) || !table->InitializeTable()) std::abort();
  return table;
}

void Call(VXTarget* object, const char* slot, std::int64_t value) {
  const std::int32_t i = object->FindSlot(VXStr::Ref(slot));
  if (i < 0) std::abort();
  object->GetSlot(static_cast<std::uint32_t>(i)).setter.Call(object, &value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  std::unique_ptr<VXTable> table = MakeTable();
  DataBufferIOHandler in = DataBufferIOHandler::ForReading(data, static_cast<std::uint32_t>(size));
  table->LoadState(in, true);
  VXTarget* bm = table->FindObjectByShortID(VXStr::Ref("bm"));
  VXTarget* pendulum = table->FindObjectByShortID(VXStr::Ref("pendulum"));
  for (int frame = 0; frame < 6; ++frame) {
    table->Process(0.25f);
    Call(bm, "ballout", frame % 3 - 1);
    Call(bm, frame % 2 == 0 ? "balloutFinished" : "penaltyFinished", 0);
    Call(pendulum, frame % 2 == 0 ? "attach" : "detach", frame % 3);
  }
  Call(table->FindObjectByShortID(VXStr::Ref("mode")), "activate", 0);
  Call(table->FindObjectByShortID(VXStr::Ref("si")), "setOn", 0);
  Call(table->FindObjectByShortID(VXStr::Ref("bi")), "setOn", 0);
  Call(bm, "gameOverPrepared", 0);
  FuzzSkeleton::CheckStateRoundTrip(*table);
  return 0;
}
