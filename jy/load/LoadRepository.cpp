#include "jy/load/LoadRepository.h"

#include <memory>
#include <new>

#include "jy/base/Fatal.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/JyzInputStream.h"
#include "jy/io/SearchPaths.h"
#include "jy/render/LoadEvents.h"

namespace Jy {

void LoadRepository::add(Loadable& loadable) {
  loadables_.add(&loadable);
  added_.fetch_add(1, std::memory_order_relaxed);
  loadable.addExternal();
}

void LoadRepository::add(const PureString& name, Loadable& loadable) {
  loadable.setName(name);
  add(loadable);
}

void LoadRepository::addSearchPath(const PureString& path) { addSearchPathOnce(searchPaths_, path); }

void LoadRepository::removeAll() { loadables_.removeAll(); }

String LoadRepository::resolve(const PureString& name) const {
  return resolveInSearchPaths(searchPaths_, name, *fileSystem);
}

namespace {

// Reads a whole file into memory and hands the loadable a stream over its
// plain bytes. A block-compressed package entry is decoded whole first, so
// a damaged entry fails here instead of part-way through the loadable's
// reads; a stored method the decoder does not have fails the load.
bool loadFromContent(Loadable& loadable, const String& path, LoadEvents* events) {
  FileSystem::FileContent content;
  if (!fileSystem->readFileContent(path, content)) return false;
  const std::uint32_t method = content.flags & 7u;
  if (method == 0) {
    MemoryInputStream memory(content.data, content.size);
    return loadable.loadableLoad(path, memory, events);
  }
  if (method > 4 || content.unpackedSize < 0) return false;
  std::unique_ptr<std::uint8_t[]> plain(new (std::nothrow)
                                            std::uint8_t[static_cast<std::size_t>(content.unpackedSize) + 1]);
  if (!plain) return false;
  {
    MemoryInputStream stored(content.data, content.size);
    JyzInputStream decoder;
    decoder.setStream(stored, content.unpackedSize, content.flags);
    if (decoder.read_(plain.get(), content.unpackedSize) != content.unpackedSize) return false;
  }
  content.free();
  MemoryInputStream memory(plain.get(), content.unpackedSize);
  return loadable.loadableLoad(path, memory, events);
}

}  // namespace

bool LoadRepository::loadOne(Loadable& loadable, LoadEvents* events, bool recoverable) {
  if (loadable.name().isNull()) return loadable.loadableLoad(events);
  const String path = resolve(loadable.name().view());
  if (recoverable && !loadable.loadableCanHandleLoadError()) return loadFromContent(loadable, path, events);
  InputStream* stream = recoverable ? fileSystem->eopen(path) : fileSystem->open(path);
  if (stream == nullptr) return false;
  const bool loaded = loadable.loadableLoad(path, *stream, events);
  fileSystem->close(*stream);
  return loaded;
}

bool LoadRepository::load_(LoadEvents* events, bool recoverable) {
  // Loaded in this call, for the recoverable mode to undo.
  DynamicArray<Loadable*> loaded;
  std::int32_t start = 0;
  while (start < loadables_.count) {
    const std::int32_t end = loadables_.count;
    // Indices into the set, sorted by the loadables' names: files of one
    // directory and one kind load together.
    DynamicArray<std::int32_t> order;
    for (std::int32_t i = start; i < end; ++i) order.add(i);
    if (order.count > 1) {
      struct ByName {
        const DynamicArray<Loadable*>& loadables;
        std::int32_t compare(std::int32_t a, std::int32_t b) const {
          return directoryExtensionFilenameCompare(loadables[a]->name().view(), loadables[b]->name().view());
        }
      };
      order.quickSort(0, order.count - 1, ByName{loadables_});
    }
    for (const std::int32_t index : order) {
      // The set may grow (and move) during a load: index, never a pointer.
      Loadable& loadable = *loadables_[index];
      if (!loadOne(loadable, events, recoverable)) {
        if (!recoverable) JY_FATAL("a resource failed to load");
        // The failed one too: nothing of this call stays half loaded.
        loadable.loadableDestroy();
        for (Loadable* done : loaded) done->loadableDestroy();
        loadables_.removeAll();
        return false;
      }
      loaded.add(&loadable);
      loaded_.fetch_add(1, std::memory_order_relaxed);
      if (events != nullptr && events->stopRequested()) {
        loadables_.removeAll();
        return true;
      }
    }
    start = end;
  }
  loadables_.removeAll();
  return true;
}

}  // namespace Jy
