#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/io/Key128Bit.h"

namespace Jy {
class FileSystem;
class InputStream;
}  // namespace Jy

// Whole files of bytes at three security levels:
//
//   0  the payload, nothing else
//   1  byte 2 (the format version), three zero bytes, the 32-byte digest of
//      the payload (Hash's digest form), the payload
//   2  byte 2, three zero bytes, the encrypted block of the payload sealed
//      with the file key
//
// Readers also accept the older version bytes 0 and 1, which are followed
// directly by the digest or the block, without the three zero bytes.
//
// A save never leaves a half-written file: it writes a temporary file next to
// the target, flushes it to the disk and renames it over the target, and
// reports any failure on the way.

namespace PlatformLib {

enum eFileSecurityLevel : std::int32_t {
  eFileSecurityPlain = 0,
  eFileSecurityHashed = 1,
  eFileSecurityEncrypted = 2,
};

enum eFileErrorCodes : std::int32_t {
  eFileErrorNone = 0,
  // The file could not be opened, created, read, written or renamed.
  eFileErrorOpen = 1,
  // The contents failed a check: size, version, digest or decryption.
  eFileErrorCheck = 2,
};

// The key files of level 2 are sealed with. It is a setting: a program may
// install its own at start-up, before any file is saved or loaded. Its default
// is the key every existing level-2 file was written with, so leaving it alone
// keeps those files readable.
inline constexpr const char kDefaultFileKeyHex[] = "0f4c8e1b6d2a9357c0e4b8f16a2d5973";
Key128Bit GetFileKey();
void SetFileKey(const Key128Bit& key);

// What the file system knows of a path: kind 1 for a file (with its size),
// 0 (size 0) when there is none.
class FileInfo {
 public:
  // A plain path.
  explicit FileInfo(const Jy::PureString& path);
  // A name of an engine file system.
  FileInfo(Jy::FileSystem& fileSystem, const Jy::PureString& path);

  bool Exists() const { return kind == 1; }

  std::int32_t kind = 0;
  std::int64_t size = 0;
};

// The whole rest of a stream, or null when its size is unknown, above what a
// buffer holds, or not all of it could be read.
PPtr<DataBuffer> ReadWholeStream(Jy::InputStream& stream);
// The whole of a plain file, or null.
PPtr<DataBuffer> ReadWholeFile(const Jy::PureString& path);

// The real file name a path is written to.
Jy::String MapFileName(const Jy::PureString& path);

// The file image of a payload at a level (null data is an empty payload);
// null only for a payload too large for the level. A level outside 0-2 is a
// broken precondition.
PPtr<WriteBuffer> EncodeFileData(const DataBuffer* data, eFileSecurityLevel level);
// The payload of a file image at a level, checked, or null with code and text
// set (both may be null). A level-2 image is decrypted in place; a level-0
// image is its own payload.
PPtr<DataBuffer> DecodeFileData(const PPtr<DataBuffer>& content, eFileSecurityLevel level,
                                eFileErrorCodes* code, Jy::String* text);

// How a file is saved.
enum eFileSaveOptions : std::uint32_t {
  eFileSaveDefault = 0,
  // Readable and writable by the owner only (mode 0600): for files that hold
  // a login or a key.
  eFileSaveOwnerOnly = 1,
};

// Writes the file; true with code 0 on success (the text is then left as it
// is). Failures: code 1 with "Failed to create file : %n", "Failed to write
// file : %n" or "Failed to rename file : %n" (the real file name); the target
// file is then as it was before. After the rename the folder is flushed too,
// so the new name survives a crash of the machine.
bool SaveFileData(const Jy::PureString& path, const DataBuffer* data, eFileSecurityLevel level,
                  eFileErrorCodes* code, Jy::String* text, std::uint32_t options = eFileSaveDefault);

// Reads the file and answers its payload, with code 0 and the text "OK"; or
// null with code 1 ("Failed to open file : %n", "Failed to read file : %n")
// or 2 ("File too small !   Size : %n   Expected : %n",
// "File too large !   Size : %n   Maximum : %n",
// "Version mismatch !   Expected : %n   Actual : %n", "Hash mismatch",
// "Decryption failed !"). With remove set the file is
// deleted after it was opened, whatever the checks found.
PPtr<DataBuffer> LoadFileData(const Jy::PureString& path, eFileSecurityLevel level, bool remove,
                              eFileErrorCodes* code, Jy::String* text);

}  // namespace PlatformLib
