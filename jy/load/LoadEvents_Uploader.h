#pragma once

#include <atomic>
#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/containers/StaticArray.h"
#include "jy/core/Mutex.h"
#include "jy/core/Time.h"
#include "jy/render/LoadEvents.h"

namespace Jy {

class GraphicsContext;

// The game-state switch's listener. With a memory limit, the loading thread
// waits before each texture until the pixels held in main memory fall below
// it, and finished textures are uploaded (and their main-memory copies
// freed) by the main thread as they come. Without one (the value set at
// construction, which the switch keeps) it only carries the stop request.
class LoadEvents_Uploader : public LoadEvents {
 public:
  static constexpr std::int32_t kNoLimit = 0x7FFFFFFF;

  LoadEvents_Uploader() = default;

  // Empties the finished list, clears the stop request and the count of
  // finished textures (start of a change).
  void initialize();
  void onTextureLoadBegin(std::int32_t index) override;
  void onTextureLoadFinished(std::int32_t index) override;
  // Main thread: uploads the finished textures, last finished first, to
  // every context, and frees their pixels in main memory.
  void uploadTextures(const StaticArray<GraphicsContext*>& contexts);
  // Textures finished since initialize(), read by the main thread.
  std::int32_t texturesFinished() const { return texturesFinished_.load(std::memory_order_relaxed); }

  Mutex listLock;
  Mutex textureLock;
  DynamicArray<std::int32_t> finishedTextures;
  DynamicArray<std::int32_t> uploadedTextures;
  SmallTime waitInterval{0x6000};
  std::int32_t memoryLimit = kNoLimit;

 private:
  std::atomic<std::int32_t> texturesFinished_{0};
};

}  // namespace Jy
