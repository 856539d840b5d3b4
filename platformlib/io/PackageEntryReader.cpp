/*
 * Reads one entry out of an archive held in memory. The bytes are registered as a file in a fresh
 * memory file system, the entry is found by name or taken as the first one listed, its size is
 * checked, and it is copied in chunks into a new buffer. Any failure along the way gives a null
 * buffer.
 */
#include "platformlib/io/PackageEntryReader.h"

#include <limits>

#include "jy/containers/DynamicArray.h"
#include "jy/io/SimpleMemoryFileSystem.h"

namespace PlatformLib {

PPtr<DataBuffer> ReadPackageEntryFromMemory(const std::uint8_t* bytes, std::int32_t size,
                                            const Jy::PureString& name) {
  if (bytes == nullptr || size <= 0) return PPtr<DataBuffer>();
  Jy::SimpleMemoryFileSystem files;
  files.setNMaxOpenedFiles(8);
  files.addFile(Jy::PureString("Dummy.jyp"), bytes, size);

  Jy::String entry;
  if (name.length > 0) {
    entry = name;
  } else {
    Jy::DynamicArray<Jy::String> list;
    // A failed listing or an empty archive leaves no entry to pick.
    if (files.getFileList(Jy::PureString("Dummy.jyp|"), list, 0) != 0 || list.count == 0) {
      return PPtr<DataBuffer>();
    }
    entry = list[0];
  }
  Jy::String path;
  path.format("Dummy.jyp|%n", entry);

  Jy::FileSystemEntryInformation information;
  files.getInformation(path, information);
  // Non-files, and sizes that do not fit the buffer's 32-bit length, are refused before anything
  // is read.
  if (information.kind != Jy::FileSystemEntryInformation::file || information.size < 0 ||
      information.size > std::numeric_limits<std::int32_t>::max()) {
    return PPtr<DataBuffer>();
  }
  Jy::InputStream* stream = files.eopen(path);
  if (stream == nullptr) return PPtr<DataBuffer>();
  // The size is the archive's word: the buffer grows only with the bytes the
  // entry really delivers, so a damaged size costs no memory, and an entry
  // that falls short gives null.
  const auto total = static_cast<std::int32_t>(information.size);
  PPtr<DataBuffer> buffer(new DataBuffer());
  std::int32_t done = 0;
  while (done < total) {
    // Each step reads at most 64 KiB, so a 150000-byte entry is read as 65536, 65536 and 18928
    // bytes.
    const std::int32_t step = total - done < 65536 ? total - done : 65536;
    buffer->CheckSize(done + step);
    buffer->SetLength(done + step);
    const std::int32_t got = stream->read_(buffer->GetData() + done, step);
    if (got != step) break;
    done += step;
  }
  PPtr<DataBuffer> out;
  // Only a complete read is returned, and the stream is closed in either case.
  if (done == total) out = buffer;
  files.close(*stream);
  return out;
}

}  // namespace PlatformLib
