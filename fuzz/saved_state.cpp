// Outside saved states, loaded into engines built from fixture skeletons (the
// second with call queues and booking values): any bytes load without
// undefined behaviour, the resource owners then start and stop without it,
// and what was loaded saves a state that loads back
// complete and saves the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "jy/io/InputStream.h"
#include "tests/support/SkeletonTypes.h"
#include "vornix/BookingValue.h"
#include "vornix/VXFunctionCall.h"

namespace {

class Ledger : public VXTargetClass<Ledger, VXTarget> {
 public:
  BookingValue value;
  Jy::DynamicArray<BookingValue> values;
  static void DescribeType(VXTypeBuilder<Ledger>& type) {
    type.Name("Ledger");
    type.Property<&Ledger::value>("value", VX_PROVIDER(VXBookingValuePVP, BookingValue::Float(0.0f)));
    type.Property<&Ledger::values>("values",
                                   VX_PROVIDER(VXBookingValueArrayPVP, Jy::DynamicArray<BookingValue>()));
  }
};
VX_REGISTER_TARGET(Ledger);

const char kCallFixture[] =
    "setupTypeTable([\n"
    "    \"FunctionCaller_INT_INT\",\n"
    "    \"FunctionCall_INT_INT\",\n"
    "    \"FunctionCaller_STRING_FLOAT\",\n"
    "    \"FunctionCall_STRING_FLOAT\",\n"
    "    \"Ledger\",\n"
    "])\n"
    "a = obj(0, \"a\")\n"
    "b = obj(1, \"b\")\n"
    "c = obj(2, \"c\")\n"
    "d = obj(3, \"d\")\n"
    "l = obj(4, \"l\")\n"
    "e = obj(0, \"e\")\n"
    "a.Function = b\n"
    "e.Function = b\n"
    "c.Function = d\n"
    "d.queueType = \"STACK\"\n";

void LoadInto(const char* fixture, std::size_t fixtureLength, const std::uint8_t* data, std::size_t size) {
  VXEngine engine(64, 10, 2);
  Jy::MemoryInputStream stream(fixture, static_cast<std::int32_t>(fixtureLength));
  if (!engine.ParseTxt(stream)) std::abort();
  engine.PreInitialize();
  engine.Initialize();
  engine.PostInitialize();
  engine.SetSaveVersion(44);
  DataBufferIOHandler outside = DataBufferIOHandler::ForReading(data, static_cast<std::uint32_t>(size));
  engine.Load(outside, true);
  // Owners whose flags came from outside still start and stop soundly.
  VXResourceOwnerList& owners = engine.GetResourceOwners();
  for (std::int32_t i = 0; i < owners.Count(); ++i) owners[i]->Onactivate();
  for (std::int32_t i = owners.Count() - 1; i >= 0; --i) owners[i]->Ondeactivate();
  FuzzSkeleton::CheckStateRoundTrip(engine);
}

const bool kRegistered = (RegisterFunctionCallTypes(), true);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096 || !kRegistered) return 0;
  LoadInto(FuzzSkeleton::kFixture, sizeof FuzzSkeleton::kFixture - 1, data, size);
  LoadInto(kCallFixture, sizeof kCallFixture - 1, data, size);
  return 0;
}
