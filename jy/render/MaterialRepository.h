#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Mutex.h"
#include "jy/render/Material.h"
#include "jy/render/MaterialManager.h"

namespace Jy {

// The process-wide material registry: one slot per registered material
// (free slots are used again, the highest first), the material managers of
// the graphics contexts, and the prototype buckets that group equal
// prototyped materials under one prototype index.
//
// Materials are added on the loader thread while the main thread draws;
// the slot table is changed under the registry's lock. The managers, the
// uploads and cleanup are the main thread's, at the points where the
// game-state switch holds the loader thread.
class MaterialRepository {
 public:
  static constexpr std::int32_t kBucketCount = 512;

  MaterialRepository();
  ~MaterialRepository();
  MaterialRepository(const MaterialRepository&) = delete;
  MaterialRepository& operator=(const MaterialRepository&) = delete;

  // Registers the material in the highest free slot, else in a new one (and
  // then, when asked, grows every manager to the new slot count); the
  // registry takes a reference. A material already registered stays as it
  // is.
  void add(Material& material, bool updateManagers);
  // Gives a registered prototyped material the prototype index of an equal
  // material met before, else a new one.
  void setPrototypeIndexOn(PrototypedMaterial& material);
  // Main thread: destroys every material only the registry references,
  // removing it first from every context it is still uploaded to.
  void cleanup();
  // Resolves every registered material's texture references.
  void resolveBitmapReferences();
  // Main thread: grows every manager to the slot count.
  void updateMaterialManagers();
  // Appends the manager to the list and grows it to the slot count.
  void registerMaterialManager(MaterialManager& manager);
  // Takes a manager whose context goes out of the list.
  void unregisterMaterialManager(MaterialManager& manager);
  // Engine shut-down: lets go of every material in slot order and frees the
  // slots; an empty registry is left as it is.
  void shutdown();

  // Slots, free ones included.
  std::int32_t count() const;
  // The material in the slot (null for a free one); a fatal stop outside
  // the table.
  Material* material(std::int32_t slotIndex) const;
  std::int32_t prototypeCount() const { return prototypeCount_; }
  // The slot that follows in a prototype bucket's chain, or -1; -1 for a
  // slot outside the table.
  std::int32_t nextInBucket(std::int32_t slotIndex) const;
  std::int32_t bucketHead(std::uint32_t prototypeHash) const;

  mutable Mutex mutex;

 private:
  struct MaterialSlot {
    SharedPointer<Material> material;
    std::int32_t nextInBucket = -1;
  };

  void growManagers(std::int32_t n);
  // Returns every upload of the material in slot i to 0 on every context.
  void removeFromAllContexts(Material& material);

  DynamicArray<MaterialSlot> slots_;
  MaterialManager* managersHead_ = nullptr;
  MaterialManager* managersTail_ = nullptr;
  std::int32_t prototypeCount_ = 0;
  std::int32_t prototypeBuckets_[kBucketCount];
};

extern MaterialRepository materialRepository;

}  // namespace Jy
