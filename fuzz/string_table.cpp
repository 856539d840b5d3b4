// String-table files as they may arrive from a download: the marker line and
// the entry scanner on any bytes. Every entry that is kept must be findable
// by its key after sorting, keys must be unique, and keys and texts must stay
// within their bounds.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzGuard.h"
#include "jy/io/InputStream.h"
#include "shell/StringTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  JyFuzz::guard([&] {
    StringTable table;
    Jy::MemoryInputStream stream(data, static_cast<std::int32_t>(size));
    if (!table.readFile(stream, "fuzz.lst")) {
      FUZZ_CHECK(table.getCount() == 0);
      return;
    }
    table.sort();
    for (std::int32_t i = 0; i < table.getCount(); ++i) {
      const Jy::String& key = table.getKey(i);
      FUZZ_CHECK(key.length <= StringTable::kMaxKeyLength);
      FUZZ_CHECK(table.getData(i).length <= StringTable::kMaxTextLength);
      FUZZ_CHECK(table.getIndex(key) == i);  // unique keys, all findable
      FUZZ_CHECK(table.getData(key).data == table.getData(i).data);
      if (i > 0) FUZZ_CHECK(table.getKey(i - 1).compare(key) < 0);
    }
    FUZZ_CHECK(table.getIndex("\x01never a key\x02") == -1 ||
               table.getKey(table.getIndex("\x01never a key\x02")) == Jy::PureString("\x01never a key\x02"));
  });
  return 0;
}
