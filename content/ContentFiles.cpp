/*
 * Small text helpers for content files: a whole-file read bounded in size, and ways to cut, split
 * or tidy text for use and display.
 */
#include "content/ContentFiles.h"

#include "jy/io/FileSystem.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/InputStream.h"

bool readWholeSmallFile(const Jy::PureString& name, std::int32_t maxBytes, Jy::String& out,
                        Jy::FileSystem* fileSystem) {
  // A null file system means the global one.
  Jy::FileSystem& files = fileSystem != nullptr ? *fileSystem : *Jy::fileSystem;
  // A plain package entry is read from the archive's own stream, which does
  // not end where the entry ends: the entry's size bounds the read.
  Jy::FileSystemEntryInformation information;
  files.getInformation(name, information);
  const bool sized = information.kind == Jy::FileSystemEntryInformation::file;
  // A stated size above maxBytes fails before the file is opened.
  if (sized && information.size > maxBytes) return false;
  Jy::InputStream* stream = files.eopen(name);
  if (stream == nullptr) return false;
  Jy::String content;
  content.set("", 0);
  char chunk[4096];
  bool good = true;
  for (;;) {
    std::int32_t want = static_cast<std::int32_t>(sizeof chunk);
    if (sized && information.size - content.length < want)
      want = static_cast<std::int32_t>(information.size - content.length);
    if (want <= 0) break;
    const std::int32_t n = stream->read_(chunk, want);
    if (n <= 0) break;
    // Without a stated size, the limit is checked per chunk: going past maxBytes fails and leaves
    // out unchanged.
    if (n > maxBytes - content.length) {
      good = false;
      break;
    }
    content += Jy::PureString(chunk, n);
  }
  // A file shorter than its stated size was cut: not read.
  if (sized && content.length != information.size) good = false;
  files.close(*stream);
  if (good) out = static_cast<Jy::String&&>(content);
  return good;
}

// Ends at the first '\n' and drops the '\r's before it, so "ab\r\r\ncd" gives "ab"; a text without
// a newline is kept whole.
Jy::PureString firstLineOf(const Jy::PureString& text) {
  std::int32_t end = 0;
  while (end < text.length && text.data[end] != '\n') ++end;
  while (end > 0 && text.data[end - 1] == '\r') --end;
  return Jy::PureString(text.data, end);
}

// Backs off over UTF-8 continuation bytes (10xxxxxx) so the cut falls before a lead byte: "é" (C3
// A9) with maxBytes 1 keeps 0 bytes.
std::int32_t utf8PrefixLength(const Jy::PureString& text, std::int32_t maxBytes) {
  if (text.length <= maxBytes) return text.length;
  std::int32_t kept = maxBytes;
  while (kept > 0 && (static_cast<std::uint8_t>(text.data[kept]) & 0xC0) == 0x80) --kept;
  return kept;
}

// Bits 16–23, 8–15 and 0–7 become red, green and blue from 0 to 1: 0xFF8000 gives 1, about 0.502,
// and 0.
void splitRgb(std::int32_t rgb, float (&out)[3]) {
  const auto bits = static_cast<std::uint32_t>(rgb);
  out[0] = static_cast<float>((bits >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((bits >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(bits & 0xFF) / 255.0f;
}

// At most 64 bytes are kept, with control characters and DEL shown as '?', followed by "..." when
// the value was longer.
Jy::String shownValue(const Jy::PureString& value) {
  constexpr std::int32_t kShown = 64;
  Jy::String out;
  const std::int32_t n = value.length < kShown ? value.length : kShown;
  for (std::int32_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(value.data[i]);
    out += c < 0x20 || c == 0x7F ? '?' : value.data[i];
  }
  if (value.length > kShown) out += Jy::PureString("...");
  return out;
}
