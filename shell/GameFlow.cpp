#include "shell/GameFlow.h"

#include <thread>
#include <utility>

#include "jy/base/Fatal.h"
#include "jy/io/FileSystem_General.h"
#include "shell/AppLog.h"

GameFlow gameFlow;
std::int32_t frameCounter = 0;

void clearMainFrameBuffer(const Jy::ColorRgba4u8& colour) {
  displayManager.setMainFrameBuffer();
  // GL state set outside the cache (the graphics' defaults, filters) is
  // brought back in line before anything is drawn.
  if (displayManager.mGraphicsContext != nullptr) displayManager.mGraphicsContext->syncCachedStates();
  if (displayManager.mGraphics != nullptr) {
    displayManager.mGraphics->setClearColor(colour);
    displayManager.mGraphics->clear(kClearColourAndDepth);
  }
}

void clearMainFrameBufferToWhite() { clearMainFrameBuffer(Jy::ColorRgba4u8{0xFF, 0xFF, 0xFF, 0xFF}); }

GameFlow::GameFlow() { mFlowManager.uploadBudget = kUploadBudget; }

GameFlow::~GameFlow() {
  if (displayManager.mResolutionListener == this) displayManager.mResolutionListener = nullptr;
  // The switch stops a change under way itself; the current state is ours.
  destroyCurrent();
}

void GameFlow::initialize() {
  reinitialize();
  mQuit = false;
}

void GameFlow::reinitialize() {
  mFlowManager.removeAllGraphicsContexts();
  if (displayManager.mGraphicsContext != nullptr)
    mFlowManager.addGraphicsContext(*displayManager.mGraphicsContext);
  displayManager.mResolutionListener = this;
}

void GameFlow::changeTo(GameFlowObject* object) {
  if (object == nullptr) return;
  mFlowManager.change(*object);
  // The loader's work is done before the frame goes on, so none of it meets
  // the rest of this frame or the next one's input at a moment that
  // depends on the machine.
  if (mCompleteChangesAtOnce) mFlowManager.waitForLoad();
}

void GameFlow::quit() {
  mQuit = true;
  mFlowManager.stopChange();
}

void GameFlow::release() {
  mFlowManager.stopChange();
  // A change past its loading still completes; the loader works on its own.
  while (mFlowManager.isChanging()) {
    mFlowManager.process();
    std::this_thread::yield();
  }
  destroyCurrent();
}

void GameFlow::destroyCurrent() {
  // The state's graphics resources leave the contexts first, as at a change,
  // so nothing it uploaded outlives it.
  mFlowManager.currentUploadRepository().removeFrom(Jy::SmallTime(-1));
  mFlowManager.currentUploadRepository().removeAllResources();
  if (Jy::FlowObject* object = mFlowManager.releaseCurrent()) {
    object->removeFrom();
    object->destroy();
    delete object;
  }
}

bool GameFlow::isChanging() { return mFlowManager.isChanging(); }

GameFlowObject* GameFlow::current() const {
  return static_cast<GameFlowObject*>(mFlowManager.currentObject());
}

void GameFlow::process(float dt) {
  std::int32_t status = mFlowManager.process();
  // A change just begun still reads idle until its loader thread starts.
  while (mCompleteChangesAtOnce && mFlowManager.isChanging() &&
         (status == Jy::FlowManager::statusChanging || status == Jy::FlowManager::statusIdle)) {
    std::this_thread::yield();
    status = mFlowManager.process();
  }
  switch (status) {
    case Jy::FlowManager::statusChanged:
      // The old state's files are of no more use.
      if (Jy::fileSystem != nullptr) Jy::fileSystem->closeCached();
      // Programs the old state's materials no longer hold go now; those the
      // new state took up again stay compiled.
      if (displayManager.mGraphicsContext != nullptr)
        displayManager.mGraphicsContext->glslManager().cleanup();
      break;
    case Jy::FlowManager::statusFailed:
      JY_LOG(log_app, Jy::logError, "A game-state change failed to load");
      if (mChangeFailedHook != nullptr) {
        mChangeFailedHook();
      } else {
        JY_FATAL("a game-state change failed to load");
      }
      break;
    default:
      break;
  }
  if (GameFlowObject* object = current()) object->process(dt);
}

void GameFlow::prerender() {
  if (GameFlowObject* object = current()) object->prerender();
}

void GameFlow::render() {
  clearMainFrameBufferToWhite();
  if (GameFlowObject* object = current()) object->render();
}

void GameFlow::onPauseRequest(bool endsPlayPeriod) {
  GameFlowObject* object = current();
  if (object == nullptr) return;
  object->onPauseRequest();
  if (endsPlayPeriod && mPlayPeriodEndHook != nullptr) mPlayPeriodEndHook();
}

GameFlow::PlayPeriodEndHook GameFlow::setPlayPeriodEndHook(PlayPeriodEndHook hook) {
  return std::exchange(mPlayPeriodEndHook, hook);
}

GameFlow::ChangeFailedHook GameFlow::setChangeFailedHook(ChangeFailedHook hook) {
  return std::exchange(mChangeFailedHook, hook);
}

void GameFlow::onResolutionChanged() {
  if (GameFlowObject* object = current()) object->onResolutionChanged();
}
