/*
 * Draws HUD rectangles given in display pixels through two filter programs on one context: the
 * engine's texture copy, set to linear filtering and clamping, and a one-colour program. Each draw
 * turns its pixel rectangle into bottom-left fractions of the display, sets its program's
 * parameters, and draws with a BlendByAlpha in scope that restores the blend state afterwards.
 * initialize must run first; until it has, ready() is false and both draws return at once.
 */
#include "menu/HudPlanes.h"

#include <GLES2/gl2.h>

#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/Texture.h"

namespace {

// The one-colour program, beside the engine's texture copy.
constexpr unsigned char kSolidSource[] = R"(
precision mediump float;
uniform vec4 colour;
void main() {
  gl_FragColor = colour;
}
)";
// The name of the sampler uniform in the texture program, used both for its sampling settings and
// for binding the texture.
constexpr const char* kTextureSampler = "TextureSampler";

}  // namespace

void cHudPlanes::initialize(Jy::GraphicsContext& context) {
  // Destroying first lets a second call replace the earlier programs.
  destroy();
  mPrograms.initialize(context);
  mTextured = &Jy::addNone(mPrograms);
  mTextured->program.setLinearFilterw(kTextureSampler);
  mTextured->program.setClampWrapw(kTextureSampler);
  mSolid = &mPrograms.add(kSolidSource, static_cast<int>(sizeof kSolidSource - 1), "main");
}

void cHudPlanes::destroy() {
  mPrograms.destroy();
  mTextured = nullptr;
  mSolid = nullptr;
}

namespace {

// A rectangle of display pixels as fractions of the display, origin at the
// bottom left.
struct Fractions {
  float x, y, width, height;
};

Fractions fractionsOf(const cHudPlanes::Rect& pixels, std::int32_t displayWidth, std::int32_t displayHeight) {
  const auto w = static_cast<float>(displayWidth);
  const auto h = static_cast<float>(displayHeight);
  // The y axis flips from top-down to bottom-up: on a 540 x 960 display, the rectangle {10, 10,
  // 262, 70} becomes about x 0.0185, y (960 - 10 - 70) / 960 = 0.917, width 0.485 and height
  // 0.073.
  return {static_cast<float>(pixels.x) / w, static_cast<float>(displayHeight - pixels.y - pixels.height) / h,
          static_cast<float>(pixels.width) / w, static_cast<float>(pixels.height) / h};
}

// The planes blend their colour by their alpha and leave the frame's own
// alpha as it is (a screenshot stays opaque). The context's cached function
// is put back afterwards.
class BlendByAlpha {
 public:
  explicit BlendByAlpha(Jy::GraphicsContext& context) : context_(context) {
    // Colour blends by the source alpha, while the alpha factors ZERO and ONE keep the
    // destination's alpha unchanged.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  }
  ~BlendByAlpha() {
    // blendFunction holds the source factor in its upper 16 bits and the destination factor in its
    // lower 16; GL is set back to it so that the context's cache matches again.
    glBlendFunc(context_.blendFunction >> 16, context_.blendFunction & 0xFFFFu);
    context_.setBlending(false);
  }
  BlendByAlpha(const BlendByAlpha&) = delete;
  BlendByAlpha& operator=(const BlendByAlpha&) = delete;

 private:
  Jy::GraphicsContext& context_;
};

}  // namespace

void cHudPlanes::drawTexture(Jy::Graphics& graphics, Jy::Texture& texture, std::int32_t textureWidth,
                             std::int32_t textureHeight, const Rect& texels, const Rect& pixels,
                             std::int32_t displayWidth, std::int32_t displayHeight) {
  // Non-positive sizes return here, before any division by them.
  if (!ready() || displayWidth <= 0 || displayHeight <= 0 || textureWidth <= 0 || textureHeight <= 0) return;
  mTextured->program.setParameterw(kTextureSampler, texture);
  const Fractions at = fractionsOf(pixels, displayWidth, displayHeight);
  const auto tw = static_cast<float>(textureWidth);
  const auto th = static_cast<float>(textureHeight);
  // The texture's first row is the rectangle's top.
  const float u0 = static_cast<float>(texels.x) / tw;
  const float u1 = static_cast<float>(texels.x + texels.width) / tw;
  const float top = static_cast<float>(texels.y) / th;
  // With the header's example, a 512 x 128 texture and texels {0, 0, 262, 70}, u runs from 0 to
  // 0.512 and v from 0 at the top to 0.547 at the bottom. Passing bottom before top puts the
  // texture's first row at the top of the rectangle.
  const float bottom = static_cast<float>(texels.y + texels.height) / th;
  // The object lives to the end of the function, so the draw below blends and the state is
  // restored on return.
  const BlendByAlpha blend(*mPrograms.context());
  mTextured->draw(graphics, at.x, at.y, at.width, at.height, u0, bottom, u1, top, true);
}

void cHudPlanes::fill(Jy::Graphics& graphics, const Rect& pixels, const Jy::ColorRgba4f& colour,
                      std::int32_t displayWidth, std::int32_t displayHeight) {
  if (!ready() || displayWidth <= 0 || displayHeight <= 0) return;
  mSolid->program.setParameterw("colour", colour.red, colour.green, colour.blue, colour.alpha);
  const Fractions at = fractionsOf(pixels, displayWidth, displayHeight);
  const BlendByAlpha blend(*mPrograms.context());
  mSolid->draw(graphics, at.x, at.y, at.width, at.height, 0.0f, 0.0f, 1.0f, 1.0f, true);
}
