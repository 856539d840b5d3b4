#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Time.h"

namespace Jy {

class GraphicsContext;
class GraphicsResource;

// Graphics resources of one game state and the contexts they go to,
// uploaded or removed a budget at a time so the main thread can spread the
// work over frames. Does not own the resources. Main thread only.
class UploadRepository {
 public:
  static constexpr std::int32_t kMaxContexts = 8;

  UploadRepository() = default;
  UploadRepository(const UploadRepository&) = delete;
  UploadRepository& operator=(const UploadRepository&) = delete;

  // Appends the resource, uploaded nowhere yet (twice added is uploaded twice).
  void add(GraphicsResource& resource);
  // Appends a context; more than kMaxContexts stops the program.
  void addContext(GraphicsContext& context);
  void removeAllContexts() { contextCount = 0; }

  // Uploads each resource to each context it is not uploaded to, in order.
  // After each single upload the budget is checked: false when more than it
  // has passed since the call began (at least one upload happens per call).
  // A negative budget has no limit. True when nothing is left.
  bool upload(SmallTime budget, bool flag);
  // The same walk, removing what is uploaded.
  bool removeFrom(SmallTime budget);
  // Exchanges the entire contents.
  void swap(UploadRepository& other);
  // Forgets the resources (the contexts stay).
  void removeAllResources();

  std::int32_t resourceCount() const { return resources.count; }
  // Resources uploaded to every context.
  std::int32_t uploadedCount() const;
  bool isUploaded(std::int32_t resource, std::int32_t context) const {
    return (masks[resource] >> context & 1u) != 0;
  }

  GraphicsContext* contexts[kMaxContexts] = {};
  std::int32_t contextCount = 0;
  DynamicArray<GraphicsResource*> resources;
  // Per resource: bit j set when uploaded to context j.
  DynamicArray<std::uint8_t> masks;
};

}  // namespace Jy
