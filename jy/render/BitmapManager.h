#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"

namespace Jy {

class GraphicsContext;

// One graphics context's view of the texture repository: a slot per
// repository index with the texture's GL name on this context and how many
// holders uploaded it here. The repository keeps every manager as long as
// its own table. Main thread only.
class BitmapManager {
 public:
  struct Slot {
    std::int32_t uploadCount;
    std::uint32_t glName;  // 0 when none
    // Per-slot room for the context's own use; cleared when made, moved
    // along when the table grows, not read by the engine.
    std::uint8_t storage[128];
  };

  explicit BitmapManager(GraphicsContext& owner);
  ~BitmapManager();
  BitmapManager(const BitmapManager&) = delete;
  BitmapManager& operator=(const BitmapManager&) = delete;

  // Forgets the slots above n, or appends zeroed ones up to n.
  void setNBitmaps(std::int32_t n);
  // The repository released every texture: no slots are left.
  void allBitmapsDeleted();
  std::int32_t nBitmaps() const { return slots.count; }
  // The slot of a repository index; an index outside the table (a texture
  // not in the repository, or a manager not grown to it) is a fatal stop.
  Slot& slot(std::int32_t index);
  // The GL name of an index, 0 when none or outside the table.
  std::uint32_t glName(std::int32_t index) const;

  // A repository entry was freed: a GL texture still in the slot is
  // deleted (the context made current) and the slot cleared, so the next
  // texture of the index starts afresh.
  void release(std::int32_t index);

  GraphicsContext& context;
  BitmapManager* previous = nullptr;
  BitmapManager* next = nullptr;
  DynamicArray<Slot> slots;
};

}  // namespace Jy
