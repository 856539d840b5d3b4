#include "shell/DataWarnings.h"

#include <mutex>
#include <set>
#include <string>

#include "shell/AppLog.h"

namespace {

// Outside data chooses the texts (a stated size, an address): past this many
// distinct ones the rest go unsaid rather than growing the set without end.
constexpr std::size_t kMaxRemembered = 1024;

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::set<std::string>& Said() {
  static std::set<std::string> said;
  return said;
}

}  // namespace

void warnDataOnce(const Jy::PureString& text) {
  const std::string key =
      text.data != nullptr ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
  {
    const std::lock_guard<std::mutex> hold(Lock());
    std::set<std::string>& said = Said();
    if (said.size() >= kMaxRemembered || !said.insert(key).second) return;
  }
  JY_LOG(log_data, Jy::logWarning, "%n", text);
}

void forgetDataWarnings() {
  const std::lock_guard<std::mutex> hold(Lock());
  Said().clear();
}
