#include "jy/load/FlowManager.h"

#include <thread>

#include "jy/base/Fatal.h"
#include "jy/core/EngineClock.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/MaterialRepository.h"

namespace Jy {

namespace {

// Stores empty stand-ins for every texture still waiting to be loaded, so a
// change that ends early leaves no registered file behind for a later load
// to pick up (the main thread then frees the stand-ins).
void abandonPendingTextures() {
  LoadEvents stopped;
  stopped.setStopRequest(true);
  bitmapRepository.loadTextures_(&stopped, true);
}

}  // namespace

FlowManager::FlowManager() = default;

FlowManager::~FlowManager() {
  if (next_ != nullptr) {
    // A loader still running would use this object after it is gone.
    stopChange();
    handshake_.signal();
    loader_.join();
    next_->destroy();
    delete next_;
    next_ = nullptr;
  }
}

void FlowManager::addGraphicsContext(GraphicsContext& context) {
  if (contextCount_ >= kMaxContexts) JY_FATAL("too many graphics contexts for the switch");
  contexts_[contextCount_++] = &context;
  nextUpload_.addContext(context);
  currentUpload_.addContext(context);
}

void FlowManager::removeAllGraphicsContexts() {
  contextCount_ = 0;
  nextUpload_.removeAllContexts();
  currentUpload_.removeAllContexts();
}

FlowManager::State FlowManager::state() {
  MutexLock lock(stateLock_);
  return state_;
}

void FlowManager::setState(State state) {
  MutexLock lock(stateLock_);
  state_ = state;
}

bool FlowManager::isChanging() { return next_ != nullptr || state() != idle; }

void FlowManager::stopChange() { listener_.setStopRequest(true); }

FlowObject* FlowManager::releaseCurrent() {
  FlowObject* object = current_;
  current_ = nullptr;
  return object;
}

void FlowManager::change(FlowObject& next) {
  if (isChanging()) JY_FATAL("a game-state change is already under way");
  next_ = &next;
  progress_ = 0.0f;
  loadRepository_.resetCounts();
  listener_.initialize();
  previousTextures_ = listener_.uploadedTextures;
  listener_.uploadedTextures.removeAll();
  handshake_.signaled = false;
  if (loader_.create(&flowChangeThreadWrapper, this) != 0) {
    // No loader: the change fails at the next step like a failed addTo.
    setState(failed);
  }
}

void FlowManager::waitForLoad() {
  while (next_ != nullptr) {
    const State now = state();
    if (now != idle && now != loading) return;
    listener_.uploadTextures(StaticArray<GraphicsContext*>(contexts_, contextCount_));
    std::this_thread::yield();
  }
}

void FlowManager::loaderPause() const {
  // Real time on purpose: the engine clock's sleep would move a virtual
  // clock, and a slow machine moves none.
  if (loaderDelayMilliseconds > 0)
    EngineClock::realClock().sleep(
        BigTime(static_cast<std::int64_t>(loaderDelayMilliseconds) * BigTime::kUnitsPerSecond / 1000));
}

void FlowManager::flowChangeThreadWrapper(void* manager) {
  static_cast<FlowManager*>(manager)->flowChangeThread();
}

void FlowManager::flowChangeThread() {
  loaderPause();
  setState(loading);
  const bool recoverable = next_->loadsRecoverably();
  loaderPause();
  if (next_->addTo(loadRepository_) != 0) {
    loadRepository_.removeAll();
    abandonPendingTextures();
    setState(failed);
    return;
  }
  if (listener_.stopRequested()) {
    loadRepository_.removeAll();
    abandonPendingTextures();
    setState(cancelled);
    return;
  }
  loaderPause();
  const bool loadedAll = loadRepository_.load_(&listener_, recoverable);
  // Runs after a stop too: with the request set it loads no more textures.
  const bool texturesLoaded =
      loadedAll ? bitmapRepository.loadTextures_(&listener_, recoverable) : (abandonPendingTextures(), false);
  const bool stop = listener_.stopRequested();
  {
    MutexLock lock(stateLock_);
    if (!loadedAll || !texturesLoaded) {
      state_ = failed;
      return;
    }
    if (stop) {
      state_ = cancelled;
      return;
    }
    state_ = loaded;
  }
  handshake_.wait();
  loaderPause();
  next_->initialize(nextUpload_);
  setState(initialized);
}

void FlowManager::dropNext() {
  loader_.join();
  next_->destroy();
  delete next_;
  next_ = nullptr;
  nextUpload_.removeAllResources();
  // What the dropped state registered goes now, not at the next completed
  // change: the stand-ins of textures it did not load (so a later change
  // loads those files again), and its materials and textures (so a retry
  // can register them anew). The running state holds what it uses, as it
  // must at every change.
  materialRepository.cleanup();
  bitmapRepository.cleanup();
  setState(idle);
}

std::int32_t FlowManager::process() {
  switch (state()) {
    case idle:
      return statusIdle;
    case loading:
      listener_.uploadTextures(StaticArray<GraphicsContext*>(contexts_, contextCount_));
      return statusChanging;
    case failed:
      dropNext();
      return statusFailed;
    case cancelled:
      dropNext();
      return statusCancelled;
    case loaded:
      bitmapRepository.updateBitmapManagers();
      materialRepository.updateMaterialManagers();
      setState(released);
      handshake_.signal();
      return statusChanging;
    case released:
      return statusChanging;
    case initialized:
      loader_.join();
      setState(uploading);
      bitmapRepository.updateBitmapManagers();
      materialRepository.updateMaterialManagers();
      return statusChanging;
    case uploading:
      return uploadStep();
  }
  JY_FATAL("game-state switch in an unknown state");
}

float FlowManager::progress() {
  if (next_ == nullptr) return 0.0f;
  float now = 0.0f;
  switch (state()) {
    case idle:
    case loading: {
      // Textures become known as the files that name them load, so the
      // share can shrink: the answer keeps the most it has been.
      const std::int32_t textures = listener_.texturesFinished();
      const std::int32_t done = loadRepository_.loadedCount() + textures;
      const std::int32_t known = loadRepository_.addedCount() + textures + bitmapRepository.pendingTextures();
      now = known > 0 ? kLoadedShare * static_cast<float>(done) / static_cast<float>(known) : 0.0f;
      break;
    }
    case loaded:
    case released:
      now = kLoadedShare;
      break;
    case initialized:
      now = kBuiltShare;
      break;
    case uploading: {
      const std::int32_t count = nextUpload_.resourceCount();
      const float uploaded =
          count > 0 ? static_cast<float>(nextUpload_.uploadedCount()) / static_cast<float>(count) : 1.0f;
      now = kBuiltShare + (1.0f - kBuiltShare) * uploaded;
      break;
    }
    case failed:
    case cancelled:
      return 0.0f;
  }
  if (now > 1.0f) now = 1.0f;
  if (now > progress_) progress_ = now;
  return progress_;
}

std::int32_t FlowManager::uploadStep() {
  if (!nextUpload_.upload(uploadBudget, uploadFlag)) return statusChanging;
  for (std::int32_t j = 0; j < contextCount_; ++j) contexts_[j]->unbind();
  currentUpload_.removeFrom(SmallTime(-1));
  if (current_ != nullptr) {
    current_->removeFrom();
    current_->destroy();
    delete current_;
  }
  current_ = next_;
  next_ = nullptr;
  for (const std::int32_t index : previousTextures_) {
    Texture* texture = bitmapRepository.texture(index);
    if (texture == nullptr) continue;
    for (std::int32_t j = 0; j < contextCount_; ++j) texture->removeFrom(*contexts_[j]);
  }
  materialRepository.cleanup();
  bitmapRepository.cleanup();
  current_->upload();
  current_->postInitialize();
  bitmapRepository.updateBitmapManagers();
  materialRepository.updateMaterialManagers();
  nextUpload_.upload(SmallTime(-1), uploadFlag);
  currentUpload_.swap(nextUpload_);
  nextUpload_.removeAllResources();
  setState(idle);
  return statusChanged;
}

}  // namespace Jy
