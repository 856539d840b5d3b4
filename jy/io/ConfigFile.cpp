#include <cstdint>
#include <limits>
#include <memory>

#include "jy/base/Fatal.h"
#include "jy/core/Config.h"
#include "jy/core/Log.h"
#include "jy/io/FileSystem.h"
#include "jy/io/FileSystem_General.h"

// Loading configuration files through the virtual file system. The parser
// lives in the core; reading files is the io library's, so these two are
// defined here.

namespace Jy {

namespace {

void startMessages(TextFileMessages& messages, const PureString& path) {
  messages.fileName = path;
  messages.line = 0;
}

}  // namespace

bool Config::loadFromFile(const PureString& path, TextFileMessages& messages, FileSystem* fs) {
  startMessages(messages, path);
  FileSystem& files = fs != nullptr ? *fs : *fileSystem;
  InputStream* stream = files.open(path);
  const std::int64_t size = files.size(path);
  if (size > std::numeric_limits<std::int32_t>::max()) JY_FATAL("configuration file too large");
  const auto n = static_cast<std::int32_t>(size);
  std::unique_ptr<char[]> text(new char[n > 0 ? static_cast<std::size_t>(n) : 1]);
  stream->fread_(text.get(), n);
  files.close(*stream);
  return load(ConstString(text.get(), n), messages);
}

bool Config::eloadFromFile(const PureString& path, TextFileMessages& messages, FileSystem* fs) {
  startMessages(messages, path);
  FileSystem& files = fs != nullptr ? *fs : *fileSystem;
  // A directory has no size to ask for; asking would stop the program.
  FileSystemEntryInformation information;
  if (!files.existsAsNonFile(path)) files.getInformation(path, information);
  if (information.kind != FileSystemEntryInformation::file) {
    messages.add("cannot get size of file");
    return false;
  }
  if (information.size > std::numeric_limits<std::int32_t>::max()) {
    messages.add("cannot read file");
    return false;
  }
  InputStream* stream = files.eopen(path);
  if (stream == nullptr) {
    messages.add("cannot open file");
    return false;
  }
  const auto n = static_cast<std::int32_t>(information.size);
  std::unique_ptr<char[]> text(new char[n > 0 ? static_cast<std::size_t>(n) : 1]);
  const std::int32_t got = stream->read_(text.get(), n);
  files.close(*stream);
  if (got != n) {
    messages.add("cannot read file");
    return false;
  }
  return load(ConstString(text.get(), n), messages);
}

}  // namespace Jy
