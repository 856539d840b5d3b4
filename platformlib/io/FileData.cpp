/*
 * Turns payloads into file images at three security levels and back, and moves those images
 * between memory and disk. EncodeFileData and DecodeFileData handle the formats. SaveFileData
 * encodes, writes a temporary file, flushes it and renames it over the target; LoadFileData reads
 * the whole file under a size limit before decoding it. Results and failures reach the caller
 * through optional code and text out-pointers. The level-2 key is a global that is read and
 * replaced under one mutex.
 */
#include "platformlib/io/FileData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "jy/base/Fatal.h"
#include "jy/core/FileOutputStream.h"
#include "jy/core/Mutex.h"
#include "jy/io/File.h"
#include "jy/io/FileInputStream.h"
#include "jy/io/FileSystem.h"
#include "jy/io/FilenameNormalizer.h"
#include "platformlib/io/EncryptedBlock.h"
#include "platformlib/io/Hash.h"

namespace PlatformLib {

namespace {

// Every encoder writes this version; decoders refuse any version byte above it.
constexpr std::uint8_t kFormatVersion = 2;
// Version byte and three reserved zero bytes.
constexpr std::int32_t kHeaderLength = 4;
// Header length of versions 0 and 1, which have no reserved bytes (see headerFor).
constexpr std::int32_t kLegacyHeaderLength = 1;
// Buffer lengths are 32-bit, so no file image or payload may exceed this.
constexpr std::int32_t kMaxContent = INT32_MAX;

Jy::Mutex gKeyLock;
Key128Bit gFileKey(kDefaultFileKeyHex);

void appendNumber(Jy::String& text, std::int64_t value) {
  char digits[24];
  // 24 bytes hold any 64-bit decimal: at most 19 digits, a sign and the terminator; n is the
  // length without the terminator.
  const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
  text += Jy::PureString(digits, n);
}

// Either out-pointer may be null; the other one is still set.
void report(eFileErrorCodes* code, Jy::String* text, eFileErrorCodes value, const Jy::String& message) {
  if (code != nullptr) *code = value;
  if (text != nullptr) *text = message;
}

Jy::String withName(const char* prefix, const Jy::PureString& name) {
  Jy::String message(prefix);
  message += name;
  return message;
}

Jy::String tooSmall(std::int64_t size, std::int64_t expected) {
  Jy::String message("File too small !   Size : ");
  appendNumber(message, size);
  message += Jy::PureString("   Expected : ");
  appendNumber(message, expected);
  return message;
}

Jy::String versionMismatch(std::int32_t version) {
  Jy::String message("Version mismatch !   Expected : ");
  appendNumber(message, kFormatVersion);
  message += Jy::PureString("   Actual : ");
  appendNumber(message, version);
  return message;
}

// Flushes the folder holding a file, so that a rename into it is on the
// disk. The file itself already is: a folder that cannot be flushed (some
// file systems refuse) costs only the rename's durability, never data.
void syncFolderOf(const char* file) {
  const char* slash = std::strrchr(file, '/');
  // a/b/c gives a/b, /c gives /, and a bare name gives the working folder.
  std::string folder =
      slash == nullptr ? std::string(".") : std::string(file, slash == file ? 1 : slash - file);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  int result;
  // A flush interrupted by a signal is retried, not taken as a failure.
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  ::close(fd);
}

// The header length a version byte announces.
std::int32_t headerFor(std::uint8_t version) { return version > 1 ? kHeaderLength : kLegacyHeaderLength; }

}  // namespace

// Hands out a copy, so a caller keeps one consistent key even if SetFileKey runs meanwhile.
Key128Bit GetFileKey() {
  Jy::MutexLock hold(gKeyLock);
  return gFileKey;
}

void SetFileKey(const Key128Bit& key) {
  Jy::MutexLock hold(gKeyLock);
  gFileKey = key;
}

FileInfo::FileInfo(const Jy::PureString& path) {
  const Jy::File file{Jy::ConstString(path)};
  // Only a regular file counts; a folder, a missing path or a failed stat leaves kind and size at
  // 0.
  if (file.stat() && file.type == Jy::File::regularFile) {
    kind = 1;
    size = file.size;
  }
}

FileInfo::FileInfo(Jy::FileSystem& fileSystem, const Jy::PureString& path) {
  Jy::FileSystemEntryInformation information;
  fileSystem.getInformation(path, information);
  if (information.kind == Jy::FileSystemEntryInformation::file) {
    kind = 1;
    size = information.size;
  }
}

PPtr<DataBuffer> ReadWholeStream(Jy::InputStream& stream) {
  std::int64_t size = 0;
  if (!stream.getSize(size)) return PPtr<DataBuffer>();
  // Counts from the current position: a 100-byte stream read from position 40 yields 60 bytes.
  size -= stream.getPosition();
  if (size < 0 || size > kMaxContent) return PPtr<DataBuffer>();
  PPtr<DataBuffer> content(new DataBuffer(static_cast<std::int32_t>(size)));
  // An empty rest skips the read and yields an empty buffer; a short read yields null.
  if (size > 0 && stream.read_(content->GetData(), static_cast<std::int32_t>(size)) != size) {
    return PPtr<DataBuffer>();
  }
  return content;
}

PPtr<DataBuffer> ReadWholeFile(const Jy::PureString& path) {
  Jy::FileInputStream stream;
  if (!stream.open(Jy::ConstString(path))) return PPtr<DataBuffer>();
  PPtr<DataBuffer> content = ReadWholeStream(stream);
  stream.close();
  return content;
}

Jy::String MapFileName(const Jy::PureString& path) {
  const Jy::FilenameNormalizer normalized{Jy::ConstString(path)};
  return Jy::String(Jy::PureString(normalized.path(), normalized.length()));
}

PPtr<WriteBuffer> EncodeFileData(const DataBuffer* data, eFileSecurityLevel level) {
  const std::uint8_t* payload = data != nullptr ? data->GetData() : nullptr;
  // A null buffer and a buffer without storage both become an empty payload.
  const std::int32_t n = payload != nullptr ? data->GetLength() : 0;
  switch (level) {
    case eFileSecurityPlain: {
      PPtr<WriteBuffer> content(new WriteBuffer(n));
      content->Write(payload, n);
      return content;
    }
    case eFileSecurityHashed: {
      // Guards the int32 capacity below: header, digest and payload must all fit under
      // kMaxContent.
      if (n > kMaxContent - kHeaderLength - Hash::kDigestBytes) return PPtr<WriteBuffer>();
      PPtr<WriteBuffer> content(new WriteBuffer(kHeaderLength + Hash::kDigestBytes + n));
      const std::uint8_t header[kHeaderLength] = {kFormatVersion, 0, 0, 0};
      content->Write(header, kHeaderLength);
      std::uint8_t digest[Hash::kDigestBytes];
      Hash::DigestOf(payload, n, digest);
      content->Write(digest, Hash::kDigestBytes);
      content->Write(payload, n);
      return content;
    }
    case eFileSecurityEncrypted: {
      static const std::uint8_t nothing = 0;
      // Both the sealed block and the 4-byte header must fit: a 10-byte payload seals to 64 bytes,
      // which makes a 68-byte image.
      if (n > EncryptedBlock::kMaxPayload ||
          EncryptedBlock::GetSealedLength(n) > kMaxContent - kHeaderLength) {
        return PPtr<WriteBuffer>();
      }
      PPtr<DataBuffer> block = DataBuffer::Encrypt(payload != nullptr ? payload : &nothing, n, GetFileKey());
      if (!block) return PPtr<WriteBuffer>();
      PPtr<WriteBuffer> content(new WriteBuffer(kHeaderLength + block->GetLength()));
      const std::uint8_t header[kHeaderLength] = {kFormatVersion, 0, 0, 0};
      content->Write(header, kHeaderLength);
      content->Write(*block);
      return content;
    }
  }
  // Reached only by a value outside the three enumerators.
  JY_FATAL("EncodeFileData: unknown security level");
}

PPtr<DataBuffer> DecodeFileData(const PPtr<DataBuffer>& content, eFileSecurityLevel level,
                                eFileErrorCodes* code, Jy::String* text) {
  // Success is reported first, so every return that does not overwrite it leaves code 0 and the
  // text OK.
  report(code, text, eFileErrorNone, Jy::String("OK"));
  if (!content) JY_FATAL("DecodeFileData: no content");
  const std::int32_t size = content->GetLength();
  std::uint8_t* bytes = content->GetData();
  switch (level) {
    case eFileSecurityPlain:
      // The same buffer comes back, not a copy.
      return content;
    case eFileSecurityHashed: {
      // The first check uses the shorter old header so that old files pass; once the version is
      // known, the exact size is checked. A 33-byte version-2 file passes here but fails below,
      // where it needs 4 + 32 = 36.
      constexpr std::int32_t minimum = kLegacyHeaderLength + Hash::kDigestBytes;
      if (size < minimum) {
        report(code, text, eFileErrorCheck, tooSmall(size, minimum));
        return PPtr<DataBuffer>();
      }
      const std::uint8_t version = bytes[0];
      if (version > kFormatVersion) {
        report(code, text, eFileErrorCheck, versionMismatch(version));
        return PPtr<DataBuffer>();
      }
      // The reserved bytes of version 2 come before the digest, so such a file
      // needs three bytes more than an old one.
      const std::int32_t header = headerFor(version);
      if (size < header + Hash::kDigestBytes) {
        report(code, text, eFileErrorCheck, tooSmall(size, header + Hash::kDigestBytes));
        return PPtr<DataBuffer>();
      }
      const std::uint8_t* stored = bytes + header;
      const std::int32_t payloadOffset = header + Hash::kDigestBytes;
      std::uint8_t digest[Hash::kDigestBytes];
      Hash::DigestOf(bytes + payloadOffset, size - payloadOffset, digest);
      if (std::memcmp(digest, stored, sizeof digest) != 0) {
        report(code, text, eFileErrorCheck, Jy::String("Hash mismatch"));
        return PPtr<DataBuffer>();
      }
      return DataBuffer::Copy(bytes + payloadOffset, size - payloadOffset);
    }
    case eFileSecurityEncrypted: {
      constexpr std::int32_t minimum = EncryptedBlock::kCheckSumLength + 21;
      if (size < minimum) {
        report(code, text, eFileErrorCheck, tooSmall(size, minimum));
        return PPtr<DataBuffer>();
      }
      const std::uint8_t version = bytes[0];
      if (version > kFormatVersion) {
        report(code, text, eFileErrorCheck, versionMismatch(version));
        return PPtr<DataBuffer>();
      }
      const std::int32_t header = headerFor(version);
      // The block starts after the version header: 1 byte for versions 0 and 1, 4 for version 2.
      // Any failure of size, checksum or stored length comes back as null.
      PPtr<DataBuffer> payload = DataBuffer::Decrypt(bytes + header, size - header, GetFileKey());
      if (!payload) {
        report(code, text, eFileErrorCheck, Jy::String("Decryption failed !"));
        return PPtr<DataBuffer>();
      }
      return payload;
    }
  }
  JY_FATAL("DecodeFileData: unknown security level");
}

// The text is written only on failure; the code is cleared up front.
bool SaveFileData(const Jy::PureString& path, const DataBuffer* data, eFileSecurityLevel level,
                  eFileErrorCodes* code, Jy::String* text, std::uint32_t options) {
  if (code != nullptr) *code = eFileErrorNone;
  const Jy::String realName = MapFileName(path);
  // An encoding that cannot fit is reported as a write failure before any file is touched.
  PPtr<WriteBuffer> content = EncodeFileData(data, level);
  if (!content) {
    report(code, text, eFileErrorOpen, withName("Failed to write file : ", realName));
    return false;
  }

  // The new contents go to a file beside the target and replace it only once
  // they are completely on the disk.
  Jy::String temporaryName = realName;
  // save.dat is written as save.dat.tmp in the same folder, so the rename stays within one file
  // system.
  temporaryName += Jy::PureString(".tmp");
  Jy::String terminated;
  // A terminated copy for the POSIX calls below, which take C strings.
  terminated.setTerminated(temporaryName);
  Jy::FileOutputStream out;
  if (!out.create(temporaryName)) {
    report(code, text, eFileErrorOpen, withName("Failed to create file : ", realName));
    return false;
  }
  // Before any byte is in it: the file is never readable by others with
  // content.
  if ((options & eFileSaveOwnerOnly) != 0 && ::fchmod(out.descriptor, S_IRUSR | S_IWUSR) != 0) {
    // The half-made temporary file is removed so that no empty file is left behind.
    out.close();
    ::unlink(terminated.data);
    report(code, text, eFileErrorOpen, withName("Failed to create file : ", realName));
    return false;
  }
  const std::int32_t n = content->GetLength();
  // The data must be on the disk before the rename, so the rename never makes the target name
  // point at contents that are still only cached.
  bool written = out.write(content->GetData(), n) == n;
  if (written) {
    int result;
    do {
      result = ::fsync(out.descriptor);
    } while (result != 0 && errno == EINTR);
    written = result == 0;
  }
  // eclose comes first in the expression, so the file is closed even when the write or the flush
  // already failed.
  written = out.eclose() && written;
  if (!written) {
    ::unlink(terminated.data);
    report(code, text, eFileErrorOpen, withName("Failed to write file : ", realName));
    return false;
  }
  Jy::String target;
  target.setTerminated(realName);
  // The rename replaces the target in one step; on failure the target is untouched and only the
  // temporary file goes.
  if (::rename(terminated.data, target.data) != 0) {
    ::unlink(terminated.data);
    report(code, text, eFileErrorOpen, withName("Failed to rename file : ", realName));
    return false;
  }
  syncFolderOf(target.data);
  return true;
}

PPtr<DataBuffer> LoadFileData(const Jy::PureString& path, eFileSecurityLevel level, bool remove,
                              eFileErrorCodes* code, Jy::String* text) {
  // An unknown level stops here, before the file is opened or removed.
  if (level < eFileSecurityPlain || level > eFileSecurityEncrypted) {
    JY_FATAL("LoadFileData: unknown security level");
  }
  report(code, text, eFileErrorNone, Jy::String("OK"));
  Jy::FileInputStream stream;
  if (!stream.open(Jy::ConstString(path))) {
    report(code, text, eFileErrorOpen, withName("Failed to open file : ", path));
    return PPtr<DataBuffer>();
  }
  PPtr<DataBuffer> result;
  std::int64_t size = 0;
  // A size that cannot be learned is not an error here; ReadWholeStream then fails it, and it is
  // reported as a read failure.
  if (stream.getSize(size) && size > kMaxContent) {
    Jy::String message("File too large !   Size : ");
    appendNumber(message, size);
    message += Jy::PureString("   Maximum : ");
    appendNumber(message, kMaxContent);
    report(code, text, eFileErrorCheck, message);
  } else if (PPtr<DataBuffer> content = ReadWholeStream(stream)) {
    result = DecodeFileData(content, level, code, text);
  } else {
    report(code, text, eFileErrorOpen, withName("Failed to read file : ", path));
  }
  stream.close();
  // Runs after the close, and only once the file was opened, since an open failure returned above;
  // a failed check still deletes the file.
  if (remove) Jy::File{Jy::ConstString(path)}.remove();
  return result;
}

}  // namespace PlatformLib
