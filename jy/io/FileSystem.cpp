/*
 * Gives the FileSystem base its default answers and the fatal forms built on the pure virtual e
 * forms. size goes through getInformation, exists through eexists and open through eopen, and each
 * calls fail on a failure. FileContent is a move-only owner of a new[] byte buffer.
 * splitPackageName cuts a name at its first bar.
 */
#include "jy/io/FileSystem.h"

#include <utility>

#include "jy/base/Fatal.h"

namespace Jy {

// ---------------------------------------------------------------- content

FileSystem::FileContent::FileContent(FileContent&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      size(std::exchange(other.size, 0)),
      unpackedSize(std::exchange(other.unpackedSize, 0)),
      flags(std::exchange(other.flags, 0u)) {}

// A self-move does nothing. Otherwise the old bytes are freed before the other's are taken, and
// the other is left empty.
FileSystem::FileContent& FileSystem::FileContent::operator=(FileContent&& other) noexcept {
  if (this != &other) {
    free();
    data = std::exchange(other.data, nullptr);
    size = std::exchange(other.size, 0);
    unpackedSize = std::exchange(other.unpackedSize, 0);
    flags = std::exchange(other.flags, 0u);
  }
  return *this;
}

void FileSystem::FileContent::resize(std::int32_t n) {
  if (n < 0) JY_FATAL("negative file content size");
  // Reusing the buffer leaves its old bytes in place.
  if (data != nullptr && size == n) return;
  free();
  // At least one byte is allocated, so data is non-null even when n is 0.
  data = new std::uint8_t[n > 0 ? static_cast<std::size_t>(n) : 1];
  size = n;
}

void FileSystem::FileContent::free() {
  delete[] data;
  data = nullptr;
  // unpackedSize and flags are left as they were; release clears them as well.
  size = 0;
}

std::uint8_t* FileSystem::FileContent::release() {
  std::uint8_t* bytes = data;
  data = nullptr;
  size = 0;
  unpackedSize = 0;
  flags = 0;
  return bytes;
}

// ---------------------------------------------------------------- file system

FileSystem::FileSystem() : errorHandler(defaultInputStreamErrorHandler) {}

FileSystem::~FileSystem() = default;

// The handler runs first, then the program stops, so fail never returns.
void FileSystem::fail() {
  if (errorHandler != nullptr) errorHandler->onError();
  JY_FATAL("file system: a file that must exist cannot be had");
}

bool FileSystem::readFileContent(PureString, FileContent&) {
  JY_FATAL("file system cannot read whole files");
}

void FileSystem::setNMaxOpenedFiles(std::int32_t) {}

std::int64_t FileSystem::size(PureString name) {
  FileSystemEntryInformation information;
  getInformation(name, information);
  if (information.kind != FileSystemEntryInformation::file) fail();
  return information.size;
}

// Any code but 0, including codes meaning the answer could not be had, counts as not existing.
bool FileSystem::exists(PureString name) { return eexists(name) == 0; }

InputStream* FileSystem::open(PureString name) {
  InputStream* stream = eopen(name);
  if (stream == nullptr) fail();
  return stream;
}

void FileSystem::closeCached() {}

bool FileSystem::existsAsNonFile(PureString) { return false; }

bool FileSystem::findIdentity(PureString, FileIdentity&) { return false; }

bool FileSystem::findStreamIdentity(InputStream&, FileIdentity&) { return false; }

// ---------------------------------------------------------------- names

bool splitPackageName(const PureString& name, PureString& package, PureString& entry) {
  for (std::int32_t i = 0; i < name.length; ++i) {
    if (name.data[i] != '|') continue;
    package = PureString(name.data, i);
    entry = PureString(name.data + i + 1, name.length - i - 1);
    return true;
  }
  return false;
}

}  // namespace Jy
