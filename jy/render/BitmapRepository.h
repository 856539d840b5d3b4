#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/IString.h"
#include "jy/core/Mutex.h"
#include "jy/core/String.h"
#include "jy/render/PlaneTexture.h"

namespace Jy {

class LoadEvents;

// The process-wide texture registry: textures by index, registered by file
// name and loaded together (on the loader thread of a game-state change),
// or registered ready-made. Indices are never reused, so a context's texture
// table entry always means one texture.
//
// The slots are read and written under the registry's lock. Threads: the
// loader thread only registers and loads; it never copies a shared pointer
// to a texture the main thread may hold (a texture is handed to the main
// thread by index, and references are taken there). cleanup, the context
// tables and uploads are the main thread's.
class BitmapRepository {
 public:
  struct Slot {
    IString name;                         // the file name; null for a free slot
    SharedPointer<PlaneTexture> texture;  // null until loaded
  };

  BitmapRepository() = default;
  ~BitmapRepository();
  BitmapRepository(const BitmapRepository&) = delete;
  BitmapRepository& operator=(const BitmapRepository&) = delete;

  // Registers a texture file by name, to be loaded by the next
  // loadTextures_; a name already registered answers its index.
  std::int32_t add(const PureString& name);
  // Registers a texture made elsewhere under a name (which must be new:
  // a taken name stops the program).
  std::int32_t add(const PureString& name, PlaneTexture& texture);
  // The index of a registered name, or -1.
  std::int32_t findTexture(const PureString& name) const;
  // The texture at an index, or null when not loaded; an index outside the
  // registry stops the program.
  PlaneTexture* texture(std::int32_t index) const;
  std::int32_t count() const;

  // Directories tried in turn for texture files (see loadTextures_).
  void addSearchPath(const PureString& path);
  std::int32_t searchPathCount() const { return searchPaths_.count; }

  // Loads every registered texture that has a file name but no texture yet,
  // in name order. With a listener, a stop request
  // stores empty placeholders for the rest and sends no more notifications.
  // Not recoverable: a missing or corrupt file stops the program (the
  // program's own data). Recoverable: the file is opened with eopen; a
  // failure stores a placeholder for it and for the rest, and the result is
  // false. Then the material registry resolves its texture references.
  bool loadTextures_(LoadEvents* events, bool recoverable);

  // Main thread: grows every graphics context's texture table to the
  // registry's count.
  void updateBitmapManagers();
  // Bytes of pixels of all loaded textures still in main memory.
  std::int32_t sizeInMainMemory() const;
  // Main thread: releases every texture only the registry still references;
  // its slot becomes free. Never while a load runs.
  void cleanup();
  // Engine shut-down: every context table forgets its textures, every slot
  // lets go of its texture and name, the table and the search paths are freed.
  void shutdown();

  mutable Mutex mutex;

 private:
  // The path a name loads from: the first of all but the last search path
  // under which it exists, else the last one, unchecked.
  String resolve(const PureString& name) const;
  bool loadOne(const PureString& name, bool recoverable, PlaneTexture& texture) const;

  DynamicArray<Slot> slots_;
  DynamicArray<String> searchPaths_;
};

extern BitmapRepository bitmapRepository;

}  // namespace Jy
