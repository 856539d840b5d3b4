// table.cfg comes with every installed table: any bytes parse into a record
// whose texts stay within one line's bound and whose lists within theirs,
// and whose numbers are of their kind (a plunger's placement finite).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "content/TableInfo.h"
#include "fuzz/support/FuzzGuard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  JyFuzz::guard([&] {
    TableInfo record;
    record.parseTableCfg(Jy::PureString(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size)),
                         Jy::PureString("deu"), Jy::PureString("eng"));
    const std::int32_t bound = TableInfo::kMaxLineBytes;
    if (record.name.length > bound || record.shortName.length > bound || record.packName.length > bound ||
        record.description.length > bound) {
      std::abort();
    }
    if (record.skinOfTable < -128 || record.skinOfTable > 127) std::abort();
    if (record.defaultHighScoreCount < 0 || record.defaultHighScoreCount > TableInfo::kMaxDefaultHighScores)
      std::abort();
    for (std::int32_t i = 0; i < record.defaultHighScoreCount; ++i) {
      const auto length = record.defaultHighScores[i].length;
      if (length < 0 || length > TableInfo::kMaxInitialsBytes) std::abort();
    }
    if (record.plungerCount < 0 || record.plungerCount > TableInfo::kMaxPlungers) std::abort();
    for (std::int32_t i = 0; i < record.plungerCount; ++i) {
      const auto length = record.plungers[i].length;
      if (length < 0 || length > TableInfo::kMaxPlungerNameBytes) std::abort();
      // A placement is finite: "nan" and "inf" are refused.
      for (float value : record.plungers[i].values) {
        if (!std::isfinite(value)) std::abort();
      }
    }
    for (const Jy::String& node : record.hideForMirror) {
      if (node.length > bound) std::abort();
    }
    for (float channel : record.skinColor1) {
      if (!(channel >= 0.0f && channel <= 1.0f)) std::abort();
    }
  });
  return 0;
}
