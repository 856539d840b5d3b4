// The local game server's scenario files under arbitrary text: the loader
// answers yes or no with a reason, never reaches the fatal stop and never
// fails otherwise.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/support/FuzzGuard.h"
#include "tools/localserver/Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  JyFuzz::mustNotStop([&] {
    LocalServer::Scenario scenario;
    std::string error;
    if (!LocalServer::Scenario::Parse(text, scenario, error) && error.empty()) {
      std::fprintf(stderr, "localserver scenario fuzz: refused without a reason\n");
      std::abort();
    }
  });
  return 0;
}
