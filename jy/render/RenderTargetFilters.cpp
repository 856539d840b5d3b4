/*
 * Implements full-screen filters and the filter sets that own them, plus builders that append
 * common filters and set their uniforms. A set is initialised first, which compiles the shared
 * vertex shader; add() then links each new fragment shader with it. draw() sends a four-vertex
 * strip from client memory through attributes 0 and 2, and leaves depth test, culling and the
 * attribute arrays off. Blur weights and offsets are uniforms that the caller sets after building
 * the filter.
 */
#include "jy/render/RenderTargetFilters.h"

#include <cmath>

#include "jy/base/Fatal.h"
#include "jy/render/GlApi.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/ShaderCode.h"

namespace Jy {

namespace {

constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kTexCoordAttribute = 2;
// Bits 0 and 2 set, mask 5: the two attribute arrays the quad feeds.
constexpr std::uint32_t kFilterArrays = 1u << kPositionAttribute | 1u << kTexCoordAttribute;

}  // namespace

void RenderTargetFilter::filter(Graphics& graphics, float x, float y, float width, float height) {
  // The texture coordinates equal the rectangle, so each pixel samples its own position in the
  // source.
  draw(graphics, x, y, width, height, x, y, x + width, y + height, false);
}

void RenderTargetFilter::draw(Graphics&, float x, float y, float width, float height, float u0, float v0,
                              float u1, float v1, bool blend) {
  // An empty filter has no program, so nothing is bound or drawn and no GL state is changed.
  if (empty()) return;
  program.begin();
  const float x1 = x + width;
  // With x = 0.25 and width 0.5 the quad spans clip x -0.5 to 0.5.
  const float y1 = y + height;
  // Triangle-strip order; position (2 t - 1) then the texture coordinate.
  const float quad[16] = {2 * x - 1, 2 * y - 1,  u0, v0, 2 * x1 - 1, 2 * y - 1,  u1, v0,
                          2 * x - 1, 2 * y1 - 1, u0, v1, 2 * x1 - 1, 2 * y1 - 1, u1, v1};
  GraphicsContext& c = *context;
  c.setDepthTest(false);
  c.setBlending(blend);
  c.setFaceCulling_(FaceCulling::none);
  // The vertices live in client memory.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // The 16-byte stride is four floats per vertex; the texture coordinate starts two floats in.
  glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, 16, quad);
  glVertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, 16, quad + 2);
  c.setVertexAttribArrayEnable(kFilterArrays);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // The arrays point into the local quad, which dies on return, so they are switched off before
  // leaving.
  c.setVertexAttribArrayEnable(0);
  program.end();
}

void RenderTargetFilters::initialize(GraphicsContext& context) {
  // Re-initialising first deletes any filters and shaders already built.
  destroy();
  context_ = &context;
  vertexShader_.create(context, ShaderCode::render_target_filter_vp, ShaderCode::render_target_filter_vp_size,
                       "main");
}

RenderTargetFilter& RenderTargetFilters::append_() {
  if (context_ == nullptr) JY_FATAL("render target filter added before initialize");
  if (count_ == kMaxFilters) JY_FATAL("more than 16 render target filters in one set");
  // Slots are reused in order; count_ only goes back to zero in destroy().
  RenderTargetFilter& filter = filters_[count_++];
  filter.context = context_;
  return filter;
}

RenderTargetFilter& RenderTargetFilters::add(const unsigned char* source, int length, const char* entry) {
  RenderTargetFilter& filter = append_();
  // A non-null owner marks the filter as built from a program.
  filter.owner = this;
  filter.fragmentShader.create(*context_, source, length, entry);
  filter.program.create(vertexShader_, filter.fragmentShader);
  return filter;
}

RenderTargetFilter& RenderTargetFilters::addEmpty() {
  RenderTargetFilter& filter = append_();
  filter.owner = nullptr;
  return filter;
}

void RenderTargetFilters::destroy() {
  // Without a shared vertex shader there is nothing to delete, so the filters are not visited.
  if (vertexShader_.name() == 0) return;
  for (std::int32_t i = 0; i < count_; ++i) {
    RenderTargetFilter& filter = filters_[i];
    // The program lets go of the shaders it was linked from (the shared one
    // included, which GL keeps until its last program goes).
    filter.program.destroy();
    filter.vertexShader.destroy();
    filter.fragmentShader.destroy();
    filter.context = nullptr;
    filter.owner = nullptr;
  }
  vertexShader_.destroy();
  count_ = 0;
}

RenderTargetFilter& addEmpty(RenderTargetFilters& filters) { return filters.addEmpty(); }

RenderTargetFilter& addNone(RenderTargetFilters& filters) {
  return filters.add(ShaderCode::render_target_filter_none_fp, ShaderCode::render_target_filter_none_fp_size,
                     "main");
}

