#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Mutex.h"
#include "jy/core/SimpleSyncEvent.h"
#include "jy/core/Thread.h"
#include "jy/core/Time.h"
#include "jy/load/FlowObject.h"
#include "jy/load/LoadEvents_Uploader.h"
#include "jy/load/LoadRepository.h"
#include "jy/load/UploadRepository.h"

namespace Jy {

class GraphicsContext;

// The game-state switch: replaces the running state with another without
// stopping the frame loop. The new state is loaded and built on a loader
// thread while the main thread keeps running the current one and calls
// process() once per frame; its graphics resources are then uploaded a
// budget per frame, and the old state is removed and the new one made
// current in one last step.
class FlowManager {
 public:
  static constexpr std::int32_t kMaxContexts = 4;

  enum State : std::int32_t {
    idle = 0,
    loading = 1,
    failed = 2,
    cancelled = 3,
    loaded = 4,
    released = 5,
    initialized = 6,
    uploading = 7,
  };

  enum Status : std::int32_t {
    statusIdle = 0,
    statusChanging = 1,
    statusChanged = 2,
    statusFailed = 3,
    statusCancelled = 4,
  };

  FlowManager();
  // Frees what the switch holds. A change still running is stopped and
  // waited for, and its new state destroyed; the current state stays the
  // owner's (currentObject()).
  ~FlowManager();
  FlowManager(const FlowManager&) = delete;
  FlowManager& operator=(const FlowManager&) = delete;

  // Adds the context to the switch and both upload repositories (at most
  // kMaxContexts; more stop the program).
  void addGraphicsContext(GraphicsContext& context);
  void removeAllGraphicsContexts();

  // Starts switching to the state, taking ownership of it. Calling it while
  // a change is under way stops the program: wait until isChanging() is false.
  void change(FlowObject& next);
  bool isChanging();
  // Asks a change to stop; honoured until the new state has been loaded.
  void stopChange();
  // Main thread: waits until the change's loading is over (loaded, failed or
  // cancelled), uploading finished textures meanwhile. The loader then
  // waits for process() to go on: nothing of the change runs beside the
  // caller until then.
  void waitForLoad();
  // The main thread's step: a Status.
  std::int32_t process();
  // Main thread: how far the change under way has come, 0 to 1, never less
  // than it answered before in the same change. Its files and textures load
  // over the first kLoadedShare (by the share of those known so far that
  // are loaded), the new state is built up to kBuiltShare, and its graphics
  // resources upload over the rest. 0 without a change.
  float progress();
  static constexpr float kLoadedShare = 0.6f;
  static constexpr float kBuiltShare = 0.8f;

  static void flowChangeThreadWrapper(void* manager);
  void flowChangeThread();

  State state();
  FlowObject* currentObject() const { return current_; }
  // Hands the current state back to the caller (which then destroys it).
  FlowObject* releaseCurrent();
  LoadRepository& loadRepository() { return loadRepository_; }
  UploadRepository& nextUploadRepository() { return nextUpload_; }
  UploadRepository& currentUploadRepository() { return currentUpload_; }
  LoadEvents_Uploader& listener() { return listener_; }

  SmallTime uploadBudget{0x1000000};
  bool uploadFlag = true;
  // Real milliseconds the loader thread waits before each of its steps, as
  // on a loaded machine: what tests slow it with. 0 in play.
  std::uint32_t loaderDelayMilliseconds = 0;

 private:
  void setState(State state);
  // Join the loader, destroy and delete the next state, back to idle.
  void dropNext();
  // The loader's artificial slowness before a step.
  void loaderPause() const;
  std::int32_t uploadStep();

  GraphicsContext* contexts_[kMaxContexts] = {};
  std::int32_t contextCount_ = 0;
  State state_ = idle;
  Mutex stateLock_;
  // The main thread lets the loader build the loaded state.
  SimpleSyncEvent handshake_;
  LoadEvents_Uploader listener_;
  Thread loader_;
  LoadRepository loadRepository_;
  UploadRepository nextUpload_;
  UploadRepository currentUpload_;
  DynamicArray<std::int32_t> previousTextures_;
  FlowObject* current_ = nullptr;
  FlowObject* next_ = nullptr;
  // The most progress() answered in this change.
  float progress_ = 0.0f;
};

}  // namespace Jy
