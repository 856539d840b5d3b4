// The playable table's fields of a stored state on hostile bytes: a load
// either takes all 18 bytes or fails and changes nothing; a loaded record
// saves back to the same bytes (booleans as 0 and 1).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "jy/core/OutputStream.h"
#include "jy/io/InputStream.h"
#include "table/PlayTable.h"

namespace {

class Bytes : public Jy::OutputStream {
 public:
  std::string bytes;
  void writeSafe(const void* data, std::int32_t count) override {
    bytes.append(static_cast<const char*>(data), static_cast<std::size_t>(count));
  }
  std::int32_t writeRaw(const void* data, std::int32_t count) override {
    writeSafe(data, count);
    return count;
  }
  std::int32_t position() override { return static_cast<std::int32_t>(bytes.size()); }
  void close() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One host for every input: building one is far slower than a load.
  static PlayTable host(nullptr);
  PlayTable* table = &host;
  Bytes before;
  table->savePlayState(before);
  Jy::MemoryInputStream in(data, static_cast<std::int32_t>(size > 64 ? 64 : size));
  const bool loaded = table->loadPlayState(in);
  Bytes after;
  table->savePlayState(after);
  if (!loaded) {
    if (after.bytes != before.bytes) std::abort();
    return 0;
  }
  std::string expected(reinterpret_cast<const char*>(data), PlayTable::kPlayStateSize);
  expected[0] = expected[0] != 0 ? 1 : 0;
  expected[17] = expected[17] != 0 ? 1 : 0;
  if (after.bytes != expected) std::abort();
  return 0;
}
