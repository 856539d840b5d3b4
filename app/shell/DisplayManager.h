#pragma once

#include <cstdint>
#include <memory>

#include "jy/render/Display.h"
#include "jy/render/FrameBuffer.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"

// Owns the engine display, its graphics context and the per-frame graphics
// interface, keeps the size in pixels, manages the optional enhancement
// frame buffers, and tells the game flow when the resolution changes. One
// global, displayManager; main thread only, with the GL context current.
//
// Of the enhancements only the half-size frame buffer exists: the glow post
// effect has not been built, so a request for glow is refused (logged) and
// everything is drawn straight to the screen.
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
  float mGlowStrength = kGlowStrength;
  std::int32_t mGlowCounter = 0;
  // Told about every resize; the game flow sets it.
  ResolutionListener* mResolutionListener = nullptr;

  DisplayManager() = default;
  ~DisplayManager();
  DisplayManager(const DisplayManager&) = delete;
  DisplayManager& operator=(const DisplayManager&) = delete;

  // Makes the display of the launch size and activates it; no enhancement
  // buffers yet.
  void initialize(std::int32_t width, std::int32_t height);
  // Creates the graphics context on the display and the graphics interface
  // on the context, then the enabled enhancement buffers.
  void activate();
  // Adds the frame buffers of the enabled enhancements.
  void upload();
  // Removes them.
  void removeFrom();
  // Changes the enhancements; nothing happens when both are as they are.
  void setUseEnhancements(bool glow, bool halfSize);
  // Lets go of the graphics context's current frame buffer.
  void release();
  // Where the frame is drawn: the screen (the glow buffer when glow exists).
  void setMainFrameBuffer();
  // Runs the post effect over the drawn frame; nothing without glow.
  void calculatePostEffect();
  // The drawable changed size: the display, the half-size buffer and the
  // game flow follow.
  void onDisplayResized(std::int32_t width, std::int32_t height);

  // The GL frame buffer that stands for the screen (a headless host's own).
  void setScreenFrameBuffer(unsigned frameBuffer);
};

extern DisplayManager displayManager;
