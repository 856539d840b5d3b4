#pragma once

// The glow post effect: a bloom over the rendered 3-D view. calculate()
// shrinks the rendered image by the down-scale factor (by successive
// halving), keeps what is brighter than a threshold and blurs that with a
// separable 15-tap Gaussian; apply() draws the original image plus the
// blurred glow onto the current render target.
//
// The effect is a set of full-screen filters (GLSL ES 1.00): 0 down-sample,
// 1 threshold, 2 horizontal and 3 vertical blur, 4 and 5 combine. All work
// happens on the main thread with the context current.

#include <cstdint>

#include "jy/render/FrameBuffer.h"
#include "jy/render/Graphics.h"
#include "jy/render/RenderTargetFilters.h"

namespace Jy {

class Config;
class GraphicsContext;
class Texture;

class PostEffect_Glow : public RenderTargetFilters {
 public:
  // 0 and 1 the plain glow (1 doubles both amounts and halves the
  // threshold), 2 and 3 the depth-of-field variants that also darken depth
  // edges.
  enum Type : std::int32_t { Type_Glow = 0, Type_GlowStrong = 1, Type_DepthGlow2 = 2, Type_DepthGlow3 = 3 };
  // Whether the effect also makes a full-size source frame buffer.
  enum OwnSource : std::int32_t { OwnSource_No = 0, OwnSource_Yes = 1 };

  static constexpr int maxFrameBuffers = 10;
  // The largest down-scale factor whose halving buffers fit the slots.
  static constexpr std::int32_t maxDownScale = 256;
  static constexpr int kUserTextures = 8;

  struct Settings {
    float glowThreshold = 0.25f;
    float glowBlurRadius = 1.0f;
    float originalAmount = 1.0f;
    float glowAmount = 1.0f;
    float gamma = 1.0f;
    float saturation = 1.0f;
    float brightness = 0.0f;
    float contrast = 1.0f;
    float tintRed = 1.0f;
    float tintGreen = 1.0f;
    float tintBlue = 1.0f;
    float zThreshold = 0.0001f;
  };

  Settings settings;
  // Bound as "userTexture0" to "userTexture7" by apply() when set.
  Texture* userTextures[kUserTextures] = {};

  PostEffect_Glow() = default;
  ~PostEffect_Glow();
  PostEffect_Glow(const PostEffect_Glow&) = delete;
  PostEffect_Glow& operator=(const PostEffect_Glow&) = delete;

  // Builds the frame buffers and filters 0 to 5 for an image of width x
  // height. The type must be 0 to 3 and the factor 1 to maxDownScale. False,
  // with nothing kept, when a frame buffer cannot be made.
  bool initialize(GraphicsContext& context, std::int32_t width, std::int32_t height, std::int32_t downScale,
                  Type type, OwnSource ownSource);
  // Reads the settings present in the configuration (a table's "pe" block);
  // a new type or down-scale factor rebuilds an initialised effect. Values
  // that are not numbers, types outside 0 to 3 and factors outside 1 to
  // maxDownScale are ignored.
  void setConfig(const Config& config);
  // Computes the glow image from the source. The depth threshold works
  // between the perspective camera's clip planes: given here when a camera
  // is known, the previous ones are kept otherwise. The depth texture is not
  // read here. The Graphics viewport is the same afterwards; the glow buffer
  // stays bound.
  void calculate(Graphics& graphics, const ClipPlanes* cameraPlanes, PlaneTexture& source,
                 PlaneTexture* depth);
  // Draws source plus glow onto the current render target of that size.
  void apply(Graphics& graphics, PlaneTexture& source, PlaneTexture* depth, std::int32_t width,
             std::int32_t height);
  // Destroys the filters and the frame buffers (removed from the context).
  void destroy();

  bool isInitialized() const { return context_ != nullptr; }
  Type type() const { return type_; }
  std::int32_t downScale() const { return downScale_; }
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  std::int32_t frameBufferCount() const { return frameBufferCount_; }
  // Slot i (null for an empty slot).
  FrameBuffer* frameBuffer(int i) const {
    return i >= 0 && i < frameBufferCount_ ? frameBuffers_[i] : nullptr;
  }
  std::int32_t thresholdInput() const { return thresholdInput_; }
  std::int32_t glowOutput() const { return verticalOutput_; }
  // The combine filter the last apply() drew with (4 or 5; -1 before).
  int lastCombineFilter() const { return lastCombine_; }
  // The threshold the last calculate() used.
  float lastThreshold() const { return lastThreshold_; }
  float nearDistance() const { return near_; }
  float farDistance() const { return far_; }

 private:
  bool build_();
  bool addFrameBuffer_(std::int32_t width, std::int32_t height);
  // Makes slot `index` the target at its size and draws the filter over it.
  void drawInto_(Graphics& graphics, std::int32_t index, RenderTargetFilter& filter);

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t downScale_ = 4;
  FrameBuffer* frameBuffers_[maxFrameBuffers] = {};
  std::int32_t frameBufferCount_ = 0;
  std::int32_t thresholdInput_ = -1;
  std::int32_t thresholdOutput_ = -1;
  std::int32_t horizontalOutput_ = -1;
  std::int32_t verticalOutput_ = -1;
  // The first halving buffer; -1 when the factor is 2 or less and the
  // source is reduced in one step.
  std::int32_t firstHalving_ = -1;
  Type type_ = Type_Glow;
  OwnSource ownSource_ = OwnSource_No;
  int lastCombine_ = -1;
  float lastThreshold_ = 0.0f;
  float near_ = 0.0f;
  float far_ = 0.0f;
};

// An anti-aliasing resolve step: a filter set and one word; nothing more is
// asked of it yet.
class AAResolver : public RenderTargetFilters {
 public:
  std::int32_t field = 0;
};

}  // namespace Jy
