/*
 * Builds and runs a glow post effect on one graphics context: the source is reduced by downScale
 * (through halving buffers past a factor of 2), its bright parts are kept by a threshold filter,
 * blurred horizontally then vertically with a 15-tap separable Gaussian, and combined with the
 * source by one of the combine programs. initialize must run first, and calculate before apply
 * each frame, since apply reads the blurred glow buffer and the depth range calculate stored.
 * Frame-buffer slot 0 is the effect's own source buffer or null, and filters sit at fixed indices
 * in the order build_ adds them.
 */
#include "jy/render/PostEffectGlow.h"

#include <algorithm>

#include "jy/base/Fatal.h"
#include "jy/core/Config.h"
#include "jy/core/Log.h"
#include "jy/render/GlApi.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/ShaderCode.h"

namespace Jy {

namespace {

// Filter indices in build_'s order: index 0 is an empty filter for factor 1, and index 5 is empty
// for the depth types, so every type has six.
enum : std::int32_t {
  kDownSample = 0,
  kThreshold = 1,
  kBlurHorizontal = 2,
  kBlurVertical = 3,
  kCombine = 4,
  kCombineOneAmount = 5,
};

void sampleLinearClamped(RenderTargetFilter& filter, const char* sampler) {
  filter.program.setLinearFilterw(sampler);
  filter.program.setClampWrapw(sampler);
}

}  // namespace

PostEffect_Glow::~PostEffect_Glow() { destroy(); }

bool PostEffect_Glow::addFrameBuffer_(std::int32_t width, std::int32_t height) {
  if (frameBufferCount_ >= maxFrameBuffers) JY_FATAL("glow frame buffer slots exhausted");
  // A tiny image still gets one texel per reduced buffer. The reduced
  // buffers are never depth tested: no depth buffer.
  FrameBuffer* buffer = context_->addFrameBuffer(
      FrameBufferConfig{std::max(width, 1), std::max(height, 1), 0, kFrameBufferColorFormat, -1});
  if (buffer == nullptr) return false;
  frameBuffers_[frameBufferCount_++] = buffer;
  return true;
}

bool PostEffect_Glow::initialize(GraphicsContext& context, std::int32_t width, std::int32_t height,
                                 std::int32_t downScale, Type type, OwnSource ownSource) {
  if (type < Type_Glow || type > Type_DepthGlow3) JY_FATAL("glow type outside 0 to 3");
  if (downScale < 1 || downScale > maxDownScale) JY_FATAL("glow down-scale factor outside its range");
  // Earlier buffers and filters are released first, so initialize can rebuild an effect already
  // built.
  destroy();
  width_ = width;
  height_ = height;
  downScale_ = downScale;
  type_ = type;
  ownSource_ = ownSource;
  RenderTargetFilters::initialize(context);
  // A partly built effect is torn down on failure, leaving it uninitialized.
  if (!build_()) {
    destroy();
    return false;
  }
  return true;
}

bool PostEffect_Glow::build_() {
  const std::int32_t d = downScale_;
  if (ownSource_ == OwnSource_Yes) {
    FrameBuffer* own = context_->addFrameBuffer(
        FrameBufferConfig{width_, height_, 0, kFrameBufferColorFormat, kFrameBufferDepthFormat});
    if (own == nullptr) return false;
    frameBuffers_[frameBufferCount_++] = own;
  } else {
    frameBuffers_[frameBufferCount_++] = nullptr;
  }
  // c is 1: destroy left the count at 0 and slot 0 was just taken. The buffers at c and c + 1
  // alternate roles: c holds the reduced image, then the horizontal blur; c + 1 the threshold
  // output, then the final vertical blur. With factor 1 the threshold reads the source itself
  // (input 0).
  const std::int32_t c = frameBufferCount_;
  thresholdInput_ = d > 1 ? c : 0;
  thresholdOutput_ = c + 1;
  horizontalOutput_ = c;
  verticalOutput_ = c + 1;
  firstHalving_ = -1;
  for (int i = 0; i < 2; ++i) {
    // Both are width / d by height / d, e.g. 256 x 192 for 1024 x 768 with d 4.
    if (!addFrameBuffer_(width_ / d, height_ / d)) return false;
  }

  if (d == 1) {
    Jy::addEmpty(*this);
  } else {
    sampleLinearClamped(addNone(*this), "TextureSampler");
    if (d > 2) {
      firstHalving_ = frameBufferCount_;
      // Halving buffers at 1/2, 1/4 and so on below d: d 8 adds 1/2 and 1/4, d 4 only 1/2, d 2
      // none; the down-sample pass into slot c does the last step.
      for (std::int32_t e = 2; e < d; e *= 2) {
        if (!addFrameBuffer_(width_ / e, height_ / e)) return false;
      }
    }
  }

  add(ShaderCode::render_target_filter_threshold_fp, ShaderCode::render_target_filter_threshold_fp_size,
      "main")
      .program.setClampWrapw("TextureSampler");
  // The two blur filters then sit at indices 2 and 3, read back just below.
  addGaussianBlur_sep15x15(*this);
  RenderTargetFilter& horizontal = filter(kBlurHorizontal);
  RenderTargetFilter& vertical = filter(kBlurVertical);
  // One texel of the reduced image.
  setBlurHorizontalDeltas_s15tap(horizontal, static_cast<float>(d) / static_cast<float>(std::max(width_, 1)));
  setBlurVerticalDeltas_s15tap(vertical, static_cast<float>(d) / static_cast<float>(std::max(height_, 1)));
  horizontal.program.setClampWrapw("TextureSampler");
  vertical.program.setClampWrapw("TextureSampler");
  // Horizontal reads the threshold output in c + 1 and writes c; vertical reads c and writes c +
  // 1.
  horizontal.program.setParameterw("TextureSampler", frameBuffers_[thresholdOutput_]->colorTexture());
  vertical.program.setParameterw("TextureSampler", frameBuffers_[horizontalOutput_]->colorTexture());

  // Glow types get a four-parameter and a one-amount combine; depth types get one depth-aware
  // combine plus an empty filter to fill index 5.
  switch (type_) {
    case Type_Glow:
    case Type_GlowStrong:
      add(ShaderCode::render_target_filter_glow1_fp, ShaderCode::render_target_filter_glow1_fp_size, "main");
      add(ShaderCode::render_target_filter_glow1_000_fp, ShaderCode::render_target_filter_glow1_000_fp_size,
          "main");
      break;
    case Type_DepthGlow2:
      add(ShaderCode::render_target_filter_dof_glow2_fp, ShaderCode::render_target_filter_dof_glow2_fp_size,
          "main");
      Jy::addEmpty(*this);
      break;
    case Type_DepthGlow3:
      add(ShaderCode::render_target_filter_dof_glow3_fp, ShaderCode::render_target_filter_dof_glow3_fp_size,
          "main");
      Jy::addEmpty(*this);
      break;
  }
  return true;
}

void PostEffect_Glow::destroy() {
  RenderTargetFilters::destroy();
  for (std::int32_t i = 0; i < frameBufferCount_; ++i) {
    // Slot 0 is null when the source is not owned, and nothing is removed once the context is
    // gone.
    if (frameBuffers_[i] != nullptr && context_ != nullptr) context_->removeFrameBuffer(frameBuffers_[i]);
    frameBuffers_[i] = nullptr;
  }
  frameBufferCount_ = 0;
  thresholdInput_ = thresholdOutput_ = horizontalOutput_ = verticalOutput_ = firstHalving_ = -1;
  context_ = nullptr;
}

void PostEffect_Glow::setConfig(const Config& config) {
  Settings& s = settings;
  // The table's settings come from its package: a value that is not a
  // number leaves the setting as it is.
  config.egetl("originalAmount", s.originalAmount);
  config.egetl("gamma", s.gamma);
  config.egetl("brightness", s.brightness);
  config.egetl("contrast", s.contrast);
  config.egetl("tintRed", s.tintRed);
  config.egetl("tintGreen", s.tintGreen);
  config.egetl("tintBlue", s.tintBlue);
  config.egetl("saturation", s.saturation);
  config.egetl("glowBlurRadius", s.glowBlurRadius);
  config.egetl("glowThreshold", s.glowThreshold);
  config.egetl("glowAmount", s.glowAmount);
  config.egetl("zThreshold", s.zThreshold);
  // Type and factor are read into copies so an invalid value can be dropped and a change detected.
  std::int32_t newType = type_;
  std::int32_t newDownScale = downScale_;
  config.egetl("type", newType);
  config.egetl("glowDownScale", newDownScale);
  // A factor of 0 would divide by zero and one above maxDownScale run out
  // of slots; an unknown type has no program: both are ignored.
  if (newType < Type_Glow || newType > Type_DepthGlow3) newType = type_;
  if (newDownScale < 1 || newDownScale > maxDownScale) newDownScale = downScale_;
  // Only an initialized effect whose type or factor changed is rebuilt, on the same context and
  // size.
  if (isInitialized() && (newType != type_ || newDownScale != downScale_)) {
    // initialize() lets go of the old buffers and filters itself.
    if (!initialize(*context_, width_, height_, newDownScale, static_cast<Type>(newType), ownSource_)) {
      JY_LOG(log_jy, logError, "The glow could not be rebuilt for type %n and down-scale %n", newType,
             newDownScale);
    }
  }
  type_ = static_cast<Type>(newType);
  downScale_ = newDownScale;
}

// Targets the whole buffer: the viewport is its size and the filter covers the unit rectangle.
void PostEffect_Glow::drawInto_(Graphics& graphics, std::int32_t index, RenderTargetFilter& f) {
  FrameBuffer& target = *frameBuffers_[index];
  context_->setFrameBuffer(target);
  graphics.setViewport(0, 0, target.width(), target.height());
  f.filter(graphics, 0.0f, 0.0f, 1.0f, 1.0f);
}

void PostEffect_Glow::calculate(Graphics& graphics, const ClipPlanes* cameraPlanes, PlaneTexture& source,
                                PlaneTexture*) {
  // The depth range stays from the last call given camera planes; apply uses it for the depth
  // types.
  if (cameraPlanes != nullptr) {
    near_ = cameraPlanes->nearZ;
    far_ = cameraPlanes->farZ;
  }
  if (!isInitialized()) return;
  // Each pass sets its own viewport; the caller's is put back at the end.
  const Graphics::Viewport remembered = graphics.viewport();

  RenderTargetFilter& downSample = filter(kDownSample);
  Texture* input = &source;
  // Each halving buffer is drawn from the previous one, starting at the source: for d 8, source to
  // 1/2 to 1/4, and the draw below into c gives 1/8.
  if (firstHalving_ >= 0) {
    for (std::int32_t i = firstHalving_; i < frameBufferCount_; ++i) {
      downSample.program.setParameterw("TextureSampler", *input);
      drawInto_(graphics, i, downSample);
      input = &frameBuffers_[i]->colorTexture();
    }
  }
  if (!downSample.empty()) downSample.program.setParameterw("TextureSampler", *input);
  drawInto_(graphics, horizontalOutput_, downSample);

  if (thresholdInput_ != -1) {
    RenderTargetFilter& threshold = filter(kThreshold);
    PlaneTexture& from = thresholdInput_ == 0 ? source : frameBuffers_[thresholdInput_]->colorTexture();
    threshold.program.setParameterw("TextureSampler", from);
    context_->setFrameBuffer(*frameBuffers_[thresholdOutput_]);
    graphics.setViewport(0, 0, from.width, from.height);
    // The strong glow halves the threshold, e.g. 0.8 becomes 0.4.
    lastThreshold_ = type_ == Type_GlowStrong ? settings.glowThreshold * 0.5f : settings.glowThreshold;
    threshold.program.setParameterw("threshold", lastThreshold_);
    threshold.filter(graphics, 0.0f, 0.0f, 1.0f, 1.0f);

    // The sigma is set from glowBlurRadius each frame, so a new radius takes effect without a
    // rebuild.
    setGaussianBlurSigma_s15tap(filter(kBlurHorizontal), settings.glowBlurRadius, 1.0f);
    drawInto_(graphics, horizontalOutput_, filter(kBlurHorizontal));
    setGaussianBlurSigma_s15tap(filter(kBlurVertical), settings.glowBlurRadius, 1.0f);
    drawInto_(graphics, verticalOutput_, filter(kBlurVertical));
  }
  graphics.setViewport(remembered.x, remembered.y, remembered.width, remembered.height);
}

void PostEffect_Glow::apply(Graphics& graphics, PlaneTexture& source, PlaneTexture* depth, std::int32_t width,
                            std::int32_t height) {
  if (!isInitialized()) return;
  graphics.setViewport(0, 0, width, height);
  const Settings& s = settings;
  const float inverseGamma = 1.0f / s.gamma;
  // For Type_Glow, with originalAmount, gamma and saturation all 1 the one-amount combine runs;
  // otherwise the four-parameter one, given gamma 1 when only saturation differs.
  int chosen = kCombine;
  ShaderProgram& combine4 = filter(kCombine).program;
  switch (type_) {
    case Type_Glow:
      if (s.originalAmount != 1.0f || s.gamma != 1.0f) {
        combine4.setParameterw("parameters", s.glowAmount, s.originalAmount, inverseGamma, s.saturation);
      } else if (s.saturation != 1.0f) {
        combine4.setParameterw("parameters", s.glowAmount, s.originalAmount, 1.0f, s.saturation);
      } else {
        chosen = kCombineOneAmount;
        filter(kCombineOneAmount).program.setParameterw("parameter", s.glowAmount);
      }
      break;
    case Type_GlowStrong:
      // Twice the amounts: a glowAmount of 0.5 is sent as 1.0.
      combine4.setParameterw("parameters", 2.0f * s.glowAmount, 2.0f * s.originalAmount, inverseGamma,
                             s.saturation);
      break;
    case Type_DepthGlow2:
    case Type_DepthGlow3: {
      combine4.setParameterw("parameters0", s.glowAmount, s.originalAmount, inverseGamma, s.saturation);
      // Without a camera's depth range there is no depth to compare.
      const float span = near_ - far_;
      if (span != 0.0f) {
        combine4.setParameterw("parameters1", far_ / span, near_ / span, s.zThreshold, 0.0f);
      } else {
        combine4.setParameterw("parameters1", 1.0f, 0.0f, s.zThreshold, 0.0f);
      }
      combine4.setParameterw("parameters2", s.contrast * s.tintRed, s.contrast * s.tintGreen,
                             s.contrast * s.tintBlue, s.brightness);
      // One output texel in the first and last components, e.g. 1/1280 and 1/720.
      combine4.setParameterw("parameters3", 1.0f / static_cast<float>(std::max(width, 1)), 0.0f, 0.0f,
                             1.0f / static_cast<float>(std::max(height, 1)));
      if (depth != nullptr) {
        combine4.setParameterw("DepthTextureSampler", *depth);
      } else {
        // With no depth texture, texture 0 is bound to the depth sampler.
        combine4.setTextureParameterw("DepthTextureSampler", GL_TEXTURE_2D, 0);
      }
      break;
    }
  }
  ShaderProgram& combine = filter(chosen).program;
  combine.setParameterw("OrigTextureSampler", source);
  // The glow is the vertical blur's output in slot c + 1.
  combine.setParameterw("GlowTextureSampler", frameBuffers_[verticalOutput_]->colorTexture());
  combine.setLinearFilterw("GlowTextureSampler");
  combine.setClampWrapw("OrigTextureSampler");
  combine.setClampWrapw("GlowTextureSampler");
  static const char* const userNames[kUserTextures] = {"userTexture0", "userTexture1", "userTexture2",
                                                       "userTexture3", "userTexture4", "userTexture5",
                                                       "userTexture6", "userTexture7"};
  for (int i = 0; i < kUserTextures; ++i) {
    // Only user textures that are set are bound; the others keep what the program had.
    if (userTextures[i] != nullptr) combine.setParameterw(userNames[i], *userTextures[i]);
  }
  filter(chosen).filter(graphics, 0.0f, 0.0f, 1.0f, 1.0f);
  lastCombine_ = chosen;
}

}  // namespace Jy
