#include "jy/render/PostEffectGlow.h"

#include "jy/render/GlApi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/core/Config.h"
#include "jy/core/Log.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"

namespace Jy {

namespace {

constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kTexCoordAttribute = 2;

// Every filter shares this vertex program: the quad's corners come as
// fractions of the target mapped to clip space, with the same fractions as
// texture coordinates.
const char* const kFilterVertex = R"(
attribute vec2 pos;
attribute vec2 tex;
varying mediump vec2 o_tex;
void main() {
  gl_Position = vec4(pos, 0.0, 1.0);
  o_tex = tex;
}
)";

const char* const kCopyFragment = R"(
precision mediump float;
uniform sampler2D TextureSampler;
varying mediump vec2 o_tex;
void main() {
  gl_FragColor = texture2D(TextureSampler, o_tex);
}
)";

// What lies above the threshold, stretched back to the full range; the
// target clamps below 0. The divisor keeps a threshold of 1 finite.
const char* const kThresholdFragment = R"(
precision mediump float;
uniform sampler2D TextureSampler;
uniform float threshold;
varying mediump vec2 o_tex;
void main() {
  gl_FragColor = (texture2D(TextureSampler, o_tex) - threshold) / max(1.0 - threshold, 1.0 / 255.0);
}
)";

const char* const kBlur15Fragment = R"(
precision mediump float;
uniform sampler2D TextureSampler;
uniform vec4 delta0;
uniform vec4 delta1;
uniform vec4 delta2;
uniform vec4 delta3;
uniform vec4 weights0;
uniform vec4 weights1;
varying mediump vec2 o_tex;
vec4 tap(vec2 offset) {
  return texture2D(TextureSampler, o_tex + offset) + texture2D(TextureSampler, o_tex - offset);
}
void main() {
  gl_FragColor = texture2D(TextureSampler, o_tex) * weights0.x
      + tap(delta0.xy) * weights0.y + tap(delta0.zw) * weights0.z
      + tap(delta1.xy) * weights0.w + tap(delta1.zw) * weights1.x
      + tap(delta2.xy) * weights1.y + tap(delta2.zw) * weights1.z
      + tap(delta3.xy) * weights1.w;
}
)";

const char* const kCombineTwoAmountsFragment = R"(
precision mediump float;
uniform sampler2D OrigTextureSampler;
uniform sampler2D GlowTextureSampler;
uniform vec4 parameters;
varying mediump vec2 o_tex;
void main() {
  vec3 glow = texture2D(GlowTextureSampler, o_tex).rgb;
  vec3 original = texture2D(OrigTextureSampler, o_tex).rgb;
  gl_FragColor = vec4(glow * parameters.x + original * parameters.y, 1.0);
}
)";

const char* const kCombineOneAmountFragment = R"(
precision mediump float;
uniform sampler2D OrigTextureSampler;
uniform sampler2D GlowTextureSampler;
uniform float parameter;
varying mediump vec2 o_tex;
void main() {
  vec3 glow = texture2D(GlowTextureSampler, o_tex).rgb;
  vec3 original = texture2D(OrigTextureSampler, o_tex).rgb;
  gl_FragColor = vec4(glow * parameter + original, 1.0);
}
)";

