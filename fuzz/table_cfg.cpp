// table.cfg comes with every installed table: any bytes parse into a record
// whose texts stay within one line's bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "content/TableInfo.h"
#include "fuzz/support/FuzzGuard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  JyFuzz::guard([&] {
    TableInfo record;
    record.parseTableCfg(
        Jy::PureString(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size)));
    if (record.name.length > TableInfo::kMaxLineBytes || record.shortName.length > TableInfo::kMaxLineBytes ||
        record.packName.length > TableInfo::kMaxLineBytes) {
      std::abort();
    }
    if (record.skinOfTable < -128 || record.skinOfTable > 127) std::abort();
  });
  return 0;
}
