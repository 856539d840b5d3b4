/*
 * Keeps registered surfaces in a slot array whose free slots form a list threaded through
 * nextFree, so add() reuses freed indices before growing.
 */
#include "jy/render/SimpleMeshSurfaceRepository.h"

#include "jy/base/Fatal.h"

namespace Jy {

SimpleMeshSurfaceRepository simpleMeshSurfaceRepository;

std::int32_t SimpleMeshSurfaceRepository::add(SimpleMeshSurfaceManager& surface) {
  if (freeHead_ >= 0) {
    const std::int32_t index = freeHead_;
    freeHead_ = slots_[index].nextFree;
    slots_[index] = Slot{&surface, -1};
    return index;
  }
  slots_.add(Slot{&surface, -1});
  return slots_.count - 1;
}

void SimpleMeshSurfaceRepository::remove(std::int32_t index) {
  if (index < 0 || index >= slots_.count || slots_[index].surface == nullptr) {
    JY_FATAL("simple mesh surface index not registered");
  }
  // Removing 2 then 5 gives the list 5, 2, -1, so the next add() returns 5.
  slots_[index] = Slot{nullptr, freeHead_};
  freeHead_ = index;
}

SimpleMeshSurfaceManager* SimpleMeshSurfaceRepository::surface(std::int32_t index) const {
  if (index < 0 || index >= slots_.count) JY_FATAL("simple mesh surface index out of range");
  // A free slot yields null here, not a fatal stop.
  return slots_[index].surface;
}

void SimpleMeshSurfaceRepository::clear() {
  slots_.destroy();
  freeHead_ = -1;
}

}  // namespace Jy