// The depth variants: the combined image is darkened where the linear depth
// bends sharply between neighbouring samples (EDGE_TEST compares the second
// difference with the threshold), then contrast and tint, brightness, a
// saturation blend towards the luminance and the gamma are applied.
const char* const kCombineDepthFragment = R"(
precision mediump float;
uniform sampler2D OrigTextureSampler;
uniform sampler2D GlowTextureSampler;
uniform sampler2D DepthTextureSampler;
uniform vec4 parameters0;
uniform vec4 parameters1;
uniform vec4 parameters2;
uniform vec4 parameters3;
varying mediump vec2 o_tex;
float linearDepth(vec2 at) {
  return parameters1.y / (texture2D(DepthTextureSampler, at).r + parameters1.x);
}
void main() {
  float centre = 2.0 * linearDepth(o_tex);
  float across = linearDepth(o_tex - parameters3.xy) + linearDepth(o_tex + parameters3.xy) - centre;
  float down = linearDepth(o_tex - parameters3.zw) + linearDepth(o_tex + parameters3.zw) - centre;
  float bend = EDGE_TEST(across + down);
  vec3 colour = texture2D(GlowTextureSampler, o_tex).rgb * parameters0.x
      + texture2D(OrigTextureSampler, o_tex).rgb * parameters0.y;
  if (bend > parameters1.z) colour *= 0.5;
  colour = colour * parameters2.xyz + parameters2.w;
  float luminance = dot(colour, vec3(0.299, 0.587, 0.114));
  colour = mix(vec3(luminance), colour, parameters0.w);
  gl_FragColor = vec4(pow(max(colour, 0.0), vec3(parameters0.z)), 1.0);
}
)";

GLuint compile(GLenum kind, const char* const* sources, GLsizei count) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, count, sources, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
    JY_LOG(log_jy, logError, "Glow filter shader does not compile: %n", static_cast<const char*>(log));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// One full-screen filter: a program over the shared vertex program with its
// uniforms and texture inputs. An empty filter has no program and draws
// nothing.
class PostEffect_Glow::Filter {
 public:
  static constexpr int maxTextures = 3;

  // Null when the program cannot be built; a null source makes the empty
  // filter.
  static std::unique_ptr<Filter> make(const char* fragment, const char* prelude = "") {
    std::unique_ptr<Filter> filter(new Filter);
    if (fragment == nullptr) return filter;
    const GLuint vertexShader = compile(GL_VERTEX_SHADER, &kFilterVertex, 1);
    const char* const fragmentSources[] = {prelude, fragment};
    const GLuint fragmentShader = compile(GL_FRAGMENT_SHADER, fragmentSources, 2);
    if (vertexShader == 0 || fragmentShader == 0) {
      if (vertexShader != 0) glDeleteShader(vertexShader);
      if (fragmentShader != 0) glDeleteShader(fragmentShader);
      return nullptr;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glBindAttribLocation(program, kPositionAttribute, "pos");
    glBindAttribLocation(program, kTexCoordAttribute, "tex");
    glLinkProgram(program);
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
      JY_LOG(log_jy, logError, "Glow filter program does not link");
      glDeleteProgram(program);
      return nullptr;
    }
    filter->program_ = program;
    return filter;
  }

  ~Filter() {
    if (program_ != 0) glDeleteProgram(program_);
  }
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  bool empty() const { return program_ == 0; }

  void setFloat(const char* name, float v) {
    if (empty()) return;
    glUseProgram(program_);
    glUniform1f(glGetUniformLocation(program_, name), v);
  }
  void setVec4(const char* name, float x, float y, float z, float w) {
    if (empty()) return;
    glUseProgram(program_);
    glUniform4f(glGetUniformLocation(program_, name), x, y, z, w);
  }
  // Binds the texture to the named sampler (clamped to its edges), with
  // linear filtering when asked; the sampler's filtering is otherwise left
  // as the texture has it.
  void setTexture(const char* name, unsigned texture, bool linear = false) {
    for (Input& input : inputs_) {
      if (input.name == nullptr || std::strcmp(input.name, name) == 0) {
        input = Input{name, texture, linear};
        return;
      }
    }
    JY_FATAL("too many filter inputs");
  }

