#include "gui/graphics/GUIDrawCut.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "gui/graphics/GUICoverMath.h"
#include "gui/graphics/GUIKitMaterial.h"
#include "jy/render/EffectStateTables.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/Texture.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/MultiStreamStaticMesh.h"
#include "jy/scene/Renderable.h"

bool cGUIDrawCut::sEnabled = true;

namespace {

using Jy::EffectMaterial;
using Jy::MultiStreamStaticMeshSurface;

// The lines of the GUI kit's effect the cut relies on beside its alpha
// lines: the vertex placed by its world x view x projection and the
// texture read at the vertex's own coordinates.
constexpr std::string_view kPositionLine = "gl_Position = pos * worldViewProjection;";
constexpr std::string_view kTexCoordLine = "o_tex = tex0;";
constexpr std::int32_t kSourceAlphaOver = Jy::GlEnum::srcAlpha << 16 | Jy::GlEnum::oneMinusSrcAlpha;
// Normalised device depths closer than this are not told apart (a 24-bit
// depth buffer keeps steps of about 1e-7).
constexpr float kDepthMargin = 1e-5f;

// A material of the kit's effect whose pass sets nothing but face culling
// and blending: depth tested and written as the scene sets it. The plain
// technique beside the whole one has the same pass states.
const EffectMaterial* kitMaterial(const Jy::Fp::RenderableSurface& surface) {
  Jy::Material* base = surface.material();
  if (base == nullptr || !base->isInstanceOf(EffectMaterial::staticTypeInfo())) return nullptr;
  const auto& material = static_cast<const EffectMaterial&>(*base);
  if (!GUIKitMaterial::hasKitTechniques(material)) return nullptr;
  const EffectMaterial::Technique& technique = material.techniques[GUIKitMaterial::kWholeTechnique];
  if ((technique.flags & 1u) != 0) return nullptr;
  for (const Jy::StateEntry& state : technique.passes[0].compiledStates) {
    if (state.id != Jy::GlState::cullFace && state.id != Jy::GlState::blend && state.id != Jy::GlState::blendFunc)
      return nullptr;
  }
  return GUIKitMaterial::hasLine(material, kPositionLine) ? &material : nullptr;
}

// Whatever lay beneath, the pass's colour is its fragment's: blending off,
// or by the source alpha at alpha 1.
bool overwrites(const EffectMaterial& material) {
  bool blendSet = false;
  bool blending = false;
  std::int32_t function = 0;
  for (const Jy::StateEntry& state : material.techniques[GUIKitMaterial::kWholeTechnique].passes[0].compiledStates) {
    if (state.id == Jy::GlState::blend) {
      blendSet = true;
      blending = state.value != 0;
    } else if (state.id == Jy::GlState::blendFunc) {
      function = state.value;
    }
  }
  return blendSet && (!blending || function == kSourceAlphaOver);
}

// The texture a kit material draws at alpha 1 on every texel it samples
// opaque, or null.
const Jy::PlaneTexture* opaqueDrawnTexture(const EffectMaterial& material, Jy::GraphicsContext& context) {
  using namespace GUIKitMaterial;
  if (!overwrites(material) || !hasLine(material, kTexCoordLine) || !hasKitAlphaLines(material) ||
      !drawnAtTexelAlpha(material))
    return nullptr;
  const auto* sampler = parameterOf(material, "textureSampler", EffectMaterial::typeTexture);
  if (sampler == nullptr || !sampler->texture) return nullptr;
  const auto* texture = dynamic_cast<const Jy::PlaneTexture*>(sampler->texture.get());
  if (texture == nullptr || texture->opaqueMiddles.count == 0 || texture->index < 0 ||
      texture->index >= context.bitmapManager().nBitmaps() || context.bitmapManager().glName(texture->index) == 0)
    return nullptr;
  return texture;
}

// An orthographic world x view x projection: w is the same for every vertex.
bool orthographic(const float* m) { return m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] > 0.0f; }

struct Placed {
  float x = 0.0f;  // window
  float y = 0.0f;
  float z = 0.0f;  // normalised device depth
};

