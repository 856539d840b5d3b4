#pragma once

#include <cstdint>
#include <memory>

#include "jy/render/Display.h"
#include "jy/render/FrameBuffer.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/PostEffectGlow.h"

// Owns the engine display, its graphics context and the per-frame graphics
// interface, keeps the size in pixels, manages the optional enhancements (a
// glow post effect with its full-size frame buffer, and a half-size frame
// buffer), and tells the game flow when the resolution changes. One global,
// displayManager; main thread only, with the GL context current.
//
// With glow on, the frame is drawn into the glow frame buffer and
// calculatePostEffect() draws it with its glow onto the screen. The glow
// starts with amount 0, so it shows only once a table's settings ask for it.
class DisplayManager {
 public:
  // What a resize tells the game flow: rebuild the graphics contexts, then
  // let the current state react.
  class ResolutionListener {
   public:
    virtual ~ResolutionListener() = default;
    virtual void reinitialize() = 0;
    virtual void onResolutionChanged() = 0;
  };

  static constexpr float kGlowStrength = 3.0f;
  static constexpr std::int32_t kGlowDownScale = 8;

  bool mGlowEnabled = false;
  bool mHalfSizeEnabled = false;
  float mScale = 1.0f;
  // Side of the enhancement textures: 512 for displays above 1600 pixels in
  // either direction, else 256.
  std::int32_t mEnhancementTextureSize[2] = {256, 256};
  std::unique_ptr<Jy::Display> mDisplay;
  std::unique_ptr<Jy::GraphicsContext> mGraphicsContext;
  std::unique_ptr<Jy::Graphics> mGraphics;
  std::int32_t mWidth = 0;
  std::int32_t mHeight = 0;
  Jy::FrameBuffer* mHalfSizeBuffer = nullptr;
  // The full-size frame buffer the frame is drawn into while glow is on.
  Jy::FrameBuffer* mGlowBuffer = nullptr;
  Jy::PostEffect_Glow mGlow;
  float mGlowStrength = kGlowStrength;
  std::int32_t mGlowCounter = 0;
  // Told about every resize; the game flow sets it.
  ResolutionListener* mResolutionListener = nullptr;

  DisplayManager() = default;
  ~DisplayManager();
  DisplayManager(const DisplayManager&) = delete;
  DisplayManager& operator=(const DisplayManager&) = delete;

  // Makes the display of the launch size and activates it; the enhancements
  // that are enabled are made with it.
  void initialize(std::int32_t width, std::int32_t height);
  // Creates the graphics context on the display and the graphics interface
  // on the context, then the enabled enhancement buffers.
  void activate();
  // Adds the frame buffers of the enabled enhancements; for glow also
  // initialises the effect (down-scale 8, blur radius 3, amount 0). A glow
  // that cannot be made is logged and leaves the frame drawn to the screen.
  void upload();
  // Removes them (and destroys the glow effect).
  void removeFrom();
  // Changes the enhancements; nothing happens when both are as they are.
  void setUseEnhancements(bool glow, bool halfSize);
  // Lets go of the graphics context's current frame buffer.
  void release();
  // Where the frame is drawn: the glow frame buffer while glow works, else
  // the screen.
  void setMainFrameBuffer();
  // With glow: computes the glow of the drawn frame, binds the screen and
  // draws the frame with its glow there. Nothing without glow.
  void calculatePostEffect();
  // The drawable changed size: the display, the half-size buffer, the glow
  // and the game flow follow.
  void onDisplayResized(std::int32_t width, std::int32_t height);

  // 512 for displays above 1600 pixels in either direction, else 256: the
  // enhancement textures' side and the GUI's scale in fixed point (256 = 1.0).
  static std::int32_t sizeStep(std::int32_t width, std::int32_t height) {
    return width > 1600 || height > 1600 ? 512 : 256;
  }
  std::int32_t guiScale() const { return sizeStep(mWidth, mHeight); }

  // Whether the frame goes through the glow.
  bool glowActive() const { return mGlowEnabled && mGlowBuffer != nullptr && mGlow.isInitialized(); }

 private:
  // Lets go of the glow, the enhancement buffers and the graphics interface:
  // what must go before the graphics context does.
  void releaseContextObjects_();
  // Colour and depth, as the frame is drawn into it.
  static Jy::FrameBufferConfig frameBufferConfig_(std::int32_t width, std::int32_t height);
  void addGlow_();
  void removeGlow_();
};

extern DisplayManager displayManager;
