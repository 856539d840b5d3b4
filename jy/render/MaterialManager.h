#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"

namespace Jy {

class GraphicsContext;

// One material slot's state on one context: how often the material was
// uploaded there, and what the material's class keeps there (created on the
// first upload, freed when the count returns to 0).
struct MaterialContextEntry {
  std::int32_t uploadCount = 0;
  void* contextData = nullptr;
};

// The material table of one graphics context, indexed by the material
// repository's slot index. Made by the context, which it registers with the
// repository for as long as it lives. Main thread only.
class MaterialManager {
 public:
  explicit MaterialManager(GraphicsContext& context);
  ~MaterialManager();
  MaterialManager(const MaterialManager&) = delete;
  MaterialManager& operator=(const MaterialManager&) = delete;

  // Appends empty entries until there are n; never removes any.
  void setNMaterials(std::int32_t n);

  GraphicsContext& context() const { return context_; }
  std::int32_t count() const { return entries.count; }
  // The entry of a slot; an index outside the table is a fatal stop (the
  // table was not grown before an upload).
  MaterialContextEntry& entry(std::int32_t slotIndex);
  const MaterialContextEntry& entry(std::int32_t slotIndex) const;

  DynamicArray<MaterialContextEntry> entries;

 private:
  friend class MaterialRepository;

  GraphicsContext& context_;
  MaterialManager* previous_ = nullptr;
  MaterialManager* next_ = nullptr;
};

}  // namespace Jy
