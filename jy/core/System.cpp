#include "jy/core/System.h"

#include <vector>

namespace Jy {

pthread_t mainThread{};

namespace {
std::vector<const char*> arguments;
}

void initializeSystem(int argc, char** argv) {
  mainThread = pthread_self();
  arguments.assign(argv, argv + (argc > 0 ? argc : 0));
}

void shutdownSystem() {}

int argumentCount() { return static_cast<int>(arguments.size()); }

const char* argument(int index) {
  return index >= 0 && index < argumentCount() ? arguments[static_cast<size_t>(index)] : nullptr;
}

}  // namespace Jy
