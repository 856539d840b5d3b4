#pragma once

// A mail program for tests in a temporary folder of its own: it writes each
// argument it is given (NUL-terminated, so that lines inside one show) to
// "args" beside it and exits with the code the test chose (0 at first). The
// composer finds it through an environment table the test sets.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/services/MailComposer.h"

namespace MailTest {

class ScriptedMailProgram {
 public:
  static constexpr const char* kName = "fake-email";

  ScriptedMailProgram() {
    std::string pattern = ::testing::TempDir() + "mail_program_XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    path_ = folder_ + "/" + kName;
    std::ofstream(path_) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" << folder_
                         << "/args'\nexit $(cat '" << folder_ << "/code' 2>/dev/null || echo 0)\n";
    ::chmod(path_.c_str(), 0755);
    // A display, and the program on the path.
    Environment() = {{"DISPLAY", ":0"}, {"PATH", folder_}};
  }
  ~ScriptedMailProgram() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  ScriptedMailProgram(const ScriptedMailProgram&) = delete;
  ScriptedMailProgram& operator=(const ScriptedMailProgram&) = delete;

  const std::string& folder() const { return folder_; }
  const std::string& path() const { return path_; }
  void setExitCode(int code) const { std::ofstream(folder_ + "/code") << code << "\n"; }
  bool ran() const { return std::filesystem::exists(folder_ + "/args"); }
  // The arguments of its last run, itself left out.
  std::vector<std::string> arguments() const {
    std::ifstream in(folder_ + "/args", std::ios::binary);
    std::vector<std::string> out;
    std::string arg;
    while (std::getline(in, arg, '\0')) out.push_back(arg);
    return out;
  }
  // The composer's settings for the program (by name or path) and the table.
  static Host::MailComposer::Settings settings(const std::string& program) {
    Host::MailComposer::Settings s;
    s.program = program;
    s.getEnvironment = &Lookup;
    return s;
  }
  static std::map<std::string, std::string>& Environment() {
    static std::map<std::string, std::string> values;
    return values;
  }
  static const char* Lookup(const char* name) {
    const auto it = Environment().find(name);
    return it == Environment().end() ? nullptr : it->second.c_str();
  }

 private:
  std::string folder_;
  std::string path_;
};

}  // namespace MailTest
