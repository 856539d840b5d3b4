/*
 * Owns the display, its graphics context, the graphics object built on that context, and an
 * optional half-size frame buffer. initialize creates the display and calls activate, which
 * rebuilds the context and graphics and then calls upload to create the buffer. setUseEnhancements
 * switches the half-size buffer on or off by removing it and rebuilding it, while glow is always
 * forced off. onDisplayResized passes new sizes to the display, the buffer and the listener.
 */
#include "app/shell/DisplayManager.h"

#include "app/platform/AppLog.h"

DisplayManager displayManager;

namespace {

std::int32_t enhancementTextureSizeFor(std::int32_t width, std::int32_t height) {
  // For 1920 by 1080 the size is 512; for 1600 by 1200 it is 256, because neither side is above
  // 1600.
  return width > 1600 || height > 1600 ? 512 : 256;
}

}  // namespace

DisplayManager::~DisplayManager() {
  // The buffers belong to the context, which goes before the display it refers to.
  mHalfSizeBuffer = nullptr;
  // The graphics object goes first, since it was built on the context.
  mGraphics.reset();
  mGraphicsContext.reset();
  mDisplay.reset();
}

void DisplayManager::initialize(std::int32_t width, std::int32_t height) {
  mHalfSizeBuffer = nullptr;
  mGraphics.reset();
  // The old buffer, graphics and context are released before the display they were made from is
  // replaced.
  mGraphicsContext.reset();
  mWidth = width;
  mHeight = height;
  const std::int32_t textureSize = enhancementTextureSizeFor(width, height);
  mEnhancementTextureSize[0] = textureSize;
  mEnhancementTextureSize[1] = textureSize;
  mScale = 1.0f;
  mDisplay = std::make_unique<Jy::Display>(width, height);
  activate();
}

void DisplayManager::activate() {
  // The old buffer and graphics go before a new context replaces theirs; upload then makes a fresh
  // buffer.
  mHalfSizeBuffer = nullptr;
  mGraphics.reset();
  mGraphicsContext = std::make_unique<Jy::GraphicsContext>(*mDisplay);
  mGraphics = std::make_unique<Jy::Graphics>(*mGraphicsContext);
  upload();
}

void DisplayManager::upload() {
  if (mGraphicsContext == nullptr) return;
  if (mHalfSizeEnabled && mHalfSizeBuffer == nullptr) {
    // The half size uses integer division, so a height of 1125 gives 562.
    const std::int32_t width = mWidth / 2;
    const std::int32_t height = mHeight / 2;
    mHalfSizeBuffer = mGraphicsContext->addFrameBuffer(width, height);
    if (mHalfSizeBuffer != nullptr) {
      mHalfSizeBuffer->setLinearFiltering(true);
    } else {
      // On failure the pointer stays null, so the next upload tries again.
      JY_LOG(log_app, Jy::logError, "No half-size frame buffer of %n by %n", width, height);
    }
  }
}

void DisplayManager::removeFrom() {
  if (mHalfSizeBuffer != nullptr && mGraphicsContext != nullptr) {
    mGraphicsContext->removeFrameBuffer(mHalfSizeBuffer);
  }
  // The pointer is cleared even without a context, so upload will create a new buffer.
  mHalfSizeBuffer = nullptr;
}

void DisplayManager::setUseEnhancements(bool glow, bool halfSize) {
  if (glow) {
    JY_LOG(log_app, Jy::logWarning, "The glow post effect is not available; glow stays off");
    glow = false;
  }
  // Since glow is always false here, only a change in the half-size setting rebuilds the buffer.
  if (glow == mGlowEnabled && halfSize == mHalfSizeEnabled) return;
  removeFrom();
  mGlowEnabled = glow;
  mHalfSizeEnabled = halfSize;
  upload();
}

void DisplayManager::release() {
  if (mGraphicsContext != nullptr) mGraphicsContext->unbind();
}

void DisplayManager::setMainFrameBuffer() {
  if (mGraphicsContext != nullptr) mGraphicsContext->makeCurrent(nullptr);
}

void DisplayManager::calculatePostEffect() {
  // Only glow has a post effect, and glow is never on.
}

void DisplayManager::onDisplayResized(std::int32_t width, std::int32_t height) {
  mWidth = width;
  mHeight = height;
  if (mDisplay != nullptr) {
    mDisplay->setSize(width, height);
    mDisplay->sizeChanged = true;
  }
  // A failed resize is only logged, and the buffer keeps its old size.
  if (mHalfSizeEnabled && mHalfSizeBuffer != nullptr && !mHalfSizeBuffer->resize(width / 2, height / 2)) {
    JY_LOG(log_app, Jy::logError, "The half-size frame buffer could not follow the resize to %n by %n", width,
           height);
  }
  if (mResolutionListener != nullptr) {
    // The listener is reinitialized before it is told about the new resolution.
    mResolutionListener->reinitialize();
    mResolutionListener->onResolutionChanged();
  }
}

void DisplayManager::setScreenFrameBuffer(unsigned frameBuffer) {
  if (mDisplay != nullptr) mDisplay->screenFrameBuffer = frameBuffer;
}
