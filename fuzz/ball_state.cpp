// Outside blocks of the ball manager's stored state: the hot-seat players'
// counts and tables. The first byte picks the block's version (1, 14, 15 or
// 44). Any bytes are read without undefined behaviour (a block the game
// cannot hold is refused); a hot-seat game then plays on from what was
// read, and the block written afterwards reads back into the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz/support/GameTable.h"
#include "platformlib/io/DataBuffer.h"
#include "rvn/balls/BallManager.h"
#include "rvn/runtime/VXTable.h"
#include "vornix/DataBufferIOHandler.h"

namespace {

const char kTable[] =
    "setupTypeTable([\n    \"TablePyhicsDescriptor\",\n    \"NudgeManager\",\n    \"ScoreBoard\",\n"
    "    \"BallManager\",\n    \"Sensor\",\n    \"PlungerLauncher\",\n    \"BallSaver\",\n    \"Ball\",\n"
    "    \"HotSeatHandler\",\n    \"Ranking\",\n])\n"
    "bd = \"BallStateFuzz\"\ndef build():\n"
    "physics = obj(0, \"Table.physics\")\nnudge = obj(1, \"Table.nudge\")\nscore = obj(2, \"Table.score\")\n"
    "bm = obj(3, \"Table.bm\")\nhouse = obj(4, \"Table.house\")\nlauncher = obj(5, \"Table.launcher\")\n"
    "saver = obj(6, \"Table.saver\")\nb0 = obj(7, \"Table.b0\")\nseat = obj(8, \"Table.seat\")\n"
    "rank = obj(9, \"Table.rank\")\nlauncher.ballHouse = house\n";

// The block as the ball manager writes it now.
std::uint32_t WriteBlock(BallManager& bm, const PlatformLib::PPtr<PlatformLib::DataBuffer>& buffer) {
  DataBufferIOHandler out(buffer);
  bm.GetStoredState(out);
  return out.GetPosition();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::uint32_t kVersions[] = {1, 14, 15, 44};
  if (size < 1 || size > 4096) return 0;
  std::unique_ptr<VXTable> table = FuzzGame::MakeTable(kTable, kMultiplayerHotseat4);
  auto* bm = static_cast<BallManager*>(table->FindObjectByShortID(VXStr::Ref("bm")));
  table->Process(0.02f);
  FuzzGame::Call(bm, "startGame", 4);
  DataBufferIOHandler in = DataBufferIOHandler::ForReading(data + 1, static_cast<std::uint32_t>(size - 1));
  if (!bm->SetStoredState(in, kVersions[data[0] % 4])) return 0;
  for (int turn = 0; turn < 5; ++turn) {
    FuzzGame::Call(bm, "ballout", 0);
    FuzzGame::Call(bm, "balloutFinished", 0);
    table->Process(0.02f);
  }
  static const PlatformLib::PPtr<PlatformLib::DataBuffer> first(new PlatformLib::DataBuffer(1 << 20));
  static const PlatformLib::PPtr<PlatformLib::DataBuffer> second(new PlatformLib::DataBuffer(1 << 20));
  const std::uint32_t n = WriteBlock(*bm, first);
  DataBufferIOHandler again = DataBufferIOHandler(first).Sub(n);
  if (!bm->SetStoredState(again, VXTable::kDataVersion)) std::abort();
  if (WriteBlock(*bm, second) != n || std::memcmp(first->GetData(), second->GetData(), n) != 0) std::abort();
  return 0;
}
