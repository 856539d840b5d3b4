/*
 * Checks that setting the table's arm sensitivity writes only to numbers serving as the pressure
 * limit of a controller interface bound to a flipper event. A script skeleton gives two interfaces
 * each its own number, both 0.5; they differ only in the event they connect, leftJustPressed
 * against launchDetected. After the setter runs with 0.25, only the first number changes.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "rvn/controller/ControllerInterfaces.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/tilt/NudgeManager.h"
#include "tests/rvn/RequiredObjects.h"
#include "tests/vornix/stock/StockTestSupport.h"
#include "vornix/stock/Numbers.h"
#include "vornix/stock/StockObjects.h"

namespace {

// The player's flipper sensitivity reaches the pressure limit of every
// interface that handles a flipper, and no other number.
TEST(ArmSensitivityTest, OnlyFlipperInterfacesTakeTheSensitivity) {
  // Registered before the script loads, since the skeleton declares its objects by these type
  // names.
  RegisterStockTypes();
  RegisterDotMatrixTypes();
  RegisterRuntimeTypes();
  RegisterControllerTypes();
  // Other tests of the suite register it, which makes it required.
  RegisterTiltTypes();
  VXTable table(256, 43, 2, nullptr);
  // Pairs of short ID and type name, with the type names spelled as they stand.
  std::vector<std::pair<std::string, std::string>> objects = {{"physics", "TablePyhicsDescriptor"},
                                                              {"flip", "FloatNumber"},
                                                              {"plain", "FloatNumber"},
                                                              {"flippers", "VXControllerInterface"},
                                                              {"launch", "VXControllerInterface"}};
  RvnTest::AddRequiredObjects(objects);
  const std::string skeleton = StockTest::Skeleton(
      objects, {"flip.Number = 0.5", "plain.Number = 0.5", "flippers.pressureLimit = flip",
                "launch.pressureLimit = plain", "flippers.connect(\"leftJustPressed\", flip, \"get\")",
                "launch.connect(\"launchDetected\", plain, \"get\")"});
  Jy::MemoryInputStream stream(skeleton.data(), static_cast<std::int32_t>(skeleton.size()));
  ASSERT_TRUE(table.LoadScriptText(stream));
  ASSERT_TRUE(table.InitializeTable());
  // 0.25 differs from both starting values of 0.5, so a write shows on whichever number it
  // reaches.
  table.SetArmSensitivity(0.25f);
  EXPECT_EQ(static_cast<FloatNumber*>(table.FindObjectByShortID(VXStr::Ref("flip")))->number, 0.25f);
  // The number behind the launchDetected interface keeps its 0.5.
  EXPECT_EQ(static_cast<FloatNumber*>(table.FindObjectByShortID(VXStr::Ref("plain")))->number, 0.5f);
}

}  // namespace
