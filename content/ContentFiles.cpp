#include "content/ContentFiles.h"

#include "jy/io/FileSystem.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/InputStream.h"

bool readWholeSmallFile(const Jy::PureString& name, std::int32_t maxBytes, Jy::String& out,
                        Jy::FileSystem* fileSystem) {
  Jy::FileSystem& files = fileSystem != nullptr ? *fileSystem : *Jy::fileSystem;
  Jy::InputStream* stream = files.eopen(name);
  if (stream == nullptr) return false;
  Jy::String content;
  content.set("", 0);
  char chunk[4096];
  bool good = true;
  for (;;) {
    const std::int32_t n = stream->read_(chunk, static_cast<std::int32_t>(sizeof chunk));
    if (n <= 0) break;
    if (n > maxBytes - content.length) {
      good = false;
      break;
    }
    content += Jy::PureString(chunk, n);
  }
  files.close(*stream);
  if (good) out = static_cast<Jy::String&&>(content);
  return good;
}

Jy::PureString firstLineOf(const Jy::PureString& text) {
  std::int32_t end = 0;
  while (end < text.length && text.data[end] != '\n') ++end;
  while (end > 0 && text.data[end - 1] == '\r') --end;
  return Jy::PureString(text.data, end);
}
