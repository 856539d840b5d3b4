// Outside saved states loaded into a running table with display interfaces
// (queued ones with their events' pending ends among them), fonts, a
// message clip and a holder of runtime messages and timers: any
// bytes load without undefined behaviour (an outline or position index past
// its list reads as no value; a damaged runtime-object record fails the
// load), the display list then matches the loaded run flags, a frame steps
// and paints the loaded messages soundly, and what was loaded saves a state
// that loads back and saves the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dmd/DotMatrixDevice.h"
#include "jy/io/InputStream.h"
#include "rvn/dotmatrix/DMInterface.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/dotmatrix/RuntimeMessages.h"
#include "rvn/dotmatrix/ScriptMessages.h"
#include "rvn/dotmatrix/VXFont.h"
#include "rvn/runtime/VXTable.h"
#include "tests/support/SkeletonTypes.h"
#include "vornix/stock/StockObjects.h"

namespace {

// A display interface holding saved runtime messages, a timer and both
// position lists; it drops ended messages and paints the others.
class FuzzMessages : public VXTargetClass<FuzzMessages, DMInterfaceBase> {
 public:
  Jy::DynamicArray<VXPtr<MsgBase>> Messages;
  VXPtr<TimerBase> Timer;
  VXStr horizontal;
  VXStr vertical;

  static void DescribeType(VXTypeBuilder<FuzzMessages>& type) {
    type.Name("FuzzMessages");
    static VXMsgBaseArrayPVP messages;
    static VXDynObjectPVPTimerBase timer;
    static VXHPosListPVP h;
    static VXVPosListPVP v;
    type.Property<&FuzzMessages::Messages>("Messages", &messages);
    type.Property<&FuzzMessages::Timer>("Timer", &timer);
    type.Property<&FuzzMessages::horizontal>("horizontal", &h);
    type.Property<&FuzzMessages::vertical>("vertical", &v);
  }
  void ProcessDMI() override {
    for (std::int32_t i = Messages.count - 1; i >= 0; --i) {
      if (!Messages[i] || Messages[i]->End()) Messages.removeAt(i);
    }
    if (Timer) {
      Timer->After();
      Timer->Length();
    }
  }
  bool Display(DotMatrix* layer) override {
    for (const VXPtr<MsgBase>& message : Messages) {
      if (message) message->Display(layer);
    }
    return stopProcess;
  }
};

const char kFixture[] =
    "setupTypeTable([\n"
    "    \"DMInterfaceBase\",\n"
    "    \"Font\",\n"
    "    \"DotmatrixMessageClip\",\n"
    "    \"FuzzMessages\",\n"
    "    \"IntNumber\",\n"
    "    \"DMInterface\",\n"
    "    \"Event\",\n"
    "])\n"
    "a = obj(0, \"a\")\n"
    "b = obj(0, \"b\")\n"
    "c = obj(0, \"c\")\n"
    "f = obj(1, \"f\")\n"
    "g = obj(1, \"g\")\n"
    "m = obj(2, \"m\")\n"
    "q = obj(3, \"q\")\n"
    "n = obj(4, \"n\")\n"
    "d = obj(5, \"d\")\n"
    "h = obj(5, \"h\")\n"
    "e = obj(6, \"e\")\n"
    "x = obj(6, \"x\")\n"
    "h.priorityDelta = 40\n"
    "x.endReport_Only_NaturalDeath = True\n"
    "a.Priority = 5\n"
    "b.Priority = 5\n"
    "b.delayedPaint = True\n"
    "c.stopProcess = False\n"
    "f.Border = \"Half\"\n";

// One table for every input: each load sets every saved property.
VXTable& Table() {
  static DotMatrixDevice device;
  static VXTable* table = [] {
    RegisterDotMatrixTypes();
    RegisterStockTypes();
    VXRegisterTypes<FuzzMessages>();
    auto* made = new VXTable(64, 10, 2, &device);
    Jy::MemoryInputStream stream(kFixture, static_cast<std::int32_t>(sizeof kFixture - 1));
    if (!made->LoadScriptText(stream)) std::abort();
    made->AddToLoadRepository(Jy::PureString(""), Jy::PureString(""));
    made->PreInitialize();
    made->Initialize();
    made->PostInitialize();
    made->SetSaveVersion(44);
    return made;
  }();
  return *table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  VXTable& table = Table();
  DataBufferIOHandler outside = DataBufferIOHandler::ForReading(data, static_cast<std::uint32_t>(size));
  table.LoadState(outside, true);
  DotMatrix& layer = *table.GetDotMatrix();
  for (std::int32_t i = 0; i < table.GetObjectCount(); ++i) {
    VXTarget* object = table.GetObject(static_cast<std::uint32_t>(i));
    if (!VXTarget::IsInstanceOf(object->GetDesc(), VXStr::Ref("DMInterfaceBase"))) continue;
    const auto* interface = static_cast<DMInterfaceBase*>(object);
    if (interface->Run != layer.Contains(interface)) std::abort();
  }
  for (std::int32_t i = 1; i < layer.GetInterfaceCount(); ++i) {
    if (layer.GetInterface(i - 1)->Priority < layer.GetInterface(i)->Priority) std::abort();
  }
  table.ProcessCoreVX(1.0f / 60);
  // A loaded queued interface clears soundly, reporting whatever it held.
  auto* queued = static_cast<DMInterface*>(table.FindObjectByShortID(VXStr::Ref("h")));
  if (size > 0 && (data[0] & 1) != 0) queued->Clear();
  for (std::int32_t i = 0; i < table.GetObjectCount(); ++i)
    table.GetObject(static_cast<std::uint32_t>(i))->ToString();
  FuzzSkeleton::CheckStateRoundTrip(table);
  return 0;
}
