#include "jy/io/FileSystem_General.h"

#include "jy/core/Fatal.h"
#include "jy/io/Directory.h"
#include "jy/io/File.h"

namespace Jy {

FileSystem_General fileSystem_default;
FileSystem* fileSystem = &fileSystem_default;

FileSystem_General::~FileSystem_General() { destroy(); }

void FileSystem_General::patchName(ConstString name, String& prepared, ConstString& base) {
  base = ConstString();
  if (name.length > 2 && name.data[0] == '.' && (name.data[1] == '/' || name.data[1] == '\\')) {
    prepared = PureString(name.data + 2, name.length - 2);
  } else {
    prepared = static_cast<const PureString&>(name);
  }
}

bool FileSystem_General::isPackageName(const PureString& name) {
  for (std::int32_t i = 0; i < name.length; ++i) {
    if (name.data[i] == '|') return true;
  }
  return false;
}

bool FileSystem_General::readFileContent(PureString name, FileContent& content) {
  MutexLock lock(mutex_);
  String prepared;
  ConstString base;
  patchName(name, prepared, base);
  if (isPackageName(prepared)) return false;
  const File file(prepared);
  if (!file.stat() || file.type != File::regularFile) return false;
  if (file.size > INT32_MAX) return false;
  InputStream* stream = eopen(prepared);
  if (stream == nullptr) return false;
  const auto size = static_cast<std::int32_t>(file.size);
  content.resize(size);
  const bool whole = stream->read_(content.data, size) == size;
  close(*stream);
  if (!whole) {
    content.free();
    return false;
  }
  content.unpackedSize = size;
  content.flags = 0;
  return true;
}

void FileSystem_General::setNMaxOpenedFiles(std::int32_t count) {
  MutexLock lock(mutex_);
  maxOpenedFiles_ = count > 0 ? count : 0;
}

std::int32_t FileSystem_General::getFileList(PureString name, DynamicArray<String>& list,
                                             std::int32_t depth) {
  MutexLock lock(mutex_);
  String prepared;
  ConstString base;
  patchName(name, prepared, base);
  if (isPackageName(prepared)) return kCannotAnswer;
  return listDirectory(prepared, prepared, list, 1, depth);
}

std::int32_t FileSystem_General::listDirectory(const String& top, const String& directory,
                                               DynamicArray<String>& list, std::int32_t level,
                                               std::int32_t maximum) {
  Directory reader;
  if (!reader.open(directory, true)) return kCannotAnswer;
  while (reader.hasEntry()) {
    File entry;
    reader.getEntry(entry);
    entry.stat();
    if (level < maximum && entry.type == File::directory) {
      const std::int32_t result = listDirectory(top, entry.path, list, level + 1, maximum);
      if (result != 0) return result;
    } else {
      // Relative to the directory asked for: drop it and the "/" after it.
      std::int32_t skip = top.length;
      if (skip < entry.path.length && entry.path.data[skip] == '/') ++skip;
      if (top == PureString("/")) skip = 1;
      list.add(PureString(entry.path.data + skip, entry.path.length - skip));
    }
    if (!reader.findNext()) {
      list.resize(0);
      return kCannotAnswer;
    }
  }
  return 0;
}

void FileSystem_General::getInformation(PureString name, FileSystemEntryInformation& information) {
  MutexLock lock(mutex_);
  information = FileSystemEntryInformation();
  String prepared;
  ConstString base;
  patchName(name, prepared, base);
  if (isPackageName(prepared)) return;
  const File file(prepared);
  if (!file.stat() || file.type == File::missing) return;
  if (file.type != File::regularFile) JY_FATAL("file system: information asked of a directory");
  information.kind = FileSystemEntryInformation::file;
  information.size = file.size;
}

bool FileSystem_General::exists(PureString name) {
  MutexLock lock(mutex_);
  String prepared;
  ConstString base;
  patchName(name, prepared, base);
  if (isPackageName(prepared)) return false;
  const File file(prepared);
  return file.stat() && file.type != File::missing;
}

std::int32_t FileSystem_General::eexists(PureString name) {
  MutexLock lock(mutex_);
  String prepared;
  ConstString base;
  patchName(name, prepared, base);
  if (isPackageName(prepared)) return kCannotAnswer;
  const File file(prepared);
  if (!file.stat()) return kCannotAnswer;
  return file.type == File::missing ? 1 : 0;
}

InputStream* FileSystem_General::eopen(PureString name) {
  MutexLock lock(mutex_);
  String prepared;
  ConstString base;
  patchName(name, prepared, base);
  if (isPackageName(prepared) || opened_.count >= maxOpenedFiles_) return nullptr;
  auto* stream = new FileInputStream();
  if (!stream->open(prepared)) {
    delete stream;
    return nullptr;
  }
  stream->allocateBuffer_(bufferSize);
  opened_.add(stream);
  return stream;
}

void FileSystem_General::close(InputStream& stream) {
  MutexLock lock(mutex_);
  for (std::int32_t i = 0; i < opened_.count; ++i) {
    if (opened_.items[i] == &stream) {
      opened_.removeAt(i);
      delete &stream;
      return;
    }
  }
  JY_FATAL("file system: closing a stream it did not open");
}

void FileSystem_General::destroy() {
  MutexLock lock(mutex_);
  for (FileInputStream* stream : opened_) delete stream;
  opened_.destroy();
}

std::int32_t FileSystem_General::openedCount() {
  MutexLock lock(mutex_);
  return opened_.count;
}

}  // namespace Jy