  // Draws the whole current target.
  void draw() const {
    if (empty()) return;
    glUseProgram(program_);
    for (int unit = 0; unit < maxTextures; ++unit) {
      const Input& input = inputs_[unit];
      if (input.name == nullptr) continue;
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      glBindTexture(GL_TEXTURE_2D, input.texture);
      if (input.texture != 0) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (input.linear) {
          glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
          glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
      }
      glUniform1i(glGetUniformLocation(program_, input.name), unit);
    }
    glActiveTexture(GL_TEXTURE0);

    // Strip order: (0, 0), (1, 0), (0, 1), (1, 1); position then texture
    // coordinate.
    static const float quad[16] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, 16, quad);
    glVertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, 16, quad + 2);
    glEnableVertexAttribArray(kPositionAttribute);
    glEnableVertexAttribArray(kTexCoordAttribute);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(kPositionAttribute);
    glDisableVertexAttribArray(kTexCoordAttribute);
    glUseProgram(0);
  }

  // The 15-tap blur's offsets: one texel d along one axis, taps 1 to 8.
  void setBlurDeltas(float d, bool horizontal) {
    const auto set = [&](const char* name, float a, float b) {
      if (horizontal) {
        setVec4(name, a, 0.0f, b, 0.0f);
      } else {
        setVec4(name, 0.0f, a, 0.0f, b);
      }
    };
    set("delta0", d, 2 * d);
    set("delta1", 3 * d, 4 * d);
    set("delta2", 5 * d, 6 * d);
    set("delta3", 7 * d, 8 * d);
  }

  // Gaussian weights of the 15 taps; with amount 1 they sum to 1. A sigma
  // that is not positive leaves only the centre tap.
  void setGaussianSigma(float sigma, float amount) {
    float g[8] = {1.0f, 0, 0, 0, 0, 0, 0, 0};
    if (sigma > 0.0f) {
      const float k = 1.0f / (sigma * sigma);
      for (int i = 1; i <= 7; ++i) g[i] = std::exp(-static_cast<float>(i * i) * k * 0.5f);
    }
    float sum = 1.0f;
    for (int i = 1; i <= 7; ++i) sum += 2.0f * g[i];
    const float n = amount / sum;
    setVec4("weights0", n, n * g[1], n * g[2], n * g[3]);
    setVec4("weights1", n * g[4], n * g[5], n * g[6], n * g[7]);
  }

 private:
  struct Input {
    const char* name = nullptr;
    unsigned texture = 0;
    bool linear = false;
  };

  Filter() = default;

  GLuint program_ = 0;
  Input inputs_[maxTextures];
};

// ---------------------------------------------------------------- PostEffect_Glow

PostEffect_Glow::PostEffect_Glow() = default;

PostEffect_Glow::~PostEffect_Glow() { destroy(); }

unsigned PostEffect_Glow::glowTexture() const {
  const FrameBuffer* buffer = frameBuffer(verticalOutput_);
  return buffer != nullptr ? buffer->colourTexture() : 0;
}

bool PostEffect_Glow::addFrameBuffer_(std::int32_t width, std::int32_t height) {
  if (frameBufferCount_ >= maxFrameBuffers) JY_FATAL("glow frame buffer slots exhausted");
  // A tiny image still gets one texel per reduced buffer.
  FrameBuffer* buffer = context_->addFrameBuffer(std::max(width, 1), std::max(height, 1));
  if (buffer == nullptr) return false;
  frameBuffers_[frameBufferCount_++] = buffer;
  return true;
}

bool PostEffect_Glow::initialize(GraphicsContext& context, std::int32_t width, std::int32_t height,
                                 std::int32_t downScale, Type type, OwnSource ownSource) {
  if (type < Type_Glow || type > Type_DepthGlow3) JY_FATAL("glow type outside 0 to 3");
  if (downScale < 1 || downScale > maxDownScale) JY_FATAL("glow down-scale factor outside its range");
  destroy();
  context_ = &context;
  width_ = width;
  height_ = height;
  downScale_ = downScale;
  type_ = type;
  ownSource_ = ownSource;
  if (!build_()) {
    destroy();
    return false;
  }
  return true;
}

