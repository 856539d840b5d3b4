#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Mutex.h"
#include "jy/core/NameTally.h"
#include "jy/core/String.h"
#include "jy/render/Texture.h"

namespace Jy {

class BitmapManager;
class LoadEvents;
class VMemoryAllocator_Raw;

// The process-wide texture table: every texture of the running system has
// one entry and is known everywhere by its index, which is also its slot in
// every context's bitmap manager. Materials and models ask for textures by
// path (a pending entry), one pass loads every pending entry, and textures
// nobody holds any more are released. A freed entry is reused by the next
// request; its GL textures still on a context are deleted first, so the
// index starts afresh.
//
// Entry 0 holds the missing texture, which lookups, load passes, size sums
// and cleanup skip (nReserved). The mutex guards the table, the names and
// the references; the managers are the main thread's.
class BitmapRepository {
 public:
  struct TextureNode {
    String name;                     // the requested path; empty for ready textures
    SharedPointer<Texture> texture;  // null while pending or free
  };

  // The missing texture is in place from static initialisation on.
  BitmapRepository();
  ~BitmapRepository();
  BitmapRepository(const BitmapRepository&) = delete;
  BitmapRepository& operator=(const BitmapRepository&) = delete;

  // Adds the missing texture at entry 0 (nothing when entries exist).
  void initialize();
  // Every manager forgets its slots, every entry and search path goes.
  void shutdown();

  // The entry of that name, or a new pending one.
  std::int32_t addTexture(const PureString& name, bool updateManagers);
  // As above; when the file system has no `name` and search paths are set,
  // `searchName` is looked for under each of them.
  std::int32_t addTexture(const PureString& name, const PureString& searchName, bool updateManagers);
  // The entry of the first search path under which the name exists; none is
  // a fatal stop (the program's own data is missing).
  std::int32_t addTexture_searchPath(const PureString& name, bool updateManagers);
  // As above for names from outside data: -1 when no search path holds it.
  std::int32_t findTexture_searchPath(const PureString& name, bool updateManagers);
  // The index of the entry of that name (its texture's name or its own), -1.
  std::int32_t findTexture(const PureString& name) const;
  // Puts a ready texture into a free or new entry and takes a reference.
  std::int32_t add(Texture& texture, bool updateManagers);
  // Frees the texture's entry; its index becomes -1. Main thread: its GL
  // textures still on a context are deleted.
  void remove(Texture& texture);

  std::int32_t nTextures() const;
  // Entries registered by name whose texture is not loaded yet.
  std::int32_t pendingTextures() const;
  bool hasTexture(std::int32_t index) const;
  // The entry's texture (no reference added); an index outside the table is
  // a fatal stop.
  Texture* texture(std::int32_t index) const;
  std::int64_t sizeInMainMemory() const;

  // Loads every pending entry, sorted by directory, extension and name. A
  // set cancel flag gives this and every later entry an empty texture
  // without callbacks. Recoverable: a texture that cannot be loaded gets the
  // missing texture and the result is false. Otherwise a failure is a fatal
  // stop (the program's own data).
  bool loadTextures_(LoadEvents* events, bool recoverable);
  // Main thread: releases every texture only the repository holds.
  void cleanup();
  // Main thread: every manager gets a slot per entry.
  void updateBitmapManagers();
  void registerBitmapManager(BitmapManager& manager);
  void unregisterBitmapManager(BitmapManager& manager);

  // Notes a texture that could not be loaded or drawn, whose place the
  // missing texture takes; the tally lasts the whole run (shutdown keeps it).
  void noteMissing(const PureString& name);
  const NameTally& missingTextures() const { return missingTextures_; }
  NameTally& missingTextures() { return missingTextures_; }

  void addSearchPath(const PureString& path);
  std::int32_t searchPathCount() const { return searchPaths_.count; }

  PlaneTexture* missingTexture = nullptr;  // entry 0's, without a reference of its own
  Texture* specularTable = nullptr;
  std::int32_t nReserved = 0;
  VMemoryAllocator_Raw* objectAllocator = nullptr;
  VMemoryAllocator_Raw* pixelAllocator = nullptr;
  mutable Mutex mutex;

 private:
  bool matches(const TextureNode& node, const PureString& name) const;
  std::int32_t find_(const PureString& name) const;
  std::int32_t freeEntry_(bool updateManagers);
  std::int32_t addPending_(const PureString& name, bool updateManagers);
  std::int32_t inSearchPaths_(const PureString& name, bool updateManagers);
  // The entry's GL textures, name and reference go.
  void freeEntry(std::int32_t index);

  DynamicArray<TextureNode> textures_;
  DynamicArray<String> searchPaths_;
  BitmapManager* managersHead_ = nullptr;
  BitmapManager* managersTail_ = nullptr;
  NameTally missingTextures_;
};

extern BitmapRepository bitmapRepository;

}  // namespace Jy
