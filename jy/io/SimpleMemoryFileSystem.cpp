/*
 * Serves files from caller-registered memory blocks and, for names that splitPackageName splits,
 * entries of archives opened through the shared jypManager with this file system passed in. Plain
 * names are found by a linear scan of nodes and opened into a fixed pool of InputNode slots sized
 * by setNMaxOpenedFiles; until that is called, no plain file can be opened. Package operations
 * that hand out no stream close the archive again before returning. close tells the two kinds of
 * stream apart by asking jypManager first.
 */
#include "jy/io/SimpleMemoryFileSystem.h"

#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/io/JypManager.h"

namespace Jy {

namespace {

// Stands in for the bytes of an empty block, so an open slot always has a
// block to read.
const std::uint8_t emptyBlock[1] = {0};

// True only for names strictly below the directory: with directory "a/b", "a/b/c.x" matches;
// "a/b/" fails the length test and "a/bcd" fails the slash test.
bool startsWithDirectory(const JypHeader::Entry& entry, const PureString& directory) {
  return entry.nameLength > directory.length + 1 &&
         std::memcmp(entry.name, directory.data, static_cast<std::size_t>(directory.length)) == 0 &&
         entry.name[directory.length] == '/';
}

}  // namespace

SimpleMemoryFileSystem::~SimpleMemoryFileSystem() { destroy(); }

void SimpleMemoryFileSystem::addFile(const PureString& name, const void* data, std::int32_t size) {
  // A null block is accepted only with size 0.
  if (size < 0 || (data == nullptr && size > 0)) JY_FATAL("bad memory block for a memory file");
  Node& node = nodes.add();
  node.name = name;
  node.data = static_cast<const std::uint8_t*>(data);
  node.size = size;
}

const SimpleMemoryFileSystem::Node* SimpleMemoryFileSystem::findNode(const PureString& name) const {
  for (std::int32_t i = 0; i < nodes.count; ++i) {
    const Node& node = nodes[i];
    // Lengths are compared first, so memcmp never reads past either name; two empty names match
    // without calling it.
    if (node.name.length == name.length &&
        (name.length == 0 ||
         std::memcmp(node.name.data, name.data, static_cast<std::size_t>(name.length)) == 0)) {
      return &node;
    }
  }
  return nullptr;
}

void SimpleMemoryFileSystem::destroySlots() {
  if (slots != nullptr && JypManager::globalAlive()) {
    // Packages kept open in the cache must not outlive the slots they read.
    jypManager.closeCachedByStreamArray(
        slots, std::int64_t{slotCount} * static_cast<std::int64_t>(sizeof(InputNode)));
  }
  delete[] slots;
  slots = nullptr;
  slotCount = 0;
}

void SimpleMemoryFileSystem::setNMaxOpenedFiles(std::int32_t count) {
  if (count < 0) JY_FATAL("negative number of open files");
  // The old slots go first, so streams handed out from them must not be used afterwards; a count
  // of 0 leaves no slot, and every plain open fails.
  destroySlots();
  slots = new InputNode[static_cast<std::size_t>(count)];
  slotCount = count;
}

InputStream* SimpleMemoryFileSystem::openNode(const PureString& name) {
  const Node* node = findNode(name);
  if (node == nullptr) return nullptr;
  // The first free slot is taken; with every slot in use the open returns null, which open() turns
  // into fail().
  for (std::int32_t i = 0; i < slotCount; ++i) {
    InputNode& slot = slots[i];
    if (slot.used) continue;
    slot.used = true;
    slot.setm_(node->data != nullptr ? node->data : emptyBlock, node->size);
    slot.lastError.clear();
    return &slot;
  }
  return nullptr;
}

InputStream* SimpleMemoryFileSystem::eopen(PureString name) {
  PureString package;
  PureString entry;
  // A name without a package part is a plain node; otherwise the package is opened through
  // jypManager.
  if (!splitPackageName(name, package, entry)) return openNode(name);
  Jyp* archive = nullptr;
  if (jypManager.eopen(package, archive, this) != JypManager::opened) return nullptr;
  bool companion = false;
  InputStream* stream = archive->eopen(entry, companion);
  // An entry that needs a companion stream has none to be given here.
  if (stream == nullptr || companion) {
    jypManager.close(*archive, true);
    return nullptr;
  }
  return stream;
}

InputStream* SimpleMemoryFileSystem::open(PureString name) {
  PureString package;
  PureString entry;
  if (!splitPackageName(name, package, entry)) {
    InputStream* stream = openNode(name);
    // Unlike eopen, a missing node or a full slot pool ends in fail() instead of null.
    if (stream == nullptr) fail();
    return stream;
  }
  Jyp* archive = nullptr;
  if (jypManager.eopen(package, archive, this) != JypManager::opened) fail();
  bool companion = false;
  InputStream* stream = archive->open(entry, companion);
  if (companion) {
    jypManager.close(*archive, true);
    fail();
  }
  return stream;
}

void SimpleMemoryFileSystem::close(InputStream& stream) {
  // Package streams are recognised through jypManager and close their archive; only other streams
  // are looked for among the slots.
  if (Jyp* archive = jypManager.findByStream(stream)) {
    jypManager.close(*archive, true);
    return;
  }
  for (std::int32_t i = 0; i < slotCount; ++i) {
    InputNode& slot = slots[i];
    if (static_cast<InputStream*>(&slot) != &stream) continue;
    // The block and error are cleared before the slot is freed, so the next open starts from no
    // view of the old node.
    slot.setm_(nullptr, 0);
    slot.lastError.clear();
    slot.used = false;
    return;
  }
  JY_FATAL("closing a stream the memory file system did not hand out");
}

std::int32_t SimpleMemoryFileSystem::getFileList(PureString name, DynamicArray<String>& list, std::int32_t) {
  PureString package;
  PureString directory;
  if (!splitPackageName(name, package, directory)) JY_FATAL("memory file system lists packages only");
  while (directory.length > 0 && directory.data[directory.length - 1] == '/') --directory.length;
  Jyp* archive = nullptr;
  const std::int32_t code = jypManager.eopen(package, archive, this);
  // If the package cannot be opened, jypManager's code is returned and the list stays untouched; 0
  // means listed.
  if (code != JypManager::opened) return code;
  std::int32_t cursor = 0;
  JypHeader::Entry entry;
  while (archive->header->nextEntry(cursor, entry)) {
    if (directory.length == 0) {
      list.add(entry.nameView());
    } else if (startsWithDirectory(entry, directory)) {
      // With directory "a", entry "a/b/c.x" is added as "b/c.x".
      list.add(PureString(entry.name + directory.length + 1, entry.nameLength - directory.length - 1));
    }
  }
  jypManager.close(*archive, true);
  return 0;
}

void SimpleMemoryFileSystem::getInformation(PureString name, FileSystemEntryInformation& information) {
  information.kind = FileSystemEntryInformation::nothing;
  PureString package;
  PureString entryPath;
  if (!splitPackageName(name, package, entryPath)) {
    if (const Node* node = findNode(name)) {
      information.kind = FileSystemEntryInformation::file;
      information.size = node->size;
    }
    return;
  }
  // The package must itself be a registered node; otherwise the entry is reported absent without
  // asking jypManager.
  if (findNode(package) == nullptr) return;
  // A package that is no valid archive (a damaged download) holds nothing.
  Jyp* archive = nullptr;
  if (jypManager.eopen(package, archive, this) != JypManager::opened) return;
  JypHeader::Entry entry;
  if (archive->header->findEntry(entryPath, entry)) {
    information.kind = FileSystemEntryInformation::file;
    information.size = entry.size;
  }
  jypManager.close(*archive, true);
}

bool SimpleMemoryFileSystem::exists(PureString name) {
  FileSystemEntryInformation information;
  getInformation(name, information);
  return information.kind == FileSystemEntryInformation::file;
}

std::int32_t SimpleMemoryFileSystem::eexists(PureString name) {
  PureString package;
  PureString entryPath;
  // 0 means present and 1 absent; a failed package open passes jypManager's code through instead.
  if (!splitPackageName(name, package, entryPath)) return findNode(name) != nullptr ? 0 : 1;
  if (findNode(package) == nullptr) return 1;
  Jyp* archive = nullptr;
  const std::int32_t code = jypManager.eopen(package, archive, this);
  if (code != JypManager::opened) return code;
  const bool found = archive->header->findEntry_(entryPath) != nullptr;
  jypManager.close(*archive, true);
  return found ? 0 : 1;
}

void SimpleMemoryFileSystem::destroy() {
  destroySlots();
  nodes.destroy();
}

void SimpleMemoryFileSystem::closeCached() { jypManager.closeCached(0x7FFFFFFF); }

}  // namespace Jy