RenderTargetFilter& addBoxFilter_2x2(RenderTargetFilters& filters, float dx, float dy) {
  RenderTargetFilter& filter = filters.add(ShaderCode::render_target_filter_uni4_fp,
                                           ShaderCode::render_target_filter_uni4_fp_size, "main");
  filter.program.setParameterw("delta0", -dx, -dy, dx, -dy);
  filter.program.setParameterw("delta1", -dx, dy, dx, dy);
  return filter;
}

RenderTargetFilter& addBoxFilter_4x4(RenderTargetFilters& filters, float dx, float dy) {
  // Its own vertex shader computes the sixteen sample positions.
  RenderTargetFilter& filter = filters.addEmpty();
  GraphicsContext& context = *filters.context();
  // addEmpty() leaves the owner null; setting it here marks the filter as holding a real program.
  filter.owner = &filters;
  filter.vertexShader.create(context, ShaderCode::render_target_filter_uni16_2_vp,
                             ShaderCode::render_target_filter_uni16_2_vp_size, "main");
  filter.fragmentShader.create(context, ShaderCode::render_target_filter_uni16_2_fp,
                               ShaderCode::render_target_filter_uni16_2_fp_size, "main");
  filter.program.create(filter.vertexShader, filter.fragmentShader);
  // With dx = 1/256 the horizontal offsets are plus or minus 1/256 and 3/256; each delta uniform
  // packs two of the sixteen positions.
  const float x1 = dx, x3 = 3 * dx, y1 = dy, y3 = 3 * dy;
  ShaderProgram& p = filter.program;
  p.setParameterw("delta0", -x3, -y3, -x1, -y3);
  p.setParameterw("delta1", x3, -y3, x1, -y3);
  p.setParameterw("delta2", -x3, -y1, -x1, -y1);
  p.setParameterw("delta3", x3, -y1, x1, -y1);
  p.setParameterw("delta4", -x3, y1, -x1, y1);
  p.setParameterw("delta5", x3, y1, x1, y1);
  p.setParameterw("delta6", -x3, y3, -x1, y3);
  p.setParameterw("delta7", x3, y3, x1, y3);
  return filter;
}

RenderTargetFilter& addGaussianBlur_sep15x15(RenderTargetFilters& filters) {
  RenderTargetFilter& first = filters.add(ShaderCode::render_target_filter_s15tap_fp,
                                          ShaderCode::render_target_filter_s15tap_fp_size, "main");
  // The second filter is compiled from the same source and differs from the first only by the
  // deltas the caller sets on it later; it sits at the index after the returned one.
  filters.add(ShaderCode::render_target_filter_s15tap_fp, ShaderCode::render_target_filter_s15tap_fp_size,
              "main");
  return first;
}

namespace {

void setBlurDeltas(RenderTargetFilter& filter, float d, bool horizontal) {
  for (int i = 0; i < 4; ++i) {
    static const char* const names[] = {"delta0", "delta1", "delta2", "delta3"};
    // Uniform i packs the taps 2i+1 and 2i+2; with d = 0.01 horizontally, delta0 is (0.01, 0,
    // 0.02, 0).
    const float a = static_cast<float>(2 * i + 1) * d;
    const float b = static_cast<float>(2 * i + 2) * d;
    if (horizontal) {
      filter.program.setParameterw(names[i], a, 0.0f, b, 0.0f);
    } else {
      filter.program.setParameterw(names[i], 0.0f, a, 0.0f, b);
    }
  }
}

}  // namespace

void setBlurHorizontalDeltas_s15tap(RenderTargetFilter& filter, float d) { setBlurDeltas(filter, d, true); }

void setBlurVerticalDeltas_s15tap(RenderTargetFilter& filter, float d) { setBlurDeltas(filter, d, false); }

void setGaussianBlurSigma_s15tap(RenderTargetFilter& filter, float sigma, float amount) {
  // A sigma that is not positive leaves only the centre tap (the table's
  // settings can say 0).
  float g[8] = {1.0f, 0, 0, 0, 0, 0, 0, 0};
  if (sigma > 0.0f) {
    const float k = 1.0f / (sigma * sigma);
    // g[i] = exp(-i^2 / (2 sigma^2)); for sigma 1, g[1] is about 0.607 and g[2] about 0.135.
    for (int i = 1; i <= 7; ++i) g[i] = std::exp(-static_cast<float>(i * i) * k * 0.5f);
  }
  float sum = 1.0f;
  // Each off-centre weight serves a tap on both sides, hence the factor 2; sigma 1 gives a sum of
  // about 2.507.
  for (int i = 1; i <= 7; ++i) sum += 2.0f * g[i];
  // Scaling by amount / sum makes all 15 weights total the amount; sigma 1 and amount 1 give a
  // centre weight of about 0.399, while sigma 0 gives the centre the whole amount.
  const float n = amount / sum;
  filter.program.setParameterw("weights0", n, n * g[1], n * g[2], n * g[3]);
  filter.program.setParameterw("weights1", n * g[4], n * g[5], n * g[6], n * g[7]);
}

}  // namespace Jy
