/*
 * The default file system. A plain name is read through one of a fixed set of FileInputNode slots,
 * while a name with a bar reads an entry of a package that jypManager opens and caches. Most
 * operations take jypManager's mutex first, so slot use and the package cache change under one
 * lock. Each prepares its name with patchName and then splits it. Slots are made lazily from
 * wantedSlots_, and a package kept in the cache holds one, so a full table asks the cache to give
 * one back.
 */
#include "jy/io/FileSystem_General.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <limits>

#include "jy/base/Fatal.h"
#include "jy/core/Mutex.h"
#include "jy/io/Directory.h"
#include "jy/io/File.h"
#include "jy/io/FilenameNormalizer.h"
#include "jy/io/JypManager.h"

namespace Jy {

FileSystem_General fileSystem_default;
FileSystem* fileSystem = &fileSystem_default;

namespace {

// The name as every operation looks it up.
class PreparedName {
 public:
  explicit PreparedName(PureString name) {
    ConstString base;
    FileSystem_General::patchName(name, text, base);
  }
  String text;
};

bool identityOf(const struct ::stat& info, FileIdentity& identity) {
  identity.device = static_cast<std::uint64_t>(info.st_dev);
  identity.inode = static_cast<std::uint64_t>(info.st_ino);
  identity.size = static_cast<std::int64_t>(info.st_size);
  // For example, 2 s and 5 ns become 2000000005 nanoseconds.
  identity.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

// Compares bytes exactly. Lengths are checked first so memcmp only runs on equal sizes, and empty
// strings match without touching data.
bool listHolds(const DynamicArray<String>& list, const PureString& text) {
  for (std::int32_t i = 0; i < list.count; ++i) {
    if (list[i].length == text.length &&
        (text.length == 0 ||
         std::memcmp(list[i].data, text.data, static_cast<std::size_t>(text.length)) == 0)) {
      return true;
    }
  }
  return false;
}

// Counts the path parts of a directory: one more than its slashes, or 0 for the empty one. For
// example, "a/b" gives 2.
std::int32_t componentCount(const PureString& directory) {
  if (directory.length == 0) return 0;
  std::int32_t n = 1;
  for (std::int32_t i = 0; i < directory.length; ++i) n += directory.data[i] == '/';
  return n;
}

}  // namespace

// ---------------------------------------------------------------- names

void FileSystem_General::patchName(ConstString name, String& prepared, ConstString& base, String*) {
  // Strips one leading "./" or ".\". The length test leaves a bare "./" unchanged.
  if (name.length > 2 && name.data[0] == '.' && (name.data[1] == '/' || name.data[1] == '\\')) {
    prepared.set(name.data + 2, name.length - 2);
  } else {
    prepared.set(name.data, name.length);
  }
  base = ConstString();
}

// ---------------------------------------------------------------- slots

// Packages cached in the slots go first, unless the cache itself is gone
// already (at exit the two globals end in either order).
FileSystem_General::~FileSystem_General() { destroySlots(); }

void FileSystem_General::destroySlots() {
  if (slots != nullptr && JypManager::globalAlive()) {
    // Packages the cache keeps open in these slots must not outlive them.
    jypManager.closeCachedByStreamArray(
        slots, std::int64_t{slotCount} * static_cast<std::int64_t>(sizeof(FileInputNode)));
  }
  delete[] slots;
  slots = nullptr;
  slotCount = 0;
}

void FileSystem_General::ensureSlots() {
  // Nothing is made while slots exist or while none are wanted. With 0 wanted, slotCount stays 0
  // and no plain open finds a free slot.
  if (slots != nullptr || wantedSlots_ == 0) return;
  slots = new FileInputNode[static_cast<std::size_t>(wantedSlots_)];
  slotCount = wantedSlots_;
}

void FileSystem_General::setNMaxOpenedFiles(std::int32_t count) {
  if (count < 0) JY_FATAL("negative number of open files");
  // The slots are replaced under the lock: the old array goes, with the cached packages in it
  // closed first, then a new array of count is made.
  MutexLock lock(jypManager.mutex);
  destroySlots();
  wantedSlots_ = count;
  ensureSlots();
}

void FileSystem_General::destroy() {
  MutexLock lock(jypManager.mutex);
  destroySlots();
  wantedSlots_ = 0;
}

std::int32_t FileSystem_General::openedCount() {
  MutexLock lock(jypManager.mutex);
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < slotCount; ++i) n += slots[i].isOpened();
  return n;
}

FileSystem_General::FileInputNode* FileSystem_General::findSlot(InputStream& stream) {
  for (std::int32_t i = 0; i < slotCount; ++i) {
    if (static_cast<InputStream*>(&slots[i]) == &stream) return &slots[i];
  }
  return nullptr;
}

FileSystem_General::FileInputNode* FileSystem_General::eopen_(const PureString& prepared) {
  ensureSlots();
  for (;;) {
    for (std::int32_t i = 0; i < slotCount; ++i) {
      FileInputNode& slot = slots[i];
      if (slot.isOpened()) continue;
      // Only the first free slot is tried. A failing open returns null rather than moving on to
      // another slot.
      if (!slot.open(prepared)) return nullptr;
      slot.allocateBuffer_(bufferSize);
      return &slot;
    }
    // Every slot is taken: a package kept open in the cache gives its slot up.
    if (jypManager.closeCached(1) == 0) return nullptr;
  }
}

// ---------------------------------------------------------------- open and close

InputStream* FileSystem_General::open(PureString name) {
  MutexLock lock(jypManager.mutex);
  const PreparedName prepared(name);
  PureString package;
  PureString entry;
  if (splitPackageName(prepared.text, package, entry)) {
    Jyp* archive = nullptr;
    // A package that cannot be opened runs the error handler of the global fileSystem, then stops
    // the program, as the plain form requires.
    if (jypManager.eopen(package, archive, fileSystem) != JypManager::opened) {
      if (fileSystem->errorHandler != nullptr) fileSystem->errorHandler->onError();
      JY_FATAL("package cannot be opened");
    }
    bool companion = false;
    InputStream* stream = archive->open(entry, companion);
    // No companion stream can be named for such an entry.
    if (companion) {
      // The package is released before the fatal path. The true argument leaves it in the cache.
      jypManager.close(*archive, true);
      fail();
    }
    return stream;
  }
  ensureSlots();
  for (;;) {
    for (std::int32_t i = 0; i < slotCount; ++i) {
      FileInputNode& slot = slots[i];
      if (slot.isOpened()) continue;
      // fopen stops the program when the file cannot be opened, so a slot is always returned here.
      slot.fopen(prepared.text);
      slot.allocateBuffer_(bufferSize);
      return &slot;
    }
    // Unlike eopen_, a full table with nothing cached to close is fatal here.
    if (jypManager.closeCached(1) == 0) JY_FATAL("no file slot free");
  }
}

InputStream* FileSystem_General::eopen(PureString name) {
  MutexLock lock(jypManager.mutex);
  const PreparedName prepared(name);
  PureString package;
  PureString entry;
  // A plain name goes straight to a slot. The result is null when no slot is free or the open
  // fails.
  if (!splitPackageName(prepared.text, package, entry)) return eopen_(prepared.text);
  Jyp* archive = nullptr;
  if (jypManager.eopen(package, archive, this) != JypManager::opened) return nullptr;
  bool companion = false;
  InputStream* stream = archive->eopen(entry, companion);
  // An entry needing a companion is refused like a missing one, and the package is closed again
  // but stays cached.
  if (stream == nullptr || companion) {
    jypManager.close(*archive, true);
    return nullptr;
  }
  return stream;
}

void FileSystem_General::close(InputStream& stream) { close_(stream, true); }

void FileSystem_General::close_(InputStream& stream, bool keepCached) {
  MutexLock lock(jypManager.mutex);
  stream.lastError.clear();
  // A stream from a package closes that package through the manager, and keepCached decides
  // whether it stays in the cache.
  if (Jyp* archive = jypManager.findByStream(stream)) {
    jypManager.close(*archive, keepCached);
    return;
  }
  FileInputNode* slot = findSlot(stream);
  if (slot == nullptr) JY_FATAL("closing a stream the file system did not hand out");
  // Closing the slot frees it for the next open; its buffer and error are reset as well.
  slot->close();
  slot->freeBuffer_();
  slot->lastError.clear();
}

void FileSystem_General::closeCached() {
  MutexLock lock(jypManager.mutex);
  // 0x7FFFFFFF asks the cache to close as many packages as it holds.
  jypManager.closeCached(0x7FFFFFFF);
}

// ---------------------------------------------------------------- whole files

bool FileSystem_General::readFileContent(PureString name, FileContent& content) {
  MutexLock lock(jypManager.mutex);
  const PreparedName prepared(name);
  PureString package;
  PureString entry;
  if (splitPackageName(prepared.text, package, entry)) {
    Jyp* archive = nullptr;
    if (jypManager.eopen(package, archive, this) != JypManager::opened) return false;
    bool companion = false;
    const bool read = archive->readFileContent(entry, companion, content);
    // The package goes back to the cache right after reading, whatever the result.
    jypManager.close(*archive, true);
    // Stored bytes that need a companion stream cannot be decoded from the
    // content alone.
    if (read && companion) {
      content.free();
      return false;
    }
    return read;
  }
  const File file(prepared.text);
  // Only regular files are read. A stat failure, a missing file or a directory answers false.
  if (!file.stat() || file.type != File::regularFile) return false;
  // Content sizes are int32, so a larger file is refused rather than truncated.
  if (file.size > std::numeric_limits<std::int32_t>::max()) return false;
  FileInputNode* slot = eopen_(prepared.text);
  if (slot == nullptr) return false;
  const auto size = static_cast<std::int32_t>(file.size);
  content.resize(size);
  // One read_ call must return every byte. A short count frees the content and answers false.
  const std::int32_t got = slot->read_(content.data, size);
  close_(*slot, true);
  if (got != size) {
    content.free();
    return false;
  }
  content.unpackedSize = size;
  content.flags = 0;
  return true;
}

// ---------------------------------------------------------------- lookups

void FileSystem_General::getInformation(PureString name, FileSystemEntryInformation& information) {
  MutexLock lock(jypManager.mutex);
  information.kind = FileSystemEntryInformation::nothing;
  const PreparedName prepared(name);
  PureString package;
  PureString entryPath;
  if (splitPackageName(prepared.text, package, entryPath)) {
    Jyp* archive = nullptr;
    // A package that cannot be opened reports nothing, the same as a missing entry.
    if (jypManager.eopen(package, archive, this) != JypManager::opened) return;
    JypHeader::Entry entry;
    if (archive->header->findEntry(entryPath, entry)) {
      information.kind = FileSystemEntryInformation::file;
      information.size = entry.size;
    }
    jypManager.close(*archive, true);
    return;
  }
  const File file(prepared.text);
  if (!file.stat() || file.type == File::missing) return;
  // Directories and other non-regular files stop the program here. eloadFromFile asks
  // existsAsNonFile first to avoid this.
  if (file.type != File::regularFile) JY_FATAL("asked for the size of a directory");
  information.kind = FileSystemEntryInformation::file;
  information.size = file.size;
}

bool FileSystem_General::exists(PureString name) {
  MutexLock lock(jypManager.mutex);
  const PreparedName prepared(name);
  PureString package;
  PureString entryPath;
  if (splitPackageName(prepared.text, package, entryPath)) {
    Jyp* archive = nullptr;
    if (jypManager.eopen(package, archive, this) != JypManager::opened) return false;
    const bool found = archive->header->findEntry_(entryPath) != nullptr;
    jypManager.close(*archive, true);
    return found;
  }
  const File file(prepared.text);
  // A directory counts as existing here, while getInformation would stop the program on it.
  return file.stat() && file.type != File::missing;
}

std::int32_t FileSystem_General::eexists(PureString name) {
  MutexLock lock(jypManager.mutex);
  const PreparedName prepared(name);
  PureString package;
  PureString entryPath;
  if (splitPackageName(prepared.text, package, entryPath)) {
    Jyp* archive = nullptr;
    // The package open codes pass through unchanged, so eexists may answer any code the manager
    // returns.
    const std::int32_t code = jypManager.eopen(package, archive, fileSystem);
    if (code != JypManager::opened) return code;
    const bool found = archive->header->findEntry_(entryPath) != nullptr;
    jypManager.close(*archive, true);
    return found ? 0 : 1;
  }
  const File file(prepared.text);
  if (!file.stat()) return kCannotAnswer;
  return file.type == File::missing ? 1 : 0;
}

bool FileSystem_General::existsAsNonFile(PureString name) {
  MutexLock lock(jypManager.mutex);
  const PreparedName prepared(name);
  PureString package;
  PureString entryPath;
  if (splitPackageName(prepared.text, package, entryPath)) return false;
  const File file(prepared.text);
  return file.stat() && (file.type == File::directory || file.type == File::otherType);
}

bool FileSystem_General::findIdentity(PureString name, FileIdentity& identity) {
  const PreparedName prepared(name);
  PureString package;
  PureString entryPath;
  // Package entries have no identity of their own, so false tells callers to trust what they kept.
  if (splitPackageName(prepared.text, package, entryPath)) return false;
  const FilenameNormalizer normalized(prepared.text);
  struct ::stat info;
  if (::stat(normalized.path(), &info) != 0) return false;
  return identityOf(info, identity);
}

bool FileSystem_General::findStreamIdentity(InputStream& stream, FileIdentity& identity) {
  MutexLock lock(jypManager.mutex);
  FileInputNode* slot = findSlot(stream);
  // Only a stream that is an open slot has a descriptor to fstat, so package streams answer false.
  if (slot == nullptr || !slot->isOpened()) return false;
  struct ::stat info;
  if (::fstat(slot->descriptor, &info) != 0) return false;
  return identityOf(info, identity);
}

// ---------------------------------------------------------------- listings

std::int32_t FileSystem_General::getFileList(PureString name, DynamicArray<String>& list,
                                             std::int32_t depth) {
  MutexLock lock(jypManager.mutex);
  const PreparedName prepared(name);
  PureString package;
  PureString directory;
  if (splitPackageName(prepared.text, package, directory))
    return listPackage(package, directory, depth, list);
  const std::int32_t before = list.count;
  // The top directory starts at level 1 with an empty relative path. Directories below it are
  // entered while the level is under depth.
  const std::int32_t result = listDirectory(prepared.text, PureString("", 0), 1, depth, list);
  // A listing that fails takes back what it added, and only that.
  if (result != 0) list.resize(before);
  return result;
}

std::int32_t FileSystem_General::listPackage(const PureString& package, PureString directory,
                                             std::int32_t depth, DynamicArray<String>& list) {
  // A trailing slash is dropped, so "a/" and "a" list the same entries.
  if (directory.length > 0 && directory.data[directory.length - 1] == '/') --directory.length;
  const std::int32_t base = componentCount(directory);
  // The limit counts parts from the package root. With directory "a" (1 part) and depth 1, the
  // limit is 2.
  const std::int64_t limit = std::int64_t{base} + depth;
  Jyp* archive = nullptr;
  const std::int32_t code = jypManager.eopen(package, archive, this);
  if (code != JypManager::opened) return code;
  std::int32_t cursor = 0;
  JypHeader::Entry entry;
  while (archive->header->nextEntry(cursor, entry)) {
    PureString relative = entry.nameView();
    if (directory.length > 0) {
      // Skips entries outside the directory and the directory's own name. For "a", the entry "a/x"
      // passes, while "ab/x" and "a/" do not.
      if (entry.nameLength <= directory.length + 1 || entry.name[directory.length] != '/' ||
          std::memcmp(entry.name, directory.data, static_cast<std::size_t>(directory.length)) != 0) {
        continue;
      }
      relative = PureString(entry.name + directory.length + 1, entry.nameLength - directory.length - 1);
    }
    std::int64_t level = base;
    for (std::int32_t i = 0; i < relative.length; ++i) {
      if (relative.data[i] != '/') continue;
      // Folders along the way are added once each while still within depth. With base 1 and limit
      // 2, "b/c" adds folder "b" at level 1; the level then reaches 2, which leaves "b/c" itself
      // out.
      if (level < limit) {
        const PureString folder(relative.data, i);
        if (!listHolds(list, folder)) list.add(folder);
      }
      ++level;
    }
    if (level < limit) list.add(relative);
  }
  jypManager.close(*archive, true);
  return 0;
}

std::int32_t FileSystem_General::listDirectory(const PureString& top, const PureString& relative,
                                               std::int32_t level, std::int32_t depth,
                                               DynamicArray<String>& list) {
  String path(top);
  if (relative.length > 0) {
    path += "/";
    path += relative;
  }
  Directory directory;
  if (!directory.open(path, true)) return kCannotAnswer;
  while (directory.hasEntry()) {
    String name(relative);
    if (relative.length > 0) name += "/";
    name += directory.entryName();
    String full(top);
    full += "/";
    full += name;
    const File file(full);
    // A failed stat leaves the type as not a directory, so the entry is listed by name rather than
    // entered.
    file.stat();
    // With depth 1, only the top's entries are listed, and a directory past the depth appears by
    // name alone.
    if (level < depth && file.type == File::directory) {
      const std::int32_t result = listDirectory(top, name, level + 1, depth, list);
      // A failure below ends the whole listing, and getFileList then drops everything that was
      // added.
      if (result != 0) return result;
    } else {
      list.add(name);
    }
    // A failed readdir stops the listing. Reaching the end of the directory closes it and ends the
    // loop.
    if (!directory.findNext()) return kCannotAnswer;
  }
  return 0;
}

}  // namespace Jy
