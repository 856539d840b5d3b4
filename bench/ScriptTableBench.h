#pragma once

// What the dot-matrix and operator-menu benchmarks share: a running table
// made from a table script's text, with the display's files loaded, and the
// table's start-up steps.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "dmd/GameServices.h"
#include "jy/io/InputStream.h"
#include "jy/load/LoadRepository.h"
#include "rvn/runtime/VXTable.h"

namespace ScriptTableBench {

// The script's objects made and their display files loaded; a benchmark
// cannot go on without them.
inline void Load(VXTable& table, const std::string& script) {
  Jy::MemoryInputStream stream(script.data(), static_cast<std::int32_t>(script.size()));
  if (!table.LoadScriptText(stream)) std::abort();
  table.AddToLoadRepository(Jy::PureString(""), Jy::PureString(""));
  if (!dotMatrixLoadRepository().load_(nullptr, true)) std::abort();
}

// The table's start-up steps, as the game runs them before play.
inline void Start(VXTable& table) {
  table.PreInitialize();
  table.InitializeGeometry();
  table.Initialize();
  table.PostInitialize();
  table.Reset();
}

}  // namespace ScriptTableBench
