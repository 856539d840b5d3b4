// Table scripts from outside through the running table's whole life: found in
// the table's script folder, parsed, initialised, run for frames with nudges,
// reset and shut down. Any text loads or is refused without undefined
// behaviour, and a table that initialised runs every frame it is given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "content/TableInfo.h"
#include "jy/io/FileSystem.h"
#include "jy/io/InputStream.h"
#include "rvn/barrier/StickBarrier.h"
#include "rvn/cameras/Cameras.h"
#include "rvn/chain/VXChain.h"
#include "rvn/controller/ControllerInterfaces.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/lights/LampTypes.h"
#include "rvn/operatormenu/OperatorMenu.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/sensor/VXSensor.h"
#include "rvn/spinner/VXSpinner.h"
#include "rvn/system/SystemTypes.h"
#include "rvn/tilt/NudgeManager.h"
#include "table/Controller.h"
#include "vornix/stock/StockObjects.h"

namespace {

constexpr const char* kFolder = "t/game/VX";
constexpr const char* kScript = "t/game/VX/skeleton_00.py";

// A file system of one script file in one folder.
class OneScript : public Jy::FileSystem {
 public:
  const std::uint8_t* data = nullptr;
  std::int32_t size = 0;

  std::int32_t getFileList(Jy::PureString name, Jy::DynamicArray<Jy::String>& list, std::int32_t) override {
    if (name == Jy::PureString("t/game") || name == Jy::PureString(kFolder)) {
      list.add(Jy::String("skeleton_00.py"));
      return 0;
    }
    return 1;
  }
  void getInformation(Jy::PureString name, Jy::FileSystemEntryInformation& information) override {
    information.kind = name == Jy::PureString(kScript) ? Jy::FileSystemEntryInformation::file
                                                       : Jy::FileSystemEntryInformation::nothing;
    information.size = size;
  }
  std::int32_t eexists(Jy::PureString name) override { return name == Jy::PureString(kScript) ? 0 : 1; }
  Jy::InputStream* eopen(Jy::PureString name) override {
    if (!(name == Jy::PureString(kScript))) return nullptr;
    return new Jy::MemoryInputStream(data, size);
  }
  void close(Jy::InputStream& stream) override { delete &stream; }
  void destroy() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  static const bool registered = [] {
    RegisterStockTypes();
    RegisterDotMatrixTypes();
    RegisterRuntimeTypes();
    RegisterTiltTypes();
    RegisterSystemTypes();
    RegisterCameraTypes();
    RegisterControllerTypes();
    RegisterSensorTypes();
    RegisterBarrierTypes();
    RegisterSpinnerTypes();
    RegisterChainTypes();
    RegisterLampTypes();
    RegisterOperatorMenuTypes();
    return true;
  }();
  (void)registered;
  OneScript files;
  files.data = data;
  files.size = static_cast<std::int32_t>(size);
  TableInfo info;
  info.dataPath = "t/";
  VXTable table(&info, kMultiplayerSingle, 10, 0, 0, &files);
  if (!table.IsLoaded()) {
    if (table.GetLoadError().length == 0) std::abort();
    return 0;
  }
  if (!table.InitializeTable()) return 0;
  // The operator menu (when the script has one) open from the third frame,
  // with a key of its own in each frame from then on.
  constexpr std::uint32_t kMenuKeys[] = {0x1, 0x20, 0x40, 0x10, 0x80, 0x2, 0x1};
  for (int frame = 0; frame < 8; ++frame) {
    if (frame == 2) table.StartOpMenu();
    controller.activeNode->buttonsPressed = frame >= 2 ? kMenuKeys[frame - 2] : 0u;
    controller.activeNode->nudge[0] = (frame % 4 == 1) ? 1.0f : 0.0f;
    // The view button held through the middle frames: a change or the free camera.
    controller.activeNode->viewHeld = (frame >= 2 && frame < 6) ? 1 : 0;
    // Flippers and a digital launch for the controller interfaces.
    controller.activeNode->leftFlipperStrength = (frame % 2 == 0) ? 1.0f : 0.0f;
    controller.activeNode->launch = frame < 4 ? 1 : 0;
    controller.activeNode->launchSource = 1;
    controller.activeNode->launchStrength = frame < 4 ? 1.0f : 0.0f;
    // Sticks for the stick reports.
    controller.activeNode->axes[frame % 4] = 0.25f * static_cast<float>(frame);
    table.Process(1.0f / 60);
  }
  *controller.activeNode = Controller::Node();
  if (table.GetFrameCounter() != 8) std::abort();
  table.Reset();
  table.Process(1.0f / 60);
  table.ShutdownTable();
  return 0;
}
