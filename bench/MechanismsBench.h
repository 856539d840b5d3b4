#pragma once

// What the mechanisms' benchmarks share: the tests' running demo table (its
// files in a temporary folder, a table script of the benchmark's objects,
// the host and the table's frame) with eight balls "ball0" .. "ball7" and
// every mechanism type registered. Each mechanism source of
// bench_mechanisms builds its tables on this.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rvn/button/Button.h"
#include "rvn/diverter/VXDiverter.h"
#include "rvn/gadgets/Gadgets.h"
#include "rvn/lights/LampTypes.h"
#include "rvn/mechanics/Mechanics.h"
#include "rvn/mechanics/VXAnimatedSpring.h"
#include "tests/rvn/MechanismsTable.h"

namespace MechanismsBench {

constexpr int kBalls = 8;
constexpr float kR = 0.0135f;

// The game started; null with `error` set when the table did not load.
inline std::unique_ptr<MechanismsTest::Table> MakeTable(
    const std::vector<std::pair<std::string, std::string>>& objects, const std::vector<std::string>& lines,
    const std::string& name, std::string& error) {
  static const bool registered = [] {
    // What the tests' environment does: the type registry linked.
    Jy::TypeInfo::update();
    Jy::Log::update();
    RegisterLampTypes();
    RegisterMechanicsTypes();
    RegisterAnimatedSpringTypes();
    RegisterButtonTypes();
    RegisterDiverterTypes();
    RegisterGadgetTypes();
    return true;
  }();
  (void)registered;
  auto table = std::make_unique<MechanismsTest::Table>(objects, lines, kBalls, "bench_" + name);
  if (!table->Ok()) {
    error = table->error;
    return nullptr;
  }
  table->StartGame();
  return table;
}

}  // namespace MechanismsBench
