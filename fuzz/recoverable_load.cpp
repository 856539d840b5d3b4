// The recoverable load of one file: a package entry whose stored bytes,
// compression flags and unpacked size come from the input, read whole,
// decoded and handed to a loadable that reads it all.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/support/FuzzGuard.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/InputStream.h"
#include "jy/load/LoadRepository.h"

namespace {

// One entry: bytes 0-3 of the input are the flags' low byte and the unpacked
// size (u24), the rest the stored bytes.
class OneEntry : public Jy::FileSystem {
 public:
  OneEntry(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool readFileContent(Jy::PureString, FileContent& content) override {
    if (size_ < 4) return false;
    content.resize(static_cast<std::int32_t>(size_ - 4));
    if (size_ > 4) std::memcpy(content.data, data_ + 4, size_ - 4);
    content.flags = data_[0];
    content.unpackedSize = data_[1] | data_[2] << 8 | data_[3] << 16;
    return true;
  }
  std::int32_t getFileList(Jy::PureString, Jy::DynamicArray<Jy::String>&, std::int32_t) override { return 1; }
  void getInformation(Jy::PureString, Jy::FileSystemEntryInformation& information) override {
    information.kind = Jy::FileSystemEntryInformation::nothing;
  }
  std::int32_t eexists(Jy::PureString) override { return 1; }
  Jy::InputStream* eopen(Jy::PureString) override { return nullptr; }
  void close(Jy::InputStream&) override {}
  void destroy() override {}

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

class Reader : public Jy::Loadable {
 public:
  bool loadableLoad(const Jy::PureString&, Jy::InputStream& stream, Jy::LoadEvents*) override {
    std::uint8_t buffer[512];
    while (stream.read_(buffer, sizeof buffer) > 0) {
    }
    return true;
  }
  void loadableDestroy() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  JyFuzz::guard([&] {
    OneEntry files(data, size);
    Jy::FileSystem* previous = Jy::fileSystem;
    Jy::fileSystem = &files;
    Reader reader;
    Jy::LoadRepository repository;
    repository.add("package.jyp|entry", reader);
    repository.load_(nullptr, true);
    Jy::fileSystem = previous;
  });
  return 0;
}
