#pragma once

#include <cstdint>

#include "jy/core/Log.h"
#include "jy/core/Mutex.h"
#include "jy/core/String.h"
#include "jy/io/FileSystem.h"
#include "jy/io/Jyp.h"
#include "jy/io/JypHeader.h"

namespace Jy {

// The cache of open package archives and their parsed headers, shared by
// every file system that reaches into archives.
//
// A node is free (no stream), in use (from eopen to close) or cached (closed
// by its caller, its file still open for the next entry). A header slot is
// free (null path), referenced by nodes (useCount above 0), or parsed but
// unreferenced, kept so that reopening the archive needs no new parse.
//
// An archive whose file was replaced since it was parsed is not served from
// the cache: when its file system can tell files apart (findIdentity), a
// cached node or header of another file is closed or passed over.
class JypManager {
 public:
  // eopen's codes.
  static constexpr std::int32_t opened = 0;
  // The archive file cannot be opened, or it is no valid archive.
  static constexpr std::int32_t cannotOpen = 2;
  // Every node is held by a caller; nothing was changed.
  static constexpr std::int32_t allNodesInUse = 3;

  struct Node : Jyp {
    // A caller holds the archive.
    bool inUse = false;
    // The file system that opened stream and will close it.
    FileSystem* fileSystem = nullptr;
  };

  JypHeader* headers = nullptr;
  Node* nodes = nullptr;
  std::int32_t count = 0;
  Mutex mutex;

  JypManager() = default;
  // Frees the arrays; streams still open are not closed (destroy does that).
  ~JypManager();
  JypManager(const JypManager&) = delete;
  JypManager& operator=(const JypManager&) = delete;

  // Nodes of a cache that was never given a size of its own (engine
  // start-up gives the global one the same), made on its first use.
  static constexpr std::int32_t kDefaultSize = 16;

  // count header slots and count nodes; the old ones are destroyed first
  // (their files closed). Not locked: start-up only.
  void setSize(std::int32_t newCount);
  // Opens the archive at path through the file system, or takes it from the
  // cache: 0 with archive set, cannotOpen or allNodesInUse.
  std::int32_t eopen(const PureString& path, Jyp*& archive, FileSystem* opener);
  // Ends this use of the archive; it stays open in the cache whatever
  // keepCached says. Only archives handed out by eopen.
  void close(Jyp& archive, bool keepCached);
  // The archive in use whose entry stream or archive stream this is, or null.
  Jyp* findByStream(InputStream& stream);
  // Closes up to n cached archives in node order and answers how many; then
  // frees every header no node refers to.
  std::int32_t closeCached(std::int32_t n);
  // Closes every archive whose stream object lies in [start, start + length):
  // the stream slots of a file system being destroyed.
  void closeCachedByStreamArray(const void* start, std::int64_t length);
  // Closes every archive stream, in use or cached, and frees everything;
  // afterwards no archive can be opened until setSize. Not locked: shut-down
  // only.
  void destroy();

  // For tests and diagnostics: the node index of an archive handed out, or -1.
  std::int32_t indexOf(const Jyp& archive) const;

 private:
  // Closes the node's file through its file system; the node becomes free.
  void closeNode(Node& node);
  void freeUnreferencedHeaders();
  void ensureNodes();
  // The header slot for this path, read anew when needed; null when the
  // archive is not valid.
  JypHeader* headerFor(const PureString& path, InputStream& stream, FileSystem* opener);

  std::int32_t wantedCount_ = kDefaultSize;
};

extern JypManager jypManager;
// "jyp", under the engine's root log.
extern Log log_jyp;

}  // namespace Jy
