#pragma once

#include <map>
#include <string>
#include <vector>

#include "jy/io/FileSystem.h"

namespace AppTest {

// Named texts in memory, answering through the e forms; remembers every name
// it was asked to open, in order.
class MemoryFileSystem : public Jy::FileSystem {
 public:
  std::map<std::string, std::string> files;
  std::vector<std::string> asked;
  int opened = 0;

  std::int32_t getFileList(Jy::PureString, Jy::DynamicArray<Jy::String>& list, std::int32_t) override {
    for (const auto& entry : files) list.add(Jy::PureString(entry.first.c_str()));
    return 0;
  }
  void getInformation(Jy::PureString name, Jy::FileSystemEntryInformation& information) override {
    const auto it = files.find(key(name));
    information.kind = it != files.end() ? Jy::FileSystemEntryInformation::file : 0;
    information.size = it != files.end() ? static_cast<std::int64_t>(it->second.size()) : 0;
  }
  std::int32_t eexists(Jy::PureString name) override { return files.count(key(name)) != 0 ? 0 : 1; }
  Jy::InputStream* eopen(Jy::PureString name) override {
    asked.push_back(key(name));
    const auto it = files.find(key(name));
    if (it == files.end()) return nullptr;
    ++opened;
    return new Jy::MemoryInputStream(it->second.data(), static_cast<std::int32_t>(it->second.size()));
  }
  void close(Jy::InputStream& stream) override {
    --opened;
    delete &stream;
  }
  void destroy() override { files.clear(); }

 private:
  static std::string key(Jy::PureString name) {
    return name.data ? std::string(name.data, static_cast<size_t>(name.length)) : std::string();
  }
};

}  // namespace AppTest
