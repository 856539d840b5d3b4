// Linked into the test programs that name files of the build and source
// trees: they name them relative to the build tree's root and start there,
// wherever they are run from. Those paths are then the same in every clone,
// and so are the programs' compiled files, which a compiler cache shared
// between clones finds again; only this file holds the clone's own path.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct StartInTheBuildRoot {
  StartInTheBuildRoot() {
    if (chdir(PINBALL_BUILD_ROOT) != 0) {
      std::perror("cannot start in the build tree " PINBALL_BUILD_ROOT);
      std::abort();
    }
  }
};

const StartInTheBuildRoot startInTheBuildRoot;

}  // namespace
