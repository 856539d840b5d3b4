// Package archives from random bytes: header and table parsing, entry
// lookup, listings and entry reads through the memory file system, and the
// fingerprint. The first byte chooses how the rest is used: 0 takes it as a
// whole archive; 1 to 3 wrap it as the table of an archive of that version,
// with check words, CRC-32 and scrambling made to fit, so that the record
// walker sees tables the checks would otherwise stop.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzGuard.h"
#include "jy/core/Crc32.h"
#include "jy/io/EngineFileHeader.h"
#include "jy/io/JypFormat.h"
#include "jy/io/JypHeader.h"
#include "jy/io/JypManager.h"
#include "jy/io/JypMeta.h"
#include "jy/io/SimpleMemoryFileSystem.h"

namespace {

namespace F = Jy::JypFormat;

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// An archive of the version whose table is `table`, followed by the table's
// bytes once more as entry data.
std::vector<std::uint8_t> wrap(std::uint32_t version, const std::uint8_t* table, std::size_t n) {
  std::vector<std::uint8_t> plain(table, table + n);
  const std::uint32_t crc = Jy::crc32(plain.data(), static_cast<int>(plain.size()));
  const auto length = static_cast<std::uint32_t>(n);
  std::vector<std::uint8_t> out;
  putU32(out, Jy::EngineFileHeader::magicValue);
  putU32(out, Jy::EngineFileHeader::kindPackage);
  putU32(out, version);
  if (version == 3) {
    out.resize(out.size() + 40, 0);
  } else {
    putU32(out, 0x12345678u);
  }
  putU32(out, length);
  if (version >= 2) {
    for (std::uint32_t mask : F::checkMasks) putU32(out, length ^ mask);
    putU32(out, 0);
    putU32(out, crc);
  }
  if (version == 3) F::scrambleTable(plain.data(), static_cast<std::int64_t>(plain.size()));
  out.insert(out.end(), plain.begin(), plain.end());
  out.insert(out.end(), table, table + n);
  return out;
}

void exercise(const std::vector<std::uint8_t>& bytes) {
  const auto size = static_cast<std::int32_t>(bytes.size());

  // The header on its own: whatever it accepts stays inside table and file.
  Jy::JypHeader header;
  Jy::MemoryInputStream stream(bytes.data(), size);
  if (header.read(stream)) {
    std::int32_t cursor = 0;
    Jy::JypHeader::Entry e;
    int walked = 0;
    while (header.nextEntry(cursor, e) && walked < 100000) {
      ++walked;
      FUZZ_CHECK(reinterpret_cast<const std::uint8_t*>(e.name) >= header.table);
      FUZZ_CHECK(reinterpret_cast<const std::uint8_t*>(e.name) + e.nameLength <=
                 header.table + header.tableLength);
      FUZZ_CHECK(std::int64_t{e.offset} + e.storedSize <= size);
      Jy::JypHeader::Entry found;
      FUZZ_CHECK(header.findEntry(e.nameView(), found));
      FUZZ_CHECK(found.nameView() == e.nameView());
    }
  }
  Jy::JypMeta recorded;
  Jy::MemoryInputStream metaStream(bytes.data(), size);
  (void)Jy::readJypMeta(recorded, metaStream);
  Jy::JypMeta computed;
  Jy::MemoryInputStream fingerprintStream(bytes.data(), size);
  (void)Jy::calculateJypFingerprint(computed, fingerprintStream);

  // The same bytes as a package of a memory file system.
  Jy::SimpleMemoryFileSystem fs;
  fs.setNMaxOpenedFiles(8);
  fs.addFile("f.jyp", bytes.data(), size);
  for (const char* dir : {"f.jyp|", "f.jyp|a/", "f.jyp|a"}) {
    Jy::DynamicArray<Jy::String> list;
    if (fs.getFileList(dir, list, 2) != 0) continue;
    for (std::int32_t i = 0; i < list.count && i < 64; ++i) {
      Jy::String name;
      if (dir[6] == 0) {
        name.format("f.jyp|%n", list[i]);
      } else {
        name.format("f.jyp|a/%n", list[i]);
      }
      Jy::FileSystemEntryInformation info;
      fs.getInformation(name, info);
      if (info.kind != Jy::FileSystemEntryInformation::file) continue;
      FUZZ_CHECK(fs.eexists(name) == 0);
      Jy::InputStream* entry = fs.eopen(name);
      if (entry == nullptr) continue;
      // Read the entry as a loader would, softly.
      std::uint8_t chunk[4096];
      std::int64_t left = info.size;
      while (left > 0) {
        const std::int32_t asked = left < 4096 ? static_cast<std::int32_t>(left) : 4096;
        const std::int32_t got = entry->read_(chunk, asked);
        if (got < asked) break;
        left -= got;
      }
      fs.close(*entry);
    }
  }
  (void)fs.eexists("f.jyp|");
  fs.destroy();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (Jy::jypManager.setSize(16), true);
  (void)ready;
  if (size < 1 || size > (1u << 20)) return 0;
  JyFuzz::guard([&] {
    const std::uint8_t mode = data[0] & 3;
    if (mode == 0) {
      exercise(std::vector<std::uint8_t>(data + 1, data + size));
    } else {
      exercise(wrap(mode, data + 1, size - 1));
    }
  });
  return 0;
}
