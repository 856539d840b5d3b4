/*
 * Swaps an in-memory map of named byte blocks in as the engine's global file system, and puts the
 * previous one back on destruction. readFileContent copies a block into FileContent. open and
 * eopen wrap a block in a MemoryInputStream that the fake owns until close or its own destruction.
 * calls logs the read, exists, open and eopen requests in order, and closed counts closed streams.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "jy/io/FileSystem_General.h"
#include "jy/io/InputStream.h"

namespace JyTest {

// A file system of named byte blocks that records what was asked of it,
// installed as the engine's file system for its lifetime. A missing name
// takes the plain forms' fatal path. Thread-safe enough for one loader
// thread: the test does not touch it while a load runs.
class FakeFileSystem : public Jy::FileSystem {
 public:
  struct File {
    std::vector<std::uint8_t> bytes;
    std::uint32_t flags = 0;         // a package entry's compression method
    std::int32_t unpackedSize = -1;  // -1: the size of bytes
  };

  // Saving the previous system lets nested fakes restore in reverse order.
  FakeFileSystem() : previous_(Jy::fileSystem) { Jy::fileSystem = this; }
  ~FakeFileSystem() override {
    Jy::fileSystem = previous_;
    // Streams never closed are deleted here.
    for (Jy::InputStream* stream : open_) delete stream;
  }

  // Replacing a file's bytes keeps any flags and unpackedSize already set for that name.
  void put(const std::string& name, std::vector<std::uint8_t> bytes) { files[name].bytes = std::move(bytes); }
  void put(const std::string& name, const std::string& text) {
    put(name, std::vector<std::uint8_t>(text.begin(), text.end()));
  }

  bool readFileContent(Jy::PureString name, FileContent& content) override {
    const std::string key(name.data, static_cast<std::size_t>(name.length));
    calls.push_back("read " + key);
    auto it = files.find(key);
    if (it == files.end()) return false;
    content.resize(static_cast<std::int32_t>(it->second.bytes.size()));
    if (!it->second.bytes.empty()) std::copy(it->second.bytes.begin(), it->second.bytes.end(), content.data);
    content.flags = it->second.flags;
    // With the default of -1, the unpacked size is the byte count: a 3-byte block reports 3.
    content.unpackedSize = it->second.unpackedSize >= 0 ? it->second.unpackedSize
                                                        : static_cast<std::int32_t>(it->second.bytes.size());
    return true;
  }
  std::int32_t getFileList(Jy::PureString, Jy::DynamicArray<Jy::String>&, std::int32_t) override { return 1; }
  void getInformation(Jy::PureString name, Jy::FileSystemEntryInformation& information) override {
    information.kind =
        has(name) ? Jy::FileSystemEntryInformation::file : Jy::FileSystemEntryInformation::nothing;
    // files.at cannot throw here because has has just found the name.
    information.size = has(name) ? static_cast<std::int64_t>(files.at(text(name)).bytes.size()) : 0;
  }
  bool exists(Jy::PureString name) override {
    calls.push_back("exists " + text(name));
    return has(name);
  }
  // Returns 0 when the name exists and 1 when it does not.
  std::int32_t eexists(Jy::PureString name) override { return has(name) ? 0 : 1; }
  Jy::InputStream* open(Jy::PureString name) override {
    calls.push_back("open " + text(name));
    Jy::InputStream* stream = make(name);
    // The only difference from eopen: an unknown name goes to fail instead of returning null.
    if (stream == nullptr) fail();
    return stream;
  }
  Jy::InputStream* eopen(Jy::PureString name) override {
    calls.push_back("eopen " + text(name));
    return make(name);
  }
  // A stream this fake did not open is ignored and not counted in closed.
  void close(Jy::InputStream& stream) override {
    for (std::size_t i = 0; i < open_.size(); ++i) {
      if (open_[i] == &stream) {
        delete open_[i];
        open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
        ++closed;
        return;
      }
    }
  }
  void destroy() override {}

  std::size_t openCount() const { return open_.size(); }

  std::map<std::string, File> files;
  std::vector<std::string> calls;
  int closed = 0;

 private:
  static std::string text(Jy::PureString name) {
    return std::string(name.data, static_cast<std::size_t>(name.length));
  }
  bool has(Jy::PureString name) const { return files.count(text(name)) != 0; }
  Jy::InputStream* make(Jy::PureString name) {
    auto it = files.find(text(name));
    if (it == files.end()) return nullptr;
    auto* stream = new Jy::MemoryInputStream(it->second.bytes.data(),
                                             static_cast<std::int32_t>(it->second.bytes.size()));
    open_.push_back(stream);
    return stream;
  }

  Jy::FileSystem* previous_;
  // Streams from make, owned here until close or destruction.
  std::vector<Jy::InputStream*> open_;
};

}  // namespace JyTest
