#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"

namespace Jy {

// A renderable surface that owns dynamic GL buffers: it registers with
// simpleMeshSurfaceRepository and keeps its per-context buffer names in each
// context's node at its index.
class SimpleMeshSurfaceManager {
 protected:
  SimpleMeshSurfaceManager() = default;
  SimpleMeshSurfaceManager(const SimpleMeshSurfaceManager&) = default;
  SimpleMeshSurfaceManager& operator=(const SimpleMeshSurfaceManager&) = default;
  ~SimpleMeshSurfaceManager() = default;
};

// One surface's entry in one context: word 0 counts the surface's uploads to
// the context, the others hold what the surface's kind keeps there (buffer
// names and sizes). All zero when made.
struct SimpleMeshSurfaceManagerNode {
  std::uint32_t words[16] = {};
};

// The registered surfaces by index, with a free list so that indices of
// removed surfaces are used again (most recently freed first). Every
// context's node table is grown to slotCount() by its updateManagers().
// Main thread only.
class SimpleMeshSurfaceRepository {
 public:
  SimpleMeshSurfaceRepository() = default;
  SimpleMeshSurfaceRepository(const SimpleMeshSurfaceRepository&) = delete;
  SimpleMeshSurfaceRepository& operator=(const SimpleMeshSurfaceRepository&) = delete;

  // The surface's index: the head of the free list, else a new slot.
  std::int32_t add(SimpleMeshSurfaceManager& surface);
  // Frees the slot of a registered surface; anything else is a fatal stop.
  void remove(std::int32_t index);
  // Slots, free ones included.
  std::int32_t slotCount() const { return slots_.count; }
  // The surface in the slot; null for a free slot.
  SimpleMeshSurfaceManager* surface(std::int32_t index) const;
  // Forgets every slot (engine shut-down).
  void clear();

 private:
  struct Slot {
    SimpleMeshSurfaceManager* surface;
    std::int32_t nextFree;  // for a free slot: the next free slot, or -1
  };

  DynamicArray<Slot> slots_;
  std::int32_t freeHead_ = -1;
};

extern SimpleMeshSurfaceRepository simpleMeshSurfaceRepository;

}  // namespace Jy
