#pragma once

// Runs this test program again as a child that runs only the tests of
// `filter` (disabled ones included): an engine runs once per process, so a
// test that needs a fresh one starts itself. The child gets a home of its
// own under `home` and only the variables a run needs, plus `extra`.

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace ProgramRun {

inline bool runSelfChild(const std::string& filter, const std::string& home, std::vector<std::string> extra = {}) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<std::string> arguments = {self, "--gtest_filter=" + filter, "--gtest_also_run_disabled_tests"};
  std::vector<std::string> environment = {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                                          "XDG_CACHE_HOME=" + home + "/cache", "XDG_CONFIG_HOME=" + home + "/config",
                                          "XDG_STATE_HOME=" + home + "/state"};
  for (std::string& e : extra) environment.push_back(std::move(e));
  for (const char* name : {"MESA_GLES_VERSION_OVERRIDE", "MESA_SHADER_CACHE_DIR", "PATH", "ASAN_OPTIONS",
                           "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  std::vector<char*> argv, envp;
  for (std::string& a : arguments) argv.push_back(a.data());
  for (std::string& e : environment) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  std::fflush(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return false;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace ProgramRun
