/*
 * Owns the display, its graphics context, the Graphics object and two optional frame buffers: a
 * half-size buffer and a glow buffer with its post effect. initialize() creates the display and
 * calls activate(), which builds a context and a Graphics object and then calls upload() to add
 * whichever enabled buffers are missing. Each frame, setMainFrameBuffer() sends drawing into the
 * glow buffer when glow is active, and calculatePostEffect() blurs that buffer onto the back
 * buffer. Objects bound to a context are released before that context is replaced or destroyed.
 */
#include "shell/DisplayManager.h"

#include "shell/AppLog.h"

DisplayManager displayManager;

DisplayManager::~DisplayManager() {
  // The context goes before the display it refers to.
  releaseContextObjects_();
  mGraphicsContext.reset();
  mDisplay.reset();
}

void DisplayManager::initialize(std::int32_t width, std::int32_t height) {
  releaseContextObjects_();
  mGraphicsContext.reset();
  mWidth = width;
  mHeight = height;
  const std::int32_t textureSize = sizeStep(width, height);
  mEnhancementTextureSize[0] = textureSize;
  mEnhancementTextureSize[1] = textureSize;
  mScale = 1.0f;
  mDisplay = std::make_unique<Jy::Display>(Jy::DisplayConfig{width, height});
  activate();
}

void DisplayManager::activate() {
  // Releasing first clears mGlowBuffer and mHalfSizeBuffer, so the null checks in upload() add
  // them again on the new context.
  releaseContextObjects_();
  mGraphicsContext = std::make_unique<Jy::GraphicsContext>(*mDisplay);
  mGraphics = std::make_unique<Jy::Graphics>(*mGraphicsContext);
  upload();
}

void DisplayManager::releaseContextObjects_() {
  // The enhancement buffers belong to the context.
  mGlow.destroy();
  mGlowBuffer = nullptr;
  mHalfSizeBuffer = nullptr;
  mGraphics.reset();
}

Jy::FrameBufferConfig DisplayManager::frameBufferConfig_(std::int32_t width, std::int32_t height) {
  return Jy::FrameBufferConfig{width, height, 0, Jy::kFrameBufferColorFormat, Jy::kFrameBufferDepthFormat};
}

void DisplayManager::upload() {
  if (mGraphicsContext == nullptr) return;
  if (mHalfSizeEnabled && mHalfSizeBuffer == nullptr) {
    const std::int32_t width = mWidth / 2;
    const std::int32_t height = mHeight / 2;
    // Odd sizes round down: 1281 by 721 gives 640 by 360.
    mHalfSizeBuffer = mGraphicsContext->addFrameBuffer(frameBufferConfig_(width, height));
    if (mHalfSizeBuffer != nullptr) {
      mHalfSizeBuffer->setLinearFiltering(true);
    } else {
      JY_LOG(log_app, Jy::logError, "No half-size frame buffer of %n by %n", width, height);
    }
  }
  if (mGlowEnabled && mGlowBuffer == nullptr) addGlow_();
}

void DisplayManager::addGlow_() {
  mGlowBuffer = mGraphicsContext->addFrameBuffer(frameBufferConfig_(mWidth, mHeight));
  if (mGlowBuffer == nullptr ||
      !mGlow.initialize(*mGraphicsContext, mWidth, mHeight, kGlowDownScale, Jy::PostEffect_Glow::Type_Glow,
                        Jy::PostEffect_Glow::OwnSource_No)) {
    JY_LOG(log_app, Jy::logError, "No glow for %n by %n; the frame is drawn without it", mWidth, mHeight);
    // This also clears mGlowBuffer, so a later upload() with glow still enabled tries again.
    removeGlow_();
    return;
  }
  mGlow.settings.glowBlurRadius = mGlowStrength;
  mGlow.settings.glowAmount = 0.0f;
}

void DisplayManager::removeGlow_() {
  mGlow.destroy();
  if (mGlowBuffer != nullptr && mGraphicsContext != nullptr) mGraphicsContext->removeFrameBuffer(mGlowBuffer);
  mGlowBuffer = nullptr;
}

void DisplayManager::removeFrom() {
  if (mHalfSizeBuffer != nullptr && mGraphicsContext != nullptr) {
    mGraphicsContext->removeFrameBuffer(mHalfSizeBuffer);
  }
  mHalfSizeBuffer = nullptr;
  removeGlow_();
}

void DisplayManager::setUseEnhancements(bool glow, bool halfSize) {
  // When nothing changes, nothing is rebuilt; otherwise both buffers are removed and upload() adds
  // back the enabled ones.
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
  if (mGraphicsContext == nullptr) return;
  if (glowActive()) {
    mGraphicsContext->setFrameBuffer(*mGlowBuffer);
  } else {
    mGraphicsContext->setBackFrameBuffer();
  }
}

void DisplayManager::calculatePostEffect() {
  if (!glowActive() || mGraphics == nullptr) return;
  Jy::PlaneTexture& frame = mGlowBuffer->colorTexture();
  mGlow.calculate(*mGraphics, nullptr, frame, nullptr);
  // The glow is calculated from the buffer that was drawn into, then applied with the back buffer
  // bound, so the result reaches the screen.
  mGraphicsContext->setBackFrameBuffer();
  mGlow.apply(*mGraphics, frame, nullptr, mGlowBuffer->width(), mGlowBuffer->height());
}

void DisplayManager::onDisplayResized(std::int32_t width, std::int32_t height) {
  // The glow buffer is rebuilt at the new size further down, while the half-size buffer is resized
  // in place.
  if (mGlowEnabled) removeGlow_();
  mWidth = width;
  mHeight = height;
  if (mDisplay != nullptr) {
    mDisplay->setSize(width, height);
    mDisplay->resized = true;
  }
  // The whole new drawable is drawn on.
  if (mGraphics != nullptr) mGraphics->setViewport(0, 0, width, height);
  // A failed resize is only logged; the buffer is kept at its old size.
  if (mHalfSizeEnabled && mHalfSizeBuffer != nullptr && !mHalfSizeBuffer->resize(width / 2, height / 2)) {
    JY_LOG(log_app, Jy::logError, "The half-size frame buffer could not follow the resize to %n by %n", width,
           height);
  }
  if (mGlowEnabled && mGraphicsContext != nullptr) addGlow_();
  // Listeners hear of the change only after the buffers match the new size.
  if (mResolutionListener != nullptr) {
    mResolutionListener->reinitialize();
    mResolutionListener->onResolutionChanged();
  }
}