Placed place(const float* m, const Jy::Point3_float& p, const Jy::Graphics::Viewport& viewport) {
  const float w = m[15];
  const float x = (p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12]) / w;
  const float y = (p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13]) / w;
  const float z = (p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]) / w;
  return Placed{static_cast<float>(viewport.x) + (x + 1.0f) * 0.5f * static_cast<float>(viewport.width),
                static_cast<float>(viewport.y) + (y + 1.0f) * 0.5f * static_cast<float>(viewport.height), z};
}

// The static mesh's readable geometry, or null.
const MultiStreamStaticMeshSurface::Geometry* readable(const Jy::Fp::RenderableSurface& surface) {
  const auto* mesh = dynamic_cast<const MultiStreamStaticMeshSurface*>(&surface);
  if (mesh == nullptr) return nullptr;
  const MultiStreamStaticMeshSurface::Geometry* g = mesh->geometry();
  if (g == nullptr || g->freed || g->indexType != MultiStreamStaticMeshSurface::index16 || g->indexCount <= 0 ||
      g->indices.count < g->indexCount * 2)
    return nullptr;
  return g;
}

// The element of the usage (set 0) and its stream, or false.
bool findElement(const MultiStreamStaticMeshSurface::Geometry& g, Jy::VertexElementUsage usage,
                 const Jy::VertexStream*& stream, const Jy::VertexElement*& element) {
  for (std::int32_t s = 0; s < g.streamCount && s < MultiStreamStaticMeshSurface::maxStreams; ++s) {
    for (const Jy::VertexElement& e : g.streams[s].elements) {
      if (e.usage == static_cast<std::uint32_t>(usage) && e.usageIndex == 0) {
        stream = &g.streams[s];
        element = &e;
        return true;
      }
    }
  }
  return false;
}