bool PostEffect_Glow::build_() {
  const std::int32_t d = downScale_;
  if (ownSource_ == OwnSource_Yes) {
    if (!addFrameBuffer_(width_, height_)) return false;
  } else {
    frameBuffers_[frameBufferCount_++] = nullptr;
  }
  const std::int32_t c = frameBufferCount_;
  thresholdInput_ = d > 1 ? c : 0;
  thresholdOutput_ = c + 1;
  horizontalOutput_ = c;
  verticalOutput_ = c + 1;
  firstHalving_ = -1;
  for (int i = 0; i < 2; ++i) {
    if (!addFrameBuffer_(width_ / d, height_ / d)) return false;
  }

  if (d > 2) {
    filters_[0] = Filter::make(kCopyFragment);
    firstHalving_ = frameBufferCount_;
    for (std::int32_t e = 2; e < d; e *= 2) {
      if (!addFrameBuffer_(width_ / e, height_ / e)) return false;
    }
  } else {
    filters_[0] = Filter::make(d == 1 ? nullptr : kCopyFragment);
  }
  if (filters_[0] == nullptr) return false;
  filters_[0]->setTexture("TextureSampler", 0, true);

  filters_[1] = Filter::make(kThresholdFragment);
  filters_[2] = Filter::make(kBlur15Fragment);
  filters_[3] = Filter::make(kBlur15Fragment);
  if (filters_[1] == nullptr || filters_[2] == nullptr || filters_[3] == nullptr) return false;
  filters_[2]->setBlurDeltas(static_cast<float>(d) / static_cast<float>(std::max(width_, 1)), true);
  filters_[3]->setBlurDeltas(static_cast<float>(d) / static_cast<float>(std::max(height_, 1)), false);
  filters_[2]->setTexture("TextureSampler", frameBuffers_[thresholdOutput_]->colourTexture());
  filters_[3]->setTexture("TextureSampler", frameBuffers_[horizontalOutput_]->colourTexture());

  switch (type_) {
    case Type_Glow:
    case Type_GlowStrong:
      filters_[4] = Filter::make(kCombineTwoAmountsFragment);
      filters_[5] = Filter::make(kCombineOneAmountFragment);
      break;
    case Type_DepthGlow2:
      filters_[4] = Filter::make(kCombineDepthFragment, "#define EDGE_TEST(x) abs(x)\n");
      filters_[5] = Filter::make(nullptr);
      break;
    case Type_DepthGlow3:
      filters_[4] = Filter::make(kCombineDepthFragment, "#define EDGE_TEST(x) (x)\n");
      filters_[5] = Filter::make(nullptr);
      break;
  }
  return filters_[4] != nullptr && filters_[5] != nullptr;
}

void PostEffect_Glow::destroyFilters_() {
  for (std::unique_ptr<Filter>& filter : filters_) filter.reset();
}

