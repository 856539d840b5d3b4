#pragma once

// The environment for a test that runs its own program again as a child:
// the parent's, less GoogleTest's shard variables (the child runs one test
// by name, which its shard would otherwise drop), plus the given entries.

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace TestSupport {

class ChildEnvironment {
 public:
  explicit ChildEnvironment(std::vector<std::string> extra = {}) {
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::strncmp(*e, "GTEST_TOTAL_SHARDS=", 19) == 0 || std::strncmp(*e, "GTEST_SHARD_INDEX=", 18) == 0 ||
          std::strncmp(*e, "GTEST_SHARD_STATUS_FILE=", 24) == 0)
        continue;
      entries_.emplace_back(*e);
    }
    for (std::string& e : extra) entries_.push_back(std::move(e));
    for (std::string& e : entries_) pointers_.push_back(e.data());
    pointers_.push_back(nullptr);
  }
  ChildEnvironment(const ChildEnvironment&) = delete;
  ChildEnvironment& operator=(const ChildEnvironment&) = delete;

  // For posix_spawn and execve: valid while this object lives.
  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

}  // namespace TestSupport