bool positionOf(const Jy::VertexStream& stream, const Jy::VertexElement& e, std::uint32_t vertex,
                Jy::Point3_float& out) {
  if (e.type != static_cast<std::uint32_t>(Jy::VertexElementType::Float3) &&
      e.type != static_cast<std::uint32_t>(Jy::VertexElementType::Half3))
    return false;
  if (static_cast<std::int64_t>(vertex) >= stream.vertexCount()) return false;
  out = Jy::vertexPosition(stream, e, vertex);
  return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

bool texCoordOf(const Jy::VertexStream& stream, const Jy::VertexElement& e, std::uint32_t vertex, float& u,
                float& v) {
  if (e.type != static_cast<std::uint32_t>(Jy::VertexElementType::Float2)) return false;
  if (static_cast<std::int64_t>(vertex) >= stream.vertexCount()) return false;
  float uv[2];
  std::memcpy(uv, stream.data.items + std::uint64_t{vertex} * stream.stride + e.offset, sizeof uv);
  u = uv[0];
  v = uv[1];
  return std::isfinite(u) && std::isfinite(v);
}

// The window box and depths of every vertex the mesh draws.
bool meshBounds(const MultiStreamStaticMeshSurface::Geometry& g, const float* m,
                const Jy::Graphics::Viewport& viewport, float box[6]) {
  const Jy::VertexStream* stream = nullptr;
  const Jy::VertexElement* element = nullptr;
  if (!findElement(g, Jy::VertexElementUsage::Position, stream, element)) return false;
  const float inf = std::numeric_limits<float>::infinity();
  float left = inf, bottom = inf, nearZ = inf, right = -inf, top = -inf, farZ = -inf;
  for (std::int32_t i = 0; i < g.indexCount; ++i) {
    Jy::Point3_float p;
    if (!positionOf(*stream, *element, MultiStreamStaticMeshSurface::indexAt(g, i), p)) return false;
    const Placed at = place(m, p, viewport);
    left = std::min(left, at.x);
    right = std::max(right, at.x);
    bottom = std::min(bottom, at.y);
    top = std::max(top, at.y);
    nearZ = std::min(nearZ, at.z);
    farZ = std::max(farZ, at.z);
  }
  const float out[6] = {left, bottom, right, top, nearZ, farZ};
  std::copy(out, out + 6, box);
  return std::isfinite(left) && std::isfinite(right) && std::isfinite(bottom) && std::isfinite(top) &&
         std::isfinite(nearZ) && std::isfinite(farZ);
}

// The pixels a quad of the kit covers with opaque pixels, when it is one
// unrotated rectangle facing the screen whose texture coordinates run along
// its edges; its depth in z.
bool coverOf(const MultiStreamStaticMeshSurface::Geometry& g, const Jy::PlaneTexture& texture, const float* m,
             const Jy::Graphics::Viewport& viewport, cGUIDrawCut::PixelBox& cover, float& z) {
  if (g.indexCount != 6) return false;
  const Jy::VertexStream* positions = nullptr;
  const Jy::VertexElement* position = nullptr;
  const Jy::VertexStream* coordinates = nullptr;
  const Jy::VertexElement* coordinate = nullptr;
  if (!findElement(g, Jy::VertexElementUsage::Position, positions, position) ||
      !findElement(g, Jy::VertexElementUsage::TexCoord, coordinates, coordinate))
    return false;
  // The four corners, each named by the indices.
  std::uint32_t corners[4];
  std::int32_t cornerCount = 0;
  std::int32_t triangle[6];
  for (std::int32_t i = 0; i < 6; ++i) {
    const std::uint32_t vertex = MultiStreamStaticMeshSurface::indexAt(g, i);
    std::int32_t k = 0;
    while (k < cornerCount && corners[k] != vertex) ++k;
    if (k == cornerCount) {
      if (cornerCount == 4) return false;
      corners[cornerCount++] = vertex;
    }
    triangle[i] = k;
  }
  if (cornerCount != 4) return false;
  Jy::Point3_float p[4];
  Placed at[4];
  float u[4], v[4];
  for (std::int32_t k = 0; k < 4; ++k) {
    if (!positionOf(*positions, *position, corners[k], p[k]) ||
        !texCoordOf(*coordinates, *coordinate, corners[k], u[k], v[k]))
      return false;
    at[k] = place(m, p[k], viewport);
  }
  // Corner 0 and the one across from it (differing in both x and y); the
  // other two share one coordinate with each.
  std::int32_t across = -1;
  for (std::int32_t k = 1; k < 4; ++k)
    if (p[k].x != p[0].x && p[k].y != p[0].y) across = k;
  if (across < 0) return false;
  std::int32_t sideX = -1, sideY = -1;  // sharing corner 0's x, its y
  for (std::int32_t k = 1; k < 4; ++k) {
    if (k == across) continue;
    if (p[k].x == p[0].x && p[k].y == p[across].y) sideX = k;
    if (p[k].y == p[0].y && p[k].x == p[across].x) sideY = k;
  }
  if (sideX < 0 || sideY < 0) return false;
  // Flat, facing the screen: one depth; unrotated: x on the screen follows
  // the model's x alone, y its y; the texture's u runs along x, v along y.
  for (std::int32_t k = 1; k < 4; ++k)
    if (p[k].z != p[0].z || at[k].z != at[0].z) return false;
  if (at[sideX].x != at[0].x || at[sideY].x != at[across].x || at[sideY].y != at[0].y ||
      at[sideX].y != at[across].y)
    return false;
  if (u[sideX] != u[0] || u[sideY] != u[across] || v[sideY] != v[0] || v[sideX] != v[across]) return false;
  // The two triangles share the diagonal between two opposite corners, so
  // together they fill the rectangle.
  std::int32_t shared = 0;
  std::int32_t sharedMask = 0;
  for (std::int32_t a = 0; a < 3; ++a)
    for (std::int32_t b = 3; b < 6; ++b)
      if (triangle[a] == triangle[b]) {
        ++shared;
        sharedMask |= 1 << triangle[a];
      }
  for (std::int32_t t = 0; t < 6; t += 3)
    if (triangle[t] == triangle[t + 1] || triangle[t] == triangle[t + 2] || triangle[t + 1] == triangle[t + 2])
      return false;
  if (shared != 2 || !(sharedMask == ((1 << 0) | (1 << across)) || sharedMask == ((1 << sideX) | (1 << sideY))))
    return false;
  z = at[0].z;
  if (!(z > -1.0f + kDepthMargin && z < 1.0f - kDepthMargin)) return false;

  // Texels in first-level units along each axis at the two edges.
  const auto width = static_cast<float>(texture.width);
  const auto height = static_cast<float>(texture.height);
  const float xa = at[0].x, xb = at[across].x, ya = at[0].y, yb = at[across].y;
  const float ta = u[0] * width, tb = u[across] * width, sa = v[0] * height, sb = v[across] * height;
  if (!(xa != xb) || !(ya != yb) || !(ta != tb) || !(sa != sb)) return false;
  const float perPixel = std::max(std::fabs((tb - ta) / (xb - xa)), std::fabs((sb - sa) / (yb - ya)));
  const GUICoverMath::TexelArea safe = GUICoverMath::SafeTexelArea(
      texture.opaqueMiddles.items, texture.opaqueMiddles.count, texture.width, texture.height, perPixel);
  if (safe.empty()) return false;
  float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
  if (!GUICoverMath::WindowSpanOf(xa, xb, ta, tb, safe.x0, safe.x1, left, right) ||
      !GUICoverMath::WindowSpanOf(ya, yb, sa, sb, safe.y0, safe.y1, bottom, top))
    return false;
  const GUICoverMath::PixelSpan columns = GUICoverMath::PixelsInside(left, right);
  const GUICoverMath::PixelSpan rows = GUICoverMath::PixelsInside(bottom, top);
  if (columns.empty() || rows.empty()) return false;
  cover = cGUIDrawCut::PixelBox{columns.first, rows.first, columns.last + 1, rows.last + 1};
  return true;
}

cGUIDrawCut::PixelBox intersect(const cGUIDrawCut::PixelBox& a, const cGUIDrawCut::PixelBox& b) {
  return cGUIDrawCut::PixelBox{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                               std::min(a.y1, b.y1)};
}

// Whole pixels around a window box, a pixel more on every side.
cGUIDrawCut::PixelBox outward(float left, float bottom, float right, float top) {
  const auto clampInt = [](double f) {
    return static_cast<std::int32_t>(std::clamp(f, -1e9, 1e9));
  };
  return cGUIDrawCut::PixelBox{clampInt(std::floor(left) - 1.0), clampInt(std::floor(bottom) - 1.0),
                               clampInt(std::ceil(right) + 1.0), clampInt(std::ceil(top) + 1.0)};
}

}  // namespace

