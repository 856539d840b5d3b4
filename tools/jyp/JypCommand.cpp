// jyp: lists, extracts and creates package archives.
//
//   jyp list <archive>
//   jyp extract <archive> <folder>
//   jyp create <archive> <folder> [--version 1|2|3] [--method 0-4] [--guarded]
//
// Reading goes through the engine's own archive reader, so an archive this
// tool lists is one the game can open.

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "jy/io/InputStream.h"
#include "jy/io/JypFormat.h"
#include "jy/io/JypHeader.h"
#include "jy/io/JyzInputStream.h"
#include "tools/FileBytes.h"
#include "tools/jyp/JypWriter.h"

namespace {

using ToolFiles::readFile;
using ToolFiles::writeFile;

// Returns 2 for bad usage, which callers keep apart from 1 for a failed operation.
int usage() {
  std::fprintf(stderr,
               "usage: jyp list <archive>\n"
               "       jyp extract <archive> <folder>\n"
               "       jyp create <archive> <folder> [--version 1|2|3] [--method 0-4] [--guarded]\n");
  return 2;
}

// An archive read whole and parsed by the engine's reader.
struct Archive {
  std::vector<std::uint8_t> bytes;
  Jy::JypHeader header;

  bool load(const std::string& path) {
    if (!readFile(path, bytes)) {
      std::fprintf(stderr, "jyp: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
      return false;
    }
    // MemoryInputStream takes a 32-bit signed length, so larger files are refused before parsing.
    if (bytes.size() > 0x7FFFFFFFu) {
      std::fprintf(stderr, "jyp: %s is too large\n", path.c_str());
      return false;
    }
    Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    if (!header.read(stream)) {
      std::fprintf(stderr, "jyp: %s is not a valid package archive\n", path.c_str());
      return false;
    }
    return true;
  }

  // The entry's bytes as the game reads them.
  bool contents(const Jy::JypHeader::Entry& e, std::vector<std::uint8_t>& out, std::string& error) const {
    // Method 0 copies e.size bytes exactly as they are stored.
    const std::uint8_t* stored = bytes.data() + e.offset;
    if (e.method() == 0) {
      out.assign(stored, stored + e.size);
      return true;
    }
    if (e.method() > Jy::JypFormat::highestMethod) {
      error = "unknown compression method";
      return false;
    }
    if ((e.flags & Jy::JypFormat::companionFlag) != 0) {
      error = "needs a companion stream";
      return false;
    }
    // The source is the storedSize bytes of the entry, and the stream unpacks them to e.size
    // bytes. A short read means the data is damaged.
    Jy::MemoryInputStream source(stored, static_cast<std::int32_t>(e.storedSize));
    Jy::JyzInputStream entry;
    entry.setStream(source, static_cast<int>(e.size), e.flags);
    out.resize(e.size);
    if (entry.read_(out.data(), static_cast<std::int32_t>(e.size)) != static_cast<std::int32_t>(e.size)) {
      error = "compressed data is damaged";
      return false;
    }
    return true;
  }
};

int list(const std::string& path) {
  Archive archive;
  if (!archive.load(path)) return 1;
  std::printf("version %d, table %d bytes\n", archive.header.version, archive.header.tableLength);
  std::printf("%10s %10s %5s  %s\n", "size", "stored", "flags", "name");
  std::int32_t cursor = 0;
  Jy::JypHeader::Entry e;
  // nextEntry advances cursor and fills e each time it returns true. Names are printed by length
  // with %.*s.
  while (archive.header.nextEntry(cursor, e)) {
    std::printf("%10u %10u  0x%02x  %.*s\n", e.size, e.storedSize, e.flags, e.nameLength, e.name);
  }
  return 0;
}

// A name that stays inside the folder it is extracted to.
bool safeName(const std::string& name) {
  // Rejects empty names, absolute names, and names holding a backslash or a NUL.
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    return false;
  }
  std::size_t start = 0;
  // Splits at every '/' and rejects empty, "." and ".." parts. Because start goes up to
  // name.size() inclusive, a trailing slash yields an empty last part: "a/b" passes, while "a/",
  // "a//b" and "../x" fail.
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// Creates each directory prefix of name below the folder, shortest first, and accepts ones that
// already exist. For "x/y/z.bin" it makes folder/x, then folder/x/y.
bool makeParents(const std::string& folder, const std::string& name) {
  std::size_t slash = 0;
  while ((slash = name.find('/', slash)) != std::string::npos) {
    const std::string dir = folder + "/" + name.substr(0, slash);
    if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return false;
    ++slash;
  }
  return true;
}

int extract(const std::string& path, const std::string& folder) {
  Archive archive;
  if (!archive.load(path)) return 1;
  // The target folder may already exist.
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "jyp: cannot create %s\n", folder.c_str());
    return 1;
  }
  int failures = 0;
  std::set<std::string> done;
  std::int32_t cursor = 0;
  Jy::JypHeader::Entry e;
  while (archive.header.nextEntry(cursor, e)) {
    const std::string name(e.name, static_cast<std::size_t>(e.nameLength));
    // Unsafe and duplicate names are only reported and do not count as failures. Decoding and
    // write errors do count, and any of them makes the exit status 1.
    if (!safeName(name)) {
      std::fprintf(stderr, "jyp: skipped entry with unsafe name \"%s\"\n", name.c_str());
      continue;
    }
    // The game finds the first entry of a name; later ones are never read.
    if (!done.insert(name).second) {
      std::fprintf(stderr, "jyp: skipped duplicate %s\n", name.c_str());
      continue;
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!archive.contents(e, bytes, error)) {
      std::fprintf(stderr, "jyp: %s: %s\n", name.c_str(), error.c_str());
      ++failures;
      continue;
    }
    if (!makeParents(folder, name) || !writeFile(folder + "/" + name, bytes)) {
      std::fprintf(stderr, "jyp: cannot write %s\n", name.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

// Regular files below the folder, as "/"-separated names in byte order.
bool collect(const std::string& folder, const std::string& prefix, std::vector<std::string>& names) {
  // prefix is either empty or "/" followed by a relative name, so this opens the folder or one of
  // its subfolders.
  DIR* d = ::opendir((folder + prefix).c_str());
  if (d == nullptr) return false;
  std::vector<std::string> children;
  while (dirent* entry = ::readdir(d)) {
    const std::string child = entry->d_name;
    if (child != "." && child != "..") children.push_back(child);
  }
  ::closedir(d);
  // Sorting std::string values gives byte order, so the archive order does not depend on the order
  // readdir returns.
  std::sort(children.begin(), children.end());
  for (const std::string& child : children) {
    // substr(1) drops the leading '/' of the prefix.
    const std::string name = prefix.empty() ? child : prefix.substr(1) + "/" + child;
    struct stat info;
    // stat follows symbolic links. Entries that are neither directories nor regular files are left
    // out, but a stat failure aborts the whole walk.
    if (::stat((folder + "/" + name).c_str(), &info) != 0) return false;
    if (S_ISDIR(info.st_mode)) {
      if (!collect(folder, "/" + name, names)) return false;
    } else if (S_ISREG(info.st_mode)) {
      names.push_back(name);
    }
  }
  return true;
}

// argv here holds only the arguments after the folder. A flag without a value falls through to the
// usage branch.
int create(const std::string& path, const std::string& folder, int argc, char** argv) {
  JypTool::Options options;
  std::uint32_t method = 0;
  bool guarded = false;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--version" || arg == "--method") && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long value = std::strtoul(argv[++i], &end, 10);
      // Trailing characters after the digits are a usage error. The version and method ranges are
      // checked later by the writer.
      if (end == nullptr || *end != 0) return usage();
      (arg == "--version" ? options.version : method) = static_cast<std::uint32_t>(value);
    } else if (arg == "--guarded") {
      guarded = true;
    } else {
      return usage();
    }
  }
  std::vector<std::string> names;
  if (!collect(folder, "", names)) {
    std::fprintf(stderr, "jyp: cannot read the folder %s\n", folder.c_str());
    return 1;
  }
  std::vector<JypTool::Entry> entries;
  for (const std::string& name : names) {
    JypTool::Entry e;
    e.name = name;
    // Every entry gets the same method and guard setting.
    e.method = method;
    e.guarded = guarded;
    if (!readFile(folder + "/" + name, e.data)) {
      std::fprintf(stderr, "jyp: cannot read %s\n", name.c_str());
      return 1;
    }
    entries.push_back(std::move(e));
  }
  std::string error;
  if (!JypTool::writeJypFile(path, entries, options, error)) {
    std::fprintf(stderr, "jyp: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

// list and extract take exact argument counts, and create passes everything after its folder on as
// options.
int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  if (command == "list" && argc == 3) return list(argv[2]);
  if (command == "extract" && argc == 4) return extract(argv[2], argv[3]);
  if (command == "create" && argc >= 4) return create(argv[2], argv[3], argc - 4, argv + 4);
  return usage();
}
