// The table's state record on hostile bytes, read into the running demo
// table (balls, animation players, lamps, the dot-matrix device): the raw
// bytes, or the table's own record with input bytes patched in, at any
// record version. A load that fails resets the table; one that succeeds
// saves a record that loads again. Either way the table then steps. Then the playable fields alone: a load
// takes all 18 bytes or fails and changes nothing, and a loaded record saves back to the same bytes (booleans
// as 0 and 1).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "jy/core/Log.h"
#include "jy/core/OutputStream.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/InputStream.h"
#include "table/PlayTable.h"
#include "table/physics/Ball.h"
#include "tests/table/DemoTableRig.h"
#include "tools/demotable/DemoTable.h"
#include "tools/jya/JyaWriter.h"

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

std::string record(Table& table) {
  Bytes out;
  table.getState(out);
  return out.bytes;
}

bool load(Table& table, const std::string& bytes, std::int32_t version) {
  Jy::MemoryInputStream in(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return table.loadState(in, version);
}

// The demo table with a ball and two animation players, played for a few
// frames so that its record holds a moving ball and a touched player.
struct DemoTable_ {
  TableTest::DemoTableRigOf<PlayTable> rig;
  std::string own;

  DemoTable_() {
    Jy::TypeInfo::update();
    Jy::Log::update();
    for (const char* name : {"toy0", "toy1"}) {
      rig.files.put(std::string(TableTest::DemoTableRig::gfx) + name + ".jya",
                    JyaWriter::write(DemoTable::toyAnimation("flipper_left")));
      rig.table->addAnimationPlayer(Jy::PureString(name));
    }
    if (!rig.load(1) || !rig.initialize()) std::abort();
    if (!rig.table->setFixedCameraMode(Jy::PureString("camera"), true)) std::abort();
    if (!rig.table->setPipCamera(Jy::PureString("camera"))) std::abort();
    rig.balls[0]->position = Jy::Point3_float(0.3f, 0.0135f, 0.5f);
    rig.balls[0]->velocity = Jy::Vector3_float(0.1f, 0.0f, 0.8f);
    rig.table->animationPlayers[1].player.playClip(1);
    for (int i = 0; i < 10; ++i) frame();
    own = record(*rig.table);
  }
  void frame() {
    bool stepped = false;
    bool frozen = false;
    rig.table->preProcess(1.0f / 60.0f);
    rig.table->Table::process(1.0f / 60.0f, false, stepped, frozen);
    rig.table->postProcess(stepped, 1.0f / 60.0f);
  }
};

void hostRecord(const std::uint8_t* data, std::size_t size) {
  // Kept until the process ends, never destroyed: the two tables share the
  // display allocator, whose teardown order at exit is not theirs to choose.
  static DemoTable_& demo = *new DemoTable_();
  PlayTable& table = *demo.rig.table;
  if (size < 2) return;
  const std::int32_t version = 2 + data[0] % 4;
  std::string bytes;
  if ((data[1] & 1) == 0) {
    bytes.assign(reinterpret_cast<const char*>(data + 2), size - 2);
  } else {
    // The own record, cut and patched: offset (2 bytes), then the patch.
    bytes = demo.own;
    if (size < 4) return;
    const std::size_t at = (static_cast<std::size_t>(data[2]) << 8 | data[3]) % (bytes.size() + 1);
    const std::size_t patch = size - 4;
    if ((data[1] & 2) != 0) bytes.resize(at);
    for (std::size_t i = 0; i < patch && at + i < bytes.size(); ++i)
      bytes[at + i] = static_cast<char>(data[4 + i]);
  }
  table.nudgeShakePhase = 0.5f;
  if (!load(table, bytes, version)) {
    if (table.nudgeShakePhase != -1.0f) std::abort();  // a failed resume resets the table
  } else {
    const std::string saved = record(table);
    if (!load(table, saved, 5)) std::abort();
    // What was written loads again. (Not to the same bytes: the poses that
    // bodies push to their nodes pass between world and local frames and
    // may move by a rounding step, across the threshold of a written value.)
  }
  demo.frame();
  // Back to the table's own state for the next input.
  if (!load(table, demo.own, 5)) std::abort();
}

void playFields(const std::uint8_t* data, std::size_t size) {
  // One host for every input: building one is far slower than a load.
  static PlayTable& host = *new PlayTable(nullptr);
  Bytes before;
  host.savePlayState(before);
  Jy::MemoryInputStream in(data, static_cast<std::int32_t>(size > 64 ? 64 : size));
  const bool loaded = host.loadPlayState(in);
  Bytes after;
  host.savePlayState(after);
  if (!loaded) {
    if (after.bytes != before.bytes) std::abort();
    return;
  }
  std::string expected(reinterpret_cast<const char*>(data), PlayTable::kPlayStateSize);
  expected[0] = expected[0] != 0 ? 1 : 0;
  expected[17] = expected[17] != 0 ? 1 : 0;
  if (after.bytes != expected) std::abort();
}

}  // namespace

// The two tables live for the whole run and are never destroyed (see
// hostRecord), so the exit-time leak check would only report them.
extern "C" int __lsan_is_turned_off() { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if ((data[0] & 0x80) != 0)
    hostRecord(data + 1, size - 1);
  else
    playFields(data + 1, size - 1);
  return 0;
}
