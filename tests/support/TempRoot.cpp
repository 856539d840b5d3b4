#include "tests/support/TempRoot.h"

#include <errno.h>
#include <ftw.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Plain storage: the root is made before any C++ static is constructed, and
// must not be reset by one.
char gRoot[PATH_MAX];
pid_t gOwner = 0;

[[noreturn]] void giveUp(const char* what, const char* path) {
  std::fprintf(stderr, "test temporary root: cannot %s %s: %s\n", what, path, std::strerror(errno));
  std::abort();
}

void makeInside(const char* name, const char* variable) {
  char path[PATH_MAX];
  if (std::snprintf(path, sizeof path, "%s/%s", gRoot, name) >= static_cast<int>(sizeof path))
    giveUp("name", name);
  if (::mkdir(path, 0700) != 0) giveUp("make", path);
  if (variable != nullptr && ::setenv(variable, path, 1) != 0) giveUp("set", variable);
}

// Before every static constructor of the program (the platform services read
// the XDG folders when they are made).
__attribute__((constructor(101))) void makeRoot() {
  const char* base = std::getenv("TMPDIR");
  if (base == nullptr || base[0] != '/') base = "/tmp";
  if (std::snprintf(gRoot, sizeof gRoot, "%s/pinball-test-%s-XXXXXX", base, program_invocation_short_name) >=
      static_cast<int>(sizeof gRoot))
    giveUp("name a root under", base);
  if (::mkdtemp(gRoot) == nullptr) giveUp("make", gRoot);
  gOwner = ::getpid();
  makeInside("tmp", "TMPDIR");
  ::setenv("TEST_TMPDIR", std::getenv("TMPDIR"), 1);
  makeInside("home", "HOME");
  makeInside("data", "XDG_DATA_HOME");
  makeInside("cache", "XDG_CACHE_HOME");
  makeInside("config", "XDG_CONFIG_HOME");
  makeInside("state", "XDG_STATE_HOME");
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);
  return 0;
}

// After every static destructor. A forked child (a death test) leaves the
// root to the process that made it.
__attribute__((destructor(101))) void removeRoot() {
  if (gRoot[0] == 0 || ::getpid() != gOwner) return;
  ::nftw(gRoot, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace

namespace TestSupport {

const std::string& tempRoot() {
  static const std::string root(gRoot);
  return root;
}

std::string makeTempFolder(const std::string& prefix) {
  std::string pattern =
      std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : gRoot) + "/" + prefix + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return std::string();
  return pattern;
}

}  // namespace TestSupport
