#include "shell/DataWarnings.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>

#include "shell/AppLog.h"

namespace {

// Outside data chooses the texts and the file names, so everything kept is
// bounded: past kFilesKept files the rest share one entry, past
// kRefusalsKept refusals the rest are said without being remembered, and
// past kCountedKept counted faults each further one counts even if it was
// counted before.
constexpr std::size_t kFilesKept = 256;
constexpr std::size_t kRefusalsKept = 1024;
constexpr std::size_t kCountedKept = 65536;
constexpr const char* kOtherFiles = "other files";

struct FileFaults {
  std::set<std::string> said;
  // Hashes of the faults past the bound, so that a file read again does not
  // count its faults twice.
  std::unordered_set<std::uint64_t> counted;
  std::uint64_t more = 0;
};

struct Warnings {
  std::mutex lock;
  std::map<std::string, FileFaults> files;
  std::size_t countedKept = 0;
  std::set<std::string> refusals;
};

Warnings& State() {
  static Warnings warnings;
  return warnings;
}

std::string Text(const Jy::PureString& text) {
  return text.data != nullptr && text.length > 0
             ? std::string(text.data, static_cast<std::size_t>(text.length))
             : std::string();
}

}  // namespace

void warnFileFault(const Jy::PureString& file, const Jy::PureString& text) {
  Warnings& state = State();
  std::string key = Text(file);
  std::string line = Text(text);
  {
    const std::lock_guard<std::mutex> hold(state.lock);
    auto entry = state.files.find(key);
    if (entry == state.files.end()) {
      if (state.files.size() >= kFilesKept) key = kOtherFiles;
      entry = state.files.try_emplace(std::move(key)).first;
    }
    FileFaults& faults = entry->second;
    if (faults.said.count(line) != 0) return;
    if (faults.said.size() >= static_cast<std::size_t>(kFileFaultsSaid)) {
      const std::uint64_t hash = std::hash<std::string>()(line);
      if (faults.counted.count(hash) != 0) return;
      if (state.countedKept < kCountedKept) {
        faults.counted.insert(hash);
        ++state.countedKept;
      }
      ++faults.more;
      return;
    }
    faults.said.insert(line);
  }
  JY_LOG(log_data, Jy::logWarning, "%n", text);
}

void warnRefusal(const Jy::PureString& text) {
  Warnings& state = State();
  {
    const std::lock_guard<std::mutex> hold(state.lock);
    std::string key = Text(text);
    if (state.refusals.count(key) != 0) return;
    if (state.refusals.size() < kRefusalsKept) state.refusals.insert(std::move(key));
  }
  JY_LOG(log_data, Jy::logWarning, "%n", text);
}

void sayDataWarningsLeft() {
  std::map<std::string, std::uint64_t> left;
  {
    Warnings& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    for (auto& [file, faults] : state.files) {
      if (faults.more == 0) continue;
      left[file] = faults.more;
      faults.more = 0;
    }
  }
  for (const auto& [file, more] : left) {
    JY_LOG(log_data, Jy::logWarning, "... and %n more in %n", more,
           Jy::PureString(file.data(), static_cast<std::int32_t>(file.size())));
  }
}

void forgetDataWarnings() {
  Warnings& state = State();
  const std::lock_guard<std::mutex> hold(state.lock);
  state.files.clear();
  state.countedKept = 0;
  state.refusals.clear();
}
