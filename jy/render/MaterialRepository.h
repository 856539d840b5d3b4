#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Mutex.h"
#include "jy/core/String.h"
#include "jy/render/Material.h"

namespace Jy {

// The process-wide material registry: materials by index, found by name
// through 512 hash chains. Indices are never reused. The table is changed
// and read under the registry's lock; cleanup, updateMaterialManagers and
// the context tables are the main thread's.
class MaterialRepository {
 public:
  static constexpr std::int32_t kBucketCount = 512;

  MaterialRepository() = default;
  ~MaterialRepository();
  MaterialRepository(const MaterialRepository&) = delete;
  MaterialRepository& operator=(const MaterialRepository&) = delete;

  // Registers a material (the registry takes a reference) and its textures
  // with the texture registry; a material already registered, or a name
  // already taken, stops the program.
  std::int32_t add(Material& material);
  // The registered material of that name, or null.
  Material* find(const PureString& name) const;
  Material* material(std::int32_t index) const;
  std::int32_t count() const;

  // Resolves every material's texture names to texture indices.
  void resolveTextureReferences();
  // Main thread: grows every context's material table to the registry's
  // count and lets materials take the textures they resolved.
  void updateMaterialManagers();
  // Main thread: destroys every material only the registry references.
  void cleanup();
  // Engine shut-down: lets go of every material in slot order and frees the
  // table; an empty registry is left as it is.
  void shutdown();

  mutable Mutex mutex;

 private:
  std::int32_t bucketOf(std::uint32_t hash) const { return static_cast<std::int32_t>(hash % kBucketCount); }
  void unchain(std::int32_t index);

  DynamicArray<SharedPointer<Material>> slots_;
  DynamicArray<std::int32_t> chains_[kBucketCount];
};

extern MaterialRepository materialRepository;

}  // namespace Jy
