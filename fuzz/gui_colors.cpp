// The menu colour table from "colors.cfg": any text either loads a table of
// colours 0 to 0xFFFFFF or fails with the table empty, never stops, and the
// holder gives its config back to the cache every time.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/FuzzGuard.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/SimpleMemoryFileSystem.h"
#include "menu/LOMGUIParamHolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  static Jy::SimpleMemoryFileSystem* files = [] {
    auto* made = new Jy::SimpleMemoryFileSystem;
    made->setNMaxOpenedFiles(4);
    Jy::fileSystem = made;
    return made;
  }();
  static cLOMGUIParamHolder* holder = new cLOMGUIParamHolder;
  files->destroy();
  files->setNMaxOpenedFiles(4);
  files->addFile("colors.cfg", data, static_cast<std::int32_t>(size));
  JyFuzz::mustNotStop([&] {
    const bool loaded = holder->LoadColors("colors.cfg");
    if (!loaded && holder->GetColors().count != 0) __builtin_trap();
    for (const std::int32_t color : holder->GetColors()) {
      if (color < 0 || color > 0xFFFFFF) __builtin_trap();
    }
  });
  cLOMGUIConfigLoader& cache = holder->GetConfigLoader();
  const std::int32_t entry = cache.FindCFG("colors.cfg");
  if (entry >= 0 && cache.GetUseCount(entry) != 0) __builtin_trap();
  cache.CloseCached(false);
  return 0;
}