void PostEffect_Glow::destroy() {
  destroyFilters_();
  for (std::int32_t i = 0; i < frameBufferCount_; ++i) {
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
  std::int32_t newType = type_;
  std::int32_t newDownScale = downScale_;
  config.egetl("type", newType);
  config.egetl("glowDownScale", newDownScale);
  if (newType < Type_Glow || newType > Type_DepthGlow3) newType = type_;
  if (newDownScale < 1 || newDownScale > maxDownScale) newDownScale = downScale_;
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

void PostEffect_Glow::calculate_(Graphics& graphics, unsigned sourceTexture, std::int32_t sourceWidth,
                                 std::int32_t sourceHeight) {
  if (!isInitialized()) return;
  const Graphics::Viewport remembered = graphics.viewport();
  GraphicsContext& context = *context_;
  const auto drawInto = [&](std::int32_t index, Filter& filter) {
    FrameBuffer& target = *frameBuffers_[index];
    context.setFrameBuffer(target);
    graphics.setViewport(0, 0, target.width(), target.height());
    filter.draw();
  };

  Filter& downSample = *filters_[0];
  const std::int32_t reduced = horizontalOutput_;
  if (firstHalving_ >= 0) {
    unsigned input = sourceTexture;
    for (std::int32_t i = firstHalving_; i < frameBufferCount_; ++i) {
      downSample.setTexture("TextureSampler", input, true);
      drawInto(i, downSample);
      input = frameBuffers_[i]->colourTexture();
    }
    downSample.setTexture("TextureSampler", input, true);
    drawInto(reduced, downSample);
  } else {
    downSample.setTexture("TextureSampler", sourceTexture, true);
    drawInto(reduced, downSample);
  }

  if (thresholdInput_ != -1) {
    Filter& threshold = *filters_[1];
    const FrameBuffer* input = thresholdInput_ == 0 ? nullptr : frameBuffers_[thresholdInput_];
    threshold.setTexture("TextureSampler", input != nullptr ? input->colourTexture() : sourceTexture);
    context.setFrameBuffer(*frameBuffers_[thresholdOutput_]);
    graphics.setViewport(0, 0, input != nullptr ? input->width() : sourceWidth,
                         input != nullptr ? input->height() : sourceHeight);
    lastThreshold_ = type_ == Type_GlowStrong ? settings.glowThreshold * 0.5f : settings.glowThreshold;
    threshold.setFloat("threshold", lastThreshold_);
    threshold.draw();

    filters_[2]->setGaussianSigma(settings.glowBlurRadius, 1.0f);
    drawInto(horizontalOutput_, *filters_[2]);
    filters_[3]->setGaussianSigma(settings.glowBlurRadius, 1.0f);
    drawInto(verticalOutput_, *filters_[3]);
  }
  graphics.setViewport(remembered.x, remembered.y, remembered.width, remembered.height);
  // The filters bind programs and textures themselves.
  context.syncCachedStates();
}

void PostEffect_Glow::apply(Graphics& graphics, unsigned sourceTexture, unsigned depthTexture,
                            std::int32_t width, std::int32_t height) {
  if (!isInitialized()) return;
  graphics.setViewport(0, 0, width, height);
  const Settings& s = settings;
  const float inverseGamma = 1.0f / s.gamma;
  int chosen = 4;
  switch (type_) {
    case Type_Glow:
      if (s.originalAmount != 1.0f || s.gamma != 1.0f) {
        filters_[4]->setVec4("parameters", s.glowAmount, s.originalAmount, inverseGamma, s.saturation);
      } else if (s.saturation != 1.0f) {
        filters_[4]->setVec4("parameters", s.glowAmount, s.originalAmount, 1.0f, s.saturation);
      } else {
        chosen = 5;
        filters_[5]->setFloat("parameter", s.glowAmount);
      }
      break;
    case Type_GlowStrong:
      filters_[4]->setVec4("parameters", 2.0f * s.glowAmount, 2.0f * s.originalAmount, inverseGamma,
                           s.saturation);
      break;
    case Type_DepthGlow2:
    case Type_DepthGlow3: {
      Filter& f = *filters_[4];
      f.setVec4("parameters0", s.glowAmount, s.originalAmount, inverseGamma, s.saturation);
      // Without a camera's depth range there is no depth to compare.
      const float span = near_ - far_;
      if (span != 0.0f) {
        f.setVec4("parameters1", far_ / span, near_ / span, s.zThreshold, 0.0f);
      } else {
        f.setVec4("parameters1", 1.0f, 0.0f, s.zThreshold, 0.0f);
      }
      f.setVec4("parameters2", s.contrast * s.tintRed, s.contrast * s.tintGreen, s.contrast * s.tintBlue,
                s.brightness);
      f.setVec4("parameters3", 1.0f / static_cast<float>(std::max(width, 1)), 0.0f, 0.0f,
                1.0f / static_cast<float>(std::max(height, 1)));
      f.setTexture("DepthTextureSampler", depthTexture);
      break;
    }
  }
  Filter& combine = *filters_[chosen];
  combine.setTexture("OrigTextureSampler", sourceTexture);
  combine.setTexture("GlowTextureSampler", glowTexture(), true);
  combine.draw();
  lastCombine_ = chosen;
  context_->syncCachedStates();
}

}  // namespace Jy
