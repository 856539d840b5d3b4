// Stored type ids from hostile bytes resolved under a registered family, as
// every loader of polymorphic records does: a known id finds its entry, 0
// finds nothing, anything else is reported (or stops, in the fatal form), and
// alias chains, loops included, always end.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/FuzzGuard.h"
#include "jy/core/FloatBytes.h"
#include "jy/core/TypeInfo.h"

namespace {

Jy::TypeInfo root(0x1000, "Fuzz::Root");
Jy::TypeInfo childA(0x1001, "Fuzz::A", root);
Jy::TypeInfo childB(0x1002, "Fuzz::B", root);
Jy::TypeInfo grandchild(0x1010, "Fuzz::AA", childA);
Jy::TypeInfo loopX(0x1020, "Fuzz::LoopX", childB);
Jy::TypeInfo loopY(0x1021, "Fuzz::LoopY", childB);
Jy::TypeInfo aliased(0x1030, "Fuzz::Aliased", root);
Jy::TypeInfo neverStored(0, "Fuzz::NeverStored", root);
Jy::TypeInfo otherFamily(0x2000, "Fuzz::Other");

bool setUp() {
  loopX.setAliasId(0x1021);
  loopY.setAliasId(0x1020);
  aliased.setAliasId(0x1010);
  Jy::TypeInfo::update();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setUp();
  (void)ready;
  for (size_t pos = 0; pos + 4 <= size; pos += 4) {
    const unsigned int id = Jy::u32FromBytes_le(data + pos);
    const Jy::TypeInfo* entry = nullptr;
    const Jy::TypeInfo::StoredId result = root.eresolveStored(id, entry);
    switch (result) {
      case Jy::TypeInfo::StoredId::none:
        if (id != 0 || entry) __builtin_trap();
        break;
      case Jy::TypeInfo::StoredId::found:
        if (!entry || !entry->isA(root) || entry->aliasId() != 0) __builtin_trap();
        break;
      case Jy::TypeInfo::StoredId::unknown:
        if (entry) __builtin_trap();
        break;
    }
    JyFuzz::guard([&] { (void)root.resolveStored(id); });
  }
  return 0;
}
