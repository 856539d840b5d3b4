/*
 * Looks up a named entry in the archive's table and either hands out a stream positioned at it or
 * reads its stored bytes whole. openEntry is the shared path: it finds the record, checks the
 * method, seeks the archive stream, then picks the archive stream itself for method 0 or
 * entryStream rebound to it otherwise. open and eopen differ only in how a failure ends.
 */
#include "jy/io/Jyp.h"

#include "jy/base/Fatal.h"
#include "jy/io/JypFormat.h"

namespace Jy {

Jyp::Opened Jyp::openEntry(const PureString& name, bool& companion, InputStream*& result) {
  // Cleared first, so every outcome other than ok leaves result null.
  result = nullptr;
  JypHeader::Entry entry;
  if (header == nullptr || stream == nullptr || !header->findEntry(name, entry)) return Opened::missing;
  companion = (entry.flags & JypFormat::companionFlag) != 0;
  const std::uint32_t method = entry.method();
  if (method > JypFormat::highestMethod) return Opened::unreadable;
  // Inside the bytes already buffered only the cursor moves.
  if (!stream->seekSet(entry.offset)) return Opened::unreadable;
  if (method == 0) {
    result = stream;
  } else {
    // entry.size is the unpacked size; the cast is exact because JypHeader::read refuses any size
    // above the signed 32-bit maximum.
    entryStream.setStream(*stream, static_cast<int>(entry.size), entry.flags);
    result = &entryStream;
  }
  return Opened::ok;
}

InputStream* Jyp::open(const PureString& name, bool& companion) {
  InputStream* result;
  if (openEntry(name, companion, result) != Opened::ok) {
    if (entryStream.errorHandler != nullptr) entryStream.errorHandler->onError();
    JY_FATAL("package entry cannot be opened");
  }
  return result;
}

InputStream* Jyp::eopen(const PureString& name, bool& companion) {
  InputStream* result;
  // The outcome is dropped on purpose: any failure has already left result null, which is what
  // eopen answers.
  openEntry(name, companion, result);
  return result;
}

bool Jyp::readFileContent(const PureString& name, bool& companion, FileSystem::FileContent& content) {
  JypHeader::Entry entry;
  if (header == nullptr || stream == nullptr || !header->findEntry(name, entry)) return false;
  companion = (entry.flags & JypFormat::companionFlag) != 0;
  if (!stream->seekSet(entry.offset)) return false;
  // The table check made sure the stored bytes lie inside the archive.
  const auto stored = static_cast<std::int32_t>(entry.storedSize);
  content.resize(stored);
  // A short read frees the partly filled content, so the caller never keeps half an entry.
  if (stream->read_(content.data, stored) != stored) {
    content.free();
    return false;
  }
  content.unpackedSize = static_cast<std::int32_t>(entry.size);
  content.flags = entry.flags;
  return true;
}

}  // namespace Jy
