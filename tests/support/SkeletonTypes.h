#pragma once

// Script classes with one property of every provider kind, signals and slots,
// for the skeleton and saved-state fuzz targets and benchmarks (each
// includes it in one file of its executable, so the registrations live
// here), and a small fixture skeleton over them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "jy/io/InputStream.h"
#include "platformlib/io/DataBuffer.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXArrayPVP.h"
#include "vornix/VXEngine.h"
#include "vornix/VXEnumPVP.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXResource.h"
#include "vornix/VXTargetClass.h"

namespace FuzzSkeleton {

class Lamp : public VXTargetClass<Lamp, VXTarget> {
 public:
  static inline std::int32_t sLit = -1;
  float level = 0.0f;
  std::int64_t count = 0;
  void Light(const std::int64_t& n) {
    count += n;
    if (count < 100) Raise(sLit, count);
  }
  static void DescribeType(VXTypeBuilder<Lamp>& type) {
    type.Name("Lamp");
    type.Property<&Lamp::level>("level", VX_PROVIDER(VXFloatPVP, 1.0f));
    type.Property<&Lamp::count>("count", VX_PROVIDER(VXInt64PVP, 0));
    type.Slot<&Lamp::Light>("light");
    sLit = type.Signal<std::int64_t>("lit");
  }
};

class VXObjectPVPLamp : public VXObjectPVP<Lamp> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("Lamp"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(Lamp,True)"); }
};

class Panel : public VXTargetClass<Panel, VXTarget> {
 public:
  Lamp* lamp = nullptr;
  VXTarget* any = nullptr;
  std::int32_t order = 0;
  Jy::DynamicArray<std::int32_t> steps;
  Jy::DynamicArray<VXTarget*> targets;
  VXStr label;
  VXUcs2 title;
  bool on = false;
  std::int64_t slots[4] = {};
  static void DescribeType(VXTypeBuilder<Panel>& type) {
    type.Name("Panel").Sizes(2, 4);
    type.Property<&Panel::lamp>("lamp", VX_PROVIDER(VXObjectPVPLamp, nullptr));
    type.Property<&Panel::any>("any", VX_PROVIDER(VXObjectPVPVXTarget, nullptr));
    type.Property<&Panel::order>("order", VX_PROVIDER(VXQueueTypePVP, 0));
    type.Property<&Panel::steps>("steps", VX_PROVIDER(VXIntArrayPVP, Jy::DynamicArray<std::int32_t>()));
    type.Property<&Panel::targets>("targets", VX_PROVIDER(VXTargetArrayPVP, Jy::DynamicArray<VXTarget*>()));
    type.Property<&Panel::label>("label", VX_PROVIDER(VXStringPVP, "x"));
    type.Property<&Panel::title>("title", VX_PROVIDER(VXUcs2PVP, nullptr));
    type.Property<&Panel::on>("on", VX_PROVIDER(VXBoolPVP, false));
    type.PropertyFamily<&Panel::slots>("slot", 1, VX_PROVIDER(VXInt64PVP, 0));
  }
};

VX_REGISTER_TARGET(Lamp);
VX_REGISTER_TARGET(Panel);
inline const bool kResourceTypesRegistered = (VXRegisterResourceTypes(), true);

inline const char kFixture[] =
    "setupTypeTable([\n"
    "    \"Lamp\",\n"
    "    \"Panel\",\n"
    "    \"PanelX4\",\n"
    "    \"ResourceOwner\",\n"
    "    \"FakeResourceOwner\",\n"
    "    \"ResourceInterfaceRo\",\n"
    "    \"PauserX\",\n"
    "    \"GameModeSwitchNG_INT\",\n"
    "    \"GameModeMultiSwitchINTX4\",\n"
    "])\n"
    "bd = \"Fuzz\"\n"
    "l1 = obj(0, \"Table.l1\")\n"
    "l2 = obj(0, \"Table.l2\")\n"
    "p1 = obj(1, \"Table.p1\")\n"
    "p2 = obj(2, \"Table.p2\")\n"
    "p1.lamp = l1\n"
    "p1.steps = \"1, 2, 3\"\n"
    "p2.order = \"QUEUE\"\n"
    "p2.slot4 = 9\n"
    "l1.connect(\"lit\", l2, \"light\")\n"
    "o1 = obj(3, \"Table.o1\")\n"
    "o2 = obj(3, \"Table.o2\")\n"
    "fk = obj(4, \"Table.fk\")\n"
    "i1 = obj(5, \"Table.i1\")\n"
    "px = obj(6, \"Table.px\")\n"
    "sw = obj(7, \"Table.sw\")\n"
    "ms = obj(8, \"Table.ms\")\n"
    "o1.priority = 10\n"
    "o2.priority = 3\n"
    "o2.Activated = True\n"
    "i1.Owner = o2\n"
    "i1.Exclusive = True\n"
    "px.Game = o1\n"
    "px.Pause2 = o2\n"
    "sw.resource_owner = o1\n"
    "ms.resourceOwner_1 = o1\n"
    "ms.mode_1 = \"PAUSED_stop\"\n"
    "ms.resourceOwner_3 = fk\n"
    "o1.connect(\"started\", sw, \"input\")\n"
    "sw.connect(\"notRunning\", ms, \"input\")\n";

// The fuzz targets' check: the engine's state loads back complete and then
// saves the same bytes. Any failure stops the program.
inline void CheckStateRoundTrip(VXEngine& engine) {
  // Made once: fresh buffers per input would cost more than the input.
  static const PlatformLib::PPtr<PlatformLib::DataBuffer> first(new PlatformLib::DataBuffer(1 << 18));
  static const PlatformLib::PPtr<PlatformLib::DataBuffer> second(new PlatformLib::DataBuffer(1 << 18));
  engine.SetSaveVersion(44);
  DataBufferIOHandler out(first);
  engine.Save(out);
  DataBufferIOHandler in = DataBufferIOHandler(first).Sub(out.GetPosition());
  if (!engine.Load(in, true)) std::abort();
  DataBufferIOHandler again(second);
  engine.Save(again);
  if (again.GetPosition() != out.GetPosition() ||
      std::memcmp(first->GetData(), second->GetData(), out.GetPosition()) != 0) {
    std::abort();
  }
}

// The skeleton fuzz targets' body: outside bytes read by one of the engine's
// skeleton readers, every object printed, then the state round trip.
inline void ReadSkeleton(const std::uint8_t* data, std::size_t size,
                         bool (VXEngine::*parse)(Jy::InputStream&, bool)) {
  VXEngine engine(64, 10, 1);
  Jy::MemoryInputStream stream(data, static_cast<std::int32_t>(size));
  (engine.*parse)(stream, true);
  for (std::int32_t i = 0; i < engine.GetObjectCount(); ++i)
    engine.GetObject(static_cast<std::uint32_t>(i))->ToString();
  CheckStateRoundTrip(engine);
}

}  // namespace FuzzSkeleton
