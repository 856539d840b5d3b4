/*
 * Links the loader thread and the main thread: the loader throttles texture loads on main-memory
 * use and queues finished indices under listLock, and the main thread drains that queue, uploading
 * each texture and freeing its pixels under textureLock.
 */
#include "jy/load/LoadEvents_Uploader.h"

#include "jy/render/BitmapRepository.h"

namespace Jy {

void LoadEvents_Uploader::initialize() {
  {
    MutexLock lock(listLock);
    finishedTextures.removeAll();
  }
  setStopRequest(false);
  texturesFinished_.store(0, std::memory_order_relaxed);
}

void LoadEvents_Uploader::onTextureLoadBegin(std::int32_t) {
  for (;;) {
    std::int64_t held;
    {
      MutexLock lock(textureLock);
      held = bitmapRepository.sizeInMainMemory();
    }
    // A stop request ends the wait, so a stopped change is not held here waiting for memory to
    // drop.
    if (held < memoryLimit || stopRequested()) return;
    sleep(waitInterval.toBigTime());
  }
}

void LoadEvents_Uploader::onTextureLoadFinished(std::int32_t index) {
  texturesFinished_.fetch_add(1, std::memory_order_relaxed);
  // Without a limit nothing is queued, so uploadTextures finds nothing to do; only the count is
  // kept.
  if (memoryLimit == kNoLimit) return;
  MutexLock lock(listLock);
  finishedTextures.add(index);
}

void LoadEvents_Uploader::uploadTextures(const StaticArray<GraphicsContext*>& contexts) {
  for (;;) {
    std::int32_t index;
    {
      MutexLock lock(listLock);
      if (finishedTextures.count == 0) return;
      index = finishedTextures[finishedTextures.count - 1];
      finishedTextures.removeAt(finishedTextures.count - 1);
    }
    bitmapRepository.updateBitmapManagers();
    Texture* texture = bitmapRepository.texture(index);
    if (texture == nullptr) continue;
    for (GraphicsContext* context : contexts) {
      texture->upload(*context, false);
      uploadedTextures.add(index);
    }
    MutexLock lock(textureLock);
    texture->freeFromMainMemory();
  }
}

}  // namespace Jy
