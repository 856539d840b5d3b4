#pragma once

#include <cstdint>

#include "jy/render/ShaderProgram.h"

namespace Jy {

class Graphics;
class GraphicsContext;
class RenderTargetFilters;

// One full-screen filter: draws a quad into the current render target with
// its program, whose uniforms and textures it stores (ShaderProgram). An
// empty filter has no program and draws nothing.
class RenderTargetFilter {
 public:
  RenderTargetFilter() = default;
  RenderTargetFilter(const RenderTargetFilter&) = delete;
  RenderTargetFilter& operator=(const RenderTargetFilter&) = delete;

  // Draws the rectangle (x, y, width, height), in fractions of the target
  // with the origin at the bottom left; the same values are the texture
  // coordinates. Depth test, blending and culling are off afterwards and no
  // vertex attribute array is enabled, GL and the context's cache alike.
  void filter(Graphics& graphics, float x, float y, float width, float height);
  // The same rectangle showing the texture coordinates (u0, v0) at its
  // bottom left to (u1, v1) at its top right. With `blend` the context's
  // blending is left on with the function the caller set; otherwise it is
  // off, as after filter().
  void draw(Graphics& graphics, float x, float y, float width, float height, float u0, float v0, float u1,
            float v1, bool blend);

  bool empty() const { return program.program() == 0; }

  GraphicsContext* context = nullptr;
  // Null for an empty filter.
  RenderTargetFilters* owner = nullptr;
  // Only the 4 x 4 box filter has a vertex shader of its own.
  VertexShaderProgram vertexShader;
  FragmentShaderProgram fragmentShader;
  ShaderProgram program;
};

// A small set of full-screen filters sharing one vertex shader. Filters are
// appended and only removed all at once. Main thread, context current.
class RenderTargetFilters {
 public:
  static constexpr std::int32_t kMaxFilters = 16;

  RenderTargetFilters() = default;
  ~RenderTargetFilters() { destroy(); }
  RenderTargetFilters(const RenderTargetFilters&) = delete;
  RenderTargetFilters& operator=(const RenderTargetFilters&) = delete;

  // Compiles the shared vertex shader on the context.
  void initialize(GraphicsContext& context);
  // Appends a filter whose fragment program is compiled from the source and
  // linked with the shared vertex shader. A 17th filter, or a source that
  // does not compile, stops the program (the sources are the engine's own).
  RenderTargetFilter& add(const unsigned char* source, int length, const char* entry);
  // Appends an empty filter.
  RenderTargetFilter& addEmpty();
  // Deletes every filter's program and shaders and the shared vertex shader.
  void destroy();

  GraphicsContext* context() const { return context_; }
  const VertexShaderProgram& vertexShader() const { return vertexShader_; }
  std::int32_t count() const { return count_; }
  RenderTargetFilter& filter(std::int32_t i) { return filters_[i]; }

 protected:
  RenderTargetFilter& append_();

  GraphicsContext* context_ = nullptr;
  VertexShaderProgram vertexShader_;
  RenderTargetFilter filters_[kMaxFilters];
  std::int32_t count_ = 0;
};

// The filter builders: each appends a filter (the Gaussian builder two).
RenderTargetFilter& addEmpty(RenderTargetFilters& filters);
// Copy of "TextureSampler".
RenderTargetFilter& addNone(RenderTargetFilters& filters);
// Average of the four samples at (+-dx, +-dy).
RenderTargetFilter& addBoxFilter_2x2(RenderTargetFilters& filters, float dx, float dy);
// Average of the sixteen samples at (+-dx or +-3dx, +-dy or +-3dy).
RenderTargetFilter& addBoxFilter_4x4(RenderTargetFilters& filters, float dx, float dy);
// Two 15-tap blur filters (horizontal and vertical once their deltas are
// set); returns the first.
RenderTargetFilter& addGaussianBlur_sep15x15(RenderTargetFilters& filters);
// Taps k = 1 to 8 at k * d along one axis.
void setBlurHorizontalDeltas_s15tap(RenderTargetFilter& filter, float d);
void setBlurVerticalDeltas_s15tap(RenderTargetFilter& filter, float d);
// Gaussian weights of the 15 taps for the sigma; they sum to the amount.
void setGaussianBlurSigma_s15tap(RenderTargetFilter& filter, float sigma, float amount);

}  // namespace Jy
