#include "jy/io/JypManager.h"

#include "jy/base/Fatal.h"
#include "jy/core/System.h"
#include "jy/io/FileSystem_General.h"

namespace Jy {

JypManager jypManager;
Log log_jyp(log, PureString("jyp", 3), logNotice);

namespace {

constexpr std::int32_t kStartupOpenFiles = 1024;
constexpr std::int32_t kStartupPackages = 16;

void startFiles() {
  fileSystem->setNMaxOpenedFiles(kStartupOpenFiles);
  jypManager.setSize(kStartupPackages);
}

// The packages first: their files are streams of the file system.
void stopFiles() {
  jypManager.destroy();
  fileSystem->destroy();
}

// The engine system starts and stops the file system and this cache through
// the core's hook, which cannot name them itself. This file is linked into
// every program that reaches either (the file system uses the cache, and the
// hook above uses the file system).
[[maybe_unused]] const bool fileSystemServiceInstalled = [] {
  fileSystemService = SystemService{&startFiles, &stopFiles};
  return true;
}();

}  // namespace

JypManager::~JypManager() {
  if (this == &jypManager) globalDestroyed_ = true;
  delete[] headers;
  headers = nullptr;
  delete[] nodes;
  nodes = nullptr;
  count = 0;
}

void JypManager::setSize(std::int32_t newCount) {
  if (newCount < 0) JY_FATAL("negative package cache size");
  destroy();
  wantedCount_ = newCount;
  ensureNodes();
}

void JypManager::ensureNodes() {
  if (nodes != nullptr || wantedCount_ == 0) return;
  headers = new JypHeader[static_cast<std::size_t>(wantedCount_)];
  nodes = new Node[static_cast<std::size_t>(wantedCount_)];
  count = wantedCount_;
}

void JypManager::closeNode(Node& node) {
  InputStream* stream = node.stream;
  // No longer in use before its file system sees the stream, which must take
  // it for one of its own and not for an entry of this archive.
  node.inUse = false;
  node.stream = nullptr;
  stream->ldestroy();
  node.fileSystem->close(*stream);
  node.entryStream.ldestroy();
  if (node.header != nullptr) --node.header->useCount;
  node.header = nullptr;
}

void JypManager::freeUnreferencedHeaders() {
  for (std::int32_t i = 0; i < count; ++i) {
    if (headers[i].useCount == 0 && !headers[i].path.isNull()) headers[i].clear();
  }
}

JypHeader* JypManager::headerFor(const PureString& path, InputStream& stream, FileSystem* opener) {
  FileIdentity identity;
  const bool identified = opener->findStreamIdentity(stream, identity);
  // A header parsed from this very file serves unchanged.
  for (std::int32_t i = 0; i < count; ++i) {
    JypHeader& h = headers[i];
    if (h.path.isNull() || h.fileSystem != opener || !(h.path == path)) continue;
    if (h.identified != identified || (identified && !(h.identity == identity))) continue;
    return &h;
  }
  JypHeader* slot = nullptr;
  for (std::int32_t i = 0; i < count && slot == nullptr; ++i) {
    if (headers[i].path.isNull()) slot = &headers[i];
  }
  for (std::int32_t i = 0; i < count && slot == nullptr; ++i) {
    if (headers[i].useCount == 0) slot = &headers[i];
  }
  // Every node but the one being opened holds at most one header, so a slot
  // is always found; a miss is treated as an archive that cannot be opened.
  if (slot == nullptr) return nullptr;
  slot->fileSystem = opener;
  // A null path would read as a free slot; an empty one keeps it taken.
  slot->path.set(path.data != nullptr ? path.data : "", path.length);
  slot->identity = identity;
  slot->identified = identified;
  if (!slot->read(stream)) {
    slot->clear();
    return nullptr;
  }
  return slot;
}

std::int32_t JypManager::eopen(const PureString& path, Jyp*& archive, FileSystem* opener) {
  MutexLock lock(mutex);
  JY_LOG(log_jyp, logInfo, "open %n", path);
  ensureNodes();

  // The archive kept open in the cache, unless its file has been replaced.
  for (std::int32_t i = 0; i < count; ++i) {
    Node& node = nodes[i];
    if (node.inUse || node.stream == nullptr || node.fileSystem != opener) continue;
    JypHeader& h = *node.header;
    if (h.fileSystem != opener || !(h.path == path)) continue;
    if (h.identified) {
      FileIdentity now;
      if (!opener->findIdentity(path, now) || !(now == h.identity)) {
        closeNode(node);
        break;
      }
    }
    node.inUse = true;
    node.stream->lsetWholeArea();
    node.entryStream.errorHandler = opener->errorHandler;
    archive = &node;
    return opened;
  }

  Node* chosen = nullptr;
  for (std::int32_t i = 0; i < count && chosen == nullptr; ++i) {
    if (!nodes[i].inUse && nodes[i].stream == nullptr) chosen = &nodes[i];
  }
  for (std::int32_t i = 0; i < count && chosen == nullptr; ++i) {
    if (!nodes[i].inUse) chosen = &nodes[i];
  }
  if (chosen == nullptr) return allNodesInUse;
  if (chosen->stream != nullptr) closeNode(*chosen);

  InputStream* stream = opener->eopen(path);
  if (stream == nullptr) return cannotOpen;
  JypHeader* header = headerFor(path, *stream, opener);
  if (header == nullptr) {
    opener->close(*stream);
    return cannotOpen;
  }
  ++header->useCount;
  chosen->header = header;
  chosen->stream = stream;
  chosen->entryStream.errorHandler = opener->errorHandler;
  chosen->inUse = true;
  chosen->fileSystem = opener;
  archive = chosen;
  return opened;
}

std::int32_t JypManager::indexOf(const Jyp& archive) const {
  for (std::int32_t i = 0; i < count; ++i) {
    if (static_cast<const Jyp*>(&nodes[i]) == &archive) return i;
  }
  return -1;
}

void JypManager::close(Jyp& archive, bool) {
  MutexLock lock(mutex);
  const std::int32_t index = indexOf(archive);
  if (index < 0) JY_FATAL("closing an archive the package cache did not hand out");
  Node& node = nodes[index];
  JY_LOG(log_jyp, logInfo, "close %n, slot: %n",
         node.header != nullptr ? PureString(node.header->path) : PureString(), index);
  node.inUse = false;
}

Jyp* JypManager::findByStream(InputStream& stream) {
  MutexLock lock(mutex);
  for (std::int32_t i = 0; i < count; ++i) {
    Node& node = nodes[i];
    if (node.inUse && (&node.entryStream == &stream || node.stream == &stream)) return &node;
  }
  return nullptr;
}

std::int32_t JypManager::closeCached(std::int32_t n) {
  MutexLock lock(mutex);
  std::int32_t closed = 0;
  for (std::int32_t i = 0; i < count && closed < n; ++i) {
    Node& node = nodes[i];
    if (node.inUse || node.stream == nullptr) continue;
    closeNode(node);
    ++closed;
  }
  freeUnreferencedHeaders();
  return closed;
}

void JypManager::closeCachedByStreamArray(const void* start, std::int64_t length) {
  MutexLock lock(mutex);
  const auto first = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t end = first + static_cast<std::uintptr_t>(length > 0 ? length : 0);
  for (std::int32_t i = 0; i < count; ++i) {
    Node& node = nodes[i];
    if (node.stream == nullptr) continue;
    const auto at = reinterpret_cast<std::uintptr_t>(node.stream);
    // An archive still in use would be left pointing into the file system
    // that is going away: it is closed too.
    if (at >= first && at < end) closeNode(node);
  }
  freeUnreferencedHeaders();
}

void JypManager::destroy() {
  for (std::int32_t i = 0; i < count; ++i) {
    if (nodes[i].stream != nullptr) closeNode(nodes[i]);
  }
  delete[] headers;
  headers = nullptr;
  delete[] nodes;
  nodes = nullptr;
  count = 0;
  wantedCount_ = 0;
}

}  // namespace Jy