void cGUIDrawCut::plan(Jy::Graphics& graphics, const Draw* draws, std::int32_t count, std::uint32_t drawCode) {
  known_.removeAll();
  boxes_.removeAll();
  if (!sEnabled || draws == nullptr || count <= 1) return;
  const Jy::Graphics::Viewport viewport = graphics.windowViewport();
  if (viewport.width <= 0 || viewport.height <= 0) return;
  const PixelBox target{viewport.x, viewport.y, viewport.x + viewport.width, viewport.y + viewport.height};
  Jy::GraphicsContext& context = graphics.context();

  for (std::int32_t i = 0; i < count; ++i) {
    Known& known = known_.add(Known{});
    const Draw& draw = draws[i];
    if (draw.surface == nullptr || draw.node == nullptr || draw.matrices == nullptr) continue;
    const EffectMaterial* material = kitMaterial(*draw.surface);
    if (material == nullptr) continue;
    const float* wvp = draw.matrices + 32;
    const MultiStreamStaticMeshSurface::Geometry* geometry = orthographic(wvp) ? readable(*draw.surface) : nullptr;
    // Only a box read from the mesh bounds the draw's pixels for certain
    // (other renderables' bounding spheres may be estimates, or none).
    float box[6];
    if (geometry == nullptr || !meshBounds(*geometry, wvp, viewport, box)) continue;
    known.bounded = true;
    known.left = box[0];
    known.bottom = box[1];
    known.right = box[2];
    known.top = box[3];
    known.nearZ = box[4];
    known.farZ = box[5];
    known.cuttable = true;
    const Jy::PlaneTexture* texture = opaqueDrawnTexture(*material, context);
    if (texture == nullptr || material->begin(context, static_cast<std::int32_t>(drawCode)) != 1) continue;
    PixelBox cover;
    float z = 0.0f;
    if (!coverOf(*geometry, *texture, wvp, viewport, cover, z)) continue;
    cover = intersect(cover, target);
    if (cover.empty()) continue;
    known.covers = true;
    known.cover = cover;
    known.coverZ = z;
  }

  for (std::int32_t n = 0; n < count; ++n) {
    Known& cut = known_[n];
    if (!cut.cuttable) continue;
    const PixelBox reach = intersect(outward(cut.left, cut.bottom, cut.right, cut.top), target);
    if (reach.empty()) continue;
    // Every later quad that hides a part of it, each on its own account.
    hidden_.removeAll();
    for (std::int32_t p = n + 1; p < count; ++p) {
      const Known& cover = known_[p];
      if (!cover.covers || !(cover.coverZ < cut.nearZ - kDepthMargin)) continue;
      const PixelBox hidden = intersect(cover.cover, reach);
      if (hidden.area() < leastCutPixels) continue;
      // Whatever is drawn in between lies behind the cover or beside it.
      bool clear = true;
      for (std::int32_t x = n + 1; x < p && clear; ++x) {
        const Known& between = known_[x];
        if (!between.bounded) {
          clear = false;
        } else if (!(between.nearZ > cover.coverZ + kDepthMargin)) {
          clear = between.right + 1.0f < static_cast<float>(cover.cover.x0) ||
                  between.left - 1.0f > static_cast<float>(cover.cover.x1) ||
                  between.top + 1.0f < static_cast<float>(cover.cover.y0) ||
                  between.bottom - 1.0f > static_cast<float>(cover.cover.y1);
        }
      }
      if (clear) hidden_.add(hidden);
    }
    if (hidden_.count == 0) continue;
    // The largest first; each one more splits the parts left into at most
    // four, while they stay few.
    for (std::int32_t i = 1; i < hidden_.count; ++i)
      for (std::int32_t j = i; j > 0 && hidden_[j].area() > hidden_[j - 1].area(); --j)
        std::swap(hidden_[j], hidden_[j - 1]);
    parts_.removeAll();
    parts_.add(reach);
    for (const PixelBox& hidden : hidden_) {
      next_.removeAll();
      for (const PixelBox& part : parts_) {
        const PixelBox inside = intersect(part, hidden);
        if (inside.empty()) {
          next_.add(part);
          continue;
        }
        // The rows below and above the hidden box, then its rows left and
        // right of it.
        const PixelBox around[4] = {{part.x0, part.y0, part.x1, inside.y0},
                                    {part.x0, inside.y1, part.x1, part.y1},
                                    {part.x0, inside.y0, inside.x0, inside.y1},
                                    {inside.x1, inside.y0, part.x1, inside.y1}};
        for (const PixelBox& piece : around)
          if (!piece.empty()) next_.add(piece);
      }
      if (next_.count > kMostParts) break;
      std::swap(parts_, next_);
    }
    cut.firstBox = boxes_.count;
    cut.boxCount = parts_.count;
    for (const PixelBox& part : parts_)
      boxes_.add(Jy::ScissorBox{part.x0, part.y0, part.x1 - part.x0, part.y1 - part.y0});
  }
}

bool cGUIDrawCut::boxesOf(std::int32_t i, const Jy::ScissorBox*& boxes, std::int32_t& count) const {
  if (i < 0 || i >= known_.count || known_[i].boxCount < 0) return false;
  boxes = boxes_.items + known_[i].firstBox;
  count = known_[i].boxCount;
  return true;
}
