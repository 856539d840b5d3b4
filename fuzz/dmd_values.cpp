// Outside saved states loaded into a running table with display interfaces,
// fonts and a message clip: any bytes load without undefined behaviour (an
// outline index past the list reads as no value), the display list then
// matches the loaded run flags and a frame arbitrates soundly, and what was
// loaded saves a state that loads back and saves the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dmd/DotMatrixDevice.h"
#include "jy/io/InputStream.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/dotmatrix/VXFont.h"
#include "tests/support/SkeletonTypes.h"

namespace {

const char kFixture[] =
    "setupTypeTable([\n"
    "    \"DMInterfaceBase\",\n"
    "    \"Font\",\n"
    "    \"DotmatrixMessageClip\",\n"
    "])\n"
    "a = obj(0, \"a\")\n"
    "b = obj(0, \"b\")\n"
    "c = obj(0, \"c\")\n"
    "f = obj(1, \"f\")\n"
    "g = obj(1, \"g\")\n"
    "m = obj(2, \"m\")\n"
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
  for (std::int32_t i = 0; i < table.GetObjectCount(); ++i)
    table.GetObject(static_cast<std::uint32_t>(i))->ToString();
  FuzzSkeleton::CheckStateRoundTrip(table);
  return 0;
}
